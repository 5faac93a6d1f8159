// The plots a user draws over a map with holes in it, through the same
// entry points their windows call, on the 2D map picture with the main
// window open. The map is extracted from an SRTM tile GDAL wrote, with real
// sea at 0 m, hills and three discs of void posts, saved and opened again,
// under the fill elevations 0 and -32768. Units stand on the hills, next to
// a void, on a void, at sea and far off the map.
//
// No block, sample or cell standing where the map holds no ground is ever
// painted, the plot's note counts them, and a plot that cannot run names
// why instead of ending "Completed." over nothing. With VLT_SCREENSHOT_DIR
// set, each finished plot is saved there as a picture of the main window.
#include "app/SubsystemConnections.h"
#include "core/ProgramSettings.h"
#include "core/TaskControl.h"
#include "core/TaskControlForTests.h"
#include "core/UserMessages.h"
#include "coverage/BestSites.h"
#include "coverage/CombinedCoverage.h"
#include "coverage/CoverageOptions.h"
#include "coverage/CoverageState.h"
#include "coverage/FresnelCoverage.h"
#include "coverage/InterferenceCoverage.h"
#include "coverage/RouteCoverage.h"
#include "link/LinkState.h"
#include "network/NetworkModel.h"
#include "pictures/ColorScales.h"
#include "pictures/frmKeep.h"
#include "pictures/MapPicture.h"
#include "pictures/PictureGeoRef.h"
#include "terrain/ElevationSampler.h"
#include "terrain/MapGridLookup.h"
#include "terrain/MapState.h"
#include "tests/pictures/RenderFixtures.h"
#include "tests/support/TestSupport.h"
#include "tests/terrain/ElevationTiles.h"
#include "views/VisualCoveragePlot.h"
#include "views/VisualSettings.h"

#include <QApplication>
#include <QDir>
#include <QMdiArea>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <memory>

using namespace coverage;

namespace {

constexpr int kTileLat = 45;
constexpr int kTileLon = 7;
constexpr int kPosts = terrain::kSrtm3Intervals;
constexpr float kMapLat = 45.5f, kMapLon = 7.5f;
constexpr float kMapSize_km = 20;
constexpr int kMapSide = 201;
constexpr double kCoast_deg = 7.40;   // sea at real 0 m west of it
constexpr int kVoidPost = -32768;

struct Disc {
    double lat, lon, radius_km;
};
// Three holes: one on the hills north-east of the centre, one south-west of
// it, one in the hills near the coast.
constexpr Disc kVoids[] = {{45.54, 7.55, 1.0}, {45.46, 7.44, 0.7}, {45.56, 7.42, 0.5}};

constexpr double kKmPerDegree = 111.2;   // of latitude, near enough for the discs

double km(double lat1, double lon1, double lat2, double lon2) {
    const double k = M_PI / 180;
    const double dx = (lon2 - lon1) * std::cos((lat1 + lat2) / 2 * k) * kKmPerDegree;
    const double dy = (lat2 - lat1) * kKmPerDegree;
    return std::sqrt(dx * dx + dy * dy);
}

int post(int c, int r) {
    const double lon = kTileLon + double(c) / kPosts, lat = kTileLat + 1 - double(r) / kPosts;
    for (const Disc& d : kVoids)
        if (km(lat, lon, d.lat, d.lon) <= d.radius_km) return kVoidPost;
    if (lon < kCoast_deg) return 0;
    const double centre = km(lat, lon, kMapLat, kMapLon);
    return int(std::lround(250 + 120 * std::sin(c / 40.0) * std::cos(r / 55.0) +
                           300 * std::exp(-centre * centre / 8.0)));
}

enum Unit : std::int16_t { kRelay = 1, kMobile = 2, kNearVoid = 3, kOnVoid = 4, kOffMap = 5, kBoat = 6 };

class VoidMapPlots : public rendertest::PictureWindowTest, public ::testing::WithParamInterface<std::int16_t> {
protected:
    QTemporaryDir tiles;
    frmPic* window = nullptr;
    QImage before;
    std::unique_ptr<testsupport::MessageCapture> messages;
    // The keep question after every plot: "Keep in actual picture".
    QTimer keeper;
    int keepQuestions = 0;

    void SetUp() override {
        PictureWindowTest::SetUp();
        REQUIRE_TOOL("gdal_translate");
        ConnectSubsystems(main);
        messages = std::make_unique<testsupport::MessageCapture>(MsgResult::Ignore);
        programSettings().overlays.DrawObject = false;
        WriteSetting(QStringLiteral("NotAskGray"), QStringLiteral("1"));
        coverageState() = CoverageState{};
        programSettings().coverage.CombSav = CoverageOption::SolidBlocks;
        programSettings().coverage.CombSize_px = 3;
        pictures::state().SilentKeep = true;
        network::state() = network::NetworkState{};

        terraintest::MapFromTile m;
        m.tilesFolder = tiles.path();
        m.tileLat = kTileLat;
        m.tileLon = kTileLon;
        m.post = post;
        m.fill = GetParam();
        m.lat = kMapLat;
        m.lon = kMapLon;
        m.size_km = kMapSize_km;
        m.side = kMapSide;
        m.mapPath = dir.filePath(QStringLiteral("Lacs et côte %1.map").arg(GetParam()));
        const QString failed = terraintest::MakeMapFromTile(m);
        ASSERT_TRUE(failed.isEmpty()) << failed.toStdString();
        terrain::state().UseLandCover = false;
        pictures::BuildColorTables();
        const pictures::MapDrawResult r = pictures::DrawMapPictureWithResult(nullptr);
        ASSERT_EQ(r.outcome, pictures::MapDrawOutcome::Drawn) << r.error.toStdString();
        window = r.window;
        SetTaskCodeForTests(0);
        pictures::state().CurrentPicture = window;
        if (QMdiArea* area = window->mdiArea()) area->setActiveSubWindow(window);
        before = window->Picture1->image().convertToFormat(QImage::Format_RGB32);

        network::ReDimNetwork(1, 6, 2);
        network::NetworkState& nw = network::state();
        nw.systems[1].antennaHeight_m = 20;
        nw.systems[1].txPower_W = 25;
        nw.systems[2].antennaHeight_m = 2;
        nw.systems[2].txPower_W = 5;
        nw.nets[1].minFrequency_MHz = 430;
        nw.nets[1].maxFrequency_MHz = 440;
        place(kRelay, "Relais Crêt", 45.5, 7.5, 1);
        place(kMobile, "Mobile", 45.48, 7.52, 2);
        place(kNearVoid, "Près du trou", 45.54, 7.5693, 1);
        place(kOnVoid, "Sur le trou", 45.54, 7.55, 1);
        place(kOffMap, "Hors carte", 45.5, 8.6, 1);
        place(kBoat, "Bateau", 45.5, 7.385, 2);
        nw.coverage.ThresholdMode = 1;
        nw.coverage.ColorArea = 0x00FF00;
        nw.coverage.AztMin = 0;
        nw.coverage.AztMax = 360;
        nw.coverage.DMin = 0.001f;
        nw.coverage.DMax = 1000;
        radiolink::state().linkPair = radiolink::LinkPair{kRelay, kMobile, 1};
        keeper.setInterval(20);
        QObject::connect(&keeper, &QTimer::timeout, [this] {
            if (auto* keep = qobject_cast<frmKeep*>(QApplication::activeModalWidget())) {
                keep->Option1[0]->click();
                keep->Command1->click();
                ++keepQuestions;
            }
        });
        keeper.start();
    }
    void TearDown() override {
        keeper.stop();
        if (TaskGoesOn()) EndTask();
        terraintest::CloseElevationReaders();
        messages.reset();
        PictureWindowTest::TearDown();
    }

    static void place(std::int16_t u, const char* name, double lat, double lon, std::int16_t system) {
        network::NetworkState& nw = network::state();
        network::UnitRecord& unit = nw.units[u];
        unit.name.set(QString::fromUtf8(name));
        unit.latitude_deg = float(lat);
        unit.longitude_deg = float(lon);
        // Where the map has no ground the user's box says 0.
        unit.elevation_m = GroundElevationAt(float(lon), float(lat)).value_or(0.0f);
        unit.flags = network::kUnitEnabled;
        nw.membership(1, u) = network::kMemberBit;
        nw.systemNumber(1, u) = system;
    }

    QImage now() const { return window->Picture1->image().convertToFormat(QImage::Format_RGB32); }

    // Whether the map holds ground at picture point (x, y).
    bool groundAt(double x, double y) const {
        float lon = 0, lat = 0;
        if (!PictureToGeo(*window, float(x), float(y), lon, lat)) return false;
        return MapGroundWithReason(lon, lat).elevation_m.has_value();
    }

    // Blocks of b pixels the plot changed, and those of them whose sample
    // point (offset pixels from the block's corner) has no ground.
    struct Painted {
        int changed = 0;
        int changedWithoutGround = 0;
    };
    Painted paintedBlocks(const QImage& after, int b, double offset) const {
        Painted p;
        for (int y0 = 0; y0 < after.height(); y0 += b)
            for (int x0 = 0; x0 < after.width(); x0 += b) {
                bool changed = false;
                for (int y = y0; y < std::min(y0 + b, after.height()) && !changed; ++y)
                    for (int x = x0; x < std::min(x0 + b, after.width()) && !changed; ++x)
                        changed = after.pixel(x, y) != before.pixel(x, y);
                if (!changed) continue;
                ++p.changed;
                if (!groundAt(x0 + offset, y0 + offset)) ++p.changedWithoutGround;
            }
        return p;
    }

    void screenshot(const QString& name) const {
        const QByteArray folder = qgetenv("VLT_SCREENSHOT_DIR");
        if (folder.isEmpty()) return;
        QApplication::processEvents();
        main->grab().save(QDir(QString::fromLocal8Bit(folder)).filePath(name + QStringLiteral(".png")));
    }

    QString lastMessage() const { return messages->messages().empty() ? QString() : messages->messages().back().text; }
};

enum class Engine { Interference, Fresnel, BestSites, Visual };

// What a plot through its window's entry point gave.
struct Outcome {
    bool ran = false;            // a plot over the picture was made
    QString failure;             // why it could not run ("" when it ran)
    QString note;                // its note (the status line at its end)
};

class VoidMapPlotsRun : public VoidMapPlots {
protected:
    // The plot of `engine` with unit u in the role the table names: the
    // interferer, the Fresnel centre, the best-site search's only target
    // besides the mobile, the visual observer.
    Outcome plot(Engine engine, std::int16_t u) {
        window->Picture1->setPicture(before);
        if (QMdiArea* area = window->mdiArea()) area->setActiveSubWindow(window);
        messages = std::make_unique<testsupport::MessageCapture>(MsgResult::Ignore);
        radiolink::state().linkPair = radiolink::LinkPair{kRelay, kMobile, 1};
        Outcome o;
        switch (engine) {
        case Engine::Interference: {
            coverageState().InterfererUnit = u;
            const PlotResult r = DrawInterferenceCoverage();
            o.ran = r.end == PlotEnd::Completed;
            o.failure = r.failure;
            o.note = r.note;
            break;
        }
        case Engine::Fresnel: {
            radiolink::state().linkPair = radiolink::LinkPair{u, kMobile, 1};
            const PlotResult r = DrawFresnelCoverage();
            o.ran = r.end == PlotEnd::Completed;
            o.failure = r.failure;
            o.note = r.note;
            break;
        }
        case Engine::BestSites: {
            // The relay's sites toward u alone.
            for (int t = 1; t <= 6; ++t)
                network::state().units[t].flags = t == kRelay || t == u ? network::kUnitEnabled : 0;
            programSettings().coverage.CombSize_px = 6;
            const BestSitesRun r = FindBestSites(QStringLiteral("net"), 0, 100, false, false);
            for (int t = 1; t <= 6; ++t) network::state().units[t].flags = network::kUnitEnabled;
            o.ran = r.plot.end == PlotEnd::Completed;
            o.failure = r.plot.failure;
            o.note = r.plot.note;
            break;
        }
        case Engine::Visual: {
            network::state().CurrentUnit = u;
            network::state().coverage.SensorH = 10;
            const views::VisualPlotReport r = views::DrawVisualCoverage();
            o.ran = r.started;
            o.failure = r.refusal;
            o.note = taskState().StatusText;
            break;
        }
        }
        return o;
    }

    // The pixels around a hole's middle, which no plot may touch.
    bool holeUntouched(const Disc& d) const {
        float x = 0, y = 0;
        EXPECT_TRUE(GeoToPicture(*window, float(d.lon), float(d.lat), x, y));
        const QImage after = now();
        for (int dy = -2; dy <= 2; ++dy)
            for (int dx = -2; dx <= 2; ++dx)
                if (after.pixel(int(x) + dx, int(y) + dy) != before.pixel(int(x) + dx, int(y) + dy)) return false;
        return true;
    }
};

const char* engineName(Engine e) {
    switch (e) {
    case Engine::Interference: return "interference";
    case Engine::Fresnel: return "Fresnel";
    case Engine::BestSites: return "best sites";
    case Engine::Visual: return "visual";
    }
    return "";
}

// Units on the hills and next to a hole: every plot runs, paints no block
// or cell standing where the map holds no ground and counts those on its
// note; units on a hole or off the map: every plot refuses, naming the unit
// and why, and paints nothing.
TEST_P(VoidMapPlotsRun, EveryPlotPaintsOnlyGroundOrNamesWhyItCannotRun) {
    for (const Engine engine : {Engine::Interference, Engine::Fresnel, Engine::BestSites, Engine::Visual})
        for (const std::int16_t u : {kNearVoid, kBoat, kOnVoid, kOffMap}) {
            const QString name = network::state().units[u].name.trimmed();
            SCOPED_TRACE(testing::Message() << engineName(engine) << " with " << name.toStdString());
            const Outcome o = plot(engine, u);
            if (u == kOnVoid || u == kOffMap) {
                EXPECT_FALSE(o.ran);
                EXPECT_EQ(now(), before) << "nothing is painted";
                const QString reason =
                    u == kOnVoid ? QStringLiteral("the map has no data there") : QStringLiteral("off the map");
                EXPECT_TRUE(o.failure.contains(QStringLiteral("\"%1\"").arg(name))) << o.failure.toStdString();
                EXPECT_TRUE(o.failure.contains(reason)) << o.failure.toStdString();
                EXPECT_FALSE(o.note.contains(QStringLiteral("Completed"))) << o.note.toStdString();
                ASSERT_FALSE(messages->messages().empty()) << "the user is told";
                EXPECT_TRUE(messages->messages().back().text.contains(reason));
                continue;
            }
            ASSERT_TRUE(o.ran) << o.failure.toStdString();
            EXPECT_TRUE(o.failure.isEmpty());
            EXPECT_NE(now(), before) << "the plot painted";
            // The holes lie inside every plot's reach: their blocks and
            // cells are counted on the note and left as they were.
            EXPECT_TRUE(o.note.contains(QStringLiteral("left unpainted"))) << o.note.toStdString();
            EXPECT_TRUE(holeUntouched(kVoids[0]));
            EXPECT_TRUE(holeUntouched(kVoids[1]));
        }
}

// The interference blocks and the Fresnel cells whose own place has no
// ground are never painted, block by block over the whole picture.
TEST_P(VoidMapPlotsRun, NoBlockOrCellWithoutGroundIsPainted) {
    plot(Engine::Interference, kNearVoid);
    const Painted blocks = paintedBlocks(now(), 3, 1.5);
    EXPECT_GT(blocks.changed, 1000);
    EXPECT_EQ(blocks.changedWithoutGround, 0);
    screenshot(QStringLiteral("interference-%1").arg(GetParam()));

    plot(Engine::Fresnel, kRelay);
    const QImage after = now();
    const int H = terrain::state().elevationGrid.lastRow();
    int painted = 0, paintedOnNoData = 0;
    for (int y = 0; y < after.height(); ++y)
        for (int x = 0; x < after.width(); ++x) {
            if (after.pixel(x, y) == before.pixel(x, y)) continue;
            ++painted;
            if (IsNoDataCell(x, H - y)) ++paintedOnNoData;
        }
    EXPECT_GT(painted, 1000);
    EXPECT_EQ(paintedOnNoData, 0);
    screenshot(QStringLiteral("fresnel-%1").arg(GetParam()));
}

// A search whose targets all lie where the map holds no ground fails naming
// them, instead of painting every site at 0 % and ending as a finished
// search; one with some of them names those on its note.
TEST_P(VoidMapPlotsRun, BestSitesNameTheTargetsNoSiteCanReach) {
    programSettings().coverage.CombSize_px = 6;
    network::state().units[kMobile].flags = 0;
    network::state().units[kNearVoid].flags = 0;
    network::state().units[kBoat].flags = 0;
    BestSitesRun r = FindBestSites(QStringLiteral("net"), 0, 100, false, false);
    EXPECT_EQ(r.plot.end, PlotEnd::Failed);
    EXPECT_EQ(r.plot.failure,
              QStringLiteral("Every target lies where the map holds no ground for it: \"Sur le trou\" (the map has no "
                             "data there) and \"Hors carte\" (off the map). Nothing was plotted."));
    EXPECT_EQ(now(), before);
    EXPECT_NE(taskState().StatusText, TaskCompletedText());

    network::state().units[kMobile].flags = network::kUnitEnabled;
    r = FindBestSites(QStringLiteral("net"), 0, 100, false, false);
    EXPECT_EQ(r.plot.end, PlotEnd::Completed);
    EXPECT_EQ(r.targets, 3);   // the two without ground still count, reached by none
    EXPECT_TRUE(r.plot.note.startsWith(QStringLiteral("Reached by no site, for want of ground under them: \"Sur le "
                                                      "trou\" (the map has no data there) and \"Hors carte\" (off "
                                                      "the map).")))
        << r.plot.note.toStdString();
    screenshot(QStringLiteral("bestsites-%1").arg(GetParam()));

    // Waypoints: one off the map, one on a hole; the file's elevations
    // give the one on the hole its ground.
    const QString waypoints = dir.filePath(QStringLiteral("points de repère.txt"));
    testsupport::WriteFile(waypoints,
                           "Name\tOn\tLat\tLon\tElev\ta\tb\tc\n"
                           "Loin\t1\t45.5\t8.6\t100\t0\t0\t0\n"
                           "Trou\t1\t45.54\t7.55\t300\t0\t0\t0\n");
    network::state().units[kMobile].flags = network::kUnitEnabled;
    radiolink::state().linkPair = radiolink::LinkPair{kRelay, kMobile, 1};
    window->Picture1->setPicture(before);
    r = FindBestSites(waypoints, 0, 100, false, false);
    EXPECT_EQ(r.plot.end, PlotEnd::Failed);
    EXPECT_EQ(r.plot.failure,
              QStringLiteral("Every target lies where the map holds no ground for it: waypoint 1 (off the map) and "
                             "waypoint 2 (the map has no data there). Nothing was plotted."));
    r = FindBestSites(waypoints, 0, 100, false, true);
    EXPECT_EQ(r.plot.end, PlotEnd::Completed) << r.plot.failure.toStdString();
    EXPECT_TRUE(r.plot.note.startsWith(
        QStringLiteral("Reached by no site, for want of ground under them: waypoint 1 (off the map).")))
        << r.plot.note.toStdString();
}

// The route job from a centre on a hole or off the map is refused with the
// reason; from one beside a hole it gives results, counting the points on
// the hole.
TEST_P(VoidMapPlotsRun, TheRouteRefusesACentreWithoutGround) {
    RouteJobInput in;
    in.mobileUnit = kMobile;
    in.net = 1;
    in.direction = 0;
    in.patternFile = QStringLiteral("omni.ant");
    in.azimuthText = QStringLiteral("0");
    in.elevationText = QStringLiteral("0");
    in.routeFile = dir.filePath(QStringLiteral("tournée du lac.txt"));
    // Across the north-east hole, then west to the sea.
    testsupport::WriteFile(in.routeFile, "45.54\t7.50\t0\n45.54\t7.60\t0\n45.50\t7.60\t0\n45.50\t7.38\t0\n");
    in.maximumStep_m = 200;
    in.picture = GeoRefOf(*window);
    for (const std::int16_t c : {kRelay, kNearVoid, kBoat, kOnVoid, kOffMap}) {
        const QString name = network::state().units[c].name.trimmed();
        SCOPED_TRACE(name.toStdString());
        in.centreUnit = c;
        const RouteJobResult r = RunRouteJob(in);
        if (c == kOnVoid || c == kOffMap) {
            EXPECT_EQ(r.outcome, RouteJobOutcome::Failed);
            EXPECT_TRUE(r.message.contains(QStringLiteral("\"%1\"").arg(name))) << r.message.toStdString();
            continue;
        }
        ASSERT_EQ(r.outcome, RouteJobOutcome::Results) << r.message.toStdString();
        EXPECT_GT(r.pointsWithoutGround, 0);
        EXPECT_LT(r.pointsWithoutGround, r.pointCount);
        EXPECT_TRUE(r.note.contains(QStringLiteral("have no level"))) << r.note.toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(Fills, VoidMapPlotsRun, ::testing::Values(std::int16_t(0), std::int16_t(-32768)),
                         [](const ::testing::TestParamInfo<std::int16_t>& info) {
                             return info.param < 0 ? std::string("FillMinus32768") : std::string("Fill0");
                         });

} // namespace
