#pragma once
// The terrain that visual coverage and the visual horizon look over: the
// current map's elevation with the clutter of each cell's land-cover class on
// top, bent down with distance by the curvature of the earth (no refraction).
// Both tools sample it through these functions, so that along any azimuth
// they see the same skyline.
#include "core/NearestWhole.h"
#include "terrain/MapGridLookup.h"

#include <QString>

#include <cmath>
#include <cstdint>
#include <optional>

namespace views {

// Earth drop at distance d: d^2 / (2 R) with R = 6375 km and no refraction
// (k = 1), written as d^2 / 12 750 000 m.
inline constexpr double kDropDivisor_m = 12'750'000.0;
inline double EarthDrop_m(double distance_m) { return distance_m * distance_m / kDropDivisor_m; }

// Earth radius of the sea-level horizon dip, km.
inline constexpr double kHorizonEarthRadius_km = 6367.0;

// Rounding without a library call, shared with the relief shadows.
using ::Near;

// What grid cell (column, row) of the current map gives a line of sight:
// whether it lies on the grid, its ground through the map's one road for
// ground (MapGroundAtGrid: nothing for a cell without data, whatever the
// fill holds there, as the radio link window judges it) and the height of
// its land cover.
struct CellGround {
    bool onGrid = false;
    std::optional<float> ground_m;
    float clutter_m = 0;
};
CellGround CellGroundAt(int column, int row);

// The refusal of an observer (a unit's name or "Cursor") without ground:
// "No line of sight from \"Hill\": no ground under it (the map has no data
// there)."
QString ObserverWithoutGroundText(const QString& observer, const QString& reason);
// The refusal of an observer on the map's ground but just outside the map
// picture the plot paints (a picture whose corners lie a hair inside the
// map's).
QString ObserverOffPictureText(const QString& observer);

// The note of a plot with cells left unpainted for want of ground, "" for
// none: "12 cells stand on ground without data and are left unpainted."
QString CellsWithoutGroundNote(long long cells);

// The dip of the sea-level horizon seen from an eye at `eye_m` above sea
// level, degrees (0 or negative). False for an eye below sea level, which
// sees no sea-level horizon.
bool TheoreticalHorizonDip(double eye_m, double& dip_deg);

} // namespace views
