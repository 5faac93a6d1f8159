#pragma once
// Measuring a geo-referenced picture, or the part of it under the selection,
// against the earth and the current map: the map area a new extraction would
// cover, the highest or lowest cell of the map under it, and the ground area
// it shows.
#include "coordinates/GeoTransforms.h"
#include "terrain/MapRecords.h"

#include <cstdint>
#include <optional>

namespace pictures {

// A selection rectangle in picture pixels (the window's Shape2).
struct PixelRect {
    double left = 0, top = 0, width = 0, height = 0;
};

// The values "Fit map to picture/selection" puts into the map properties
// dialog: centre, size in pixels and north-south size.
struct MapAreaRequest {
    float centreLon_deg = 0, centreLat_deg = 0;
    std::int32_t width_px = 0, height_px = 0;
    double northSouth_km = 0;
};

// The map area of the selection (its corner pixels' centres) or, without one,
// of the whole picture. Nothing for a picture that is not Pictype 1 or 2 or
// whose area has no north-south extent.
std::optional<MapAreaRequest> MapAreaFromPicture(const PictureGeoRef& picture,
                                                 const std::optional<PixelRect>& selection);

// Inclusive range of grid cells, column 0 west and row 0 south.
struct GridBox {
    int columnMin = 0, rowMin = 0, columnMax = 0, rowMax = 0;
};

// The cells of the map under the selection (or the whole picture): the box of
// the grid positions of its four corners, limited to the grid. A box that
// reaches over the map counts even when no corner lies on it. Nothing when
// the box misses the map or the picture is not Pictype 1 or 2.
std::optional<GridBox> MapCellsUnder(const PictureGeoRef& picture, const std::optional<PixelRect>& selection,
                                     const MapGridGeometry& map);

struct GridCell {
    int column = 0, row = 0;
    std::int16_t elevation_m = 0;
};

// The highest (or lowest) cell of the box; among equal cells the westernmost,
// then the southernmost. The box must lie on the grid.
GridCell FindExtremeCell(const terrain::ElevationGrid& grid, const GridBox& box, bool lowest);

// Position of a grid cell (outer cells on the map's corners).
void GridCellPosition(const MapGridGeometry& map, int column, int row, float& lon_deg, float& lat_deg);

// The ground area of a picture, km2: the length of its middle row times the
// length of its middle column, each measured on a sphere of radius 6367 km
// with the longitude difference shortened by the cosine of the mean latitude.
// A picture spanning all 360 degrees of longitude keeps its full width. 0 for
// a picture that cannot be placed.
double PictureArea_km2(const PictureGeoRef& picture);

} // namespace pictures
