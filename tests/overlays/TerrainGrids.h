#pragma once
// Small elevation grids of the terrain colouring tests, and the picture that
// goes with them, made in the tests themselves.
#include "pictures/PixelArray.h"
#include "terrain/MapRecords.h"

#include <cmath>
#include <cstdint>
#include <functional>

namespace terraintest {

inline terrain::ElevationGrid MakeGrid(int columns, int rows, const std::function<int(int c, int r)>& f) {
    terrain::ElevationGrid g;
    g.reallocate(columns, rows);
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < columns; ++c) g(c, r) = std::int16_t(f(c, r));
    return g;
}

// A cone of `height` m around the middle, dropping `slope` m per cell.
inline terrain::ElevationGrid Cone(int side, double height, double slope) {
    return MakeGrid(side, side, [=](int c, int r) {
        const double d = std::hypot(c - (side - 1) / 2.0, r - (side - 1) / 2.0);
        return int(std::lround(std::max(0.0, height - slope * d)));
    });
}

// A ridge running north-south, highest at column `side / 2`.
inline terrain::ElevationGrid Ridge(int columns, int rows, double height, double slope) {
    return MakeGrid(columns, rows, [=](int c, int) {
        return int(std::lround(std::max(0.0, height - slope * std::abs(c - columns / 2.0))));
    });
}

// Rolling hills: smooth waves of a few hundred metres.
inline terrain::ElevationGrid Rolling(int columns, int rows) {
    return MakeGrid(columns, rows, [](int c, int r) {
        return int(std::lround(400 + 150 * std::sin(c * 0.11) * std::cos(r * 0.07) + 90 * std::sin((c + 2 * r) * 0.05)));
    });
}

// A picture of (columns x rows) pixels of distinct colours.
inline PixelArray PatternPixels(int columns, int rows) {
    PixelArray p;
    p.redim(columns, rows);
    for (int y = 1; y <= rows; ++y)
        for (int x = 1; x <= columns; ++x)
            p(x, y) = std::uint32_t(((37 * x + 11) % 256) << 16 | ((53 * y + 7) % 256) << 8 | ((17 * x + 29 * y) % 256));
    return p;
}

} // namespace terraintest
