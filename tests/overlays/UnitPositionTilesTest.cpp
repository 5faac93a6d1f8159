// Placing a unit with SRTMuse on: its ground elevation comes straight from
// the elevation tiles (an SRTM tile written by GDAL), not from the map in
// memory; where no tile answers it is 0 m.
#include "overlays/UnitMarkers.h"

#include "core/Settings.h"
#include "core/TaskControl.h"
#include "core/TaskControlForTests.h"
#include "network/NetworkModel.h"
#include "pictures/UnitOverlayHooks.h"
#include "terrain/ElevationReaderCache.h"
#include "terrain/MapGeometry.h"
#include "terrain/MapState.h"
#include "terrain/SrtmTiles.h"
#include "terrain/TileFiles.h"
#include "tests/support/TestSupport.h"
#include "tests/terrain/ElevationTiles.h"
#include "terrain/RawCellReaders.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

constexpr int kTileLat = 45;
constexpr int kTileLon = 7;

// A plane over the tile, post (c, r) from its north-west corner: bilinear
// sampling gives the plane's value wherever the reader samples.
int plane(int c, int r) { return 100 + c + 2 * r; }
double planeAt(double lat_deg, double lon_deg) {
    const double c = (lon_deg - kTileLon) * terrain::kSrtm3Intervals;
    const double r = (kTileLat + 1 - lat_deg) * terrain::kSrtm3Intervals;
    return 100 + c + 2 * r;
}

class UnitPositionTiles : public ::testing::Test {
protected:
    QTemporaryDir dir;
    QTemporaryDir tiles;
    pictures::UnitOverlayHooks savedHooks;

    void SetUp() override {
        REQUIRE_TOOL("gdal_translate");
        savedHooks = pictures::unitOverlayHooks();
        pictures::unitOverlayHooks() = pictures::UnitOverlayHooks{};
        SetSettingsFilePath(dir.filePath(QStringLiteral("vlt.ini")));
        WriteSetting(QStringLiteral("SRTMinternet"), QStringLiteral("2"));   // local tiles only
        WriteSetting(QStringLiteral("SRTMlocalPath"), tiles.path());
        terrain::ForgetTileFolderListings();
        closeReaders();
        ASSERT_FALSE(terraintest::GdalSrtmTile(tiles.path(), kTileLat, kTileLon, terrain::kSrtm3Intervals, plane)
                         .isEmpty());
        terrain::state() = terrain::MapState{};
        terrain::ElevationSources& src = terrain::state().elevationSources;
        src.DATASOURCE = {terrain::SourceType::Srtm, terrain::SourceType::None, terrain::SourceType::None,
                          terrain::SourceType::None, terrain::SourceType::None};
        src.DRV[0] = tiles.path();
        src.mapNoData = -20;   // what GetSourceElevation answers where no layer does
        network::state() = network::NetworkState{};
        network::ReDimNetwork(1, 3, 1);
        network::state().CurrentUnit = 2;
        SetTaskCodeForTests(0);
    }
    void TearDown() override {
        closeReaders();
        pictures::unitOverlayHooks() = savedHooks;
        terrain::state() = terrain::MapState{};
        SetSettingsFilePath(QString());
    }
    static void closeReaders() {
        for (int s = 0; s < terrain::kReaderSlotCount; ++s) terrain::CloseElevationReaderFile(terrain::ReaderSlot(s));
    }
};

TEST_F(UnitPositionTiles, TheGroundElevationComesFromTheTiles) {
    terrain::state().SRTMuse = 1;
    int changes = 0;
    pictures::unitOverlayHooks().markPositionsChanged = [&changes] { ++changes; };
    struct Case {
        double lat_deg, lon_deg;
    };
    for (const Case c : {Case{45.5, 7.5}, {45.123456, 7.654321}, {45.99, 7.01}}) {
        overlays::SetUnitPosition(float(c.lon_deg), float(c.lat_deg));
        const network::UnitRecord& unit = network::state().units[2];
        EXPECT_EQ(unit.latitude_deg, float(c.lat_deg));
        // Two decimals from the reader; the position went through single precision.
        EXPECT_NEAR(unit.elevation_m, planeAt(unit.latitude_deg, unit.longitude_deg), 0.02) << c.lat_deg;
    }
    EXPECT_EQ(changes, 3);
    // No tile there: 0 m, not the fill value.
    overlays::SetUnitPosition(9.5f, 45.5f);
    EXPECT_EQ(network::state().units[2].elevation_m, 0.0f);
    // Other units are not touched.
    EXPECT_EQ(network::state().units[1].elevation_m, 0.0f);
}

TEST_F(UnitPositionTiles, SrtmUseChoosesBetweenTheTilesAndTheMapInMemory) {
    // A map of 777 m everywhere, 10 km around the same point.
    ASSERT_TRUE(terrain::ReallocateMapGrids(21, 21));
    terrain::MapState& map = terrain::state();
    for (int r = 0; r < 21; ++r)
        for (int c = 0; c < 21; ++c) map.elevationGrid.raw(terrain::RawCellReaders::Key())(c, r) = 777;
    map.mapHeader = terrain::DefaultMapHeader();
    map.mapHeader.lat = 45.5f;
    map.mapHeader.lon = 7.5f;
    map.mapHeader.size = 10;
    terrain::ComputeMapCorners(map.mapHeader);

    map.SRTMuse = 0;
    overlays::SetUnitPosition(7.5f, 45.5f);
    EXPECT_NEAR(network::state().units[2].elevation_m, 777.0, 0.01);
    map.SRTMuse = 1;
    overlays::SetUnitPosition(7.5f, 45.5f);
    EXPECT_NEAR(network::state().units[2].elevation_m, planeAt(45.5, 7.5), 0.02);
}

} // namespace
