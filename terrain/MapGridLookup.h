#pragma once
// Positions on the current map's elevation grid: its placement, and the
// column, row and elevation under a position.
#include "coordinates/GeoTransforms.h"

#include <QString>

#include <cstdint>
#include <optional>

// The geometry of the current map; nothing while its grid is empty.
std::optional<MapGridGeometry> CurrentMapGridGeometry();

// Where a position lies on the current map's grid (double precision), and
// nothing when it is off the map or there is no map. The one on-map rule
// (MapGridPositionOnMap): column 0..lastColumn and row 0..lastRow, the
// east and north edges included. GeoToGrid and the grid profile builders
// ask it, so a unit the map says it holds always gets a profile.
struct MapGridSpot {
    double column = 0;   // from the west edge
    double row = 0;      // from the south edge
};
std::optional<MapGridSpot> MapGridSpotOf(double lon_deg, double lat_deg);

// Column, row and map elevation (bilinear, one decimal) of the position on
// the current map. True when the point lies on the map (MapGridSpotOf). Column and row are
// written whenever there is a map, also for a point off it; without a map
// nothing is written.
bool GeoToGrid(float lon_deg, float lat_deg, float& column, float& row, float& elevation_m,
               std::int16_t roundFlag);

// Cells below this hold no ground: the voids a map may carry from its
// sources (-32768, -32767, -9999).
inline constexpr int kLowestGroundCell_m = -4999;

// Whether a cell of the current map holds no ground: off the grid, a void
// its sources carried (below kLowestGroundCell_m), or a cell no source
// covered, which extraction filled with the fill elevation the user chose
// and recorded as such (MapState::filledCells), whatever that fill is, 0
// included. A map without that record (one read from a file written before
// it was kept) has only the voids below kLowestGroundCell_m: its cells of
// the fill elevation are ground. Real ground at 0 m is ground either way.
// One rule for every road that reads the map's ground: the link window, its
// exports, the network matrix, the unit's own ground.
bool IsNoDataCell(int column, int row);

// Every cell the interpolation at a grid position reads (the floor and its
// neighbours east and north) lies on the grid and holds ground, no void
// (IsNoDataCell). Says nothing of whether the map holds ground at all
// (holdsGround).
bool GridCellsHoldGround(float column, float row);

// The current map's ground at a grid position (as GeoToGrid gives it):
// bilinear, one decimal. Nothing when the map holds no ground (the zero grid
// before any map, after File > New networks or a network opened without its
// map), off the grid, or when a cell around the position is a void.
std::optional<float> MapGroundAtGrid(float column, float row);

// The ground elevation at a position where the program has elevation data
// there: straight from the elevation tiles when the settings take
// elevations from them (SRTMuse), else from the current map. Nothing where
// there is no data (off the map, a void, no map at all). Every lookup of a
// unit's ground goes through here, so that "no data" is never read as 0 m.
std::optional<float> GroundElevationAt(float lon_deg, float lat_deg);

// The same answer with the reason when there is none: "no map holds ground
// (none is loaded)", "off the map", "the map has no data there", "the
// elevation tiles have no data there".
struct GroundAnswer {
    std::optional<float> elevation_m;
    QString noGroundReason;
};
GroundAnswer GroundElevationWithReason(float lon_deg, float lat_deg);

// The same answer from the map in memory alone, whatever the settings say
// of the tiles: what the coverage plots, which read the map, ask of a unit.
GroundAnswer MapGroundWithReason(float lon_deg, float lat_deg);

// Lets the map extraction sample the map through GeoToGrid (its unit
// elevation adjustment). Called once at start-up.
void ConnectMapElevationHook();
