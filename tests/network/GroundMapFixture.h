#pragma once
// A map in memory whose ground is known, for readers that give units the
// ground elevation where there is elevation data: 160 by 100 cells round
// 46.5 N 7.5 E (about 0.14 by 0.09 degrees), 677 m everywhere. The map the
// program held before comes back when the object goes.
#include "terrain/MapGeometry.h"
#include "terrain/MapState.h"
#include "terrain/RawCellReaders.h"

#include <gtest/gtest.h>

namespace networktest {

class GroundMap {
public:
    static constexpr float kGround_m = 677;
    static constexpr float kLat_deg = 46.5f;
    static constexpr float kLon_deg = 7.5f;

    GroundMap() : m_before(terrain::state()) {
        terrain::MapState& map = terrain::state();
        map.SRTMuse = 0;   // the map, not the tiles
        EXPECT_TRUE(terrain::ReallocateMapGrids(160, 100));
        for (int r = 0; r < 100; ++r)
            for (int c = 0; c < 160; ++c) map.elevationGrid.raw(terrain::RawCellReaders::Key())(c, r) = static_cast<std::int16_t>(kGround_m);
        map.mapHeader = terrain::DefaultMapHeader();
        map.mapHeader.lon = kLon_deg;
        map.mapHeader.lat = kLat_deg;
        map.mapHeader.size = 10;
        terrain::ComputeMapCorners(map.mapHeader);
    }
    ~GroundMap() { terrain::state() = m_before; }
    GroundMap(const GroundMap&) = delete;
    GroundMap& operator=(const GroundMap&) = delete;

private:
    terrain::MapState m_before;
};

} // namespace networktest
