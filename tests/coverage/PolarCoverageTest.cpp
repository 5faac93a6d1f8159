// The single polar coverage plot on a real 2D map picture (offscreen): its
// area and log on flat ground, the network style and contour-only cases, a
// stop, the failures, and the same picture from one thread and from many.
#include "coverage/PolarCoverage.h"

#include "core/ProgramSettings.h"
#include "core/Settings.h"
#include "core/TaskControl.h"
#include "core/UserMessages.h"
#include "coverage/CoverageOptions.h"
#include "coverage/CoverageState.h"
#include "link/LinkState.h"
#include "network/NetworkModel.h"
#include "pictures/KeepPicture.h"
#include "pictures/MapPicture.h"
#include "pictures/PictureBox.h"
#include "pictures/PictureGeoRef.h"
#include "pictures/frmKeep.h"
#include "platform/ProgramFolder.h"
#include "tests/pictures/RenderFixtures.h"

#include <QApplication>
#include <QFileInfo>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <set>

using namespace coverage;

namespace {

constexpr int kSide = 201;          // grid points a side: 50 m cells over 10 km
constexpr float kDMax_km = 4;       // 80 samples one pixel apart
constexpr float kAztInc_deg = 10;   // radials 0..36
constexpr int kSamples = 80;
constexpr int kRadials = 37;
const QRgb kYellow = qRgb(255, 255, 0);
// Relief shading of the map picture.
constexpr float kPictureContrast = 50;

// Area of radials whose samples 2..n are all counted, in square km.
double fullArea_km2(int radials, int n, double inc_deg, double spacing_m) {
    double sum = 0;
    for (int j = 2; j <= n; ++j) sum += j - 0.3;
    const double km = spacing_m / 1000;
    return radials * sum * inc_deg * M_PI / 180 * km * km;
}

class PolarPlot : public rendertest::PictureWindowTest {
protected:
    void SetUp() override {
        PictureWindowTest::SetUp();
        settingsPath = path(QStringLiteral("vlt.ini"));
        testsupport::WriteFile(settingsPath, QByteArray());
        SetSettingsFilePath(settingsPath);
        WriteSetting(QStringLiteral("NotAskGray"), QStringLiteral("1"));
        savedProgramFolder = platform::ProgramFolder();
        QDir(dir.path()).mkpath(QStringLiteral("program"));
        platform::SetProgramFolder(dir.filePath(QStringLiteral("program")));
        // The computation library stays the build's; the map picture takes
        // the colours of the program's colour file.
        complib::SetLibraryPath(savedProgramFolder + QStringLiteral("/libvltdlx32.so"));
        QFile::copy(savedProgramFolder + QStringLiteral("/colors.dat"), dir.filePath(QStringLiteral("program/colors.dat")));
        for (int i = 0; i < pictures::kScaleColorCount; ++i)
            pictures::colorScales().SignalColorTable[std::size_t(i)] = pictures::RampColor(std::max(1, std::min(10, i)));
        programSettings().overlays.DrawObject = false;
        programSettings().coverage.AntennaFolder = dir.path();
        radiolink::state() = radiolink::LinkState{};
        coverageState() = CoverageState{};
        SetCoverageOption(CoverageOption::NetworkStyle | CoverageOption::UpperBound, false);
        QObject::connect(&TaskNotifier::instance(), &TaskNotifier::progressLabelChanged, &listener,
                         [this](const QString& text) { progressLabels.push_back(text); });
    }
    void TearDown() override {
        platform::SetProgramFolder(savedProgramFolder);
        SetSettingsFilePath(QString());
        PictureWindowTest::TearDown();
    }

    // Flat ground, or `f`, on a 10 km map; the centre unit in the middle.
    void makeMap(const rendertest::ElevationAt& f = [](int, int) { return 0; }) {
        rendertest::SetMap(kSide, kSide, f, 5, kPictureContrast);
        network::ReDimNetwork(1, 2, 1);
        network::NetworkState& net = network::state();
        const terrain::MapState& map = terrain::state();
        const terrain::GeoPosition middle = terrain::GridPointPosition(map.mapCorners, kSide, kSide, 100, 100);
        net.units[1].longitude_deg = float(middle.lon_deg);
        net.units[1].latitude_deg = float(middle.lat_deg);
        net.units[1].elevation_m = float(f(100, 100));
        net.units[1].name = network::FixedText<20>(QStringLiteral("Repeater"));
        const terrain::GeoPosition corner = terrain::GridPointPosition(map.mapCorners, kSide, kSide, 10, 10);
        net.units[2].longitude_deg = float(corner.lon_deg);
        net.units[2].latitude_deg = float(corner.lat_deg);
        for (int u = 1; u <= 2; ++u) {
            net.membership(1, u) = network::kMemberBit;
            net.systemNumber(1, u) = 1;
        }
        net.systems[1].antennaHeight_m = 10;
        network::CoverageSettings& cov = net.coverage;
        cov.DMax = kDMax_km;
        cov.DMin = 0.01f;
        cov.AztMin = 0;
        cov.AztMax = 360;
        cov.AztInc = kAztInc_deg;
        cov.ThresholdMode = 1;
        cov.Area = 3;   // fill, solid
        cov.ColorArea = network::kYellowRgb;
        cov.Contour = 0;
        cov.AntennaAzimuth = 0;
        CoverageState& cs = coverageState();
        cs.CoverageLowThreshold = -190;   // dBm: every sample far above
        cs.CoverageHighThreshold = -150;
        cs.CoverageDirection = 0;
        cs.antennaView.file = QStringLiteral("omni.ant");
        radiolink::state().linkPair = {1, 2, 1};
        ASSERT_TRUE(pictures::DrawMapPicture(nullptr));
        window = pictures::state().CurrentPicture.data();
        ASSERT_NE(window, nullptr);
        float x0 = 0, y0 = 0;
        ASSERT_TRUE(GeoToPicture(*window, net.units[1].longitude_deg, net.units[1].latitude_deg, x0, y0));
        ASSERT_NEAR(x0, 100, 1);
        ASSERT_NEAR(y0, 100, 1);
    }

    QString logPath() const { return dir.filePath(QStringLiteral("program/covlog.txt")); }
    int criticalMessages() const {
        int n = 0;
        for (const auto& m : messages.messages()) n += (m.style & 0xF0) == MsgStyle::Critical ? 1 : 0;
        return n;
    }

    QString settingsPath;
    QString savedProgramFolder;
    frmPic* window = nullptr;
    QObject listener;
    std::vector<QString> progressLabels;
};

TEST_F(PolarPlot, FlatGroundCoversEveryDrawnCellAndLogsTheArea) {
    ASSERT_NO_FATAL_FAILURE(makeMap());
    pictures::state().SilentKeep = true;
    DrawPolarCoverage(1);

    const PolarPlotReport& r = LastPolarPlot();
    ASSERT_TRUE(r.started);
    EXPECT_EQ(r.radials, kRadials);
    EXPECT_EQ(r.samples, kSamples);
    EXPECT_FLOAT_EQ(r.step_px, 1);
    EXPECT_NEAR(r.spacing_m, 50, 1e-3);
    const double expected = fullArea_km2(kRadials, kSamples, kAztInc_deg, r.spacing_m);
    EXPECT_NEAR(r.area_km2, expected, 1e-9 * expected);
    const QString text = QStringLiteral("Area covered is %1 square km").arg(std::nearbyint(expected));
    ASSERT_FALSE(progressLabels.empty());
    EXPECT_EQ(progressLabels.back(), text);
    const QByteArray log = testsupport::ReadFile(logPath());
    EXPECT_TRUE(log.endsWith("\r\nPolar coverage centered at Repeater            \r\n" + text.toLatin1() + " on " +
                             window->windowTitle().toLatin1() + "\r\n"))
        << log.constData();
    // Solid yellow cells, kept in the picture; the first sample left as it was.
    const QImage& kept = window->Picture1->Picture();
    EXPECT_EQ(kept.pixel(100, 60), kYellow);
    EXPECT_EQ(kept.pixel(130, 100), kYellow);
    EXPECT_NE(kept.pixel(100, 15), kYellow);   // beyond D max (80 samples)
    EXPECT_EQ(taskState().StatusText, TaskCompletedText());
    EXPECT_EQ(criticalMessages(), 0);
}

// The centre stands on ground, every sample on ground without data (an
// island in a sea of voids): nothing can be painted, so the plot fails and
// asks nothing about keeping a picture it did not change.
TEST_F(PolarPlot, APlotWhoseEverySampleLacksGroundFailsAndKeepsNothing) {
    ASSERT_NO_FATAL_FAILURE(makeMap([](int c, int r) { return c >= 100 && c <= 101 && r >= 100 && r <= 101 ? 0 : -32768; }));
    network::state().coverage.DMin = 0.2f;   // the first sample 4 cells out
    pictures::state().SilentKeep = true;
    const QImage before = window->Picture1->Picture();
    DrawPolarCoverage(1);
    const PolarPlotReport& r = LastPolarPlot();
    EXPECT_EQ(r.failure, QStringLiteral("Every sample of the plot stands where the map holds no ground data. "
                                        "Nothing was plotted."));
    EXPECT_GT(r.samplesWithoutGround, 0);
    EXPECT_NE(taskState().StatusText, TaskCompletedText());
    EXPECT_EQ(criticalMessages(), 1);
    const QImage& kept = window->Picture1->Picture();
    EXPECT_NE(kept.pixel(100, 60), kYellow);
    EXPECT_NE(kept.pixel(130, 100), kYellow);
}

// The map east of the centre holds no ground (columns 102 on): the radials
// from 10 to 170 degrees cross voids from their first samples on, the
// others none. D min hides the first 20 samples of every radial; the note
// counts the 60 drawn samples of each of the 17 eastern radials, not the
// void samples inside D min the plot never draws.
TEST_F(PolarPlot, TheVoidNoteCountsTheSamplesDrawnBeyondDMin) {
    ASSERT_NO_FATAL_FAILURE(makeMap([](int c, int) { return c >= 102 ? -32768 : 0; }));
    network::state().coverage.DMin = 1.01f;   // 20.2 samples of 50 m
    pictures::state().SilentKeep = true;
    DrawPolarCoverage(1);
    const PolarPlotReport& r = LastPolarPlot();
    ASSERT_TRUE(r.failure.isEmpty()) << qPrintable(r.failure);
    constexpr int kEasternRadials = 17, kDrawnPerRadial = kSamples - 20;
    EXPECT_EQ(r.drawnSamplesWithoutGround, kEasternRadials * kDrawnPerRadial);
    EXPECT_GT(r.samplesWithoutGround, r.drawnSamplesWithoutGround) << "voids inside D min are not counted";
    EXPECT_EQ(r.note, QStringLiteral("1020 samples stand where the map holds no ground data and were left "
                                     "unpainted, as the radio link window refuses a link there."));
    // West of the centre drawn, east of it left as it was.
    const QImage& kept = window->Picture1->Picture();
    EXPECT_EQ(kept.pixel(60, 100), kYellow);
    EXPECT_NE(kept.pixel(140, 100), kYellow);
}

TEST_F(PolarPlot, NetworkStyleWithoutDrawBitsPaintsNothingButReportsTheArea) {
    ASSERT_NO_FATAL_FAILURE(makeMap());
    SetCoverageOption(CoverageOption::NetworkStyle, true);
    network::state().style.bytes = {47, 53, 1};   // yellow from -3 dB, green from 3 dB, nothing drawn
    const QImage before = window->Picture1->image();
    pictures::state().SilentKeep = true;
    DrawPolarCoverage(1);
    EXPECT_EQ(window->Picture1->image(), before);
    const double expected = fullArea_km2(kRadials, kSamples, kAztInc_deg, LastPolarPlot().spacing_m);
    EXPECT_NEAR(LastPolarPlot().area_km2, expected, 1e-9 * expected);
    EXPECT_TRUE(QFileInfo::exists(logPath()));
}

TEST_F(PolarPlot, ContourOnlyReportsNoArea) {
    ASSERT_NO_FATAL_FAILURE(makeMap());
    network::state().coverage.Area = 0;
    network::state().coverage.Contour = -1;
    pictures::state().SilentKeep = true;
    DrawPolarCoverage(1);
    EXPECT_TRUE(LastPolarPlot().started);
    EXPECT_EQ(LastPolarPlot().area_km2, 0);
    EXPECT_FALSE(QFileInfo::exists(logPath()));
    EXPECT_EQ(taskState().StatusText, TaskCompletedText());
}

TEST_F(PolarPlot, AStopLogsThePartialAreaAndAsksNothing) {
    ASSERT_NO_FATAL_FAILURE(makeMap());
    int keepQuestions = 0;
    QTimer stopper;
    QObject::connect(&stopper, &QTimer::timeout, [&] {
        if (auto* keep = qobject_cast<frmKeep*>(QApplication::activeModalWidget())) {
            // Not expected; answered so that a failing test does not hang.
            ++keepQuestions;
            keep->Option1[std::size_t(pictures::Keep::Discard)]->click();
            keep->Command1->click();
        }
        if (TaskRuns(Task::ComputeCoverage)) StopTask();
    });
    stopper.start(0);
    DrawPolarCoverage(4);
    stopper.stop();

    EXPECT_EQ(keepQuestions, 0);
    EXPECT_EQ(taskState().StatusText, TaskStoppedText());
    const double full = fullArea_km2(kRadials, kSamples, kAztInc_deg, LastPolarPlot().spacing_m);
    EXPECT_GT(LastPolarPlot().area_km2, 0);
    EXPECT_LT(LastPolarPlot().area_km2, full);
    EXPECT_TRUE(testsupport::ReadFile(logPath()).contains("Area covered is "));
    // The drawing stays on screen, not in the picture.
    EXPECT_EQ(window->Picture1->image().pixel(100, 60), kYellow);
    EXPECT_NE(window->Picture1->Picture().pixel(100, 60), kYellow);
}

struct FailureCase {
    const char* name;
    std::function<void()> spoil;
};

class PolarFailure : public PolarPlot, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(PolarFailure, TakesTheFailurePathOnce) {
    ASSERT_NO_FATAL_FAILURE(makeMap());
    GetParam().spoil();
    pictures::state().SilentKeep = true;
    DrawPolarCoverage(1);
    EXPECT_EQ(criticalMessages(), 1);
    EXPECT_NE(taskState().StatusText, TaskCompletedText());
    EXPECT_TRUE(taskState().StatusText.startsWith(QStringLiteral("Coverage not completed: ")))
        << qPrintable(taskState().StatusText);
    EXPECT_FALSE(QFileInfo::exists(logPath()));
    EXPECT_FALSE(TaskGoesOn());
}

INSTANTIATE_TEST_SUITE_P(
    Faults, PolarFailure,
    ::testing::Values(FailureCase{"zero_azimuth_step", [] { network::state().coverage.AztInc = 0; }},
                      FailureCase{"equal_thresholds_on_the_colour_scale",
                                  [] {
                                      network::state().coverage.ColorArea = 0;
                                      coverageState().CoverageLowThreshold = -100;
                                      coverageState().CoverageHighThreshold = -100;
                                  }},
                      FailureCase{"system_missing", [] { network::state().systemNumber(1, 2) = 9; }}),
    [](const auto& info) { return std::string(info.param.name); });

// Counts the keep questions a plot asks (answering each with Discard, so
// that a failing test does not hang) while `run` runs.
int keepQuestionsDuring(const std::function<void()>& run) {
    int questions = 0;
    QTimer watcher;
    QObject::connect(&watcher, &QTimer::timeout, [&] {
        if (auto* keep = qobject_cast<frmKeep*>(QApplication::activeModalWidget())) {
            ++questions;
            keep->Option1[std::size_t(pictures::Keep::Discard)]->click();
            keep->Command1->click();
        }
    });
    watcher.start(0);
    run();
    watcher.stop();
    return questions;
}

// A centre the radio link window refuses (off the map, on cells without
// data) fails before anything starts: one message and the status line name
// the centre and why, whole; no question is asked, no task runs, the
// picture stays as it was, and nothing of an earlier plot's failure stays
// on the status line.
TEST_F(PolarPlot, ACentreWithoutGroundFailsWithAMessageNamingIt) {
    const struct {
        const char* name;
        rendertest::ElevationAt map;
        std::function<void()> spoil;
        const char* reason;
    } cases[] = {
        {"OffTheMap", [](int, int) { return 0; }, [] { network::state().units[1].longitude_deg += 1; }, "off the map"},
        {"OnAVoid", [](int c, int r) { return c >= 98 && c <= 103 && r >= 98 && r <= 103 ? -32768 : 0; }, [] {},
         "the map has no data there"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_NO_FATAL_FAILURE(makeMap(c.map));
        c.spoil();
        SetStatusText(QStringLiteral("Coverage not completed: an earlier plot of \"Other\" failed"));
        const std::size_t before = messages.messages().size();
        const QImage picture = window->Picture1->Picture();
        EXPECT_EQ(keepQuestionsDuring([] { DrawPolarCoverage(1); }), 0);
        const QString failure = QStringLiteral("The centre unit lies where the map holds no ground for it: "
                                               "\"Repeater\" (%1). Nothing was plotted.")
                                    .arg(QLatin1String(c.reason));
        EXPECT_EQ(LastPolarPlot().failure, failure);
        EXPECT_FALSE(LastPolarPlot().started);
        EXPECT_EQ(taskState().StatusText, QStringLiteral("Coverage not completed: ") + failure);
        ASSERT_EQ(messages.messages().size(), before + 1);
        EXPECT_EQ(messages.messages().back().text, QStringLiteral("The coverage could not be completed:\r\n") + failure);
        EXPECT_EQ(messages.messages().back().style & 0xF0, MsgStyle::Critical);
        EXPECT_EQ(window->Picture1->Picture(), picture);
        EXPECT_FALSE(QFileInfo::exists(logPath()));
        EXPECT_FALSE(TaskGoesOn());
    }
}

// An island of 0.6 km radius in a map of voids, D min 1 km: the centre has
// ground, and so have the samples inside D min, but none the plot would
// draw. Nothing can be painted, so the plot fails with its reason and asks
// nothing about keeping a picture it did not change.
TEST_F(PolarPlot, AnIslandInsideDMinFailsAndAsksNothing) {
    constexpr int kIslandCells = 12;   // 0.6 km of 50 m cells
    ASSERT_NO_FATAL_FAILURE(makeMap([](int c, int r) {
        return (c - 100) * (c - 100) + (r - 100) * (r - 100) <= kIslandCells * kIslandCells ? 0 : -32768;
    }));
    network::state().coverage.DMin = 1;
    const QImage picture = window->Picture1->Picture();
    const std::size_t before = messages.messages().size();
    EXPECT_EQ(keepQuestionsDuring([] { DrawPolarCoverage(1); }), 0);
    const PolarPlotReport& r = LastPolarPlot();
    const QString failure = QStringLiteral("Every sample of the plot beyond D min (1 km) stands where the map holds "
                                           "no ground data. Nothing was plotted.");
    EXPECT_TRUE(r.started);
    EXPECT_EQ(r.failure, failure);
    EXPECT_EQ(r.area_km2, 0);
    EXPECT_EQ(taskState().StatusText, QStringLiteral("Coverage not completed: ") + failure);
    ASSERT_EQ(messages.messages().size(), before + 1);
    EXPECT_EQ(messages.messages().back().text, QStringLiteral("The coverage could not be completed:\r\n") + failure);
    EXPECT_EQ(window->Picture1->Picture(), picture);
    EXPECT_FALSE(QFileInfo::exists(logPath()));

    // The same island with D min inside it plots its ground.
    network::state().coverage.DMin = 0.2f;
    pictures::state().SilentKeep = true;
    DrawPolarCoverage(1);
    EXPECT_TRUE(LastPolarPlot().failure.isEmpty()) << qPrintable(LastPolarPlot().failure);
    EXPECT_GT(LastPolarPlot().area_km2, 0);
    EXPECT_FALSE(LastPolarPlot().note.isEmpty());
    EXPECT_EQ(taskState().StatusText, LastPolarPlot().note);
    const QImage& kept = window->Picture1->Picture();
    EXPECT_EQ(kept.pixel(100, 92), kYellow) << "ground 8 samples north of the centre";
    EXPECT_NE(kept.pixel(100, 60), kYellow) << "a void 40 samples north";
}

// A hill with a ridge: rainbow, contour and edges everywhere.
int hilly(int c, int r) {
    const double hill = 400 * std::exp(-((c - 70) * (c - 70) + (r - 130) * (r - 130)) / 600.0);
    const double ridge = 250 * std::exp(-((c + r - 260) * (c + r - 260)) / 200.0);
    return int(100 + hill + ridge + 10 * std::sin(c * 0.7) * std::cos(r * 0.45));
}

TEST_F(PolarPlot, OneThreadAndEveryCoreDrawTheSamePicture) {
    ASSERT_NO_FATAL_FAILURE(makeMap(hilly));
    network::CoverageSettings& cov = network::state().coverage;
    cov.ColorArea = 0;   // rainbow
    cov.Contour = -1;
    cov.ColorContour = pictures::ScaleRgb(1, 2, 3);
    cov.DMax = 10;
    cov.AztInc = 1;
    coverageState().CoverageLowThreshold = -110;
    coverageState().CoverageHighThreshold = -60;
    pictures::state().SilentKeep = true;
    DrawPolarCoverage(1);
    const QImage one = window->Picture1->Picture();
    const double oneArea = LastPolarPlot().area_km2;
    const QByteArray shots = qgetenv("VLT_SCREENSHOT_DIR");
    if (!shots.isEmpty()) one.save(QString::fromLocal8Bit(shots) + QStringLiteral("/polar_coverage.png"));
    ASSERT_GT(oneArea, 0);

    for (unsigned threads : {0u, 3u, 8u}) {
        ASSERT_TRUE(pictures::DrawMapPicture(nullptr));
        frmPic* other = pictures::state().CurrentPicture.data();
        ASSERT_NE(other, window);
        pictures::state().SilentKeep = true;
        DrawPolarCoverage(threads);
        const QImage many = other->Picture1->Picture();
        EXPECT_EQ(LastPolarPlot().area_km2, oneArea) << threads << " threads";
        EXPECT_TRUE(many == one) << threads << " threads";
        if (threads == 0 && testsupport::ToolAvailable(QStringLiteral("compare"))) {
            ASSERT_TRUE(one.save(path(QStringLiteral("one.png"))));
            ASSERT_TRUE(many.save(path(QStringLiteral("many.png"))));
            QByteArray out;
            testsupport::RunProgram(QStringLiteral("compare"),
                                    {QStringLiteral("-metric"), QStringLiteral("AE"), path(QStringLiteral("one.png")),
                                     path(QStringLiteral("many.png")), QStringLiteral("null:")},
                                    &out);
            EXPECT_EQ(out.trimmed(), "0");
        }
    }
    // The plot has something to compare: more than one colour and the contour.
    int contour = 0;
    for (int y = 0; y < one.height(); ++y)
        for (int x = 0; x < one.width(); ++x) contour += one.pixel(x, y) == qRgb(1, 2, 3);
    EXPECT_GT(contour, 50);
    std::set<QRgb> colours;
    for (int y = 0; y < one.height(); ++y)
        for (int x = 0; x < one.width(); ++x) colours.insert(one.pixel(x, y));
    EXPECT_GT(colours.size(), 8u);
}

} // namespace
