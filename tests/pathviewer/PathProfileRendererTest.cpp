// The profile picture against textbook values and its own transforms: Fresnel
// radius, earth bulge and free-space loss of a 10 km path at 300 MHz, the
// colours of the layers where they are computed to be, Swap and the scroll
// layout.
#include "pathviewer/PathProfileRenderer.h"
#include "pathviewer/ScrollLayout.h"

#include <QLocale>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

using namespace pathviewer;

namespace {

QFont testFont() {
    QFont f(QStringLiteral("DejaVu Sans"));
    f.setPointSizeF(6.75);
    return f;
}

// Points every `step_km` over `length_km`, flat at `ground_m`.
PathViewerProfile flatPath(double length_km, int intervals, float ground_m, float antenna_m) {
    PathViewerProfile p;
    p.SiteName = {QStringLiteral("  West  "), QStringLiteral("East")};
    p.AntennaHeight = {antenna_m, antenna_m};
    for (int i = 0; i <= intervals; ++i) {
        p.PointDistance[std::size_t(i + 1)] = float(length_km * i / intervals);
        p.PointElevation[std::size_t(i + 1)] = ground_m;
    }
    return p;
}

class Renderer : public ::testing::Test {
protected:
    void SetUp() override { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }
    void TearDown() override { QLocale::setDefault(saved); }
    QLocale saved;
};

} // namespace

// 10 km at 0.3 GHz, k = 4/3, mid-path: F1 = 17.32 sqrt(5 x 5 / (0.3 x 10)) =
// 50.0 m, bulge = 5 x 5 / (12.75 x 4/3) = 1.47 m, free space 101.9 dB.
TEST_F(Renderer, TextbookValues) {
    PathViewerProfile p = flatPath(10, 2, 0, 100);
    ProfilePlot plot;
    QImage picture(600, 300, QImage::Format_RGB32);
    const ProfileDrawing d = DrawPathProfile(picture, testFont(), p, ViewerOptions{}, plot);
    ASSERT_TRUE(d.drawn);
    // 17.32 is the rounded sqrt(1000 c / 1e9); the program's divisor differs
    // from it by about 0.1 %.
    EXPECT_NEAR(plot.FresnelRadius[2], 17.32 * std::sqrt(25.0 / 3.0), 0.1);
    EXPECT_NEAR(plot.EarthBulge[2], 1.47, 0.005);
    EXPECT_EQ(plot.FresnelRadius[1], 0);
    EXPECT_EQ(plot.FresnelRadius[3], 0);
    // Clearance of the middle point: beam 100 m over ground raised by the bulge.
    EXPECT_NEAR(plot.ClearanceRatio[2], (100 - 25 / (12.75 * 4 / 3.0)) / 50.0, 0.005);
    EXPECT_NEAR(plot.MinClearanceDistance, 5, 1e-6);
    EXPECT_TRUE(d.propagationLabel.contains(QStringLiteral("Free space 101.9 dB"))) << d.propagationLabel.toStdString();
    EXPECT_TRUE(d.propagationLabel.startsWith(QStringLiteral("10.000 km\nK=1.333\n0.300 GHz")));
    EXPECT_EQ(d.siteLabel[0], QStringLiteral("West\nAlt 0000.0 m\nAnt 0100.0 m"));
    EXPECT_NEAR(FreeSpaceLoss_dB(10, 0.3), 92.4 + 20 * std::log10(0.3) + 20, 1e-9);
    EXPECT_FLOAT_EQ(plot.DistanceMin, 0);
    EXPECT_FLOAT_EQ(plot.DistanceMax, 10);
    EXPECT_FLOAT_EQ(DistanceToX(plot, 600, 0), 2);
    EXPECT_FLOAT_EQ(DistanceToX(plot, 600, 10), 596);
    EXPECT_NEAR(HeightToY(plot, 300, plot.HeightMax), 2, 1e-4);
    EXPECT_NEAR(HeightToY(plot, 300, plot.HeightMin), 284, 1e-3);
}

// A file without a frequency: terrain, earth, beam and labels as with one,
// no Fresnel zone or clearance line whatever the options say, a line in the
// picture saying why, and the worst clearance (where the cursor goes) the
// smallest in metres.
TEST_F(Renderer, NoFrequencyDrawsNoFresnelZone) {
    PathViewerProfile p = flatPath(10, 20, 0, 100);
    p.PointElevation[15] = 60;   // a hill at 7 km: 40 m under the beam
    ViewerOptions all;
    all.fresnel = {true, true, true, true};
    ViewerOptions none = all;
    none.fresnel = {false, false, false, false};
    const auto draw = [&](const PathViewerProfile& profile, const ViewerOptions& o, ProfilePlot& plot,
                          ProfileDrawing& d) {
        QImage picture(600, 300, QImage::Format_RGB32);
        d = DrawPathProfile(picture, testFont(), profile, o, plot);
        return picture;
    };
    p.FrequencyGHz = kNoFrequency;
    ProfilePlot plot;
    ProfileDrawing d;
    const QImage withOptions = draw(p, all, plot, d);
    ASSERT_TRUE(d.drawn);
    EXPECT_FALSE(plot.HasFrequency);
    EXPECT_EQ(withOptions, draw(p, none, plot, d));
    for (int i = 1; i <= 21; ++i) EXPECT_EQ(plot.FresnelRadius[std::size_t(i)], 0) << i;
    EXPECT_NEAR(plot.MinClearanceDistance, 7, 1e-5);
    EXPECT_NEAR(plot.Clearance[15], 100 - 60 - plot.EarthBulge[15], 1e-3);
    EXPECT_TRUE(std::any_of(d.texts.begin(), d.texts.end(), [](const PictureText& t) { return t.text == kNoFrequencyNote; }));
    EXPECT_EQ(d.propagationLabel, QStringLiteral("10.000 km\nK=1.333\nNo frequency"));
    EXPECT_EQ(d.siteLabel[1], QStringLiteral("East\nAlt 0000.0 m\nAnt 0100.0 m"));
    // The beam is drawn: its colour lies on the picture.
    bool beam = false;
    for (int x = 0; x < withOptions.width() && !beam; ++x)
        for (int y = 0; y < withOptions.height() && !beam; ++y) beam = withOptions.pixel(x, y) == kBeamColor;
    EXPECT_TRUE(beam);

    // The same path with a frequency draws its zones and no such line.
    p.FrequencyGHz = 0.3;
    ProfilePlot zonesPlot;
    ProfileDrawing zones;
    EXPECT_NE(draw(p, all, zonesPlot, zones), draw(p, none, zonesPlot, zones));
    EXPECT_TRUE(zonesPlot.HasFrequency);
    EXPECT_TRUE(std::none_of(zones.texts.begin(), zones.texts.end(),
                             [](const PictureText& t) { return t.text == kNoFrequencyNote; }));
}

// Fewer than three rising points: only the grey picture. The plot the
// viewer keeps from the file before (here one at 0.3 GHz) says no frequency
// and no Fresnel zone for a file without a frequency: the cursor reads it.
TEST_F(Renderer, FewerThanThreeRisingPointsDrawNothing) {
    const std::vector<std::vector<float>> cases = {{0, 1}, {0, 1, 1, 2}, {0, 0, 5}, {0, 2, 1}};
    for (const auto& distances : cases) {
        PathViewerProfile before = flatPath(10, 20, 0, 100);
        before.FrequencyGHz = 0.3;
        ProfilePlot plot;
        QImage picture(400, 200, QImage::Format_RGB32);
        ASSERT_TRUE(DrawPathProfile(picture, testFont(), before, ViewerOptions{}, plot).drawn);
        ASSERT_TRUE(plot.HasFrequency);
        PathViewerProfile p;
        p.FrequencyGHz = kNoFrequency;
        for (std::size_t i = 0; i < distances.size(); ++i) p.PointDistance[i + 1] = distances[i];
        const ProfileDrawing d = DrawPathProfile(picture, testFont(), p, ViewerOptions{}, plot);
        EXPECT_FALSE(d.drawn) << distances.size();
        EXPECT_EQ(picture.pixel(200, 100), kPictureBackground);
        EXPECT_EQ(picture.pixel(0, 0), kPictureBackground);
        EXPECT_FALSE(plot.HasFrequency) << distances.size();
        EXPECT_TRUE(std::all_of(plot.FresnelRadius.begin(), plot.FresnelRadius.end(), [](float r) { return r == 0; }))
            << distances.size();
    }
}

TEST_F(Renderer, LandCoverColors) {
    const struct {
        int cls;
        QRgb rgb;
    } cases[] = {{0, qRgb(0, 0, 0)},       {1, qRgb(1, 100, 0)},   {3, qRgb(151, 191, 71)}, {9, qRgb(255, 251, 195)},
                 {13, qRgb(0, 255, 255)},  {14, qRgb(128, 128, 128)}, {15, qRgb(128, 128, 128)},
                 {255, qRgb(128, 128, 128)}};
    for (const auto& c : cases) EXPECT_EQ(LandCoverColor(std::uint8_t(c.cls)), c.rgb) << c.cls;
}

// Sky, ground, earth, beam and land cover where the transforms put them.
TEST_F(Renderer, LayersWhereComputed) {
    PathViewerProfile p = flatPath(40, 40, 100, 200);
    p.PointLandClass[11] = 5;     // 10 km: a column of class 5, 30 m high
    p.PointLandHeight[11] = 30;
    ViewerOptions o;
    o.fresnel = {false, false, false, false};
    o.labels = {false, false, false};
    ProfilePlot plot;
    QImage picture(600, 300, QImage::Format_RGB32);
    ASSERT_TRUE(DrawPathProfile(picture, testFont(), p, o, plot).drawn);
    const int W = picture.width();
    const int H = picture.height();
    auto X = [&](float d) { return int(std::nearbyint(DistanceToX(plot, W, d))); };
    auto Y = [&](float h) { return int(std::nearbyint(HeightToY(plot, H, h))); };
    const int xMid = X(20);
    const float bulge = plot.EarthBulge[21];
    EXPECT_NEAR(bulge, 20 * 20 / (12.75 * 4 / 3.0), 0.01);
    EXPECT_EQ(picture.pixel(xMid, 4), o.colors[kSkyColor]);
    EXPECT_EQ(picture.pixel(xMid, Y(100 + bulge) - 3), o.colors[kSkyColor]);
    EXPECT_EQ(picture.pixel(xMid, Y(80 + bulge)), o.colors[kGroundColor]);
    // Under "Ground" the bulge lifts the earth in the middle of the path.
    EXPECT_EQ(picture.pixel(xMid, Y(plot.HeightMin + bulge / 2)), o.colors[kEarthColor]);
    EXPECT_EQ(picture.pixel(X(30), Y(300)), kBeamColor);
    EXPECT_EQ(picture.pixel(X(10) + 1, Y(100 + plot.EarthBulge[11] + 15)), LandCoverColor(5));
    EXPECT_EQ(picture.pixel(X(0), Y(200)), kBeamColor);   // the left mast
    EXPECT_EQ(picture.pixel(X(20.5f), H - 15), kStripColor);   // between two ticks

    // Under "Beam" the ground is straight and the beam bows down by the bulge.
    o.groundCurvature = false;
    ASSERT_TRUE(DrawPathProfile(picture, testFont(), p, o, plot).drawn);
    EXPECT_EQ(picture.pixel(X(20), Y(300 - plot.EarthBulge[21])), kBeamColor);
    EXPECT_EQ(picture.pixel(X(20), Y(100) + 2), o.colors[kGroundColor]);
    EXPECT_NEAR(plot.ClearanceRatio[21], (300 - 100 - bulge) / plot.FresnelRadius[21], 1e-3);
}

// 1:1 gives a plot as many metres high as the picture's proportions say.
TEST_F(Renderer, VerticalScales) {
    PathViewerProfile p = flatPath(10, 10, 0, 10);
    const struct {
        int item;
        double halfHeight_m;
    } cases[] = {{2, 300.0 / 600 * 10 * 500}, {0, 300.0 / 600 * 10 * 500}, {3, 250}, {6, 25}};
    for (const auto& c : cases) {
        ViewerOptions o;
        o.verticalScale = c.item;
        ProfilePlot plot;
        QImage picture(600, 300, QImage::Format_RGB32);
        DrawPathProfile(picture, testFont(), p, o, plot);
        EXPECT_NEAR(plot.HeightMax - plot.HeightMin, 2 * c.halfHeight_m, 1e-2) << c.item;
        EXPECT_NEAR((plot.HeightMax + plot.HeightMin) / 2, 10, 1e-2) << c.item;
    }
}

// Absurd values draw without hanging or overflowing.
TEST_F(Renderer, AbsurdValuesStayBounded) {
    PathViewerProfile p;
    p.PointDistance[2] = 1e-30f;
    p.PointDistance[3] = 3e38f;
    p.PointElevation[2] = -3e38f;
    p.AntennaHeight = {3e38f, -3e38f};
    p.FrequencyGHz = 1e-30;
    for (int v : {0, 1, 2, 6}) {
        ViewerOptions o;
        o.verticalScale = v;
        o.fresnel = {true, true, true, true};
        ProfilePlot plot;
        QImage picture(400, 200, QImage::Format_RGB32);
        EXPECT_TRUE(DrawPathProfile(picture, testFont(), p, o, plot).drawn) << v;
        EXPECT_EQ(picture.pixel(398, 199), kStripColor) << v;
    }
}

// Swap mirrors the points and exchanges the ends; twice gives them back.
// The height labels at both ends of the grid lie clear of the masts (one
// pixel left of the first point to it, the last point to one pixel right of
// it), with the test's font and a font a fifth larger: a mast once covered
// the first digit of "520 m". Every text is drawn after the lines, so a
// text drawn again over the finished picture leaves it as it was.
TEST_F(Renderer, HeightLabelsLieClearOfTheMasts) {
    for (const double pointSize : {6.75, 8.5}) {
        PathViewerProfile p = flatPath(52, 40, 480, 40);
        p.PointElevation[1] = 520;
        ProfilePlot plot;
        QImage picture(640, 320, QImage::Format_RGB32);
        QFont font = testFont();
        font.setPointSizeF(pointSize);
        ViewerOptions o;
        o.labels = {true, true, true};
        const ProfileDrawing d = DrawPathProfile(picture, font, p, o, plot);
        ASSERT_TRUE(d.drawn);
        const float left = DistanceToX(plot, picture.width(), 0);
        const float right = DistanceToX(plot, picture.width(), plot.DistanceMax);
        int heightLabels = 0;
        for (const PictureText& t : d.texts) {
            if (!t.text.endsWith(QStringLiteral(" m "))) continue;
            ++heightLabels;
            const bool leftEnd = t.box.center().x() < picture.width() / 2.0;
            if (leftEnd)
                EXPECT_GT(t.box.left(), left) << "\"" << t.text.toStdString() << "\" over the left mast at " << left;
            else
                EXPECT_LT(t.box.right(), right) << "\"" << t.text.toStdString() << "\" over the right mast at " << right;
        }
        EXPECT_GT(heightLabels, 0);
    }
}

TEST(Swap, MirrorsDistances) {
    PathViewerProfile p;
    const float distances[] = {0, 1, 3, 6, 10};
    for (int i = 0; i < 5; ++i) {
        p.PointDistance[std::size_t(i + 1)] = distances[i];
        p.PointElevation[std::size_t(i + 1)] = float(100 + i);
        p.PointLandClass[std::size_t(i + 1)] = std::uint8_t(i);
    }
    p.SiteName = {QStringLiteral("A"), QStringLiteral("B")};
    p.AntennaHeight = {1, 2};
    const PathViewerProfile before = p;
    SwapPathEnds(p);
    const float swapped[] = {0, 4, 7, 9, 10};
    for (int i = 0; i < 5; ++i) {
        EXPECT_FLOAT_EQ(p.PointDistance[std::size_t(i + 1)], swapped[i]) << i;
        EXPECT_FLOAT_EQ(p.PointElevation[std::size_t(i + 1)], float(104 - i)) << i;
        EXPECT_EQ(p.PointLandClass[std::size_t(i + 1)], 4 - i) << i;
    }
    EXPECT_EQ(p.SiteName[0], QStringLiteral("B"));
    EXPECT_FLOAT_EQ(p.AntennaHeight[0], 2);
    SwapPathEnds(p);
    EXPECT_EQ(p.PointDistance, before.PointDistance);
    EXPECT_EQ(p.PointElevation, before.PointElevation);
    EXPECT_EQ(p.SiteName, before.SiteName);

    // Before any file: only the empty names and zero heights change places.
    PathViewerProfile empty;
    SwapPathEnds(empty);
    EXPECT_EQ(empty.PointDistance, PathViewerProfile{}.PointDistance);
}

TEST(ScrollLayoutTable, Cases) {
    const struct {
        int clientW, clientH, pictureW, pictureH;
        bool h, v, corner;
        int visibleW, visibleH, hMax, vMax;
    } cases[] = {
        {300, 150, 400, 200, true, true, true, 283, 133, 117, 67},
        {420, 180, 420, 200, true, true, true, 403, 163, 17, 37},
        {500, 300, 500, 300, false, false, false, 500, 300, 0, 0},
        {390, 300, 400, 300, true, true, true, 373, 283, 27, 17},
    };
    for (const auto& c : cases) {
        const ScrollLayout s = ArrangeScrollBars(c.clientW, c.clientH, c.pictureW, c.pictureH);
        EXPECT_EQ(s.horizontal, c.h) << c.clientW << "x" << c.clientH;
        EXPECT_EQ(s.vertical, c.v) << c.clientW << "x" << c.clientH;
        EXPECT_EQ(s.corner, c.corner);
        EXPECT_EQ(s.visibleWidth, c.visibleW) << c.clientW << "x" << c.clientH;
        EXPECT_EQ(s.visibleHeight, c.visibleH) << c.clientW << "x" << c.clientH;
        EXPECT_EQ(s.horizontalMax, c.hMax);
        EXPECT_EQ(s.verticalMax, c.vMax);
    }
}
