// What a user sees: a cardioid drawn on a 2D map picture at its unit,
// aimed at a neighbour, beside the small isotropic figure of that neighbour.
// The picture is saved as a PNG in the test's folder; with VLT_SCREENSHOT_DIR
// set, a copy named antenna-pattern-on-map.png goes there to look at.
#include "tests/antenna/AntennaFixture.h"
#include "tests/pictures/RenderFixtures.h"

#include "antenna/AntennaAiming.h"
#include "antenna/AntennaOnPicture.h"
#include "network/NetworkModel.h"
#include "pictures/MapPicture.h"
#include "pictures/PictureGeoRef.h"

#include <QDir>
#include <QImage>

#include <cmath>

namespace {

constexpr double kFront_dB = 6;
const QRgb kYellow = qRgb(255, 255, 0);

class PatternScreenshot : public rendertest::PictureWindowTest {
protected:
    antennatest::AntennaFolder antennas;

    void SetUp() override {
        PictureWindowTest::SetUp();
        programSettings().overlays.DrawObject = false;
        const QString colours = path(QStringLiteral("colours.dat"));
        testsupport::WriteFile(colours, rendertest::TestColourFile(1, 1, 0));
        pictures::colorScales().ElevationColorFile = colours;
        pictures::BuildColorTables();
        antennas.write(QStringLiteral("cardioid6.ant"), antennatest::CardioidFile(kFront_dB));
        network::state() = network::NetworkState{};
        network::ReDimNetwork(1, 2, 1);
    }
    void TearDown() override {
        network::state() = network::NetworkState{};
        PictureWindowTest::TearDown();
    }

    // Pixels of the figure's yellow curve within a pixel of the point
    // `t` pixels from (x, y) toward the compass direction.
    static bool yellowNear(const QImage& image, float x, float y, double azimuth_deg, double t) {
        const double a = azimuth_deg * 3.14159265358979323846 / 180;
        const int px = int(std::lround(x + t * std::sin(a))), py = int(std::lround(y - t * std::cos(a)));
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx)
                if (image.valid(px + dx, py + dy) && image.pixel(px + dx, py + dy) == kYellow) return true;
        return false;
    }
};

TEST_F(PatternScreenshot, ACardioidOnA2DMapPicture) {
    // Rolling hills of 100 to 900 m, 400 x 300 cells, 10 km from south to north.
    rendertest::SetMap(400, 300, [](int c, int r) {
        return int(500 + 400 * std::sin(c / 37.0) * std::cos(r / 29.0));
    });
    const pictures::MapDrawResult drawn = pictures::DrawMapPictureWithResult(nullptr);
    ASSERT_EQ(drawn.outcome, pictures::MapDrawOutcome::Drawn) << drawn.error.toStdString();
    frmPic* window = drawn.window;
    ASSERT_NE(window, nullptr);
    PictureBox* box = window->Picture1;
    ASSERT_EQ(box->image().size(), QSize(400, 300));
    const QImage map = box->image().copy();

    // The site in the middle of the map, aimed at its neighbour to the
    // north-east.
    network::NetworkState& s = network::state();
    s.units[1].longitude_deg = 7.5f;
    s.units[1].latitude_deg = 46.5f;
    s.units[2].longitude_deg = 7.53f;
    s.units[2].latitude_deg = 46.515f;
    float x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    ASSERT_TRUE(GeoToPicture(*window, s.units[1].longitude_deg, s.units[1].latitude_deg, x1, y1));
    ASSERT_TRUE(GeoToPicture(*window, s.units[2].longitude_deg, s.units[2].latitude_deg, x2, y2));
    double toNeighbour_deg = 0, back_deg = 0;
    coverage::GetUnitBearings(1, 2, toNeighbour_deg, back_deg);
    ASSERT_GT(toNeighbour_deg, 30);
    ASSERT_LT(toNeighbour_deg, 70);

    coverage::DrawAntennaPattern(box, 1, QStringLiteral("Cardioid6.ant"), float(toNeighbour_deg), true, true);
    coverage::DrawAntennaPattern(box, 2, QString(), 0, false, false);
    const QImage shot = box->image().copy();
    EXPECT_EQ(box->Picture(), map);   // a drawing over the map, not part of it

    // The lobe: +6 dB toward the neighbour (78 pixels), -14 dB behind (18).
    EXPECT_TRUE(yellowNear(shot, x1, y1, toNeighbour_deg, 60 * (1 + kFront_dB / 20)));
    EXPECT_FALSE(yellowNear(shot, x1, y1, toNeighbour_deg, 60 * (1 + kFront_dB / 20) + 3));
    EXPECT_TRUE(yellowNear(shot, x1, y1, toNeighbour_deg + 180, 60 * (1 + (kFront_dB - 20) / 20)));
    // The neighbour's isotropic circle of 30 pixels.
    for (const double a : {0.0, 90.0, 180.0, 270.0}) EXPECT_TRUE(yellowNear(shot, x2, y2, a, 30)) << a;
    // Inside the site's disc the map is darkened by AND with grey 128.
    const double a = toNeighbour_deg * 3.14159265358979323846 / 180;
    const QPoint inside(int(std::lround(x1 + 30 * std::sin(a))), int(std::lround(y1 - 30 * std::cos(a))));
    const QRgb below = map.pixel(inside);
    EXPECT_EQ(shot.pixel(inside), qRgb(qRed(below) & 128, qGreen(below) & 128, qBlue(below) & 128));

    const QString png = path(QStringLiteral("antenna-pattern-on-map.png"));
    ASSERT_TRUE(shot.save(png));
    EXPECT_EQ(QImage(png).convertToFormat(QImage::Format_RGB32), shot);
    const QString shots = qEnvironmentVariable("VLT_SCREENSHOT_DIR");
    if (!shots.isEmpty()) {
        ASSERT_TRUE(QDir().mkpath(shots));
        EXPECT_TRUE(shot.save(QDir(shots).filePath(QStringLiteral("antenna-pattern-on-map.png"))));
    }
}

} // namespace
