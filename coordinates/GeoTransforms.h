#pragma once
// Placing geographic points on pictures and on the current map's elevation
// grid, and reading positions back from pixels.
//
// Conventions every caller relies on: pixels count x to the right and y
// downwards in the pixel scale of the picture box, 0 on the left (top) edge
// and ScaleWidth - 1 (ScaleHeight - 1) on the right (bottom) edge; a picture
// that crosses the 180th meridian keeps corner longitudes beyond +-180 (for
// example 170 to 190) and a point's longitude is shifted by 360 to match.
#include "coordinates/GeoPoint.h"

#include <cstdint>

// The geo-reference of one picture window: its type and corners (upper left,
// upper right, lower right, lower left) and the size of its picture box.
// Pictype 1 is a north-up map (a rectangle in longitude and latitude),
// Pictype 2 a calibrated quadrilateral; the transforms serve only these two.
struct PictureGeoRef {
    std::int16_t Pictype = 0;
    float lon1 = 0, lat1 = 0;   // upper left
    float lon2 = 0, lat2 = 0;   // upper right
    float lon3 = 0, lat3 = 0;   // lower right
    float lon4 = 0, lat4 = 0;   // lower left
    float ScaleWidth = 0;       // picture box, pixels
    float ScaleHeight = 0;
};

// The smallest and largest corner longitude and latitude of a picture.
struct CornerBounds {
    float minLon, maxLon, minLat, maxLat;
};
CornerBounds CornerBoundsOf(const PictureGeoRef& picture);

// Pixel of the position on the picture. True when it lies on the picture
// (within a ten-thousandth of its size beyond the edges). x and y are written
// also for a point off the picture (-1 each when the picture's corners or size
// cannot place any point); false for pictures of other types.
bool GeoToPicture(const PictureGeoRef& picture, float lon_deg, float lat_deg, float& x, float& y);

// Position of the pixel by the bilinear blend of the four corners. True when
// the pixel lies on the picture; the position is written (extrapolated) also
// off it. Other picture types and degenerate sizes answer false and leave the
// outputs alone.
bool PictureToGeo(const PictureGeoRef& picture, float x, float y, float& lon_deg, float& lat_deg);

// The current map's placement on its elevation grid: the outer posts lie on
// the corners, column 0 on the west edge and row 0 on the south edge.
struct MapGridGeometry {
    float lon1_deg = 0, lat1_deg = 0;   // north-west corner
    float lon3_deg = 0, lat3_deg = 0;   // south-east corner
    std::int32_t lastColumn = 0;        // highest column index of the grid
    std::int32_t lastRow = 0;           // highest row index
};

// Fractional column and row of the position on a map grid (rounded to whole
// cells, halves to even, with `round`). False when the geometry cannot place
// a point (a map of no width or height).
bool MapGridPosition(const MapGridGeometry& map, float lon_deg, float lat_deg, bool round,
                     float& column, float& row);

// The same position unrounded and in double precision, and whether it lies
// on the map: column 0..lastColumn and row 0..lastRow, both ends included.
// A position exactly on the east or north edge gets the edge column or row:
// in single precision (lon - lon1) * (lastColumn / width) may come out a
// few millionths past it. Every question "is this place on the map?" goes
// through here. False as well when the geometry cannot place a point.
bool MapGridPositionOnMap(const MapGridGeometry& map, double lon_deg, double lat_deg, double& column,
                          double& row);
