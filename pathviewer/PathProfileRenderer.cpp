// The path profile picture (see PathProfileRenderer.h).
#include "pathviewer/PathProfileRenderer.h"

#include "core/GroundBridge.h"
#include "core/NumberText.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPolygon>
#include <QStringList>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <vector>

namespace pathviewer {

namespace {

// Pixel positions are held far outside any picture but inside int, so that a
// file of absurd heights or distances draws nonsense rather than overflowing.
inline constexpr float kPixelLimit = 1.0e6f;
// A grid or a distance strip never has more lines or ticks than this: a
// profile of absurd values cannot keep the drawing in its loop.
inline constexpr int kMaxScaleMarks = 10000;

inline constexpr double kOneToOneHalfHeight = 500;     // m of plot half height per km at 1:1
inline constexpr double kAutomaticMinRangeDivisor = 50;
inline constexpr double kAutomaticBelow = 0.2;
inline constexpr double kAutomaticRange = 1.75;
inline constexpr double kZoneFactors[3] = {0.6, 1.0, 1.414213562};
inline constexpr double kExaggerations[4] = {10, 20, 50, 100};
inline constexpr double kGridSteps_m[] = {5000, 2000, 1000, 500, 200, 100, 50, 20, 10, 5, 2, 1};
inline constexpr double kDistanceSteps_km[] = {0.1, 0.2, 0.5, 1, 2, 5, 10, 20, 50, 100, 200};
inline constexpr double kDistanceStepLast_km = 500;
inline constexpr double kFixedDistanceSteps_km[4] = {0, 1, 5, 10};

// Single precision of a double, held within the float range (absurd files).
float toFloat(double v) {
    if (std::isnan(v)) return 0;
    return float(std::clamp(v, -double(FLT_MAX), double(FLT_MAX)));
}

float capped(float v) {
    if (!std::isfinite(v)) return 0;
    return std::clamp(v, -kPixelLimit, kPixelLimit);
}

// Nearest whole pixel, halves to the even neighbour.
int evenPixel(float v) { return int(std::nearbyint(capped(v))); }

// The forms runtime's Print: the text's top-left corner at (x, y). The text
// and its box join `drawn`.
void printText(QPainter& painter, const QFontMetrics& fm, float x, float y, const QString& text, PictureTexts& drawn) {
    painter.drawText(QPointF(capped(x), capped(y) + fm.ascent()), text);
    drawn.push_back({text, QRectF(capped(x), capped(y), fm.horizontalAdvance(text), fm.height())});
}

// A box filled between two corners, both included.
void fillBox(QPainter& painter, float x1, float y1, float x2, float y2, QRgb color) {
    const int l = evenPixel(std::min(x1, x2));
    const int r = evenPixel(std::max(x1, x2));
    const int t = evenPixel(std::min(y1, y2));
    const int b = evenPixel(std::max(y1, y2));
    painter.fillRect(QRect(QPoint(l, t), QPoint(r, b)), QColor(color));
}

} // namespace

float HeightToY(const ProfilePlot& plot, int scaleHeight, float h_m) {
    return (plot.HeightMax - h_m) * float(scaleHeight - 18) / (plot.HeightMax - plot.HeightMin) + 2;
}

float DistanceToX(const ProfilePlot& plot, int scaleWidth, float d_km) {
    return (d_km - plot.DistanceMin) * float(scaleWidth - 6) / (plot.DistanceMax - plot.DistanceMin) + 2;
}

QRgb LandCoverColor(std::uint8_t landClass) {
    static constexpr QRgb kColors[14] = {
        qRgb(0, 0, 0),       qRgb(1, 100, 0),     qRgb(1, 130, 0),     qRgb(151, 191, 71),
        qRgb(2, 220, 0),     qRgb(0, 255, 0),     qRgb(146, 174, 47),  qRgb(220, 206, 0),
        qRgb(255, 173, 0),   qRgb(255, 251, 195), qRgb(140, 72, 9),    qRgb(247, 165, 255),
        qRgb(255, 199, 174), qRgb(0, 255, 255)};
    return landClass < 14 ? kColors[landClass] : qRgb(128, 128, 128);
}

double EarthBulge_m(double d_km, double pathLength_km, double kFactor) {
    return d_km * (pathLength_km - d_km) / (kEarthBulgeDivisor * kFactor);   // [BUL]
}

double FresnelRadius_m(double d_km, double pathLength_km, double frequency_GHz) {
    return std::sqrt(d_km * (pathLength_km - d_km) / (frequency_GHz * 1000 * pathLength_km)) /
           kFresnelDivisor;   // [F1]
}

double FreeSpaceLoss_dB(double pathLength_km, double frequency_GHz) {
    return (std::log(pathLength_km) + std::log(frequency_GHz)) * 20 / std::log(10.0) +
           kFreeSpaceLossAt1GHz1km_dB;   // [FSL]
}

int DrawnPointCount(const PathViewerProfile& p) {
    int n = 1;
    float previous = 0;   // point 1's own distance is not examined
    for (int i = 2; i <= kMaxPathPoints; ++i) {
        const float d = p.PointDistance[std::size_t(i)];
        if (!(d > previous)) break;
        previous = d;
        n = i;
    }
    return n;
}

QString BridgedGroundNote(const PathViewerProfile& p, int n) {
    n = std::min(n, kMaxPathPoints);
    const auto noData = [&p](int i) { return bool(p.PointNoData[std::size_t(i)]); };
    const std::vector<std::pair<int, int>> runs = MarkedRuns(1, n, noData);
    if (runs.empty()) return {};
    if (runs.size() == 1 && runs[0] == std::pair{1, n})
        return QStringLiteral("The file gives no ground data: the ground is drawn at 0 m");
    // Each run on its own: two voids apart are two guesses, not one.
    std::vector<GroundRun> stretches;
    for (const auto& [first, last] : runs)
        stretches.push_back({p.PointDistance[std::size_t(first)], p.PointDistance[std::size_t(last)]});
    return BridgedRunsNote(stretches);
}

ProfileDrawing DrawPathProfile(QImage& picture, const QFont& scaleFont, const PathViewerProfile& p,
                               const ViewerOptions& o, ProfilePlot& plot) {
    ProfileDrawing out;
    picture.fill(kPictureBackground);
    plot.GroundCurvature = o.groundCurvature;
    plot.FresnelOptions = o.fresnel;
    // The plot describes this profile even where nothing is drawn: the
    // cursor reads it, and a plot kept from an earlier file would give a
    // file without a frequency that file's Fresnel zones.
    plot.HasFrequency = p.FrequencyGHz > 0;
    plot.MinClearance = 1e20;
    plot.MinClearanceDistance = 0;
    plot.EarthBulge.fill(0);
    plot.FresnelRadius.fill(0);
    plot.ClearanceRatio.fill(0);
    plot.Clearance.fill(0);

    const int n = DrawnPointCount(p);
    if (n < 3 || picture.isNull()) return out;
    const int W = picture.width();
    const int H = picture.height();
    auto dist = [&](int i) { return p.PointDistance[std::size_t(i)]; };
    auto elev = [&](int i) { return p.PointElevation[std::size_t(i)]; };
    auto land = [&](int i) { return p.PointLandHeight[std::size_t(i)]; };
    const float D = dist(n);

    // End values and the beam.
    plot.EndElevation = {elev(1), elev(n)};
    const float h1 = plot.EndElevation[0] + p.AntennaHeight[0];
    const float h2 = plot.EndElevation[1] + p.AntennaHeight[1];
    auto beam = [&](float d) { return h1 * (D - d) / D + h2 * d / D; };
    float lo = std::min(h1, h2);
    float hi = std::max(h1, h2);
    plot.HeightMin = elev(1);
    plot.HeightMax = std::max(h1, h2);
    double minClearance_m = 1e20;

    for (int i = 2; i <= n - 1; ++i) {
        const auto k = std::size_t(i);
        const float d = dist(i);
        const float e = elev(i);
        const float c = land(i);
        plot.EarthBulge[k] = toFloat(EarthBulge_m(d, D, p.KFactor));
        if (e < lo) lo = e;
        if (e + c > hi) hi = e + c;
        const float lowest = o.groundCurvature ? e + c : std::min(e + c, beam(d) - plot.EarthBulge[k]);
        if (lowest < plot.HeightMin) plot.HeightMin = lowest;
        const float highest = e + c + (o.groundCurvature ? plot.EarthBulge[k] : 0.0f);
        if (highest > plot.HeightMax) plot.HeightMax = highest;
        const float terrain = e + plot.EarthBulge[k] + (o.landCover ? c : 0.0f);
        plot.Clearance[k] = beam(d) - terrain;
        if (!plot.HasFrequency) {
            if (minClearance_m > plot.Clearance[k]) {
                minClearance_m = plot.Clearance[k];
                plot.MinClearanceDistance = d;
            }
            continue;
        }
        plot.FresnelRadius[k] = toFloat(FresnelRadius_m(d, D, p.FrequencyGHz));
        plot.ClearanceRatio[k] = plot.FresnelRadius[k] > 0 ? plot.Clearance[k] / plot.FresnelRadius[k] : 0.0f;
        if (plot.MinClearance > plot.ClearanceRatio[k]) {
            plot.MinClearance = plot.ClearanceRatio[k];
            plot.MinClearanceDistance = d;
        }
    }

    // Vertical scale: the plot's half height at 1:1 from the picture's
    // proportions, or automatic around the heights found.
    const double mid = (double(h1) + h2) / 2;
    double half = double(H) / W * D * kOneToOneHalfHeight;
    if (o.verticalScale >= 3 && o.verticalScale <= 6) half /= kExaggerations[o.verticalScale - 3];
    if (o.verticalScale == 1) {
        const double R = std::max(double(plot.HeightMax) - plot.HeightMin, half / kAutomaticMinRangeDivisor);
        plot.HeightMin = toFloat(plot.HeightMin - kAutomaticBelow * R);
        plot.HeightMax = toFloat(plot.HeightMin + kAutomaticRange * R);
    } else {
        plot.HeightMax = toFloat(mid + half);
        plot.HeightMin = toFloat(mid - half);
    }
    if (!(plot.HeightMax > plot.HeightMin)) plot.HeightMax = std::nextafter(plot.HeightMin, INFINITY);
    plot.DistanceMin = 0;
    plot.DistanceMax = D;
    auto X = [&](float d) { return DistanceToX(plot, W, d); };
    auto Y = [&](float h) { return HeightToY(plot, H, h); };
    auto b = [&](int l) { return o.groundCurvature ? plot.EarthBulge[std::size_t(l)] : 0.0f; };

    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setFont(scaleFont);
    const QFontMetrics fm(scaleFont, &picture);

    // Terrain polygons, column by column: sky above the ground line, earth
    // below the bulged sea level, ground between the two.
    std::vector<float> x(std::size_t(n + 2)), yE(std::size_t(n + 2)), yG(std::size_t(n + 2));
    const float yB = Y(plot.HeightMin);
    const float yT = Y(plot.HeightMax) - 1;
    x[0] = 0;
    yE[0] = yB;
    yG[0] = Y(elev(1));
    for (int l = 1; l <= n; ++l) {
        const auto k = std::size_t(l);
        x[k] = X(dist(l));
        yE[k] = Y(plot.HeightMin + b(l));
        yG[k] = Y(b(l) + elev(l));
    }
    x[std::size_t(n + 1)] = float(W - 1);
    yE[std::size_t(n + 1)] = yE[std::size_t(n)];
    yG[std::size_t(n + 1)] = yG[std::size_t(n)];
    painter.setPen(Qt::NoPen);
    auto polygon = [&](QRgb color, std::initializer_list<QPointF> corners) {
        QPolygon poly;
        for (const QPointF& c : corners) poly << QPoint(evenPixel(float(c.x())), evenPixel(float(c.y())));
        painter.setBrush(QColor(color));
        painter.drawPolygon(poly);
    };
    for (int l = 1; l <= n + 1; ++l) {
        const auto q = std::size_t(l - 1);
        const auto k = std::size_t(l);
        polygon(o.colors[kSkyColor], {{x[q], yG[q]}, {x[k], yG[k]}, {x[k], yT}, {x[q], yT}});
        polygon(o.colors[kEarthColor], {{x[q], yB}, {x[k], yB}, {x[k], yE[k]}, {x[q], yE[q]}});
        polygon(o.colors[kGroundColor], {{x[k], yE[k]}, {x[q], yE[q]}, {x[q], yG[q]}, {x[k], yG[k]}});
    }
    // Ground bridged across "NODATA" points: every interval that touches
    // one, hatched over a pale fill between the earth and the ground line.
    for (int l = 2; l <= n; ++l) {
        const auto q = std::size_t(l - 1);
        const auto k = std::size_t(l);
        if (!p.PointNoData[q] && !p.PointNoData[k]) continue;
        QPolygon band;
        for (const QPointF& c : {QPointF(x[k], yE[k]), QPointF(x[q], yE[q]), QPointF(x[q], yG[q]), QPointF(x[k], yG[k])})
            band << QPoint(evenPixel(float(c.x())), evenPixel(float(c.y())));
        painter.setBrush(QColor(kBridgedGroundColor));
        painter.drawPolygon(band);
        painter.setBrush(QBrush(QColor(kBridgedHatchColor), Qt::BDiagPattern));
        painter.drawPolygon(band);
    }
    painter.setBrush(Qt::NoBrush);

    // Land-cover columns, whatever the Land cover mark: where the clutter is.
    for (int i = 2; i <= n - 1; ++i) {
        const std::uint8_t cls = p.PointLandClass[std::size_t(i)];
        if (cls == 0) continue;
        const float xc = X(dist(i));
        fillBox(painter, xc - 1, Y(b(i) + elev(i)) + 1, xc + 2, Y(b(i) + elev(i) + land(i)), LandCoverColor(cls));
    }

    // Height grid: a dotted line per step, following the earth curvature,
    // labelled at both ends. The step keeps labels a few text lines apart.
    // The lines go under the beam; the labels are written last, clear of
    // the masts, so that no line is drawn over them.
    const QColor scaleColor(o.colors[kScaleColor]);
    struct GridLabel {
        float x, y;
        QString text;
    };
    std::vector<GridLabel> gridLabels;
    if (o.labels[2]) {
        const double R = double(plot.HeightMax) - plot.HeightMin;
        const double m = std::fabs(Y(plot.HeightMax) - Y(plot.HeightMin)) / fm.height() / 4;
        double step = 1;
        for (double s : kGridSteps_m)
            if (R / s > m) { step = s; break; }
        const double first = std::floor(lo / step) * step;
        const double last = std::floor(hi / step + 0.99) * step;
        QPen dotted(scaleColor, 1, Qt::DotLine);
        int marks = 0;
        for (double v = first; v <= last && marks < kMaxScaleMarks; v += step, ++marks) {
            const QString text = QStringLiteral(" ") + FormatSigned(v, QStringLiteral("0")) + QStringLiteral(" m ");
            QPolygonF line;
            line << QPointF(capped(X(0)), capped(Y(toFloat(v))));
            for (int l = 1; l <= n; ++l) line << QPointF(capped(X(dist(l))), capped(Y(toFloat(v) + b(l))));
            painter.setPen(dotted);
            painter.drawPolyline(line);
            // Right of the left mast (one pixel left of X(0) to X(0)), left
            // of the right one (X(D) to one pixel right of it).
            gridLabels.push_back({X(0) + 1, Y(toFloat(v)), text});
            gridLabels.push_back({float(line.last().x()) - 1 - fm.horizontalAdvance(text), float(line.last().y()), text});
        }
    }

    // Beam, Fresnel zones and the clearance line: each line runs from the
    // left antenna tip, point by point, to the right tip (the zones close
    // there, the radius being 0 at the end).
    {
        const QPoint tip(evenPixel(X(0)), evenPixel(Y(h1)));
        QPoint beamEnd = tip;
        std::array<QPoint, 3> lower{tip, tip, tip}, upper{tip, tip, tip};
        QPoint clearanceEnd = tip;
        for (int i = 2; i <= n; ++i) {
            const auto k = std::size_t(i);
            const float d = dist(i);
            const float beamH = beam(d) - (o.groundCurvature ? 0.0f : plot.EarthBulge[k]);
            const int xi = evenPixel(X(d));
            const QPoint to(xi, evenPixel(Y(beamH)));
            painter.setPen(QPen(QColor(kBeamColor), 1));
            painter.drawLine(beamEnd, to);
            beamEnd = to;
            painter.setPen(QPen(Qt::black, 1));
            for (int z = 0; z < 3; ++z) {
                if (!o.fresnel[std::size_t(z)] || !plot.HasFrequency) continue;
                const float r = float(kZoneFactors[z]) * plot.FresnelRadius[k];
                const QPoint lo2(xi, evenPixel(Y(beamH - r)));
                const QPoint up2(xi, evenPixel(Y(r + beamH)));
                painter.drawLine(lower[std::size_t(z)], lo2);
                painter.drawLine(upper[std::size_t(z)], up2);
                lower[std::size_t(z)] = lo2;
                upper[std::size_t(z)] = up2;
            }
            if (o.fresnel[3] && plot.HasFrequency) {
                const QPoint c(xi, evenPixel(Y(toFloat(beamH - plot.MinClearance * plot.FresnelRadius[k]))));
                painter.setPen(QPen(i % 2 == 1 ? QColor(Qt::black) : QColor(Qt::white), 1));
                painter.drawLine(clearanceEnd, c);
                clearanceEnd = c;
            }
        }
    }

    // Masts: two pixels wide, from the ground to the antenna tip.
    fillBox(painter, X(0) - 1, Y(plot.EndElevation[0]), X(0), Y(h1), kBeamColor);
    fillBox(painter, X(D), Y(h2), X(D) + 1, Y(plot.EndElevation[1]), kBeamColor);
    painter.setPen(scaleColor);
    for (const GridLabel& label : gridLabels) printText(painter, fm, label.x, label.y, label.text, out.texts);

    if (o.labels[0]) {
        for (int k = 0; k < 2; ++k)
            out.siteLabel[std::size_t(k)] =
                p.SiteName[std::size_t(k)].trimmed() + kLineBreak + QStringLiteral("Alt ") +
                FormatSigned(plot.EndElevation[std::size_t(k)], QStringLiteral("0000.0")) + QStringLiteral(" m") +
                kLineBreak + QStringLiteral("Ant ") +
                FormatSigned(p.AntennaHeight[std::size_t(k)], QStringLiteral("0000.0")) + QStringLiteral(" m");
    }
    if (o.labels[1]) {
        out.propagationLabel = FormatNumber(D, QStringLiteral("0.000 km")) + kLineBreak + QStringLiteral("K=") +
                               FormatNumber(p.KFactor, QStringLiteral("0.000")) + kLineBreak;
        // Free-space loss needs a frequency as much as the Fresnel zone does.
        out.propagationLabel +=
            plot.HasFrequency ? FormatNumber(p.FrequencyGHz, QStringLiteral("0.000 GHz")) + kLineBreak +
                                    QStringLiteral("Free space ") +
                                    FormatSigned(FreeSpaceLoss_dB(D, p.FrequencyGHz), QStringLiteral("0.0 dB"))
                              : QStringLiteral("No frequency");
    }

    // Distance strip: a step whose labels do not overlap, or the chosen one.
    {
        const double w = double(D) / W * fm.horizontalAdvance(QStringLiteral(" ") + FormatNumber(D, QStringLiteral("0.0")) + QStringLiteral(" "));
        double step = kDistanceStepLast_km;
        for (double s : kDistanceSteps_km)
            if (1.01 * s > w) { step = s; break; }
        if (o.horizontalScale >= 1 && o.horizontalScale <= 3) step = kFixedDistanceSteps_km[o.horizontalScale];
        fillBox(painter, 0, float(H - kStripHeight_px), float(W), float(H), kStripColor);
        painter.setPen(QPen(Qt::black, 1));
        struct Mark {
            float left;
            QString text;
        };
        std::vector<Mark> marks;
        for (float t = float(step); t <= D && int(marks.size()) < kMaxScaleMarks; t += float(step)) {
            const float xt = X(t);
            painter.drawLine(QPointF(capped(xt), H - kStripHeight_px), QPointF(capped(xt), H - 10));
            const QString text = FormatNumber(t, step >= 1 ? QStringLiteral("0") : QStringLiteral("0.0"));
            marks.push_back({xt - fm.horizontalAdvance(text) / 2.0f, text});
        }
        // " km" follows the last label. Near the right edge it would be cut
        // ("30 k"): the last label then ends at the edge with its unit, or,
        // when that would run into the label before it, gives its place to
        // the unit after that one.
        const QString unit = QStringLiteral(" km");
        const float right = float(W - 2);
        float unitLeft = 2;
        if (!marks.empty()) {
            Mark& last = marks.back();
            const float lastRight = last.left + fm.horizontalAdvance(last.text);
            const float previousRight =
                marks.size() > 1 ? marks[marks.size() - 2].left + fm.horizontalAdvance(marks[marks.size() - 2].text) : 0;
            if (lastRight + fm.horizontalAdvance(unit) <= right) {
                unitLeft = lastRight;
            } else if (right - fm.horizontalAdvance(last.text + unit) >= previousRight + fm.horizontalAdvance(u' ')) {
                last.left = right - fm.horizontalAdvance(last.text + unit);
                unitLeft = right - fm.horizontalAdvance(unit);
            } else {
                marks.pop_back();
                unitLeft = previousRight;
            }
        }
        // Ten pixels from the bottom, or as high as a larger font needs to
        // end at the picture's edge.
        const float textTop = float(H - std::max(10, fm.height()));
        for (const Mark& m : marks) printText(painter, fm, m.left, textTop, m.text, out.texts);
        printText(painter, fm, unitLeft, textTop, unit, out.texts);
    }

    // A path without a frequency, or with ground bridged across points
    // without data, says so in its picture, whatever labels are on: just
    // above the distance strip, one line each, on the sky colour.
    QStringList notes;
    if (!plot.HasFrequency) notes << kNoFrequencyNote;
    if (const QString bridged = BridgedGroundNote(p, n); !bridged.isEmpty()) notes << bridged;
    float top = float(H - kStripHeight_px - 2);
    for (qsizetype k = notes.size() - 1; k >= 0; --k) {
        const QString& note = notes[k];
        const float width = float(fm.horizontalAdvance(note));
        const float left = std::max(2.0f, (float(W) - width) / 2);
        top -= float(fm.height());
        fillBox(painter, left - 2, top, left + width + 1, top + float(fm.height()) - 1, o.colors[kSkyColor]);
        painter.setPen(QColor(o.colors[kScaleColor]));
        printText(painter, fm, left, top, note, out.texts);
    }
    out.drawn = true;
    return out;
}

} // namespace pathviewer
