// The pattern figure at a unit's position on a picture window: placed by the
// window's geo-reference, drawn into the box's image only, and not at all
// for a unit off the picture.
#include "tests/antenna/AntennaFixture.h"

#include "antenna/AntennaDrawing.h"
#include "antenna/AntennaOnPicture.h"
#include "network/NetworkModel.h"
#include "pictures/PictureWindows.h"
#include "pictures/frmPic.h"

#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

namespace {

constexpr QRgb kGround = qRgb(40, 120, 60);

class PatternOnPicture : public ::testing::Test {
protected:
    antennatest::AntennaFolder antennas;
    frmPic* window = nullptr;
    QImage picture;

    // A north-up map picture of 201 x 201 pixels from 7 to 9 E and 45 to
    // 47 N: pixel (x, y) lies at 7 + x / 100 E, 47 - y / 100 N.
    void SetUp() override {
        antennas.write(QStringLiteral("cardioid.ant"), antennatest::CardioidFile());
        network::state() = network::NetworkState{};
        network::ReDimNetwork(1, 5, 1);
        place(1, 8, 46);       // pixel (100, 100)
        place(2, 7.5, 46.5);   // pixel (50, 50)
        place(3, 9.5, 46);     // east of the picture
        place(4, 7, 45);       // the lower left corner pixel (0, 200)
        window = pictures::CreatePictureWindow();
        picture = QImage(201, 201, QImage::Format_RGB32);
        picture.fill(kGround);
        window->Picture1->setAutoSize(true);
        window->Picture1->setPicture(picture);
        window->Picture1->setAutoSize(false);
        window->Pictype = PicType::NorthUpMap;
        window->lon1 = window->lon4 = 7;
        window->lon2 = window->lon3 = 9;
        window->lat1 = window->lat2 = 47;
        window->lat3 = window->lat4 = 45;
    }
    void TearDown() override {
        delete window;
        network::state() = network::NetworkState{};
    }
    static void place(int unit, float lon_deg, float lat_deg) {
        network::state().units[unit].longitude_deg = lon_deg;
        network::state().units[unit].latitude_deg = lat_deg;
    }
    // The figure drawn straight onto the picture at (x, y).
    QImage expected(int x, int y, const QString& pattern, float azimuth_deg, bool background, bool big) const {
        QImage image = picture;
        QPainter painter(&image);
        coverage::AntennaPatternFigure figure;
        figure.centre = QPointF(x, y);
        figure.patternName = pattern;
        figure.antennaAzimuth_deg = azimuth_deg;
        figure.background = background;
        figure.big = big;
        coverage::DrawAntennaPatternFigure(painter, figure);
        return image;
    }
};

TEST_F(PatternOnPicture, TheFigureStandsOnTheUnitsPixel) {
    struct Case {
        std::int16_t unit;
        int x, y;
        float azimuth_deg;
        bool background, big;
    };
    for (const Case c : {Case{1, 100, 100, 90, true, true}, {2, 50, 50, 200, false, true},
                         {1, 100, 100, 0, true, false}, {4, 0, 200, 45, true, true}}) {
        window->Picture1->Cls();
        coverage::DrawAntennaPattern(window->Picture1, c.unit, QStringLiteral("cardioid.ant"), c.azimuth_deg,
                                     c.background, c.big);
        const QImage shown = window->Picture1->image();
        EXPECT_NE(shown, picture) << "unit " << c.unit;
        EXPECT_EQ(shown, expected(c.x, c.y, QStringLiteral("cardioid.ant"), c.azimuth_deg, c.background, c.big))
            << "unit " << c.unit;
    }
    // A drawing on the picture, not part of it: Cls takes it away.
    EXPECT_EQ(window->Picture1->Picture(), picture);
    window->Picture1->Cls();
    EXPECT_EQ(window->Picture1->image(), picture);
}

// Off the picture nothing is drawn, not even the background disc, though
// the disc would reach onto it (unit 3 lies 50 pixels east of the edge).
TEST_F(PatternOnPicture, NothingForAUnitOffThePictureOrOutsideTheTable) {
    for (const std::int16_t unit : {std::int16_t(3), std::int16_t(0), std::int16_t(6), std::int16_t(-1)}) {
        coverage::DrawAntennaPattern(window->Picture1, unit, QString(), 0, true, true);
        EXPECT_EQ(window->Picture1->image(), picture) << "unit " << unit;
    }
    // A box that belongs to no picture window has no geo-reference.
    PictureBox loose;
    loose.setAutoSize(true);
    loose.setPicture(picture);
    coverage::DrawAntennaPattern(&loose, 1, QString(), 0, true, true);
    EXPECT_EQ(loose.image(), picture);
    coverage::DrawAntennaPattern(nullptr, 1, QString(), 0, true, true);
    // A picture that is no map.
    window->Pictype = 0;
    coverage::DrawAntennaPattern(window->Picture1, 1, QString(), 0, true, true);
    EXPECT_EQ(window->Picture1->image(), picture);
}

} // namespace
