#pragma once
// A unit of net 1 put on the hilly map at a pixel of its north-up picture:
// position from the picture's geo-reference, elevation from the grid under
// it. What the block benchmarks do for each unit they plot from.
#include "coordinates/GeoTransforms.h"
#include "network/NetworkModel.h"
#include "terrain/MapState.h"
#include "terrain/RawCellReaders.h"

namespace bench {

inline void PlaceMemberOnMap(const PictureGeoRef& picture, int side, int unit, float x_px, float y_px) {
    network::NetworkState& s = network::state();
    float lon = 0, lat = 0;
    PictureToGeo(picture, x_px, y_px, lon, lat);
    s.units[unit].longitude_deg = lon;
    s.units[unit].latitude_deg = lat;
    s.units[unit].elevation_m = terrain::state().elevationGrid.raw(terrain::RawCellReaders::Key())(int(x_px), side - 1 - int(y_px));
    s.membership(1, unit) = network::kMemberBit;
}

} // namespace bench
