// The route job takes ground as the radio link window does. A route runs
// over sea at real 0 m and over land, on a map extracted from an SRTM tile
// written by GDAL with void posts, saved as a .map file and opened again,
// under each fill elevation the user may choose for ground without data.
// At every point of the route the job's loss is the window's loss for a
// unit standing there, or, where the window refuses that unit for want of
// ground, the point has no level at all, is counted on the job's note and
// reads NODATA in the data file.
#include "tests/link/LinkFixture.h"

#include "core/UserMessages.h"
#include "coverage/RouteCoverage.h"
#include "link/LinkParameters.h"
#include "link/LinkProfileDrawing.h"
#include "link/PathProfile.h"
#include "link/ProfileVoids.h"
#include "terrain/MapExtraction.h"
#include "terrain/MapFile.h"
#include "terrain/MapGridLookup.h"
#include "terrain/SrtmTiles.h"
#include "tests/support/TestSupport.h"
#include "tests/terrain/ElevationTiles.h"

#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include <cmath>
#include <memory>

using namespace linktest;
using namespace coverage;

namespace {

constexpr int kTileLat = 45;
constexpr int kTileLon = 7;
constexpr int kPosts = terrain::kSrtm3Intervals;   // posts per degree
constexpr double kCentreLat = 45.5, kCentreLon = 7.5;
constexpr double kRouteLat = 45.46;
constexpr double kRouteWest = 7.42, kRouteEast = 7.58;
// West of this the tile is sea at real 0 m (and so is the route's start).
constexpr double kCoast_deg = 7.47;
constexpr int kVoidPost = -32768;

double postLon(int c) { return kTileLon + double(c) / kPosts; }
double postLat(int r) { return kTileLat + 1 - double(r) / kPosts; }

enum class Ground { Sea, OneVoidPost, VoidRun, UnitOnVoid };

struct GroundCase {
    const char* name;
    Ground ground;
};

// Land of gentle hills east of the coast, sea at 0 m west of it; the voids
// of each case lie where the route or its paths meet them.
int post(Ground ground, int c, int r) {
    const double lon = postLon(c), lat = postLat(r);
    switch (ground) {
    case Ground::Sea: break;
    case Ground::OneVoidPost:
        // One post on the paths from the centre to the points due south.
        if (c == 600 && r == 618) return kVoidPost;
        break;
    case Ground::VoidRun:
        // A band across the route: the points standing on it have no ground.
        if (lon >= 7.530 && lon <= 7.545 && lat >= 45.45 && lat <= 45.47) return kVoidPost;
        break;
    case Ground::UnitOnVoid:
        if (std::abs(c - 600) <= 3 && std::abs(r - 600) <= 3) return kVoidPost;
        break;
    }
    if (lon < kCoast_deg) return 0;
    return int(std::lround(150 + 60 * std::sin(c / 25.0) * std::cos(r / 30.0)));
}

class RouteGround : public LinkTest, public ::testing::WithParamInterface<GroundCase> {
protected:
    QTemporaryDir tiles;
    std::unique_ptr<testsupport::MessageCapture> messages;

    void SetUp() override {
        LinkTest::SetUp();
        REQUIRE_TOOL("gdal_translate");
        messages = std::make_unique<testsupport::MessageCapture>(MsgResult::Ignore);
        routeState() = RouteState{};
        routeJobHooks() = RouteJobHooks{};
    }
    void TearDown() override {
        terraintest::CloseElevationReaders();
        routeJobHooks() = RouteJobHooks{};
        messages.reset();
        LinkTest::TearDown();
    }

    // The map the user has: extracted from the tile under the fill, saved,
    // and opened again from its file.
    void makeMap(std::int16_t fill) {
        reset();
        terraintest::CloseElevationReaders();
        const Ground ground = GetParam().ground;
        terraintest::MapFromTile m;
        m.tilesFolder = tiles.path();
        m.tileLat = kTileLat;
        m.tileLon = kTileLon;
        m.intervals = kPosts;
        m.post = [ground](int c, int r) { return post(ground, c, r); };
        m.fill = fill;
        m.lat = float(kCentreLat);
        m.lon = float(kCentreLon);
        m.size_km = 20;
        m.side = 201;
        m.mapPath = dir.filePath(QStringLiteral("Route ground %1.map").arg(fill));
        const QString failed = terraintest::MakeMapFromTile(m);
        ASSERT_TRUE(failed.isEmpty()) << failed.toStdString();
        terrain::state().UseLandCover = false;

        network::NetworkState& s = network::state();
        placeUnit(1, kCentreLat, kCentreLon, GroundElevationAt(float(kCentreLon), float(kCentreLat)).value_or(0));
        placeUnit(2, kRouteLat, kRouteWest, 0);
        s.units[1].name.set(QStringLiteral("Centre"));
        s.units[2].name.set(QStringLiteral("Car"));
        join(1, 1, 0, 1);
        join(1, 2, 0, 2);
        s.systems[1].antennaHeight_m = 20;
        s.systems[2].antennaHeight_m = 1.5f;
        s.systems[2].rxThreshold_dBm = -113;
        s.nets[1].minFrequency_MHz = 430;
        s.nets[1].maxFrequency_MHz = 440;
    }

    RouteJobInput job() {
        RouteJobInput in;
        in.centreUnit = 1;
        in.mobileUnit = 2;
        in.net = 1;
        in.direction = 0;
        in.patternFile = QStringLiteral("omni.ant");
        in.azimuthText = QStringLiteral("0");
        in.elevationText = QStringLiteral("0");
        // A record every 500 m, each a point of its own.
        QByteArray text;
        const double dLon = 500 * 180.0 / (M_PI * 6367000.0) / std::cos(kRouteLat * M_PI / 180);
        for (double lon = kRouteWest; lon <= kRouteEast; lon += dLon)
            text += QByteArray::number(kRouteLat, 'f', 7) + '\t' + QByteArray::number(lon, 'f', 7) + "\t0\n";
        in.routeFile = dir.filePath(QStringLiteral("along the coast.txt"));
        testsupport::WriteFile(in.routeFile, text);
        in.maximumStep_m = 600;
        in.dataFile = dir.filePath(QStringLiteral("Route data.txt"));
        const terrain::MapCorners& k = terrain::state().mapCorners;
        in.picture = PictureGeoRef{1, k.lon1, k.lat1, k.lon2, k.lat2, k.lon3, k.lat3, k.lon4, k.lat4, 400, 400};
        return in;
    }

    // The window's answer for the mobile standing at the point: its refusal,
    // else the loss its picture computes.
    struct WindowAnswer {
        bool refused = false;
        double loss_dB = 0;
        double nominalGain_dB = 0;
        bool bridged = false;
    };
    WindowAnswer windowAt(float lat, float lon) {
        WindowAnswer a;
        placeUnit(2, lat, lon, GroundElevationAt(lon, lat).value_or(0));
        if (!radiolink::LinkEndsWithoutGround(1, 2).isEmpty()) {
            a.refused = true;
            return a;
        }
        radiolink::SetLinkParameters(1, 2, 1);
        a.nominalGain_dB = link().linkSummary.NominalGainForward;
        QImage image(800, 400, QImage::Format_RGB32);
        const int n = radiolink::DrawLinkProfileImage(image, 1, 2, 1);
        EXPECT_GT(n, 0);
        a.loss_dB = link().propagationRecord.totalLoss_dB;
        a.bridged = link().profileVoids.points > 0;
        return a;
    }

    static QStringList dataLines(const QString& path) {
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly)) return {};
        QStringList lines = QString::fromLatin1(f.readAll()).split(QStringLiteral("\r\n")).mid(9);
        lines.removeAll(QString());
        if (!lines.isEmpty()) lines.removeLast();   // "Number of records"
        return lines;
    }
};

TEST_P(RouteGround, EveryPointHasTheWindowsLossOrNoLevel) {
    const Ground ground = GetParam().ground;
    for (const std::int16_t fill : {std::int16_t(0), std::int16_t(-32768), std::int16_t(250)}) {
        SCOPED_TRACE(fill);
        ASSERT_NO_FATAL_FAILURE(makeMap(fill));
        const RouteJobInput in = job();
        QFile::remove(in.dataFile);
        const RouteJobResult r = RunRouteJob(in);

        if (ground == Ground::UnitOnVoid) {
            // The window refuses every link of the centre; the job computes none.
            EXPECT_FALSE(radiolink::LinkEndsWithoutGround(1, 2).isEmpty());
            ASSERT_EQ(r.outcome, RouteJobOutcome::Failed);
            EXPECT_EQ(r.message, QStringLiteral("No route coverage from \"Centre\": it has no antenna base, for want "
                                                "of ground under it (the map has no data there)."));
            EXPECT_TRUE(routeState().RoutePoints.empty());
            EXPECT_FALSE(QFile::exists(in.dataFile));
            continue;
        }
        ASSERT_EQ(r.outcome, RouteJobOutcome::Results) << r.message.toStdString();
        const std::vector<RoutePoint> points = routeState().RoutePoints;
        ASSERT_GE(points.size(), 20u);
        const QStringList lines = dataLines(in.dataFile);
        ASSERT_EQ(lines.size(), int(points.size()));

        int onSea = 0, refused = 0, bridged = 0;
        for (std::size_t i = 0; i < points.size(); ++i) {
            const RoutePoint& p = points[i];
            SCOPED_TRACE(i);
            const WindowAnswer w = windowAt(p.lat, p.lon);
            const bool nodata = lines[int(i)].endsWith(QStringLiteral("NODATA"));
            if (w.refused) {
                ++refused;
                EXPECT_EQ(p.noGround, 1);
                EXPECT_EQ(p.relLevel, 0);
                EXPECT_EQ(p.lineOfSight, 0);
                EXPECT_TRUE(nodata) << lines[int(i)].toStdString();
                continue;
            }
            EXPECT_EQ(p.noGround, 0);
            EXPECT_FALSE(nodata) << lines[int(i)].toStdString();
            // Omnidirectional, centre transmitting: the level is the nominal
            // gain less the loss.
            EXPECT_NEAR(p.relLevel, w.nominalGain_dB - w.loss_dB, 0.05);
            // Two cells off the coast the map holds nothing but the sea.
            if (p.lon < kCoast_deg - 0.004) {
                ++onSea;
                EXPECT_NEAR(p.groundElevation, 0, 0.05) << "real sea level is ground";
            }
            if (w.bridged) ++bridged;
        }
        EXPECT_GT(onSea, 3);
        EXPECT_EQ(r.pointsWithoutGround, refused);
        if (ground == Ground::VoidRun) {
            EXPECT_GT(refused, 0);
            EXPECT_EQ(r.note, QStringLiteral("%1 of the %2 route points have no level: the mobile unit has no "
                                             "ground there (the map has no data there).")
                                  .arg(QString::number(refused), QString::number(points.size())));
        } else {
            EXPECT_EQ(refused, 0);
            EXPECT_TRUE(r.note.isEmpty()) << r.note.toStdString();
        }
        // The single void post lies on some paths: those are bridged as
        // the window bridges them, and their loss is still the window's.
        if (ground == Ground::OneVoidPost) EXPECT_GT(bridged, 0);
        if (ground == Ground::Sea) EXPECT_EQ(bridged, 0);
    }
}

const GroundCase kGroundCases[] = {
    {"SeaAtRealZero", Ground::Sea},
    {"OneVoidPost", Ground::OneVoidPost},
    {"VoidRun", Ground::VoidRun},
    {"UnitOnVoid", Ground::UnitOnVoid},
};

INSTANTIATE_TEST_SUITE_P(Grounds, RouteGround, ::testing::ValuesIn(kGroundCases),
                         [](const ::testing::TestParamInfo<GroundCase>& info) { return std::string(info.param.name); });

// A point no tile answers for, with the route's profiles straight from the
// tiles: the mobile has no antenna base there, as the window says, and the
// point gets no level, not one from made-up ground at 0 m.
TEST_F(RouteGround, APointNoTileAnswersForHasNoLevel) {
    ASSERT_FALSE(terraintest::GdalSrtmTile(tiles.path(), kTileLat, kTileLon, kPosts,
                                           [](int c, int r) { return post(Ground::Sea, c, r); })
                     .isEmpty());
    terraintest::UseLocalSrtmFolder(tiles.path());
    terraintest::UseOnlySrtmLayer(tiles.path());
    terrain::state().SRTMuse = 1;
    network::NetworkState& s = network::state();
    placeUnit(1, 45.02, 7.5, float(post(Ground::Sea, 600, 1176)));
    s.units[1].name.set(QStringLiteral("Centre"));
    join(1, 1, 0, 1);
    join(1, 2, 0, 2);
    RouteLinkSetup setup;
    setup.centre = 1;
    setup.mobile = 2;
    setup.net = 1;
    setup.direction = 0;
    radiolink::SetLinkParameters(1, 2, 1);
    // South of the tile: no tile there.
    placeUnit(2, 44.97, 7.5, 0);
    ASSERT_FALSE(radiolink::LinkEndsWithoutGround(1, 2).isEmpty());
    RouteLink l = ComputeRouteLink(setup, 0);
    EXPECT_TRUE(l.noGround);
    EXPECT_FALSE(l.hasProfile);
    EXPECT_EQ(l.relativeLevel_dB, 0);
    EXPECT_EQ(l.noGroundReason, QStringLiteral("the elevation tiles have no data there"));
    // On the tile the same link is computed.
    placeUnit(2, 45.06, 7.5, 0);
    ASSERT_TRUE(radiolink::LinkEndsWithoutGround(1, 2).isEmpty());
    l = ComputeRouteLink(setup, 0);
    EXPECT_FALSE(l.noGround);
    EXPECT_TRUE(l.hasProfile);
    EXPECT_GT(l.totalLoss_dB, 0);
}

} // namespace
