// 3D picture windows as the program uses them: each keeps the view it was
// drawn with through saving and reopening, the cursor cross lands on them
// through the program's own connection, and a new network resets the view.
#include "views/View3D.h"
#include "views/ViewConnections.h"

#include "coordinates/CoordinateState.h"
#include "core/Settings.h"
#include "mainwindow/frmMain.h"
#include "network/NetworkNeighbours.h"
#include "network/NewNetwork.h"
#include "pictures/CursorReadout.h"
#include "pictures/frmPic.h"
#include "pictures/NeighbourLinks.h"
#include "pictures/OpenPicture.h"
#include "pictures/PictureSaving.h"
#include "pictures/PictureState.h"
#include "tests/coordinates/CoordinateTestSupport.h"
#include "tests/network/NetworkTestSupport.h"
#include "tests/support/TestSupport.h"
#include "tests/views/PinholeCamera.h"

#include <QApplication>
#include <QImage>
#include <QMdiArea>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <optional>

using viewtest::Camera;
using viewtest::Shoot;

namespace {

// The view a 3D picture was drawn with, as the renderer stores it on the
// window: the map's corners and grid (W = w3, H = h3) and the view values.
struct DrawnView {
    float west, north, east, south;   // degrees
    float w3, h3;                     // last column and row index of the map's grid
    float size_km, hmoy_m;            // the map's north-south extent and mean elevation
    float amplx, phi, theta, disto, aper, ofx, ofy;
    int width_px, height_px;
};

// Where the pinhole camera of `v` puts a point: the eye aper x disto cells
// from the map's centre post, focal length aper x 1000 pixels, heights
// H / (size x 1000) cells per metre times amplx.
std::optional<QPointF> expectedPixel(const DrawnView& v, float lon, float lat, float height_m) {
    const Camera cam = viewtest::CameraOf(v);
    const double column = v.w3 * (double(lon) - v.west) / (double(v.east) - v.west);
    const double row = v.h3 * (double(lat) - v.south) / (double(v.north) - v.south);
    const double cellsPerMetre = v.amplx * v.h3 / (double(v.size_km) * 1000.0);
    return Shoot(cam, column - std::nearbyint(v.w3 / 2.0), row - std::nearbyint(v.h3 / 2.0),
                 (height_m - v.hmoy_m) * cellsPerMetre);
}

// Two maps that overlap around 7.4 E, 45.25 N, seen from two directions.
const DrawnView kAlps{7, 45.5f, 8, 45, 200, 150, 10, 300, 1, 40, 10, 850, 1, 320, 240, 640, 480};
const DrawnView kValley{7.2f, 45.4f, 7.6f, 45.1f, 512, 401, 40, 1200, 3, 65, 250, 600, 2, 400, 300, 800, 600};

class PicturesWithViews : public CoordinateTest {
protected:
    void SetUp() override {
        CoordinateTest::SetUp();
        savedViews = views::state();
        savedNetworkHooks = network::neighbours();
        QLocale::setDefault(QLocale::c());
        main = std::make_unique<frmMain>();
        main->show();
        pictures::state().CurrentPicture = nullptr;
        views::ConnectViewsToProgram();
        // The map in memory: neither picture's map, flat at 500 m.
        installMap(7.3f, 45.3f, 7.5f, 45.2f, 41, 21, [](int, int) { return std::int16_t(500); });
    }
    void TearDown() override {
        main.reset();
        QApplication::processEvents();
        views::state() = savedViews;
        views::neighbours() = views::ViewNeighbours{};
        network::neighbours() = savedNetworkHooks;
        CoordinateTest::TearDown();
    }

    // A new 3D picture window holding the view it was drawn with.
    frmPic* drawnPicture(const DrawnView& v) {
        frmPic* w = pictures::LoadPictureFile(QString(), PicType::View3D);
        EXPECT_NE(w, nullptr);
        if (!w) return nullptr;
        QImage image(v.width_px, v.height_px, QImage::Format_RGB32);
        image.fill(qRgb(128, 128, 128));
        w->Picture1->setAutoSize(true);
        w->Picture1->setPicture(image);
        w->Picture1->setAutoSize(false);
        w->Source = QStringLiteral("3D picture");
        w->lon1 = w->lon4 = v.west;
        w->lon2 = w->lon3 = v.east;
        w->lat1 = w->lat2 = v.north;
        w->lat3 = w->lat4 = v.south;
        w->amplx = v.amplx, w->phi = v.phi, w->theta = v.theta, w->disto = v.disto, w->aper = v.aper;
        w->size = v.size_km, w->ofx = v.ofx, w->ofy = v.ofy;
        w->w3 = v.w3, w->h3 = v.h3, w->q3 = v.amplx / v.size_km * v.h3 / 1000, w->hmoy = v.hmoy_m;
        return w;
    }

    // The picture file and a .dat side file of the given lines.
    QString pictureWithSideFile(const QString& name, const QStringList& datLines) {
        const QString file = dir.filePath(name + QStringLiteral(".bmp"));
        QImage image(64, 48, QImage::Format_RGB32);
        image.fill(Qt::gray);
        EXPECT_TRUE(image.save(file));
        testsupport::WriteFile(dir.filePath(name + QStringLiteral(".dat")),
                               (datLines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")).toLatin1());
        return file;
    }

    // The cursor cross of a 3D picture: Line1 from the top down to the cursor.
    static void expectCrossAt(const frmPic* w, const QPointF& expected) {
        EXPECT_TRUE(w->Line1.Visible());
        EXPECT_FALSE(w->Line2.Visible());
        EXPECT_EQ(w->Line1.Y1(), 0);
        EXPECT_LE(std::abs(w->Line1.X1() - expected.x()), 0.505) << expected.x();
        EXPECT_LE(std::abs(w->Line1.X2() - expected.x()), 0.505) << expected.x();
        EXPECT_LE(std::abs(w->Line1.Y2() - expected.y()), 0.505) << expected.y();
    }

    QTemporaryDir dir;
    std::unique_ptr<frmMain> main;
    views::ViewState savedViews;
    network::Neighbours savedNetworkHooks;
    testsupport::MessageCapture messages{7};
};

TEST_F(PicturesWithViews, TwoViewsFromDifferentMapsKeepTheirOwnViewWhenSavedAndReopened) {
    const QString alpsFile = dir.filePath(QStringLiteral("alps3d.bmp"));
    const QString valleyFile = dir.filePath(QStringLiteral("valley3d.bmp"));
    const float places[][3] = {{7.4f, 45.25f, 500}, {7.3f, 45.35f, 2200}, {7.55f, 45.15f, 0}};

    // Drawn, projected and saved.
    std::vector<QPointF> before;
    for (const auto& [view, file] : {std::pair{kAlps, alpsFile}, std::pair{kValley, valleyFile}}) {
        frmPic* w = drawnPicture(view);
        ASSERT_NE(w, nullptr);
        for (const auto& p : places) {
            float x = -1, y = -1;
            ASSERT_TRUE(views::ProjectGeoTo3DPicture(*w, p[0], p[1], p[2], x, y));
            before.emplace_back(x, y);
        }
        ASSERT_EQ(pictures::SavePictureFileWithStatus(w, file, false), pictures::SaveStatus::Saved);
        w->close();
        QApplication::processEvents();
    }

    // Reopened over another map in memory, each projects as its own camera.
    installMap(6, 46, 6.5f, 45.8f, 301, 97, [](int c, int r) { return std::int16_t(c + r); });
    std::vector<QPointF> after;
    std::vector<frmPic*> reopened;
    for (const auto& [view, file] : {std::pair{kAlps, alpsFile}, std::pair{kValley, valleyFile}}) {
        frmPic* w = pictures::LoadPictureFile(file, 2);
        ASSERT_NE(w, nullptr);
        ASSERT_EQ(w->Pictype, PicType::View3D);
        reopened.push_back(w);
        for (const auto& p : places) {
            SCOPED_TRACE(testing::Message() << file.toStdString() << " " << p[0] << " " << p[1] << " " << p[2]);
            const std::optional<QPointF> expected = expectedPixel(view, p[0], p[1], p[2]);
            ASSERT_TRUE(expected.has_value());
            float x = -1, y = -1;
            ASSERT_TRUE(views::ProjectGeoTo3DPicture(*w, p[0], p[1], p[2], x, y));
            EXPECT_LE(std::abs(x - expected->x()), 0.505);
            EXPECT_LE(std::abs(y - expected->y()), 0.505);
            after.emplace_back(x, y);
        }
    }
    EXPECT_EQ(after, before);
    // The two pictures really differ: the same place lands elsewhere.
    EXPECT_NE(after[0], after[3]);
    EXPECT_TRUE(messages.messages().empty());

    // The cursor cross on both reopened pictures, at the elevation of the
    // map in memory under the cursor.
    installMap(7.3f, 45.3f, 7.5f, 45.2f, 41, 21, [](int, int) { return std::int16_t(500); });
    ShowCursorPosition(7.4f, 45.25f);
    ASSERT_EQ(coordinateState().CursorElevation, 500.0f);
    expectCrossAt(reopened[0], *expectedPixel(kAlps, 7.4f, 45.25f, 500));
    expectCrossAt(reopened[1], *expectedPixel(kValley, 7.4f, 45.25f, 500));

    // West of the valley's map the cross leaves that picture alone.
    ShowCursorPosition(7.1f, 45.25f);
    EXPECT_TRUE(reopened[0]->Line1.Visible());
    EXPECT_FALSE(reopened[1]->Line1.Visible());
}

TEST_F(PicturesWithViews, CursorCrossOnAFreshlyDrawnPictureAndNotBehindTheEye) {
    // Looking 40 degrees from straight down, the eye 200 cells from the
    // centre stands about 150 cells (10 km) above it: ground higher than the
    // eye lies behind it.
    DrawnView level = kAlps;
    level.theta = 0;
    level.disto = 200;
    frmPic* w = drawnPicture(level);
    ASSERT_NE(w, nullptr);
    installMap(7, 45.5f, 8, 45, 21, 11, [](int c, int) { return std::int16_t(c < 10 ? 400 : 30000); });
    ShowCursorPosition(7.25f, 45.25f);   // column 5: 400 m
    expectCrossAt(w, *expectedPixel(level, 7.25f, 45.25f, 400));
    ASSERT_FALSE(expectedPixel(level, 7.75f, 45.25f, 30000).has_value());
    ShowCursorPosition(7.75f, 45.25f);   // column 15: 30 km up, above and behind the eye
    EXPECT_FALSE(w->Line1.Visible());
    EXPECT_FALSE(w->Line2.Visible());
}

// The side file of a 3D picture whose view lines are missing or unusable.
struct BadSideFileCase {
    const char* name;
    QStringList viewLines;   // amplx, phi, theta, disto, aper, size, ofx, ofy, w3, h3, q3, hmoy
};

TEST_F(PicturesWithViews, UnusableViewValuesInTheSideFileProjectNothing) {
    const QStringList head{QStringLiteral("3"),        QStringLiteral("7,45.5"), QStringLiteral("8,45.5"),
                           QStringLiteral("8,45"),     QStringLiteral("7,45"),   QStringLiteral("3D picture")};
    const auto lines = [](const char* w3, const char* h3, const char* disto) {
        return QStringList{"1", "40", "10", disto, "1", "10", "320", "240", w3, h3, "0.015", "300"};
    };
    const BadSideFileCase cases[] = {
        {"good", lines("200", "150", "850")},
        {"w3 text", lines("abc", "150", "850")},
        {"h3 text", lines("200", "x", "850")},
        {"w3 0", lines("0", "150", "850")},
        {"h3 0", lines("200", "0", "850")},
        {"disto 0", lines("200", "150", "0")},
        {"disto text", lines("200", "150", "far")},
        {"no view lines", {}},
        {"view cut after ofy", lines("200", "150", "850").mid(0, 8)},
    };
    int n = 0;
    for (const BadSideFileCase& c : cases) {
        SCOPED_TRACE(c.name);
        const QString file = pictureWithSideFile(QStringLiteral("view%1").arg(++n), head + c.viewLines);
        frmPic* w = pictures::LoadPictureFile(file, 2);
        ASSERT_NE(w, nullptr);
        ASSERT_EQ(w->Pictype, PicType::View3D);
        const bool usable = QLatin1String(c.name) == QLatin1String("good");
        float x = -5, y = -6;
        EXPECT_EQ(views::ProjectGeoTo3DPicture(*w, 7.4f, 45.25f, 500, x, y), usable);
        if (!usable) {
            EXPECT_EQ(QPointF(x, y), QPointF(-5, -6));
        }
        w->Line1.setVisible(true);
        ShowCursorPosition(7.4f, 45.25f);
        EXPECT_EQ(w->Line1.Visible(), usable);
        EXPECT_FALSE(w->Line2.Visible());
        w->close();
        QApplication::processEvents();
    }
    EXPECT_TRUE(messages.messages().empty());
}

// ---- A new network -----------------------------------------------------------

class NewNetworkView : public networktest::FreshNetwork {
protected:
    void SetUp() override {
        FreshNetwork::SetUp();
        savedViews = views::state();
        savedDir = QDir::currentPath();
        savedCursorHooks = cursorReadoutHooks();
    }
    void TearDown() override {
        QDir::setCurrent(savedDir);
        views::state() = savedViews;
        views::neighbours() = views::ViewNeighbours{};
        cursorReadoutHooks() = savedCursorHooks;
        FreshNetwork::TearDown();
    }
    views::ViewState savedViews;
    QString savedDir;
    CursorReadoutHooks savedCursorHooks;
};

TEST_F(NewNetworkView, ANewNetworkResetsTheViewForTheMainWindowsArea) {
    views::ConnectViewsToProgram();
    pictures::neighbourLinks().mapAreaPixels = [] { return QSize(801, 500); };
    views::state().View3DParameters = {7, 80, 300, 2500, 4, 900, 3, 4, 1000, 900, 1234};

    network::NewNetwork(false);   // as at start-up: a 514 x 514 grid

    const views::ViewParameters& v = views::state().View3DParameters;
    EXPECT_EQ(v.amplx, 1);
    EXPECT_EQ(v.phi, 40);
    EXPECT_EQ(v.theta, 10);
    EXPECT_EQ(v.disto, 850);
    EXPECT_EQ(v.aper, 1);
    EXPECT_EQ(v.size, 10);
    EXPECT_EQ(v.PictureWidth, 801);
    EXPECT_EQ(v.PictureHeight, 500);
    EXPECT_EQ(v.ofx, 400.5f);
    EXPECT_EQ(v.ofy, 250);
    EXPECT_EQ(v.hmoy, 1234);   // kept
    // The terms follow the new grid: W = H = 513, centre post 256 (half to even).
    EXPECT_EQ(views::state().terms.cc, 256);
    EXPECT_EQ(views::state().terms.cr, 256);
    // 513 rows over 10 km: 0.0513 cells per metre.
    EXPECT_FLOAT_EQ(views::state().terms.q3, 0.0513f);
}

} // namespace
