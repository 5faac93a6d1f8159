/*
 * Paints a bearing wedge on a geo-referenced picture by walking outward from the observer in equal
 * steps. At each distance DrawFoxWedge gets the two side points from Edge and fills the
 * quadrilateral between this pair and the one before, so a first pair must be remembered before a
 * piece can appear. FoxStepLength_km gives a step suited to the picture's scale, and FoxRows hands
 * out one shared, mutable table.
 */
#include "coverage/FoxHunt.h"

#include "coordinates/GeoPoint.h"
#include "coordinates/SphereGeometry.h"
#include "pictures/GdiLine.h"

#include <QPainter>
#include <QPolygon>

#include <algorithm>
#include <cmath>

namespace coverage {

namespace {

constexpr double kDegToRad = 3.14159265358979323846 / 180;
constexpr double kStepPixels = 6;
constexpr double kStepMinimum_km = 0.01;
// Pieces whose longitudes differ by this much straddle the 180th meridian.
constexpr double kMeridianJump_deg = 180;

struct EdgePoint {
    bool inside = false;
    float lat = 0, lon = 0;
    float x = 0, y = 0;
};

EdgePoint Edge(const PictureGeoRef& picture, const FoxWedge& w, double d_km, double azimuth_deg, float lonBefore) {
    EdgePoint e;
    e.lon = lonBefore;
    if (!DestinationPoint(w.lat_deg, w.lon_deg, d_km, azimuth_deg, e.lat, e.lon)) return e;
    e.inside = GeoToPicture(picture, e.lon, e.lat, e.x, e.y);
    return e;
}

} // namespace

std::array<FoxRow, kFoxRowCount>& FoxRows() {
    static std::array<FoxRow, kFoxRowCount> rows{};
    return rows;
}

QRgb FoxRowColour(int row) {
    static const std::array<QRgb, kFoxRowCount> colours{qRgb(255, 255, 192), qRgb(192, 255, 255), qRgb(192, 255, 192),
                                                        qRgb(255, 224, 192), qRgb(255, 192, 192), qRgb(208, 208, 255)};
    // Rows count from 1; the clamp gives row 0 the first colour and row 9 the last.
    return colours[std::size_t(std::clamp(row, 1, kFoxRowCount) - 1)];
}

double FoxStepLength_km(const PictureGeoRef& p) {
    const double hi = std::max({p.lat1, p.lat2, p.lat3, p.lat4});
    const double lo = std::min({p.lat1, p.lat2, p.lat3, p.lat4});
    // One degree of latitude over 600 pixels is about 111 km, so the step is about 1.11 km.
    const double step = kStepPixels * (hi - lo) * kDegToRad * kEarthRadius_km / std::max(1.0f, p.ScaleHeight);
    return std::max(kStepMinimum_km, step);
}

FoxWedgeResult DrawFoxWedge(QImage& image, const PictureGeoRef& picture, const FoxWedge& w, int& edgeCount) {
    FoxWedgeResult result;
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing, false);
    // Bearing 10 with width 40 gives edges at -10 and 30; the angles are passed on unwrapped.
    const double a1 = w.bearing_deg - w.width_deg / 2;
    const double a2 = w.bearing_deg + w.width_deg / 2;
    // The floor keeps the loop advancing when step_km is zero or negative.
    const double step = std::max(kStepMinimum_km, w.step_km);
    bool drawn = false;
    float previous1 = float(w.lon_deg), previous2 = float(w.lon_deg);
    QPoint p0, p1, p2, p3;
    // With step 1 and maximum 3, pairs inside the picture lie at 1 and 2 km: one piece, and the
    // far edge at 2 km.
    double d = step;
    bool leftPicture = false;
    while (d < w.maxDistance_km) {
        const EdgePoint e1 = Edge(picture, w, d, a1, previous1);
        const EdgePoint e2 = Edge(picture, w, d, a2, previous2);
        if (e1.inside || e2.inside) {
            p1 = QPoint(pictures::RoundPixel(e1.x), pictures::RoundPixel(e1.y));
            p2 = QPoint(pictures::RoundPixel(e2.x), pictures::RoundPixel(e2.y));
            // Longitudes 179.9 and -179.9 differ by 359.8, so that piece is skipped; the points
            // still move on and painting resumes beyond the meridian.
            if (drawn && std::abs(e1.lon - e2.lon) < kMeridianJump_deg && std::abs(e1.lon - previous1) < kMeridianJump_deg &&
                std::abs(e1.lon - previous2) < kMeridianJump_deg) {
                // The tint combines with the picture below: each pixel
                // becomes its old colour AND the row's colour.
                p.setCompositionMode(QPainter::RasterOp_SourceAndDestination);
                p.setPen(Qt::NoPen);
                p.setBrush(QColor(w.fill));
                p.drawPolygon(QPolygon({p0, p1, p2, p3}));
                // Under AND a white line would leave the pixels unchanged, so the side edges need
                // normal painting.
                p.setCompositionMode(QPainter::CompositionMode_SourceOver);
                p.setBrush(Qt::NoBrush);
                p.setPen(QPen(edgeCount % 2 == 0 ? Qt::white : Qt::black, 1));
                p.drawLine(p0, p1);
                p.drawLine(p2, p3);
                ++edgeCount;
                ++result.piecesPainted;
            }
            p0 = p1;
            p3 = p2;
            drawn = true;
        } else if (drawn) {
            // The wedge has left the picture: it ends here, without a far edge.
            leftPicture = true;
            break;
        }
        previous1 = e1.lon;
        previous2 = e2.lon;
        d += step;
    }
    if (!leftPicture && drawn) {
        // Inverting the pixels keeps the far edge visible on light and dark ground; the pen's
        // colour plays no part.
        p.setCompositionMode(QPainter::RasterOp_NotDestination);
        p.setPen(QPen(Qt::black, 1));
        p.drawLine(p1, p2);
        result.farEdgeDrawn = true;
    }
    return result;
}

} // namespace coverage
