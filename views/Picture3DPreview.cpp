/*
 * Fits the picture's aspect into a box and draws the map there with Project3DPoint, the projection
 * the full picture uses. PreviewGeometry gives the box; DrawPreview takes an image, projects grid
 * corners to pixels of the full picture and shrinks them by the ratio of image to picture size.
 * Nothing is kept between calls: view terms, grid size and elevations arrive in PreviewInput.
 */
#include "views/Picture3DPreview.h"

#include "core/Language.h"

#include <QPainter>
#include <QPolygon>
#include <cmath>

namespace views {

namespace {

// The preview area of the dialog and its inner aspect (the area less a
// one-pixel border on each side).
constexpr int kAreaLeft_px = 8, kAreaTop_px = 8;
constexpr int kAreaWidth_px = 209, kAreaHeight_px = 145;
constexpr double kInnerWidth_px = 207, kInnerHeight_px = 143;
// The north marker: on the centre column of the upper plane, from this far
// to that far from the grid centre toward its north edge.
constexpr double kNorthMarkFrom = 0.2, kNorthMarkTo = 0.8;

const QColor kPreviewGround(128, 128, 128);
const QColor kLowPlane(192, 192, 192);
const QColor kHighPlane(0, 255, 0);

// Under the default rounding mode a half goes to the even neighbour: 2.5 gives 2, 3.5 gives 4.
int halfEven(double v) { return int(std::nearbyint(v)); }

// Format " 000": a blank and at least `digits` digits.
QString padded(double value, int digits) {
    // Halves go away from zero here, unlike in halfEven. With three digits 7.4 becomes " 007"; a
    // longer number is not cut.
    const long long whole = std::llround(value);
    return QStringLiteral(" ") + QString::number(whole).rightJustified(digits, QLatin1Char('0'));
}

} // namespace

QRect PreviewGeometry(int pw, int ph) {
    if (pw <= 0 || ph <= 0) return QRect(kAreaLeft_px, kAreaTop_px, kAreaWidth_px, kAreaHeight_px);
    // A picture wider than the inner area takes the full width, and the + 2 puts the border back.
    // For 800 x 400 the height is 105.5, rounded to 106, and the top (145 - 106) / 2 + 8 = 27.
    if (double(pw) / ph > kInnerWidth_px / kInnerHeight_px) {
        const int h = halfEven(double(ph) / pw * kInnerWidth_px + 2);
        return QRect(kAreaLeft_px, (kAreaHeight_px - h) / 2 + kAreaTop_px, kAreaWidth_px, h);
    }
    const int w = halfEven(double(pw) / ph * kInnerHeight_px + 2);
    return QRect((kAreaWidth_px - w) / 2 + kAreaLeft_px, kAreaTop_px, w, kAreaHeight_px);
}

void DrawPreview(QImage& image, const PreviewInput& in) {
    QPainter p(&image);
    p.fillRect(image.rect(), kPreviewGround);
    if (in.pictureWidth_px <= 0 || in.pictureHeight_px <= 0) return;
    const double sx = double(image.width()) / in.pictureWidth_px;
    const double sy = double(image.height()) / in.pictureHeight_px;
    const float W = float(in.lastColumn), H = float(in.lastRow);
    auto scaled = [&](QPoint q) { return QPoint(halfEven(q.x() * sx), halfEven(q.y() * sy)); };
    p.setPen(QPen(Qt::black, 1));
    // The low plane is painted first, so the high one covers it where they overlap.
    for (const auto& [z, colour] : {std::pair{in.hmin_m, kLowPlane}, std::pair{in.hmax_m, kHighPlane}}) {
        QPoint c[4];
        const bool all = Project3DPoint(in.terms, 0, 0, z, c[0]) && Project3DPoint(in.terms, W, 0, z, c[1]) &&
                         Project3DPoint(in.terms, W, H, z, c[2]) && Project3DPoint(in.terms, 0, H, z, c[3]);
        // There is no clipping: one corner not in front of the eye drops the whole plane.
        if (!all) continue;
        QPolygon poly;
        for (const QPoint& q : c) poly << scaled(q);
        p.setBrush(colour);
        p.drawPolygon(poly);
    }
    // Rows grow northward, so with H = 100 the marker runs from row 60 to row 90.
    const float centre = H / 2;
    QPoint a, b;
    if (Project3DPoint(in.terms, W / 2, centre + float(kNorthMarkTo) * (H - centre), in.hmax_m, a) &&
        Project3DPoint(in.terms, W / 2, centre + float(kNorthMarkFrom) * (H - centre), in.hmax_m, b))
        p.drawLine(scaled(a), scaled(b));
}

std::array<QString, 5> PreviewCaptions(const ViewParameters& v) {
    return {QStringLiteral("Horizontal angle") + padded(v.theta, 3) + DegreeSign(),
            QStringLiteral("Vertical angle") + padded(v.phi, 2) + DegreeSign(),
            QStringLiteral("Relative distance") + padded(v.disto, 3),
            QStringLiteral("Relief exageration") + padded(v.amplx, 1),
            QStringLiteral("Perspective effect") + padded(v.aper, 1)};
}

QString NetworksElevationCaption(float netHeight_m) {
    // The blank stands where a minus sign would, zero included: 12.5 ends in "  12.5m", -3 in "
    // -3m".
    return QStringLiteral("Networks elevation ") + (netHeight_m >= 0 ? QStringLiteral(" ") : QString()) +
           QString::number(double(netHeight_m)) + QStringLiteral("m");
}

} // namespace views
