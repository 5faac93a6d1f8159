// The visual horizon: angles of a synthetic cone and ridge against the
// analytic skyline, agreement with visual coverage along an azimuth, the
// plot's scales and red points, the read-out and the exported table.
#include "views/VisualHorizon.h"

#include "LineOfSightMap.h"
#include "views/LineOfSight.h"
#include "views/VisualCoverage.h"

#include <QFont>
#include <QFontMetrics>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

using namespace views;

namespace {

constexpr int kSide = 201;
constexpr int kLast = kSide - 1;
constexpr double kCell_m = 30;
constexpr int kC0 = 100, kR0 = 100;
constexpr float kSensor_m = 2;
constexpr double kDegPerRad = 180.0 / M_PI;

HorizonInput inputAt(int c0, int r0, float ground_m) {
    HorizonInput in;
    in.c0 = c0;
    in.r0 = r0;
    in.lastColumn = kLast;
    in.lastRow = kLast;
    in.mapSize_km = float(kCell_m * kLast / 1000);
    in.eye_m = ground_m + kSensor_m;
    in.targetH_m = 2;
    in.corners = terrain::state().mapCorners;
    return in;
}

// The analytic skyline along azimuth a over a terrain z(x, y) (x, y in
// cells east and north of the observer), sampled finely out to the map edge.
double analyticHorizon_deg(double a_deg, double eye_m, const std::function<double(double, double)>& z) {
    const double s = std::sin(a_deg / kDegPerRad), c = std::cos(a_deg / kDegPerRad);
    double best = -1e30;
    for (double t = 0.5; ; t += 0.01) {
        const double x = kC0 + t * s, y = kR0 + t * c;
        if (x < 0 || x > kLast || y < 0 || y > kLast) break;
        const double d = t * kCell_m;
        best = std::max(best, (z(x - kC0, y - kR0) - d * d / 12750000.0 - eye_m) / d);
    }
    return std::atan(best) * kDegPerRad;
}

TEST(VisualHorizon, ConeMatchesTheAnalyticSkyline) {
    // Ground rising 50 m per km away from the observer.
    const auto cone = [](double x, double y) { return 0.05 * kCell_m * std::hypot(x, y); };
    lostest::SetLosMap(kSide, kSide, kCell_m,
                       [&](int c, int r) { return int(std::lround(cone(c - kC0, r - kR0))); });
    const VisualHorizon h = ComputeVisualHorizon(inputAt(kC0, kR0, 0));
    for (int a = 0; a <= 360; ++a)
        EXPECT_NEAR(h.angle_deg[std::size_t(a)], analyticHorizon_deg(a, kSensor_m, cone), 0.05) << a;
}

TEST(VisualHorizon, RidgeMatchesTheAnalyticSkylineAndVisualCoverage) {
    // A wall 150 m high along columns 188..191, 2.6 km east; flat at sea
    // level elsewhere.
    const auto ridge = [](double x, double) { return x >= 87.5 && x <= 91.5 ? 150.0 : 0.0; };
    lostest::SetLosMap(kSide, kSide, kCell_m, [](int c, int) { return c >= 188 && c <= 191 ? 150 : 0; });
    const VisualHorizon h = ComputeVisualHorizon(inputAt(kC0, kR0, 0));
    for (int a = 50; a <= 130; ++a)
        EXPECT_NEAR(h.angle_deg[std::size_t(a)], analyticHorizon_deg(a, kSensor_m, ridge), 0.05) << a;

    // Along the same azimuth, the farthest cell visual coverage paints is the
    // horizon point, within one coverage step.
    VisualCoverageInput in;
    in.lastColumn = kLast;
    in.lastRow = kLast;
    in.mapSize_km = float(kCell_m * kLast / 1000);
    in.x0_px = kC0;
    in.y0_px = float(kLast - kR0);
    in.eye_m = kSensor_m;
    in.targetH_m = 2;
    in.dMax_km = 1000;
    const VisualGeometry g = VisualGeometryFor(in);
    for (int a : {0, 45, 90, 120, 200, 300}) {
        const VisualRadial r = ComputeVisualRadial(in, g, float(a));
        int farthest = 0;
        for (int j = 1; j <= r.count; ++j)
            if (r.visible[std::size_t(j)]) farthest = j;
        ASSERT_TRUE(h.hasPoint[std::size_t(a)]);
        EXPECT_NEAR(h.distance_m[std::size_t(a)], farthest * g.step_m, g.step_m + 1) << a;
    }
}

TEST(VisualHorizon, ObserverOnTheEdgeHasNoHorizonOutward) {
    lostest::SetLosMap(kSide - 1, kSide, kCell_m, [](int, int) { return 0; });   // last column 199, odd
    HorizonInput in = inputAt(199, kR0, 0);
    in.lastColumn = kLast - 1;
    const VisualHorizon h = ComputeVisualHorizon(in);
    EXPECT_FLOAT_EQ(h.angle_deg[90], kNoHorizonAngle_deg);
    EXPECT_FALSE(h.hasPoint[90]);
    EXPECT_TRUE(h.hasPoint[270]);
    EXPECT_EQ(HorizonReadout(h, 90).right(6), QStringLiteral("= ? km"));
}

TEST(VisualHorizon, EyeBelowSeaLevelHasNoTheoreticalHorizon) {
    lostest::SetLosMap(kSide, kSide, kCell_m, [](int, int) { return -50; });
    const VisualHorizon h = ComputeVisualHorizon(inputAt(kC0, kR0, -50));
    EXPECT_FALSE(h.dip_deg.has_value());
    for (int a = 0; a <= 360; ++a) EXPECT_FALSE(BelowTheoretical(h, a));
}

TEST(HorizonScale, AutomaticRoundsToTensAroundTheData) {
    VisualHorizon h;
    h.minAngle_deg = -2.3f;
    h.maxAngle_deg = 1.1f;
    h.dip_deg = -0.5;
    const HorizonScale s = AutomaticHorizonScale(h);
    EXPECT_DOUBLE_EQ(s.min_deg, -6);
    EXPECT_DOUBLE_EQ(s.max_deg, 4);
    EXPECT_DOUBLE_EQ(s.range_deg, 10);
}

TEST(HorizonScale, ManualMaximumBelowMinimumIsRaised) {
    VisualHorizon h;
    h.minAngle_deg = -3;
    h.maxAngle_deg = 7;
    HorizonScale s = ManualHorizonScale(h, 5.0, 2.0);
    EXPECT_DOUBLE_EQ(s.min_deg, 5);
    EXPECT_DOUBLE_EQ(s.max_deg, 5.001);
    // A box that is not a number: the data's own end.
    s = ManualHorizonScale(h, std::nullopt, 4.0);
    EXPECT_DOUBLE_EQ(s.min_deg, -3);
    s = ManualHorizonScale(h, -100.0, std::nullopt);
    EXPECT_DOUBLE_EQ(s.min_deg, -90);
    EXPECT_DOUBLE_EQ(s.max_deg, 7);
}

TEST(HorizonPlot, FlatSeaLevelMapShowsRedPointsAndTheMessage) {
    // 3 km across: well inside the sea-level horizon of an eye 2 m up (5 km).
    lostest::SetLosMap(101, 101, kCell_m, [](int, int) { return 0; });
    HorizonInput in = inputAt(50, 50, 0);
    in.lastColumn = 100;
    in.lastRow = 100;
    in.mapSize_km = float(kCell_m * 100 / 1000);
    const VisualHorizon h = ComputeVisualHorizon(in);
    ASSERT_TRUE(h.dip_deg.has_value());
    EXPECT_NEAR(*h.dip_deg, -std::acos(6367.0 / (6367.0 + 0.002)) * kDegPerRad, 1e-6);
    for (int a = 0; a <= 360; ++a) EXPECT_TRUE(BelowTheoretical(h, a)) << a;

    QImage image(kPlotImageWidth, kPlotImageHeight, QImage::Format_RGB32);
    image.fill(qRgb(192, 255, 192));
    // The map edge lies only about 0.01 degree below the theoretical
    // horizon: on the automatic 10-degree scale the blue curve, drawn last,
    // covers the red points. A scale of 0.1 degree keeps them apart.
    const HorizonScale s = ManualHorizonScale(h, -0.1, 0.0);
    PaintHorizonPlot(image, h, s);
    ASSERT_GT(PlotY(s, h.angle_deg[200]) - PlotY(s, *h.dip_deg), 4);
    EXPECT_EQ(image.pixel(kPlotOriginX + 200, PlotY(s, *h.dip_deg)), qRgb(255, 0, 0));
    int dark = 0;   // the message's text along the top
    for (int y = 0; y < 12; ++y)
        for (int x = 150; x < 380; ++x) dark += qGray(image.pixel(x, y)) < 100;
    EXPECT_GT(dark, 20);
}

// The azimuth labels under the plot stand apart at the program's font: no
// two of them run into one dark run along the label row, and 0 and 360 are
// both there.
TEST(HorizonPlot, AzimuthLabelsDoNotRunTogether) {
    VisualHorizon h;
    for (int a = 0; a <= 360; ++a) h.angle_deg[std::size_t(a)] = 1.0f;
    QImage image(kPlotImageWidth, kPlotImageHeight, QImage::Format_RGB32);
    image.fill(qRgb(192, 255, 192));
    PaintHorizonPlot(image, h, AutomaticHorizonScale(h));
    const QFontMetrics fm{QFont()};
    const int labelTop = 225, labelBottom = std::min(kPlotImageHeight, labelTop + fm.height());
    std::vector<std::pair<int, int>> runs;   // dark column runs [first, last]
    for (int x = 0; x < kPlotImageWidth; ++x) {
        bool dark = false;
        for (int y = labelTop; y < labelBottom && !dark; ++y) dark = qGray(image.pixel(x, y)) < 100;
        if (!dark) continue;
        // Glyphs of one label stand a pixel or two apart; two labels closer
        // than 4 pixels read as one number.
        if (!runs.empty() && x - runs.back().second <= 4)
            runs.back().second = x;
        else
            runs.push_back({x, x});
    }
    const int widest = fm.horizontalAdvance(QStringLiteral("360"));
    ASSERT_GE(runs.size(), 10u);
    for (const auto& [first, last] : runs) EXPECT_LE(last - first + 1, widest + 1) << "labels joined at x=" << first;
    EXPECT_LE(runs.front().first, kPlotOriginX);
    EXPECT_GE(runs.back().second, kPlotOriginX + 360);
}

TEST(HorizonExport, TableIsTabSeparatedCrLfAndNamesTheDrawnObserver) {
    const QLocale saved;
    QLocale::setDefault(QLocale::c());
    lostest::SetLosMap(kSide, kSide, kCell_m, [](int, int) { return 120; });
    VisualHorizon h;
    for (int a = 0; a <= 360; ++a) {
        h.angle_deg[std::size_t(a)] = 1.5f;
        h.lon_deg[std::size_t(a)] = 7.5f;
        h.lat_deg[std::size_t(a)] = 46.5f;
        h.distance_m[std::size_t(a)] = 2345;
        h.hasPoint[std::size_t(a)] = true;
    }
    h.angle_deg[1] = -0.25f;   // shown at the theoretical horizon, sign of its own
    h.angle_deg[2] = -90;      // no sample on the map
    h.hasPoint[2] = false;
    h.dip_deg = -0.125;
    HorizonObserver o{QStringLiteral("  Hilltop "), 7.5f, 46.5f, 123.4f, 10, 2};
    const QString text = HorizonExportText(o, h, [](float, float) { return std::optional<float>(120); });
    QLocale::setDefault(saved);

    const QStringList lines = text.split(QStringLiteral("\r\n"));
    ASSERT_EQ(lines.size(), 364);   // 363 lines, each ended by CR LF
    EXPECT_TRUE(lines.last().isEmpty());
    EXPECT_FALSE(text.contains(QRegularExpression(QStringLiteral("[^\r]\n"))));
    const QString deg = QStringLiteral("\u00B0");
    EXPECT_EQ(lines[0], QStringLiteral("Observe from\tLatitude(%1)\tLongitude(%1)\tElevation(m)\tSensor height(m)\t"
                                       "Target height(m)")
                            .arg(deg));
    EXPECT_EQ(lines[1], QStringLiteral("Hilltop\t46\u00B030'00\"N\t007\u00B030'00\"E\t0123.4\t0010.0\t0002.0"));
    EXPECT_EQ(lines[2],
              QStringLiteral("Azimuth (%1)\tElevation angle (%1)\tDistance (km)\tLatitude\tLongitude\tElevation(m)")
                  .arg(deg));
    EXPECT_EQ(lines[3], QStringLiteral("000\t+01.500\t002.345\t46\u00B030'00\"N\t007\u00B030'00\"E\t0120.0"));
    EXPECT_EQ(lines[4], QStringLiteral("001\t-00.125\t002.345\t46\u00B030'00\"N\t007\u00B030'00\"E\t0120.0"));
    EXPECT_EQ(lines[5], QStringLiteral("002\t-00.125\t?\t?\t?\t?"));
    EXPECT_TRUE(lines[362].startsWith(QStringLiteral("359\t")));
}

} // namespace
