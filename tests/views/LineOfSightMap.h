#pragma once
// A synthetic map for the line-of-sight tests: columns x rows cells of
// `cell_m` metres, centred on 7.5 E, 46.5 N, land cover off.
#include "terrain/LandCover.h"
#include "terrain/MapGeometry.h"
#include "terrain/MapState.h"
#include "tests/pictures/RenderFixtures.h"

#include <functional>

namespace lostest {

inline void SetLosMap(int columns, int rows, double cell_m, const rendertest::ElevationAt& f) {
    rendertest::SetMap(columns, rows, f);
    terrain::MapState& map = terrain::state();
    map.mapHeader.size = float(cell_m * (rows - 1) / 1000.0);
    map.UseLandCover = false;
    map.SRTMuse = 0;
    terrain::ComputeMapCorners(map.mapHeader);
}

} // namespace lostest
