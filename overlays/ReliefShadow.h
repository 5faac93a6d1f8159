#pragma once
// Cast shadows of the relief on a map picture: lines parallel to the light
// are swept from the side the light comes from; a sample lower than the
// highest light line met before it on its line lies in shadow. The earth's
// curvature lowers samples with the square of their distance from the grid
// centre.
#include "overlays/TerrainPixels.h"
#include "terrain/MapRecords.h"

#include <cstdint>
#include <functional>
#include <vector>

namespace overlays {

struct ShadowLight {
    double azimuth_deg = 315;    // where the light comes from, clockwise from north
    double elevation_deg = 15;   // above the horizon
    double cellSize_m = 30;      // side of a (square) cell
};

// The cells in shadow, one byte per cell (1 shadowed), indexed in the
// pixel frame: column + row * columns, row 0 at the north edge.
struct ShadowMask {
    int columns = 0, rows = 0;
    std::vector<std::uint8_t> shadowed;
    bool stopped = false;
    bool at(int x, int y) const { return shadowed[std::size_t(y) * std::size_t(columns) + std::size_t(x)] != 0; }
};

// Metres per cell of a map `size_km` high over `lastRow` rows (0 for a grid
// of one row).
double ShadowCellSize_m(double size_km, int lastRow);

// The brightness left in a shadow: (100 - reduction) percent, within 0..1.
double ShadowBrightness(double reduction_pct);

// Which scan the sweep uses: the widest this processor has, or the four-lane
// one every x86-64 processor has. The masks are the same.
enum class ShadowScan { Widest, FourLanes };

// The shadow mask of the grid. lineDone gets the fraction (0..1) of the sweep
// lines done after each line; false from it stops (the mask is incomplete).
ShadowMask ComputeShadowMask(const terrain::ElevationGrid& grid, const ShadowLight& light,
                             const std::function<bool(double fraction)>& lineDone,
                             ShadowScan scan = ShadowScan::Widest);

// Each colour byte of a shadowed pixel times the brightness, rounded (halves
// to even). Shadowed cells without a pixel are left out. rowDone gets each
// row index; false stops.
bool DarkenShadows(const ShadowMask& mask, double brightness, PixelArray& pixels,
                   const TerrainProgress& rowDone);

} // namespace overlays
