#pragma once
// Bilinear sampling of the current map along a run of points (a profile of
// a thousand points, a coverage block after block): what InterpolateElevation
// gives for one point, to the bit, with the grid, its shape and the land-cover
// switch looked up once per run instead of once per point, and the rounding
// to a tenth of a metre done without a library call.
//
// A sampler reads the map as it was when it was made: make a new one after
// the map's grids or its land-cover switch change.
//
// It also says whether a point stands on ground (holdsGround): the rule of
// GridCellsHoldGround (terrain/MapGridLookup.h), with the map's record of
// the cells no source covered looked up once per run too. Every profile a
// link is computed over reads its points this way, so a void or a filled
// cell never passes for ground.
#include "core/NearestWhole.h"
#include "terrain/MapState.h"

#include <cmath>
#include <cstdint>

namespace terrain {

class ElevationSampler {
public:
    explicit ElevationSampler(const MapState& map = state())
        : m_cells(map.elevationGrid.raw(RawCellsKey()).cells().data()),
          m_columns(map.elevationGrid.columns()),
          m_rows(map.elevationGrid.rows()),
          m_width(float(m_columns)),
          m_height(float(m_rows)),
          m_fill_m(float(map.elevationSources.mapNoData)),
          m_filled(map.filledCells.columns() == m_columns && map.filledCells.rows() == m_rows
                       ? map.filledCells.cells().data()
                       : nullptr),
          m_holdsGround(map.holdsGround),
          m_landCover(map.UseLandCover && map.landCoverGrid.rows() == map.elevationGrid.rows() ? &map.landCoverGrid.grid()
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

    // Cells below this hold no ground (kLowestGroundCell_m).
    static constexpr int kLowestGround_m = -4999;

    // Whether the map holds ground at all and every cell the interpolation
    // at (x, y) reads (the floor and its neighbours east and north, the last
    // column and row standing for themselves) is on the grid, no void and
    // none the extraction filled for want of a source.
    bool holdsGround(float x, float y) const {
        if (!m_holdsGround || !(x >= 0.0f && y >= 0.0f && x < m_width && y < m_height)) return false;
        const int i = int(x);
        const int j = int(y);
        if (!(i < m_columns && j < m_rows)) return false;
        const int i1 = i + 1 < m_columns ? i + 1 : i;
        const int j1 = j + 1 < m_rows ? j + 1 : j;
        return cellHoldsGround(i, j) && cellHoldsGround(i1, j) && cellHoldsGround(i, j1) && cellHoldsGround(i1, j1);
    }

    // sample() and holdsGround() at once: true when the point lies on the
    // grid (its elevation and class written as sample() writes them);
    // `ground` says whether that elevation is ground.
    bool sampleGround(float x, float y, float& elevation, std::uint8_t& landCoverClass, bool& ground) const {
        const bool onGrid = sample(x, y, elevation, landCoverClass);
        ground = onGrid && holdsGround(x, y);
        return onGrid;
    }

private:
    bool cellHoldsGround(int i, int j) const {
        const std::ptrdiff_t k = std::ptrdiff_t(j) * m_columns + i;
        return m_cells[k] >= kLowestGround_m && !(m_filled && m_filled[k] != 0);
    }

    const std::int16_t* m_cells;
    int m_columns;
    int m_rows;
    float m_width;    // the sides as floats, for the test of every point
    float m_height;
    float m_fill_m;
    const std::uint8_t* m_filled;   // the cells no source covered; null without the record
    bool m_holdsGround;
    const LandCoverGrid* m_landCover;
};

} // namespace terrain
