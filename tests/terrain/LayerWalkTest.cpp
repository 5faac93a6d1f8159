// Which tiles the GTOPO30, DTED and GLOBE layers visit, in which order, under
// which names, and where each lands on the grid.
#include "terrain/DtedLayer.h"
#include "terrain/GlobeLayer.h"
#include "terrain/Gtopo30Layer.h"

#include <QStringList>
#include <limits>
#include <gtest/gtest.h>

using namespace terrain;

namespace {

LayerExtent extent(double west, double east, double south, double north, int columns = 101, int rows = 101) {
    LayerExtent e;
    e.west = west;
    e.east = east;
    e.south = south;
    e.north = north;
    e.columns = columns;
    e.rows = rows;
    return e;
}

// ---- GTOPO30 ----

QStringList gtopo30Names(const LayerExtent& e) {
    QStringList names;
    for (const Gtopo30Tile& t : Gtopo30TilesOf(e)) names << Gtopo30TileName(t.west, t.north);
    return names;
}

struct Gtopo30WalkCase {
    const char* name;
    double west, east, south, north;
    QStringList tiles;
};

class Gtopo30Walk : public ::testing::TestWithParam<Gtopo30WalkCase> {};

TEST_P(Gtopo30Walk, VisitsTheTilesNorthToSouthWestToEast) {
    const Gtopo30WalkCase& c = GetParam();
    EXPECT_EQ(gtopo30Names(extent(c.west, c.east, c.south, c.north)), c.tiles);
}

INSTANTIATE_TEST_SUITE_P(
    Tiles, Gtopo30Walk,
    ::testing::Values(
        Gtopo30WalkCase{"inside_one_tile", 7.1, 7.4, 45.1, 45.3, {"W020N90"}},
        Gtopo30WalkCase{"two_tile_rows", -99, -98, 38, 42, {"W100N90", "W100N40"}},
        // Both limits are strict: a south edge on 40 N does not reach the
        // row below, an east edge on a tile's west edge not that tile.
        Gtopo30WalkCase{"south_edge_on_row_edge", -99, -98, 40, 42, {"W100N90"}},
        Gtopo30WalkCase{"east_edge_on_tile_edge", -25, -20, 10, 12, {"W060N40"}},
        Gtopo30WalkCase{"tile_edge_at_20_east", 19, 21, 10, 12, {"W020N40", "E020N40"}},
        Gtopo30WalkCase{"southern_row",
                        -179,
                        179,
                        -70,
                        -65,
                        {"W180S60", "W120S60", "W060S60", "E000S60", "E060S60", "E120S60"}},
        // Across the 180th meridian west edges above 179 are named from
        // -180 on.
        Gtopo30WalkCase{"across_180", 175, 185, 10, 12, {"E140N40", "W180N40"}},
        Gtopo30WalkCase{"south_of_minus_10", 10, 11, -12, -11, {"W020S10"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Gtopo30Tiles, OffsetsAreExactGridPositions) {
    // 0.3 degrees over 100 intervals: the tile edges fall between grid points.
    const LayerExtent e = extent(-20.13, -19.83, 39.9, 40.2);
    const std::vector<Gtopo30Tile> tiles = Gtopo30TilesOf(e);
    ASSERT_EQ(tiles.size(), 4u);
    // W060N90, W020N90 in the north row, then the same in the row of 40 N.
    EXPECT_EQ(Gtopo30TileName(tiles[1].west, tiles[1].north), QStringLiteral("W020N90"));
    EXPECT_NEAR(tiles[1].colOffset, 0.13 / 0.3 * 100, 1e-9);
    EXPECT_NEAR(tiles[1].rowOffset, (40.2 - 90) / 0.3 * 100, 1e-9);
    EXPECT_NEAR(tiles[3].rowOffset, 0.2 / 0.3 * 100, 1e-9);
    EXPECT_FALSE(tiles[0].southern);
}

TEST(Gtopo30Tiles, MapWithoutExtentHasNoTiles) {
    EXPECT_TRUE(Gtopo30TilesOf(extent(7, 7, 45, 46)).empty());
    EXPECT_TRUE(Gtopo30TilesOf(extent(7, 8, 45, 46, 1, 10)).empty());
}

// ---- DTED ----

TEST(DtedCells, NamesAndCandidatesInTheirOrder) {
    std::vector<QString> paths;
    std::vector<int> layouts;
    for (const DtedCandidate& c : DtedCandidates(45, -73)) {
        paths.push_back(c.relativePath);
        layouts.push_back(c.layout);
    }
    const std::vector<QString> want{"dted/W073/N45.DT2", "dted/W073/N45.DT1", "dted/W0730000/N450000.DT1",
                                    "dted/W073/N45.DT0", "W073/N45.DT2",      "W073/N45.DT1",
                                    "W073/N45.DT0"};
    EXPECT_EQ(paths, want);
    EXPECT_EQ(layouts, (std::vector<int>{0, 0, -1, 0, 0, 0, 0}));
    EXPECT_EQ(DtedLongitudePart(180), QStringLiteral("W180"));
    EXPECT_EQ(DtedLongitudePart(181), QStringLiteral("W179"));
    EXPECT_EQ(DtedLongitudePart(-181), QStringLiteral("E179"));
    EXPECT_EQ(DtedLatitudePart(-5), QStringLiteral("S05"));
}

TEST(DtedCells, FolderMayNameTheRootOrItsDtedFolder) {
    EXPECT_EQ(DtedRoot("/data"), QStringLiteral("/data/"));
    EXPECT_EQ(DtedRoot("/data/DTED/"), QStringLiteral("/data/"));
    EXPECT_EQ(DtedRoot("c:\\data\\dted"), QStringLiteral("/data/"));
    EXPECT_EQ(DtedRoot("/data/mydted"), QStringLiteral("/data/mydted/"));
}

struct ZoneCase {
    int cellLat;
    int postsPerDegree;
};
class DtedZones : public ::testing::TestWithParam<ZoneCase> {};

TEST_P(DtedZones, ColumnStepFollowsTheLatitudeZone) {
    const ZoneCase z = GetParam();
    // A map inside the cell: one degree over 100 intervals.
    const std::vector<DtedCell> cells = DtedCellsOf(extent(7, 7.5, z.cellLat + 0.25, z.cellLat + 0.75));
    ASSERT_EQ(cells.size(), 1u);
    EXPECT_NEAR(cells[0].colStep, 0.5 * z.postsPerDegree / 100, 1e-9);
    EXPECT_NEAR(cells[0].rowStep, 0.5 * 1200 / 100, 1e-9);
}

INSTANTIATE_TEST_SUITE_P(Zones, DtedZones,
                         ::testing::Values(ZoneCase{-50, 1200}, ZoneCase{-51, 600}, ZoneCase{49, 1200},
                                           ZoneCase{50, 600}, ZoneCase{-55, 600}, ZoneCase{70, 400},
                                           ZoneCase{75, 300}, ZoneCase{80, 200}, ZoneCase{89, 200}));

TEST(DtedCells, WalkLongitudeOuterLatitudeInnerWithExactOffsets) {
    const LayerExtent e = extent(-74.5, -73.5, 44.5, 45.5);
    const std::vector<DtedCell> cells = DtedCellsOf(e);
    ASSERT_EQ(cells.size(), 4u);
    const std::vector<std::pair<int, int>> order{{-75, 44}, {-75, 45}, {-74, 44}, {-74, 45}};
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(cells[i].lon, order[i].first);
        EXPECT_EQ(cells[i].lat, order[i].second);
    }
    // The cell's west edge -74 lies half way across: column 50 exactly; its
    // south edge 45, row 50.
    EXPECT_DOUBLE_EQ(cells[3].colOffset, 50);
    EXPECT_DOUBLE_EQ(cells[3].rowOffset, 50);
    EXPECT_DOUBLE_EQ(cells[0].colOffset, -50);
}

TEST(DtedCells, LatitudesStayWithinMinus90To89) {
    const std::vector<DtedCell> cells = DtedCellsOf(extent(0.2, 0.4, 88.5, 91.2));
    ASSERT_EQ(cells.size(), 2u);
    EXPECT_EQ(cells.back().lat, 89);
    EXPECT_EQ(DtedCellsOf(extent(0.2, 0.4, -91, -89.5)).front().lat, -90);
}

// ---- GLOBE ----

QString globeLetters(const LayerExtent& e) {
    QString letters;
    for (const GlobeTile& t : GlobeTilesOf(e)) letters += GlobeTileLetter(t.row, t.column);
    return letters;
}

struct GlobeWalkCase {
    const char* name;
    double west, east, south, north;
    const char* letters;
};
class GlobeWalk : public ::testing::TestWithParam<GlobeWalkCase> {};

TEST_P(GlobeWalk, VisitsTheTilesNorthToSouthWestToEast) {
    const GlobeWalkCase& c = GetParam();
    EXPECT_EQ(globeLetters(extent(c.west, c.east, c.south, c.north)), QString::fromLatin1(c.letters));
}

INSTANTIATE_TEST_SUITE_P(
    Tiles, GlobeWalk,
    ::testing::Values(GlobeWalkCase{"one_tile", 10, 20, 10, 20, "G"},
                      GlobeWalkCase{"north_edge_on_50", 10, 20, 45, 50, "G"},
                      GlobeWalkCase{"north_edge_above_50", 10, 20, 45, 50.5, "CG"},
                      GlobeWalkCase{"south_edge_on_0", 10, 20, 0, 5, "G"},
                      GlobeWalkCase{"prime_meridian", -5, 5, 10, 20, "FG"},
                      GlobeWalkCase{"all_rows", 100, 110, -80, 80, "DHLP"},
                      // Columns east of 180 wrap to A, E, I, M.
                      GlobeWalkCase{"across_180", 170, 190, 10, 20, "HE"},
                      GlobeWalkCase{"west_of_minus_180", -190, -170, -20, -10, "LI"},
                      // A map past the pole starts at the first row once.
                      GlobeWalkCase{"past_the_pole", 10, 20, 80, 120, "C"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(GlobeTiles, RowsAndTileOfAPoint) {
    EXPECT_EQ(GlobeTileRows(0), 4800);
    EXPECT_EQ(GlobeTileRows(1), 6000);
    EXPECT_EQ(GlobeTileRows(2), 6000);
    EXPECT_EQ(GlobeTileRows(3), 4800);
    int row = -1, column = -1;
    GlobeTileOf(50.0, 0.0, row, column);   // on a row boundary: the southern row
    EXPECT_EQ(GlobeTileLetter(row, column), QChar('G'));
    GlobeTileOf(-90.0, 179.999, row, column);
    EXPECT_EQ(GlobeTileLetter(row, column), QChar('P'));
    GlobeTileOf(90.0, -180.0, row, column);
    EXPECT_EQ(GlobeTileLetter(row, column), QChar('A'));
}

// Any position gives a tile without undefined float-to-int conversions
// (checked by the sanitizer build): rows are limited, longitudes reduced by
// whole turns, NaN takes the first row or column.
TEST(GlobeTiles, PositionsFarOffTheEarthStillGiveATile) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    const struct {
        double lat, lon;
        char letter;
    } cases[] = {
        {1e30, 0.0, 'C'},    {-1e30, 0.0, 'O'},  {nan, 0.0, 'C'},     {inf, 0.0, 'C'},
        {-inf, 0.0, 'O'},    {45.0, 1e30, 'E'},  {45.0, -1e30, 'H'},  {45.0, nan, 'E'},
        {45.0, inf, 'E'},    {45.0, 200.0, 'E'}, {45.0, -160.0, 'E'}, {45.0, 3600.5, 'G'},
    };
    for (const auto& c : cases) {
        int row = -1, column = -1;
        GlobeTileOf(c.lat, c.lon, row, column);
        EXPECT_EQ(GlobeTileLetter(row, column), QChar(c.letter)) << c.lat << " " << c.lon;
    }
}

} // namespace
