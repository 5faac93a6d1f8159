// getmapstat of the computation library, called through the program's own
// binding, against statistics computed here.
#include "terrain/MapStatistics.h"

#include "core/ComputationLibrary.h"
#include "TerrainFixture.h"

#include <algorithm>
#include <vector>

using namespace terrain;
using terraintest::TerrainTest;

namespace {

using GetMapStat = std::int32_t(vlt_map_header*, const vlt_grid_i16*, std::int16_t);

GetMapStat* LibraryGetMapStat() {
    GetMapStat* f = complib::Function<GetMapStat>("getmapstat");
    EXPECT_NE(f, nullptr) << "the built library exports getmapstat";
    return f;
}

struct Expected {
    bool any = false;
    float lowest = 0, highest = 0, mean = 0;
};

// The statistics the library must find: every cell but the fill value.
Expected Reference(const std::vector<std::int16_t>& cells, std::int16_t noData) {
    Expected e;
    double sum = 0;
    int n = 0;
    for (std::int16_t v : cells) {
        if (v == noData) continue;
        e.lowest = n == 0 ? v : std::min<float>(e.lowest, v);
        e.highest = n == 0 ? v : std::max<float>(e.highest, v);
        sum += v;
        ++n;
    }
    e.any = n > 0;
    if (e.any) e.mean = float(sum / n);
    return e;
}

std::vector<std::int32_t> g_reported;
std::int32_t g_stopAt = -1;
extern "C" std::int32_t recordProgress(std::int32_t count) {
    g_reported.push_back(count);
    return count == g_stopAt ? 0 : 1;
}

class GetMapStatTest : public ::testing::Test {
protected:
    void SetUp() override {
        g_reported.clear();
        g_stopAt = -1;
        ASSERT_TRUE(complib::Callback(reinterpret_cast<std::intptr_t>(&recordProgress)).has_value());
    }
    void TearDown() override { complib::Callback(0); }
};

struct StatCase {
    const char* name;
    int columns, rows;
    std::int16_t noData;
    std::int16_t (*cell)(int c, int r);
};
void PrintTo(const StatCase& c, std::ostream* os) { *os << c.name; }

class GetMapStatCases : public GetMapStatTest, public ::testing::WithParamInterface<StatCase> {};

TEST_P(GetMapStatCases, MatchesTheReference) {
    const StatCase& c = GetParam();
    std::vector<std::int16_t> cells(std::size_t(c.columns) * c.rows);
    for (int r = 0; r < c.rows; ++r)
        for (int col = 0; col < c.columns; ++col) cells[std::size_t(r) * c.columns + col] = c.cell(col, r);
    const Expected e = Reference(cells, c.noData);

    vlt_map_header h{};
    h.hmin = 9999;
    h.hmax = -999;
    h.hmoy = 77;
    h.con = 30;
    h.reserved = 0xA5;
    h.reservedChar = 'Q';
    const vlt_grid_i16 grid{cells.data(), c.columns, c.rows};
    GetMapStat* getmapstat = LibraryGetMapStat();
    ASSERT_NE(getmapstat, nullptr);
    EXPECT_EQ(getmapstat(&h, &grid, c.noData), 1);
    if (e.any) {
        EXPECT_FLOAT_EQ(h.hmin, e.lowest);
        EXPECT_FLOAT_EQ(h.hmax, e.highest);
        EXPECT_NEAR(h.hmoy, e.mean, 1e-3);
    } else {   // nothing counted: the presets stay, lowest above highest
        EXPECT_FLOAT_EQ(h.hmin, 9999);
        EXPECT_FLOAT_EQ(h.hmax, -999);
        EXPECT_FLOAT_EQ(h.hmoy, 77);
    }
    EXPECT_FLOAT_EQ(h.con, 30);
    EXPECT_EQ(h.reserved, 0xA5);
    EXPECT_EQ(h.reservedChar, 'Q');
    // Progress is the column index, every column once, in order.
    std::vector<std::int32_t> columns(std::size_t(c.columns));
    for (int k = 0; k < c.columns; ++k) columns[std::size_t(k)] = k;
    EXPECT_EQ(g_reported, columns);
}

INSTANTIATE_TEST_SUITE_P(
    Grids, GetMapStatCases,
    ::testing::Values(
        StatCase{"plane", 40, 30, 0, [](int c, int r) { return std::int16_t(5 + c * 3 + r * 11); }},
        StatCase{"below_sea_with_fill_cells", 67, 9, -9999,
                 [](int c, int r) { return std::int16_t((c + r) % 5 == 0 ? -9999 : -400 + 13 * c - 7 * r); }},
        StatCase{"fill_zero_left_out", 33, 33, 0,
                 [](int c, int r) { return std::int16_t(c < 10 ? 0 : 1000 + (c * r) % 977); }},
        StatCase{"extremes", 3, 2, 0,
                 [](int c, int r) { return std::int16_t(c == 0 && r == 0 ? -32768 : c == 2 ? 32767 : 1); }},
        StatCase{"all_fill", 12, 7, 150, [](int, int) { return std::int16_t(150); }},
        StatCase{"single_cell", 1, 1, 0, [](int, int) { return std::int16_t(-3); }}));

TEST_F(GetMapStatTest, StopLeavesTheHeaderUnchanged) {
    std::vector<std::int16_t> cells(100 * 10, 250);
    const vlt_grid_i16 grid{cells.data(), 100, 10};
    vlt_map_header h{};
    h.hmin = 9999;
    h.hmax = -999;
    g_stopAt = 40;
    GetMapStat* getmapstat = LibraryGetMapStat();
    ASSERT_NE(getmapstat, nullptr);
    EXPECT_EQ(getmapstat(&h, &grid, 0), 0);
    EXPECT_EQ(g_reported.back(), 40);
    EXPECT_FLOAT_EQ(h.hmin, 9999);
    EXPECT_FLOAT_EQ(h.hmax, -999);
}

TEST_F(GetMapStatTest, NullArgumentsAreHarmless) {
    vlt_map_header h{};
    GetMapStat* getmapstat = LibraryGetMapStat();
    ASSERT_NE(getmapstat, nullptr);
    EXPECT_EQ(getmapstat(nullptr, nullptr, 0), 1);
    EXPECT_EQ(getmapstat(&h, nullptr, 0), 1);
}

// ---- the program's side ----

TEST_F(TerrainTest, StatisticsSetTheColourRange) {
    makeGrid(20, 10, [](int c, int r) { return c == 3 && r == 4 ? -7 : 100 + c + r; });
    state().elevationSources.mapNoData = 0;
    EXPECT_TRUE(ComputeMapStatistics());
    const MapHeader& h = state().mapHeader;
    EXPECT_FLOAT_EQ(h.hmin, -7);
    EXPECT_FLOAT_EQ(h.hmax, 128);
    EXPECT_FLOAT_EQ(h.minx, -7);
    EXPECT_FLOAT_EQ(h.maxx, 128);
    EXPECT_FALSE(TaskGoesOn());
    EXPECT_EQ(taskState().StatusText, QStringLiteral("Completed."));
}

TEST_F(TerrainTest, AMapWithoutDataHasItsStatisticsAtTheFillValue) {
    makeGrid(20, 10, [](int, int) { return -50; });
    state().elevationSources.mapNoData = -50;
    state().mapHeader.hmoy = 321;   // left from an earlier map
    EXPECT_TRUE(ComputeMapStatistics());
    const MapHeader& h = state().mapHeader;
    for (float v : {h.hmin, h.hmax, h.hmoy, h.minx, h.maxx}) EXPECT_FLOAT_EQ(v, -50);
}

} // namespace
