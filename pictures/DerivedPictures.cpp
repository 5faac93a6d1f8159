#include "pictures/DerivedPictures.h"

#include "core/ArgText.h"
#include "core/NumberText.h"
#include "core/ValueHelpers.h"
#include "pictures/PictureVariables.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace pictures {

namespace {

constexpr double kRadPerDeg = std::numbers::pi / 180.0;
// Projection and orthorectification refuse pictures wider than this in longitude.
constexpr double kMaxLongitudeSpan_deg = 180.0;

// Nearest whole number, halves to the even one.
std::int64_t nearestEven(double v) { return std::int64_t(std::nearbyint(v)); }

void setCorner(PictureGeoRef& g, int k, float lon, float lat) {
    switch (k) {
    case 1: g.lon1 = lon, g.lat1 = lat; break;
    case 2: g.lon2 = lon, g.lat2 = lat; break;
    case 3: g.lon3 = lon, g.lat3 = lat; break;
    default: g.lon4 = lon, g.lat4 = lat; break;
    }
}

void setSize(NewPictureGeometry& n) {
    n.geo.ScaleWidth = float(n.width_px);
    n.geo.ScaleHeight = float(n.height_px);
}

} // namespace

QString PictureSizeProblem(std::int64_t w, std::int64_t h) {
    if (w >= 1 && h >= 1 && w <= kMaxPictureSide_px && h <= kMaxPictureSide_px && w * h <= kMaxPicturePixels)
        return {};
    return QStringLiteral("The new picture would be %1 x %2 pixels: a picture can have at most %3 pixels a side "
                          "and %4 pixels in all.")
        .arg(ArgText(w), ArgText(h), ArgText(kMaxPictureSide_px), ArgText(kMaxPicturePixels));
}

PictureGeoRef UnitSquareGeoRef(float width_px, float height_px) {
    PictureGeoRef g;
    g.Pictype = PicType::Calibrated;
    g.lon1 = 0, g.lat1 = 1;
    g.lon2 = 1, g.lat2 = 1;
    g.lon3 = 1, g.lat3 = 0;
    g.lon4 = 0, g.lat4 = 0;
    g.ScaleWidth = width_px;
    g.ScaleHeight = height_px;
    return g;
}

bool HasNoCalibration(const PictureGeoRef& p) {
    return p.lon1 == 0 && p.lon2 == 0 && p.lon3 == 0 && p.lon4 == 0;
}

NewPictureGeometry RotateStretchGeometry(const PictureGeoRef& source, float angle_deg, float stretch) {
    NewPictureGeometry n;
    n.geo.Pictype = PicType::Calibrated;
    const double W = source.ScaleWidth, H = source.ScaleHeight;
    const double a = double(angle_deg) * kRadPerDeg;
    // Whole quarter turns exactly: cos 90 degrees comes out as 6e-17, which
    // would add a pixel to a side.
    const auto snap = [](double v) { return std::abs(v) < 1e-12 ? 0.0 : v; };
    const double c = snap(std::cos(a)), s = snap(std::sin(a));
    // The turned picture's bounding box, in source pixels.
    const double W0 = std::abs(s) * H + std::abs(c) * W, H0 = std::abs(c) * H + std::abs(s) * W;
    n.width_px = nearestEven(W0 * stretch);
    n.height_px = nearestEven(H0 * stretch);
    setSize(n);
    if (n.width_px < 1 || n.height_px < 1) return n;
    // Source pixels per new pixel: the new picture spans the box edge to edge,
    // so its corner pixel centres sit half a new pixel inside the box. Angle 0
    // and factor 1 then land on the source's own corner pixels, and fitting a
    // fitted picture again changes nothing.
    const double sx = W0 / double(n.width_px), sy = H0 / double(n.height_px);
    const double hx = (double(n.width_px) - 1) / 2 * sx, hy = (double(n.height_px) - 1) / 2 * sy;
    const double cx = (W - 1) / 2, cy = (H - 1) / 2;
    const double offsets[4][2] = {{-hx, -hy}, {hx, -hy}, {hx, hy}, {-hx, hy}};
    for (int k = 0; k < 4; ++k) {
        const double dx = offsets[k][0], dy = offsets[k][1];
        // The new pixel's offset from the centre turned back by the angle.
        const float x = float(cx + c * dx + s * dy), y = float(cy - s * dx + c * dy);
        float lon = 0, lat = 0;
        PictureToGeo(source, x, y, lon, lat);   // off the source: extrapolated
        setCorner(n.geo, k + 1, lon, lat);
    }
    return n;
}

float FitToWindowFactor(int innerWidth_px, int innerHeight_px, int pictureWidth_px, int pictureHeight_px) {
    if (pictureWidth_px < 1 || pictureHeight_px < 1) return 1.0f;
    const float fx = float(innerWidth_px - 1) / float(pictureWidth_px);
    const float fy = float(innerHeight_px - 1) / float(pictureHeight_px);
    return fy < fx ? fy : fx;
}

std::optional<NewPictureGeometry> ProjectionGeometry(const PictureGeoRef& source) {
    if (source.Pictype != PicType::NorthUpMap && source.Pictype != PicType::Calibrated) return std::nullopt;
    if (HasNoCalibration(source)) return std::nullopt;
    const CornerBounds b = CornerBoundsOf(source);
    const double west = b.minLon, east = b.maxLon;
    if (east - west > kMaxLongitudeSpan_deg || !(east > west)) return std::nullopt;
    NewPictureGeometry n;
    n.geo.Pictype = PicType::Calibrated;
    const float north = b.maxLat, south = b.minLat;
    n.geo.lat1 = n.geo.lat2 = north;
    n.geo.lat3 = n.geo.lat4 = south;
    const double cN = std::cos(north * kRadPerDeg), cS = std::cos(south * kRadPerDeg);
    const double spread = std::abs((east - west) * 0.5 * (cN - cS));
    if ((double(north) + south) / 2 > 0) {   // the northern edge is the wider
        n.geo.lon1 = float(west - spread), n.geo.lon2 = float(east + spread);
        n.geo.lon3 = float(east), n.geo.lon4 = float(west);
    } else {
        n.geo.lon1 = float(west), n.geo.lon2 = float(east);
        n.geo.lon3 = float(east + spread), n.geo.lon4 = float(west - spread);
    }
    n.width_px = nearestEven(source.ScaleWidth / (east - west) * (east - west + spread));
    n.height_px = std::int64_t(source.ScaleHeight);
    setSize(n);
    return n;
}

std::optional<NewPictureGeometry> OrthorectifyGeometry(const PictureGeoRef& source) {
    if (source.Pictype != PicType::Calibrated || HasNoCalibration(source)) return std::nullopt;
    const CornerBounds b = CornerBoundsOf(source);
    const double span = double(b.maxLon) - double(b.minLon);
    if (span > kMaxLongitudeSpan_deg) return std::nullopt;
    NewPictureGeometry n;
    n.geo.Pictype = PicType::NorthUpMap;
    n.geo.lat1 = n.geo.lat2 = b.maxLat;
    n.geo.lat3 = n.geo.lat4 = b.minLat;
    const double latSpan = double(n.geo.lat1) - double(n.geo.lat3);
    const double k = std::cos((double(n.geo.lat1) + n.geo.lat3) / 2 * kRadPerDeg);
    if (!(latSpan > 0) || !(span > 0) || !(k > 0)) return std::nullopt;
    const std::int64_t W = std::int64_t(source.ScaleWidth), H = std::int64_t(source.ScaleHeight);
    // 64-bit sizes: a narrow, tall quadrilateral asks for more than 16 bits,
    // which the caller refuses with the size instead of wrapping around.
    const std::int64_t wide = nearestEven(span / latSpan * k * double(H - 1)) + 1;
    if (wide >= W) {
        n.width_px = wide;
        n.height_px = H;
    } else {
        n.width_px = W;
        n.height_px = nearestEven(latSpan / k / span * double(W - 1)) + 1;
    }
    const double mid = (double(b.maxLon) + b.minLon) / 2;
    n.geo.lon1 = n.geo.lon4 = float(mid - span / 2);
    n.geo.lon2 = n.geo.lon3 = float(mid + span / 2);
    setSize(n);
    return n;
}

RotateStretchRequest ReadRotateStretch(const QString& angleText, const QString& stretchText,
                                       const QLocale& locale) {
    const auto number = [&locale](const QString& text) {
        return float(ParseUserNumber(text, locale).value_or(0));
    };
    RotateStretchRequest r;
    r.angle_deg = MinVar(360.0f, MaxVar(-360.0f, number(angleText)));
    r.stretch = MaxVar(0.05f, MinVar(20.0f, number(stretchText)));
    r.draw = r.stretch != 1.0f || r.angle_deg != 0.0f;
    return r;
}

} // namespace pictures
