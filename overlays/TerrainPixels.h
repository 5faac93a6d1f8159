#pragma once
// What the terrain colourings of a map picture share: the block of cells a
// colouring examines, the colour bytes of a pixel, and the progress callback
// the windows give them. The map picture shows one cell per pixel: pixel
// (x, y), y from the top, is grid cell (column x, row lastRow - y).
#include "pictures/PixelArray.h"

#include <cstdint>
#include <functional>

namespace overlays {

// Columns and rows of the pixel frame (from 0, rows from the top), both ends
// included; empty when a first index passes its last.
struct CellSpan {
    int firstColumn = 0, lastColumn = -1;
    int firstRow = 0, lastRow = -1;
    bool empty() const { return firstColumn > lastColumn || firstRow > lastRow; }
};

// A selection rectangle of a picture in pixels, as its window shows it.
struct SelectionRect {
    bool visible = false;
    double left = 0, top = 0, width = 0, height = 0;
};

// The whole grid, or the part of a visible selection that lies on it (each
// edge rounded to a whole pixel, halves to even).
CellSpan TerrainWorkSpan(int lastColumn, int lastRow, const SelectionRect& selection);

// Called with a count after each row (or step) of work; answers false to stop.
using TerrainProgress = std::function<bool(int count)>;

// Whether grid cell (column, row), row 0 south, holds ground: the map's
// record of its voids and filled cells (IsNoDataCell), so that a fill value
// never passes for a height. Empty: every cell holds ground (a grid without
// voids).
using CellHoldsGround = std::function<bool(int column, int row)>;

// A colour of the program (red in the low byte) as the bytes of a pixel
// (blue in the low byte); the fourth byte is left 0.
inline std::uint32_t PixelBytesOf(std::int32_t rgb) {
    const std::uint32_t c = std::uint32_t(rgb);
    return ((c & 0xFFu) << 16) | (c & 0xFF00u) | ((c >> 16) & 0xFFu);
}

// Replaces the blue, green and red bytes of a pixel, keeping its fourth byte.
inline void SetPixelColour(std::uint32_t& pixel, std::uint32_t bytes) {
    pixel = (pixel & 0xFF000000u) | (bytes & 0x00FFFFFFu);
}

// True when the picture has a pixel at (x, y), from 0. A map picture may be
// one or two pixels narrower or lower than its grid; cells beyond its edge
// have no pixel and are left out.
inline bool HasPixel(const PixelArray& pixels, int x, int y) {
    return x >= 0 && y >= 0 && x < pixels.width() && y < pixels.height();
}

// The pixel (x, y), from 0; only where HasPixel.
inline std::uint32_t& PixelAt(PixelArray& pixels, int x, int y) { return pixels(x + 1, y + 1); }

} // namespace overlays
