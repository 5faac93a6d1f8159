// The SRTM layer of map extraction on tiles written by GDAL.
#include "SrtmFixture.h"

#include "core/TaskControl.h"
#include "core/TaskControlForTests.h"
#include "internet/ZipExtraction.h"
#include "terrain/MapExtraction.h"
#include "terrain/MapNeighbours.h"
#include "terrain/SrtmLayer.h"
#include "terrain/SrtmTiles.h"
#include "tests/terrain/ElevationTiles.h"
#include "terrain/RawCellReaders.h"

#include <QFile>

using namespace terrain;
using namespace terraintest;

namespace {

// A plane over the whole test area, exactly representable at 3 arc-second
// posts: rising 1 m per post eastward and 2 m per post southward.
double plane(double lat, double lon) { return 1000 + (lon + 75) * 1200 + 2 * (46 - lat) * 1200; }

PostFunction planeTile(int tileLat, int tileLon, int intervals = kSrtm3Intervals) {
    return [=](int c, int r) {
        return int(std::lround(plane(tileLat + 1 - double(r) / intervals, tileLon + double(c) / intervals)));
    };
}

class SrtmLayerTest : public SrtmTest {
protected:
    // Every cell of the current grid equals the plane at its position.
    void expectPlaneEverywhere(double (*expected)(double, double) = plane) {
        const auto& g = state().elevationGrid.raw(terrain::RawCellReaders::Key());
        int wrong = 0;
        for (int y = 0; y < g.rows(); ++y)
            for (int x = 0; x < g.columns(); ++x) {
                double lon = 0, lat = 0;
                cellPosition(x, y, lon, lat);
                const double want = expected(lat, lon);
                if (std::abs(g(x, y) - want) > 0.5 + 1e-6 && wrong++ < 5)
                    ADD_FAILURE() << "cell (" << x << ", " << y << ") = " << g(x, y) << ", plane " << want;
            }
        EXPECT_EQ(wrong, 0);
    }
    QString tile(int lat, int lon, const QString& folder, int intervals = kSrtm3Intervals) {
        return GdalSrtmTile(folder, lat, lon, intervals, planeTile(lat, lon, intervals));
    }
};

// Tile data land at their exact grid positions: every cell of a map inside
// one tile is the plane at that cell, to the metre.
TEST_F(SrtmLayerTest, CellsTakeTheTileValueAtTheirExactPosition) {
    ASSERT_FALSE(tile(45, -74, layer.path()).isEmpty());
    makeMap(45.43, -73.61, 37.0, 53, 41);
    ASSERT_TRUE(ExtractSrtm(layer.path()));
    expectPlaneEverywhere();
    EXPECT_EQ(taskState().TileCount, 1);
    EXPECT_TRUE(messages->messages().empty());
    EXPECT_FALSE(TaskGoesOn());   // the layer ends its task
}

// A map over the corner of four tiles: each tile lands where it belongs, and
// the cells along the tile edges are filled.
TEST_F(SrtmLayerTest, FourTilesMeetWithoutSeams) {
    for (int lat : {44, 45})
        for (int lon : {-75, -74}) ASSERT_FALSE(tile(lat, lon, layer.path()).isEmpty());
    makeMap(45.0, -74.0, kmForDegrees(1.0), 72, 101);
    ASSERT_TRUE(ExtractSrtm(layer.path()));
    EXPECT_EQ(taskState().TileCount, 4);
    expectPlaneEverywhere();
    EXPECT_TRUE(messages->messages().empty());
}

// A plane exactly representable at 1 arc-second posts.
double fineplane(double lat, double lon) { return 1000 + (lon + 74) * 3600 + (46 - lat) * 3600; }

TEST_F(SrtmLayerTest, OneArcSecondTile) {
    ASSERT_FALSE(GdalSrtmTile(layer.path(), 45, -74, kSrtm1Intervals, [](int c, int r) { return 1000 + c + r; })
                     .isEmpty());
    ASSERT_EQ(QFileInfo(layer.filePath("N45W074.hgt")).size(), 3601 * 3601 * 2);
    makeMap(45.6, -73.3, 11.0, 30, 30);
    ASSERT_TRUE(ExtractSrtm(layer.path()));
    expectPlaneEverywhere(fineplane);
}

// Cells next to a void post keep what a lower layer (here the preset 7777)
// gave them; a post of -999 is data.
TEST_F(SrtmLayerTest, VoidsLeaveCellsAloneAndMinus999IsData) {
    const PostFunction base = planeTile(45, -74);
    ASSERT_FALSE(GdalSrtmTile(layer.path(), 45, -74, kSrtm3Intervals, [&](int c, int r) {
                     if (c >= 600 && c < 700 && r >= 500 && r < 600) return int(kSrtmVoid);
                     if (c >= 100 && c < 300 && r >= 100 && r < 300) return -999;
                     return base(c, r);
                 }).isEmpty());
    makeMap(45.5, -73.5, kmForDegrees(0.9), 61, 91);
    state().elevationGrid.raw(terrain::RawCellReaders::Key()).fill(7777);
    ASSERT_TRUE(ExtractSrtm(layer.path()));
    const auto& g = state().elevationGrid.raw(terrain::RawCellReaders::Key());
    int voidCells = 0, minusCells = 0;
    for (int y = 0; y < g.rows(); ++y)
        for (int x = 0; x < g.columns(); ++x) {
            double lon = 0, lat = 0;
            cellPosition(x, y, lon, lat);
            const double c = (lon + 74) * 1200, r = (46 - lat) * 1200;
            if (c > 601 && c < 698 && r > 501 && r < 598) {
                EXPECT_EQ(g(x, y), 7777) << x << "," << y;
                ++voidCells;
            } else if (c > 101 && c < 298 && r > 101 && r < 298) {
                EXPECT_EQ(g(x, y), -999) << x << "," << y;
                ++minusCells;
            } else if (!(c > 99 && c < 301 && r > 99 && r < 301) && !(c > 599 && c < 701 && r > 499 && r < 601)) {
                EXPECT_LE(std::abs(g(x, y) - plane(lat, lon)), 0.5 + 1e-6) << x << "," << y;
            }
        }
    EXPECT_GT(voidCells, 0);
    EXPECT_GT(minusCells, 0);
}

// Sub-tiles are read after the whole tile and replace it in their ninth.
TEST_F(SrtmLayerTest, SubTileOverwritesItsNinth) {
    ASSERT_FALSE(tile(45, -74, layer.path()).isEmpty());
    ASSERT_TRUE(WriteHgt(layer.filePath("N45W074T34.hgt"), kSrtm3Intervals, [](int, int) { return 4321; }));
    makeMap(45.5, -73.5, kmForDegrees(0.9), 61, 91);
    ASSERT_TRUE(ExtractSrtm(layer.path()));
    const auto& g = state().elevationGrid.raw(terrain::RawCellReaders::Key());
    int inNinth = 0;
    for (int y = 0; y < g.rows(); ++y)
        for (int x = 0; x < g.columns(); ++x) {
            double lon = 0, lat = 0;
            cellPosition(x, y, lon, lat);
            const bool inside = lat >= 45 + 2 / 9.0 && lat <= 45 + 3 / 9.0 && lon >= -74 + 3 / 9.0 && lon <= -74 + 4 / 9.0;
            if (inside) {
                EXPECT_EQ(g(x, y), 4321) << x << "," << y;
                ++inNinth;
            } else {
                EXPECT_LE(std::abs(g(x, y) - plane(lat, lon)), 0.5 + 1e-6) << x << "," << y;
            }
        }
    EXPECT_GT(inNinth, 0);
}

// The layer's sub-folder "srtm" is searched when it holds files, and tiles
// may sit in a sub-folder named by their latitude part; letter case aside.
TEST_F(SrtmLayerTest, TilesAreFoundInTheSrtmSubFolderWhateverTheLetterCase) {
    QDir(layer.path()).mkpath("SRTM/n45");
    testsupport::WriteFile(layer.filePath("SRTM/readme.txt"), "tiles");
    const QString made = tile(45, -74, layer.filePath("SRTM/n45"));
    ASSERT_FALSE(made.isEmpty());
    ASSERT_TRUE(QFile::rename(made, layer.filePath("SRTM/n45/n45w074.HGT")));
    makeMap(45.43, -73.61, 37.0, 53, 41);
    ASSERT_TRUE(ExtractSrtm(layer.path()));
    expectPlaneEverywhere();
    EXPECT_TRUE(messages->messages().empty());
}

// "srtm" without files of its own is not where tiles are looked for.
TEST_F(SrtmLayerTest, EmptySrtmSubFolderIsPassedOver) {
    QDir(layer.path()).mkpath("srtm/N45");
    ASSERT_FALSE(tile(45, -74, layer.filePath("srtm/N45")).isEmpty());
    makeMap(45.43, -73.61, 37.0, 53, 41);
    ASSERT_TRUE(ExtractSrtm(layer.path()));
    EXPECT_EQ(messages->messages().size(), 1u);
}

// A tile file too short for its grid is read not at all, and the user is
// told which file and why.
TEST_F(SrtmLayerTest, ShortTileFileIsReported) {
    testsupport::WriteFile(layer.filePath("N45W074.hgt"), QByteArray(2'000'000, '\0'));
    makeMap(45.5, -73.5, 20.0, 20, 20);
    state().elevationGrid.raw(terrain::RawCellReaders::Key()).fill(55);
    ASSERT_TRUE(ExtractSrtm(layer.path()));
    for (std::int16_t v : state().elevationGrid.raw(terrain::RawCellReaders::Key()).cells()) ASSERT_EQ(v, 55);
    ASSERT_EQ(messages->messages().size(), 1u);
    const QString text = messages->messages()[0].text;
    EXPECT_TRUE(text.startsWith("SRTM file not found.\n")) << text.toStdString();
    EXPECT_TRUE(text.contains(layer.filePath("N45W074.hgt") + ": 2000000 bytes")) << text.toStdString();
    EXPECT_EQ(messages->messages()[0].style, MsgStyle::Exclamation | MsgStyle::AbortRetryIgnore);
}

TEST_F(SrtmLayerTest, TileCountOfAMapOverFourTiles) {
    state().elevationSources.IGNMIS = true;
    makeMap(45.0, -74.0, kmForDegrees(1.0), 72, 101);
    EXPECT_TRUE(ExtractSrtm(layer.path()));
    EXPECT_EQ(taskState().TileCount, 4);
    EXPECT_EQ(taskState().TilesDone, 4);
    EXPECT_TRUE(messages->messages().empty());
}

TEST_F(SrtmLayerTest, TilesNorthOf89AreNeverRequested) {
    makeMap(89.9, 10.0, 50.0, 3, 41);
    ASSERT_TRUE(ExtractSrtm(layer.path()));
    const auto& k = state().mapCorners;
    ASSERT_GT(k.lat1, 90.f);
    const int columns = int(std::floor(k.lon2)) - int(std::floor(k.lon1)) + 1;
    EXPECT_EQ(taskState().TileCount, columns);
    ASSERT_EQ(messages->messages().size(), std::size_t(columns));
    for (const auto& m : messages->messages()) EXPECT_TRUE(m.text.contains("N89")) << m.text.toStdString();
}

// Missing tiles: the question names each; Ignore skips it, IGNMIS asks nothing.
TEST_F(SrtmLayerTest, MissingTilesAreAskedAboutOneByOne) {
    ASSERT_FALSE(tile(45, -74, layer.path()).isEmpty());
    ASSERT_FALSE(tile(44, -75, layer.path()).isEmpty());
    makeMap(45.0, -74.0, kmForDegrees(1.0), 72, 101);
    ASSERT_TRUE(ExtractSrtm(layer.path()));
    ASSERT_EQ(messages->messages().size(), 2u);
    EXPECT_TRUE(messages->messages()[0].text.contains(LayerFolderPath(layer.path()) + "N44W074"));
    EXPECT_TRUE(messages->messages()[1].text.contains(LayerFolderPath(layer.path()) + "N45W075"));
    EXPECT_EQ(taskState().TilesDone, 4);
}

TEST_F(SrtmLayerTest, AbortStopsTheExtraction) {
    messages->setAnswer(MsgResult::Abort);
    makeMap(45.5, -73.5, 20.0, 20, 20);
    EXPECT_FALSE(ExtractSrtm(layer.path()));
    EXPECT_FALSE(TaskGoesOn());
    EXPECT_EQ(messages->messages().size(), 1u);
}

// Stop while a tile is being looked for ends the layer with false, without
// a question.
TEST_F(SrtmLayerTest, StopEndsTheLayer) {
    ASSERT_FALSE(tile(45, -74, layer.path()).isEmpty());
    makeMap(45.43, -73.61, 37.0, 53, 41);
    state().elevationGrid.raw(terrain::RawCellReaders::Key()).fill(9);
    const auto stopper = QObject::connect(&TaskNotifier::instance(), &TaskNotifier::statusTextChanged,
                                          [](const QString& text) {
                                              if (text.endsWith(" 1/1")) SetTaskCodeForTests(0);   // the user's Stop
                                          });
    EXPECT_FALSE(ExtractSrtm(layer.path()));
    QObject::disconnect(stopper);
    EXPECT_FALSE(TaskGoesOn());
    EXPECT_TRUE(messages->messages().empty());
    for (std::int16_t v : state().elevationGrid.raw(terrain::RawCellReaders::Key()).cells()) ASSERT_EQ(v, 9);
}

TEST_F(SrtmLayerTest, RetryAfterCopyingTheTileReadsIt) {
    QTemporaryDir elsewhere;
    const QString made = tile(45, -74, elsewhere.path());
    ASSERT_FALSE(made.isEmpty());
    int asked = 0;
    messages->setAnswerFunction([&](const QString&, int) {
        if (++asked == 1) {
            QFile::copy(made, layer.filePath("N45W074.hgt"));
            return MsgResult::Retry;
        }
        return MsgResult::Ignore;
    });
    makeMap(45.43, -73.61, 37.0, 53, 41);
    ASSERT_TRUE(ExtractSrtm(layer.path()));
    EXPECT_EQ(asked, 1);
    expectPlaneEverywhere();
}

// A zipped tile in the layer folder is unpacked into a folder of our own,
// read, and nothing is left in the temporary folder.
TEST_F(SrtmLayerTest, ZippedTileInTheLayerIsRead) {
    QTemporaryDir work;
    ASSERT_FALSE(tile(45, -74, work.path()).isEmpty());
    ASSERT_EQ(testsupport::RunProgram("zip", {"-j", "-q", layer.filePath("N45W074.hgt.zip"), work.filePath("N45W074.hgt")}), 0);
    makeMap(45.43, -73.61, 37.0, 53, 41);
    ASSERT_TRUE(ExtractSrtm(layer.path()));
    expectPlaneEverywhere();
    EXPECT_TRUE(messages->messages().empty());
    EXPECT_TRUE(tempLeftovers().isEmpty()) << tempLeftovers().join(' ').toStdString();
}

// A zip without the tile is not a tile: the user is asked, and told why.
TEST_F(SrtmLayerTest, ZipWithoutTheTileIsAMissingTile) {
    QTemporaryDir work;
    ASSERT_FALSE(tile(46, -74, work.path()).isEmpty());
    ASSERT_EQ(testsupport::RunProgram("zip", {"-j", "-q", layer.filePath("N45W074.hgt.zip"), work.filePath("N46W074.hgt")}), 0);
    makeMap(45.5, -73.5, 20.0, 20, 20);
    ASSERT_TRUE(ExtractSrtm(layer.path()));
    ASSERT_EQ(messages->messages().size(), 1u);
    EXPECT_TRUE(messages->messages()[0].text.contains("holds no tile N45W074")) << messages->messages()[0].text.toStdString();
    EXPECT_TRUE(tempLeftovers().isEmpty());
}

// A tile zipped with AES by 7-Zip (an archive that keeps no CRC) is read
// with its password, asked once.
TEST_F(SrtmLayerTest, AesZippedTileOf7ZipIsReadWithItsPassword) {
    REQUIRE_TOOL("7z");
    QTemporaryDir work;
    ASSERT_FALSE(tile(45, -74, work.path()).isEmpty());
    QByteArray output;
    ASSERT_EQ(testsupport::RunProgram("7z", {"a", "-tzip", "-bd", "-mem=AES256", "-pPASS",
                                             layer.filePath("N45W074.hgt.zip"), work.filePath("N45W074.hgt")},
                                      &output),
              0)
        << output.toStdString();
    int asked = 0;
    internet::SetUnzipPasswordPrompt([&](const QString&, bool) -> std::optional<QString> {
        ++asked;
        return QString("PASS");
    });
    makeMap(45.43, -73.61, 37.0, 53, 41);
    const bool extracted = ExtractSrtm(layer.path());
    internet::SetUnzipPasswordPrompt({});
    internet::UnzipPasswordRefused() = false;
    ASSERT_TRUE(extracted);
    EXPECT_EQ(asked, 1);
    expectPlaneEverywhere();
    EXPECT_TRUE(messages->messages().empty());
    EXPECT_TRUE(tempLeftovers().isEmpty()) << tempLeftovers().join(' ').toStdString();
}

// A tile's archive whose tile entry is larger than any tile: refused
// before anything is written, the tile named as missing with the reason,
// the map as it was. Its other entries are never unpacked.
TEST_F(SrtmLayerTest, ATileArchiveLargerThanAnyTileWritesNothing) {
    ASSERT_TRUE(ZipOfZeros(layer.filePath("N45W074.hgt.zip"),
                           {{"N45W074.hgt", 31'000'000}, {"extra1.bin", 31'000'000}, {"extra2.bin", 31'000'000}}));
    makeMap(45.5, -73.5, 20.0, 20, 20);
    state().elevationGrid.raw(terrain::RawCellReaders::Key()).fill(55);
    ASSERT_TRUE(ExtractSrtm(layer.path()));
    for (std::int16_t v : state().elevationGrid.raw(terrain::RawCellReaders::Key()).cells()) ASSERT_EQ(v, 55);
    ASSERT_EQ(messages->messages().size(), 1u);
    const QString text = messages->messages()[0].text;
    EXPECT_TRUE(text.contains(layer.filePath("N45W074.hgt.zip") + ": N45W074.hgt: declares 31000000 bytes"))
        << text.toStdString();
    EXPECT_TRUE(tempLeftovers().isEmpty()) << tempLeftovers().join(' ').toStdString();
}

// A file far larger than any tile is no tile: read as one it would give a
// map of 0 m. It is named with its size, and the map stays as it was.
TEST_F(SrtmLayerTest, AFileLargerThanAnyTileIsNamed) {
    QFile big(layer.filePath("N45W074.hgt"));
    ASSERT_TRUE(big.open(QIODevice::WriteOnly) && big.resize(500'000'000));   // sparse: costs no disk
    big.close();
    makeMap(45.5, -73.5, 20.0, 20, 20);
    state().elevationGrid.raw(terrain::RawCellReaders::Key()).fill(55);
    ASSERT_TRUE(ExtractSrtm(layer.path()));
    for (std::int16_t v : state().elevationGrid.raw(terrain::RawCellReaders::Key()).cells()) ASSERT_EQ(v, 55);
    ASSERT_EQ(messages->messages().size(), 1u);
    const QString text = messages->messages()[0].text;
    EXPECT_TRUE(text.contains(layer.filePath("N45W074.hgt") + ": 500000000 bytes is not the size of an SRTM tile"))
        << text.toStdString();
}

TEST_F(SrtmLayerTest, DamagedZipIsReportedAsSuch) {
    testsupport::WriteFile(layer.filePath("N45W074.hgt.zip"), "PK\x03\x04 this archive ends here");
    makeMap(45.5, -73.5, 20.0, 20, 20);
    ASSERT_TRUE(ExtractSrtm(layer.path()));
    ASSERT_EQ(messages->messages().size(), 1u);
    const QString text = messages->messages()[0].text;
    EXPECT_TRUE(text.contains(layer.filePath("N45W074.hgt.zip") + ": ")) << text.toStdString();
    EXPECT_FALSE(text.contains("UNZIP32")) << text.toStdString();
}

// Kept tiles in the local SRTM folder are used.
TEST_F(SrtmLayerTest, LocalFolderTileIsUsed) {
    ASSERT_FALSE(tile(45, -74, local.path()).isEmpty());
    makeMap(45.43, -73.61, 37.0, 53, 41);
    ASSERT_TRUE(ExtractSrtm(layer.path()));
    expectPlaneEverywhere();
    EXPECT_TRUE(messages->messages().empty());
}

TEST(SrtmTileNames, SouthWestCornerWithLongitudeBroughtIntoRange) {
    EXPECT_EQ(SrtmTileName(45, -74), QStringLiteral("N45W074"));
    EXPECT_EQ(SrtmTileName(-1, 0), QStringLiteral("S01E000"));
    EXPECT_EQ(SrtmTileName(0, 179), QStringLiteral("N00E179"));
    EXPECT_EQ(SrtmTileName(10, 181), QStringLiteral("N10W179"));
    EXPECT_EQ(SrtmTileName(10, -181), QStringLiteral("N10E179"));
    EXPECT_EQ(SrtmTileName(10, 180), QStringLiteral("N10W180"));
    EXPECT_EQ(SrtmSubTileName("N45W074", 3, 4), QStringLiteral("N45W074T34"));
}

TEST(HgtSizes, PostsFollowFromTheFileSize) {
    EXPECT_EQ(HgtIntervals(1201 * 1201 * 2), 1200);
    EXPECT_EQ(HgtIntervals(3601 * 3601 * 2), 3600);
    QString why;
    EXPECT_EQ(HgtIntervals(2'000'000, &why), 0);
    EXPECT_TRUE(why.contains("2000000")) << why.toStdString();
    EXPECT_EQ(HgtIntervals(5'000'000), 0);
    // The largest size a 1 arc-second tile is taken at, and the first that is no tile.
    EXPECT_EQ(HgtIntervals(29'999'999), 3600);
    EXPECT_EQ(HgtIntervals(30'000'000, &why), 0);
    EXPECT_TRUE(why.contains("30000000 bytes is not the size of an SRTM tile")) << why.toStdString();
}

// The files an archive of a tile may unpack: the tile and its sub-tiles.
TEST(SrtmTileFiles, TheTileAndItsSubTilesWhateverTheLetterCase) {
    const struct {
        const char* name;
        bool ofTile;
    } cases[] = {{"N45W074.hgt", true},     {"n45w074.HGT", true},     {"N45W074T34.hgt", true},
                 {"N45W074t99.hgt", true},  {"N45W074T11.hgt", true},  {"N45W074T04.hgt", false},
                 {"N45W074T3.hgt", false},  {"N45W074T345.hgt", false}, {"N45W073.hgt", false},
                 {"N45W074.hgt.bak", false}, {"N45W074.txt", false},   {"xN45W074.hgt", false},
                 {"N45W074X34.hgt", false}};
    for (const auto& c : cases) EXPECT_EQ(IsFileOfSrtmTile(c.name, "N45W074"), c.ofTile) << c.name;
}

} // namespace

namespace {

// The whole road: map extraction with an SRTM layer builds the map from the
// tiles and computes its statistics over them.
TEST_F(SrtmLayerTest, MapExtractionReadsTheSrtmLayer) {
    ASSERT_FALSE(tile(45, -74, layer.path()).isEmpty());
    neighbours() = MapNeighbours{};
    PendingMapHeader& p = state().pendingMapHeader;
    static_cast<MapHeader&>(p) = DefaultMapHeader();
    p.lat = 45.43f;
    p.lon = -73.61f;
    p.size = 37.0f;
    ElevationSources& src = state().elevationSources;
    src.DATASOURCE = {SourceType::Srtm, SourceType::None, SourceType::None, SourceType::None, SourceType::None};
    src.DRV[0] = layer.path();
    src.mapNoData = -20;
    ASSERT_EQ(ExtractMap(53, 41).status, ExtractionStatus::Completed);
    expectPlaneEverywhere();
    const auto cells = state().elevationGrid.raw(terrain::RawCellReaders::Key()).cells();
    EXPECT_FLOAT_EQ(state().mapHeader.hmin, *std::min_element(cells.begin(), cells.end()));
    EXPECT_FLOAT_EQ(state().mapHeader.hmax, *std::max_element(cells.begin(), cells.end()));
    EXPECT_TRUE(messages->messages().empty());
    EXPECT_FALSE(TaskGoesOn());
}

} // namespace
