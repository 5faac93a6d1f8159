#pragma once
// The geo-reference of a north-up picture of the map in memory, `width` x
// `height` pixels: what the block benchmarks hand to their engines instead
// of a picture window.
#include "coordinates/GeoTransforms.h"
#include "terrain/MapState.h"

namespace bench {

inline PictureGeoRef PictureOfMap(int width_px, int height_px) {
    const terrain::MapCorners& k = terrain::state().mapCorners;
    PictureGeoRef g;
    g.Pictype = 1;   // north-up map
    g.lon1 = k.lon1;
    g.lat1 = k.lat1;
    g.lon2 = k.lon2;
    g.lat2 = k.lat2;
    g.lon3 = k.lon3;
    g.lat3 = k.lat3;
    g.lon4 = k.lon4;
    g.lat4 = k.lat4;
    g.ScaleWidth = float(width_px);
    g.ScaleHeight = float(height_px);
    return g;
}

} // namespace bench
