// The route coverage job without its window: the route cut into points
// inside the map picture, the link at every point, the mobile put back, the
// route data file, and every failure named once. The terrain is a map
// extracted from an SRTM tile that GDAL wrote; the link at a point is
// checked against the link computed for a unit standing there, and the
// geometry against GeodSolve on the program's 6367 km sphere.
#include "tests/link/LinkFixture.h"

#include "antenna/AntennaPattern.h"
#include "core/ProgramSettings.h"
#include "core/UserMessages.h"
#include "core/TaskControlForTests.h"
#include "coverage/CoverageState.h"
#include "coverage/RouteCoverage.h"
#include "link/LinkParameters.h"
#include "link/PathProfile.h"
#include "link/ProfileElevationAngle.h"
#include "terrain/ElevationReaderCache.h"
#include "terrain/MapExtraction.h"
#include "terrain/SrtmTiles.h"
#include "terrain/TileFiles.h"
#include "tests/support/TestSupport.h"
#include "tests/terrain/ElevationTiles.h"
#include "terrain/RawCellReaders.h"

#include <QFile>
#include <QLocale>
#include <QTemporaryDir>

#include <algorithm>
#include <cmath>
#include <memory>

using namespace linktest;
using namespace coverage;

namespace {

// An SRTM tile is named by its south-west corner, so this one spans 45..46 N and 7..8 E. The
// centre lies in its middle, which keeps the 20 km map extracted around it well inside the tile.
constexpr int kTileLat = 45;
constexpr int kTileLon = 7;
constexpr double kCentreLat = 45.5, kCentreLon = 7.5;
// Degrees of latitude per metre on the 6367 km sphere.
constexpr double kDegPerMetre = 180.0 / (M_PI * 6367000.0);

// Gentle hills, so that some points see the centre and some do not.
int hills(int c, int r) { return int(300 + 120 * std::sin(c / 40.0) * std::cos(r / 55.0)); }

// Runs the job against the real global state. The network tables, the terrain grid, the pattern
// cache, the route results and the hooks outlive a single test, so SetUp prepares them afresh and
// TearDown undoes what could reach the next test. The job input is complete except for routeFile,
// which each test must supply before it calls RunRouteJob.
class RouteJob : public LinkTest {
protected:
    // Holds the elevation tile and the antenna pattern; route files and data files go to dir
    // instead. The folder is deleted together with the fixture object, which is after TearDown has
    // closed the elevation readers.
    QTemporaryDir tiles;
    // A pointer lets the capture start in SetUp and end in TearDown, before the base fixture is
    // taken down. It answers with Ignore, so a message raised by the job does not wait for a user.
    std::unique_ptr<testsupport::MessageCapture> messages;
    RouteJobInput in;

    void SetUp() override {
        LinkTest::SetUp();
        REQUIRE_TOOL("gdal_translate");
        messages = std::make_unique<testsupport::MessageCapture>(MsgResult::Ignore);
        terraintest::UseLocalSrtmFolder(tiles.path());
        ASSERT_FALSE(terraintest::GdalSrtmTile(tiles.path(), kTileLat, kTileLon, terrain::kSrtm3Intervals, hills)
                         .isEmpty());
        terraintest::UseOnlySrtmLayer(tiles.path());
        // The map can only be cut once the tile exists and is the sole elevation layer. 201 posts
        // over 20 km leave 200 gaps of 100 m, which is the grid spacing the distance tolerances in
        // the tests below allow for.
        ASSERT_EQ(terraintest::ExtractMapAt(float(kCentreLat), float(kCentreLon), 20.0f, 201).status,
                  terrain::ExtractionStatus::Completed);
        // With 0 the profiles come from the extracted grid; GridAndDirectProfilesAgree sets 1 to
        // compare the other source. The switch is global, so it has to be set back here for each
        // test.
        terrain::state().SRTMuse = 0;
        SetTaskCodeForTests(0);

        network::NetworkState& s = network::state();
        placeUnit(1, kCentreLat, kCentreLon, float(hills(100, 100)));
        placeUnit(2, 45.45, 7.45, 200);
        // The two ends get different systems on purpose: unit 1 uses system 1 and unit 2 uses
        // system 2. Their thresholds and antenna heights then differ, and a job that took the
        // wrong end would give visibly wrong levels.
        join(1, 1, 0, 1);
        join(1, 2, 0, 2);
        s.systems[1].antennaHeight_m = 20;
        s.systems[2].antennaHeight_m = 1.5f;
        s.systems[2].rxThreshold_dBm = -113;
        s.nets[1].minFrequency_MHz = 430;
        s.nets[1].maxFrequency_MHz = 440;

        // Cardioid: 0 dB ahead, -20 dB behind; flat vertical cut.
        programSettings().coverage.AntennaFolder = tiles.path() + QLatin1Char('/');
        QByteArray ant;
        // One line per degree: -10 * (1 - cos a) gives 0 dB at 0, -10 dB at 90 and -20 dB at 180
        // degrees. The 360 horizontal values must come first, followed by the 360 vertical ones.
        for (int a = 0; a < 360; ++a) ant += QByteArray::number(-10 * (1 - std::cos(a * M_PI / 180)), 'f', 2) + "\n";
        for (int v = 0; v < 360; ++v) ant += "0\n";
        testsupport::WriteFile(tiles.filePath(QStringLiteral("cardioid.ant")), ant);
        // The cache is global and could still hold a cardioid.ant loaded from an earlier test's
        // folder, so it is emptied once this folder's file is in place.
        ClearAntennaPatternCache();
        routeState() = RouteState{};
        routeJobHooks() = RouteJobHooks{};

        in.centreUnit = 1;
        in.mobileUnit = 2;
        in.net = 1;
        in.direction = 0;
        // No file of this name is written to the pattern folder; the only one there is
        // cardioid.ant. Tests that need a directional antenna replace the name.
        in.patternFile = QStringLiteral("omni.ant");
        in.azimuthText = QStringLiteral("0");
        in.elevationText = QStringLiteral("0");
        in.maximumStep_m = 100;
        const terrain::MapCorners& k = terrain::state().mapCorners;
        // The picture takes the four map corners in their own order and is 400 pixels wide for 20
        // km, so one pixel covers 50 m. Route points outside these corners are not computed.
        in.picture = PictureGeoRef{1, k.lon1, k.lat1, k.lon2, k.lat2, k.lon3, k.lat3, k.lon4, k.lat4, 400, 400};
    }
    // googletest also calls TearDown after a failed ASSERT in SetUp, so each step has to work on a
    // half-prepared fixture; messages, for one, may still be null.
    void TearDown() override {
        terraintest::CloseElevationReaders();
        ClearAntennaPatternCache();
        routeJobHooks() = RouteJobHooks{};
        messages.reset();
        LinkTest::TearDown();
    }

    QString route(const QString& name, const QByteArray& bytes) {
        const QString path = dir.filePath(name);
        testsupport::WriteFile(path, bytes);
        return path;
    }
    // Records `count` along a line heading east from (lat, lon), `spacing_m` apart.
    static QByteArray eastward(double lat, double lon, int count, double spacing_m, double climb_m = 0) {
        QByteArray text;
        // A degree of longitude shrinks with the cosine of the latitude. At 45.5 N, 250 m are
        // 0.00225 degrees of latitude but 0.00321 degrees of longitude, and without the division
        // the records would lie only about 175 m apart.
        const double dLon = spacing_m * kDegPerMetre / std::cos(lat * M_PI / 180);
        for (int i = 0; i < count; ++i)
            text += QByteArray::number(lat, 'f', 7) + '\t' + QByteArray::number(lon + i * dLon, 'f', 7) + '\t' +
                    QByteArray::number(100 + i * climb_m, 'f', 1) + '\n';
        return text;
    }
    // Reduces the results to their run flags: 1 on the first point of an unbroken stretch, 0 on
    // the points joined to the one before. The tests compare this list because it shows both the
    // number of points and the breaks.
    static std::vector<int> runStarts() {
        std::vector<int> out;
        for (const RoutePoint& p : routeState().RoutePoints) out.push_back(p.runStart);
        return out;
    }
};

// Three records 250 m apart make two legs. At 100 m each leg needs three pieces, so it gives three
// points, and the last record closes the route: 3 + 3 + 1 = 7. At 1000 m a leg stays whole and
// only the records themselves remain, 1 + 1 + 1 = 3.
TEST_F(RouteJob, LegsAreCutByTheMaximumStep) {
    struct Case {
        float step_m;
        std::vector<int> runStart;
    };
    for (const Case& c : {Case{100, {1, 0, 0, 0, 0, 0, 0}}, Case{1000, {1, 0, 0}}}) {
        in.routeFile = route(QStringLiteral("line.txt"), eastward(45.5, 7.45, 3, 250));
        in.maximumStep_m = c.step_m;
        const RouteJobResult r = RunRouteJob(in);
        ASSERT_EQ(r.outcome, RouteJobOutcome::Results) << r.message.toStdString();
        EXPECT_EQ(runStarts(), c.runStart) << "step " << c.step_m;
        const std::vector<RoutePoint>& pts = routeState().RoutePoints;
        EXPECT_NEAR(pts.back().lon, 7.45 + 500 * kDegPerMetre / std::cos(45.5 * M_PI / 180), 1e-6)
            << "the last leg ends on the last record";
        // The odometer counts in kilometres: two legs of 250 m make 0.5.
        EXPECT_NEAR(pts.back().odometer, 0.5, 0.002);
        EXPECT_FALSE(TaskGoesOn());
    }
}

TEST_F(RouteJob, SegmentStartsAndGapsStartNewRuns) {
    // A track whose third record starts a new segment.
    const QByteArray header = "OziExplorer Track Point File Version 2.1\nWGS 84\nAltitude is in Metres\nx\ny\n0\n";
    // The track runs north, so this step of 250 m needs no cosine. With the fixture's maximum step
    // of 100 m each computed leg is cut into three.
    const double d = 250 * kDegPerMetre;
    QByteArray track = header;
    track += QByteArray::number(45.50, 'f', 7) + ",7.45,1,100\n";   // a segment flag on the first: no effect
    track += QByteArray::number(45.50 + d, 'f', 7) + ",7.45,0,100\n";
    track += QByteArray::number(45.50 + 2 * d, 'f', 7) + ",7.45,1,100\n";
    track += QByteArray::number(45.50 + 3 * d, 'f', 7) + ",7.45,0,100\n";
    in.routeFile = route(QStringLiteral("track.plt"), track);
    const RouteJobResult r = RunRouteJob(in);
    ASSERT_EQ(r.outcome, RouteJobOutcome::Results) << r.message.toStdString();
    // First leg 3 points, the second record appended once with runStart 0,
    // then the leg after the segment start, whose end the track (without a
    // count) keeps: 3 + 1 + 4.
    EXPECT_EQ(runStarts(), (std::vector<int>{1, 0, 0, 0, 1, 0, 0, 0}));

    // Leaving the picture and coming back.
    const terrain::MapCorners& k = terrain::state().mapCorners;
    // Corner 1 is the north-west one, so this is the western edge. The route starts 0.01 degrees
    // inside it, goes 0.05 degrees beyond it and returns to 0.02 degrees inside.
    const float west = k.lon1;
    QByteArray out = QByteArray::number(45.5, 'f', 7) + '\t' + QByteArray::number(west + 0.01, 'f', 7) + "\t0\n" +
                     QByteArray::number(45.5, 'f', 7) + '\t' + QByteArray::number(west - 0.05, 'f', 7) + "\t0\n" +
                     QByteArray::number(45.5, 'f', 7) + '\t' + QByteArray::number(west + 0.02, 'f', 7) + "\t0\n";
    in.routeFile = route(QStringLiteral("outandin.txt"), out);
    in.maximumStep_m = 500;
    ASSERT_EQ(RunRouteJob(in).outcome, RouteJobOutcome::Results);
    const std::vector<int> starts = runStarts();
    // One start for the stretch before the edge and one for the stretch after the return. A single
    // start would mean that the points on both sides were joined across the part outside the
    // picture.
    EXPECT_EQ(std::count(starts.begin(), starts.end(), 1), 2);
    EXPECT_EQ(starts.front(), 1);
}

// A good job runs first, so that every bad job after it has results it could destroy. Each case
// then has to give the right outcome and a message, and leave the mobile, the earlier points and
// the task state as they were.
TEST_F(RouteJob, FailuresAreNamedOnceAndTheMobileComesBack) {
    const network::UnitRecord before = network::state().units[2];
    in.routeFile = route(QStringLiteral("good.txt"), eastward(45.5, 7.45, 3, 250));
    ASSERT_EQ(RunRouteJob(in).outcome, RouteJobOutcome::Results);
    // A copy, because RoutePoints is the global list that the following jobs would replace; a
    // reference would compare the list with itself.
    const std::vector<RoutePoint> kept = routeState().RoutePoints;
    const terrain::MapCorners& k = terrain::state().mapCorners;

    struct Case {
        const char* name;
        std::function<void(RouteJobInput&)> change;
        RouteJobOutcome outcome;
        QString inMessage;
    };
    const QString missing = dir.filePath(QStringLiteral("missing.plt"));
    const QString outside = route(QStringLiteral("outside.txt"), eastward(k.lat1 + 1, 7.45, 3, 250));
    const QString words = route(QStringLiteral("words.txt"), "no\tposition\nhere\tat all\n");
    // The sixth line of the track header holds the record count. Here it announces 100000 although
    // one record follows, and the job must refuse the number and quote it in the message.
    const QString count = route(QStringLiteral("big.plt"), "OZI\na\nb\nc\nd\n100000\n45.5,7.45,0,0\n");
    const QString single = route(QStringLiteral("single.txt"), "45.5\t7.45\t0\n");
    const std::vector<Case> cases = {
        {"missing_file", [&](RouteJobInput& i) { i.routeFile = missing; }, RouteJobOutcome::Failed, missing},
        {"count_too_large", [&](RouteJobInput& i) { i.routeFile = count; }, RouteJobOutcome::Failed,
         QStringLiteral("100000")},
        {"no_usable_position", [&](RouteJobInput& i) { i.routeFile = words; }, RouteJobOutcome::Failed,
         QStringLiteral("no usable position")},
        {"route_outside_picture", [&](RouteJobInput& i) { i.routeFile = outside; },
         RouteJobOutcome::NothingToCompute, QStringLiteral("fewer than two points")},
        {"single_point", [&](RouteJobInput& i) { i.routeFile = single; }, RouteJobOutcome::NothingToCompute,
         QStringLiteral("fewer than two points")},
        {"azimuth_not_a_number", [](RouteJobInput& i) { i.azimuthText = QStringLiteral("north"); },
         RouteJobOutcome::Failed, QStringLiteral("Azimuth")},
        {"elevation_empty", [](RouteJobInput& i) { i.elevationText.clear(); }, RouteJobOutcome::Failed,
         QStringLiteral("Elevation angle")},
        {"same_unit_twice", [](RouteJobInput& i) { i.mobileUnit = 1; }, RouteJobOutcome::Failed, QString()},
        {"unwritable_data_file",
         [&](RouteJobInput& i) { i.dataFile = dir.filePath(QStringLiteral("no/such/folder/Route.txt")); },
         RouteJobOutcome::Failed, dir.filePath(QStringLiteral("no/such/folder/Route.txt"))},
    };
    for (const Case& c : cases) {
        // Each case changes its own copy of the valid input, so one fault cannot carry over into
        // the next case.
        RouteJobInput job = in;
        c.change(job);
        const RouteJobResult r = RunRouteJob(job);
        EXPECT_EQ(r.outcome, c.outcome) << c.name;
        EXPECT_FALSE(r.message.isEmpty()) << c.name;
        // An empty inMessage is contained in any text, so for same_unit_twice only the check
        // above, that there is a message at all, has an effect.
        EXPECT_TRUE(r.message.contains(c.inMessage)) << c.name << ": " << r.message.toStdString();
        EXPECT_EQ(network::state().units[2], before) << c.name;
        EXPECT_EQ(routeState().RoutePoints.size(), kept.size()) << c.name << ": the last results stay";
        EXPECT_FALSE(TaskGoesOn()) << c.name;
    }
}

// Twenty records 250 m apart cut at 100 m make a job long enough to be interrupted while it
// computes. A stop differs from a failure in that the message stays empty, but the mobile has to
// be back in its place all the same.
TEST_F(RouteJob, StopIsQuietAndPutsTheMobileBack) {
    const network::UnitRecord before = network::state().units[2];
    in.routeFile = route(QStringLiteral("long.txt"), eastward(45.5, 7.42, 20, 250));
    double now = 0;
    int yields = 0;
    // The fake clock advances 0.6 s per call, so the test does not depend on the speed of the
    // machine. Both lambdas refer to local variables; TearDown replaces the hooks before another
    // job could call them.
    routeJobHooks().clock_s = [&] { return now += 0.6; };   // every other check is due
    routeJobHooks().letEventsRun = [&] {
        if (++yields == 4) SetTaskCodeForTests(0);   // the user's Stop
    };
    const RouteJobResult r = RunRouteJob(in);
    EXPECT_EQ(r.outcome, RouteJobOutcome::Stopped);
    EXPECT_TRUE(r.message.isEmpty());
    EXPECT_EQ(network::state().units[2], before);
    // SetUp emptied the route state and no job has finished since, so any point found here would
    // be a partial result of the stopped job.
    EXPECT_TRUE(routeState().RoutePoints.empty());
}

TEST_F(RouteJob, GpsPlaybackIsAskedToStop) {
    int asked = 0;
    routeJobHooks().stopGpsPlayback = [&] { ++asked; };
    in.routeFile = route(QStringLiteral("line.txt"), eastward(45.5, 7.45, 3, 250));
    RunRouteJob(in);
    EXPECT_EQ(asked, 1);
}

// Repeats the link computation by hand for each route point, with unit 2 really placed there, and
// compares it with what the job stored. The steps depend on each other through the global link
// state: profile first, then link parameters, then elevation angle, then loss.
TEST_F(RouteJob, APointEqualsTheLinkOfAUnitStandingThere) {
    in.routeFile = route(QStringLiteral("line.txt"), eastward(45.46, 7.40, 8, 1500));
    in.maximumStep_m = 1000;
    // Spelt with a capital although the file on disk is cardioid.ant; the job has to find it and,
    // as checked at the end, record the lower-case name.
    in.patternFile = QStringLiteral("Cardioid.ant");
    in.azimuthText = QStringLiteral("230");
    in.elevationText = QStringLiteral("-2");
    ASSERT_EQ(RunRouteJob(in).outcome, RouteJobOutcome::Results);
    const std::vector<RoutePoint> pts = routeState().RoutePoints;
    ASSERT_GE(pts.size(), 8u);
    const AntennaSlot slot = LoadAntennaPattern(QStringLiteral("cardioid.ant"));
    int withProfile = 0;
    for (const RoutePoint& p : pts) {
        placeUnit(2, p.lat, p.lon, 200);   // the mobile's own ground, as in the job
        const int n = radiolink::ExtractGridProfile(1, 2);
        // Without a profile there is no link to compare; the job marks such a point with a
        // relative level of 0.
        if (n < 1) {
            EXPECT_EQ(p.relLevel, 0);
            continue;
        }
        ++withProfile;
        // The profile's first sample is replaced by the elevation stored for the centre unit. This
        // has to happen before the angle and the loss are computed, since both work on the
        // profile.
        link().pathProfile.elevation_m(0) = network::state().units[1].elevation_m;
        radiolink::SetLinkParameters(1, 2, 1);
        const double angle = radiolink::GetProfileElevationAngle(std::int16_t(n), false);
        radiolink::ComputeLinkLoss(1, 2, 1, std::int16_t(n));
        // The relative level is the nominal gain of the link, plus the pattern's gain towards the
        // mobile for an antenna turned to 230 degrees and tilted by -2, minus the total loss.
        const double expected = link().linkSummary.NominalGainForward +
                                GetAntennaGain(float(link().linkSummary.ForwardAzimuth), float(angle), 230, -2, slot) -
                                link().propagationRecord.totalLoss_dB;
        EXPECT_NEAR(p.relLevel, expected, 0.01);
        EXPECT_NEAR(p.distance, link().linkSummary.Distance, 1e-4);
        EXPECT_NEAR(p.groundElevation, link().pathProfile.elevation_m(n), 1e-3);
        EXPECT_EQ(p.lineOfSight != 0, link().propagationRecord.lineOfSight != 0);
    }
    // Guards against a test that passes because nearly every point took the branch without a
    // profile.
    EXPECT_GT(withProfile, 5);
    // The job leaves the centre's antenna where every window finds it.
    EXPECT_EQ(coverageState().antennaView.file, QStringLiteral("cardioid.ant"));
    EXPECT_FLOAT_EQ(network::state().coverage.AntennaAzimuth, 230);
    EXPECT_FLOAT_EQ(network::state().unitExtras[1].coverageAntennaTilt_deg, -2);
}

TEST_F(RouteJob, ACircleShowsThePatternAndTheGeometryOfTheSphere) {
    // A flat map: every point of a circle has the same loss.
    for (int r = 0; r <= terrain::state().elevationGrid.lastRow(); ++r)
        for (int c = 0; c <= terrain::state().elevationGrid.lastColumn(); ++c) terrain::state().elevationGrid.raw(terrain::RawCellReaders::Key())(c, r) = 300;
    network::state().units[1].elevation_m = 300;
    QByteArray circle;
    const double radius_m = 5000;
    // From 0 to 360 in steps of 15 gives 25 records; the first and the last are the same place,
    // and both are kept as points.
    for (int a = 0; a <= 360; a += 15) {
        const double lat = kCentreLat + radius_m * kDegPerMetre * std::cos(a * M_PI / 180);
        const double lon = kCentreLon + radius_m * kDegPerMetre * std::sin(a * M_PI / 180) / std::cos(lat * M_PI / 180);
        circle += QByteArray::number(lat, 'f', 7) + '\t' + QByteArray::number(lon, 'f', 7) + "\t0\n";
    }
    in.routeFile = route(QStringLiteral("circle.txt"), circle);
    // Neighbouring records are about 1.3 km apart, the chord of 15 degrees at 5 km. A step of 10
    // km therefore cuts no leg, and the points are exactly the records.
    in.maximumStep_m = 10000;
    in.patternFile = QStringLiteral("cardioid.ant");
    in.azimuthText = QStringLiteral("90");
    ASSERT_EQ(RunRouteJob(in).outcome, RouteJobOutcome::Results);
    const std::vector<RoutePoint>& pts = routeState().RoutePoints;
    ASSERT_EQ(pts.size(), 25u);
    double lo = 1e9, hi = -1e9, withoutPattern_lo = 1e9, withoutPattern_hi = -1e9;
    const AntennaSlot slot = LoadAntennaPattern(QStringLiteral("cardioid.ant"));
    for (const RoutePoint& p : pts) {
        lo = std::min(lo, double(p.relLevel));
        hi = std::max(hi, double(p.relLevel));
        // Taking the pattern's gain out again leaves the part that depends on the path alone. On
        // flat ground at a constant distance it should hardly vary.
        const double rest = p.relLevel - GetAntennaGain(p.azimuth, p.elevationAngle, 90, 0, slot);
        withoutPattern_lo = std::min(withoutPattern_lo, rest);
        withoutPattern_hi = std::max(withoutPattern_hi, rest);
    }
    // The antenna looks east. The point at 90 degrees gets 0 dB and the one at 270 degrees -20 dB,
    // so the levels span 20 dB.
    EXPECT_NEAR(hi - lo, 20, 0.5) << "the cardioid's front-to-back ratio";
    EXPECT_LT(withoutPattern_hi - withoutPattern_lo, 0.5) << "the same loss all round";

    if (!testsupport::ToolAvailable(QStringLiteral("GeodSolve"))) return;
    // Every sixth record is a quarter turn: north, east, south, west and north again.
    for (std::size_t i = 0; i < pts.size(); i += 6) {
        QByteArray out;
        // The inverse problem on a sphere, as the flattening is 0: the input is two positions, the
        // output the azimuth at the first, the azimuth at the second and the distance in metres.
        const QString script = QStringLiteral("echo %1 %2 %3 %4 | GeodSolve -i -e 6367000 0 -p 6")
                                   .arg(network::state().units[1].latitude_deg, 0, 'f', 9)
                                   .arg(network::state().units[1].longitude_deg, 0, 'f', 9)
                                   .arg(pts[i].lat, 0, 'f', 9)
                                   .arg(pts[i].lon, 0, 'f', 9);
        ASSERT_EQ(testsupport::RunProgram(QStringLiteral("sh"), {QStringLiteral("-c"), script}, &out), 0);
        const QStringList f =
            QString::fromLatin1(out).trimmed().split(QLatin1Char('\n')).last().simplified().split(QLatin1Char(' '));
        ASSERT_EQ(f.size(), 3);
        // GeodSolve gives azimuths from -180 to 180, while the route points count from 0 to 360.
        double az = f[0].toDouble();
        if (az < 0) az += 360;
        // The grid profile rounds its ends to the grid (100 m posts here).
        EXPECT_NEAR(pts[i].distance, f[2].toDouble() / 1000, 0.15) << i;
        // Brings the difference into -180..180 so that north does not break the comparison. For
        // 359.5 against 0.5 the raw difference is 359; adding 540 gives 899, the remainder is 179,
        // and the result is -1 degree.
        EXPECT_NEAR(std::fmod(pts[i].azimuth - az + 540, 360) - 180, 0, 1.5) << i;
    }
}

TEST_F(RouteJob, GridAndDirectProfilesAgree) {
    in.routeFile = route(QStringLiteral("line.txt"), eastward(45.46, 7.42, 6, 2000));
    in.maximumStep_m = 2000;
    ASSERT_EQ(RunRouteJob(in).outcome, RouteJobOutcome::Results);
    // Copied, because the second job replaces the global list.
    const std::vector<RoutePoint> grid = routeState().RoutePoints;
    terrain::state().SRTMuse = 1;
    ASSERT_EQ(RunRouteJob(in).outcome, RouteJobOutcome::Results);
    const std::vector<RoutePoint> direct = routeState().RoutePoints;
    ASSERT_EQ(grid.size(), direct.size());
    for (std::size_t i = 0; i < grid.size(); ++i) {
        EXPECT_NEAR(grid[i].distance, direct[i].distance, 0.1) << i;
        EXPECT_NEAR(grid[i].azimuth, direct[i].azimuth, 1.0) << i;
        // Levels are compared only where both profiles have a clear view. Behind a hill the loss
        // reacts strongly to small height differences between the two profiles, so no narrow
        // tolerance would hold there.
        if (grid[i].lineOfSight && direct[i].lineOfSight) {
            EXPECT_NEAR(grid[i].relLevel, direct[i].relLevel, 3) << i;
        }
    }
}

// The route data file, read back as a TAB separated table.
class RouteDataFileTest : public RouteJob {
protected:
    // Returns the file's lines as rows of fields and checks on the way that every line ends in CR
    // LF. A file that cannot be opened gives an empty list, which the callers catch by checking
    // the number of rows.
    static QList<QStringList> table(const QString& path) {
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly)) return {};
        const QByteArray bytes = f.readAll();
        QList<QStringList> rows;
        EXPECT_TRUE(bytes.endsWith("\r\n"));
        for (const QByteArray& line : bytes.split('\n')) {
            // Only the empty piece after the final line feed is dropped. A blank line still
            // contains its CR and stays as a row, so row numbers match line numbers counted from
            // 0.
            if (line.isEmpty()) continue;
            EXPECT_TRUE(line.endsWith('\r')) << line.constData();
            rows.append(QString::fromLatin1(line.chopped(1)).split(QLatin1Char('\t')));
        }
        return rows;
    }
};

TEST_F(RouteDataFileTest, HeaderLinesAndCount) {
    QByteArray text = eastward(45.5, 7.45, 2, 500, 100);   // 0.5 km east and 100 m up
    // Row 1 of the split is the second record. It is taken before the 0/0 record is put in front,
    // after which the same record has index 2.
    text += text.split('\n')[1] + '\n';                     // the last record again
    text = "0\t0\t0\n" + text;                              // a record at 0/0 writes nothing
    in.routeFile = route(QStringLiteral("r.txt"), text);
    in.dataFile = dir.filePath(QStringLiteral("Route.txt"));
    in.direction = 0;
    const RouteJobResult r = RunRouteJob(in);
    ASSERT_EQ(r.outcome, RouteJobOutcome::Results) << r.message.toStdString();
    const QList<QStringList> rows = table(in.dataFile);
    // Nine heading lines, three records and the closing count. The 0/0 record is in neither the
    // lines nor the count, while the repeated record is in both.
    ASSERT_EQ(rows.size(), 9 + 3 + 1);
    // The route's last leg keeps its end though an equal record follows it.
    const QString last = QString::fromLatin1(text.split('\n')[2]).section(QLatin1Char('\t'), 1, 1);
    EXPECT_NEAR(routeState().RoutePoints.back().lon, last.toDouble(), 1e-6);
    EXPECT_EQ(rows[0], QStringList{QStringLiteral("Route file")});
    EXPECT_EQ(rows[1], QStringList{in.routeFile});
    EXPECT_EQ(rows[3][0].size(), 20) << "the name's 20 stored characters";
    EXPECT_EQ(rows[3][1], QStringLiteral("45.5"));
    EXPECT_EQ(rows[3][2], QStringLiteral("7.5"));
    EXPECT_EQ(rows[8].size(), 10);
    EXPECT_EQ(rows[9][0], QStringLiteral("45.50000"));
    EXPECT_EQ(rows[9][3], QStringLiteral("000.000"));
    // The odometer follows the slope: 500 m east and 100 m up are sqrt(0.5² + 0.1²) = 0.510 km,
    // not 0.500.
    EXPECT_NEAR(rows[10][3].toDouble(), 0.510, 0.001);
    EXPECT_EQ(rows[11], rows[10]) << "an equal record repeats the line";
    // Centre transmits: the mobile's threshold.
    EXPECT_NEAR(rows[10][7].toDouble() - rows[10][6].toDouble(), -113, 0.11);
    EXPECT_EQ(rows[12], (QStringList{QStringLiteral("Number of records"), QStringLiteral("3")}));

    // The centre receives: the centre's threshold.
    in.direction = 1;
    ASSERT_EQ(RunRouteJob(in).outcome, RouteJobOutcome::Results);
    const QList<QStringList> back = table(in.dataFile);
    // The -107 dBm belongs to system 1 and is not set in this fixture's SetUp, unlike the mobile's
    // -113.
    EXPECT_NEAR(back[10][7].toDouble() - back[10][6].toDouble(), -107, 0.11);
}

TEST_F(RouteDataFileTest, CommaLocaleAndAnOldFileThatSurvives) {
    in.routeFile = route(QStringLiteral("r.txt"), eastward(45.5, 7.45, 2, 500));
    in.dataFile = dir.filePath(QStringLiteral("Route.txt"));
    // A default-constructed QLocale is the current default. It is put back right after the job,
    // ahead of the assertions, because a failed ASSERT leaves the function and would keep the
    // German locale for later tests.
    const QLocale saved;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    const RouteJobResult r = RunRouteJob(in);
    QLocale::setDefault(saved);
    ASSERT_EQ(r.outcome, RouteJobOutcome::Results) << r.message.toStdString();
    const QList<QStringList> rows = table(in.dataFile);
    ASSERT_GE(rows.size(), 11);
    EXPECT_EQ(rows[9][0], QStringLiteral("45,50000"));
    EXPECT_EQ(rows[3][1], QStringLiteral("45,5"));

    // A job that cannot start leaves the file as it was.
    testsupport::WriteFile(in.dataFile, "old results\r\n");
    // The azimuth is rejected before the data file is opened for writing, so the old contents must
    // still be there byte for byte.
    in.azimuthText = QStringLiteral("?");
    EXPECT_EQ(RunRouteJob(in).outcome, RouteJobOutcome::Failed);
    QFile f(in.dataFile);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("old results\r\n"));
}

} // namespace
