// The menu's edge cases in the started program, on the map of two hills:
// commands whose precondition fails do nothing and say nothing, a stopped
// command leaves no half result, a second request for a tool window
// brings back the one that is open, a flight's playback (no task)
// leaves the toolbar and the menus as they are, and a coverage drawn while
// a flight plays stays on the map.
#include "tests/app/SyntheticWorld.h"

#include "core/TaskControl.h"
#include "core/CommandsWait.h"
#include "core/UserMessages.h"
#include "coverage/AskGrayMode.h"
#include "link/LinkState.h"
#include "link/frmReport.h"
#include "live/frmDebug.h"
#include "mainwindow/MenuTree.h"
#include "mainwindow/ToolbarStrip.h"
#include "mainwindow/ToolbarTable.h"
#include "mainwindow/StatusBar.h"
#include "overlays/ObjectDrawing.h"
#include "pictures/PictureGeoRef.h"
#include "pictures/PictureVariables.h"
#include "pictures/NeighbourLinks.h"
#include "terrain/MapExtraction.h"
#include "terrain/frmMapPro.h"
#include "link/frmLink.h"
#include "terrain/RawCellReaders.h"
#include "views/Observation.h"
#include "views/ObservationView.h"
#include "views/frmAnimate.h"
#include "views/frmVisual.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>
#include <QMdiSubWindow>
#include <QMenu>
#include <QTimer>

#include <functional>

using namespace syntheticworld;

namespace {

using MenuEdgeCases = SyntheticWorld;

// The world map window opened through View > World map.
frmPic* openWorldMapThroughMenu(frmMain* main) {
    EXPECT_TRUE(main->runCommand(QStringLiteral("mnuViewWorld")));
    QApplication::processEvents();
    frmPic* w = pictures::AsPictureWindow(main->activeChild());
    EXPECT_TRUE(w && w->windowTitle() == pictures::WorldMapCaptionText());
    return w;
}

// Makes `w` the active picture window.
void activate(frmPic* w) {
    if (QMdiArea* area = w->mdiArea()) area->setActiveSubWindow(w);
    QApplication::processEvents();
}

TEST_F(MenuEdgeCases, CombinedCartesianOpensOverTheWorldMapAndIsSilentOverA3DOrUncalibratedPicture) {
    startWorld();
    frmPic* picture = newMapPicture();
    ASSERT_NE(picture, nullptr);
    frmPic* world = openWorldMapThroughMenu(main);
    ASSERT_NE(world, nullptr);
    ASSERT_EQ(world->Pictype, PicType::NorthUpMap);

    const std::size_t messagesBefore = answers.messages().size();
    const QStringList overWorld =
        testsupport::ModalWindowsOpenedBy([&] { main->runCommand(QStringLiteral("mnuCov"), 1); });
    EXPECT_EQ(overWorld, QStringList{QStringLiteral("frmCombine")});

    struct Case {
        const char* what;
        std::int16_t pictype;
    };
    const Case silent[] = {{"3D view", PicType::View3D}, {"uncalibrated", PicType::Uncalibrated}};
    for (const Case& c : silent) {
        picture->Pictype = c.pictype;
        activate(picture);
        ASSERT_EQ(pictures::AsPictureWindow(main->activeChild()), picture) << c.what;
        const QStringList opened =
            testsupport::ModalWindowsOpenedBy([&] { main->runCommand(QStringLiteral("mnuCov"), 1); });
        EXPECT_TRUE(opened.isEmpty()) << c.what << ": " << opened.join(QLatin1Char(' ')).toStdString();
        EXPECT_FALSE(TaskGoesOn()) << c.what;
    }
    EXPECT_EQ(answers.messages().size(), messagesBefore) << "a failed precondition says nothing";
}

// An object track file of the program's own text form: one closed ring or
// line through `points` (latitude, longitude).
QByteArray trackFile(const char* name, const std::vector<terrain::GeoPosition>& points) {
    QByteArray b = "OziExplorer Track Point File Version 2.1\r\nWGS 84\r\nAltitude is in metre\r\nReserved 3\r\n";
    b += QByteArray("0,3,255,") + name + "\r\n" + QByteArray::number(int(points.size())) + "\r\n";
    bool first = true;
    for (const terrain::GeoPosition& p : points) {
        b += QByteArray::number(p.lat_deg, 'f', 5) + ',' + QByteArray::number(p.lon_deg, 'f', 5) +
             (first ? ",1,0\r\n" : ",0,0\r\n");
        first = false;
    }
    return b;
}

TEST_F(MenuEdgeCases, DrawAllObjectsGoesLayerByLayerThenLabelsThenCitiesInOneTaskAndAsksOnce) {
    // Object files across the map: areas and lines of layers 0, 1 and 9,
    // a label file, and the city list of the program folder.
    QDir(program.path()).mkpath(QStringLiteral("object"));
    const QDir objects(program.filePath(QStringLiteral("object")));
    startWorld();
    const auto at = [](double c, double r) { return cellPosition(c, r); };
    const std::vector<terrain::GeoPosition> ring = {at(20, 20), at(60, 20), at(60, 50), at(20, 50), at(20, 20)};
    const std::vector<terrain::GeoPosition> line = {at(10, 150), at(230, 150)};
    const char* files[] = {"L9road.plt", "F1wood.plt", "L0path.plt", "F0lake.plt", "F9field.plt", "L1rail.plt"};
    for (const char* f : files) {
        const bool area = f[0] == 'F';
        testsupport::WriteFile(objects.filePath(QString::fromLatin1(f)), trackFile(f, area ? ring : line));
    }
    const terrain::GeoPosition label = at(120, 120), city = at(200, 30);
    testsupport::WriteFile(objects.filePath(QStringLiteral("places.dat")),
                           QByteArray("Velatra Labels\r\nFF,") + QByteArray::number(label.lat_deg, 'f', 5) + ',' +
                               QByteArray::number(label.lon_deg, 'f', 5) + ",Ridge,0,-1\r\n");
    testsupport::WriteFile(program.filePath(QStringLiteral("cities.dat")),
                           QByteArray("FF00FF,") + QByteArray::number(city.lat_deg, 'f', 5) + ',' +
                               QByteArray::number(-city.lon_deg, 'f', 5) + ",Valley Town\r\n");

    frmPic* picture = newMapPicture();
    ASSERT_NE(picture, nullptr);
    const QImage ground = shown(picture);

    QStringList drawn;
    int tasksBegun = 0;
    bool allInTask = true;
    overlays::objectFileDrawnObserver() = [&](const QString& path) {
        drawn << QFileInfo(path).fileName();
        allInTask = allInTask && TaskGoesOn();
    };
    const QMetaObject::Connection locks = QObject::connect(&TaskNotifier::instance(), &TaskNotifier::commandsLocked,
                                                           [&](bool locked) { tasksBegun += locked ? 1 : 0; });
    keepQuestions = 0;
    const std::size_t messagesBefore = answers.messages().size();
    ASSERT_TRUE(main->runCommand(QStringLiteral("mnuObjects"), 5));
    QObject::disconnect(locks);
    overlays::objectFileDrawnObserver() = nullptr;

    EXPECT_EQ(drawn, (QStringList{"F0lake.plt", "L0path.plt", "F1wood.plt", "L1rail.plt", "F9field.plt", "L9road.plt",
                                  "places.dat"}));
    EXPECT_TRUE(allInTask);
    EXPECT_EQ(tasksBegun, 1);
    EXPECT_EQ(keepQuestions, 1) << "one question whether to keep the objects";
    // The city list has no labels header: its longitudes are read as
    // west-positive, and the first drawing says so.
    ASSERT_EQ(answers.messages().size(), messagesBefore + 1);
    EXPECT_TRUE(answers.messages().back().text.contains(
        QStringLiteral("cities.dat: no header on line 1: longitudes read as west-positive")))
        << answers.messages().back().text.toStdString();
    EXPECT_FALSE(TaskGoesOn());
    // The city list was drawn too: its name stands near the city.
    float x = 0, y = 0;
    ASSERT_TRUE(GeoToPicture(*picture, float(city.lon_deg), float(city.lat_deg), x, y));
    const QRect around = QRect(int(x) - 30, int(y) - 20, 90, 40).intersected(ground.rect());
    EXPECT_GT(changedPixels(ground.copy(around), shown(picture).copy(around)), 0) << "no city drawn";
    screenshot(QStringLiteral("draw-all-objects.png"));

    // On the world map the command does nothing at all.
    frmPic* world = openWorldMapThroughMenu(main);
    ASSERT_NE(world, nullptr);
    const QImage worldBefore = shown(world).copy();
    drawn.clear();
    tasksBegun = 0;
    keepQuestions = 0;
    overlays::objectFileDrawnObserver() = [&](const QString& path) { drawn << path; };
    const QMetaObject::Connection worldLocks = QObject::connect(
        &TaskNotifier::instance(), &TaskNotifier::commandsLocked, [&](bool locked) { tasksBegun += locked ? 1 : 0; });
    for (int item = 1; item <= 5; ++item) ASSERT_TRUE(main->runCommand(QStringLiteral("mnuObjects"), item));
    QObject::disconnect(worldLocks);
    overlays::objectFileDrawnObserver() = nullptr;
    EXPECT_TRUE(drawn.isEmpty()) << drawn.join(QLatin1Char(' ')).toStdString();
    EXPECT_EQ(tasksBegun, 0);
    EXPECT_EQ(keepQuestions, 0);
    EXPECT_EQ(changedPixels(worldBefore, shown(world)), 0);
    EXPECT_EQ(answers.messages().size(), messagesBefore + 1);
}

TEST_F(MenuEdgeCases, FitToAWindowUsesTheSmallerOfTheTwoRatios) {
    startWorld();
    const QString path = work.filePath(QStringLiteral("wide.bmp"));
    QImage wide(1000, 500, QImage::Format_RGB32);
    wide.fill(qRgb(90, 140, 200));
    ASSERT_TRUE(wide.save(path));
    chooseFile(path);
    ASSERT_TRUE(main->runCommand(QStringLiteral("mnuFileOpenPic")));
    QApplication::processEvents();
    frmPic* picture = pictures::AsPictureWindow(main->activeChild());
    ASSERT_NE(picture, nullptr);
    ASSERT_EQ(shown(picture).size(), QSize(1000, 500));

    // The window's inner area made 501 x 401: width 500/1000, height 400/500.
    picture->showNormal();
    for (int attempt = 0; attempt < 3; ++attempt) {
        const QSize frame = picture->QWidget::size() - QSize(picture->innerWidth(), picture->innerHeight());
        picture->resize(QSize(501, 401) + frame);
        QApplication::processEvents();
    }
    ASSERT_EQ(QSize(picture->innerWidth(), picture->innerHeight()), QSize(501, 401));

    ASSERT_TRUE(main->runCommand(QStringLiteral("mnuFitpic")));
    QApplication::processEvents();
    frmPic* fitted = pictures::AsPictureWindow(main->activeChild());
    ASSERT_NE(fitted, nullptr);
    ASSERT_NE(fitted, picture);
    EXPECT_EQ(shown(fitted).size(), QSize(500, 250)) << "the factor 0.5 of the width";
}

TEST_F(MenuEdgeCases, RedrawLastLegendBeforeAnyLegendDoesNothing) {
    startWorld();
    // A fresh start that has drawn no legend yet (a new map picture draws
    // one), over the world map.
    pictures::state().LastLegendKind = 0;
    frmPic* world = openWorldMapThroughMenu(main);
    ASSERT_NE(world, nullptr);
    const QImage before = shown(world).copy();
    keepQuestions = 0;
    const std::size_t messagesBefore = answers.messages().size();
    ASSERT_TRUE(main->runCommand(QStringLiteral("mnuLegend")));
    QApplication::processEvents();
    EXPECT_EQ(changedPixels(before, shown(world)), 0);
    EXPECT_EQ(keepQuestions, 0);
    EXPECT_EQ(answers.messages().size(), messagesBefore);
    EXPECT_FALSE(TaskGoesOn());

    // Once a legend is drawn, the command draws it again on the picture.
    frmPic* picture = newMapPicture();
    ASSERT_NE(picture, nullptr);
    ASSERT_GT(pictures::state().LastLegendKind, 0);
    QImage blank(shown(picture).size(), shown(picture).format());
    blank.fill(qRgb(255, 255, 255));
    picture->Picture1->image() = blank;
    keepQuestions = 0;
    ASSERT_TRUE(main->runCommand(QStringLiteral("mnuLegend")));
    QApplication::processEvents();
    EXPECT_GT(changedPixels(blank, shown(picture)), 0) << "no legend drawn";
    EXPECT_EQ(keepQuestions, 1);
}

TEST_F(MenuEdgeCases, NetworkReportStoppedDuringTheLinksShowsNoReportAndFreesTheMatrix) {
    startWorld();
    // Stop is chosen as soon as the link computation has begun.
    QTimer stopper;
    stopper.setInterval(0);
    QObject::connect(&stopper, &QTimer::timeout, [&] {
        if (StopAsked()) return;
        stopper.stop();
        main->runCommand(QString::fromLatin1(mainwindow::kStopItemName));
    });
    stopper.start();
    const QStringList opened =
        testsupport::ModalWindowsOpenedBy([&] { ASSERT_TRUE(main->runCommand(QStringLiteral("mnuReport"))); });
    stopper.stop();
    EXPECT_FALSE(opened.contains(QStringLiteral("frmReport"))) << opened.join(QLatin1Char(' ')).toStdString();
    EXPECT_EQ(main->statusPanel()->statusText(), QStringLiteral("Stopped by user."));
    EXPECT_EQ(radiolink::state().linkMatrix.nets(), 0);
    EXPECT_EQ(radiolink::state().linkMatrix.units(), 0);
    EXPECT_FALSE(TaskGoesOn());

    // Run to its end, the report shows and "Completed." stays after it closes.
    QString statusAfterClose;
    bool reportShown = false;
    testsupport::WhenModal<frmReport>(
        [&](frmReport* d) {
            reportShown = true;
            d->close();
        },
        20000);
    ASSERT_TRUE(main->runCommand(QStringLiteral("mnuReport")));
    QApplication::processEvents();
    EXPECT_TRUE(reportShown);
    EXPECT_EQ(main->statusPanel()->statusText(), QStringLiteral("Completed."));
    EXPECT_EQ(radiolink::state().linkMatrix.nets(), 0);
    EXPECT_EQ(radiolink::state().linkMatrix.units(), 0);
}

TEST_F(MenuEdgeCases, MulticastMonitorASecondTimeOpensNoSecondWindow) {
    startWorld();
    ASSERT_TRUE(main->runCommand(QStringLiteral("mnuMonitor")));
    QApplication::processEvents();
    ASSERT_TRUE(main->runCommand(QStringLiteral("mnuMonitor")));
    QApplication::processEvents();
    int monitors = 0;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (qobject_cast<live::frmDebug*>(w) && w->isVisible()) ++monitors;
    EXPECT_EQ(monitors, 1);
    for (QWidget* w : QApplication::topLevelWidgets())
        if (qobject_cast<live::frmDebug*>(w)) w->close();
}

// The real tool windows: the File menu closes the radio link and the
// monitor, and leaves the object editor open while it adds no points.
TEST_F(MenuEdgeCases, OpeningTheFileMenuClosesTheLinkAndTheMonitorButNotAnIdleObjectEditor) {
    startWorld();
    ASSERT_TRUE(main->runCommand(QStringLiteral("mnuRadioLink")));
    ASSERT_TRUE(main->runCommand(QStringLiteral("mnuMonitor")));
    ASSERT_TRUE(main->runCommand(QStringLiteral("mnuObject")));
    QApplication::processEvents();
    auto shownNamed = [](const char* name) {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->objectName() == QLatin1String(name) && w->isVisible()) return true;
        return false;
    };
    ASSERT_TRUE(shownNamed("frmLink"));
    ASSERT_TRUE(shownNamed("frmDebug"));
    ASSERT_TRUE(shownNamed("frmObject"));

    emit main->topMenu(1)->aboutToShow();
    QApplication::processEvents();
    EXPECT_FALSE(shownNamed("frmLink"));
    EXPECT_FALSE(shownNamed("frmDebug"));
    EXPECT_TRUE(shownNamed("frmObject"));
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == QLatin1String("frmObject")) w->close();
}

// The budget lines of the link between the pair, as the radio link window
// computes them when it opens.
std::array<QString, 4> linkFigures(frmMain* main) {
    radiolink::state().linkDetailLines = {};
    EXPECT_TRUE(main->runCommand(QStringLiteral("mnuRadioLink")));
    QApplication::processEvents();
    const std::array<QString, 4> lines = radiolink::state().linkDetailLines;
    if (frmLink* link = frmLink::current()) link->close();
    QApplication::processEvents();
    return lines;
}

// Map properties > Extract with SRTM as the only layer in a folder that holds
// no tile, and Abort at "SRTM file not found": the map (every cell, its
// place), the picture drawn from it and the links over it are what they
// were, and the status line says the map was kept.
TEST_F(MenuEdgeCases, AbortAtAMissingTileKeepsTheMapItsPictureAndTheLinks) {
    startWorld();
    frmPic* picture = newMapPicture();
    ASSERT_NE(picture, nullptr);
    const QImage pictureBefore = shown(picture);
    const terrain::MapState& map = terrain::state();
    const std::vector<std::int16_t> cellsBefore(map.elevationGrid.raw(terrain::RawCellReaders::Key()).cells().begin(), map.elevationGrid.raw(terrain::RawCellReaders::Key()).cells().end());
    const terrain::MapCorners cornersBefore = map.mapCorners;
    const float hmaxBefore = map.mapHeader.hmax;
    const bool modifiedBefore = map.MapModified;
    const std::array<QString, 4> linkBefore = linkFigures(main);
    ASSERT_FALSE(linkBefore[3].isEmpty()) << "the radio link window computed no budget";

    QTemporaryDir noTiles;
    ASSERT_TRUE(noTiles.isValid());
    int missingTileQuestions = 0;
    answers.setAnswerFunction([&](const QString& text, int) {
        if (!text.contains(QStringLiteral("SRTM file not found"))) return int(MsgResult::Yes);
        ++missingTileQuestions;
        return int(MsgResult::Abort);
    });
    ASSERT_TRUE(main->runCommand(QStringLiteral("mnuFileMap")));
    QApplication::processEvents();
    QPointer<terrain::frmMapPro> dialog = terrain::frmMapPro::current();
    ASSERT_NE(dialog, nullptr);
    dialog->Combo1[0]->setCurrentIndex(1);   // SRTM
    for (int layer = 1; layer < 5; ++layer) dialog->Combo1[std::size_t(layer)]->setCurrentIndex(0);
    dialog->Text7[0]->setText(noTiles.path());
    dialog->Check2->setChecked(false);       // ask about a missing tile
    dialog->Command5->click();
    QTest::qWaitFor([&] { return !dialog && StopAsked() && missingTileQuestions > 0; }, 60000);
    ASSERT_FALSE(TaskGoesOn());
    EXPECT_GE(missingTileQuestions, 1) << "no missing tile was asked about";
    answers.setAnswerFunction({});

    EXPECT_EQ(std::vector<std::int16_t>(map.elevationGrid.raw(terrain::RawCellReaders::Key()).cells().begin(), map.elevationGrid.raw(terrain::RawCellReaders::Key()).cells().end()),
              cellsBefore);
    EXPECT_EQ(map.elevationGrid.columns(), kColumns);
    EXPECT_FLOAT_EQ(map.mapCorners.lon1, cornersBefore.lon1);
    EXPECT_FLOAT_EQ(map.mapCorners.lat3, cornersBefore.lat3);
    EXPECT_FLOAT_EQ(map.mapHeader.hmax, hmaxBefore);
    EXPECT_EQ(map.MapModified, modifiedBefore);
    EXPECT_EQ(changedPixels(shown(picture), pictureBefore), 0);
    // Looked at before the link window is opened again: its budget takes
    // the status line.
    EXPECT_EQ(main->statusPanel()->statusText(), terrain::MapKeptText());
    EXPECT_EQ(linkFigures(main), linkBefore);
}

// The toolbar as it stands outside a task: every button ToolbarShown sets
// but Stop, and no Stop; the menus enabled. "" when so, else what differs.
QString toolbarAndMenusIdle(frmMain* main) {
    QStringList wrong;
    const mainwindow::ToolbarLayout& layout = main->toolbarStrip()->buttonLayout();
    for (int k = 0; k < mainwindow::kToolbarButtonCount; ++k) {
        const bool idle = k != mainwindow::kStopButton && mainwindow::ToolbarShown()[k];
        if (layout.visible[k] != idle)
            wrong << QStringLiteral("button %1 %2").arg(QString::number(k),
                                                       layout.visible[k] ? QStringLiteral("shown")
                                                                         : QStringLiteral("hidden"));
    }
    for (int m = 1; m <= 7; ++m)
        if (!main->topMenu(m)->menuAction()->isEnabled()) wrong << QStringLiteral("menu %1 greyed").arg(QString::number(m));
    return wrong.join(QStringLiteral(", "));
}

// Minimises the main window (which closes the tool windows), restores it
// and makes it narrower, as a user does while a flight plays; each change
// has come through when this returns.
void minimiseRestoreAndResize(frmMain* main) {
    main->showMinimized();
    EXPECT_TRUE(QTest::qWaitFor([main] { return main->isMinimized(); }, 30000)) << "not minimised";
    main->showNormal();
    EXPECT_TRUE(QTest::qWaitFor([main] { return !main->isMinimized(); }, 30000)) << "not restored";
    const int narrower = main->width() - 37;
    main->resize(narrower, main->height());
    EXPECT_TRUE(QTest::qWaitFor([main, narrower] { return main->width() == narrower; }, 30000)) << "not resized";
}

// Runs View > Flight and, once the flight plays in its window, `whilePlaying`
// (the playback goes on from the main loop, as a user's action comes). True
// when the flight played and `whilePlaying` ran.
bool whileAFlightPlays(frmMain* main, const std::function<void()>& whilePlaying) {
    EXPECT_TRUE(main->runCommand(QStringLiteral("mnuViewFlight")));
    const bool playing = QTest::qWaitFor([] {
        const frmAnimate* window = frmAnimate::current();
        return window && window->isVisible() && FlightPlays();
    }, 30000);
    if (!playing) return false;
    whilePlaying();
    return true;
}

// View > Flight plays the saved frames: no task, so the main window lays
// its toolbar out whole when it is minimised, restored or resized while the
// flight plays (it once dropped to empty slots and a Stop, and stayed so
// after the flight until the next resize), and right after the flight; and
// its commands run while the flight plays.
TEST_F(MenuEdgeCases, AFlightPlayingLeavesTheToolbarWholeWhateverTheMainWindowDoes) {
    startWorld();
    // Sixty frames at three a second: the flight plays on through the test.
    ASSERT_TRUE(QDir().mkpath(views::FramesFolder()));
    QImage frame(views::kFrameWidth_px, views::kFrameHeight_px, QImage::Format_RGB32);
    for (int n = 1; n <= 60; ++n) {
        frame.fill(QColor(n * 4, 120, 200));
        ASSERT_TRUE(frame.save(QDir(views::FramesFolder()).filePath(views::FlightFrameName(n)), "BMP"));
    }
    ASSERT_TRUE(toolbarAndMenusIdle(main).isEmpty()) << toolbarAndMenusIdle(main).toStdString();

    QString whilePlaying;
    bool playingStill = false;
    bool commandRan = false, linkWindowOpened = false;
    const bool checked = whileAFlightPlays(main, [&] {
        minimiseRestoreAndResize(main);
        playingStill = FlightPlays();
        whilePlaying = toolbarAndMenusIdle(main);
        // Playback is no task: a command chosen meanwhile runs (it once did
        // nothing, with every menu and button looking enabled).
        commandRan = main->runCommand(QStringLiteral("mnuRadioLink"));
        QApplication::processEvents();
        linkWindowOpened = frmLink::current() != nullptr;
        if (frmAnimate* still = frmAnimate::current()) still->close();   // ends the playback
    });
    ASSERT_TRUE(checked) << "the flight did not play";
    EXPECT_TRUE(playingStill) << "the flight stopped when the main window was minimised";
    EXPECT_EQ(whilePlaying, QString()) << "while the flight played";
    EXPECT_TRUE(commandRan) << "a menu command was refused while the flight played";
    EXPECT_TRUE(linkWindowOpened) << "the radio link window did not open while the flight played";
    EXPECT_FALSE(TaskGoesOn());
    EXPECT_EQ(toolbarAndMenusIdle(main), QString()) << "right after the flight";
    minimiseRestoreAndResize(main);
    EXPECT_EQ(toolbarAndMenusIdle(main), QString()) << "after the flight, minimised, restored and resized";
    // The toolbar's commands run again.
    EXPECT_TRUE(main->runCommand(QStringLiteral("mnuRadioLink")));
    QApplication::processEvents();
    EXPECT_NE(frmLink::current(), nullptr);
}

// The unit labels shown on the picture window.
int labelsShown(const frmPic* w) {
    int n = 0;
    for (const QLabel* label : w->Label4) n += label && label->isVisible() ? 1 : 0;
    return n;
}

// A visual coverage drawn while a flight plays (its task ends the playback)
// stays on the map as drawn: the playback's end puts no earlier picture
// back over it. Its unit markers go as for any plot, and Show networks >
// Units paints them over the coverage again, pixel for pixel as before.
TEST_F(MenuEdgeCases, AVisualCoverageDrawnWhileAFlightPlaysStaysAndTheUnitsComeBackOverIt) {
    startWorld();
    frmPic* picture = newMapPicture();
    ASSERT_NE(picture, nullptr);
    const QImage bare = shown(picture).copy();
    ASSERT_TRUE(main->runCommand(QStringLiteral("mnuShowNet"), 1));   // Units
    QApplication::processEvents();
    const QImage withUnits = shown(picture).copy();
    ASSERT_GT(changedPixels(withUnits, bare), 0) << "no unit painted";
    ASSERT_EQ(labelsShown(picture), 3);

    // The flight's frames, made from the radio link window.
    ASSERT_TRUE(main->runCommand(QStringLiteral("mnuRadioLink")));
    QApplication::processEvents();
    ASSERT_NE(frmLink::current(), nullptr);
    frmLink::current()->menu21[frmLink::kObserveNormalFlight]->trigger();
    QApplication::processEvents();
    if (frmLink* link = frmLink::current()) link->close();
    QApplication::processEvents();
    ASSERT_FALSE(QDir(views::FramesFolder()).entryList({QStringLiteral("flig*.bmp")}, QDir::Files).isEmpty());
    ASSERT_EQ(labelsShown(picture), 3) << "the flight's drawing left the units hidden";
    // The coverage goes over the map's own colours.
    answers.setAnswerFunction([](const QString& text, int) {
        return text == coverage::GrayModeQuestion() || text == coverage::NeverAskGrayAgainQuestion() ? MsgResult::No
                                                                                                 : MsgResult::Yes;
    });

    QImage covered;
    const bool drawn = whileAFlightPlays(main, [&] {
        testsupport::WhenModal<frmVisual>([](frmVisual* d) { d->Apply->click(); });
        EXPECT_TRUE(main->runCommand(QStringLiteral("mnuVisualCoverage")));
        covered = shown(picture).copy();
        EXPECT_FALSE(TaskGoesOn()) << "the coverage's end left the playback running";
    });
    QApplication::processEvents();
    ASSERT_TRUE(drawn) << "the flight did not play";
    EXPECT_EQ(keepQuestions, 1);
    EXPECT_GT(changedPixels(covered, bare), 0) << "no coverage drawn";
    EXPECT_EQ(changedPixels(shown(picture), covered), 0) << "the playback's end changed the map";
    EXPECT_EQ(labelsShown(picture), 0);

    ASSERT_TRUE(main->runCommand(QStringLiteral("mnuShowNet"), 1));
    QApplication::processEvents();
    EXPECT_EQ(labelsShown(picture), 3);
    // Every pixel the units painted where the coverage left the map bare.
    const QImage& now = shown(picture);
    int unitPixels = 0, missing = 0;
    for (int y = 0; y < bare.height(); ++y) {
        for (int x = 0; x < bare.width(); ++x) {
            if (withUnits.pixel(x, y) == bare.pixel(x, y) || covered.pixel(x, y) != bare.pixel(x, y)) continue;
            ++unitPixels;
            missing += now.pixel(x, y) != withUnits.pixel(x, y) ? 1 : 0;
        }
    }
    EXPECT_GT(unitPixels, 0);
    EXPECT_EQ(missing, 0) << "of " << unitPixels << " unit pixels";
    if (frmAnimate* window = frmAnimate::current()) window->close();
}

} // namespace
