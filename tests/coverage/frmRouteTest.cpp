// The route window and the fox-hunt window as a user meets them: a map
// extracted from an SRTM tile that GDAL wrote and drawn as a 2D map picture,
// a network of three units, a track file written here, the real
// computation library. The route is drawn through the Tools menu and its
// keep question; the chart is read and stepped through with mouse and keys;
// closing is tried in every state. Screenshots go to VLT_SCREENSHOT_DIR
// when it is set.
#include "tests/pictures/RenderFixtures.h"

#include "app/SubsystemConnections.h"
#include "core/ReadableText.h"
#include "core/TaskControl.h"
#include "core/TaskControlForTests.h"
#include "core/NumberText.h"
#include "coverage/CoverageOptions.h"
#include "coverage/CoverageState.h"
#include "coverage/FoxHunt.h"
#include "coverage/RouteCoverage.h"
#include "coverage/RouteDrawing.h"
#include "coverage/frmFox.h"
#include "coverage/frmRoute.h"
#include "link/LinkState.h"
#include "link/frmLink.h"
#include "network/NetworkFiles.h"
#include "network/NetworkModel.h"
#include "pictures/MapPicture.h"
#include "pictures/PictureBox.h"
#include "pictures/PictureGeoRef.h"
#include "pictures/frmKeep.h"
#include "terrain/ElevationReaderCache.h"
#include "terrain/MapExtraction.h"
#include "terrain/SrtmTiles.h"
#include "terrain/TileFiles.h"
#include "tests/core/ModalDriver.h"
#include "tests/terrain/ElevationTiles.h"
#include "terrain/RawCellReaders.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QFile>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMdiArea>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QTimer>

#include <cmath>
#include <set>

using namespace coverage;

namespace {

// The tile spans latitude 45 to 46 and longitude 7 to 8. SetUp extracts its map around 45.5, 7.5,
// the middle of the tile, so the map stays clear of the tile's edges.
constexpr int kTileLat = 45, kTileLon = 7;
// Side of the square map in elevation cells and also in picture pixels. place() relies on the two
// being equal when it reads a cell at a pixel position.
constexpr int kSide = 200;
// Unit numbers count from 1. The unit lists of the route window start with unit 1 at index 0,
// those of the fox-hunt window have "None" at index 0, so there the index equals the unit number.
constexpr int kRepeater = 1, kCar = 2, kBase = 3;

// Smooth heights between 250 and 550 m: column 0 gives 400, since sin(0) is 0. The slopes make the
// level vary along the track, which the check for at least two colour classes needs.
int hills(int c, int r) { return int(400 + 150 * std::sin(c / 50.0) * std::cos(r / 60.0)); }

class RouteWindow : public rendertest::PictureWindowTest {
protected:
    QTemporaryDir tiles;
    frmPic* window = nullptr;
    QString track;
    // Taken when the fixture is built, before a test can replace the shower. TearDown puts it
    // back, because radioLinkShower() is shared by every frmRoute and would otherwise keep a
    // lambda whose captured locals are gone.
    std::function<void(QWidget*)> defaultShower = frmRoute::radioLinkShower();

    void SetUp() override {
        PictureWindowTest::SetUp();
        REQUIRE_TOOL("gdal_translate");
        // This has to come before the first WriteSetting, so that the settings written here and by
        // the windows land in the temporary folder.
        SetSettingsFilePath(dir.filePath(QStringLiteral("vlt.ini")));
        ConnectSubsystems(main);
        WriteSetting(QStringLiteral("SRTMinternet"), QStringLiteral("2"));
        WriteSetting(QStringLiteral("SRTMlocalPath"), tiles.path());
        WriteSetting(QStringLiteral("NotAskGray"), QStringLiteral("1"));
        programSettings().overlays.DrawObject = false;
        // Folder listings and open readers are kept between uses. They are dropped before the new
        // tile is written, so that the extraction sees this tile and not what an earlier test left
        // behind.
        terrain::ForgetTileFolderListings();
        terraintest::CloseElevationReaders();
        ASSERT_FALSE(
            terraintest::GdalSrtmTile(tiles.path(), kTileLat, kTileLon, terrain::kSrtm3Intervals, hills).isEmpty());
        terraintest::UseOnlySrtmLayer(tiles.path());
        const terrain::ExtractionResult extracted = terraintest::ExtractMapAt(45.5f, 7.5f, 20.0f, kSide);
        ASSERT_EQ(extracted.status, terrain::ExtractionStatus::Completed) << extracted.error.toStdString();
        terrain::state().SRTMuse = 0;
        // Code 0 means that no task is running. It is set before drawing and again afterwards,
        // because drawing is refused while another task holds the code.
        SetTaskCodeForTests(0);
        const pictures::MapDrawResult drawn = pictures::DrawMapPictureWithResult(nullptr);
        ASSERT_EQ(drawn.outcome, pictures::MapDrawOutcome::Drawn) << drawn.error.toStdString();
        window = drawn.window;
        SetTaskCodeForTests(0);
        // The menu items act on the current picture, so the new window is made the active one and
        // is also entered in the shared pictures state.
        if (QMdiArea* area = window->mdiArea()) area->setActiveSubWindow(window);
        pictures::state().CurrentPicture = window;

        network::state() = network::NetworkState{};
        // One net, three units and two systems. The tables are indexed from 1, so the loop below
        // runs from 1 to 3.
        network::ReDimNetwork(1, 3, 2);
        network::NetworkState& s = network::state();
        const char* names[] = {"Repeater", "Car", "Base"};
        for (int u = 1; u <= 3; ++u) {
            s.units[u].name.set(QString::fromLatin1(names[u - 1]));
            s.membership(1, u) = network::kMemberBit;
            // The car uses system 2, the repeater and the base use system 1.
            s.systemNumber(1, u) = std::int16_t(u == kCar ? 2 : 1);
        }
        s.nets[1].name.set(QStringLiteral("UHF"));
        s.nets[1].minFrequency_MHz = 430;
        s.nets[1].maxFrequency_MHz = 440;
        s.systems[1].antennaHeight_m = 25;
        // The two thresholds differ on purpose: -100 dBm here and -113 dBm for the car's system. A
        // readout that took the wrong end as the receiver would be 13 dB off.
        s.systems[1].rxThreshold_dBm = -100;
        s.systems[1].txPower_W = 0.5f;
        s.systems[2].antennaHeight_m = 1.5f;
        s.systems[2].rxThreshold_dBm = -113;
        s.systems[2].txPower_W = 0.5f;
        // The three places have x + y = 200, so they lie on one diagonal: the car to the
        // south-west, the repeater in the middle, the base to the north-east. The track runs along
        // the same diagonal, and the fox-hunt bearings of 45 and 225 degrees follow it.
        place(kRepeater, 100, 100);
        place(kCar, 30, 170);
        place(kBase, 170, 30);
        // Centre unit, mobile unit and net: the route window opens with this pair preselected.
        radiolink::state().linkPair = radiolink::LinkPair{kRepeater, kCar, 1};
        coverageState() = CoverageState{};
        routeState() = RouteState{};
        SetCoverageOption(0xFFFF, false);
        WriteSetting(QStringLiteral("RouteStep"), QStringLiteral("500"));
        // Written last, because the pixel positions are turned into coordinates through the map
        // window. The twelve records lie about 16 pixels apart in x and in y.
        track = writeTrack(QStringLiteral("drive.plt"), 10, 190, 190, 10, 12);
    }
    void TearDown() override {
        // The hooks are global and may hold a lambda that refers to a finished test's locals, so
        // they are cleared even when a test stopped halfway.
        routeJobHooks() = RouteJobHooks{};
        frmRoute::radioLinkShower() = defaultShower;
        network::state() = network::NetworkState{};
        terraintest::CloseElevationReaders();
        PictureWindowTest::TearDown();
        SetSettingsFilePath(QString());
    }
    // Puts a unit at a picture pixel with the ground height of the cell below it. The map window
    // must exist already, since its calibration supplies the coordinates.
    void place(int u, float x, float y) {
        float lon = 0, lat = 0;
        ASSERT_TRUE(PictureToGeo(*window, x, y, lon, lat));
        network::UnitRecord& unit = network::state().units[u];
        unit.longitude_deg = lon;
        unit.latitude_deg = lat;
        // Picture rows count downwards from the north and grid rows upwards from the south, hence
        // the flip: y = 170 reads row 200 - 1 - 170 = 29.
        unit.elevation_m = terrain::state().elevationGrid.raw(terrain::RawCellReaders::Key())(int(x), kSide - 1 - int(y));
        unit.flags = network::kUnitEnabled;
    }
    // A track file of `records` points from pixel (x0, y0) to (x1, y1).
    QString writeTrack(const QString& name, float x0, float y0, float x1, float y1, int records) const {
        QByteArray text = "OziExplorer Track Point File Version 2.1\r\nWGS 84\r\nAltitude is in Feet\r\n"
                          "Reserved 3\r\n0,2,255,drive,0,0,2,8421376\r\n" +
                          QByteArray::number(records) + "\r\n";
        for (int i = 0; i < records; ++i) {
            // Runs from 0 to 1 with both ends included; with 12 records the step is 1/11. At least
            // two records are needed, as one would divide 0 by 0.
            const float f = float(i) / float(records - 1);
            float lon = 0, lat = 0;
            PictureToGeo(*window, x0 + (x1 - x0) * f, y0 + (y1 - y0) * f, lon, lat);
            // Six decimals of a degree are about 0.1 m on the ground, far finer than a map pixel.
            // The field after the coordinates is 1 on the first record, where a new track section
            // begins, and 0 on the rest. The altitude is in feet, as the header says: 1312 ft is
            // about 400 m.
            text += QByteArray::number(lat, 'f', 6) + "," + QByteArray::number(lon, 'f', 6) + "," +
                    (i == 0 ? "1" : "0") + ",1312.0,40000.0,,\r\n";
        }
        const QString path = dir.filePath(name);
        testsupport::WriteFile(path, text);
        return path;
    }
    // Fills in what the route window needs before a job. The step is the largest distance in
    // metres between route points, so a small one makes a long route: 20 gives more than 600
    // points here.
    void fill(frmRoute& d, const QString& step = QStringLiteral("500")) {
        d.Text1->setText(track);
        d.Text2->setText(step);
        d.Check2->setChecked(true);
        d.Check5->setChecked(true);
    }
    void screenshot(QWidget* w, const QString& name) const {
        const QByteArray folder = qgetenv("VLT_SCREENSHOT_DIR");
        if (!folder.isEmpty()) w->grab().save(QDir(QString::fromLocal8Bit(folder)).filePath(name));
    }
    QAction* menuItem(const QString& text) const {
        // The text must match exactly, including the & that marks the shortcut letter: "&Route" is
        // found, "Route" is not. The result is null when no action matches.
        for (QAction* a : main->findChildren<QAction*>())
            if (a->text() == text) return a;
        return nullptr;
    }
    // Opening the menus brings their items' states up to date.
    void openMenusOf(QAction*) const {
        // The action passed in is not looked at. Every menu below the main window gets the signal,
        // so the item's state is refreshed whichever menu holds it.
        for (QMenu* menu : main->findChildren<QMenu*>()) emit menu->aboutToShow();
    }
};

TEST_F(RouteWindow, ANewUserDrawsARouteFromTheToolsMenuAndKeepsIt) {
    QAction* item = menuItem(QStringLiteral("&Route"));
    ASSERT_NE(item, nullptr);
    openMenusOf(item);
    ASSERT_TRUE(item->isEnabled());

    // Set at the end of the lambda below. trigger() returns after the window has closed, and a
    // flag still false then shows that the window never opened or that an assertion left the
    // lambda early.
    bool checked = false;
    // Must be arranged before trigger(), which blocks in the modal window; the lambda runs while
    // it is open.
    testsupport::WhenModal<frmRoute>([&](frmRoute* d) {
        EXPECT_EQ(d->windowTitle(), QStringLiteral("Route radio coverage"));
        EXPECT_EQ(d->Combo3->currentText().trimmed(), QStringLiteral("UHF"));
        fill(*d);
        screenshot(d, QStringLiteral("route-options.png"));
        d->Command1->click();
        ASSERT_TRUE(d->resultsShown());
        const std::vector<RoutePoint>& points = routeState().RoutePoints;
        ASSERT_GT(points.size(), 10u);
        EXPECT_EQ(d->readoutTexts()[0], QStringLiteral("Route: index=1"));
        EXPECT_TRUE(d->readoutTexts()[3].startsWith(QStringLiteral("Radio path=")));
        EXPECT_TRUE(d->readoutTexts()[6].startsWith(QStringLiteral("Rx level=")));

        // The map: each line piece takes the class of the point it leads to.
        const RouteThresholds t = RouteThresholdsOf(network::state().style);
        const PictureGeoRef geo = GeoRefOf(*window);
        int probed = 0;
        std::set<QRgb> classes;
        for (std::size_t i = 1; i < points.size(); ++i) {
            // A point that starts a run has no line leading to it, so there is nothing to probe
            // between it and the point before.
            if (points[i].runStart) continue;
            float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
            GeoToPicture(geo, points[i - 1].lon, points[i - 1].lat, x0, y0);
            GeoToPicture(geo, points[i].lon, points[i].lat, x1, y1);
            const QRgb expected = RouteQualityColour(RouteQualityOf(points[i].relLevel, t));
            // Probed three quarters of the way along, away from the joints where a neighbouring
            // piece of another colour may cover the pixel: from x = 20 to x = 24 the probe is at
            // 23.
            const QPoint at(int(std::lround(x0 + (x1 - x0) * 0.75)), int(std::lround(y0 + (y1 - y0) * 0.75)));
            EXPECT_EQ(window->Picture1->image().pixel(at), expected) << i;
            classes.insert(expected);
            ++probed;
        }
        // Without this the loop could pass by skipping every point.
        EXPECT_GT(probed, 10);
        // With a single class, a route drawn in one fixed colour would pass the pixel checks too.
        EXPECT_GE(classes.size(), 2u) << "the track should meet more than one class";

        // Copy: the chart as a bitmap, as wide as the window or 1.1 N.
        d->copyChart();
        const QImage copied = QGuiApplication::clipboard()->image();
        // The larger of two widths: 1001 points need ceil(1101.1) = 1102 pixels, which beats a 600
        // pixel window, while a short route fills the window.
        EXPECT_EQ(copied.width(),
                  std::max(d->contentsRect().width(), int(std::ceil(1.1 * double(points.size())))));
        screenshot(d, QStringLiteral("route-results.png"));
        screenshot(main, QStringLiteral("route-map.png"));
        checked = true;
        // The keep question follows from closing the route window, so its answer is arranged
        // before close(). Option 0 is the one that keeps the drawing.
        testsupport::WhenModal<frmKeep>([](frmKeep* keep) {
            EXPECT_EQ(keep->windowTitle(), QStringLiteral("Keep route in picture ?"));
            keep->Option1[0]->click();
            keep->Command1->click();
        });
        d->close();
    });
    item->trigger();
    EXPECT_TRUE(checked);
    EXPECT_FALSE(TaskGoesOn());
    // Kept in the picture: the route is part of the persistent picture.
    const std::vector<RoutePoint>& points = routeState().RoutePoints;
    // The points live in the shared route state, not in the window, and so are still there after
    // it has closed.
    ASSERT_FALSE(points.empty());
    EXPECT_EQ(ReadSetting(QStringLiteral("RouteFile"), QString()), track);
    EXPECT_EQ(ReadSetting(QStringLiteral("routeoutline"), QString()), QStringLiteral("1"));
}

TEST_F(RouteWindow, TheMenuItemsDoNothingWithoutAMapPicture) {
    // Over a 3D view both items stay offered but open nothing; over a
    // calibrated picture Fox hunt opens its window.
    const testsupport::CloseEveryModal closer;
    const QStringList& opened = closer.opened();
    // Just the type of the same window is changed; the menu items decide by it.
    window->Pictype = PicType::View3D;
    for (const QString& text : {QStringLiteral("&Route"), QStringLiteral("Fox hunt")}) {
        QAction* item = menuItem(text);
        ASSERT_NE(item, nullptr);
        openMenusOf(item);
        EXPECT_TRUE(item->isEnabled()) << text.toStdString();
        item->trigger();
        EXPECT_TRUE(opened.isEmpty()) << text.toStdString() << " opened " << opened.join(',').toStdString();
    }
    window->Pictype = PicType::Calibrated;
    QAction* fox = menuItem(QStringLiteral("Fox hunt"));
    openMenusOf(fox);
    EXPECT_TRUE(fox->isEnabled());
    fox->trigger();
    EXPECT_EQ(opened, QStringList{QStringLiteral("frmFox")});
}

TEST_F(RouteWindow, PointsAreSelectedByMouseAndArrowKeys) {
    frmRoute d(main);
    d.show();
    // The chart takes 1.1 pixels per point, so the short step is what makes it wider than the
    // window and brings up the scroll bar.
    fill(d, QStringLiteral("20"));
    d.ProcessJob(QString());
    ASSERT_TRUE(d.resultsShown());
    const int n = int(routeState().RoutePoints.size());
    ASSERT_GT(n, 600) << "enough points for a chart wider than the window";
    ASSERT_FALSE(d.HScroll1->isHidden());
    // At its maximum the scroll bar shows the right end of the chart: with a chart of 1100 pixels
    // in a window of 600, that is 500.
    EXPECT_EQ(d.HScroll1->maximum(), d.Picture1->ScaleWidth() - d.contentsRect().width());

    struct Case {
        int button, shift;
        // Position in the chart's own units, where point number i lies at x = i, not in pixels.
        double x;
        int index;
    };
    // Positions off the chart are held to the first or last point: -7 gives 1 and n + 30 gives n.
    // Halves round to the even number, so 10.5 gives 10 and 11.5 gives 12. With Shift the position
    // does not count: the left button goes to the first point and the right button to the last,
    // and the chart scrolls along.
    for (const Case c : {Case{1, 0, -7, 1}, Case{1, 0, n + 30.0, n}, Case{1, 0, 10.5, 10}, Case{1, 0, 11.5, 12},
                         Case{1, 1, 300, 1}, Case{2, 1, 300, n}}) {
        d.chartMouseDown(c.button, c.shift, c.x);
        EXPECT_EQ(d.selectedIndex(), c.index) << c.x;
        EXPECT_EQ(d.readoutTexts()[0], QStringLiteral("Route: index=") + QString::number(c.index));
        if (c.shift == 1) {
            EXPECT_EQ(d.HScroll1->value(), c.button == 1 ? d.HScroll1->minimum() : d.HScroll1->maximum());
        }
        const RoutePoint& p = routeState().RoutePoints[std::size_t(c.index - 1)];
        // The relative level is measured against the receiver's threshold, so a negative one means
        // too weak to receive and is shown in red.
        EXPECT_EQ(d.readoutRelativeRed(), p.relLevel < 0);
    }
    // Right on the last point keeps it; Left steps back; with Shift the
    // chart is centred on the point.
    d.keyDown(39, 0);
    EXPECT_EQ(d.selectedIndex(), n);
    d.keyDown(37, 0);
    EXPECT_EQ(d.selectedIndex(), n - 1);
    // Scrolled away to the start, so that the centring done by the next key is visible. A point
    // this near the end cannot reach the middle, so the bar stops at its maximum.
    d.HScroll1->setValue(0);
    d.keyDown(37, 1);
    EXPECT_EQ(d.selectedIndex(), n - 2);
    EXPECT_EQ(d.HScroll1->value(), d.HScroll1->maximum());
    // While the scroll bar has the focus it takes the arrows.
    QFocusEvent in(QEvent::FocusIn);
    QApplication::sendEvent(d.HScroll1, &in);
    d.keyDown(37, 0);
    EXPECT_EQ(d.selectedIndex(), n - 2);
    QFocusEvent out(QEvent::FocusOut);
    QApplication::sendEvent(d.HScroll1, &out);
    d.keyDown(37, 0);
    EXPECT_EQ(d.selectedIndex(), n - 3);
    // The mouse mapping goes through the chart's own scale.
    EXPECT_NEAR(d.chartScale().xOfPixel(d.chartScale().toPixel(42, 0).x()), 42, 1e-9);
    d.close();
}

TEST_F(RouteWindow, TheReadoutAgreesWithTheJobWhenTheCentreReceives) {
    frmRoute d(main);
    fill(d);
    // The second choice makes the centre unit the receiver and the route points the transmitter.
    d.Option2[1]->setChecked(true);
    d.ProcessJob(QString());
    ASSERT_TRUE(d.resultsShown());
    EXPECT_TRUE(coverageState().CentreReceives);
    d.chartMouseDown(1, 0, 3);
    // Selected points count from 1 and the vector from 0, so point 3 is element 2.
    const RoutePoint& p = routeState().RoutePoints[2];
    // The receiving end is the repeater: its threshold, not the car's.
    EXPECT_EQ(d.readoutTexts()[6], QStringLiteral("Rx level=") + FormatSigned(double(p.relLevel) - 100, QStringLiteral("0.0dBm")));
    EXPECT_TRUE(d.readoutTexts()[4].startsWith(QStringLiteral("Rx azimuth=")));
    EXPECT_TRUE(d.readoutTexts()[5].startsWith(QStringLiteral("Rx antenna gain=2.0dBi")));
    d.close();
}

TEST_F(RouteWindow, SwapAfterWorstCaseTakesTheOppositeFixedDirection) {
    frmRoute d(main);
    fill(d);
    d.Option2[2]->setChecked(true);
    d.ProcessJob(QString());
    ASSERT_TRUE(d.resultsShown());
    // In the worst-case choice the job settles the direction itself and leaves it in
    // CentreReceives. It is read before swap(), which turns it round.
    const bool centreReceived = coverageState().CentreReceives;
    d.chartMouseDown(1, 0, 4);
    d.swap();
    // Choice 0 has the centre transmitting and choice 1 has it receiving. If the worst case had
    // the centre receiving, the swap must end on choice 0, and the selected point stays the same.
    EXPECT_TRUE(d.Option2[centreReceived ? 0 : 1]->isChecked());
    EXPECT_EQ(coverageState().CoverageDirection, centreReceived ? 0 : 1);
    EXPECT_EQ(coverageState().CentreReceives, !centreReceived);
    EXPECT_EQ(d.selectedIndex(), 4);
    d.close();
}

TEST_F(RouteWindow, RadioLinkAndTheProfileLeaveTheSavedNetworkAsItWas) {
    const QString before = dir.filePath(QStringLiteral("before.net"));
    const QString after = dir.filePath(QStringLiteral("after.net"));
    network::state().systemExtras[1].antennaType = QStringLiteral("yagi.ant");
    // 10003 is no bearing in degrees: the base's unit number is carried on top of 10000. Such a
    // coded value and the antenna name must come through the radio link window unchanged.
    network::state().antennaAzimuth(1, kRepeater) = 10000 + kBase;
    ASSERT_TRUE(network::SaveNetwork(before));
    frmRoute d(main);
    fill(d);
    d.Option2[1]->setChecked(true);
    d.ProcessJob(QString());
    ASSERT_TRUE(d.resultsShown());
    int shown = 0;
    radiolink::LinkPair during{};
    // Takes the place of the usual shower and is called from radioLink(). It notes the link pair
    // while the window is up, because the pair is put back once it returns.
    frmRoute::radioLinkShower() = [&](QWidget* owner) {
        during = radiolink::state().linkPair;
        // The real window, closed by the user once it shows.
        auto* closer = new QTimer;
        closer->setInterval(20);
        QObject::connect(closer, &QTimer::timeout, [closer] {
            frmLink* w = frmLink::current();
            if (!w || !w->isVisible()) return;
            closer->stop();
            closer->deleteLater();
            w->close();
        });
        closer->start();
        ++shown;
        QEventLoop loop;
        frmLink* w = frmLink::instance(owner);
        // Waits for the window to be destroyed, not just closed, and is connected before show(),
        // so the signal cannot be missed.
        QObject::connect(w, &QObject::destroyed, &loop, &QEventLoop::quit);
        w->show();
        loop.exec();
    };
    d.chartMouseDown(1, 0, 5);
    d.radioLink();
    EXPECT_EQ(shown, 1);
    // The centre receives: the route point transmits, first in the window.
    EXPECT_EQ(during.CentreUnit, kCar);
    EXPECT_EQ(during.MobileUnit, kRepeater);
    EXPECT_EQ(radiolink::state().linkPair.CentreUnit, kRepeater);
    ASSERT_TRUE(network::SaveNetwork(after));
    QFile a(before), b(after);
    ASSERT_TRUE(a.open(QIODevice::ReadOnly));
    ASSERT_TRUE(b.open(QIODevice::ReadOnly));
    // Comparing the saved files byte by byte covers every value the network file holds, not just
    // those set above.
    EXPECT_EQ(a.readAll(), b.readAll());
    d.close();
}

TEST_F(RouteWindow, ClosingWithAndWithoutResults) {
    {
        frmRoute d(main);
        fill(d);
        d.ProcessJob(QString());
        ASSERT_TRUE(d.resultsShown());
        d.close();
        EXPECT_TRUE(d.offersKeep());   // the "route" keep question follows
    }
    {
        // Drawn on the visible image but not into the persistent one, so the two differ until
        // closing without results restores the visible image.
        window->Picture1->draw([](QPainter& p) { p.fillRect(0, 0, 10, 10, Qt::red); });
        frmRoute d(main);
        d.show();
        d.close();
        EXPECT_FALSE(TaskGoesOn());
        EXPECT_EQ(window->Picture1->image(), window->Picture1->persistentImage());
        EXPECT_TRUE(d.isHidden());
    }
}

TEST_F(RouteWindow, AClosesDuringTheJobStopsItAndASecondCloseClosesTheWindow) {
    struct Case {
        int closes;
        bool staysOpen;
    };
    // The first close during a job asks it to stop and leaves the window open; the second one
    // closes the window as well.
    for (const Case c : {Case{1, true}, Case{2, false}}) {
        frmRoute d(main);
        d.show();
        fill(d, QStringLiteral("5"));
        int yields = 0;
        // The job calls this hook whenever it lets events run, which stands for a user closing the
        // window in mid-job. The counter makes the closes happen at the first call alone.
        routeJobHooks().letEventsRun = [&] {
            if (++yields == 1)
                for (int k = 0; k < c.closes; ++k) d.close();
        };
        d.ProcessJob(QString());
        // The hook refers to locals of this loop pass, so it is cleared before they go out of
        // scope.
        routeJobHooks() = RouteJobHooks{};
        EXPECT_FALSE(TaskGoesOn());
        EXPECT_FALSE(d.resultsShown());
        EXPECT_EQ(d.windowState(), frmRoute::Closing);
        EXPECT_EQ(d.isVisible(), c.staysOpen) << c.closes;
        if (c.staysOpen) {
            d.close();   // the next request closes it at once
            EXPECT_FALSE(d.isVisible());
        }
    }
}

TEST_F(RouteWindow, BadChoicesAreHandledWithoutACrash) {
    // The link pair points beyond the tables of a smaller network.
    radiolink::state().linkPair = radiolink::LinkPair{9, 12, 7};
    coverageState().antennaView.file = QStringLiteral("nosuch.ant");
    frmRoute d(main);
    // Unit 9 does not exist, so the last unit, number 3, is chosen at index 2.
    EXPECT_EQ(d.Combo2[0]->currentIndex(), 2);
    // An antenna file that cannot be found falls back to the omnidirectional one.
    EXPECT_EQ(d.Combo1->currentText(), QStringLiteral("omni.ant"));
    EXPECT_TRUE(d.Text4->isHidden());
    // Same unit twice: no net list.
    d.Combo2[1]->setCurrentIndex(2);
    EXPECT_EQ(d.Combo3->count(), 0);
    d.Combo2[1]->setCurrentIndex(0);
    EXPECT_EQ(d.Combo3->currentText().trimmed(), QStringLiteral("UHF"));
    // Text in the step box: red, nothing stored (the step before stays); a
    // number out of range is clamped.
    const float stepBefore = d.maximumStep_m();
    d.Text2->setText(QStringLiteral("abc"));
    EXPECT_FLOAT_EQ(d.maximumStep_m(), stepBefore);
    d.Text2->setText(QStringLiteral("99999"));
    EXPECT_FLOAT_EQ(d.maximumStep_m(), 10000);
    // A unit not in any net with the other: "No common network".
    network::state().membership(1, kBase) = 0;
    d.Combo2[0]->setCurrentIndex(kRepeater - 1);
    d.Combo2[1]->setCurrentIndex(kBase - 1);
    EXPECT_EQ(d.Combo3->currentText(), QStringLiteral("No common network"));
    // Nets count from 1, so 0 stands for no net.
    EXPECT_EQ(d.netMap()[0], 0);
    testsupport::MessageCapture quiet{1};
    d.ProcessJob(QString());
    EXPECT_FALSE(d.resultsShown());
    // The options stay up after a refused job. isHidden() is asked because isVisible() is false
    // for each child of a window that was never shown.
    EXPECT_FALSE(d.Frame1->isHidden());
    d.close();
}

// ------------------------------------------------------------- fox hunt

class FoxWindow : public RouteWindow {
protected:
    void SetUp() override {
        RouteWindow::SetUp();
        // The rows are shared between openings of the window, so those of an earlier test are
        // cleared.
        FoxRows() = {};
        // On plain white the tint of a wedge is one exact colour that can be compared. The picture
        // keeps the size of the map, so the pixel positions of the units still hold.
        QImage white(kSide, kSide, QImage::Format_RGB32);
        white.fill(Qt::white);
        window->Picture1->setPicture(white);
        window->Pictype = PicType::Calibrated;
    }
    static void setRow(frmFox& d, int row, int unit, const QString& bearing, const QString& width, const QString& km) {
        const std::size_t k = std::size_t(row);
        // "None" sits at index 0, so the unit number is the index.
        d.Combo1[k]->setCurrentIndex(unit);
        d.Text1[k]->setText(bearing);
        d.Text2[k]->setText(width);
        d.Text3[k]->setText(km);
    }
};

TEST_F(FoxWindow, OverlappingBearingsAndTheRowsKeptForTheNextOpening) {
    bool drawn = false;
    testsupport::WhenModal<frmFox>([&](frmFox* d) {
        EXPECT_EQ(d->Combo1[0]->currentText(), QStringLiteral("None"));
        EXPECT_EQ(d->Text2[0]->text(), QStringLiteral("5"));
        // From the base at (170, 30) a bearing of 225 degrees points south-west, and from the car
        // at (30, 170) 45 degrees points north-east. Both centre lines pass through (100, 100),
        // where the repeater stands.
        setRow(*d, 0, kBase, QStringLiteral("225"), QStringLiteral("20"), QStringLiteral("30"));
        setRow(*d, 1, kCar, QStringLiteral("45"), QStringLiteral("20"), QStringLiteral("30"));
        setRow(*d, 2, kRepeater, QStringLiteral("abc"), QStringLiteral("10"), QStringLiteral("5"));
        d->Check1[2]->setChecked(false);
        // setRow() does not touch the tick boxes, so this tick comes from the window itself.
        EXPECT_TRUE(d->Check1[0]->isChecked());
        screenshot(d, QStringLiteral("fox-rows.png"));
        d->Command1->click();
        // Both wedges cross the repeater's place in the middle.
        EXPECT_EQ(window->Picture1->image().pixel(100, 100), qRgb(192, 255, 192));
        screenshot(main, QStringLiteral("fox-map.png"));
        drawn = true;
        testsupport::WhenModal<frmKeep>([](frmKeep* keep) {
            EXPECT_EQ(keep->windowTitle(), QStringLiteral("Keep bearings in picture ?"));
            keep->Option1[0]->click();
            keep->Command1->click();
        });
        d->close();
    });
    QAction* fox = menuItem(QStringLiteral("Fox hunt"));
    openMenusOf(fox);
    fox->trigger();
    EXPECT_TRUE(drawn);
    EXPECT_FALSE(TaskGoesOn());
    // Kept: the tint is in the picture itself now.
    EXPECT_EQ(window->Picture1->Picture().pixel(100, 100), qRgb(192, 255, 192));
    EXPECT_EQ(FoxRows()[0].unitCode, kBase);
    // An unticked row is stored as its unit number plus 10000: the repeater gives 10001, and the
    // untouched fourth row with no unit gives 10000. A ticked row stores the plain number, 3 for
    // the base.
    EXPECT_EQ(FoxRows()[2].unitCode, 10000 + kRepeater);
    EXPECT_EQ(FoxRows()[3].unitCode, 10000);

    // A second window built from the stored rows has to split the code again into unit and tick.
    frmFox again(main);
    EXPECT_EQ(again.Combo1[0]->currentIndex(), kBase);
    EXPECT_EQ(again.Text1[0]->text(), QStringLiteral("225"));
    EXPECT_TRUE(again.Check1[0]->isChecked());
    EXPECT_EQ(again.Combo1[2]->currentIndex(), kRepeater);
    EXPECT_FALSE(again.Check1[2]->isChecked());
    EXPECT_EQ(again.Combo1[3]->currentText(), QStringLiteral("None"));
    again.close();
    EXPECT_FALSE(again.drawn());   // nothing drawn: no question
}

TEST_F(FoxWindow, ARowWhoseUnitVanishedShowsNoneAndBadBoxesTurnRed) {
    // The row names unit 3, and the network is then cut down to two units before the window opens.
    // The whole row falls back to its defaults, so the distance reads 100 and not the stored 30.
    FoxRows()[0] = FoxRow{3, 10, 20, 30};
    network::ReDimNetwork(1, 2, 2);
    frmFox d(main);
    EXPECT_EQ(d.Combo1[0]->currentText(), QStringLiteral("None"));
    EXPECT_EQ(d.Text3[0]->text(), QStringLiteral("100"));
    // A bearing of 400 is beyond the full circle and is refused.
    d.Text1[1]->setText(QStringLiteral("400"));
    EXPECT_EQ(d.Text1[1]->palette().color(QPalette::Text), RefusedTextColour(d.Text1[1]));
    // Draw while another task runs does nothing.
    SetTaskCodeForTests(5);
    d.draw();
    EXPECT_FALSE(d.drawn());
    SetTaskCodeForTests(0);
    d.close();
}

} // namespace
