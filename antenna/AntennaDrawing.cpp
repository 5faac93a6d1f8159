// DrawAntennaPatternFigure: 361 points of the horizontal cut, drawn twice.
#include "antenna/AntennaDrawing.h"

#include "antenna/AntennaPattern.h"
#include "coordinates/GeoPoint.h"
#include "core/ValueHelpers.h"

#include <QPainter>
#include <QPen>

#include <array>
#include <cmath>

namespace coverage {

namespace {

// One point per degree, the last one (360) closing the curve on the first.
constexpr int kPatternPoints = 361;
// The gain that moves a point by R: -20 dB reaches the centre.
constexpr float kDecibelsPerRadius = 20;
constexpr int kOutlineWidth_px = 3;
constexpr int kCurveWidth_px = 1;
constexpr double kCentreDotRadius_px = 1;
constexpr double kHalfPixel = 0.5;
const QColor kBackgroundGrey(128, 128, 128);
const QColor kOutlineColor(Qt::black);
const QColor kCurveColor(Qt::yellow);
// Azimuth 0 points up the picture.
constexpr float kUpOnPicture_deg = 90;

using PatternPoints = std::array<QPointF, kPatternPoints>;

PatternPoints patternPoints(const AntennaPatternFigure& figure, AntennaSlot slot) {
    const float radius_px = PatternRadius_px(figure.big);
    const float x = float(figure.centre.x());
    const float y = float(figure.centre.y());
    PatternPoints points;
    for (int a = 0; a < kPatternPoints; ++a) {
        // The horizontal cut turned to the antenna azimuth.
        const auto gain_dB = float(GetAntennaGain(float(a), 0, figure.antennaAzimuth_deg, 0, slot));
        const float r = MaxVar(0.0f, radius_px + gain_dB * radius_px / kDecibelsPerRadius);
        // Single precision, as the figure has always been placed.
        const float angle_rad = (float(a) - kUpOnPicture_deg) * float(kDegToRad);
        points[std::size_t(a)] = QPointF(x + r * std::cos(angle_rad), y + r * std::sin(angle_rad));
    }
    return points;
}

void drawCurve(QPainter& painter, const PatternPoints& points, const QColor& color, int width_px) {
    painter.setPen(QPen(color, width_px, Qt::SolidLine));
    painter.drawPoint(points[0]);
    for (std::size_t a = 1; a < points.size(); ++a) painter.drawLine(points[a - 1], points[a]);
}

} // namespace

float PatternRadius_px(bool big) { return big ? kBigPatternRadius_px : kSmallPatternRadius_px; }

void DrawAntennaPatternFigure(QPainter& painter, const AntennaPatternFigure& figure) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, false);
    // A painter's pixel (x, y) spans x..x + 1: half a pixel across and down
    // puts every point on the pixel its coordinates round to, so the border
    // of width 3 lies one pixel to each side of the curve and the disc is
    // centred on the unit's pixel.
    painter.translate(kHalfPixel, kHalfPixel);
    const double radius_px = PatternRadius_px(figure.big);

    if (figure.background) {
        // The grey is ANDed with the picture: the map stays visible, darker.
        painter.setCompositionMode(QPainter::RasterOp_SourceAndDestination);
        painter.setPen(Qt::NoPen);
        painter.setBrush(kBackgroundGrey);
        painter.drawEllipse(figure.centre, radius_px, radius_px);
    }
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    painter.setBrush(kOutlineColor);

    const AntennaSlot slot = LoadAntennaPattern(figure.patternName);
    const PatternPoints points = patternPoints(figure, slot);
    drawCurve(painter, points, kOutlineColor, kOutlineWidth_px);
    painter.setPen(QPen(kCurveColor, kCurveWidth_px, Qt::SolidLine));
    painter.drawEllipse(figure.centre, kCentreDotRadius_px, kCentreDotRadius_px);
    drawCurve(painter, points, kCurveColor, kCurveWidth_px);
    painter.restore();
}

} // namespace coverage
