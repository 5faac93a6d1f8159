#pragma once
// The terrain that visual coverage and the visual horizon look over: the
// current map's elevation with the clutter of each cell's land-cover class on
// top, bent down with distance by the curvature of the earth (no refraction).
// Both tools sample it through these functions, so that along any azimuth
// they see the same skyline.
#include "core/NearestWhole.h"

#include <cmath>
#include <cstdint>

namespace views {

// Earth drop at distance d: d^2 / (2 R) with R = 6375 km and no refraction
// (k = 1), written as d^2 / 12 750 000 m.
inline constexpr double kDropDivisor_m = 12'750'000.0;
inline double EarthDrop_m(double distance_m) { return distance_m * distance_m / kDropDivisor_m; }

// Earth radius of the sea-level horizon dip, km.
inline constexpr double kHorizonEarthRadius_km = 6367.0;

// Rounding without a library call, shared with the relief shadows.
using ::Near;

// The terrain top (elevation plus clutter, m) of grid cell (column, row) of
// the current map. False off the grid.
bool TerrainTopAt(int column, int row, float& top_m);

// The dip of the sea-level horizon seen from an eye at `eye_m` above sea
// level, degrees (0 or negative). False for an eye below sea level, which
// sees no sea-level horizon.
bool TheoreticalHorizonDip(double eye_m, double& dip_deg);

} // namespace views
