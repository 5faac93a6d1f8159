// A new user's first session with the program, from a fresh home folder to a
// second start that finds the work back: a new network, two units placed
// through the unit window, a map extracted from SRTM tiles, a radio link, a
// polar and a combined coverage, a route, the best sites, a 3D view,
// contours and a UTM grid, everything saved, the program ended and started
// again.
//
// The test runs itself again under a virtual X server (xvfb-run, Qt's xcb
// platform), so the windows are real top-level windows on a screen. Every
// step goes through the menu (the main window's command of the item) and
// the dialogs it opens, answered on their controls by timers that wait for
// them to be the modal window. After each main step the whole screen is
// saved to VLT_SCREENSHOT_DIR when that is set.
#include "coverage/frmBestSites.h"
#include "coverage/frmCombine.h"
#include "coverage/frmCoverage.h"
#include "coverage/frmRoute.h"
#include "coverage/RouteCoverage.h"
#include "link/frmData.h"
#include "link/frmLink.h"
#include "mainwindow/frmSaveNet.h"
#include "network/frmNet.h"
#include "network/frmNewNet.h"
#include "network/frmUnit.h"
#include "coordinates/frmDMS.h"
#include "overlays/frmContour.h"
#include "overlays/frmDrawGrid.h"
#include "pictures/frmKeep.h"
#include "pictures/frmPic.h"
#include "pictures/frmPicPro.h"
#include "pictures/frmPng.h"
#include "pictures/PictureWindows.h"
#include "terrain/frmMapPro.h"
#include "terrain/MapRecords.h"
#include "views/frm3Dpic.h"

#include "core/UserMessages.h"
#include "tests/app/ProgramRun.h"
#include "tests/core/AnswerFileDialog.h"
#include "tests/core/ModalDriver.h"
#include "tests/terrain/ElevationTiles.h"
#include "terrain/RawCellReaders.h"

#include <QComboBox>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QGuiApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QCheckBox>
#include <QScreen>
#include <QSet>
#include <QThread>
#include <QTimer>

#include <cmath>
#include <cstdio>
#include <functional>

using programrun::ProgramRun;

namespace {

constexpr const char* kUnderXMarker = "VLT_SESSION_UNDER_X";

// The map: 8 km by 6 km around 45.5 N, 73.5 W, inside tile N45W074.
constexpr double kMapLon = -73.5, kMapLat = 45.5;
constexpr int kMapColumns = 360, kMapRows = 270;
constexpr double kMapSize_km = 6;

struct Site {
    const char* name;
    double lon, lat;
};
const Site kSites[] = {{"Hilltop", -73.520, 45.505}, {"Valley", -73.475, 45.492}};

// Elevations of tile N45W074 at 3 arc-seconds: a 300 m hill west of the
// centre over a plain that rises to the north, and a ridge between the two
// units.
int terrainAt(int column, int row) {
    const double lon = -74.0 + column / 1200.0, lat = 46.0 - row / 1200.0;
    const double dxHill = (lon - kSites[0].lon) * 1000, dyHill = (lat - kSites[0].lat) * 1400;
    const double dxRidge = (lon + 73.497) * 1000;
    const double hill = 300 * std::exp(-(dxHill * dxHill + dyHill * dyHill) / 120.0);
    const double ridge = 120 * std::exp(-dxRidge * dxRidge / 10.0);
    return int(60 + (lat - 45.45) * 2000 + hill + ridge);
}

void pump(int ms = 50) {
    QDeadlineTimer until(ms);
    do {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    } while (!until.hasExpired());
}

// Pixels where two pictures of the same size differ.
int changedPixels(const QImage& before, const QImage& after) {
    if (before.size() != after.size()) return -1;
    const QImage a = before.convertToFormat(QImage::Format_RGB32), b = after.convertToFormat(QImage::Format_RGB32);
    int n = 0;
    for (int y = 0; y < a.height(); ++y) {
        const QRgb* pa = reinterpret_cast<const QRgb*>(a.constScanLine(y));
        const QRgb* pb = reinterpret_cast<const QRgb*>(b.constScanLine(y));
        for (int x = 0; x < a.width(); ++x) n += (pa[x] & 0xFFFFFF) != (pb[x] & 0xFFFFFF) ? 1 : 0;
    }
    return n;
}

int distinctColours(const QImage& image) {
    const QImage a = image.convertToFormat(QImage::Format_RGB32);
    QSet<QRgb> colours;
    for (int y = 0; y < a.height(); y += 2)
        for (int x = 0; x < a.width(); x += 2) colours.insert(a.pixel(x, y) & 0xFFFFFF);
    return int(colours.size());
}

class NewUserSession : public ProgramRun {
protected:
    void SetUp() override {
        ProgramRun::SetUp();
        ASSERT_TRUE(tiles.isValid() && temp.isValid());
        savedTmp = qgetenv("TMPDIR");
        qputenv("TMPDIR", QFile::encodeName(temp.path()));
        // Whatever stays open at a moment a step does not expect: the keep
        // question keeps the plot, a file dialog takes a name in the work
        // folder.
        helper.setInterval(20);
        QObject::connect(&helper, &QTimer::timeout, [this] { answerStandingQuestions(); });
        helper.start();
    }
    void TearDown() override {
        helper.stop();
        ProgramRun::TearDown();
        if (savedTmp.isNull()) qunsetenv("TMPDIR");
        else qputenv("TMPDIR", savedTmp);
    }

    void answerStandingQuestions() {
        reportWhenStuck();
        QWidget* modal = QApplication::activeModalWidget();
        if (auto* keep = qobject_cast<frmKeep*>(modal)) {
            keep->Option1[0]->click();   // keep in the picture
            keep->Command1->click();
            ++keepQuestions;
        } else if (auto* png = qobject_cast<frmPng*>(modal)) {
            png->Command1->click();   // the PNG options as offered
        } else if (auto* save = qobject_cast<frmSaveNet*>(modal); save && exiting) {
            save->Command1->click();   // the closing program's save question: Yes
        } else if (auto* files = qobject_cast<QFileDialog*>(modal); files && fileDialogs) {
            QString name = nextSaveName.isEmpty() ? QFileInfo(files->selectedFiles().value(0)).fileName() : nextSaveName;
            nextSaveName.clear();
            if (name.isEmpty() || name.contains(QLatin1Char('*')))
                name = QStringLiteral("picture%1.").arg(savedNames.size() + 1) + files->defaultSuffix();
            const QString path = work.filePath(name);
            savedNames << path;
            testsupport::AnswerFileDialog(files, path);
        }
    }

    // Runs the menu command (as its item would) with `fill` answering the
    // dialog of type T it opens. The dialog is looked for until it is the
    // modal window, so a loaded machine only makes the step slower.
    template <class T>
    bool drive(const QString& name, int index, std::function<void(T*)> fill) {
        bool reached = false;
        testsupport::WhenModal<T>(
            [&reached, fill, name](T* d) {
                reached = true;
                fill(d);
                // A dialog left open would hold the session for good.
                if (d->isVisible()) {
                    ADD_FAILURE() << name.toStdString() << ": " << T::staticMetaObject.className()
                                  << " stayed open";
                    d->close();
                }
            },
            30000);
        EXPECT_TRUE(main()->runCommand(name, index)) << name.toStdString() << " refused";
        pump(100);
        EXPECT_TRUE(reached) << name.toStdString() << "(" << index << ") did not show "
                             << T::staticMetaObject.className();
        return reached;
    }

    frmMain* main() const { return MainForm(); }

    // The picture window of the elevation map (the first north-up map).
    frmPic* mapPicture() const {
        for (frmPic* w : pictures::PictureWindows())
            if (w->Pictype == PicType::NorthUpMap && w->windowTitle() != QLatin1String("World Map")) return w;
        return nullptr;
    }
    void activate(frmPic* w) const {
        if (!w) return;
        if (auto* area = main()->findChild<QMdiArea*>())
            for (QMdiSubWindow* sub : area->subWindowList())
                if (sub == w || sub->widget() == w) area->setActiveSubWindow(sub);
        pump(50);
    }

    // Names the step in the log, with the time the session has taken so far.
    void step(const char* name) {
        std::fprintf(stderr, "[session %6.1f s] %s\n", clock.elapsed() / 1000.0, name);
        stepClock.start();
        stuckReported = false;
    }

    // A step that takes far longer than it should: what is on the screen,
    // for the log (and the screenshot folder), once per step.
    void reportWhenStuck() {
        if (stuckReported || !stepClock.isValid() || stepClock.elapsed() < 45000) return;
        stuckReported = true;
        QString windows;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->isVisible()) windows += QStringLiteral(" %1 \"%2\";").arg(QLatin1String(w->metaObject()->className()), w->windowTitle());
        QWidget* modal = QApplication::activeModalWidget();
        std::fprintf(stderr, "[session] the step is slow; modal window: %s; windows:%s%s\n",
                     modal ? modal->metaObject()->className() : "none", qPrintable(windows), qPrintable(messageList()));
        const QString folder = qEnvironmentVariable("VLT_SCREENSHOT_DIR");
        if (!folder.isEmpty()) QGuiApplication::primaryScreen()->grabWindow(0).save(folder + QStringLiteral("/slow-step.png"));
    }

    void screenshot(const QString& name) {
        pump(150);
        const QString folder = qEnvironmentVariable("VLT_SCREENSHOT_DIR");
        if (folder.isEmpty()) return;
        QDir().mkpath(folder);
        const QPixmap shot = QGuiApplication::primaryScreen()->grabWindow(0);
        EXPECT_TRUE(shot.save(folder + QLatin1Char('/') + name)) << name.toStdString();
    }

    QString messageList() const {
        QString all;
        for (const auto& m : answers->messages()) all += QStringLiteral("\n  - ") + m.text;
        return all;
    }

    void session();

    QTemporaryDir tiles;   // the user's elevation data folder
    QTemporaryDir temp;
    QByteArray savedTmp;
    QTimer helper;
    QElapsedTimer clock;
    QElapsedTimer stepClock;
    bool stuckReported = false;
    int keepQuestions = 0;
    bool fileDialogs = false;
    bool exiting = false;
    QString nextSaveName;   // the name the user types in the next save dialog
    QStringList savedNames;
    std::unique_ptr<testsupport::MessageCapture> answers;
};

TEST_F(NewUserSession, FromAFreshHomeToEverythingFoundBackAfterARestart) {
    REQUIRE_TOOL(QStringLiteral("xvfb-run"));
    REQUIRE_TOOL(QStringLiteral("gdal_translate"));
    if (!qEnvironmentVariableIsSet(kUnderXMarker)) {
        // The session itself runs in a child under a virtual X server.
        const testsupport::XRunResult run = testsupport::RunSelfUnderXvfb(
            QStringLiteral("NewUserSession.FromAFreshHomeToEverythingFoundBackAfterARestart"), kUnderXMarker,
            work.path(), 170000, QStringLiteral("-screen 0 1280x960x24"));
        ASSERT_TRUE(run.ended) << "the session did not end in time\n" << run.output.toStdString();
        EXPECT_TRUE(run.passedOneTest()) << run.output.toStdString();
        return;
    }
    session();
}

// The session, step by step; each step checks what it produced, not only
// that its command ran.
void NewUserSession::session() {
    clock.start();
    answers = std::make_unique<testsupport::MessageCapture>(MsgResult::Yes);
    const QString tile = terraintest::GdalSrtmTile(tiles.path(), 45, -74, 1200, terrainAt);
    ASSERT_FALSE(tile.isEmpty()) << "gdal_translate wrote no tile";

    step("1. A fresh home: no settings yet; the program starts");
    // 1. A fresh home: no settings yet; the program starts.
    ASSERT_FALSE(userSettingsFileExists());
    ASSERT_TRUE(Main(QString())) << messageList().toStdString();
    ASSERT_NE(main(), nullptr);
    main()->resize(1200, 880);
    main()->show();
    pump(200);
    EXPECT_TRUE(main()->isVisible());
    screenshot(QStringLiteral("01-started.png"));

    step("2. File > New networks: one net, ten units, ten radio systems");
    // 2. File > New networks: one net, ten units, ten radio systems.
    ASSERT_TRUE(drive<frmNewNet>(QStringLiteral("mnuFileNewNet"), -1, [this](frmNewNet* d) {
        d->Text1->setText(QStringLiteral("1"));
        d->Text2->setText(QStringLiteral("10"));   // the fewest the dialog takes
        d->Text3->setText(QStringLiteral("10"));   // the fewest the dialog takes
        screenshot(QStringLiteral("02-new-network.png"));
        d->Command1->click();
    }));
    const network::NetworkState& nw = network::state();
    EXPECT_EQ(nw.units.count(), 10);
    EXPECT_EQ(nw.nets.count(), 1);
    EXPECT_EQ(nw.systems.count(), 10);
    const QString firstProject = nw.ProjectFile;
    EXPECT_FALSE(firstProject.isEmpty());

    step("3. Units placed through File > Unit properties");
    // 3. Units placed through File > Unit properties: a name and the
    // coordinates typed in the coordinate entry dialog.
    drive<frmUnit>(QStringLiteral("mnuFileUnit"), -1, [this](frmUnit* d) {
        for (int u = 0; u < 2; ++u) {
            d->List1->setCurrentRow(u);
            d->Text1->setText(QString::fromLatin1(kSites[u].name));
            testsupport::WhenModal<frmDMS>([u](frmDMS* dms) {
                dms->Text3[0]->setText(QString::number(kSites[u].lon, 'f', 4));
                dms->Text3[1]->setText(QString::number(kSites[u].lat, 'f', 4));
                dms->Command3->click();
            });
            d->Command4->click();
        }
        screenshot(QStringLiteral("03-units.png"));
        d->Command2->click();
    });
    for (int u = 1; u <= 2; ++u) {
        EXPECT_EQ(nw.units[u].name.trimmed(), QString::fromLatin1(kSites[u - 1].name));
        EXPECT_NEAR(nw.units[u].longitude_deg, kSites[u - 1].lon, 1e-4);
        EXPECT_NEAR(nw.units[u].latitude_deg, kSites[u - 1].lat, 1e-4);
    }

    step("4. File > Networks properties: the net on 450 MHz, both units members");
    // 4. File > Networks properties: the net on 450 MHz, both units members.
    drive<frmNet>(QStringLiteral("mnuFileNet"), -1, [this](frmNet* d) {
        d->Text1->setText(QStringLiteral("Session net"));
        d->Text2->setText(QStringLiteral("450"));
        d->Text3->setText(QStringLiteral("450"));
        d->Command4[frmNet::kMembership]->click();
        for (int row = 0; row < 2; ++row) {
            d->List2->setCurrentRow(row);
            if (QListWidgetItem* item = d->List2->item(row)) item->setCheckState(Qt::Checked);
            d->Combo3->setCurrentIndex(0);
        }
        screenshot(QStringLiteral("03b-net-members.png"));
        d->Command1->click();
    });
    EXPECT_EQ(nw.nets[1].name.trimmed(), QStringLiteral("Session net"));
    EXPECT_NE(nw.membership(1, 1) & network::kMemberBit, 0);
    EXPECT_NE(nw.membership(1, 2) & network::kMemberBit, 0);

    step("5. File > Map properties: a map extracted from the SRTM tile");
    // 5. File > Map properties: the SRTM layer on the tile folder, a small
    // map around the units, Extract.
    ASSERT_TRUE(main()->runCommand(QStringLiteral("mnuFileMap")));
    pump(100);
    terrain::frmMapPro* mapDialog = terrain::frmMapPro::current();
    ASSERT_NE(mapDialog, nullptr);
    EXPECT_TRUE(mapDialog->isVisible());
    mapDialog->Text1->setText(QString::number(kMapLon));
    mapDialog->Text2->setText(QString::number(kMapLat));
    mapDialog->Text3->setText(QString::number(kMapColumns));
    mapDialog->Text4->setText(QString::number(kMapRows));
    mapDialog->Text6->setText(QString::number(kMapSize_km));
    for (int i = 0; i < terrain::kLayerCount; ++i) {
        mapDialog->Combo1[i]->setCurrentIndex(i == 0 ? terrain::SourceType::Srtm : terrain::SourceType::None);
        mapDialog->Text7[i]->setText(i == 0 ? tiles.path() : QString());
    }
    // The units were placed before there was a map: their ground
    // elevations come from it.
    mapDialog->Check1->setChecked(true);
    screenshot(QStringLiteral("04-map-properties.png"));
    mapDialog->Command5->click();
    pump(500);
    const terrain::ElevationGrid& grid = terrain::state().elevationGrid.raw(terrain::RawCellReaders::Key());
    ASSERT_EQ(grid.columns(), kMapColumns);
    ASSERT_EQ(grid.rows(), kMapRows);
    int highest = -1000, lowest = 10000;
    for (int r = 0; r < grid.rows(); ++r)
        for (int c = 0; c < grid.columns(); ++c) {
            highest = std::max<int>(highest, grid(c, r));
            lowest = std::min<int>(lowest, grid(c, r));
        }
    EXPECT_GT(highest, 250) << "the hill";
    EXPECT_GT(lowest, 0) << "no cell left at the fill elevation";
    frmPic* map = mapPicture();
    ASSERT_NE(map, nullptr) << "no map picture after the extraction" << messageList().toStdString();
    EXPECT_GT(distinctColours(map->Picture1->image()), 20);
    // View > Show networks > All: the units and their link on the map.
    const QImage bareMap = map->Picture1->image().copy();
    ASSERT_TRUE(main()->runCommand(QStringLiteral("mnuShowNet"), 0));
    pump(100);
    EXPECT_GT(changedPixels(bareMap, map->Picture1->image()), 30) << "no units drawn";
    screenshot(QStringLiteral("05-map.png"));
    const QImage mapOnly = map->Picture1->image().copy();

    step("6. Tools > Radio link between the two units: the profile shows");
    // 6. Tools > Radio link between the two units: the profile shows.
    ASSERT_TRUE(main()->runCommand(QStringLiteral("mnuRadioLink")));
    pump(500);
    frmLink* link = frmLink::current();
    ASSERT_NE(link, nullptr);
    EXPECT_TRUE(link->isVisible());
    EXPECT_EQ(link->TxUnit + link->RxUnit, 3) << "units 1 and 2";
    EXPECT_GT(distinctColours(link->Picture1->image()), 3) << "an empty profile";
    screenshot(QStringLiteral("06-radio-link.png"));
    link->close();
    pump(100);

    step("7. Tools > Radio coverage > Single polar from the hilltop");
    // 7. Tools > Radio coverage > Single polar from the hilltop.
    activate(map);
    const int keepsBefore = keepQuestions;
    drive<frmCoverage>(QStringLiteral("mnuCov"), 0, [](frmCoverage* d) {
        d->Combo2[0]->setCurrentIndex(0);
        d->Combo2[1]->setCurrentIndex(1);
        d->Text3->setText(QStringLiteral("5"));   // azimuth step
        // A rainbow of levels from -100 to -50 dBm over the filled area.
        d->Option1[1]->click();   // dBm
        d->Check1[2]->setChecked(true);
        d->Check3->setChecked(true);
        d->Text6->setText(QStringLiteral("-100"));
        d->Text7->setText(QStringLiteral("-50"));
        d->Command1->click();
    });
    pump(200);
    map = mapPicture();
    ASSERT_NE(map, nullptr);
    const int polarPixels = changedPixels(mapOnly, map->Picture1->image());
    EXPECT_GT(polarPixels, 500) << "the polar plot painted nothing" << messageList().toStdString();
    EXPECT_GT(keepQuestions, keepsBefore);
    EXPECT_GE(distinctColours(map->Picture1->image()), 8) << "a rainbow has many colours";
    screenshot(QStringLiteral("07-polar.png"));

    step("8. Combined cartesian from both units");
    // 8. Combined cartesian from both units.
    const QImage afterPolar = map->Picture1->image().copy();
    activate(map);
    drive<coverage::frmCombine>(QStringLiteral("mnuCov"), 1, [](coverage::frmCombine* d) {
        d->Combo1->setCurrentIndex(1);   // mobile: the valley
        d->Combo2->setCurrentIndex(0);   // in the session net
        d->List1->item(0)->setCheckState(Qt::Checked);   // fixed: the hilltop
        d->Check1->setChecked(true);                     // rainbow
        EXPECT_TRUE(d->Command2->isEnabled());
        d->Command2->click();
    });
    pump(200);
    EXPECT_GT(changedPixels(afterPolar, mapPicture()->Picture1->image()), 500) << messageList().toStdString();
    screenshot(QStringLiteral("08-combined.png"));

    step("9. Tools > Radio coverage > Route");
    // 9. Tools > Radio coverage > Route along a short track between the
    // units (an OziExplorer track file of the user's).
    QByteArray track = "OziExplorer Track Point File Version 2.1\r\nWGS 84\r\nAltitude is in Feet\r\n"
                       "Reserved 3\r\n0,2,255,drive,0,0,2,8421376\r\n12\r\n";
    for (int i = 0; i < 12; ++i) {
        const double f = i / 11.0;
        track += QByteArray::number(45.508 - 0.02 * f, 'f', 6) + ',' + QByteArray::number(-73.515 + 0.035 * f, 'f', 6) +
                 ',' + (i == 0 ? "1" : "0") + ",300.0,40000.0,,\r\n";
    }
    const QString trackFile = work.filePath(QStringLiteral("drive.plt"));
    testsupport::WriteFile(trackFile, track);
    const QImage beforeRoute = mapPicture()->Picture1->image().copy();
    activate(mapPicture());
    bool routeShown = false;
    drive<coverage::frmRoute>(QStringLiteral("mnuCov"), 6, [&](coverage::frmRoute* d) {
        d->Text1->setText(trackFile);
        d->Text2->setText(QStringLiteral("200"));
        d->Command1->click();
        routeShown = d->resultsShown();
        EXPECT_GT(coverage::routeState().RoutePoints.size(), 10u);
        screenshot(QStringLiteral("09-route.png"));
        d->close();
    });
    pump(200);
    EXPECT_TRUE(routeShown) << messageList().toStdString();
    EXPECT_GT(changedPixels(beforeRoute, mapPicture()->Picture1->image()), 50) << "no route on the map";

    step("10. Tools > Radio coverage > Find best sites");
    // 10. Find best sites for the hilltop against the other member, on
    // coarse blocks.
    const QImage beforeSites = mapPicture()->Picture1->image().copy();
    activate(mapPicture());
    drive<coverage::frmBestSites>(QStringLiteral("mnuCov"), 5, [](coverage::frmBestSites* d) {
        d->Option1[0]->click();   // within the network
        d->Combo2[0]->setCurrentIndex(0);
        d->Text2->setText(QStringLiteral("0"));
        d->Text4->setText(QStringLiteral("100"));
        d->Text3->setText(QStringLiteral("24"));
        d->Command3->click();
    });
    pump(200);
    EXPECT_GT(changedPixels(beforeSites, mapPicture()->Picture1->image()), 1000) << messageList().toStdString();
    screenshot(QStringLiteral("10-best-sites.png"));

    step("11. A 3D view of the map: Picture properties, '3D picture', Draw");
    // 11. A 3D view of the map: Picture properties, "3D picture", Draw.
    activate(mapPicture());
    drive<pictures::frmPicPro>(QStringLiteral("mnuFilePic"), -1, [](pictures::frmPicPro* d) {
        testsupport::WhenModal<frm3Dpic>(
            [](frm3Dpic* view) {
                view->Text1->setText(QStringLiteral("480"));
                view->Text2->setText(QStringLiteral("320"));
                view->Command1->click();
            },
            30000);
        EXPECT_TRUE(d->Command3->isEnabled());
        d->Command3->click();
        if (d->isVisible()) d->Command5->click();
    });
    pump(300);
    frmPic* view3d = nullptr;
    for (frmPic* w : pictures::PictureWindows())
        if (w->Pictype == PicType::View3D) view3d = w;
    ASSERT_NE(view3d, nullptr) << "no 3D picture" << messageList().toStdString();
    EXPECT_GT(distinctColours(view3d->Picture1->image()), 20);
    screenshot(QStringLiteral("11-3d-view.png"));

    step("12. Elevation contours and a UTM grid on the map picture");
    // 12. Elevation contours and a UTM grid on the map picture.
    map = mapPicture();
    activate(map);
    const QImage beforeContours = map->Picture1->image().copy();
    drive<overlays::frmContour>(QStringLiteral("mnuContour"), -1, [](overlays::frmContour* d) {
        d->Text1->setText(QStringLiteral("25"));
        d->Command1->click();
    });
    pump(200);
    EXPECT_GT(changedPixels(beforeContours, mapPicture()->Picture1->image()), 200) << "no contours";
    const QImage beforeGrid = mapPicture()->Picture1->image().copy();
    activate(mapPicture());
    drive<overlays::frmDrawGrid>(QStringLiteral("mnuGRll"), -1, [](overlays::frmDrawGrid* d) {
        d->Option1[2]->click();   // UTM
        d->Command1->click();
    });
    pump(200);
    EXPECT_GT(changedPixels(beforeGrid, mapPicture()->Picture1->image()), 200) << "no grid";
    screenshot(QStringLiteral("12-contours-grid.png"));

    step("13. Save map, save picture, save networks");
    // 13. Save everything: the map and the map picture under names of the
    // user's, then File > Save networks for the rest.
    fileDialogs = true;
    nextSaveName = QStringLiteral("session.map");
    ASSERT_TRUE(main()->runCommand(QStringLiteral("mnuFileSaveMap")));
    pump(200);
    const QString mapFile = work.filePath(QStringLiteral("session.map"));
    EXPECT_TRUE(QFileInfo::exists(mapFile));
    activate(mapPicture());
    nextSaveName = QStringLiteral("coverage.png");
    ASSERT_TRUE(main()->runCommand(QStringLiteral("mnuFileSavePic")));
    pump(200);
    const QString pictureFile = work.filePath(QStringLiteral("coverage.png"));
    EXPECT_TRUE(QImage(pictureFile).size() == mapPicture()->Picture1->image().size()) << "coverage.png";
    nextSaveName = QStringLiteral("session.net");
    drive<frmSaveNet>(QStringLiteral("mnuFileSaveAll"), -1, [](frmSaveNet* d) {
        EXPECT_GE(d->List1->count(), 2);
        d->Command1->click();
    });
    pump(200);
    const QString projectFile = network::state().ProjectFile;
    EXPECT_TRUE(QFileInfo::exists(projectFile)) << projectFile.toStdString();
    EXPECT_FALSE(network::state().NetworkModified);
    for (const QString& saved : savedNames) EXPECT_TRUE(QFileInfo(saved).size() > 0) << saved.toStdString();
    EXPECT_TRUE(QFileInfo(projectFile).absolutePath() == QFileInfo(work.path()).absoluteFilePath())
        << "the network was saved outside the folder the user chose: " << projectFile.toStdString();
    screenshot(QStringLiteral("13-saved.png"));
    std::fprintf(stderr, "[session] saved: %s; the network names the map %s\n",
                 qPrintable(QDir(work.path()).entryList(QDir::Files).join(QStringLiteral(", "))),
                 qPrintable(network::CurrentMapFile()));

    // What the second start must find.
    struct Kept {
        QString name;
        float lon, lat;
    };
    std::vector<Kept> units;
    for (int u = 1; u <= 2; ++u)
        units.push_back({nw.units[u].name.trimmed(), nw.units[u].longitude_deg, nw.units[u].latitude_deg});
    const int peak = terrain::state().elevationGrid.raw(terrain::RawCellReaders::Key())(kMapColumns / 3, kMapRows / 2);

    step("14. File > Exit");
    // 14. File > Exit.
    nextSaveName.clear();
    exiting = true;
    main()->runCommand(QStringLiteral("mnuFileExit"));
    exiting = false;
    programrun::flushDeletes();
    ASSERT_EQ(MainForm(), nullptr) << "the program did not end" << messageList().toStdString();
    EXPECT_TRUE(userSettingsFileExists());
    EXPECT_EQ(userSetting(QStringLiteral("LastProject")).toLower(), projectFile.toLower());

    step("15. Start again in the same home");
    // 15. Start again in the same home. A new process would begin with
    // empty program state; the in-process equivalent is resetProgramState,
    // so everything found below comes from the files on disk.
    programrun::resetProgramState();
    ASSERT_TRUE(network::state().ProjectFile.isEmpty() || network::state().units.count() == 0);
    ASSERT_TRUE(Main(QString())) << messageList().toStdString();
    ASSERT_NE(main(), nullptr);
    main()->resize(1200, 880);
    pump(300);
    EXPECT_EQ(network::state().ProjectFile.toLower(), projectFile.toLower());
    ASSERT_GE(network::state().units.count(), 2);
    for (int u = 1; u <= 2; ++u) {
        EXPECT_EQ(network::state().units[u].name.trimmed(), units[std::size_t(u - 1)].name);
        EXPECT_FLOAT_EQ(network::state().units[u].longitude_deg, units[std::size_t(u - 1)].lon);
        EXPECT_FLOAT_EQ(network::state().units[u].latitude_deg, units[std::size_t(u - 1)].lat);
    }
    EXPECT_EQ(network::state().nets[1].name.trimmed(), QStringLiteral("Session net"));
    EXPECT_EQ(terrain::state().MapFile.toLower(), mapFile.toLower());
    EXPECT_EQ(terrain::state().elevationGrid.columns(), kMapColumns);
    EXPECT_EQ(terrain::state().elevationGrid.rows(), kMapRows);
    if (terrain::state().elevationGrid.columns() == kMapColumns) {
        EXPECT_EQ(terrain::state().elevationGrid.raw(terrain::RawCellReaders::Key())(kMapColumns / 3, kMapRows / 2), peak);
    }
    EXPECT_EQ(mainwindow::RecentFiles::instance().entry(0).toLower(), projectFile.toLower());
    bool pictureBack = false;
    for (frmPic* w : pictures::PictureWindows())
        pictureBack = pictureBack || QFileInfo(w->filename) == QFileInfo(pictureFile);
    EXPECT_TRUE(pictureBack) << "the saved picture did not open with the network";
    screenshot(QStringLiteral("14-started-again.png"));
    step("done; the questions and messages of the session:");
    std::fprintf(stderr, "%s\n", qPrintable(messageList()));
}

} // namespace
