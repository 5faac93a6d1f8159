#pragma once
// The terrain that visual coverage and the visual horizon look over: the
// current map's elevation with the clutter of each cell's land-cover class on
// top, bent down with distance by the curvature of the earth (no refraction).
// Both tools sample it through these functions, so that along any azimuth
// they see the same skyline.
#include <cmath>
#include <cstdint>

namespace views {

// Earth drop at distance d: d^2 / (2 R) with R = 6375 km and no refraction
// (k = 1), written as d^2 / 12 750 000 m.
inline constexpr double kDropDivisor_m = 12'750'000.0;
inline double EarthDrop_m(double distance_m) { return distance_m * distance_m / kDropDivisor_m; }

// Earth radius of the sea-level horizon dip, km.
inline constexpr double kHorizonEarthRadius_km = 6367.0;

// x rounded to the nearest whole number, a half going to the even neighbour.
//
// std::nearbyint without the library call, which the radial loops make for
// every cell: adding and taking away 1.5 x 2^52 rounds to the nearest
// integer, ties to even, exactly as nearbyint does in the default rounding
// mode, for every |x| below 2^51.
inline int Near(double x) {
    constexpr double kRoundingShift = 6755399441055744.0;   // 1.5 x 2^52
    if (std::fabs(x) < 0x1p51) return int((x + kRoundingShift) - kRoundingShift);
    return int(std::nearbyint(x));
}

// The terrain top (elevation plus clutter, m) of grid cell (column, row) of
// the current map. False off the grid.
bool TerrainTopAt(int column, int row, float& top_m);

// The dip of the sea-level horizon seen from an eye at `eye_m` above sea
// level, degrees (0 or negative). False for an eye below sea level, which
// sees no sea-level horizon.
bool TheoreticalHorizonDip(double eye_m, double& dip_deg);

} // namespace views
