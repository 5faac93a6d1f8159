/*
 * Turns the points of a computed route into pixels, once as a strip chart and once as a line on
 * the map. Both drawings walk the points in order, sort the relative level into a quality by the
 * two thresholds, and hand the position and colour to a Pen, which remembers where it last stood.
 * A run start or a point after missing ground is set down as a dot instead of a line, and that is
 * what breaks the curve. The chart scale has to be made first by MakeRouteChartScale and passed
 * in, so that mouse positions can be converted back with the same numbers.
 */
#include "coverage/RouteDrawing.h"

#include "antenna/AntennaPattern.h"
#include "coordinates/GeoPoint.h"

#include <QFontMetricsF>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <optional>

namespace coverage {

namespace {

// Bits 0-6 of a style byte hold the threshold + 50 dB.
constexpr int kStyleThresholdMask = 127;
constexpr double kStyleThresholdOffset_dB = 50;

const QRgb kChartBackground = qRgb(192, 192, 192);
const QRgb kGridColour = qRgb(80, 80, 80);
const QRgb kZeroLineColour = qRgb(255, 255, 0);
const QRgb kGroundSeen = qRgb(60, 160, 250);
const QRgb kGroundHidden = qRgb(160, 130, 100);
const QRgb kWaypointColour = qRgb(1, 0, 0);
const QRgb kPatternDisc = qRgb(128, 128, 128);
const QRgb kPatternCurve = qRgb(255, 255, 0);

// Ground elevations at or below this carry no value.
constexpr double kNoGround_m = -500;
constexpr double kGroundMinimumSpan_m = 50;
constexpr double kGroundMargin_m = 10;

constexpr double kPatternRadius_px = 60;
constexpr double kPatternPixelsPerDb = 3;
constexpr double kWaypointRadius_px = 3;

// A line drawing with a current position, as the picture boxes draw.
class Pen {
public:
    explicit Pen(QPainter& p) : m_p(p) {}
    void width(int px) { m_width = px; }
    // Moves the current position without a line from the old one, which is how the callers start a
    // new piece of curve.
    void dot(QPointF at, QRgb colour) {
        m_p.setPen(Qt::NoPen);
        m_p.setBrush(QColor(colour));
        const double r = std::max(0.5, m_width / 2.0);
        if (m_width <= 1) m_p.fillRect(QRectF(std::floor(at.x()), std::floor(at.y()), 1, 1), QColor(colour));
        else m_p.drawEllipse(at, r, r);
        m_p.setBrush(Qt::NoBrush);
        m_at = at;
    }
    void lineTo(QPointF to, QRgb colour) {
        // Without a current position there is nothing to draw from, so the first call only sets a
        // dot. This happens when the first point drawn is not a run start.
        if (!m_at) {
            dot(to, colour);
            return;
        }
        QPen pen{QColor(colour)};
        pen.setWidth(m_width);
        // The steps are separate lines; round ends close the notch that flat ends would leave on
        // the outside of a bend.
        pen.setCapStyle(Qt::RoundCap);
        m_p.setPen(pen);
        m_p.drawLine(*m_at, to);
        m_at = to;
    }

private:
    QPainter& m_p;
    int m_width = 1;
    std::optional<QPointF> m_at;
};

// Tells whether the point lies on the picture; the callers use the pixel position only when it
// does. GeoToPicture takes longitude before latitude.
bool OnPicture(const PictureGeoRef& picture, const RoutePoint& p, QPointF& at) {
    float x = 0, y = 0;
    const bool inside = GeoToPicture(picture, p.lon, p.lat, x, y);
    at = QPointF(x, y);
    return inside;
}

} // namespace

RouteThresholds RouteThresholdsOf(const network::NetworkStyle& style) {
    RouteThresholds t;
    // The mask drops bit 7 before the offset is taken off: 175 & 127 = 47, and 47 - 50 = -3 dB.
    // The result can lie between -50 and 77 dB.
    t.yellow_dB = (style.bytes[0] & kStyleThresholdMask) - kStyleThresholdOffset_dB;
    t.green_dB = (style.bytes[1] & kStyleThresholdMask) - kStyleThresholdOffset_dB;
    return t;
}

// The two limits are not treated alike: a level equal to the green threshold is green, one equal
// to the yellow threshold is still red. With -3 and 3, a level of 3 is green, 2.9 yellow and -3
// red. A NaN fails both tests and comes out red.
RouteQuality RouteQualityOf(double s, const RouteThresholds& t) {
    if (s >= t.green_dB) return RouteQuality::Green;
    if (s > t.yellow_dB) return RouteQuality::Yellow;
    return RouteQuality::Red;
}

QRgb RouteQualityColour(RouteQuality quality) {
    switch (quality) {
    case RouteQuality::Green: return qRgb(0, 255, 0);
    case RouteQuality::Yellow: return qRgb(255, 255, 0);
    case RouteQuality::Red: break;
    }
    return qRgb(255, 0, 0);
}

// Pixel rows grow downward, so y is measured from the top: at a height of 208 pixels one dB takes
// 2 pixels and 0 dB lies at row 144. Nothing is clamped; values beyond the scale give positions
// outside the image.
QPointF RouteChartScale::toPixel(double x, double y) const {
    return QPointF((x - left) * width_px / (right - left), (top - y) * height_px / (top - bottom));
}

// The inverse of toPixel along x. The result is fractional, and a width of 0 does not divide by
// zero.
double RouteChartScale::xOfPixel(double px) const { return left + px * (right - left) / std::max(1, width_px); }

RouteChartScale MakeRouteChartScale(int pointCount, int width_px, int height_px, const QFontMetricsF& font) {
    RouteChartScale s;
    s.width_px = std::max(1, width_px);
    s.height_px = std::max(1, height_px);
    // At least one unit, so that an empty route still gets a scale with some width.
    const double n = std::max(1, pointCount);
    // Units per pixel of the scale (1, 72)-(n + 1, -32).
    const double unitsPerPixel = n / s.width_px;
    // Rounded up, not to the nearest: on a short route the nearest whole
    // unit can be narrower than the label, which then loses its minus sign.
    const double m = std::ceil(font.horizontalAdvance(QString::fromLatin1(kChartMarginText)) * unitsPerPixel);
    s.left = -m;
    s.right = n + 1;
    return s;
}

RouteGroundScale RouteGroundScaleOf(const std::vector<RoutePoint>& points) {
    // The start values lie beyond the elevation limit on purpose: if no point counts, hi stays at
    // -10000 and the scale stays hidden.
    double lo = 10000, hi = -10000;
    for (const RoutePoint& p : points) {
        if (p.noGround == 0 && p.groundElevation > kNoGround_m) {
            lo = std::min(lo, double(p.groundElevation));
            hi = std::max(hi, double(p.groundElevation));
        }
    }
    RouteGroundScale g;
    if (hi <= kNoGround_m) return g;
    // Keeps small height differences from filling the whole chart: ground from 100 to 104 m is
    // treated as 100 to 150 m and, with the margins, shown from 90 to 160 m.
    hi = std::max(hi, lo + kGroundMinimumSpan_m);
    g.shown = true;
    g.top_m = hi + kGroundMargin_m;
    g.bottom_m = lo - kGroundMargin_m;
    return g;
}

// 0 dB falls on the rim of the 60 pixel disc, -10 dB at 30 pixels. From -20 dB down the radius
// stays 0; a negative one would put the point on the opposite side of the centre.
double RoutePatternRadius_px(double gain_dB) { return std::max(0.0, kPatternPixelsPerDb * gain_dB + kPatternRadius_px); }

void DrawRouteChart(QImage& chart, const RouteChartScale& scale, const std::vector<RoutePoint>& points,
                    const PictureGeoRef& picture, const RouteDrawOptions& options) {
    chart.fill(kChartBackground);
    QPainter p(&chart);
    p.setRenderHint(QPainter::Antialiasing, false);
    const int n = int(points.size());
    const auto at = [&](double x, double y) { return scale.toPixel(x, y); };

    // Grid and labels.
    const QFontMetricsF metrics(p.font());
    for (int h = -30; h <= 70; h += 10) {
        p.setPen(QColor(kGridColour));
        p.drawLine(at(1, h), at(n, h));
        const QString label = QString::number(h) + QStringLiteral("dB");
        const QPointF right = at(0, h);
        p.setPen(Qt::black);
        // drawText places the baseline, so the label is lowered by about half its ascent to centre
        // it on the grid line.
        p.drawText(QPointF(right.x() - metrics.horizontalAdvance(label), right.y() + metrics.ascent() / 2 - 1), label);
    }
    p.setPen(QColor(kZeroLineColour));
    p.drawLine(at(1, 0), at(n, 0));
    if (n == 0) return;

    // Ground curve on its own vertical scale.
    if (options.showElevation) {
        const RouteGroundScale g = RouteGroundScaleOf(points);
        if (g.shown) {
            // Only top and bottom are replaced; the shared x axis keeps the ground under the level
            // of the same point.
            RouteChartScale ground = scale;
            ground.top = g.top_m;
            ground.bottom = g.bottom_m;
            Pen curve(p);
            curve.width(2);
            QRgb c = kGroundSeen;
            bool gap = false;   // a point on no ground has none to draw
            for (int i = 1; i <= n; ++i) {
                const RoutePoint& pt = points[std::size_t(i - 1)];
                if (pt.noGround != 0) {
                    gap = true;
                    continue;
                }
                // The test for i == 1 also protects the look back at points[i - 2] below.
                if (pt.runStart == 1 || i == 1 || gap) {
                    gap = false;
                    curve.dot(ground.toPixel(i, pt.groundElevation), c);
                    continue;
                }
                const double mid = (double(points[std::size_t(i - 2)].groundElevation) + pt.groundElevation) / 2;
                // The step is drawn in two halves that meet at the mean elevation, so the colour
                // changes midway between the points. From 120 to 130 m they meet at 125 m: the
                // first half keeps the colour used so far, the second takes this point's line of
                // sight.
                curve.lineTo(ground.toPixel(i - 0.5, mid), c);
                c = pt.lineOfSight != 0 ? kGroundSeen : kGroundHidden;
                curve.lineTo(ground.toPixel(i, pt.groundElevation), c);
            }
        }
    }

    // Level curve, with its colour changes where it crosses a threshold.
    const RouteThresholds& t = options.thresholds;
    const QRgb green = RouteQualityColour(RouteQuality::Green);
    const QRgb yellow = RouteQualityColour(RouteQuality::Yellow);
    const QRgb red = RouteQualityColour(RouteQuality::Red);
    Pen curve(p);
    curve.width(2);
    bool started = false;
    bool gap = false;   // the last point had no level: the curve starts anew
    for (int i = 1; i <= n; ++i) {
        const RoutePoint& pt = points[std::size_t(i - 1)];
        QPointF map;
        if (!OnPicture(picture, pt, map)) continue;
        if (pt.noGround != 0) {
            gap = true;
            continue;
        }
        const double s = pt.relLevel;
        const QRgb k = RouteQualityColour(RouteQualityOf(s, t));
        if (pt.runStart == 1 || !started || i == 1 || gap) {
            curve.dot(at(i, s), k);
            started = true;
            gap = false;
            continue;
        }
        const double before = points[std::size_t(i - 2)].relLevel;
        // A falling step passes green before yellow, so these tests stand in that order. From 5 to
        // -5 dB with thresholds 3 and -3 it runs green to 3, yellow to -3, then red to -5. The
        // breaks are put halfway between the points, not at the interpolated crossing.
        if (before >= t.green_dB && s < t.green_dB) curve.lineTo(at(i - 0.5, t.green_dB), green);
        if (before > t.yellow_dB && s < t.yellow_dB) curve.lineTo(at(i - 0.5, t.yellow_dB), yellow);
        // A rising step meets the thresholds the other way round: from -5 to 5 dB it runs red to
        // -3, yellow to 3, then green to 5.
        if (before <= t.yellow_dB && s >= t.yellow_dB) curve.lineTo(at(i - 0.5, t.yellow_dB), red);
        if (before < t.green_dB && s >= t.green_dB) curve.lineTo(at(i - 0.5, t.green_dB), yellow);
        curve.lineTo(at(i, s), k);
    }
}

void DrawRouteOnMap(QImage& map, const PictureGeoRef& picture, const std::vector<RoutePoint>& points,
                    QPointF centre_px, const RouteDrawOptions& options) {
    QPainter p(&map);
    p.setRenderHint(QPainter::Antialiasing, false);

    // The outline is a complete pass of its own before the colours; drawn in the same loop, its
    // later steps would cover coloured ones. At 4 pixels under a 2 pixel route it shows as a black
    // edge on both sides.
    if (options.blackOutline) {
        Pen outline(p);
        outline.width(4);
        bool gap = false;
        for (const RoutePoint& pt : points) {
            QPointF at;
            if (!OnPicture(picture, pt, at)) continue;
            if (pt.noGround != 0) {
                gap = true;
                continue;
            }
            if (pt.runStart == 1 || gap) outline.dot(at, qRgb(0, 0, 0));
            else outline.lineTo(at, qRgb(0, 0, 0));
            gap = false;
        }
    }

    // Points without a level (no ground under the mobile unit) leave the
    // route open there: no colour says a level that was not computed.
    Pen route(p);
    route.width(2);
    bool gap = false;
    for (const RoutePoint& pt : points) {
        QPointF at;
        if (!OnPicture(picture, pt, at)) continue;
        if (pt.noGround != 0) {
            gap = true;
            continue;
        }
        const QRgb k = RouteQualityColour(RouteQualityOf(pt.relLevel, options.thresholds));
        if (pt.runStart == 1 || gap) route.dot(at, k);
        else route.lineTo(at, k);
        gap = false;
    }

    if (options.showWaypoints) {
        p.setPen(QPen(QColor(kWaypointColour), 1));
        p.setBrush(Qt::NoBrush);
        // Points without ground get their circle too, since only the position matters here.
        for (const RoutePoint& pt : points) {
            QPointF at;
            if (OnPicture(picture, pt, at)) p.drawEllipse(at, kWaypointRadius_px, kWaypointRadius_px);
        }
    }

    if (options.drawPattern) {
        // The disc darkens the map: its grey is ANDed with what lies below.
        p.save();
        // ANDing with 128 keeps just the top bit of a colour channel: 200 becomes 128, 100 becomes
        // 0. The restore below ends this mode, or the yellow curve would be ANDed as well.
        p.setCompositionMode(QPainter::RasterOp_SourceAndDestination);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(kPatternDisc));
        p.drawEllipse(centre_px, kPatternRadius_px, kPatternRadius_px);
        p.restore();

        const AntennaSlot slot = LoadAntennaPattern(options.patternFile);
        p.setPen(QPen(QColor(kPatternCurve), 1));
        QPointF previous;
        // Runs to 360 inclusive so that the last line returns to the starting bearing and closes
        // the curve.
        for (int a = 0; a <= 360; ++a) {
            const double g = GetAntennaGain(float(a), 0, options.antennaAzimuth_deg, 0, slot);
            const double r = RoutePatternRadius_px(g);
            // Turns a bearing clockwise from north into a screen angle with y downward: 0 becomes
            // -90 degrees, which points up, and 90 becomes 0, which points right.
            const double angle = (a - 90) * kDegToRad;
            const QPointF pt(centre_px.x() + r * std::cos(angle), centre_px.y() + r * std::sin(angle));
            if (a == 0) p.drawPoint(pt);
            else p.drawLine(previous, pt);
            previous = pt;
        }
    }
}

} // namespace coverage
