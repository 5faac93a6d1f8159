/*
 * Marches outward from the observer along each whole degree of azimuth, keeps the steepest terrain
 * tangent met and the farthest spot where a target would still show, then turns the result into a
 * plot, a one-line read-out and a tab-separated table. ComputeVisualHorizon fills a VisualHorizon,
 * and the other functions read it without changing it. A HorizonScale from the automatic or the
 * manual function has to exist before PaintHorizonPlot, which places its angles through PlotY. The
 * read-out and the table lift an angle to the theoretical horizon, while the plotted curve shows
 * the raw one.
 */
#include "views/VisualHorizon.h"

#include "coordinates/CoordinateText.h"
#include "core/GroundBridge.h"
#include "core/Language.h"
#include "core/NumberText.h"
#include "core/ValueHelpers.h"
#include "views/LineOfSight.h"
#include "vltdlx32/VectorState.h"

#include <QPainter>

#include <algorithm>
#include <cmath>
#include <vector>

namespace views {

namespace {

constexpr double kDegToRad = M_PI / 180.0;
constexpr double kSampleStep_cells = 0.5;
// Low enough that any real sample replaces it. Left in place, its arctangent is -90 degrees, the
// same value as kNoHorizonAngle_deg.
constexpr float kNoTerrainTan = -1e29f;
// A horizon this much below the theoretical one is a map boundary, not a skyline.
constexpr float kBelowTheoreticalMargin_deg = 0.005f;
constexpr double kMaxScaleRange_deg = 90;
constexpr double kScaleRangeStep_deg = 10;

const QColor kGridGrey(160, 160, 160);
const QColor kRed(255, 0, 0);
const QColor kBlue(0, 0, 255);
constexpr int kPlotRightX = kPlotOriginX + kHorizonLastAzimuth;   // 444
constexpr int kTitleCentreX = 264;
constexpr int kTitleTopY = 240;
constexpr int kAzimuthLabelTopY = 225;
constexpr int kLeftLabelGap_px = 15;
constexpr int kRightLabelEndX = 479;
constexpr int kAzimuthGridStep = 20;
constexpr int kAzimuthLabelGap_px = 4;   // between two azimuth labels

} // namespace

// Works in grid cells for positions and in metres for heights and distances. lastRow must not be
// zero, since the cell size is divided by it, and neither may lastColumn, which divides the
// longitudes.
VisualHorizon ComputeVisualHorizon(const HorizonInput& in) {
    vltdlx32::ClearUpperVectors();
    VisualHorizon h;
    const float W = float(in.lastColumn), H = float(in.lastRow);
    // The larger of the distances to the two opposite edges: with W = 100 and c0 = 30 it is 50 +
    // 20 = 70 cells. Combined with dy it gives the distance to the farthest corner, so no azimuth
    // stops short of the map edge.
    const float dx = W / 2 + std::fabs(float(in.c0) - W / 2);
    const float dy = H / 2 + std::fabs(float(in.r0) - H / 2);
    const float far = std::sqrt(dx * dx + dy * dy);
    const float m = in.mapSize_km * 1000.0f / H;   // metres per cell
    const terrain::MapCorners& k = in.corners;

    // noGround marks a ground_m that is only a placeholder until BridgeGroundRuns overwrites it.
    // The flag stays set afterwards, so the bridged cell can still be told apart.
    struct Sample {
        float d_m = 0;
        int col = 0, row = 0;
        float ground_m = 0, clutter_m = 0;
        bool noGround = false;
    };
    std::vector<Sample> samples;
    for (int a = 0; a <= kHorizonLastAzimuth; ++a) {
        const double sinA = std::sin(a * kDegToRad), cosA = std::cos(a * kDegToRad);
        // The samples on the grid, the observer's own ground first: a cell
        // without data takes the straight line between the ground on either
        // side along the azimuth, as the radio link window bridges a
        // profile. It shapes the skyline but is never a horizon point.
        samples.assign(1, Sample{0, in.c0, in.r0, in.observerGround_m, 0, false});
        // Counting whole steps and multiplying keeps rounding errors from adding up, as they could
        // if t were increased by itself.
        for (int step = 1; step * kSampleStep_cells <= far; ++step) {
            const double t = step * kSampleStep_cells;
            const int col = Near(t * sinA + in.c0);
            const int row = Near(t * cosA + in.r0);
            const CellGround cell = CellGroundAt(col, row);
            if (!cell.onGrid) continue;
            samples.push_back({float(m * t), col, row, cell.ground_m.value_or(0.0f), cell.clutter_m, !cell.ground_m});
        }
        // The observer's sample at index 0 has noGround false, so a run of empty cells right
        // beside the observer still has a height to start from.
        BridgeGroundRuns(
            0, int(samples.size()) - 1, [&samples](int i) { return samples[std::size_t(i)].noGround; },
            [&samples](int i) -> float& { return samples[std::size_t(i)].ground_m; },
            [&samples](int i) { return double(samples[std::size_t(i)].d_m); });

        float maxTan = kNoTerrainTan;
        // Starts at 1 because sample 0 lies at distance zero and the tangent divides by the
        // distance.
        for (std::size_t i = 1; i < samples.size(); ++i) {
            const Sample& sample = samples[i];
            const float d_m = sample.d_m;
            const float drop_m = float(EarthDrop_m(d_m));
            const float rel_m = sample.ground_m + sample.clutter_m - drop_m - in.eye_m;
            // The sample's own top goes into maxTan before the target test, so a target has to
            // clear the terrain it stands on as well. With maxTan 0.02 and a top 39 m above the
            // eye at 2000 m, the tangent is 0.0195 and the skyline stays. A 2 m target there gives
            // 41 / 2000 = 0.0205, so this sample becomes the horizon point.
            if (rel_m / d_m > maxTan) maxTan = rel_m / d_m;
            // The farthest sample where a target above the terrain top still
            // clears everything nearer.
            if (!sample.noGround && (rel_m + in.targetH_m) / d_m > maxTan) {
                // Linear between the map corners: column 0 gives lon1 and column W gives lon2, row
                // 0 gives lat4 and row H gives lat2. A later sample that passes overwrites this
                // one, which is how the farthest point wins.
                h.lon_deg[std::size_t(a)] = k.lon1 + float(sample.col) / W * (k.lon2 - k.lon1);
                h.lat_deg[std::size_t(a)] = k.lat4 + float(sample.row) / H * (k.lat2 - k.lat4);
                h.distance_m[std::size_t(a)] = d_m;
                h.hasPoint[std::size_t(a)] = true;
            }
        }
        // An azimuth without samples comes out as -90 here and also pulls minAngle_deg down to
        // -90, which widens both scales made from it.
        const float angle = float(std::atan(double(maxTan)) / kDegToRad);
        h.angle_deg[std::size_t(a)] = angle;
        if (angle > h.maxAngle_deg) h.maxAngle_deg = angle;
        if (angle < h.minAngle_deg) h.minAngle_deg = angle;
    }
    double dip = 0;
    // dip_deg stays empty when the function returns false; the functions below test for that
    // before they use it.
    if (TheoreticalHorizonDip(in.eye_m, dip)) h.dip_deg = dip;
    return h;
}

// For angles from -1.5 to 3.2 with no higher dip, span is 5.7, the range becomes 10, and the scale
// runs from -4 to 6.
HorizonScale AutomaticHorizonScale(const VisualHorizon& h) {
    double max = h.maxAngle_deg;
    // The dip can only raise the upper end. A dip below the data's minimum does not stretch the
    // scale downwards.
    if (h.dip_deg && *h.dip_deg > max) max = *h.dip_deg;
    double min = h.minAngle_deg;
    // The extra degree makes up for what rounding min_deg down takes off the top, so the highest
    // angle still fits as long as the range is not cut to 90.
    const double span = max - min + 1;
    HorizonScale s;
    s.range_deg = MinVar(kMaxScaleRange_deg,
                         std::floor((span + kScaleRangeStep_deg) / kScaleRangeStep_deg) * kScaleRangeStep_deg);
    s.min_deg = std::floor(min - (s.range_deg - span) / 2);
    s.max_deg = s.min_deg + s.range_deg;
    return s;
}

HorizonScale ManualHorizonScale(const VisualHorizon& h, std::optional<double> min_deg,
                                std::optional<double> max_deg) {
    HorizonScale s;
    s.min_deg = ClampVar(-90.0, 89.0, min_deg.value_or(h.minAngle_deg));
    // Keeps the maximum above the minimum, because PlotY divides by range_deg. Entries of 5 and 2
    // give a scale from 5 to 5.001.
    s.max_deg = ClampVar(s.min_deg + 0.001, 90.0, max_deg.value_or(h.maxAngle_deg));
    s.range_deg = s.max_deg - s.min_deg;
    return s;
}

// The maximum maps to the top edge at 20 and the minimum to the bottom at 220. On a scale from -4
// to 6, an angle of 1 gives (1 - 5/10) * 200 + 20 = 120.
int PlotY(const HorizonScale& s, double angle_deg) {
    const double y = (1 - (angle_deg - s.min_deg) / s.range_deg) * kPlotHeight_px + kPlotOriginY;
    // A very narrow manual scale can throw an angle far outside the image; the limit keeps the
    // value within int range before it is rounded. Nothing is clipped to the plot frame here.
    return Near(ClampVar(-1e6, 1e6, y));
}

QString BelowTheoreticalText() { return QStringLiteral("Map boundaries below theoretical horizon (Red)"); }

bool BelowTheoretical(const VisualHorizon& h, int azimuth) {
    return h.dip_deg && h.angle_deg[std::size_t(azimuth)] + kBelowTheoreticalMargin_deg < *h.dip_deg;
}

void PaintHorizonPlot(QImage& image, const VisualHorizon& h, const HorizonScale& s) {
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing, false);
    const QFontMetrics fm = p.fontMetrics();
    // drawText expects the baseline, so the ascent is added to the wanted top. It leaves the pen
    // black, which is why the grid loops set the grey pen again on each pass.
    const auto textAt = [&](int left, int top, const QString& text) {
        p.setPen(Qt::black);
        p.drawText(QPoint(left, top + fm.ascent()), text);
    };

    p.setPen(QPen(kGridGrey, 1));
    // Ten steps make eleven lines, both ends included. The 0.001 lets the last one through when
    // the repeated additions land slightly above max_deg.
    for (double v = s.min_deg; v <= s.max_deg + 0.001; v += s.range_deg / 10) {
        const int y = PlotY(s, v);
        p.setPen(QPen(kGridGrey, 1));
        p.drawLine(kPlotOriginX, y, kPlotRightX, y);
        const QString label = FormatSigned(v, QStringLiteral("0.00"));
        const int w = fm.horizontalAdvance(label);
        const int top = y - fm.height() / 2;
        textAt(kPlotOriginX - kLeftLabelGap_px - w, top, label);
        textAt(kRightLabelEndX - w, top, label);
    }
    const QString title = QStringLiteral("Elevation Angle (Degree) versus True North Azimuth (Degree)");
    textAt(kTitleCentreX - fm.horizontalAdvance(title) / 2, kTitleTopY, title);
    // One pixel a degree leaves 20 pixels between grid lines, too little for
    // "100" at most fonts: the labels go on every line only while the widest
    // of them fits the gap, else on every second (third...) line.
    const int widestLabel_px = fm.horizontalAdvance(QStringLiteral("360")) + kAzimuthLabelGap_px;
    // Division rounded up: a widest label of 22 pixels with its gap gives 41 / 20 = 2, so labels
    // stand at 0, 40, 80 and so on, while the grid lines stay 20 degrees apart.
    const int labelEvery = std::max(1, (widestLabel_px + kAzimuthGridStep - 1) / kAzimuthGridStep);
    for (int a = 0; a <= kHorizonLastAzimuth; a += kAzimuthGridStep) {
        p.setPen(QPen(kGridGrey, 1));
        p.drawLine(kPlotOriginX + a, kPlotOriginY, kPlotOriginX + a, kPlotOriginY + kPlotHeight_px);
        if ((a / kAzimuthGridStep) % labelEvery != 0) continue;
        const QString label = FormatSigned(a, QStringLiteral("0"));
        textAt(kPlotOriginX + a - fm.horizontalAdvance(label) / 2, kAzimuthLabelTopY, label);
    }

    bool anyRed = false;
    if (h.dip_deg) {
        const int y = PlotY(s, *h.dip_deg);
        p.setPen(QPen(kRed, 2));
        for (int a = 0; a <= kHorizonLastAzimuth; ++a) {
            if (!BelowTheoretical(h, a)) continue;
            p.drawPoint(kPlotOriginX + a, y);
            anyRed = true;
        }
    }
    if (anyRed) textAt(kTitleCentreX - fm.horizontalAdvance(BelowTheoreticalText()) / 2, 0, BelowTheoreticalText());

    p.setPen(QPen(kBlue, 2));
    // The first point is drawn by itself, then each line starts where the one before ended. The
    // curve comes after the grid and the red points, so it covers them where they meet.
    QPoint last(kPlotOriginX, PlotY(s, h.angle_deg[0]));
    p.drawPoint(last);
    for (int a = 1; a <= kHorizonLastAzimuth; ++a) {
        const QPoint next(kPlotOriginX + a, PlotY(s, h.angle_deg[std::size_t(a)]));
        p.drawLine(last, next);
        last = next;
    }
}

double ShownHorizonAngle(const VisualHorizon& h, int azimuth) {
    const double angle = h.angle_deg[std::size_t(azimuth)];
    return h.dip_deg ? MaxVar(angle, *h.dip_deg) : angle;
}

QString HorizonReadout(const VisualHorizon& h, int azimuth) {
    const std::size_t a = std::size_t(azimuth);
    // Without a horizon point distance_m still holds its initial 0, which would read as a real
    // distance. The azimuth is used as an index unchecked and must lie within 0..360.
    const QString distance = h.hasPoint[a] ? FormatNumber(h.distance_m[a] / 1000.0, QStringLiteral("0.00"))
                                           : QStringLiteral("?");
    return QStringLiteral(" Azimuth = ") + FormatAzimuth(azimuth) + QStringLiteral("  Elevation angle at horizon = ") +
           FormatSigned(ShownHorizonAngle(h, azimuth), QStringLiteral("0.0")) + DegreeSign() +
           QStringLiteral("  Distance = ") + distance + QStringLiteral(" km");
}

QString HorizonExportText(const HorizonObserver& o, const VisualHorizon& h, const ElevationLookup& elevationAt) {
    const QString tab = QStringLiteral("\t"), crlf = QStringLiteral("\r\n");
    const QString deg = QStringLiteral("(") + DegreeSign() + QStringLiteral(")");
    const QString h4 = QStringLiteral("0000.0");
    QString text;
    text += QStringList{QStringLiteral("Observe from"), QStringLiteral("Latitude") + deg,
                        QStringLiteral("Longitude") + deg, QStringLiteral("Elevation(m)"),
                        QStringLiteral("Sensor height(m)"), QStringLiteral("Target height(m)")}
                .join(tab) +
            crlf;
    text += QStringList{o.name.trimmed(), FormatLatDms(o.lat_deg), FormatLonDms(o.lon_deg),
                        FormatSigned(o.ground_m, h4), FormatSigned(o.sensorH_m, h4), FormatSigned(o.targetH_m, h4)}
                .join(tab) +
            crlf;
    text += QStringList{QStringLiteral("Azimuth ") + deg, QStringLiteral("Elevation angle ") + deg,
                        QStringLiteral("Distance (km)"), QStringLiteral("Latitude"), QStringLiteral("Longitude"),
                        QStringLiteral("Elevation(m)")}
                .join(tab) +
            crlf;
    const QString unknown = QStringLiteral("?");
    // Stops before 360, which is the same direction as 0 and would repeat the first row.
    for (int a = 0; a < kHorizonLastAzimuth; ++a) {
        const std::size_t i = std::size_t(a);
        QStringList row{FormatNumber(a, QStringLiteral("000")),
                        (h.angle_deg[i] >= 0 ? QStringLiteral("+") : QStringLiteral("-")) +
                            FormatNumber(std::fabs(ShownHorizonAngle(h, a)), QStringLiteral("00.000"))};
        if (h.hasPoint[i]) {
            // The position comes from the horizon point, but its height is looked up again as
            // ground without clutter. A lookup that finds nothing leaves a question mark in that
            // column alone.
            const std::optional<float> e = elevationAt(h.lon_deg[i], h.lat_deg[i]);
            row << FormatSigned(h.distance_m[i] / 1000.0, QStringLiteral("000.000")) << FormatLatDms(h.lat_deg[i])
                << FormatLonDms(h.lon_deg[i]) << (e ? FormatSigned(*e, h4) : unknown);
        } else {
            // Four marks stand for distance, latitude, longitude and elevation, so the row keeps
            // its six fields.
            row << unknown << unknown << unknown << unknown;
        }
        text += row.join(tab) + crlf;
    }
    return text;
}

} // namespace views
