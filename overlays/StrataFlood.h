#pragma once
// Elevation bands and flooding painted into a map picture's pixels: the
// cells of an elevation band in one colour (solid, or as a tint that keeps
// the picture's detail), and the area a rising water level would cover from
// one cell, reached through the eight neighbours of each cell.
#include "overlays/TerrainPixels.h"
#include "terrain/MapRecords.h"

#include <cstdint>
#include <vector>

namespace overlays {

struct StrataBand {
    float minimum_m = 1;
    float maximum_m = 1;    // both ends belong to the band
    std::int32_t colour = 0;   // red in the low byte
    bool solid = false;        // else each byte is ANDed with the colour's
};

// Paints the cells of `span` whose elevation lies in the band. progress gets
// each row index after the row; false from it stops at once (the pixels are
// then partly painted and the caller drops them). True when every row ran.
// A cell without ground (`ground` says no) lies in no band, whatever its
// fill: a band from 0 m would otherwise paint every void filled with 0.
bool PaintStrata(const terrain::ElevationGrid& grid, PixelArray& pixels, const CellSpan& span,
                 const StrataBand& band, const TerrainProgress& progress, const CellHoldsGround& ground = {});

// The flooded cells of one flood, one byte per grid cell (1 flooded), indexed
// as the grid (column + row * columns, row 0 south).
struct FloodRegion {
    int columns = 0, rows = 0;
    std::vector<std::uint8_t> mark;
    std::int64_t cells = 0;    // cells flooded, the seed included
    bool stopped = false;      // progress answered false; the region is incomplete
    bool seedWithoutGround = false;   // the seed cell holds no ground: nothing flooded
    bool flooded(int column, int row) const { return mark[std::size_t(row) * std::size_t(columns) + std::size_t(column)] != 0; }
};

// The level a flood rises to: the seed's elevation plus the height, or with
// a negative height ("flat at cursor") the seed's elevation itself.
float FloodLevel(const terrain::ElevationGrid& grid, int seedColumn, int seedRow, float height_m);

// The seed cell (clamped into the grid) and every cell joined to it through
// any of the eight neighbours by cells at or below the level (relative), or
// exactly at the seed's elevation (flat, height below 0). Each cell is looked
// at a bounded number of times whatever the shape of the region (a scanline
// fill). progress is called with 32 every so many cells, then with 64 and 96
// once the region is complete; false stops the fill. A cell without ground
// (`ground` says no) is never flooded and joins nothing: a seed on one floods
// nothing (seedWithoutGround), and no flood spreads into or through one.
FloodRegion FloodFrom(const terrain::ElevationGrid& grid, int seedColumn, int seedRow, float height_m,
                      const TerrainProgress& progress, const CellHoldsGround& ground = {});

// Paints the flooded cells that have a pixel.
void PaintFlood(const FloodRegion& region, PixelArray& pixels, std::int32_t colour);

} // namespace overlays
