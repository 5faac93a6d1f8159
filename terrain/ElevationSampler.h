#pragma once
// Bilinear sampling of the current map along a run of points (a profile of
// a thousand points, a coverage block after block): what InterpolateElevation
// gives for one point, to the bit, with the grid, its shape and the land-cover
// switch looked up once per run instead of once per point, and the rounding
// to a tenth of a metre done without a library call.
//
// A sampler reads the map as it was when it was made: make a new one after
// the map's grids or its land-cover switch change.
#include "core/NearestWhole.h"
#include "terrain/MapState.h"

#include <cmath>
#include <cstdint>

namespace terrain {

class ElevationSampler {
public:
    explicit ElevationSampler(const MapState& map = state())
        : m_cells(map.elevationGrid.cells().data()),
          m_columns(map.elevationGrid.columns()),
          m_rows(map.elevationGrid.rows()),
          m_width(float(m_columns)),
          m_height(float(m_rows)),
          m_fill_m(float(map.elevationSources.mapNoData)),
          m_landCover(map.UseLandCover && map.landCoverGrid.rows() == map.elevationGrid.rows() ? &map.landCoverGrid
                                                                                               : nullptr) {}

    // InterpolateElevation(x, y, elevation, landCoverClass) on the map the
    // sampler was made for (see there). The answers are written last: a
    // class is a byte, and a byte written earlier could be any value the
    // compiler would then read again.
    bool sample(float x, float y, float& elevation, std::uint8_t& landCoverClass) const {
        const int columns = m_columns, rows = m_rows;
        // Only the floors are tested: x may come up to, not including, W.
        if (!(x >= 0.0f && x < m_width && y >= 0.0f && y < m_height)) {
            landCoverClass = 0;
            elevation = m_fill_m;
            return false;
        }
        // Both are at least 0 here, where truncation is the floor.
        const int i = int(x);
        const int j = int(y);
        if (!(i < columns && j < rows)) {
            landCoverClass = 0;
            elevation = m_fill_m;
            return false;
        }
        const float fx = x - float(i);
        const float fy = y - float(j);

        // Past the last column or row the neighbour is the cell itself.
        const std::int16_t* const row = m_cells + std::ptrdiff_t(j) * columns;
        const std::int16_t* const north = j + 1 < rows ? row + columns : row;
        const int i1 = i + 1 < columns ? i + 1 : i;
        const float e = fy * (fx * float(north[i1]) + (1 - fx) * float(north[i])) +
                        (1 - fy) * (fx * float(row[i1]) + (1 - fx) * float(row[i]));
        const std::uint8_t cls = m_landCover && m_landCover->contains(i, j) ? (*m_landCover)(i, j) : 0;
        // One decimal, a tie to the even digit.
        elevation = RoundToWhole(e * 10.0f) / 10.0f;
        landCoverClass = cls;
        return true;
    }

private:
    const std::int16_t* m_cells;
    int m_columns;
    int m_rows;
    float m_width;    // the sides as floats, for the test of every point
    float m_height;
    float m_fill_m;
    const LandCoverGrid* m_landCover;
};

} // namespace terrain
