// The network drawn on the pictures with every part of the program joined:
// the link matrix filled by the real link computation (the build's
// computation library) over a flat synthetic map, lines probed pixel by
// pixel on the 2D map picture, the three drawing modes, the other kinds of
// picture, the automatic-redraw limit and the View menu.
#include "overlays/NetworkDrawing.h"

#include "app/SubsystemConnections.h"
#include "core/ProgramSettings.h"
#include "link/LinkState.h"
#include "link/NetworkLinks.h"
#include "network/NetworkModel.h"
#include "overlays/LinkClasses.h"
#include "pictures/MapOverlays.h"
#include "pictures/MapPicture.h"
#include "pictures/OpenPicture.h"
#include "pictures/PictureGeoRef.h"
#include "overlays/UnitMarkerRules.h"
#include "pictures/UnitOverlayHooks.h"
#include "terrain/MapGeometry.h"
#include "terrain/MapState.h"
#include "views/View3D.h"
#include "tests/overlays/NetworkDrawingFixture.h"

#include <QAction>
#include <QLabel>
#include <QMenu>

using namespace pictures;
using namespace overlays;
using namespace networkdrawingtest;

namespace {

constexpr QRgb kRed = 0xFFFF0000u, kYellow = 0xFFFFFF00u, kGreen = 0xFF00FF00u;

class NetworkDrawing : public NetworkDrawingTest {};

// One pair per class, each in its own net, probed in the middle of its line.
TEST_F(NetworkDrawing, EachClassHasItsColourWidthAndDots) {
    for (const bool dark : {true, false}) {
        SCOPED_TRACE(dark ? "dark background" : "no dark background");
        const std::array<int, 6> q = sixClassNetwork(dark);
        // The matrix the link computation filled gives one pair per class.
        const LinkStyle style = LinkStyleOf(network::state().style);
        for (int k = 1; k <= 6; ++k) EXPECT_EQ(NetLinkClass(style, false, q[std::size_t(k - 1)], 50), k);

        DrawNetwork(NetworkDrawMode::All);
        EXPECT_FALSE(TaskGoesOn());
        const QRgb darkColours[] = {qRgb(200, 0, 0), qRgb(60, 0, 0), qRgb(80, 60, 0),
                                    qRgb(0, 60, 0),  qRgb(0, 60, 0), qRgb(0, 60, 0)};
        const QRgb colours[] = {kRed, kRed, kYellow, kGreen, kGreen, kGreen};
        const int widths[] = {2, 1, 1, 1, 1, 2};
        const bool dotted[] = {false, true, true, true, false, false};
        for (int k = 1; k <= 6; ++k) {
            SCOPED_TRACE("class " + std::to_string(k));
            const int x = pairColumn(k);
            const int darkWidth = k == 6 ? 4 : 3;
            for (int y = kProbeTop; y <= kProbeBottom; ++y) {
                // Dots: 3 pixels set, 3 left, counted from the upper unit.
                const bool on = !dotted[k - 1] || ((y - kUpperRow) / 3) % 2 == 0;
                for (int dx = -2; dx <= 3; ++dx) {
                    const bool inLine = on && dx >= 0 && dx < widths[k - 1];
                    const bool inDark = dark && dx >= -(darkWidth - 1) / 2 && dx <= darkWidth / 2;
                    const QRgb expected = inLine ? colours[k - 1] : inDark ? darkColours[k - 1] : underneath(x + dx, y);
                    ASSERT_EQ(drawn(x + dx, y), expected) << "x " << x + dx << " y " << y;
                }
            }
        }
        // The unit markers lie over the lines.
        EXPECT_FALSE(label(1)->isHidden());
        EXPECT_FALSE(label(12)->isHidden());
        // The matrix does not outlive the drawing.
        EXPECT_EQ(radiolink::state().linkMatrix.units(), 0);
    }
}

TEST_F(NetworkDrawing, APairInTwoNetsGetsTheSameLineInEitherOrder) {
    for (const bool goodNetFirst : {true, false}) {
        SCOPED_TRACE(goodNetFirst ? "good net first" : "good net last");
        // Units 1 and 2 share nets 1 and 2: class 6 through one, below the
        // yellow threshold with red lines off through the other.
        twoNetPair(goodNetFirst);
        DrawNetwork(NetworkDrawMode::All);
        const int x = pairColumn(1);
        for (int y = kProbeTop; y <= kProbeBottom; y += 7) {
            EXPECT_EQ(drawn(x, y), kGreen) << y;
            EXPECT_EQ(drawn(x + 1, y), kGreen) << y;   // class 6: two pixels wide
        }
    }
}

TEST_F(NetworkDrawing, TheThreeModes) {
    sixClassNetwork(false);
    network::state().style.propagationMode = 1;   // two-ray with interference
    network::UnitRecord& high = network::state().units[3];
    high.elevation_m = 2500;
    struct Case {
        int what;
        bool lines, markers, raised, interference;
    };
    for (const Case c : {Case{NetworkDrawMode::Units, false, true, true, false},
                         Case{NetworkDrawMode::Lines, true, false, false, true},
                         Case{NetworkDrawMode::All, true, true, true, true}}) {
        SCOPED_TRACE("what " + std::to_string(c.what));
        programSettings().views.NetHeight_m = 2000;
        DrawNetwork(c.what);
        EXPECT_FALSE(TaskGoesOn());
        const int x = pairColumn(6);
        EXPECT_EQ(drawn(x, kProbeTop) == kGreen, c.lines);
        EXPECT_EQ(!label(1)->isHidden(), c.markers);
        EXPECT_EQ(programSettings().views.NetHeight_m, c.raised ? 2500.0f : 2000.0f);
        EXPECT_EQ(taskState().StatusText == QStringLiteral("Interference propagation mode"), c.interference)
            << taskState().StatusText.toStdString();
    }
}

TEST_F(NetworkDrawing, OnlyMapsAndCalibratedPicturesGetLines) {
    sixClassNetwork(false);
    struct Case {
        std::int16_t pictype;
        const char* source;
        bool lines, markers;
    };
    const Case cases[] = {
        {PicType::Calibrated, "scan", true, true},
        {PicType::NorthUpMap, "Stereo view", false, false},
        {PicType::PathPicture, "path", false, false},
        {PicType::Uncalibrated, "photo", false, false},
    };
    std::vector<frmPic*> others;
    for (const Case& c : cases) {
        frmPic* w = LoadPictureFile(QString(), c.pictype);
        CopyCorners(*map, *w);
        w->Source = QString::fromLatin1(c.source);
        others.push_back(w);
    }
    DrawNetwork(NetworkDrawMode::All);
    for (std::size_t i = 0; i < others.size(); ++i) {
        const frmPic* w = others[i];
        SCOPED_TRACE(cases[i].source);
        EXPECT_EQ(w->Picture1->image().pixel(pairColumn(6), kProbeTop) == kGreen, cases[i].lines);
        EXPECT_EQ(!w->Label4[1]->isHidden(), cases[i].markers);
        if (!cases[i].lines && !cases[i].markers) {
            EXPECT_EQ(w->Picture1->image(), w->Picture1->persistentImage());
        }
    }
}

TEST_F(NetworkDrawing, UnitsWithoutAPositionGetNoLines) {
    // A map around longitude 0, latitude 0, so that 0, 0 lies on it; only
    // pair 6 (units 11 above 12) enabled.
    mapAroundTheOrigin();
    sixClassNetwork(false);
    for (int u = 1; u <= 10; ++u) network::state().units[u].flags = 0;
    float x0 = 0, y0 = 0;
    ASSERT_TRUE(GeoToPicture(*map, 0, 0, x0, y0));
    // Pixels along the way from unit 11 to 0, 0, clear of both ends' markers.
    const auto touched = [&] {
        int count = 0;
        for (double t = 0.3; t <= 0.8; t += 0.05) {
            const int x = RoundPixel(pairColumn(6) + t * (x0 - pairColumn(6)));
            const int y = RoundPixel(kUpperRow + t * (y0 - kUpperRow));
            if (drawn(x, y) != underneath(x, y)) ++count;
        }
        return count;
    };
    // A unit a hair off 0, 0 has a position, and its line.
    network::UnitRecord& lower = network::state().units[12];
    lower.longitude_deg = 1e-5f;
    lower.latitude_deg = 0;
    DrawNetwork(NetworkDrawMode::All);
    EXPECT_GT(touched(), 5);
    // At 0, 0 it has none: no marker and no line.
    lower.longitude_deg = 0;
    DrawNetwork(NetworkDrawMode::All);
    EXPECT_EQ(touched(), 0);
    EXPECT_TRUE(label(12)->isHidden());
    EXPECT_FALSE(label(11)->isHidden());
}

TEST_F(NetworkDrawing, ASlowDrawingSwitchesTheAutomaticRedrawOff) {
    sixClassNetwork(false);
    QAction* autoRedraw = main->menuItem(QStringLiteral("mnuViewAutoRedraw"));
    double now_s = 100;
    SetNetworkDrawingClock([&now_s] { return now_s; });
    const auto compute = unitOverlayHooks().computeNetworkLinks;
    for (const double took_s : {14.0, 16.0}) {
        autoRedraw->setChecked(true);
        unitOverlayHooks().computeNetworkLinks = [&](bool forced) {
            compute(forced);
            now_s += took_s;
        };
        DrawNetwork(NetworkDrawMode::All);
        EXPECT_EQ(autoRedraw->isChecked(), took_s < 15) << took_s;
    }
    unitOverlayHooks().computeNetworkLinks = compute;
    SetNetworkDrawingClock({});
}

TEST_F(NetworkDrawing, StopEndsTheDrawingAtItsNextProgressUpdate) {
    sixClassNetwork(false);
    double now_s = 0;
    SetNetworkDrawingClock([&now_s] { return now_s += 1.0; });   // every look is a second later
    const auto compute = unitOverlayHooks().computeNetworkLinks;
    unitOverlayHooks().computeNetworkLinks = [&](bool forced) {
        compute(forced);
        StopTask();
    };
    DrawNetwork(NetworkDrawMode::All);
    EXPECT_FALSE(TaskGoesOn());
    EXPECT_EQ(taskState().StatusText, TaskStoppedText());
    EXPECT_EQ(drawn(pairColumn(6), kProbeTop), underneath(pairColumn(6), kProbeTop));
    EXPECT_TRUE(label(1)->isHidden());
    unitOverlayHooks().computeNetworkLinks = compute;
    SetNetworkDrawingClock({});
}

TEST_F(NetworkDrawing, ShowNetworksInTheViewMenuDrawsThem) {
    sixClassNetwork(false);
    emit main->topMenu(3)->aboutToShow();   // the user opens the View menu
    QAction* lines = main->menuItem(QStringLiteral("mnuShowNet(2)"));
    ASSERT_TRUE(lines->isEnabled());
    lines->trigger();
    EXPECT_EQ(drawn(pairColumn(6), kProbeTop), kGreen);
    EXPECT_TRUE(label(1)->isHidden());

    main->menuItem(QStringLiteral("mnuShowNet(1)"))->trigger();
    EXPECT_EQ(drawn(pairColumn(6), kProbeTop), underneath(pairColumn(6), kProbeTop));
    EXPECT_FALSE(label(1)->isHidden());

    main->menuItem(QStringLiteral("mnuShowNet(0)"))->trigger();
    EXPECT_EQ(drawn(pairColumn(6), kProbeTop), kGreen);
    EXPECT_FALSE(label(1)->isHidden());
}

// A 3D picture through a stand-in projection: x from the longitude, y from
// the latitude lifted by the height.
TEST_F(NetworkDrawing, ThreeDPicturesGetMastsLinesAndNameBoxes) {
    sixClassNetwork(false);
    frmPic* view = LoadPictureFile(QString(), PicType::View3D);
    CopyCorners(*map, *view);
    view->Source = QStringLiteral("3D view");
    const Project3DFunction saved = unitOverlayHooks().project3D;
    const frmPic* mapWindow = map;
    // 0.01 pixels up per metre: ground (100 m) 1 pixel up, 2000 m 20 pixels.
    unitOverlayHooks().project3D = [mapWindow](const frmPic& w, float lon, float lat, float h, float& x, float& y) {
        if (w.Pictype != PicType::View3D) return false;
        if (!GeoToPicture(*mapWindow, lon, lat, x, y)) return false;
        y -= h * 0.01f;
        return true;
    };
    programSettings().views.NetHeight_m = 2000;
    terrain::state().mapHeader.hmin = 0;
    const QRgb back = qRgb(0, 200, 0);
    network::state().units[2].backColor = 0x00C800;   // mast, stick and box of unit 2
    DrawNetwork(NetworkDrawMode::All);
    const QImage& image = view->Picture1->image();
    const int x = pairColumn(1);
    // Unit 2's mast from its ground (100 m: row kLowerRow - 1) up to 2000 m
    // (row kLowerRow - 20, the end pixel), 3 pixels wide.
    for (int y = kLowerRow - 19; y <= kLowerRow - 1; ++y)
        for (int dx = -1; dx <= 1; ++dx) EXPECT_EQ(image.pixel(x + dx, y), back) << dx << "," << y;
    EXPECT_NE(image.pixel(x, kLowerRow + 1), back);   // the wide pen reaches one pixel below the ground
    // Pair 1's red line between the mast tops, 20 rows above the units.
    EXPECT_EQ(image.pixel(x, kProbeTop), kRed);
    EXPECT_EQ(image.pixel(x + 1, kProbeTop), kRed);
    // The stick from the mast top up to 2500 m (row kLowerRow - 25) over the
    // line, and the lowest row of the name box above it.
    EXPECT_EQ(image.pixel(x, kLowerRow - 22), back);
    EXPECT_EQ(image.pixel(x - 1, kLowerRow - 26), back);
    // No markers on the 3D picture.
    EXPECT_TRUE(view->Label4[1]->isHidden());
    unitOverlayHooks().project3D = saved;
}

TEST_F(NetworkDrawing, ThreeDPicturesPlaceTheNetworkWithTheirOwnView) {
    sixClassNetwork(false);
    frmPic* view = open3DPicture(QSize(480, 360));
    programSettings().views.NetHeight_m = 2000;
    network::UnitRecord& unit = network::state().units[2];
    unit.backColor = 0x00C800;
    DrawNetwork(NetworkDrawMode::All);
    // The mast of unit 2 runs from its ground to NetHeight as the picture's
    // own view projects them.
    float gx = 0, gy = 0, tx = 0, ty = 0;
    ASSERT_TRUE(views::ProjectGeoTo3DPicture(*view, unit.longitude_deg, unit.latitude_deg, unit.elevation_m, gx, gy));
    ASSERT_TRUE(views::ProjectGeoTo3DPicture(*view, unit.longitude_deg, unit.latitude_deg, 2000, tx, ty));
    EXPECT_LT(ty, gy - 10);   // the mast stands up
    const QImage& image = view->Picture1->image();
    for (double t : {0.25, 0.5, 0.75})
        EXPECT_EQ(image.pixel(RoundPixel(gx + t * (tx - gx)), RoundPixel(gy + t * (ty - gy))), qRgb(0, 200, 0)) << t;
    // Every class's colour shows among the lines between the mast tops.
    for (const QRgb colour : {kRed, kYellow, kGreen}) {
        bool found = false;
        for (int y = 0; y < image.height() && !found; ++y)
            for (int x = 0; x < image.width() && !found; ++x) found = image.pixel(x, y) == colour;
        EXPECT_TRUE(found) << std::hex << colour;
    }
}

} // namespace
