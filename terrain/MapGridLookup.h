#pragma once
// Positions on the current map's elevation grid: its placement, and the
// column, row and elevation under a position.
#include "coordinates/GeoTransforms.h"

#include <cstdint>
#include <optional>

// The geometry of the current map; nothing while its grid is empty.
std::optional<MapGridGeometry> CurrentMapGridGeometry();

// Column, row and map elevation (bilinear, one decimal) of the position on
// the current map. True when the point lies on the map. Column and row are
// written whenever there is a map, also for a point off it; without a map
// nothing is written.
bool GeoToGrid(float lon_deg, float lat_deg, float& column, float& row, float& elevation_m,
               std::int16_t roundFlag);

// The ground elevation at a position where the program has elevation data
// there: straight from the elevation tiles when the settings take
// elevations from them (SRTMuse), else from the current map. Nothing where
// there is no data (off the map, a void, no map at all).
std::optional<float> GroundElevationAt(float lon_deg, float lat_deg);

// Lets the map extraction sample the map through GeoToGrid (its unit
// elevation adjustment). Called once at start-up.
void ConnectMapElevationHook();
