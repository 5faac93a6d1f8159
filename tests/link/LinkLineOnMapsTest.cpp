// The link line on the picture windows: its shape, where it goes on two
// map pictures of which only one holds unit B, its dark border, masts on 3D
// pictures, and the pictures' own pixels left alone by showing, moving and
// hiding it (real picture windows, offscreen).
#include "link/LinkLine.h"
#include "link/LinkLineOnMaps.h"

#include "core/ProgramSettings.h"
#include "network/NetworkModel.h"
#include "pictures/frmPic.h"
#include "pictures/MapOverlays.h"
#include "pictures/PictureGeoRef.h"
#include "pictures/PictureWindows.h"
#include "pictures/UnitOverlayHooks.h"

#include <QApplication>
#include <QImage>
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace {

// ------------------------------------------------------------ the shape

struct ShapeCase {
    const char* name;
    QPointF a, b;
    QPointF middle;
    // Where the two head sides end, relative to the middle.
    QPointF side1, side2;
};
void PrintTo(const ShapeCase& c, std::ostream* os) { *os << c.name; }

class LinkLineShapeCases : public ::testing::TestWithParam<ShapeCase> {};

// 30 x cos 2.7 = -27.122 and 30 x sin 2.7 = 12.821: each side ends 27
// pixels behind the middle and 13 pixels beside the line.
constexpr double kBack = 27.122;
constexpr double kSide = 12.821;

TEST_P(LinkLineShapeCases, HeadPointsTowardsB) {
    const ShapeCase& c = GetParam();
    const radiolink::LinkLineStrokes s = radiolink::LinkLineShape(c.a, c.b);
    EXPECT_EQ(s.line.p1(), c.a);
    EXPECT_EQ(s.line.p2(), c.b);
    EXPECT_EQ(s.headSide1.p1(), c.middle);
    EXPECT_EQ(s.headSide2.p1(), c.middle);
    EXPECT_NEAR(s.headSide1.p2().x() - c.middle.x(), c.side1.x(), 0.01);
    EXPECT_NEAR(s.headSide1.p2().y() - c.middle.y(), c.side1.y(), 0.01);
    EXPECT_NEAR(s.headSide2.p2().x() - c.middle.x(), c.side2.x(), 0.01);
    EXPECT_NEAR(s.headSide2.p2().y() - c.middle.y(), c.side2.y(), 0.01);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LinkLineShapeCases,
    ::testing::Values(
        ShapeCase{"left_to_right", {100, 150}, {300, 150}, {200, 150}, {-kBack, kSide}, {-kBack, -kSide}},
        // The same pixel counts as pointing along +x.
        ShapeCase{"same_pixel", {50, 60}, {50, 60}, {50, 60}, {-kBack, kSide}, {-kBack, -kSide}},
        ShapeCase{"right_to_left", {300, 150}, {100, 150}, {200, 150}, {kBack, -kSide}, {kBack, kSide}},
        // B straight above A on the screen: the head opens downwards.
        ShapeCase{"upwards", {80, 200}, {80, 100}, {80, 150}, {kSide, kBack}, {-kSide, kBack}}),
    [](const auto& info) { return std::string(info.param.name); });

// ------------------------------------------------------------ the windows

// Every pixel differs from its neighbours and none is black or pure red.
QImage pattern(int width, int height) {
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixel(x, y, qRgb(20 + (37 * x) % 200, 20 + (53 * y) % 200, 20 + (17 * x + 29 * y) % 200));
    return image;
}

constexpr QRgb kLinkColour = qRgb(255, 0, 0);

class LinkLineOnMaps : public ::testing::Test {
protected:
    frmPic* wide = nullptr;     // lon 7..8: holds units A (1) and B (2)
    frmPic* narrow = nullptr;   // lon 7..7.5: holds A only
    network::NetworkState savedNetwork = network::state();
    pictures::UnitOverlayHooks savedHooks = pictures::unitOverlayHooks();
    float savedNetHeight_m = programSettings().views.NetHeight_m;

    void SetUp() override {
        network::state() = network::NetworkState{};
        network::ReDimNetwork(1, 3, 1);
        wide = mapWindow(400, 300, 7.0f, 8.0f);
        narrow = mapWindow(200, 300, 7.0f, 7.5f);
        place(1, *wide, 100, 150);
        place(2, *wide, 300, 150);
        place(3, *wide, 300, 250);
        radiolink::ConnectLinkLineToMaps();
    }
    void TearDown() override {
        radiolink::linkLineHooks() = radiolink::LinkLineHooks{};
        for (frmPic* w : pictures::PictureWindows()) delete w;
        QApplication::processEvents();
        pictures::unitOverlayHooks() = savedHooks;
        programSettings().views.NetHeight_m = savedNetHeight_m;
        network::state() = savedNetwork;
    }

    // A north-up map picture from lon0 to lon1 east and 45 to 46 north,
    // with a pattern of pixels as its picture.
    static frmPic* mapWindow(int width, int height, float lon0, float lon1) {
        frmPic* w = pictures::CreatePictureWindow();
        w->Pictype = PicType::NorthUpMap;
        w->lon1 = w->lon4 = lon0;
        w->lon2 = w->lon3 = lon1;
        w->lat1 = w->lat2 = 46;
        w->lat3 = w->lat4 = 45;
        w->Picture1->setAutoSize(true);
        w->Picture1->setPicture(pattern(width, height));
        w->show();
        return w;
    }
    static void place(int u, const frmPic& w, float x, float y) {
        network::UnitRecord& unit = network::state().units[u];
        ASSERT_TRUE(PictureToGeo(w, x, y, unit.longitude_deg, unit.latitude_deg));
        unit.elevation_m = 100;
        unit.name.set(QStringLiteral("Unit %1").arg(u));
    }
    static void darkBackground(bool on) {
        std::uint8_t& b = network::state().style.bytes[2];
        b = std::uint8_t(on ? (b | 1) : (b & ~1));
    }
    static int visibleLines(const frmPic& w) {
        int n = 0;
        for (const OverlayLine& l : w.Line4) n += l.Visible();
        return n;
    }
    // The picture as the window shows it, overlays included.
    static QImage shown(const frmPic& w) {
        return w.Picture1->grab().toImage().convertToFormat(QImage::Format_RGB32);
    }
};

TEST_F(LinkLineOnMaps, OnlyWhereBothUnitsLie) {
    darkBackground(false);
    radiolink::ShowLinkLine(1, 2, kLinkColour);

    // The wide map: a horizontal line from A to B, the head at its middle.
    ASSERT_EQ(visibleLines(*wide), 3);
    const std::array<OverlayLine, 6>& l = wide->Line4;
    EXPECT_NEAR(l[0].X1(), 100, 0.01);
    EXPECT_NEAR(l[0].Y1(), 150, 0.01);
    EXPECT_NEAR(l[0].X2(), 300, 0.01);
    EXPECT_NEAR(l[0].Y2(), 150, 0.01);
    for (int i : {1, 2}) {
        EXPECT_NEAR(l[i].X1(), 200, 0.01);
        EXPECT_NEAR(l[i].X2(), 200 - 27, 0.5) << i;
        EXPECT_NEAR(std::fabs(l[i].Y2() - 150), 13, 0.5) << i;
        EXPECT_EQ(l[i].BorderColor().rgb(), kLinkColour);
        EXPECT_EQ(l[i].BorderWidth(), 2);
    }
    EXPECT_NEAR(l[1].Y2() + l[2].Y2(), 300, 0.01);   // one above, one below
    // The narrow map lacks B: no line at all.
    EXPECT_EQ(visibleLines(*narrow), 0);

    // Unit 3 lies on the wide map only: the line moves there; a unit
    // outside the table hides it.
    radiolink::ShowLinkLine(1, 3, kLinkColour);
    EXPECT_NEAR(wide->Line4[0].Y2(), 250, 0.01);
    radiolink::ShowLinkLine(1, 9, kLinkColour);
    EXPECT_EQ(visibleLines(*wide), 0);

    // A window that is no picture window is left alone.
    radiolink::ShowLinkLine(1, 2, kLinkColour);
    QWidget other;
    radiolink::HideLinkLine(&other);
    radiolink::DrawLinkLineOnPic(&other, 1, 2, kLinkColour);
    EXPECT_EQ(visibleLines(*wide), 3);

    radiolink::HideLinkLine();
    EXPECT_EQ(visibleLines(*wide), 0);
}

// With "Draw lines with dark background" each coloured line has a black
// border 4 pixels wide beneath it; without, there is no black at all.
TEST_F(LinkLineOnMaps, DarkBorderFollowsTheStyle) {
    for (bool dark : {true, false}) {
        SCOPED_TRACE(dark ? "dark background" : "no dark background");
        darkBackground(dark);
        radiolink::ShowLinkLine(1, 2, kLinkColour);
        EXPECT_EQ(visibleLines(*wide), dark ? 6 : 3);
        for (int i = 3; i < 6; ++i) {
            EXPECT_EQ(wide->Line4[i].Visible(), dark) << i;
            EXPECT_EQ(wide->Line4[i].BorderWidth(), 4);
            EXPECT_EQ(wide->Line4[i].BorderColor().rgb(), qRgb(0, 0, 0));
        }
        // Down one column of the line, between the head and B.
        const QImage image = shown(*wide);
        constexpr int x = 240;
        int firstRed = -1, lastRed = -1, blackAbove = 0, blackBelow = 0;
        for (int y = 140; y <= 160; ++y)
            if (image.pixel(x, y) == kLinkColour) {
                if (firstRed < 0) firstRed = y;
                lastRed = y;
            }
        ASSERT_GE(firstRed, 148);
        ASSERT_LE(lastRed, 152);
        EXPECT_EQ(lastRed - firstRed + 1, 2);
        for (int y = 140; y <= 160; ++y) {
            if (image.pixel(x, y) != qRgb(0, 0, 0)) continue;
            (y < firstRed ? blackAbove : blackBelow) += 1;
        }
        EXPECT_EQ(blackAbove, dark ? 1 : 0);
        EXPECT_EQ(blackBelow, dark ? 1 : 0);
    }
}

// The line floats over the pictures: showing, moving and hiding it leave
// every pixel of both pictures as it was, and so does clearing the overlays,
// which hides it too.
TEST_F(LinkLineOnMaps, PicturePixelsNeverChange) {
    darkBackground(true);
    const QImage wideBefore = wide->Picture1->image().copy();
    const QImage narrowBefore = narrow->Picture1->image().copy();
    auto unchanged = [&](const char* step) {
        SCOPED_TRACE(step);
        EXPECT_EQ(wide->Picture1->image(), wideBefore);
        EXPECT_EQ(narrow->Picture1->image(), narrowBefore);
        EXPECT_EQ(wide->Picture1->Picture(), wideBefore);
    };
    radiolink::ShowLinkLine(1, 2, kLinkColour);
    EXPECT_NE(shown(*wide), wideBefore);   // the line does show
    unchanged("show");
    place(2, *wide, 150, 40);
    radiolink::ShowLinkLine(1, 2, qRgb(255, 255, 0));
    EXPECT_EQ(visibleLines(*wide), 6);
    unchanged("move");
    radiolink::HideLinkLine();
    EXPECT_EQ(visibleLines(*wide), 0);
    unchanged("hide");

    radiolink::ShowLinkLine(1, 2, kLinkColour);
    pictures::ClearMapOverlays();
    EXPECT_EQ(visibleLines(*wide), 0);
    unchanged("clear overlays");
}

// On a 3D picture the line joins the units at the networks' height as the
// picture's projection places them, and each unit gets a mast up to 1.5
// times that height with its name in a box of its back colour. Without a
// projection nothing lies on a 3D picture.
TEST_F(LinkLineOnMaps, ThreeDPictureGetsMasts) {
    frmPic* view = pictures::CreatePictureWindow();
    view->Pictype = PicType::View3D;
    view->Picture1->setAutoSize(true);
    view->Picture1->setPicture(pattern(400, 300));
    const frmPic* map = wide;
    programSettings().views.NetHeight_m = 1000;
    network::UnitRecord& a = network::state().units[1];
    a.backColor = 0x00C800;   // green, red in the low byte
    a.foreColor = 0;
    const QRgb green = qRgb(0, 200, 0);
    darkBackground(false);

    pictures::unitOverlayHooks().project3D = {};
    radiolink::ShowLinkLine(1, 2, kLinkColour);
    EXPECT_EQ(visibleLines(*view), 0);
    EXPECT_EQ(visibleLines(*wide), 3);

    // One pixel up per 20 m, over the units' places on the wide map.
    pictures::unitOverlayHooks().project3D = [map](const frmPic& w, float lon, float lat, float h, float& x,
                                                   float& y) {
        if (w.Pictype != PicType::View3D || !GeoToPicture(*map, lon, lat, x, y)) return false;
        y -= h / 20;
        return true;
    };
    radiolink::ShowLinkLine(1, 2, kLinkColour);
    ASSERT_EQ(visibleLines(*view), 3);
    EXPECT_NEAR(view->Line4[0].X1(), 100, 0.01);
    EXPECT_NEAR(view->Line4[0].Y1(), 150 - 50, 0.01);   // 1000 m: 50 pixels up
    EXPECT_NEAR(view->Line4[0].Y2(), 150 - 50, 0.01);

    // A's mast from its ground (100 m: row 145) to 1500 m (row 75) in green,
    // 3 pixels wide.
    const QImage& image = view->Picture1->image();
    for (int y : {140, 100, 80})
        for (int dx : {-1, 0, 1}) EXPECT_EQ(image.pixel(100 + dx, y), green) << dx << "," << y;
    EXPECT_NE(image.pixel(100, 147), green);
    EXPECT_NE(image.pixel(103, 100), green);
    // Its name in black in a green box whose lowest row is the row above
    // the mast's top.
    int boxGreen = 0, nameBlack = 0;
    for (int x = 50; x <= 150; ++x) {
        boxGreen += image.pixel(x, 74) == green;
        for (int y = 50; y < 75; ++y) nameBlack += image.pixel(x, y) == qRgb(0, 0, 0);
    }
    EXPECT_GT(boxGreen, 20);
    EXPECT_GT(nameBlack, 10);
    // The map pictures are not drawn on.
    EXPECT_EQ(wide->Picture1->image(), wide->Picture1->Picture());
}

} // namespace
