#pragma once
// Custom elevation contours on a map picture: a pixel lies on a contour when
// its cell is in another level (elevation / interval, rounded down) than its
// west or its south neighbour; its colour is blended with the contour colour.
#include "overlays/TerrainPixels.h"
#include "terrain/MapRecords.h"

#include <cstdint>

namespace overlays {

struct ContourStyle {
    float interval_m = 50;
    std::int32_t colour = 0;   // red in the low byte
    bool add = false;          // "Add": the mean of pixel and colour; else "Multiply"
};

// True for an interval the contours can use: a finite number above 0.
bool ValidContourInterval(double interval_m);

// The level of an elevation: floor(elevation / interval), toward minus
// infinity. 64 bits: a small interval gives levels far beyond 16 bits.
std::int64_t ContourLevel(float elevation_m, float interval_m);

// One colour byte blended with the contour colour's byte, rounded to the
// nearest integer, halves to even: Add (p + k) / 2, Multiply p * k / 255.
std::uint8_t BlendAdd(int pixel, int colour);
std::uint8_t BlendMultiply(int pixel, int colour);

// Marks the contour pixels of `span`. The first column compares with itself
// on its west, the southern row on its south; the edges of a selection
// compare with the cells just outside it. progress gets each row index; false
// stops. False also for an invalid interval (nothing is changed). Only cells
// that hold ground (`ground`) are compared: a void's fill is no height, so
// no contour is drawn on a void or along its edge.
bool PaintContours(const terrain::ElevationGrid& grid, PixelArray& pixels, const CellSpan& span,
                   const ContourStyle& style, const TerrainProgress& progress, const CellHoldsGround& ground = {});

} // namespace overlays
