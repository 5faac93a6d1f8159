#pragma once
// The synthetic map the link benchmarks run over: rolling hills and a ridge,
// 50 to 1400 m, on a square grid of `side` cells, 60 km north-south around
// 45.5 N, 7.5 E, without land cover and without tiles.
#include "terrain/MapGeometry.h"
#include "terrain/MapState.h"
#include "terrain/RawCellReaders.h"

#include <cmath>
#include <cstdint>

namespace bench {

inline std::int16_t HillyTerrainAt(int c, int r) {
    const double hills = 300 * std::sin(c * 0.013) * std::cos(r * 0.017) + 200 * std::sin((c + 2 * r) * 0.004);
    const double ridge = 600 * std::exp(-std::pow((c - 0.8 * r - 300) / 40.0, 2));
    return std::int16_t(600 + hills + ridge);
}

inline void MakeHillyMap(int side) {
    terrain::MapState& map = terrain::state();
    map.mapHeader = terrain::DefaultMapHeader();
    map.mapHeader.lat = 45.5f;
    map.mapHeader.lon = 7.5f;
    map.mapHeader.size = 60.0f;
    map.UseLandCover = false;
    map.SRTMuse = 0;
    terrain::ReallocateMapGrids(side, side);
    terrain::ComputeMapCorners(map.mapHeader);
    for (int r = 0; r < side; ++r)
        for (int c = 0; c < side; ++c) map.elevationGrid.raw(terrain::RawCellReaders::Key())(c, r) = HillyTerrainAt(c, r);
}

} // namespace bench
