// Profiles read directly from elevation tiles written by GDAL agree with the
// profiles of a map extracted from the same tiles.
#include "LinkFixture.h"

#include "core/UserMessages.h"
#include "core/TaskControlForTests.h"
#include "link/LinkExport.h"
#include "link/LinkParameters.h"
#include "link/PathProfile.h"
#include "terrain/ElevationReaderCache.h"
#include "terrain/MapExtraction.h"
#include "terrain/SrtmTiles.h"
#include "terrain/TileFiles.h"
#include "tests/support/TestSupport.h"
#include "tests/terrain/ElevationTiles.h"

#include <QTemporaryDir>

#include <cmath>
#include <memory>
#include <vector>

using namespace linktest;
using radiolink::ProfileEnd;
using radiolink::ProfileMode;

namespace {

constexpr int kTileLat = 45;
constexpr int kTileLon = 7;

// A plane over the tile: post (c, r) counted from the north-west corner.
// Bilinear sampling reproduces a plane exactly, so every reader of the tile
// must give the value of the plane wherever it samples.
int plane(int c, int r) { return 100 + c + 2 * r; }
double planeAt(double lat_deg, double lon_deg) {
    const double c = (lon_deg - kTileLon) * terrain::kSrtm3Intervals;
    const double r = (kTileLat + 1 - lat_deg) * terrain::kSrtm3Intervals;
    return 100 + c + 2 * r;
}

class DirectProfile : public LinkTest {
protected:
    QTemporaryDir tiles;
    std::unique_ptr<testsupport::MessageCapture> messages;

    void SetUp() override {
        LinkTest::SetUp();
        REQUIRE_TOOL("gdal_translate");
        messages = std::make_unique<testsupport::MessageCapture>(MsgResult::Ignore);
        terraintest::UseLocalSrtmFolder(tiles.path());
        ASSERT_FALSE(terraintest::GdalSrtmTile(tiles.path(), kTileLat, kTileLon, terrain::kSrtm3Intervals, plane)
                         .isEmpty());
        terraintest::UseOnlySrtmLayer(tiles.path());
    }
    void TearDown() override {
        terraintest::CloseElevationReaders();
        messages.reset();
        LinkTest::TearDown();
    }

    // The current map: 30 km around (45.5 N, 7.5 E) from the tile.
    void extractMap() {
        ASSERT_EQ(terraintest::ExtractMapAt(45.5f, 7.5f, 30.0f, 241).status, terrain::ExtractionStatus::Completed);
        SetTaskCodeForTests(0);
    }

    std::vector<double> buildProfile(const ProfileEnd& a, const ProfileEnd& b, std::int16_t srtmUse) {
        terrain::state().SRTMuse = srtmUse;
        EXPECT_TRUE(radiolink::ExtractProfile(a, b, 0, ProfileMode::Build));
        const radiolink::PathProfile& p = link().pathProfile;
        return {p.elevations.begin() + 3, p.elevations.begin() + 3 + p.intervals() + 1};
    }
};

TEST_F(DirectProfile, TilesAndExtractedMapGiveTheSameProfile) {
    extractMap();
    const ProfileEnd a{45.42, 7.41, 0};
    const ProfileEnd b{45.58, 7.63, 0};
    const std::vector<double> fromTiles = buildProfile(a, b, 1);
    const std::vector<double> fromMap = buildProfile(a, b, 0);
    ASSERT_EQ(fromTiles.size(), 158u);
    ASSERT_EQ(fromMap.size(), fromTiles.size());

    // The same places: read the positions back from the resampling.
    ASSERT_TRUE(radiolink::ExtractProfile(a, b, 157, ProfileMode::Kml));
    const auto& at = link().kmlPathPoints;
    for (std::size_t i = 0; i < fromTiles.size(); ++i) {
        const double truth = planeAt(at[i].lat_deg, at[i].lon_deg);
        // Straight from the tile: the plane itself (two decimals).
        EXPECT_NEAR(fromTiles[i], truth, 0.02) << "point " << i;
        // The map holds whole metres at its grid points: within a metre.
        EXPECT_NEAR(fromMap[i], fromTiles[i], 1.0) << "point " << i;
    }
    EXPECT_TRUE(messages->messages().empty());
}

// The grid builder on the extracted map samples the same terrain.
TEST_F(DirectProfile, GridProfileOfTheExtractedMapFollowsTheTile) {
    extractMap();
    placeUnit(1, 45.45, 7.45, 0);
    placeUnit(2, 45.55, 7.56, 0);
    const int n = radiolink::ExtractGridProfile(1, 2);
    ASSERT_GT(n, 50);
    const network::UnitRecord& a = network::state().units[1];
    const network::UnitRecord& b = network::state().units[2];
    for (int i = 0; i <= n; ++i) {
        // Straight across the grid, which is straight in degrees.
        const double f = double(i) / n;
        const double lon = a.longitude_deg + f * (b.longitude_deg - a.longitude_deg);
        const double lat = a.latitude_deg + f * (b.latitude_deg - a.latitude_deg);
        EXPECT_NEAR(link().pathProfile.elevation_m(i), planeAt(lat, lon), 1.0) << "point " << i;
    }
}

// With SRTMuse 2 a link needs data somewhere on its path.
TEST_F(DirectProfile, LinkProfileFromTheTilesNeedsData) {
    terrain::state().SRTMuse = 2;
    placeUnit(1, 45.2, 7.2, 500);
    placeUnit(2, 45.3, 7.35, 600);
    network::state().antennaHeight_m(1, 1) = 10;
    const int n = radiolink::BuildLinkProfile(1, 2, 1);
    ASSERT_GT(n, 0);
    EXPECT_EQ(link().pathProfile.elevation_m(0), 500);   // the units' own ground
    EXPECT_EQ(link().pathProfile.elevation_m(n), 600);
    EXPECT_NEAR(link().pathProfile.elevation_m(n / 2), planeAt(45.25, 7.275), 2.0);

    placeUnit(1, 40.2, 2.2);   // nowhere near a tile
    placeUnit(2, 40.3, 2.35);
    EXPECT_EQ(radiolink::BuildLinkProfile(1, 2, 1), 0);
    EXPECT_EQ(link().pathProfile.intervals(), 0);
}

// Straight from a tile with a void band across the link, and the fill
// elevation -32768 for points no tile answers: the points on the band are
// bridged from the ground either side, named, and the link's loss is that of
// the same link over the whole tile, not that of a pit 32 km deep.
TEST_F(DirectProfile, AVoidAcrossTheLinkIsBridgedNotAPit) {
    terrain::state().SRTMuse = 1;
    placeUnit(1, 45.5, 7.30, float(planeAt(45.5, 7.30)));
    placeUnit(2, 45.5, 7.62, float(planeAt(45.5, 7.62)));
    join(1, 1);
    join(1, 2);
    const auto loss = [this] {
        EXPECT_GT(radiolink::BuildLinkProfile(1, 2, 1), 0);
        EXPECT_TRUE(radiolink::SetLinkParameters(1, 2, 1));
        radiolink::ComputeLinkLoss(1, 2, 1, 1);
        return double(link().propagationRecord.totalLoss_dB);
    };
    const double whole_dB = loss();
    EXPECT_EQ(link().profileVoids.points, 0);

    // Columns 500..560 (7.417..7.467 E) become voids.
    terraintest::CloseElevationReaders();
    ASSERT_FALSE(terraintest::GdalSrtmTile(tiles.path(), kTileLat, kTileLon, terrain::kSrtm3Intervals,
                                           [](int c, int r) { return c >= 500 && c <= 560 ? -32768 : plane(c, r); })
                     .isEmpty());
    terraintest::UseLocalSrtmFolder(tiles.path());
    terraintest::UseOnlySrtmLayer(tiles.path());
    terrain::state().SRTMuse = 1;
    terrain::state().elevationSources.mapNoData = -32768;
    const double bridged_dB = loss();
    const radiolink::ProfileVoids& voids = link().profileVoids;
    ASSERT_GT(voids.points, 0);
    // The band lies 9.1..13.1 km east of end A (78.0 km per degree here).
    EXPECT_GT(voids.fromKm, 8.5);
    EXPECT_LT(voids.toKm, 13.8);
    const radiolink::PathProfile& p = link().pathProfile;
    for (int i = 0; i <= p.intervals(); ++i) EXPECT_GT(p.elevation_m(i), 0) << "point " << i;
    EXPECT_NEAR(bridged_dB, whole_dB, 1.0);

    // The default fill of 0 is as much "no data": the same points bridged,
    // the same loss, never a pit at 0 m.
    const int points = voids.points;
    terrain::state().elevationSources.mapNoData = 0;
    EXPECT_DOUBLE_EQ(loss(), bridged_dB);
    EXPECT_EQ(link().profileVoids.points, points);
    for (int i = 0; i <= p.intervals(); ++i) EXPECT_GT(p.elevation_m(i), 0) << "point " << i;
}

} // namespace

// A radio path file resampled straight from the tiles: every point is found
// and its grid column and row read "0000.0" (there is no grid).
TEST_F(DirectProfile, RadioPathFileFromTheTilesHasNoGridCells) {
    terrain::state().SRTMuse = 1;
    placeUnit(1, 45.2, 7.2, 500);
    placeUnit(2, 45.3, 7.35, 600);
    ASSERT_GT(radiolink::BuildLinkProfile(1, 2, 0), 3);
    radiolink::LinkExportInput in;
    in.unitA = 1;
    in.unitB = 2;
    in.net = 0;
    in.recordCount = 10;
    QStringList records = QString::fromLatin1(radiolink::RadioPathFile(in)).split(QStringLiteral("\r\n")).mid(20);
    records.removeAll(QString());
    ASSERT_EQ(records.size(), 11);
    for (const QString& r : records) {
        const QStringList f = r.split(QLatin1Char('\t'));
        ASSERT_EQ(f.size(), 11) << r.toStdString();
        EXPECT_EQ(f[7], QStringLiteral("0000.0"));
        EXPECT_EQ(f[8], QStringLiteral("0000.0"));
    }
    // Halfway along, the plane of the tile (the great circle bends off the
    // straight line in degrees by far less than a post).
    EXPECT_NEAR(records[5].split(QLatin1Char('\t'))[1].toDouble(), planeAt(45.25, 7.275), 1.0);
}
