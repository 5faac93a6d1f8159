#pragma once
// The geo-reference of a picture window and the transforms between its
// pixels and positions (see coordinates/GeoTransforms.h for the conventions).
#include "coordinates/GeoTransforms.h"

class frmPic;

// The geo-reference of a picture window (its Pictype, corners and the size of
// its Picture1).
PictureGeoRef GeoRefOf(const frmPic& window);

bool GeoToPicture(const frmPic& window, float lon_deg, float lat_deg, float& x, float& y);
bool PictureToGeo(const frmPic& window, float x, float y, float& lon_deg, float& lat_deg);
