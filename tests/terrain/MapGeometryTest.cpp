#include "terrain/MapGeometry.h"

#include "core/TaskControl.h"
#include "core/TaskControlForTests.h"
#include "TerrainFixture.h"
#include "terrain/RawCellReaders.h"

#include <QObject>

#include <cmath>

using namespace terrain;
using terraintest::TerrainTest;

namespace {

// A size in km that spans exactly `deg` degrees from south to north.
float SizeForDegrees(double deg) { return float(deg * kMapEarthRadius_km * kRadPerDeg); }

struct CornerCase {
    const char* name;
    float lon, lat, size_km;
    int columns, rows;
    // Expected west, east, south, north edges, degrees.
    double west, east, south, north;
};
void PrintTo(const CornerCase& c, std::ostream* os) { *os << c.name; }

double Cos(double deg) { return std::cos(deg * M_PI / 180); }

class Corners : public TerrainTest, public ::testing::WithParamInterface<CornerCase> {};

TEST_P(Corners, FormARectangleAroundTheCentre) {
    const CornerCase& c = GetParam();
    makeGrid(c.columns, c.rows, [](int, int) { return 0; });
    state().mapCorners.city = 3;
    MapHeader h = state().mapHeader;
    h.lon = c.lon;
    h.lat = c.lat;
    h.size = c.size_km;
    ComputeMapCorners(h);
    const MapCorners& k = state().mapCorners;
    constexpr double kTol = 2e-5;   // single-precision corners
    EXPECT_NEAR(k.lon1, c.west, kTol);
    EXPECT_NEAR(k.lon4, c.west, kTol);
    EXPECT_NEAR(k.lon2, c.east, kTol);
    EXPECT_NEAR(k.lon3, c.east, kTol);
    EXPECT_NEAR(k.lat3, c.south, kTol);
    EXPECT_NEAR(k.lat4, c.south, kTol);
    EXPECT_NEAR(k.lat1, c.north, kTol);
    EXPECT_NEAR(k.lat2, c.north, kTol);
    EXPECT_EQ(k.city, 3);   // the city flag is not the geometry's business
}

INSTANTIATE_TEST_SUITE_P(
    Maps, Corners,
    ::testing::Values(
        // 3 by 2 grid of one degree at the equator: 1 degree tall, 2 wide.
        CornerCase{"equator_3x2", 0, 0, SizeForDegrees(1), 3, 2, -1, 1, -0.5, 0.5},
        // 2 degrees tall over 2 rows, 4 columns: 4 / cos(lat) degrees wide.
        CornerCase{"north_west", -74, 45, SizeForDegrees(2), 5, 3, -74 - 2 / Cos(45), -74 + 2 / Cos(45),
                   44, 46},
        CornerCase{"south_east", 150, -35, SizeForDegrees(0.5), 11, 6,
                   150 - 0.5 / 5 * 10 / Cos(-35) / 2, 150 + 0.5 / 5 * 10 / Cos(-35) / 2, -35.25, -34.75},
        // Across the antimeridian the east edge simply passes 180.
        CornerCase{"antimeridian", 179.5f, 0, SizeForDegrees(1), 3, 2, 178.5, 180.5, -0.5, 0.5},
        CornerCase{"antimeridian_west", -179.75f, 10, SizeForDegrees(1), 2, 2,
                   -179.75 - 0.5 / Cos(10), -179.75 + 0.5 / Cos(10), 9.5, 10.5},
        // A single row has no north-south interval: no east-west extent.
        CornerCase{"single_row", 10, 20, SizeForDegrees(1), 5, 1, 10, 10, 19.5, 20.5}));

TEST_F(TerrainTest, TooSmallASizeIsRaisedToHalfAKilometre) {
    makeGrid(3, 3, [](int, int) { return 0; });
    MapHeader h = state().mapHeader;
    h.lat = 0;
    h.lon = 0;
    h.size = 0.2f;
    ComputeMapCorners(h);
    EXPECT_FLOAT_EQ(h.size, 0.5f);
    EXPECT_NEAR(state().mapCorners.lat1 - state().mapCorners.lat3, 0.5 / kMapEarthRadius_km / kRadPerDeg,
                1e-6);
}

TEST_F(TerrainTest, OuterGridPointsLieOnTheCorners) {
    makeGrid(7, 4, [](int, int) { return 0; });
    MapHeader h = state().mapHeader;
    h.lon = -120;
    h.lat = -40;
    h.size = SizeForDegrees(3);
    ComputeMapCorners(h);
    const MapCorners& k = state().mapCorners;
    const auto nw = GridPointPosition(k, 7, 4, 0, 3);
    const auto se = GridPointPosition(k, 7, 4, 6, 0);
    EXPECT_DOUBLE_EQ(nw.lon_deg, k.lon1);
    EXPECT_DOUBLE_EQ(nw.lat_deg, k.lat1);
    EXPECT_DOUBLE_EQ(se.lon_deg, k.lon3);
    EXPECT_DOUBLE_EQ(se.lat_deg, k.lat3);
    // Cell (1, 2): one sixth of the way east, two thirds of the way north.
    const auto p = GridPointPosition(k, 7, 4, 1, 2);
    EXPECT_NEAR(p.lon_deg, k.lon1 + (k.lon2 - k.lon1) / 6.0, 1e-9);
    EXPECT_NEAR(p.lat_deg, -40 - 1.5 + 2.0, 1e-5);
}

// ---- InterpolateElevation ----

struct SampleCase {
    const char* name;
    float x, y;
    bool inside;
    float elevation;
};
void PrintTo(const SampleCase& c, std::ostream* os) { *os << c.name; }

class Sample : public TerrainTest, public ::testing::WithParamInterface<SampleCase> {};

TEST_P(Sample, BilinearOnTheGrid) {
    // A 4 by 3 plane: 10 m per column east, 100 m per row north.
    makeGrid(4, 3, [](int c, int r) { return 10 * c + 100 * r; });
    state().elevationSources.mapNoData = -9999;
    const SampleCase& c = GetParam();
    float e = 0;
    std::uint8_t cls = 99;
    EXPECT_EQ(InterpolateElevation(c.x, c.y, e, cls), c.inside);
    EXPECT_FLOAT_EQ(e, c.elevation);
    EXPECT_EQ(cls, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Points, Sample,
    ::testing::Values(SampleCase{"origin", 0, 0, true, 0}, SampleCase{"between_columns", 1.5f, 0, true, 15},
                      SampleCase{"inside_cell", 0.25f, 1.25f, true, 127.5f},
                      // Past the last column the east neighbour is the column itself.
                      SampleCase{"last_half_column", 3.5f, 0, true, 30},
                      SampleCase{"last_half_row", 0, 2.5f, true, 200},
                      SampleCase{"west_of_map", -0.1f, 0, false, -9999},
                      SampleCase{"east_edge_plus_one", 4, 0, false, -9999},
                      SampleCase{"north_of_map", 0, 3, false, -9999},
                      SampleCase{"not_a_number", NAN, 1, false, -9999},
                      SampleCase{"huge", 3e9f, 1, false, -9999}));

TEST_F(TerrainTest, InterpolationRoundsToOneDecimalTiesToEven) {
    makeGrid(2, 1, [](int c, int) { return c; });   // 0 m then 1 m
    float e = 0;
    std::uint8_t cls = 0;
    ASSERT_TRUE(InterpolateElevation(0.25f, 0, e, cls));
    EXPECT_FLOAT_EQ(e, 0.2f);   // 0.25 -> 0.2
    ASSERT_TRUE(InterpolateElevation(0.75f, 0, e, cls));
    EXPECT_FLOAT_EQ(e, 0.8f);   // 0.75 -> 0.8
    ASSERT_TRUE(InterpolateElevation(0.33f, 0, e, cls));
    EXPECT_FLOAT_EQ(e, 0.3f);
}

TEST_F(TerrainTest, LandCoverClassOfTheFloorCellOnlyWhenInUseAndShaped) {
    state().UseLandCover = true;
    makeGrid(3, 3, [](int, int) { return 0; });
    state().landCoverGrid(1, 2) = 7;
    state().landCoverGrid(2, 2) = 11;
    float e = 0;
    std::uint8_t cls = 0;
    ASSERT_TRUE(InterpolateElevation(1.9f, 2.4f, e, cls));
    EXPECT_EQ(cls, 7);   // not interpolated toward the neighbour's 11

    state().UseLandCover = false;
    ASSERT_TRUE(InterpolateElevation(1.9f, 2.4f, e, cls));
    EXPECT_EQ(cls, 0);

    state().UseLandCover = true;
    ASSERT_TRUE(state().landCoverGrid.reallocate(1, 1));
    ASSERT_TRUE(InterpolateElevation(0, 0, e, cls));
    EXPECT_EQ(cls, 0);
}

// ---- FillElevationGrid ----

TEST_F(TerrainTest, FillSetsEveryCell) {
    makeGrid(37, 5, [](int c, int r) { return c * r; });
    EXPECT_TRUE(FillElevationGrid(-500));
    for (auto v : state().elevationGrid.raw(terrain::RawCellReaders::Key()).cells()) ASSERT_EQ(v, -500);
    EXPECT_FALSE(TaskGoesOn());
    EXPECT_EQ(taskState().StatusText, QStringLiteral("Completed."));
}

TEST_F(TerrainTest, StoppedFillReportsFalseAndEndsTheTask) {
    makeGrid(200, 3, [](int, int) { return 1; });
    // A clock that always moves on makes every progress step visible; the
    // user presses Stop at the third one.
    double now = 0;
    SetTaskClock([&now] { return now += 1; });
    int steps = 0;
    auto conn = QObject::connect(&TaskNotifier::instance(), &TaskNotifier::progressChanged, [&](int percent) {
        if (percent > 0 && ++steps == 3) SetTaskCodeForTests(0);
    });
    EXPECT_FALSE(FillElevationGrid(42));
    QObject::disconnect(conn);
    SetTaskClock({});
    EXPECT_EQ(taskState().StatusText, QStringLiteral("Stopped by user."));
    const auto& g = state().elevationGrid.raw(terrain::RawCellReaders::Key());
    EXPECT_EQ(g(0, 0), 42);     // the first band was filled
    EXPECT_EQ(g(199, 2), 1);    // the last was not reached
}

} // namespace
