#include "terrain/MapState.h"

#include "TerrainFixture.h"
#include "terrain/RawCellReaders.h"

using namespace terrain;
using terraintest::TerrainTest;

namespace {

TEST(Grid, ColumnIndexVariesFastestInMemory) {
    ElevationGrid g;
    ASSERT_TRUE(g.reallocate(3, 2));
    g(2, 0) = 7;   // last column of the south row
    g(0, 1) = 9;   // first column of the next row north
    EXPECT_EQ(g.cells()[2], 7);
    EXPECT_EQ(g.cells()[3], 9);
    EXPECT_EQ(g.lastColumn(), 2);
    EXPECT_EQ(g.lastRow(), 1);
}

struct BadShape {
    const char* name;
    int columns, rows;
};
void PrintTo(const BadShape& c, std::ostream* os) { *os << c.name; }

class GridRejects : public ::testing::TestWithParam<BadShape> {};

TEST_P(GridRejects, AndKeepsItsCells) {
    ElevationGrid g;
    ASSERT_TRUE(g.reallocate(4, 3));
    g(3, 2) = 1234;
    QString error;
    EXPECT_FALSE(g.reallocate(GetParam().columns, GetParam().rows, &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(g.columns(), 4);
    EXPECT_EQ(g.rows(), 3);
    EXPECT_EQ(g(3, 2), 1234);
}

INSTANTIATE_TEST_SUITE_P(Shapes, GridRejects,
                         ::testing::Values(BadShape{"zero_columns", 0, 5}, BadShape{"zero_rows", 5, 0},
                                           BadShape{"negative", -3, 5},
                                           BadShape{"too_wide", ElevationGrid::kMaxSide + 1, 2},
                                           BadShape{"too_tall", 2, ElevationGrid::kMaxSide + 1},
                                           BadShape{"int_overflow_product", 65536, 65536}));

TEST(Grid, ReallocationClearsEveryCell) {
    ElevationGrid g;
    ASSERT_TRUE(g.reallocate(5, 5));
    g.fill(-7);
    ASSERT_TRUE(g.reallocate(6, 4));
    for (auto v : g.cells()) ASSERT_EQ(v, 0);
}

TEST_F(TerrainTest, MapGridsFollowTheLandCoverSwitch) {
    state().UseLandCover = true;
    ASSERT_TRUE(ReallocateMapGrids(30, 20));
    EXPECT_EQ(state().landCoverGrid.columns(), 30);
    EXPECT_EQ(state().landCoverGrid.rows(), 20);

    state().UseLandCover = false;
    ASSERT_TRUE(ReallocateMapGrids(40, 10));
    EXPECT_EQ(state().elevationGrid.columns(), 40);
    EXPECT_EQ(state().landCoverGrid.columns(), 1);
    EXPECT_EQ(state().landCoverGrid.rows(), 1);
}

TEST_F(TerrainTest, FailedMapReallocationLeavesBothGrids) {
    makeGrid(12, 11, [](int c, int r) { return c + r; });
    QString error;
    EXPECT_FALSE(ReallocateMapGrids(12, ElevationGrid::kMaxSide + 1, &error));
    EXPECT_TRUE(error.contains(QStringLiteral("grid size")));
    EXPECT_EQ(state().elevationGrid.rows(), 11);
    EXPECT_EQ(state().elevationGrid.raw(terrain::RawCellReaders::Key())(11, 10), 21);
    EXPECT_EQ(state().landCoverGrid.rows(), 11);
}

TEST_F(TerrainTest, TaskScalesFollowTheCurrentGrid) {
    ASSERT_TRUE(ReallocateMapGrids(300, 200));
    ASSERT_TRUE(taskScales().gridLastColumn);
    ASSERT_TRUE(taskScales().gridLastRow);
    EXPECT_EQ(taskScales().gridLastColumn(), 299);
    EXPECT_EQ(taskScales().gridLastRow(), 199);
    BeginTask(Task::MapStatistics);
    EXPECT_FLOAT_EQ(taskState().ProgressTotal, 299);
    EndTask();
}

TEST_F(TerrainTest, ElevationSettingsRoundTripKeepingFolderCase) {
    ElevationSources& src = state().elevationSources;
    src.DATASOURCE = {3, 1, 0, 5, 2};
    src.DRV = {QStringLiteral("/data/Gtopo30"), QStringLiteral("/data/SRTM"), QStringLiteral("C"),
               QStringLiteral("/Maps/Bil Files"), QStringLiteral("/d/dted")};
    src.mapNoData = -32768;
    src.IGNMIS = true;
    WriteElevationSources();

    state().elevationSources = ElevationSources{};
    ReadElevationSettings();
    EXPECT_EQ(src.DATASOURCE, (std::array<std::int16_t, 5>{3, 1, 0, 5, 2}));
    EXPECT_EQ(src.DRV[1], QStringLiteral("/data/SRTM"));
    EXPECT_EQ(src.DRV[3], QStringLiteral("/Maps/Bil Files"));
    EXPECT_EQ(src.mapNoData, -32768);
    EXPECT_TRUE(src.IGNMIS);
}

TEST_F(TerrainTest, ElevationSettingsDefaultsAndForeignValues) {
    WriteSetting(QStringLiteral("DATASOURCE2"), QStringLiteral("9"));   // no such type
    WriteSetting(QStringLiteral("mapNoData"), QStringLiteral("99999"));
    ReadElevationSettings();
    const ElevationSources& src = state().elevationSources;
    EXPECT_EQ(src.DATASOURCE[0], SourceType::Srtm);
    EXPECT_EQ(src.DATASOURCE[1], SourceType::None);
    EXPECT_EQ(src.DATASOURCE[2], SourceType::None);
    EXPECT_EQ(src.DRV[4], QString());   // no folder: the layer is not used
    EXPECT_EQ(src.mapNoData, 0);   // beyond a grid cell: the default, as every setting out of its range
    EXPECT_FALSE(src.IGNMIS);
    EXPECT_TRUE(state().UseLandCover);
}

} // namespace
