#include "coordinates/GeoTransforms.h"

#include <algorithm>
#include <cmath>

namespace {

// Bounds of the on-picture test, compared in single precision.
constexpr float kEdgeLow = -0.0001f;
constexpr float kEdgeHigh = 1.0001f;

// Quotient, or nothing when the divisor is 0 (a picture whose corners do not
// span that direction).
std::optional<double> ratio(double numerator, double denominator) {
    if (denominator == 0) return std::nullopt;
    return numerator / denominator;
}

struct Fractions {
    double u = -1;   // across the picture, 0 on the left edge
    double v = -1;   // down the picture, 0 on the top edge
};

std::optional<Fractions> fractionsNorthUp(const PictureGeoRef& p, double lon, double lat) {
    const auto u = ratio(lon - p.lon1, double(p.lon2) - p.lon1);
    const auto v = ratio(lat - p.lat1, double(p.lat4) - p.lat1);
    if (!u || !v) return std::nullopt;
    return Fractions{*u, *v};
}

// Closed form for a quadrilateral: the point's fractions along the four
// edges, with the across fraction taken to run linearly from the top edge to
// the bottom one and the down fraction from the left edge to the right one.
std::optional<Fractions> fractionsQuadrilateral(const PictureGeoRef& p, double lon, double lat) {
    const double downChange = (double(p.lat1) - p.lat4) + (double(p.lat2) - p.lat3);
    const double acrossChange = (double(p.lat1) - p.lat2) + (double(p.lat4) - p.lat3);
    std::optional<double> a, b, c, d;
    if (std::fabs(acrossChange) <= std::fabs(downChange)) {   // north roughly up or down
        a = ratio(lat - p.lat1, double(p.lat4) - p.lat1);
        b = ratio(lon - p.lon1, double(p.lon2) - p.lon1);
        c = ratio(lat - p.lat2, double(p.lat3) - p.lat2);
        d = ratio(lon - p.lon4, double(p.lon3) - p.lon4);
    } else {                                                  // north roughly left or right
        a = ratio(lon - p.lon1, double(p.lon4) - p.lon1);
        b = ratio(lat - p.lat1, double(p.lat2) - p.lat1);
        c = ratio(lon - p.lon2, double(p.lon3) - p.lon2);
        d = ratio(lat - p.lat4, double(p.lat3) - p.lat4);
    }
    if (!a || !b || !c || !d) return std::nullopt;
    const auto r = ratio(1.0, 1.0 - (*d - *b) * (*c - *a));
    if (!r) return std::nullopt;
    return Fractions{(*b + (*d - *b) * *a) * *r, (*a + (*c - *a) * *b) * *r};
}

} // namespace

bool GeoToPicture(const PictureGeoRef& p, float lon_deg, float lat_deg, float& x, float& y) {
    x = -1;
    y = -1;
    double lon = lon_deg;
    if (p.lon2 > 180 && lon < 0) lon += 360;
    if (p.lon1 < -180 && lon > 0) lon -= 360;

    std::optional<Fractions> f;
    switch (p.Pictype) {
    case 1: f = fractionsNorthUp(p, lon, lat_deg); break;
    case 2: f = fractionsQuadrilateral(p, lon, lat_deg); break;
    default: f = Fractions{}; break;   // not a map: off every picture
    }
    if (!f) return false;
    const float u = float(f->u);
    const float v = float(f->v);
    const bool onPicture = u > kEdgeLow && u < kEdgeHigh && v > kEdgeLow && v < kEdgeHigh;

    const double px = std::nearbyint((double(p.ScaleWidth) - 1) * u);
    const double py = std::nearbyint((double(p.ScaleHeight) - 1) * v);
    if (!std::isfinite(px) || !std::isfinite(py)) return false;
    x = float(px);
    y = float(py);
    return onPicture && (p.Pictype == 1 || p.Pictype == 2);
}

bool PictureToGeo(const PictureGeoRef& p, float x, float y, float& lon_deg, float& lat_deg) {
    if (p.Pictype != 1 && p.Pictype != 2) return false;
    const auto u = ratio(x, double(p.ScaleWidth) - 1);
    const auto v = ratio(y, double(p.ScaleHeight) - 1);
    if (!u || !v) return false;
    auto blend = [&](double c1, double c2, double c3, double c4) {
        return (1 - *v) * (1 - *u) * c1 + (1 - *v) * *u * c2 + *v * *u * c3 + *v * (1 - *u) * c4;
    };
    const double lon = blend(p.lon1, p.lon2, p.lon3, p.lon4);
    const double lat = blend(p.lat1, p.lat2, p.lat3, p.lat4);
    if (!std::isfinite(lon) || !std::isfinite(lat)) return false;
    lon_deg = float(lon);
    lat_deg = float(lat);
    return *u >= 0 && *u <= 1 && *v >= 0 && *v <= 1;
}

namespace {

// Column and row of the position, unrounded; false when the geometry cannot
// place it.
bool gridPosition(const MapGridGeometry& m, double lon, double lat, double& c, double& r) {
    if (m.lon1_deg < -180 && lon > 0) lon -= 360;
    if (m.lon3_deg > 180 && lon < 0) lon += 360;
    const auto u = ratio(lon - m.lon1_deg, double(m.lon3_deg) - m.lon1_deg);
    const auto v = ratio(lat - double(m.lat3_deg), double(m.lat1_deg) - m.lat3_deg);
    if (!u || !v) return false;
    c = *u * m.lastColumn;
    r = *v * m.lastRow;
    return std::isfinite(c) && std::isfinite(r);
}

} // namespace

bool MapGridPosition(const MapGridGeometry& m, float lon_deg, float lat_deg, bool round,
                     float& column, float& row) {
    double c = 0, r = 0;
    if (!gridPosition(m, lon_deg, lat_deg, c, r)) return false;
    if (round) {
        c = std::nearbyint(c);
        r = std::nearbyint(r);
    }
    column = float(c);
    row = float(r);
    return true;
}

bool MapGridPositionOnMap(const MapGridGeometry& m, double lon_deg, double lat_deg, double& column,
                          double& row) {
    double c = 0, r = 0;
    if (!gridPosition(m, lon_deg, lat_deg, c, r)) return false;
    column = c;
    row = r;
    return c >= 0 && c <= double(m.lastColumn) && r >= 0 && r <= double(m.lastRow);
}

CornerBounds CornerBoundsOf(const PictureGeoRef& p) {
    return {std::min({p.lon1, p.lon2, p.lon3, p.lon4}), std::max({p.lon1, p.lon2, p.lon3, p.lon4}),
            std::min({p.lat1, p.lat2, p.lat3, p.lat4}), std::max({p.lat1, p.lat2, p.lat3, p.lat4})};
}
