// Visual coverage takes ground as the radio link window does. The map is
// extracted from an SRTM tile written by GDAL, with sea at real 0 m and void
// posts on a flat plateau, saved as a .map file and opened again, under each
// fill elevation the user may choose for ground without data. Along every
// radial a cell where the window would refuse a unit for want of ground is
// never painted and is counted; every other cell is seen exactly as on the
// same map without the voids, because the radial bridges them as the window
// bridges a profile (on the plateau the bridge is the ground itself). An
// observer on a void has no eye to look from.
#include "tests/link/LinkFixture.h"

#include "core/UserMessages.h"
#include "link/ProfileVoids.h"
#include "terrain/MapExtraction.h"
#include "terrain/MapFile.h"
#include "terrain/MapGridLookup.h"
#include "terrain/SrtmTiles.h"
#include "tests/support/TestSupport.h"
#include "tests/terrain/ElevationTiles.h"
#include "views/LineOfSight.h"
#include "views/VisualCoverage.h"
#include "views/VisualHorizon.h"
#include "terrain/RawCellReaders.h"

#include <QTemporaryDir>

#include <cmath>
#include <memory>
#include <vector>

using namespace linktest;

namespace {

constexpr int kTileLat = 45;
constexpr int kTileLon = 7;
constexpr int kPosts = terrain::kSrtm3Intervals;
constexpr double kCentreLat = 45.5, kCentreLon = 7.5;
constexpr double kCoast_deg = 7.47;
constexpr int kVoidPost = -32768;
constexpr int kPlateau_m = 150;

double postLon(int c) { return kTileLon + double(c) / kPosts; }
double postLat(int r) { return kTileLat + 1 - double(r) / kPosts; }

enum class Ground { Sea, OneVoidPost, VoidRun, UnitOnVoid };

struct GroundCase {
    const char* name;
    Ground ground;
};

// Sea at 0 m west of the coast; a flat plateau around the voids, far wider
// than they are; gentle hills elsewhere; the observer's hill at the centre.
int post(Ground ground, int c, int r) {
    const double lon = postLon(c), lat = postLat(r);
    const bool onPlateau = lon >= 7.515 && lon <= 7.565 && lat >= 45.435 && lat <= 45.485;
    switch (ground) {
    case Ground::Sea: break;
    case Ground::OneVoidPost:
        if (c == 642 && r == 648) return kVoidPost;
        break;
    case Ground::VoidRun:
        if (lon >= 7.530 && lon <= 7.545 && lat >= 45.45 && lat <= 45.47) return kVoidPost;
        break;
    case Ground::UnitOnVoid:
        if (std::abs(c - 600) <= 3 && std::abs(r - 600) <= 3) return kVoidPost;
        break;
    }
    if (lon < kCoast_deg) return 0;
    if (onPlateau) return kPlateau_m;
    return int(std::lround(60 + 20 * std::sin(c / 25.0) * std::cos(r / 30.0)));
}

class VisualGround : public LinkTest, public ::testing::WithParamInterface<GroundCase> {
protected:
    QTemporaryDir tiles;
    std::unique_ptr<testsupport::MessageCapture> messages;

    void SetUp() override {
        LinkTest::SetUp();
        REQUIRE_TOOL("gdal_translate");
        messages = std::make_unique<testsupport::MessageCapture>(MsgResult::Ignore);
    }
    void TearDown() override {
        terraintest::CloseElevationReaders();
        messages.reset();
        LinkTest::TearDown();
    }

    void makeMap(Ground ground, std::int16_t fill) {
        reset();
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
        m.mapPath = dir.filePath(QStringLiteral("Visual ground %1.map").arg(fill));
        const QString failed = terraintest::MakeMapFromTile(m);
        ASSERT_TRUE(failed.isEmpty()) << failed.toStdString();
        terrain::state().UseLandCover = false;
        network::state().units[1].name.set(QStringLiteral("Lookout"));
    }

    // The observer on the centre of the map, 200 m above its ground: it sees
    // much of the sea over the low hills.
    views::VisualCoverageInput observerInput() {
        const terrain::MapState& map = terrain::state();
        float column = 0, row = 0, e = 0;
        EXPECT_TRUE(GeoToGrid(float(kCentreLon), float(kCentreLat), column, row, e, 1));
        views::VisualCoverageInput in;
        in.lastColumn = map.elevationGrid.lastColumn();
        in.lastRow = map.elevationGrid.lastRow();
        in.mapSize_km = map.mapHeader.size;
        in.x0_px = column;
        in.y0_px = float(in.lastRow) - row;
        const GroundAnswer under = MapGroundWithReason(float(kCentreLon), float(kCentreLat));
        in.observerGround_m = under.elevation_m.value_or(0);
        in.eye_m = in.observerGround_m + 200;
        in.targetH_m = 2;
        in.aztMin_deg = 0;
        in.aztMax_deg = 359;
        in.aztInc_deg = 1;
        in.dMin_km = 0.001f;
        in.dMax_km = 50;
        return in;
    }

    // Every radial of the run.
    static std::vector<views::VisualRadial> radials(const views::VisualCoverageInput& in) {
        const views::VisualGeometry g = views::VisualGeometryFor(in);
        const views::VisualSteps steps(g);
        std::vector<views::VisualRadial> out;
        for (int a = 0; a <= g.N; ++a) out.push_back(views::ComputeVisualRadial(in, g, steps, float(a)));
        return out;
    }

    // The cell of step j of the radial at azimuth a, as the engine walks it.
    static QPoint cellOf(const views::VisualCoverageInput& in, float a, int j) {
        const double rad = (a - 90.0) * M_PI / 180.0;
        return QPoint(views::Near(j * std::cos(rad) + in.x0_px), in.lastRow - views::Near(j * std::sin(rad) + in.y0_px));
    }

    // Whether the radio link window refuses a link to a unit standing on the
    // cell (a little inside it, so that its position reads back as the cell
    // in single precision; on the east and north edges, inside the map).
    static bool windowRefusesUnitOn(QPoint cell) {
        const terrain::MapCorners& k = terrain::state().mapCorners;
        const terrain::ElevationGrid& g = terrain::state().elevationGrid.raw(terrain::RawCellReaders::Key());
        const auto inside = [](int i, int last) { return (i < last ? i + 0.05 : i - 0.05) / last; };
        const double x = inside(cell.x(), g.lastColumn()), y = inside(cell.y(), g.lastRow());
        placeUnit(2, k.lat3 + y * (k.lat1 - k.lat3), k.lon1 + x * (k.lon3 - k.lon1), 0);
        return !radiolink::LinkEndsWithoutGround(1, 2).isEmpty();
    }
};

TEST_P(VisualGround, CellsWithoutGroundAreUnpaintedAndTheRestSeenAsOverRealGround) {
    const Ground ground = GetParam().ground;
    for (const std::int16_t fill : {std::int16_t(0), std::int16_t(-32768), std::int16_t(250)}) {
        SCOPED_TRACE(fill);
        // The same terrain with no void: what the radials must see.
        ASSERT_NO_FATAL_FAILURE(makeMap(Ground::Sea, fill));
        const std::vector<views::VisualRadial> truth = radials(observerInput());

        ASSERT_NO_FATAL_FAILURE(makeMap(ground, fill));
        placeUnit(1, kCentreLat, kCentreLon, 0);
        if (ground == Ground::UnitOnVoid) {
            // The window refuses the observer's links; no eye stands there.
            placeUnit(2, kCentreLat + 0.05, kCentreLon, 0);
            EXPECT_FALSE(radiolink::LinkEndsWithoutGround(1, 2).isEmpty());
            const GroundAnswer under = MapGroundWithReason(float(kCentreLon), float(kCentreLat));
            EXPECT_FALSE(under.elevation_m.has_value());
            EXPECT_EQ(views::ObserverWithoutGroundText(QStringLiteral("Lookout"), under.noGroundReason),
                      QStringLiteral("No line of sight from \"Lookout\": no ground under it (the map has no data "
                                     "there)."));
            continue;
        }
        const views::VisualCoverageInput in = observerInput();
        const views::VisualGeometry g = views::VisualGeometryFor(in);
        const std::vector<views::VisualRadial> seen = radials(in);
        ASSERT_EQ(seen.size(), truth.size());
        long long refused = 0, counted = 0, seaSeen = 0, visible = 0;
        for (std::size_t i = 0; i < seen.size(); ++i) {
            const views::VisualRadial& r = seen[i];
            ASSERT_EQ(r.count, truth[i].count);
            counted += r.cellsWithoutGround;
            for (int j = 1; j <= r.count; ++j) {
                const QPoint cell = cellOf(in, float(i), j);
                const bool painted = r.visible[std::size_t(j)] != 0;
                if (windowRefusesUnitOn(cell)) {
                    EXPECT_FALSE(painted) << "azimuth " << i << " step " << j;
                    if (j >= g.f) ++refused;
                    continue;
                }
                EXPECT_EQ(painted, truth[i].visible[std::size_t(j)] != 0) << "azimuth " << i << " step " << j;
                visible += painted;
                if (painted && terrain::state().elevationGrid.raw(terrain::RawCellReaders::Key())(cell.x(), cell.y()) == 0) ++seaSeen;
            }
        }
        EXPECT_EQ(counted, refused);
        EXPECT_GT(visible, 1000);
        EXPECT_GT(seaSeen, 50) << "sea at real 0 m is ground, seen when in sight";
        if (ground == Ground::Sea) EXPECT_EQ(refused, 0);
        else EXPECT_GT(refused, 0);
    }
}

// The visual horizon over the same maps: its skyline is the one over real
// ground, and no horizon point lies on a cell without ground.
// (An observer on a void has no horizon: the window test refuses it.)
class HorizonGround : public VisualGround {};

TEST_P(HorizonGround, TheHorizonLooksOverTheBridgeAndNeverEndsOnAVoid) {
    const Ground ground = GetParam().ground;
    for (const std::int16_t fill : {std::int16_t(0), std::int16_t(-32768), std::int16_t(250)}) {
        SCOPED_TRACE(fill);
        const auto horizon = [] {
            const terrain::MapState& map = terrain::state();
            float column = 0, row = 0, e = 0;
            EXPECT_TRUE(GeoToGrid(float(kCentreLon), float(kCentreLat), column, row, e, 1));
            views::HorizonInput in;
            in.c0 = int(column);
            in.r0 = int(row);
            in.lastColumn = map.elevationGrid.lastColumn();
            in.lastRow = map.elevationGrid.lastRow();
            in.mapSize_km = map.mapHeader.size;
            in.observerGround_m = MapGroundWithReason(float(kCentreLon), float(kCentreLat)).elevation_m.value_or(0);
            in.eye_m = in.observerGround_m + 30;
            in.targetH_m = 2;
            in.corners = map.mapCorners;
            return views::ComputeVisualHorizon(in);
        };
        ASSERT_NO_FATAL_FAILURE(makeMap(Ground::Sea, fill));
        const views::VisualHorizon truth = horizon();
        ASSERT_NO_FATAL_FAILURE(makeMap(ground, fill));
        const views::VisualHorizon h = horizon();
        for (int a = 0; a <= views::kHorizonLastAzimuth; ++a) {
            EXPECT_FLOAT_EQ(h.angle_deg[std::size_t(a)], truth.angle_deg[std::size_t(a)]) << a;
            if (!h.hasPoint[std::size_t(a)]) continue;
            float column = 0, row = 0, e = 0;
            ASSERT_TRUE(GeoToGrid(h.lon_deg[std::size_t(a)], h.lat_deg[std::size_t(a)], column, row, e, 1)) << a;
            EXPECT_TRUE(MapGroundAtGrid(column, row).has_value()) << a;
        }
    }
}

const GroundCase kGroundCases[] = {
    {"SeaAtRealZero", Ground::Sea},
    {"OneVoidPost", Ground::OneVoidPost},
    {"VoidRun", Ground::VoidRun},
    {"UnitOnVoid", Ground::UnitOnVoid},
};

INSTANTIATE_TEST_SUITE_P(Grounds, VisualGround, ::testing::ValuesIn(kGroundCases),
                         [](const ::testing::TestParamInfo<GroundCase>& info) { return std::string(info.param.name); });
INSTANTIATE_TEST_SUITE_P(Grounds, HorizonGround, ::testing::ValuesIn(kGroundCases, kGroundCases + 3),
                         [](const ::testing::TestParamInfo<GroundCase>& info) { return std::string(info.param.name); });

} // namespace
