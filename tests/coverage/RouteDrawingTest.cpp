// The route drawing without a window: the quality classes of the network
// style, the ground scale, the chart's breaks at the thresholds and the
// centre pattern on the map; the read-out texts; and the network values the
// radio link and the profile strip change for a moment, put back.
#include "coverage/RouteDrawing.h"
#include "coverage/RouteLinkOverride.h"
#include "coverage/RouteReadout.h"

#include "antenna/AntennaPattern.h"
#include "link/LinkState.h"
#include "network/NetworkModel.h"

#include <QFont>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <gtest/gtest.h>

#include <stdexcept>

using namespace coverage;

namespace {

// A north-up picture of 45..46 N, 7..8 E, `w` x `h` pixels.
PictureGeoRef Picture(float w = 400, float h = 400) {
    // Corners are given as longitude then latitude, clockwise from the north-west. At the default
    // size a degree is 400 pixels in both directions, so 7.5 E, 45.5 N falls in the middle.
    return PictureGeoRef{1, 7, 46, 8, 46, 8, 45, 7, 45, w, h};
}

// Sets only the fields the drawing tests vary; the others keep the defaults of RoutePoint. The
// position defaults to being joined to the point before, so the first point of a route needs
// runStart 1.
RoutePoint Point(float lat, float lon, float rel, std::uint8_t runStart = 0, float ground = 100) {
    RoutePoint p;
    p.lat = lat;
    p.lon = lon;
    p.relLevel = rel;
    p.runStart = runStart;
    p.groundElevation = ground;
    return p;
}

// Both thresholds belong to the outer class: exactly -3 is still red and exactly 3 is already
// green, which leaves yellow strictly between them.
TEST(RouteQualityClasses, DefaultStyleEdges) {
    const RouteThresholds t = RouteThresholdsOf(network::NetworkStyle{});
    EXPECT_DOUBLE_EQ(t.yellow_dB, -3);
    EXPECT_DOUBLE_EQ(t.green_dB, 3);
    struct Case {
        double s;
        RouteQuality q;
    };
    for (const Case c : {Case{-3.0, RouteQuality::Red}, Case{-2.9, RouteQuality::Yellow}, Case{2.9, RouteQuality::Yellow},
                         Case{3.0, RouteQuality::Green}, Case{-40, RouteQuality::Red}, Case{40, RouteQuality::Green}})
        EXPECT_EQ(RouteQualityOf(c.s, t), c.q) << c.s;
    // Bit 7 switches line colours elsewhere and is ignored here.
    network::NetworkStyle style;
    // The first byte has bit 7 set and the second has it cleared. The low seven bits are 47 and
    // 53, which stand for -3 and 3 dB, an offset of 50.
    style.bytes = {175 - 128 + 128, 181 & 127, 0};
    EXPECT_DOUBLE_EQ(RouteThresholdsOf(style).yellow_dB, -3);
    EXPECT_DOUBLE_EQ(RouteThresholdsOf(style).green_dB, 3);
}

// Heights of -500 m and below count as missing; if no other height is left, no scale is shown.
// -499 is still a real height, and -32768 next to real heights is skipped.
TEST(RouteGroundScale, FromTheRoutesElevations) {
    struct Case {
        std::vector<float> ground;
        bool shown;
        double top, bottom;
    };
    // From 100 to 300 m the scale gets 10 m on each side, 90 to 310. A flat route at 250 m would
    // leave almost no span, so its top is raised to 60 m above the ground: 240 to 310.
    for (const Case& c : {Case{{-500, -600, -9999}, false, 0, 0}, Case{{250, 250, 250}, true, 310, 240},
                          Case{{100, 300, -32768}, true, 310, 90}, Case{{-499, -499}, true, -439, -509}}) {
        std::vector<RoutePoint> points;
        for (float g : c.ground) points.push_back(Point(45.5f, 7.5f, 0, 0, g));
        const RouteGroundScale g = RouteGroundScaleOf(points);
        EXPECT_EQ(g.shown, c.shown);
        if (!c.shown) continue;
        EXPECT_DOUBLE_EQ(g.top_m, c.top);
        EXPECT_DOUBLE_EQ(g.bottom_m, c.bottom);
    }
}

// Draws into an image and reads pixels back. Tests state positions in chart units, the point
// number counted from 1 across and dB upwards, and the scale made by the last draw() turns them
// into pixels.
class RouteChart : public ::testing::Test {
protected:
    // 104 pixels for a scale that runs from 72 down to -32 dB make one pixel per dB.
    QImage chart{300, 104, QImage::Format_RGB32};
    RouteChartScale scale;
    RouteDrawOptions options;
    // The scale depends on the number of points, so it is made anew for each drawing; at() would
    // otherwise look in the wrong place.
    void draw(const std::vector<RoutePoint>& points) {
        scale = MakeRouteChartScale(int(points.size()), chart.width(), chart.height(), QFontMetricsF(QFont()));
        DrawRouteChart(chart, scale, points, Picture(), options);
    }
    QRgb at(double x, double y) const {
        const QPointF p = scale.toPixel(x, y);
        return chart.pixel(int(p.x()), int(p.y()));
    }
};

TEST_F(RouteChart, ScaleLeavesTheLabelMarginAndMapsPointsToUnits) {
    const QFontMetricsF font{QFont()};
    const RouteChartScale wide = MakeRouteChartScale(100, 300, 104, font);
    // The label's width in pixels is converted to points and rounded up. With 100 points on 300
    // pixels, a label 40 pixels wide needs 13.3 points, so the left edge would be -14.
    EXPECT_DOUBLE_EQ(wide.left, -std::ceil(font.horizontalAdvance(QStringLiteral(" -80dB")) * 100 / 300));
    EXPECT_LT(wide.left, 0);
    EXPECT_DOUBLE_EQ(wide.right, 101);
    draw({Point(45.5f, 7.5f, 0, 1), Point(45.5f, 7.6f, 0)});
    EXPECT_DOUBLE_EQ(scale.right, 3);
    // Even two points leave room for the widest label.
    EXPECT_GE((0 - scale.left) * scale.width_px / (scale.right - scale.left),
              font.horizontalAdvance(QStringLiteral("-30dB")));
    EXPECT_DOUBLE_EQ(scale.top, 72);
    EXPECT_DOUBLE_EQ(scale.bottom, -32);
    EXPECT_NEAR(scale.xOfPixel(scale.toPixel(2, 0).x()), 2, 1e-9);
    // A new QImage has undefined contents, so the grey in this corner shows that the drawing fills
    // the background itself.
    EXPECT_EQ(chart.pixel(chart.width() - 1, 0), qRgb(192, 192, 192));
}

// The curve changes colour halfway between two points. What happens there depends on the class of
// the second point, and the two drawings differ only by 0.1 dB at the yellow threshold.
TEST_F(RouteChart, AFallFromGreenToRedBreaksThroughYellowOnlyBelowTheYellowThreshold) {
    const QRgb yellow = qRgb(255, 255, 0), background = qRgb(192, 192, 192);
    // Down to -3.1: green to +3 at x = 1.5, a yellow piece down to -3, then red.
    draw({Point(45.5f, 7.5f, 20, 1), Point(45.5f, 7.6f, -3.1f)});
    EXPECT_EQ(at(1.5, -1.5), yellow);
    EXPECT_EQ(at(1.5, 1.5), yellow);
    // Exactly on the yellow threshold: no yellow piece; the line goes red
    // from +3 straight to the point.
    draw({Point(45.5f, 7.5f, 20, 1), Point(45.5f, 7.6f, -3.0f)});
    EXPECT_EQ(at(1.5, -1.5), background);
    // The red line runs from +3 at x = 1.5 to -3 at x = 2, so it crosses 0 dB at x = 1.75.
    EXPECT_EQ(at(1.75, 0), qRgb(255, 0, 0));
}

TEST_F(RouteChart, PointsOffThePictureAreLeftOutOfTheCurve) {
    // Latitude 44.0 lies south of the picture's 45..46. A break in the curve at the missing point
    // would leave the grey background at x = 2.
    draw({Point(45.5f, 7.5f, 20, 1), Point(44.0f, 7.6f, 20), Point(45.5f, 7.7f, 20)});
    // Point 2 is off the picture: the curve joins 1 to 3 at +20 dB.
    EXPECT_EQ(at(2, 20), qRgb(0, 255, 0));
}

TEST(RouteMap, TheRouteTakesTheColourOfItsClassAtEveryPoint) {
    QImage map(400, 400, QImage::Format_RGB32);
    map.fill(Qt::white);
    RouteDrawOptions o;
    o.blackOutline = true;
    const std::vector<RoutePoint> points{Point(45.5f, 7.2f, 10, 1), Point(45.5f, 7.4f, 0), Point(45.5f, 7.6f, -10),
                                         Point(45.5f, 7.8f, 3)};
    DrawRouteOnMap(map, Picture(), points, QPointF(-100, -100), o);
    const QRgb expect[] = {qRgb(0, 255, 0), qRgb(255, 255, 0), qRgb(255, 0, 0), qRgb(0, 255, 0)};
    // Each point colours the line that leads to it.
    for (std::size_t i = 1; i < points.size(); ++i) {
        float x = 0, y = 0;
        // Three quarters of the way along the leg the colour must already be that of its end
        // point. On the first leg this is 7.35 E, and it has to be yellow, although the leg starts
        // at a green point.
        const float lon = points[i - 1].lon + (points[i].lon - points[i - 1].lon) * 0.75f;
        ASSERT_TRUE(GeoToPicture(Picture(), lon, points[i].lat, x, y));
        EXPECT_EQ(map.pixel(int(std::lround(x)), int(std::lround(y))), expect[i]) << i;
    }
    // The outline shows beside the coloured line.
    float x = 0, y = 0;
    GeoToPicture(Picture(), 7.5f, 45.5f, x, y);
    int black = 0;
    // Looks at seven pixels across the horizontal line, in the middle of the leg from 7.4 to 7.6
    // E, and counts the black ones; the exact width of the outline is left open.
    for (int dy = -3; dy <= 3; ++dy) black += map.pixel(int(std::lround(x)), int(std::lround(y)) + dy) == qRgb(0, 0, 0);
    EXPECT_GT(black, 0);
}

// Both omni.ant and an empty name stand for the isotropic antenna, so both must give the same
// picture. The list of points is empty, since the pattern does not depend on a route.
TEST(RouteMap, AnIsotropicCentrePatternIsA60PixelCircleInADarkenedDisc) {
    ClearAntennaPatternCache();
    for (const QString& file : {QStringLiteral("omni.ant"), QString()}) {
        QImage map(300, 300, QImage::Format_RGB32);
        map.fill(Qt::white);
        RouteDrawOptions o;
        o.drawPattern = true;
        o.patternFile = file;
        DrawRouteOnMap(map, Picture(300, 300), {}, QPointF(150, 150), o);
        const QRgb yellow = qRgb(255, 255, 0);
        EXPECT_EQ(map.pixel(150, 90), yellow);
        EXPECT_EQ(map.pixel(210, 150), yellow);
        EXPECT_EQ(map.pixel(150, 210), yellow);
        EXPECT_EQ(map.pixel(90, 150), yellow);
        EXPECT_EQ(map.pixel(150, 170), qRgb(128, 128, 128));   // white AND grey
        // 130 pixels above the centre lies outside the disc, so the map keeps its white there.
        EXPECT_EQ(map.pixel(150, 20), qRgb(255, 255, 255));
    }
    // The radius does not follow a single slope: from 0 down to -30 dB the circle loses 60 pixels,
    // 2 per dB, while 5 dB above 0 add 15 pixels, 3 per dB.
    EXPECT_DOUBLE_EQ(RoutePatternRadius_px(0), 60);
    EXPECT_DOUBLE_EQ(RoutePatternRadius_px(-30), 0);
    EXPECT_DOUBLE_EQ(RoutePatternRadius_px(5), 75);
}

TEST(RouteReadoutTexts, EightTextsAndTheRedRelativeLevel) {
    RouteReadoutInput in;
    in.index = 7;
    in.point = Point(45.5f, 7.5f, 12.5f);
    in.point.odometer = 1.25f;
    in.point.fileElevation = -3.5f;
    in.point.distance = 4.5f;
    // Beyond a full turn, to show that the read-out brings the azimuth back into one circle: 370
    // becomes 10.0.
    in.point.azimuth = 370;
    in.point.lineOfSight = 1;
    in.threshold_dBm = -113;
    in.antennaGain_dBi = 8.15;
    RouteReadout r = MakeRouteReadout(in);
    EXPECT_EQ(r.texts[0], QStringLiteral("Route: index=7"));
    EXPECT_EQ(r.texts[1], QStringLiteral("Route: odometer=1.250km"));
    EXPECT_EQ(r.texts[2], QStringLiteral("Route: elevation=-3.50m"));
    EXPECT_EQ(r.texts[3], QStringLiteral("Radio path=4.500km LOS"));
    EXPECT_EQ(r.texts[4], QStringLiteral("Tx azimuth=10.0") + QChar(0xB0));
    // 8.15 has no exact binary value, so its single decimal may come out as 1 or 2; only the part
    // before it is checked.
    EXPECT_TRUE(r.texts[5].startsWith(QStringLiteral("Tx antenna gain=8.")));
    // The level is the threshold plus the relative level: -113 + 12.5 = -100.5 dBm.
    EXPECT_EQ(r.texts[6], QStringLiteral("Rx level=-100.5dBm"));
    EXPECT_EQ(r.texts[7], QStringLiteral("Rx Relative=12.5dB"));
    EXPECT_FALSE(r.relativeInRed);

    struct Case {
        float rel;
        bool red;
        const char* text;
    };
    // The colour follows the value and not the printed text: -0.04 prints as -0.0 and is red,
    // while 0 is not. -7.25 is exact in binary and rounds away from zero to -7.3.
    for (const Case c : {Case{0, false, "Rx Relative=0.0dB"}, Case{-0.04f, true, "Rx Relative=-0.0dB"},
                         Case{-7.25f, true, "Rx Relative=-7.3dB"}}) {
        in.point.relLevel = c.rel;
        in.centreReceives = true;
        r = MakeRouteReadout(in);
        EXPECT_EQ(r.relativeInRed, c.red) << c.rel;
        EXPECT_EQ(r.texts[7], QString::fromLatin1(c.text));
        EXPECT_TRUE(r.texts[4].startsWith(QStringLiteral("Rx azimuth=")));
    }
}

// A small network built from nothing for each test, without terrain: three units in net 1, of
// which unit 1 uses system 1 and units 2 and 3 share system 2. Each value an override may change
// starts out distinct, so that a value not put back is noticed.
class RouteNetwork : public ::testing::Test {
protected:
    void SetUp() override {
        network::state() = network::NetworkState{};
        network::ReDimNetwork(2, 3, 2);
        network::NetworkState& s = network::state();
        for (int u = 1; u <= 3; ++u) {
            s.membership(1, u) = network::kMemberBit;
            s.systemNumber(1, u) = std::int16_t(u == 1 ? 1 : 2);
            s.units[u].latitude_deg = 45 + u * 0.01f;
            s.units[u].longitude_deg = 7 + u * 0.01f;
            s.units[u].elevation_m = float(100 * u);
        }
        s.systems[1].rxThreshold_dBm = -100;
        s.systems[2].rxThreshold_dBm = -113;
        s.systems[1].antennaGain_dBi = 6;
        s.systemExtras[1].antennaType = QStringLiteral("yagi.ant");
        s.systemExtras[2].antennaType = QStringLiteral("whip.ant");
        s.antennaAzimuth(1, 1) = 10002;
        s.antennaElevation(1, 1) = -15;
        radiolink::state().linkPair = radiolink::LinkPair{1, 2, 1};
        ClearAntennaPatternCache();
    }
};

TEST_F(RouteNetwork, TheReceiverThresholdIsTheReceivingEndsAndTheGainTheJobs) {
    EXPECT_DOUBLE_EQ(RouteReceiverThreshold_dBm(1, 1, 2, true), -100);
    EXPECT_DOUBLE_EQ(RouteReceiverThreshold_dBm(1, 1, 2, false), -113);
    EXPECT_DOUBLE_EQ(RouteReceiverThreshold_dBm(2, 1, 9, false), 0);   // beyond the tables
    RouteState job;
    job.PatternFile = QStringLiteral("omni.ant");
    EXPECT_DOUBLE_EQ(RouteCentreGain_dBi(1, 1, job, 123, 4), 6);
    EXPECT_DOUBLE_EQ(RouteCentreGain_dBi(1, 7, job, 123, 4), 0);
}

TEST_F(RouteNetwork, TheOverrideIsPutBackWhateverHappensInBetween) {
    // Copies only the NetworkTables part of the state, which is the part compared at the end with
    // the matching cast.
    const network::NetworkTables before = network::state();
    RoutePoint point = Point(45.3f, 7.3f, 0, 0, 555);
    RouteLinkChoice c{1, 2, 1, QStringLiteral(" Cardioid.ant "), 123.25f, -2.25f, true};
    try {
        const RouteLinkOverride o(c, point);
        ASSERT_TRUE(o.applied());
        const network::NetworkState& s = network::state();
        EXPECT_EQ(s.systemExtras[1].antennaType, QStringLiteral("Cardioid.ant"));
        // The mobile's system loses its whip.ant for the duration, so that only the centre's
        // pattern counts.
        EXPECT_TRUE(s.systemExtras[2].antennaType.isEmpty());
        EXPECT_EQ(s.antennaAzimuth(1, 1), 1232);   // 1232.5 halves to even
        EXPECT_EQ(s.antennaElevation(1, 1), -22);  // -22.5 halves to even
        EXPECT_FLOAT_EQ(s.units[2].latitude_deg, 45.3f);
        EXPECT_FLOAT_EQ(s.units[2].elevation_m, 555);
        // The last member of the choice says that the centre receives. The link then runs from the
        // mobile to the centre, and the pair is swapped.
        EXPECT_EQ(radiolink::state().linkPair.CentreUnit, 2);
        EXPECT_EQ(radiolink::state().linkPair.MobileUnit, 1);
        // Leaves the scope by an exception, so the values can only be put back by the destructor
        // of the override during unwinding.
        throw std::runtime_error("a window failed in between");
    } catch (const std::runtime_error&) {
    }
    EXPECT_TRUE(static_cast<const network::NetworkTables&>(network::state()) == before);
    EXPECT_EQ(radiolink::state().linkPair.CentreUnit, 1);
    EXPECT_EQ(radiolink::state().linkPair.MobileUnit, 2);

    // Both ends on one system: the centre's pattern is what stays on it.
    network::state().systemNumber(1, 3) = 1;
    {
        // One system entry is now changed for both ends. Clearing the mobile's antenna must not
        // wipe out the centre's pattern, and the original yagi.ant has to come back although the
        // entry was touched for two reasons.
        const RouteLinkOverride o(RouteLinkChoice{1, 3, 1, QStringLiteral("cardioid.ant"), 0, 0, false}, point);
        EXPECT_EQ(network::state().systemExtras[1].antennaType, QStringLiteral("cardioid.ant"));
    }
    EXPECT_EQ(network::state().systemExtras[1].antennaType, QStringLiteral("yagi.ant"));
}

// One choice each for a mobile beyond the three units, a net beyond the two nets and a centre of
// 0, as units count from 1. The override must refuse the whole choice: applied() is false, and no
// valid part of it is written either.
TEST_F(RouteNetwork, UnitsOrNetsBeyondTheTablesChangeNothing) {
    const network::NetworkTables before = network::state();
    for (const RouteLinkChoice& c : {RouteLinkChoice{1, 9, 1, {}, 0, 0, false}, RouteLinkChoice{1, 2, 5, {}, 0, 0, true},
                                     RouteLinkChoice{0, 2, 1, {}, 0, 0, false}}) {
        const RouteLinkOverride o(c, Point(45, 7, 0));
        EXPECT_FALSE(o.applied());
    }
    EXPECT_TRUE(static_cast<const network::NetworkTables&>(network::state()) == before);
}

} // namespace
