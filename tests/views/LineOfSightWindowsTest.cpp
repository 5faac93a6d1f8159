// The line-of-sight windows with the main window open: visual coverage drawn
// on the 2D map picture through the coverage frame, its dialog's stored
// values, the visual horizon window (draw, read-out, copy, export, settings)
// and the HAAT dialog.
#include "LineOfSightMap.h"
#include "app/SubsystemConnections.h"
#include "coordinates/CoordinateState.h"
#include "core/ReadableText.h"
#include "core/ProgramSettings.h"
#include "core/Settings.h"
#include "core/ShownNumber.h"
#include "core/TaskControl.h"
#include "core/TaskControlForTests.h"
#include "core/TextBoxHelpers.h"
#include "network/NetworkModel.h"
#include "network/NewNetwork.h"
#include "terrain/MapGridLookup.h"
#include "terrain/MapState.h"
#include "pictures/MapPicture.h"
#include "pictures/PictureBox.h"
#include "pictures/PictureGeoRef.h"
#include "pictures/KeepPicture.h"
#include "pictures/frmKeep.h"
#include "platform/ProgramFolder.h"
#include "tests/support/TestSupport.h"
#include "views/HaatReport.h"
#include "views/VisualCoveragePlot.h"
#include "views/VisualSettings.h"
#include "views/frmHaat.h"
#include "views/frmHorizon.h"
#include "views/frmVisual.h"
#include "terrain/RawCellReaders.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

constexpr int kSide = 101;
constexpr double kCell_m = 30;

// Answers every keep-or-undo question with `choice` and keeps the captions.
class KeepAnswers {
public:
    explicit KeepAnswers(int choice) : m_choice(choice) {
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            if (auto* keep = qobject_cast<frmKeep*>(QApplication::activeModalWidget())) {
                captions.push_back(keep->windowTitle());
                keep->Option1[std::size_t(m_choice)]->click();
                keep->Command1->click();
            }
        });
        m_timer.start(5);
    }
    std::vector<QString> captions;

private:
    int m_choice;
    QTimer m_timer;
};

// Runs `body` once the modal dialog of type T is shown, then leaves it to the test.
template <class T>
void WhenShown(const std::function<void(T*)>& body) {
    auto* timer = new QTimer;
    QObject::connect(timer, &QTimer::timeout, [timer, body] {
        if (auto* d = qobject_cast<T*>(QApplication::activeModalWidget())) {
            timer->stop();
            timer->deleteLater();
            body(d);
        }
    });
    timer->start(5);
}

class LineOfSightWindows : public rendertest::PictureWindowTest {
protected:
    frmPic* map = nullptr;
    QString savedProgramFolder;

    void SetUp() override {
        PictureWindowTest::SetUp();
        ConnectSubsystems(main);
        savedProgramFolder = platform::ProgramFolder();
        // Reports land in the test's own program folder, which also needs the
        // computation library and the colour scale the map drawing uses.
        for (const QString& name : QDir(savedProgramFolder).entryList(QDir::Files))
            QFile::copy(QDir(savedProgramFolder).filePath(name), dir.filePath(name));
        platform::SetProgramFolder(dir.path());
        programSettings().overlays.DrawObject = false;
        WriteSetting(QStringLiteral("NotAskGray"), QStringLiteral("1"));
        network::state() = network::NetworkState{};
        network::ReDimNetwork(1, 2, 1);
        network::state().units[1].name.set(QStringLiteral("Hilltop"));
        network::state().units[2].name.set(QStringLiteral("Valley"));
        views::visualSettings() = views::VisualSettings{};
    }
    void TearDown() override {
        if (TaskGoesOn()) EndTask();
        platform::SetProgramFolder(savedProgramFolder);
        PictureWindowTest::TearDown();
    }

    // A wall 100 m high along columns 70..72, the map picture drawn from it.
    void makeMap() {
        lostest::SetLosMap(kSide, kSide, kCell_m, [](int c, int) { return c >= 70 && c <= 72 ? 100 : 0; });
        const pictures::MapDrawResult r = pictures::DrawMapPictureWithResult(nullptr);
        ASSERT_EQ(r.outcome, pictures::MapDrawOutcome::Drawn) << r.error.toStdString();
        map = r.window;
        SetTaskCodeForTests(0);
        pictures::state().CurrentPicture = map;
    }
    // Unit u at pixel (x, y) of the map picture.
    void place(int u, float x, float y) {
        network::UnitRecord& unit = network::state().units[u];
        ASSERT_TRUE(PictureToGeo(*map, x, y, unit.longitude_deg, unit.latitude_deg));
        unit.elevation_m = terrain::state().elevationGrid.raw(terrain::RawCellReaders::Key())(int(x), kSide - 1 - int(y));
        unit.flags = network::kUnitEnabled;
    }
    void cursorAt(float lon, float lat, float elevation) {
        CoordinateState& c = coordinateState();
        c.CursorLon = lon;
        c.CursorLat = lat;
        c.CursorElevation = elevation;
    }
};

TEST_F(LineOfSightWindows, VisualCoveragePaintsTheMapAndKeepsItsMapmode) {
    makeMap();
    place(1, 50, 50);
    network::state().CurrentUnit = 1;
    network::CoverageSettings& cov = network::state().coverage;
    cov.SensorH = 2;
    cov.TargetH = 2;
    cov.Area = 1;   // fill, masked
    cov.VisualColor = 0x00FFFF;
    // A stale pending header from an earlier map dialog must not come back.
    terrain::state().mapHeader.Mapmode = 5;
    terrain::state().pendingMapHeader.Mapmode = 0;
    const QRgb before = map->Picture1->image().pixel(60, 50);
    const QRgb behind = map->Picture1->image().pixel(85, 50);

    KeepAnswers keep(pictures::Keep::Volatile);
    const views::VisualPlotReport report = views::DrawVisualCoverage();

    EXPECT_TRUE(report.started);
    EXPECT_EQ(report.radials, 361);
    EXPECT_EQ(report.radialsDrawn, 361);
    EXPECT_EQ(keep.captions, std::vector<QString>{QStringLiteral("Keep coverage in picture ?")});
    EXPECT_EQ(map->Picture1->image().pixel(60, 50), before & qRgb(255, 255, 0));
    EXPECT_EQ(map->Picture1->image().pixel(85, 50), behind);
    EXPECT_EQ(terrain::state().mapHeader.Mapmode, 5);
    EXPECT_FALSE(TaskGoesOn());
}

TEST_F(LineOfSightWindows, ObserverOffTheMapDrawsNothingAndStartsNoTask) {
    makeMap();
    network::state().CurrentUnit = 3;   // the cursor
    cursorAt(20, 10, 0);
    const QImage before = map->Picture1->image();
    bool taskStarted = false;
    QObject::connect(&TaskNotifier::instance(), &TaskNotifier::commandsLocked, map,
                     [&](bool locked) { taskStarted = taskStarted || locked; });
    testsupport::MessageCapture messages;
    const views::VisualPlotReport report = views::DrawVisualCoverage();
    EXPECT_FALSE(report.started);
    EXPECT_FALSE(taskStarted);
    EXPECT_EQ(map->Picture1->image(), before);
    // Said, not passed over in silence: the status line may still hold the
    // note of an earlier plot.
    const QString said = QStringLiteral("No line of sight from \"Cursor\": no ground under it (off the map).");
    EXPECT_EQ(report.refusal, said);
    {
        frmHorizon window(main);
        window.DrawVisualHorizon();
        EXPECT_FALSE(window.horizon().has_value());
    }
    ASSERT_EQ(messages.messages().size(), 2u);
    EXPECT_EQ(messages.messages()[0].text, said);
    EXPECT_EQ(messages.messages()[1].text, said);
}

// Wherever the observer stands, on the map's edge and corners or just past
// them, each window either plots or says why it cannot: it never ends
// without a word. The name in the refusal is the unit's own, blanks and
// accents included.
TEST_F(LineOfSightWindows, AnObserverOnOrPastTheEdgeIsPlottedOrRefusedWithItsName) {
    const struct {
        const char* what;
        float x, y;         // pixel of the map picture
        float dlon, dlat;   // degrees from there: past the edge
        bool onMap;
    } cases[] = {
        {"north-west corner", 0, 0, 0, 0, true},
        {"south-east corner", 100, 100, 0, 0, true},
        {"north-east corner", 100, 0, 0, 0, true},
        {"south-west corner", 0, 100, 0, 0, true},
        {"east edge", 100, 50, 0, 0, true},
        {"north edge", 50, 0, 0, 0, true},
        {"on ground inside", 30, 30, 0, 0, true},
        {"past the west edge", 0, 50, -0.001f, 0, false},
        {"past the south edge", 50, 100, 0, -0.001f, false},
        {"past a corner", 100, 0, 0.002f, 0.002f, false},
    };
    const QString name = QStringLiteral("Zürich 1 ÉCOLE");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        makeMap();
        network::state().units[1].name.set(name);
        network::UnitRecord& unit = network::state().units[1];
        ASSERT_TRUE(PictureToGeo(*map, c.x, c.y, unit.longitude_deg, unit.latitude_deg));
        unit.longitude_deg += c.dlon;
        unit.latitude_deg += c.dlat;
        unit.elevation_m = 0;
        unit.flags = network::kUnitEnabled;
        network::state().CurrentUnit = 1;
        const QImage before = map->Picture1->image();
        testsupport::MessageCapture messages;
        KeepAnswers keep(pictures::Keep::Volatile);
        const views::VisualPlotReport report = views::DrawVisualCoverage();
        bool horizonDrawn = false;
        {
            frmHorizon window(main);
            window.DrawVisualHorizon();
            horizonDrawn = window.horizon().has_value();
        }
        if (c.onMap) {
            EXPECT_TRUE(report.started) << report.refusal.toStdString();
            EXPECT_TRUE(horizonDrawn);
            EXPECT_TRUE(messages.messages().empty());
        } else {
            const QString said =
                QStringLiteral("No line of sight from \"%1\": no ground under it (off the map).").arg(name);
            EXPECT_FALSE(report.started);
            EXPECT_EQ(report.refusal, said);
            EXPECT_FALSE(horizonDrawn);
            EXPECT_EQ(map->Picture1->image(), before);
            ASSERT_EQ(messages.messages().size(), 2u);
            EXPECT_EQ(messages.messages()[0].text, said);
            EXPECT_EQ(messages.messages()[1].text, said);
        }
        map->close();
        QCoreApplication::processEvents();
    }
}

// A map picture may lie a hair inside the map it shows: an observer on the
// map's ground just past the picture's edge is refused with its name, not
// passed over in silence.
TEST_F(LineOfSightWindows, AnObserverOnTheMapButOutsideItsPictureIsRefusedWithItsName) {
    makeMap();
    const QString name = QStringLiteral("Rand Süd 2");
    network::state().units[1].name.set(name);
    place(1, 0, 50);
    network::state().CurrentUnit = 1;
    map->lon1 += 0.00005f;   // the picture's west edge a little east of the map's
    map->lon4 += 0.00005f;
    ASSERT_TRUE(MapGroundWithReason(network::state().units[1].longitude_deg, network::state().units[1].latitude_deg)
                    .elevation_m.has_value());
    const QImage before = map->Picture1->image();
    testsupport::MessageCapture messages;
    const views::VisualPlotReport report = views::DrawVisualCoverage();
    const QString said = QStringLiteral("No line of sight from \"%1\": it lies outside the map picture.").arg(name);
    EXPECT_FALSE(report.started);
    EXPECT_EQ(report.refusal, said);
    EXPECT_EQ(map->Picture1->image(), before);
    ASSERT_EQ(messages.messages().size(), 1u);
    EXPECT_EQ(messages.messages()[0].text, said);
}

// An observer standing on cells the map holds no data for has no eye to
// look from, as the radio link window refuses a unit standing there: visual
// coverage starts no plot, the horizon draws none, HAAT writes no report,
// each saying why. Cells without data elsewhere are left unpainted and the
// plot's note counts them.
TEST_F(LineOfSightWindows, AnObserverOnAVoidIsRefusedAndCellsWithoutDataAreCounted) {
    makeMap();
    place(1, 50, 50);
    network::state().CurrentUnit = 1;
    terrain::ElevationGrid& grid = terrain::state().elevationGrid.raw(terrain::RawCellReaders::Key());
    for (int c = 48; c <= 52; ++c)
        for (int r = 48; r <= 52; ++r) grid(c, r) = -32768;
    const QString said =
        QStringLiteral("No line of sight from \"Hilltop\": no ground under it (the map has no data there).");
    testsupport::MessageCapture messages;
    const QImage before = map->Picture1->image();
    bool taskStarted = false;
    QObject::connect(&TaskNotifier::instance(), &TaskNotifier::commandsLocked, map,
                     [&](bool locked) { taskStarted = taskStarted || locked; });
    const views::VisualPlotReport report = views::DrawVisualCoverage();
    EXPECT_FALSE(report.started);
    EXPECT_FALSE(taskStarted);
    EXPECT_EQ(report.refusal, said);
    EXPECT_EQ(map->Picture1->image(), before);
    {
        frmHorizon window(main);
        window.DrawVisualHorizon();
        EXPECT_EQ(window.PlotOriginX, 0);
        EXPECT_FALSE(window.horizon().has_value());
    }
    {
        frmHaat dialog(main);
        ASSERT_EQ(dialog.Combo1->currentIndex(), 0);
        dialog.compute();
        EXPECT_NE(dialog.result(), QDialog::Accepted);
    }
    ASSERT_EQ(messages.messages().size(), 3u);
    EXPECT_EQ(messages.messages()[0].text, said);
    EXPECT_EQ(messages.messages()[1].text, said);
    EXPECT_TRUE(messages.messages()[2].text.startsWith(QStringLiteral("There is no ground elevation under \"Hilltop\"")))
        << messages.messages()[2].text.toStdString();
    EXPECT_TRUE(messages.messages()[2].text.contains(QStringLiteral("the map has no data there")));
    EXPECT_FALSE(QFile::exists(views::HaatReportPath()));

    // The observer on ground again, the voids ahead of it: never painted,
    // counted on the note; the ground around them is painted as before.
    for (int c = 48; c <= 52; ++c)
        for (int r = 48; r <= 52; ++r) grid(c, r) = 0;
    for (int c = 58; c <= 64; ++c)
        for (int r = 47; r <= 53; ++r) grid(c, r) = -32768;
    network::state().coverage.Area = 1;
    network::state().coverage.VisualColor = 0x00FFFF;
    KeepAnswers keep(pictures::Keep::Volatile);
    const views::VisualPlotReport plotted = views::DrawVisualCoverage();
    EXPECT_TRUE(plotted.started);
    EXPECT_GT(plotted.cellsWithoutGround, 20);
    EXPECT_EQ(taskState().StatusText, QStringLiteral("%1 cells stand on ground without data and are left unpainted.")
                                          .arg(plotted.cellsWithoutGround));
    EXPECT_EQ(map->Picture1->image().pixel(61, 50), before.pixel(61, 50)) << "a void, unpainted";
    EXPECT_EQ(map->Picture1->image().pixel(55, 50), before.pixel(55, 50) & qRgb(255, 255, 0)) << "ground, seen";
    EXPECT_EQ(messages.messages().size(), 3u);
}

struct BoxCase {
    const char* name;
    int box;
    const char* text;
    float network::CoverageSettings::*field;
    float expected;
};

class VisualDialogBoxes : public LineOfSightWindows, public ::testing::WithParamInterface<BoxCase> {};

TEST_P(VisualDialogBoxes, DrawStoresTheClampedValue) {
    const BoxCase& c = GetParam();
    network::CoverageSettings& cov = network::state().coverage;
    cov = network::CoverageSettings{};
    cov.SensorH = 7;
    cov.TargetH = 0.2f;   // below range: clamped even when the box is not a number
    frmVisual dialog(main);
    dialog.Text[std::size_t(c.box)]->setText(QString::fromLatin1(c.text));
    dialog.storeAndAccept();
    EXPECT_FLOAT_EQ(cov.*(c.field), c.expected);
}

using CS = network::CoverageSettings;
INSTANTIATE_TEST_SUITE_P(
    Boxes, VisualDialogBoxes,
    ::testing::Values(BoxCase{"sensor_low", 1, "0.1", &CS::SensorH, 0.5f},
                      BoxCase{"sensor_not_a_number", 1, "abc", &CS::SensorH, 7},
                      BoxCase{"target_not_a_number_still_clamped", 2, "x", &CS::TargetH, 0.5f},
                      BoxCase{"azimuth_above_360", 3, "400", &CS::AztMin, 360},
                      BoxCase{"step_zero", 5, "0", &CS::AztInc, 0.01f},
                      BoxCase{"step_large", 5, "45", &CS::AztInc, 10},
                      BoxCase{"dmax_high", 7, "5000", &CS::DMax, 1000},
                      BoxCase{"dmin_above_dmax", 6, "80", &CS::DMin, 50},
                      BoxCase{"decimal_point", 7, "12.5", &CS::DMax, 12.5f}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(LineOfSightWindows, VisualDialogStoresModesColoursAndTheAngleWindow) {
    network::CoverageSettings& cov = network::state().coverage;
    cov.Area = 4;   // a bit of another plot
    frmVisual dialog(main);
    EXPECT_EQ(dialog.Combo1->count(), 3);
    EXPECT_EQ(dialog.Combo1->itemText(2), QStringLiteral("Cursor"));
    EXPECT_EQ(dialog.Label1->text(), QStringLiteral("Target height above ground (m)"));
    dialog.Option2[1]->click();
    EXPECT_EQ(dialog.Label1->text(), QStringLiteral("Target elevation above sea level (m)"));
    EXPECT_FALSE(dialog.Command2[1]->isEnabled());
    dialog.Check1[1]->setChecked(true);
    EXPECT_TRUE(dialog.Command2[1]->isEnabled());
    dialog.Check1[2]->setChecked(true);
    dialog.Check1[3]->setChecked(true);
    dialog.Text[8]->setText(QStringLiteral("-95"));
    dialog.Text[9]->setText(QStringLiteral("-100"));
    dialog.Combo1->setCurrentIndex(1);
    dialog.storeAndAccept();
    EXPECT_EQ(network::state().CurrentUnit, 2);
    EXPECT_FALSE(views::visualSettings().TargetNapOfEarth);
    EXPECT_EQ(cov.Area, 7);
    EXPECT_EQ(cov.Contour, -1);
    EXPECT_FLOAT_EQ(views::visualSettings().VisualElevMin, -89);
    EXPECT_FLOAT_EQ(views::visualSettings().VisualElevMax, -89);
}

TEST_F(LineOfSightWindows, HorizonWindowDrawsReadsOutCopiesAndExports) {
    makeMap();
    place(1, 50, 50);
    network::state().CurrentUnit = 1;
    WriteSetting(QStringLiteral("AngleMin"), QStringLiteral("-4"));
    frmHorizon window(main);
    window.show();
    EXPECT_EQ(window.Text2->text(), QStringLiteral("-4"));
    EXPECT_EQ(window.Combo1->currentIndex(), 0);

    window.ExportVisualHorizon(dir.filePath(QStringLiteral("early.txt")));   // no plot yet: nothing
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("early.txt"))));

    window.DrawVisualHorizon();
    ASSERT_EQ(window.PlotOriginX, 84);
    ASSERT_TRUE(window.horizon().has_value());
    // Due east the wall's near edge (19.5 cells, 585 m: the half-cell sample
    // there already lands in the wall column) stands 98 m above the eye.
    EXPECT_NEAR(window.horizon()->angle_deg[90], std::atan(98.0 / 585.0) * 180 / M_PI, 0.05);

    window.ShowHorizonAzimuth(84 + 90);
    EXPECT_TRUE(window.Label5->text().startsWith(QStringLiteral(" Azimuth = 90.0")));
    EXPECT_EQ(window.Picture1->lineX(), 84 + 90);
    // The cursor moved to the horizon point of the unit observer.
    EXPECT_NEAR(coordinateState().CursorLon, window.horizon()->lon_deg[90], 1e-4);
    window.ShowHorizonAzimuth(10000);
    EXPECT_EQ(window.Picture1->lineX(), 84 + 360);

    window.CopyVisualHorizon();
    EXPECT_EQ(QApplication::clipboard()->image().convertToFormat(QImage::Format_RGB32),
              window.Picture1->image().convertToFormat(QImage::Format_RGB32));

    // Another observer chosen but not drawn: the export names the drawn one.
    window.Combo1->setCurrentIndex(2);
    const QString path = dir.filePath(QStringLiteral("horizon.txt"));
    QDir(dir.path()).mkpath(QStringLiteral("bin"));
    testsupport::WriteFile(dir.filePath(QStringLiteral("bin/xdg-open")), "#!/bin/sh\nexit 0\n");
    QFile::setPermissions(dir.filePath(QStringLiteral("bin/xdg-open")),
                          QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    const QByteArray savedPath = qgetenv("PATH");
    qputenv("PATH", dir.filePath(QStringLiteral("bin")).toLocal8Bit() + ":" + savedPath);
    window.ExportVisualHorizon(path);
    qputenv("PATH", savedPath);
    const QByteArray bytes = testsupport::ReadFile(path);
    EXPECT_EQ(bytes.count("\r\n"), 363);
    EXPECT_TRUE(bytes.split('\n')[1].startsWith("Hilltop\t"));

    // A file that cannot be written is named in a message.
    testsupport::MessageCapture messages;
    window.ExportVisualHorizon(dir.filePath(QStringLiteral("no/such/folder/h.txt")));
    ASSERT_EQ(messages.messages().size(), 1u);
    EXPECT_TRUE(messages.messages()[0].text.contains(QStringLiteral("no/such/folder/h.txt")));

    window.Check1->setChecked(false);
    EXPECT_TRUE(window.Text2->isEnabled());
    window.Text3->setText(QStringLiteral("7.5"));
    window.close();
    EXPECT_EQ(ReadSetting(QStringLiteral("AngleMax"), QString()), QStringLiteral("7.5"));
    EXPECT_EQ(ReadSetting(QStringLiteral("AngleMin"), QString()), QStringLiteral("-4"));
}

TEST_F(LineOfSightWindows, HorizonOfAnObserverOffTheMapLeavesTheWindowEmptyAndKeepsTheHeights) {
    makeMap();
    network::state().CurrentUnit = 3;
    cursorAt(20, 10, 0);
    frmHorizon window(main);
    // The heights typed are kept all the same; a refused text keeps the
    // number before it.
    window.Text1->setText(QStringLiteral("7.5"));
    window.Text4->setText(QStringLiteral("3"));
    window.Text4->setText(QStringLiteral("1.5x"));
    window.DrawVisualHorizon();
    EXPECT_EQ(window.PlotOriginX, 0);
    EXPECT_FALSE(window.horizon().has_value());
    EXPECT_FLOAT_EQ(network::state().coverage.SensorH, 7.5f);
    EXPECT_FLOAT_EQ(network::state().coverage.TargetH, 3.0f);
}

TEST_F(LineOfSightWindows, HaatDialogPresetsBoxesAndCompute) {
    makeMap();
    network::state().coverage.SensorH = 12;
    network::state().CurrentUnit = 0;   // not a unit: the cursor entry
    // On the 100 m wall; the read-out kept another elevation (an earlier
    // map): the centre stands on the ground of the map in memory.
    float lon = 0, lat = 0;
    ASSERT_TRUE(PictureToGeo(*map, 71, 50, lon, lat));
    cursorAt(lon, lat, 321);
    frmHaat dialog(main);
    EXPECT_EQ(dialog.Combo1->currentIndex(), 2);
    EXPECT_EQ(dialog.Text1->text(), QStringLiteral("12"));
    EXPECT_EQ(dialog.Text2->text(), QStringLiteral("45"));
    dialog.Command3->click();   // USA default
    EXPECT_EQ(dialog.Text3->text(), QStringLiteral("0.26"));
    EXPECT_EQ(dialog.Text4->text(), QStringLiteral("51"));
    dialog.Command4->click();   // Euro default
    EXPECT_EQ(dialog.Text2->text(), QStringLiteral("10"));
    EXPECT_EQ(dialog.Text5->text(), QStringLiteral("3"));
    dialog.Text4->setText(QStringLiteral("2.5"));   // a count of points is whole: refused
    EXPECT_EQ(dialog.Text4->palette().color(QPalette::Text), RefusedTextColour(dialog.Text4));
    dialog.Text4->setText(QStringLiteral("2"));
    dialog.Text1->setText(QStringLiteral("tall"));  // not a number: the value stays
    dialog.Text2->setText(QStringLiteral("0"));     // clamped to 1
    const views::HaatParameters p = dialog.compute();
    EXPECT_EQ(p.points, 2);
    EXPECT_FLOAT_EQ(p.antennaHeight_m, 12);
    EXPECT_FLOAT_EQ(p.aztStep_deg, 1);
    EXPECT_NEAR(p.ground_m, 100, 0.05);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(network::state().CurrentUnit, 3);
    EXPECT_EQ(ReadSetting(QStringLiteral("HaatNbr"), QString()), QStringLiteral("2"));
    EXPECT_EQ(ReadSetting(QStringLiteral("HaatAzt"), QString()), QStringLiteral("1"));
}

// Every box of the three line-of-sight windows turns red while its number
// is outside the range it is computed with, and says the range in its
// tool-tip; what the window keeps is the number clamped into it.
TEST_F(LineOfSightWindows, BoxesOutOfRangeTurnRedWithTheirRangeInTheTip) {
    makeMap();
    struct Case {
        const char* name;
        const char* text;
        bool red;
        double held;
        const char* range;   // in the tool-tip while red
    };
    const auto check = [](QLineEdit* box, const Case& c) {
        SCOPED_TRACE(c.name);
        box->setText(QString::fromLatin1(c.text));
        const bool red = box->palette().color(QPalette::Text) == RefusedTextColour(box);
        EXPECT_EQ(red, c.red) << box->toolTip().toStdString();
        EXPECT_NEAR(NumberBoxValue(box).value_or(-1e9), c.held, 1e-9);
        if (c.red) {
            EXPECT_TRUE(box->toolTip().contains(QString::fromLatin1(c.range))) << box->toolTip().toStdString();
        }
    };
    {
        frmHaat dialog(main);
        const std::pair<QLineEdit*, Case> cases[] = {
            {dialog.Text2, {"haat_azimuth_step_below", "0.5", true, 1, "from 1 to 90"}},
            {dialog.Text2, {"haat_azimuth_step_inside", "30", false, 30, ""}},
            {dialog.Text5, {"haat_start_beyond", "5000", true, 1000, "from 0.1 to 1000"}},
            {dialog.Text3, {"haat_distance_step_below", "0.01", true, 0.1, "from 0.1 to 100"}},
            {dialog.Text1, {"haat_height_below", "-3", true, 0, "from 0 to 100000"}},
            {dialog.Text4, {"haat_points_beyond", "1001", true, 1000, "from 1 to 1000"}},
        };
        for (const auto& [box, c] : cases) check(box, c);
        const views::HaatParameters p = dialog.compute();
        EXPECT_FLOAT_EQ(p.aztStep_deg, 30);
        EXPECT_FLOAT_EQ(p.start_km, 1000);
        EXPECT_FLOAT_EQ(p.distanceStep_km, 0.1f);
        EXPECT_EQ(p.points, 1000);
    }
    {
        frmVisual dialog(main);
        const std::pair<QLineEdit*, Case> cases[] = {
            {dialog.Text[1], {"visual_sensor_below", "0.1", true, 0.5, "from 0.5 to 99999"}},
            {dialog.Text[3], {"visual_azimuth_beyond", "400", true, 360, "from 0 to 360"}},
            {dialog.Text[5], {"visual_step_below", "0", true, 0.01, "from 0.01 to 10"}},
            {dialog.Text[7], {"visual_radial_max_beyond", "5000", true, 1000, "to 1000"}},
            {dialog.Text[8], {"visual_angle_min_below", "-95", true, -89, "from -89"}},
        };
        for (const auto& [box, c] : cases) check(box, c);
    }
    {
        frmHorizon window(main);
        window.Check1->setChecked(false);
        const std::pair<QLineEdit*, Case> cases[] = {
            {window.Text1, {"horizon_height_beyond", "200000", true, 99999, "from 0.5 to 99999"}},
            {window.Text4, {"horizon_target_below", "0", true, 0.5, "from 0.5 to 99999"}},
            {window.Text2, {"horizon_scale_min_below", "-120", true, -90, "from -90"}},
        };
        for (const auto& [box, c] : cases) check(box, c);
    }
}

// After File > New networks the map's ground is gone: a cursor centre has
// no ground elevation, and Compute says so instead of writing a report on
// the elevation the read-out kept from the old map.
TEST_F(LineOfSightWindows, HaatFromTheCursorAfterNewNetworksIsRefused) {
    makeMap();
    float lon = 0, lat = 0;
    ASSERT_TRUE(PictureToGeo(*map, 71, 50, lon, lat));
    cursorAt(lon, lat, 100);
    network::NewNetwork(true);
    ASSERT_FALSE(terrain::state().holdsGround);
    testsupport::MessageCapture messages;
    frmHaat dialog(main);
    dialog.Combo1->setCurrentIndex(dialog.Combo1->count() - 1);   // Cursor
    ASSERT_EQ(dialog.Combo1->currentText(), QStringLiteral("Cursor"));
    dialog.compute();
    EXPECT_NE(dialog.result(), QDialog::Accepted);
    ASSERT_EQ(messages.messages().size(), 1u);
    const QString text = messages.messages()[0].text;
    EXPECT_TRUE(text.contains(QStringLiteral("no ground elevation under the cursor"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("no map holds ground"))) << text.toStdString();
    EXPECT_FALSE(QFile::exists(views::HaatReportPath()));
}

// The four numbers are kept with "." whatever the language they were typed
// in, and a dialog opened in another language shows them and reads them
// back: "2,125" written under German was refused under C and the defaults
// were used.
TEST_F(LineOfSightWindows, HaatSettingsReadBackInAnyLanguage) {
    const QLocale saved;
    network::state().CurrentUnit = 0;
    cursorAt(7.5f, 46.5f, 321);
    for (const QLocale& typedIn : {QLocale(QLocale::German, QLocale::Germany), QLocale(QLocale::Persian, QLocale::Iran)}) {
        QLocale::setDefault(typedIn);
        {
            frmHaat dialog(main);
            dialog.Text2->setText(ShownNumber(22.5));
            dialog.Text3->setText(ShownNumber(2.125));
            dialog.Text4->setText(QStringLiteral("7"));
            dialog.Text5->setText(ShownNumber(1.5));
            dialog.compute();
        }
        EXPECT_EQ(ReadSetting(QStringLiteral("HaatAzt"), QString()), QStringLiteral("22.5")) << typedIn.name().toStdString();
        EXPECT_EQ(ReadSetting(QStringLiteral("HaatDis"), QString()), QStringLiteral("2.125"));
        EXPECT_EQ(ReadSetting(QStringLiteral("HaatNbr"), QString()), QStringLiteral("7"));
        EXPECT_EQ(ReadSetting(QStringLiteral("HaatMin"), QString()), QStringLiteral("1.5"));
        for (const QLocale& readIn : {QLocale::c(), QLocale(QLocale::Arabic, QLocale::Egypt), typedIn}) {
            QLocale::setDefault(readIn);
            frmHaat dialog(main);
            for (QLineEdit* box : {dialog.Text2, dialog.Text3, dialog.Text4, dialog.Text5})
                EXPECT_NE(box->palette().color(QPalette::Text), RefusedTextColour(box))
                    << readIn.name().toStdString() << ": \"" << box->text().toStdString() << "\" is refused";
            const views::HaatParameters p = dialog.compute();
            EXPECT_FLOAT_EQ(p.aztStep_deg, 22.5f) << readIn.name().toStdString();
            EXPECT_FLOAT_EQ(p.distanceStep_km, 2.125f);
            EXPECT_EQ(p.points, 7);
            EXPECT_FLOAT_EQ(p.start_km, 1.5f);
        }
    }
    QLocale::setDefault(saved);
}

// A setting edited by hand that is not one number in its box's range opens
// as the default, never clamped into the range.
TEST_F(LineOfSightWindows, HaatSettingsOutOfRangeOpenAsTheDefaults) {
    network::state().CurrentUnit = 0;
    WriteSetting(QStringLiteral("HaatAzt"), QStringLiteral("500"));
    WriteSetting(QStringLiteral("HaatDis"), QStringLiteral("-1"));
    WriteSetting(QStringLiteral("HaatNbr"), QStringLiteral("5000"));
    WriteSetting(QStringLiteral("HaatMin"), QStringLiteral("2,5x"));
    frmHaat dialog(main);
    const views::HaatParameters p = dialog.compute();
    EXPECT_FLOAT_EQ(p.aztStep_deg, 45);
    EXPECT_FLOAT_EQ(p.distanceStep_km, 3.218688f);
    EXPECT_EQ(p.points, 5);
    EXPECT_FLOAT_EQ(p.start_km, 3.218688f);
}

TEST_F(LineOfSightWindows, HaatReportThatCannotBeWrittenIsNamed) {
    makeMap();
    platform::SetProgramFolder(dir.filePath(QStringLiteral("missing/folder")));
    testsupport::MessageCapture messages;
    views::HaatParameters p;
    p.latitude_deg = 46.5f;
    p.longitude_deg = 7.5f;
    WriteAndShowHaatReport(p);
    ASSERT_EQ(messages.messages().size(), 1u);
    EXPECT_TRUE(messages.messages()[0].text.startsWith(QStringLiteral("Unable to create Haat report")));
    EXPECT_TRUE(messages.messages()[0].text.contains(QStringLiteral("missing/folder/Haat.txt")));
}

// Screenshots of the three windows for a person to look at (not checked).
TEST_F(LineOfSightWindows, Screenshots) {
    const QString out = qEnvironmentVariable("VLT_SCREENSHOTS");
    if (out.isEmpty()) GTEST_SKIP() << "VLT_SCREENSHOTS not set";
    makeMap();
    place(1, 50, 50);
    network::state().CurrentUnit = 1;
    network::state().coverage.Contour = -1;
    network::state().coverage.ColorContour = 0xFF0000;
    {
        frmVisual dialog(main);
        dialog.show();
        QApplication::processEvents();
        dialog.grab().save(out + QStringLiteral("/frmVisual.png"));
    }
    KeepAnswers keep(pictures::Keep::Volatile);
    views::DrawVisualCoverage();
    map->Picture1->image().save(out + QStringLiteral("/visual-coverage.png"));
    {
        frmHorizon window(main);
        window.show();
        window.DrawVisualHorizon();
        window.ShowHorizonAzimuth(84 + 90);
        QApplication::processEvents();
        window.grab().save(out + QStringLiteral("/frmHorizon.png"));
    }
    {
        frmHaat dialog(main);
        dialog.show();
        QApplication::processEvents();
        dialog.grab().save(out + QStringLiteral("/frmHaat.png"));
    }
}

} // namespace
