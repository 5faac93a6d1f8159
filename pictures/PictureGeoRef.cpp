#include "pictures/PictureGeoRef.h"

#include "pictures/frmPic.h"

PictureGeoRef GeoRefOf(const frmPic& w) {
    PictureGeoRef p;
    p.Pictype = w.Pictype;
    p.lon1 = w.lon1, p.lat1 = w.lat1;
    p.lon2 = w.lon2, p.lat2 = w.lat2;
    p.lon3 = w.lon3, p.lat3 = w.lat3;
    p.lon4 = w.lon4, p.lat4 = w.lat4;
    p.ScaleWidth = float(w.Picture1->ScaleWidth());
    p.ScaleHeight = float(w.Picture1->ScaleHeight());
    return p;
}

bool GeoToPicture(const frmPic& window, float lon_deg, float lat_deg, float& x, float& y) {
    return GeoToPicture(GeoRefOf(window), lon_deg, lat_deg, x, y);
}

bool PictureToGeo(const frmPic& window, float x, float y, float& lon_deg, float& lat_deg) {
    return PictureToGeo(GeoRefOf(window), x, y, lon_deg, lat_deg);
}
