// The land-cover readers against GDAL reading the same files through VRTs
// of the same geometry: point queries, blocks, and the map's land-cover grid.
#include "LandCoverFixture.h"

#include "terrain/LandCoverLoader.h"
#include "terrain/MapGeometry.h"
#include "terrain/RawCellReaders.h"

#include <QFile>

#include <cmath>

using namespace terrain;
using namespace terraintest;

namespace {

// Compares the land-cover readers with gdallocationinfo on the same bytes: at single points, in
// one-degree colour blocks and over a whole map. A test first sets LandCoverFile, either to a
// pattern of one-degree tiles or to the global .img grid, and that setting decides which data is
// read. GetLandCover, ReadLandCoverBlock or LoadLandCover then runs, and the expected classes come
// from gdalClasses on the matching VRT. Further tests cover missing, short and oddly named files,
// a map with land cover off, and when a refresh loads again.
struct TileNameCase {
    float lat, lon;
    const char* name;
};

TEST(LandCoverTileName, NamesTheSouthWestCorner) {
    for (const TileNameCase c : {TileNameCase{45.3f, -73.2f, "N45W074.lcv"}, {-0.5f, 10.9f, "S01E010.lcv"},
                                 {12.0f, 180.2f, "N12W180.lcv"}, {0.0f, 0.0f, "N00E000.lcv"},
                                 {-89.5f, -180.5f, "S90E179.lcv"}})
        EXPECT_EQ(LandCoverTileName(c.lat, c.lon), QString::fromLatin1(c.name)) << c.lat << " " << c.lon;
}

// Inherits SetUpTestSuite, so the tiles and the grid are written when this suite starts and
// deleted when it ends; LandCoverLoadTest does the same for itself.
class LandCoverFilesTest : public LandCoverTest {};

TEST_F(LandCoverFilesTest, TilePointsEqualGdal) {
    programSettings().landCover.LandCoverFile = tilesPattern();
    // Several points lie close to the tile's edges, where a slip of one cell would show. With
    // cells of 1/3600 degree, -73.0001 is 0.9999 * 3600 = 3599.64 cells from the west edge, so it
    // falls in column 3599.
    const std::vector<LonLat> points{{-73.5, 45.5},      {-73.99991, 45.00004}, {-73.0001, 45.9999},
                                     {-73.123456, 45.654321}, {-73.7777, 45.2222}, {-73.00001, 45.00001}};
    const std::vector<int> gdal = gdalClasses(tileVrt(45, -74), points);
    // gdalClasses returns an empty list when gdallocationinfo cannot be started; the loop below
    // would then read past its end.
    ASSERT_EQ(gdal.size(), points.size());
    for (std::size_t i = 0; i < points.size(); ++i)
        EXPECT_EQ(int(GetLandCover(float(points[i].lat), float(points[i].lon))), gdal[i])
            << points[i].lon << " " << points[i].lat;
    // A point query replaces the pattern in the setting by the tile it found. Reading a block or
    // loading a map puts the pattern back, as later tests check.
    EXPECT_EQ(programSettings().landCover.LandCoverFile, tilesFolder() + "/N45W074.lcv");
}

TEST_F(LandCoverFilesTest, MissingTileAnswersNoClass) {
    programSettings().landCover.LandCoverFile = tilesPattern();
    // No tile was made for this square. The query after it shows that a miss does not spoil the
    // next answer, and a miss is not reported.
    EXPECT_EQ(GetLandCover(10.5f, 10.5f), kNoLandCoverClass);
    EXPECT_EQ(GetLandCover(45.5f, -73.5f), gdalClasses(tileVrt(45, -74), {{-73.5, 45.5}})[0]);
    EXPECT_TRUE(messages->messages().empty());
}

TEST_F(LandCoverFilesTest, GlobalGridPointsEqualGdal) {
    programSettings().landCover.LandCoverFile = gridFile();
    // Takes up the grid's geometry from the file name before any point is asked for.
    ASSERT_TRUE(SetLandCoverGrid());
    EXPECT_EQ(landCoverGeometry().rows, kLandCoverGridRows);
    // Includes the grid's first corner and points just inside 180 degrees on both sides, where a
    // wrong column would land on the far side of the earth.
    const std::vector<LonLat> points{{-180, 90},        {0, 45},          {-73.5, 45.5},   {-74.31, 44.02},
                                     {179.999, 10.5},   {-179.999, 10.01}, {-73.99, 45.99}, {12.3, 10.7}};
    const std::vector<int> gdal = gdalClasses(s_data->filePath("grid/UMD1km_L.vrt"), points);
    for (std::size_t i = 0; i < points.size(); ++i)
        EXPECT_EQ(int(GetLandCover(float(points[i].lat), float(points[i].lon))), gdal[i])
            << points[i].lon << " " << points[i].lat;
    // A longitude beyond 180 is the same place as 360 degrees less.
    EXPECT_EQ(GetLandCover(45.5f, 286.5f), GetLandCover(45.5f, -73.5f));
}

// Any letter case of "img" is the global grid.
TEST_F(LandCoverFilesTest, GridNameInAnyCase) {
    // A link gives the same grid an upper-case name without copying the file.
    const QString upper = dir.filePath("WORLD.IMG");
    ASSERT_TRUE(QFile::link(gridFile(), upper));
    programSettings().landCover.LandCoverFile = upper;
    EXPECT_TRUE(SetLandCoverGrid());
    EXPECT_EQ(landCoverGeometry().columns, kLandCoverGridColumns);
    EXPECT_EQ(GetLandCover(45.5f, -73.5f), gdalClasses(s_data->filePath("grid/UMD1km_L.vrt"), {{-73.5, 45.5}})[0]);
}

TEST_F(LandCoverFilesTest, ShortTileIsToldOnceAndAnswersNoClass) {
    ASSERT_EQ(makeFiles({local.path(), "tile", "45", "-74", "--short"}), 0);
    programSettings().landCover.LandCoverFile = local.path() + "/*.lcv";
    EXPECT_EQ(GetLandCover(45.5f, -73.5f), kNoLandCoverClass);
    // Closing the file makes the second query open the short tile again, so the single message
    // below shows that the problem is remembered beyond one opening. The fixture's SetUp clears
    // that memory for each test.
    CloseElevationReaderFile(ReaderSlot::LandCover);
    EXPECT_EQ(GetLandCover(45.6f, -73.6f), kNoLandCoverClass);
    ASSERT_EQ(messages->messages().size(), 1u);
    EXPECT_TRUE(messages->messages()[0].text.contains(local.path() + "/N45W074.lcv"))
        << messages->messages()[0].text.toStdString();
    EXPECT_TRUE(messages->messages()[0].text.contains("shorter"));
    // The block reader has to refuse the short tile too.
    LandCoverBlock block;
    EXPECT_FALSE(ReadLandCoverBlock(block, 45, -74));
}

TEST_F(LandCoverFilesTest, NameThatIsNoTileNameIsTold) {
    const QString odd = dir.filePath("forest.lcv");
    // The file exists and can be read, so it is the name, which gives no south-west corner, that
    // causes the refusal.
    testsupport::WriteFile(odd, QByteArray(16, '\1'));
    programSettings().landCover.LandCoverFile = odd;
    EXPECT_FALSE(SetLandCoverGrid());
    ASSERT_EQ(messages->messages().size(), 1u);
    EXPECT_TRUE(messages->messages()[0].text.contains(odd));
    // A pattern that matches nothing is refused as well.
    programSettings().landCover.LandCoverFile = dir.filePath("nothing/*.lcv");
    EXPECT_FALSE(SetLandCoverGrid());
}

TEST_F(LandCoverFilesTest, TileBlockHoldsTheClassColours) {
    programSettings().landCover.LandCoverFile = tilesPattern();
    LandCoverBlock block;
    ASSERT_TRUE(ReadLandCoverBlock(block, 45, -74));
    ASSERT_EQ(block.side, kLandCoverTileSide);
    EXPECT_EQ(programSettings().landCover.LandCoverFile, tilesPattern());   // restored
    const std::vector<std::pair<int, int>> cells{{0, 0}, {3600, 3600}, {1234, 2345}, {3600, 0}};
    std::vector<LonLat> points;
    // Centres of the cells: columns run east from 74 W and rows run south from 46 N. Cell 0,0 is
    // at -73.99986, 45.99986; column 3600 has its centre at -72.99986, just past the degree.
    for (const auto& [c, r] : cells) points.push_back({-74 + (c + 0.5) / 3600.0, 46 - (r + 0.5) / 3600.0});
    const std::vector<int> gdal = gdalClasses(tileVrt(45, -74), points);
    for (std::size_t i = 0; i < cells.size(); ++i) {
        // gdalClasses gives -1 where GDAL has no value; the block must show the colour of class 15
        // there.
        const int expected = gdal[i] < 0 ? 15 : gdal[i];
        // The block holds each colour after SwapRedBlueBytes, not as GetLandCoverColor returns it.
        EXPECT_EQ(block.at(cells[i].first, cells[i].second),
                  SwapRedBlueBytes(std::uint32_t(GetLandCoverColor(std::uint8_t(expected)))))
            << cells[i].first << "," << cells[i].second;
    }
    EXPECT_FALSE(ReadLandCoverBlock(block, 10, 10));   // no such tile
}

// At 179 E the square's last column is the grid's first column of the same
// row: the grid wraps around the earth.
TEST_F(LandCoverFilesTest, GridBlockAtTheDateLineWrapsWithinTheRow) {
    programSettings().landCover.LandCoverFile = gridFile();
    LandCoverBlock block;
    ASSERT_TRUE(ReadLandCoverBlock(block, 10, 179));
    // 120 cells to the degree plus one column and one row shared with the neighbouring squares.
    ASSERT_EQ(block.side, 121);
    QFile grid(gridFile());
    ASSERT_TRUE(grid.open(QIODevice::ReadOnly));
    for (int r : {0, 60, 120}) {
        // Rows count down from 90 N, and the square's north edge is 11 N, so its first row is 79 *
        // 120 = 9480. With one byte to a cell, the row times the column count is the file offset.
        const qint64 row = (90 - 11) * 120 + r;
        ASSERT_TRUE(grid.seek(row * kLandCoverGridColumns));
        char first = 0, last = 0;
        grid.getChar(&first);
        // The last cell of the row, just west of 180. Reading one byte further would give the
        // first cell of the next row, which is the mistake the check on column 120 would catch.
        ASSERT_TRUE(grid.seek(row * kLandCoverGridColumns + kLandCoverGridColumns - 1));
        grid.getChar(&last);
        EXPECT_EQ(block.at(120, r), SwapRedBlueBytes(std::uint32_t(GetLandCoverColor(std::uint8_t(first))))) << r;
        EXPECT_EQ(block.at(119, r), SwapRedBlueBytes(std::uint32_t(GetLandCoverColor(std::uint8_t(last))))) << r;
    }
    // The southernmost degree has no row below it.
    EXPECT_FALSE(ReadLandCoverBlock(block, -90, 0));
}

// Adds the comparison of a loaded map with GDAL, point by point, for maps that may span several
// tiles.
class LandCoverLoadTest : public LandCoverTest {
protected:
    // Each grid point's class as GDAL reads it from the tile holding it; 15
    // where no tile is.
    std::vector<int> gdalGrid() {
        const auto& g = state().elevationGrid.raw(terrain::RawCellReaders::Key());
        std::map<std::pair<int, int>, std::vector<std::size_t>> byTile;
        std::vector<LonLat> points;
        for (int y = 0; y < g.rows(); ++y)
            for (int x = 0; x < g.columns(); ++x) {
                double lon = 0, lat = 0;
                cellPosition(x, y, lon, lat);
                // The key is the tile's south-west corner: 45.3, -73.2 goes to 45, -74. Grouping
                // lets one gdallocationinfo run answer all the points of a tile, and the stored
                // indexes lead its answers back to their places.
                byTile[{int(std::floor(lat)), int(std::floor(lon))}].push_back(points.size());
                points.push_back({lon, lat});
            }
        std::vector<int> out(points.size(), 15);
        for (const auto& [tile, indexes] : byTile) {
            const QString vrt = tileVrt(tile.first, tile.second);
            if (!QFile::exists(vrt)) continue;
            std::vector<LonLat> these;
            for (std::size_t i : indexes) these.push_back(points[i]);
            const std::vector<int> classes = gdalClasses(vrt, these);
            // The answers come in the order the points were asked, so answer k belongs to the k-th
            // index of this tile.
            for (std::size_t k = 0; k < indexes.size(); ++k) out[indexes[k]] = classes[k];
        }
        return out;
    }
    // Both sides go row by row from the same elevation grid, so one running index i pairs them.
    // The sizes are compared first, because the loop indexes the land-cover grid by the elevation
    // grid's shape.
    void expectGridEqualsGdal() {
        const std::vector<int> expected = gdalGrid();
        const auto& lc = state().landCoverGrid;
        const auto& g = state().elevationGrid.raw(terrain::RawCellReaders::Key());
        ASSERT_EQ(lc.columns(), g.columns());
        ASSERT_EQ(lc.rows(), g.rows());
        std::size_t i = 0;
        for (int y = 0; y < g.rows(); ++y)
            for (int x = 0; x < g.columns(); ++x, ++i) ASSERT_EQ(int(lc(x, y)), expected[i]) << x << "," << y;
    }
};

TEST_F(LandCoverLoadTest, MapAcrossFourTilesEqualsGdal) {
    programSettings().landCover.LandCoverFile = tilesPattern();
    // The centre lies 0.02 degrees north of 45 N and 0.03 west of 74 W, so the map reaches into
    // all four tiles that meet there.
    makeMap(45.02, -74.03, kmForDegrees(0.5), 53, 47);
    LoadLandCover();
    EXPECT_EQ(LastLandCoverLoad().squares, 4);
    EXPECT_EQ(LastLandCoverLoad().squaresWithoutData, 0);
    expectGridEqualsGdal();
    EXPECT_EQ(programSettings().landCover.LandCoverFile, tilesPattern());
    EXPECT_TRUE(messages->messages().empty());
    EXPECT_FALSE(TaskGoesOn());
}

TEST_F(LandCoverLoadTest, SquareWithoutDataHoldsNoClassAndIsCounted) {
    programSettings().landCover.LandCoverFile = tilesPattern();
    makeMap(44.9, -73.02, kmForDegrees(0.4), 31, 31);   // half of it in N44W073, N45W073: no tiles
    LoadLandCover();
    EXPECT_EQ(LastLandCoverLoad().squares, 4);
    // Tiles exist west of 73 W, for latitudes 44 and 45; the two squares east of it have none.
    // That is told in the status text and not in a message.
    EXPECT_EQ(LastLandCoverLoad().squaresWithoutData, 2);
    expectGridEqualsGdal();
    EXPECT_TRUE(taskState().StatusText.contains("2 of 4 squares without data"))
        << taskState().StatusText.toStdString();
    EXPECT_TRUE(messages->messages().empty());
}

TEST_F(LandCoverLoadTest, TilesFromTheLocalFolder) {
    ASSERT_EQ(makeFiles({local.path(), "tile", "44", "-74"}), 0);
    // The pattern finds nothing, and SetUp has turned downloads off, so the tile must come from
    // the local folder. The expected classes come from the VRT in tilesFolder, made by the same
    // script for the same square.
    programSettings().landCover.LandCoverFile = dir.filePath("empty/*.lcv");
    makeMap(44.5, -73.5, kmForDegrees(0.3), 21, 21);
    LoadLandCover();
    EXPECT_EQ(LastLandCoverLoad().squaresWithoutData, 0);
    expectGridEqualsGdal();
}

TEST_F(LandCoverLoadTest, GlobalGridFillsTheMap) {
    programSettings().landCover.LandCoverFile = gridFile();
    makeMap(45.0, -74.0, kmForDegrees(0.6), 25, 29);
    LoadLandCover();
    EXPECT_EQ(LastLandCoverLoad().squaresWithoutData, 0);
    const auto& g = state().elevationGrid.raw(terrain::RawCellReaders::Key());
    // gdalGrid reads the one-degree tiles, so the expected classes are gathered here from the
    // grid's own VRT.
    std::vector<LonLat> points;
    for (int y = 0; y < g.rows(); ++y)
        for (int x = 0; x < g.columns(); ++x) {
            double lon = 0, lat = 0;
            cellPosition(x, y, lon, lat);
            points.push_back({lon, lat});
        }
    const std::vector<int> gdal = gdalClasses(s_data->filePath("grid/UMD1km_L.vrt"), points);
    std::size_t i = 0;
    for (int y = 0; y < g.rows(); ++y)
        for (int x = 0; x < g.columns(); ++x, ++i) ASSERT_EQ(int(state().landCoverGrid(x, y)), gdal[i]) << x << "," << y;
}

TEST_F(LandCoverLoadTest, LandCoverOffLeavesOneCell) {
    programSettings().landCover.LandCoverFile = tilesPattern();
    // With land cover off the grid shrinks to a single cell instead of taking the map's shape, and
    // even a forced refresh leaves it so.
    state().UseLandCover = false;
    makeMap(45.5, -73.5, 10, 21, 21);
    LoadLandCover();
    EXPECT_EQ(state().landCoverGrid.columns(), 1);
    EXPECT_EQ(state().landCoverGrid.rows(), 1);
    RefreshLandCover(true);
    EXPECT_EQ(state().landCoverGrid.columns(), 1);
}

TEST_F(LandCoverLoadTest, RefreshLoadsOnlyWhenTheShapeDiffersOrForced) {
    programSettings().landCover.LandCoverFile = tilesPattern();
    makeMap(45.5, -73.5, 10, 21, 21);
    int cleared = 0;
    // Counts the loads, since a load clears the overlays through this hook. The lambda refers to a
    // local variable, so the hook must be emptied before the test ends.
    landCoverLoaderHooks().clearMapOverlays = [&] { ++cleared; };
    // One cell against a map of 21 by 21: the shapes differ, so the first unforced refresh has to
    // load. The second finds equal shapes and leaves the count at 1; the forced one raises it to
    // 2.
    ASSERT_TRUE(state().landCoverGrid.reallocate(1, 1));
    RefreshLandCover(false);
    EXPECT_EQ(state().landCoverGrid.columns(), 21);
    RefreshLandCover(false);
    EXPECT_EQ(cleared, 1);
    RefreshLandCover(true);
    EXPECT_EQ(cleared, 2);
    landCoverLoaderHooks().clearMapOverlays = nullptr;
}

} // namespace
