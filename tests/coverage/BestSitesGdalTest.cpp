// The best-site search over a map extracted from an SRTM tile that
// gdal_translate wrote: flat ground at 300 m with one high straight ridge
// running north-south, three targets west of it, the centre's level set
// between the line-of-sight loss and the loss behind the ridge. Away from
// the ridge line a block reaches all three targets exactly where
// gdal_viewshed, run from each target over the same grid, sees it from
// every one of them.
#include "tests/pictures/RenderFixtures.h"

#include "core/TaskControl.h"
#include "core/TaskControlForTests.h"
#include "coverage/BestSiteBlocks.h"
#include "coverage/BestSites.h"
#include "coverage/CoverageOptions.h"
#include "coverage/CoverageState.h"
#include "link/LinkParameters.h"
#include "link/LinkState.h"
#include "link/PathProfile.h"
#include "network/NetworkModel.h"
#include "pictures/MapPicture.h"
#include "pictures/PictureGeoRef.h"
#include "terrain/ElevationReaderCache.h"
#include "terrain/MapExtraction.h"
#include "terrain/SrtmTiles.h"
#include "terrain/TileFiles.h"
#include "tests/terrain/ElevationTiles.h"
#include "vltdlx32/PropagationCall.h"
#include "terrain/RawCellReaders.h"

#include <QFile>
#include <QTextStream>

#include <cmath>
#include <optional>

using namespace coverage;

namespace {

// Runs the best-site search over a made-up landscape and compares the colour of its blocks with
// the visibility gdal_viewshed finds on the same elevation grid. SetUp works in a fixed order,
// since later steps use earlier ones: tile, map, picture, units, and last calibrate(), which sets
// the receive threshold so that the ridge decides whether a link succeeds. The test then reads the
// search's result back from the picture's pixels. Picture rows count from the top and elevation
// rows from the south, so rows are converted with kSide - 1 - y where the two meet.
constexpr int kSide = 200;    // map grid and picture, pixels
constexpr int kBlock = 10;
constexpr int kGround_m = 300;
constexpr int kCrest_m = 2000;
// SRTM3 posts lie 3 arc seconds apart, so post 624 is 1872 seconds or 0.52 degrees east of the
// tile's western edge.
constexpr int kRidgePost = 624;   // tile column of the crest, about 7.52 E
constexpr int kCentre = 1;
constexpr int kTargets[3] = {2, 3, 4};
// gdal_viewshed's grid: the map's cells in a metric projection.
constexpr double kWest_m = 500000, kSouth_m = 5000000;
constexpr float kMast_m = 30;
// Radio horizon of the 4/3 earth: the curvature gdal_viewshed applies.
constexpr double kRadioCurvature = 0.75;

class BestSitesGdal : public rendertest::PictureWindowTest {
protected:
    // Kept apart from dir, so that the elevation layer's folder holds the test's own tile.
    // TearDown closes the readers before this folder is deleted with the fixture.
    QTemporaryDir tiles;

    void SetUp() override {
        PictureWindowTest::SetUp();
        REQUIRE_TOOL("gdal_translate");
        REQUIRE_TOOL("gdal_viewshed");
        SetSettingsFilePath(dir.filePath(QStringLiteral("vlt.ini")));
        WriteSetting(QStringLiteral("SRTMinternet"), QStringLiteral("2"));   // local tiles only
        WriteSetting(QStringLiteral("SRTMlocalPath"), tiles.path());
        programSettings().overlays.DrawObject = false;
        terrain::ForgetTileFolderListings();
        terraintest::CloseElevationReaders();
        // The crest is seven posts wide, 621 to 627, and as the row is ignored it runs the full
        // height of the tile.
        ASSERT_FALSE(terraintest::GdalSrtmTile(tiles.path(), 45, 7, terrain::kSrtm3Intervals, [](int c, int) {
                         return std::abs(c - kRidgePost) <= 3 ? kCrest_m : kGround_m;
                     }).isEmpty());
        terraintest::UseOnlySrtmLayer(tiles.path());
        ASSERT_EQ(terraintest::ExtractMapAt(45.5f, 7.5f, 20.0f, kSide).status, terrain::ExtractionStatus::Completed);
        SetTaskCodeForTests(0);
        const pictures::MapDrawResult drawn = pictures::DrawMapPictureWithResult(nullptr);
        ASSERT_EQ(drawn.outcome, pictures::MapDrawOutcome::Drawn) << drawn.error.toStdString();
        window = drawn.window;
        ASSERT_EQ(window->Picture1->image().size(), QSize(kSide, kSide));
        // White replaces the relief colours, so a map pixel cannot be mistaken for one of the
        // plot's colours.
        QImage white(kSide, kSide, QImage::Format_RGB32);
        white.fill(Qt::white);
        window->Picture1->setPicture(white);
        pictures::state().CurrentPicture = window;

        // The crest on the picture's middle row.
        const terrain::ElevationGrid& grid = terrain::state().elevationGrid.raw(terrain::RawCellReaders::Key());
        // ridgeX starts at 0 and moves on to a strictly higher cell, so among equal heights the
        // westernmost wins. Grid columns equal picture x because both are kSide wide.
        for (int c = 0; c < kSide; ++c)
            if (grid(c, kSide / 2) > grid(ridgeX, kSide / 2)) ridgeX = c;
        ASSERT_GT(grid(ridgeX, kSide / 2), 1500);
        ASSERT_GT(ridgeX, 100);
        ASSERT_LT(ridgeX, 140);

        network::state() = network::NetworkState{};
        network::ReDimNetwork(1, 4, 1);
        // Picture pixels in order of unit number: the centre starts east of the ridge at x = 170,
        // the three targets lie west of it.
        const float at[4][2] = {{170, 100}, {30, 40}, {40, 160}, {70, 100}};
        for (int u = 1; u <= 4; ++u) {
            place(u, at[u - 1][0], at[u - 1][1]);
            network::state().membership(1, u) = network::kMemberBit;
            network::state().systemNumber(1, u) = 1;
        }
        // Masts that see each other across the whole flat side: without the
        // ridge every pair lies within the radio horizon.
        network::state().systems[1].antennaHeight_m = kMast_m;
        radiolink::state().linkPair = radiolink::LinkPair{kCentre, 2, 1};
        coverageState() = CoverageState{};
        coverageState().CoverageDirection = 2;
        savedBlock = programSettings().coverage.CombSize_px;
        savedOptions = programSettings().coverage.CombSav;
        programSettings().coverage.CombSize_px = kBlock;
        programSettings().coverage.CombSav = 0;
        for (int i = 0; i < 12; ++i) pictures::colorScales().SignalColorTable[std::size_t(i)] = rendertest::TestColour(i);
        pictures::colorScales().LegendPlace = pictures::LegendCorner::None;
        calibrate();
    }
    void TearDown() override {
        programSettings().coverage.CombSize_px = savedBlock;
        programSettings().coverage.CombSav = savedOptions;
        network::state() = network::NetworkState{};
        terraintest::CloseElevationReaders();
        PictureWindowTest::TearDown();
        SetSettingsFilePath(QString());
    }
    void place(int u, float x, float y) {
        network::UnitRecord& unit = network::state().units[u];
        ASSERT_TRUE(PictureToGeo(*window, x, y, unit.longitude_deg, unit.latitude_deg));
        // Picture y = 40 is grid row 159. Taking the height from the grid stands the unit on the
        // map's own ground.
        unit.elevation_m = terrain::state().elevationGrid.raw(terrain::RawCellReaders::Key())(int(x), kSide - 1 - int(y));
        unit.flags = network::kUnitEnabled;
    }

    // The link from a centre at (x, y) to target t, as the radio link computes it.
    std::optional<double> singleLinkLoss(float x, float y, int t) {
        // Moves the centre unit to (x, y) for one calculation and puts its record back at the end.
        // Without a profile the result stays empty, and calibrate() skips that link.
        network::UnitRecord& centre = network::state().units[kCentre];
        const network::UnitRecord saved = centre;
        PictureToGeo(*window, x, y, centre.longitude_deg, centre.latitude_deg);
        const int n = radiolink::ExtractGridProfile(kCentre, std::int16_t(t));
        std::optional<double> loss;
        if (n >= 1) {
            radiolink::state().pathProfile.elevation_m(n) = network::state().units[t].elevation_m;
            radiolink::SetLinkParameters(kCentre, std::int16_t(t), 1);
            radiolink::ComputeLinkLoss(kCentre, std::int16_t(t), 1, 1);
            // The loss comes from a shared record, so it has to be taken before another link is
            // computed.
            loss = vltdlx32::getField(radiolink::state().propagationRecord, vltdlx32::field::totalLoss_dB);
        }
        centre = saved;
        return loss;
    }
    // Finds the worst loss on the targets' side and the best one behind the ridge over 400 block
    // centres and three targets, then puts the level halfway between. Blocks near the crest, from
    // 15 pixels west to 10 east of it, count for neither side.
    void calibrate() {
        double worstWest = 0, bestEast = 1e9;
        for (int r = 0; r < kSide / kBlock; ++r)
            for (int c = 0; c < kSide / kBlock; ++c) {
                const float x = c * kBlock + 5.0f, y = r * kBlock + 5.0f;
                for (const int t : kTargets) {
                    const auto loss = singleLinkLoss(x, y, t);
                    if (!loss) continue;
                    if (x < ridgeX - 15) worstWest = std::max(worstWest, *loss);
                    if (x > ridgeX + 10) bestEast = std::min(bestEast, *loss);
                }
            }
        // More than 10 dB between the two groups leaves over 5 dB on either side of the midpoint.
        ASSERT_LT(worstWest + 10, bestEast);
        radiolink::SetLinkParameters(kCentre, 2, 1);
        // One link serves for all, as the four units share system 1. Raising the threshold lowers
        // the level by the same amount: a level of 160 with losses of 120 and 140 moves the
        // threshold up by 30 dB and the level down to 130.
        const double level = radiolink::state().linkSummary.NominalGainForward;
        network::state().systems[1].rxThreshold_dBm += float(level - (worstWest + bestEast) / 2);
    }

    // gdal_viewshed from target t over the map's grid: visible[row from the
    // south][column].
    std::vector<std::vector<bool>> viewshed(int t) {
        const terrain::ElevationGrid& grid = terrain::state().elevationGrid.raw(terrain::RawCellReaders::Key());
        const double cell_m = terrain::state().mapHeader.size * 1000.0 / grid.lastRow();
        const QString asc = dir.filePath(QStringLiteral("dem.asc")), tif = dir.filePath(QStringLiteral("dem.tif"));
        // The first target writes the elevation file and the next two reuse it.
        if (!QFile::exists(tif)) {
            QByteArray b = "ncols " + QByteArray::number(kSide) + "\nnrows " + QByteArray::number(kSide) +
                           "\nxllcorner " + QByteArray::number(kWest_m, 'f', 1) + "\nyllcorner " +
                           QByteArray::number(kSouth_m, 'f', 1) + "\ncellsize " + QByteArray::number(cell_m, 'f', 4) +
                           "\nNODATA_value -9999\n";
            for (int row = kSide - 1; row >= 0; --row)
                for (int c = 0; c < kSide; ++c) b += QByteArray::number(grid(c, row)) + (c == kSide - 1 ? "\n" : " ");
            testsupport::WriteFile(asc, b);
            EXPECT_EQ(testsupport::RunProgram(QStringLiteral("gdal_translate"),
                                              {"-q", "-of", "GTiff", "-a_srs", "EPSG:32632", asc, tif}),
                      0);
        }
        const network::UnitRecord& u = network::state().units[t];
        float x = 0, y = 0;
        GeoToPicture(*window, u.longitude_deg, u.latitude_deg, x, y);
        // The way back from degrees can give fractions just beside the placed pixel, where plain
        // truncation would land one cell off.
        const int column = int(std::nearbyint(x)), row = kSide - 1 - int(std::nearbyint(y));
        const double antenna_m = network::state().systems[1].antennaHeight_m;
        const QString view = dir.filePath(QStringLiteral("view%1.tif").arg(t));
        const QString viewAsc = dir.filePath(QStringLiteral("view%1.asc").arg(t));
        // gdal_viewshed takes the observer in map units, so the added half puts it at the cell's
        // centre: column 30 lies 30.5 cells from the west edge. Equal -oz and -tz stand for the
        // same mast at both ends.
        EXPECT_EQ(testsupport::RunProgram(
                      QStringLiteral("gdal_viewshed"),
                      {"-q", "-ox", QString::number(kWest_m + (column + 0.5) * cell_m, 'f', 2), "-oy",
                       QString::number(kSouth_m + (row + 0.5) * cell_m, 'f', 2), "-oz", QString::number(antenna_m),
                       "-tz", QString::number(antenna_m), "-cc", QString::number(kRadioCurvature), tif, view}),
                  0);
        EXPECT_EQ(testsupport::RunProgram(QStringLiteral("gdal_translate"), {"-q", "-of", "AAIGrid", view, viewAsc}), 0);
        std::vector<std::vector<bool>> seen(kSide, std::vector<bool>(kSide, false));
        QFile f(viewAsc);
        EXPECT_TRUE(f.open(QIODevice::ReadOnly));
        QTextStream in(&f);
        int dataRow = 0;
        while (!in.atEnd()) {
            const QStringList parts = in.readLine().split(QLatin1Char(' '), Qt::SkipEmptyParts);
            // A data row splits into 200 values, a header line into two.
            if (parts.size() != kSide) continue;   // the header lines
            const int southRow = kSide - 1 - dataRow++;
            for (int c = 0; c < kSide; ++c) seen[std::size_t(southRow)][std::size_t(c)] = parts[c].toInt() != 0;
        }
        // A missing row would stay false in seen and pass for hidden ground.
        EXPECT_EQ(dataRow, kSide);
        return seen;
    }

    frmPic* window = nullptr;
    int ridgeX = 0;
    // gtest calls TearDown even after a fatal failure in SetUp, so this start value goes into the
    // settings if SetUp stops before saving the real one.
    std::int16_t savedBlock = 5;
    std::int16_t savedOptions = 0;
};

TEST_F(BestSitesGdal, BlocksReachingEveryTargetAreThoseGdalViewshedSeesFromAll) {
    pictures::state().SilentKeep = true;
    // With limits of 0 and 100 the colour tells how many of the three targets a block reaches:
    // none gives 1, one 4, two 8 and three 11.
    const BestSitesRun run = FindBestSites(QStringLiteral("net"), 0, 100, false, false);
    ASSERT_EQ(run.plot.end, PlotEnd::Completed) << qPrintable(run.plot.failure);
    ASSERT_EQ(run.targets, 3);
    const QImage& kept = window->Picture1->Picture();
    if (const QString out = qEnvironmentVariable("VLT_SCREENSHOTS"); !out.isEmpty())
        kept.save(out + QStringLiteral("/bestSitesRidge.png"));

    std::vector<std::vector<std::vector<bool>>> sheds;
    for (const int t : kTargets) sheds.push_back(viewshed(t));
    int compared = 0, agreed = 0, west = 0, east = 0;
    for (int r = 0; r < kSide / kBlock; ++r)
        for (int c = 0; c < kSide / kBlock; ++c) {
            const int x = c * kBlock + 5, y = r * kBlock + 5;
            const QRgb p = kept.pixel(x, y);
            // On the ridge's flanks the two sample the crest differently.
            if (std::abs(x - ridgeX) <= 12) continue;
            bool all = true;
            for (const auto& seen : sheds) all = all && seen[std::size_t(kSide - 1 - y)][std::size_t(x)];
            const bool reachesAll = p == rendertest::TestRgb(11);
            ++compared;
            agreed += reachesAll == all ? 1 : 0;
            EXPECT_EQ(reachesAll, all) << "block " << c << ", " << r;
            // East of the ridge the count asks for colour 1, no target reached, which the
            // comparison above does not tell from one or two targets.
            if (x < ridgeX) west += reachesAll ? 1 : 0;
            else east += p == rendertest::TestRgb(1) ? 1 : 0;
        }
    std::printf("%d blocks compared with gdal_viewshed, %d agree; %d west reach all, %d east reach none\n", compared,
                agreed, west, east);
    // The band skipped around the ridge holds two or three of the 20 block columns, so 340 or 360
    // blocks are compared.
    EXPECT_GT(compared, 300);
    // Without these lower limits two results that are false everywhere would agree and pass. More
    // than 180 takes at least ten columns of 20 blocks west of the ridge.
    EXPECT_GT(west, 180);
    EXPECT_GT(east, 80);
}

} // namespace
