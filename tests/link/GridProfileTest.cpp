// The profile across the elevation grid on synthetic maps with known
// heights.
#include "LinkFixture.h"

#include "coverage/BlockLink.h"
#include "link/LinkState.h"
#include "link/PathProfile.h"
#include "terrain/MapGeometry.h"
#include "terrain/MapGridLookup.h"
#include "terrain/RawCellReaders.h"

#include <cmath>
#include <cstdint>
#include <limits>

using namespace linktest;
using radiolink::ExtractGridProfile;

namespace {

class GridProfile : public LinkTest {};

// 10 m per column, eastward.
int ramp(int c, int) { return 10 * c; }
// A north-south ridge 500 m high on column 50, falling 50 m per column.
int ridge(int c, int) { return std::max(0, 500 - 50 * std::abs(c - 50)); }

TEST_F(GridProfile, RampGivesOnePointPerCellWithItsHeight) {
    makeExactMap(101, 101, 100.0, ramp);
    placeOnExactMap(1, 10, 50, 100);
    placeOnExactMap(2, 90, 50, 900);
    ASSERT_EQ(ExtractGridProfile(1, 2), 80);
    const radiolink::PathProfile& p = link().pathProfile;
    EXPECT_EQ(p.intervals(), 80);
    // 80 cells of a 100-cell, 100 km map: 80 km in 80 intervals.
    EXPECT_NEAR(p.spacing_m(), 1000.0, 1e-6);
    EXPECT_NEAR(link().linkSummary.Distance, 80.0, 1e-9);
    for (int i = 0; i <= 80; ++i) EXPECT_NEAR(p.elevation_m(i), 10.0 * (10 + i), 0.05) << "point " << i;
    EXPECT_FLOAT_EQ(link().linkSummary.TerrainMinimum, 100);
    EXPECT_FLOAT_EQ(link().linkSummary.TerrainMaximum, 900);
    // Due east on this map: the bearings of the two units.
    EXPECT_NEAR(link().linkSummary.ForwardAzimuth, 90.0, 0.5);
    EXPECT_NEAR(link().linkSummary.ReverseAzimuth, 270.0, 0.5);
    // Nothing beyond the last point.
    EXPECT_EQ(p.elevations[std::size_t(radiolink::kFirstPointIndex + 81)], 0);
}

// Void cells (a fill elevation of -32768) are no ground: every point whose
// interpolation touches one is marked, counted and bridged by the straight
// line between the ground on either side, never computed as a pit. A run
// that reaches an end takes the ground of its one neighbour.
TEST_F(GridProfile, VoidCellsAreBridgedAndCounted) {
    const struct {
        const char* name;
        int firstVoid, lastVoid;       // void columns
        int points, fromPoint, toPoint;   // the points marked
        double end0_m;                 // what point 0 carries
    } cases[] = {
        // Column 39 reads columns 39 and 40: marked too; column 45 reads 45, 46.
        {"Middle", 40, 44, 6, 29, 34, 100},
        {"AtEndA", 0, 12, 3, 0, 2, 130},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        makeExactMap(101, 101, 100.0,
                     [&c](int col, int) { return col >= c.firstVoid && col <= c.lastVoid ? -32768 : 10 * col; });
        placeOnExactMap(1, 10, 50, 100);
        placeOnExactMap(2, 90, 50, 900);
        ASSERT_EQ(ExtractGridProfile(1, 2), 80);
        const radiolink::PathProfile& p = link().pathProfile;
        const radiolink::ProfileVoids& voids = link().profileVoids;
        EXPECT_EQ(voids.points, c.points);
        EXPECT_FALSE(voids.noGroundAtAll);
        EXPECT_NEAR(voids.fromKm, c.fromPoint * 1.0, 1e-9);
        EXPECT_NEAR(voids.toKm, c.toPoint * 1.0, 1e-9);
        // On a ramp the bridge is the ramp itself; a run from end A is
        // level with the first ground after it.
        for (int i = 0; i <= 80; ++i) {
            const bool fromEnd = c.fromPoint == 0 && i <= c.toPoint;
            EXPECT_NEAR(p.elevation_m(i), fromEnd ? c.end0_m : 10.0 * (10 + i), 0.05) << "point " << i;
        }
        EXPECT_GE(link().linkSummary.TerrainMinimum, 100);
        EXPECT_FLOAT_EQ(link().linkSummary.TerrainMaximum, 900);
    }
}

// A path with no ground anywhere has no profile at all.
TEST_F(GridProfile, APathWithoutGroundHasNoProfile) {
    makeExactMap(101, 101, 100.0, [](int, int) { return -32768; });
    placeOnExactMap(1, 10, 50, 100);
    placeOnExactMap(2, 90, 50, 900);
    EXPECT_EQ(ExtractGridProfile(1, 2), 0);
    EXPECT_EQ(link().pathProfile.intervals(), 0);
    EXPECT_TRUE(link().profileVoids.noGroundAtAll);
    EXPECT_EQ(radiolink::BuildLinkProfile(1, 2, 1), 0);
}

TEST_F(GridProfile, RidgePeakLiesOnItsPoint) {
    makeExactMap(101, 101, 100.0, ridge);
    placeOnExactMap(1, 30, 20);
    placeOnExactMap(2, 70, 20);
    ASSERT_EQ(ExtractGridProfile(1, 2), 40);
    const radiolink::PathProfile& p = link().pathProfile;
    EXPECT_NEAR(p.elevation_m(20), 500, 0.05);
    EXPECT_NEAR(p.elevation_m(19), 450, 0.05);
    EXPECT_NEAR(p.elevation_m(0), 0, 0.05);
    EXPECT_NEAR(p.elevation_m(40), 0, 0.05);
    EXPECT_FLOAT_EQ(link().linkSummary.TerrainMaximum, 500);
    EXPECT_FLOAT_EQ(link().linkSummary.TerrainMinimum, 0);
}

TEST_F(GridProfile, DiagonalPathMeasuresWithTheNorthSouthScale) {
    makeExactMap(101, 101, 50.0, ramp);
    placeOnExactMap(1, 0, 0);
    placeOnExactMap(2, 30, 40);   // 50 cells
    ASSERT_EQ(ExtractGridProfile(1, 2), 50);
    EXPECT_NEAR(link().linkSummary.Distance, 50.0 / 100 * 50.0, 1e-9);
    EXPECT_NEAR(link().pathProfile.spacing_m(), 500.0, 1e-6);
    // The line runs 0.6 columns per point.
    EXPECT_NEAR(link().pathProfile.elevation_m(25), 10 * 15.0, 0.05);
}

TEST_F(GridProfile, LongPathIsResampledToMaxPflPts) {
    makeExactMap(101, 101, 100.0, ramp);
    link().MaxPflPts = 40;
    placeOnExactMap(1, 10, 50);
    placeOnExactMap(2, 90, 50);
    ASSERT_EQ(ExtractGridProfile(1, 2), 40);
    EXPECT_NEAR(link().pathProfile.spacing_m(), 2000.0, 1e-6);
    EXPECT_NEAR(link().pathProfile.elevation_m(40), 900, 0.05);
    EXPECT_NEAR(link().pathProfile.elevation_m(7), 10.0 * (10 + 14), 0.05);
}

// A hand-edited MaxPflPts beyond what the arrays hold: the profile stops at
// 1002 intervals, the last point at index 1005.
TEST_F(GridProfile, HugeMaxPflPtsNeverGoesPastTheArrays) {
    makeExactMap(1501, 3, 1.0, [](int c, int) { return c % 1000; });
    link().MaxPflPts = 5000;
    placeOnExactMap(1, 0, 1);
    placeOnExactMap(2, 1500, 1);
    ASSERT_EQ(ExtractGridProfile(1, 2), radiolink::kMaxProfileIntervals);
    EXPECT_EQ(link().pathProfile.intervals(), 1002);
    EXPECT_NEAR(link().pathProfile.elevations[1005], 1500 % 1000, 0.05);
}

// A hand-edited MaxPflPts of no interval at all, or fewer: the profile
// takes the default limit rather than come out empty for every link.
TEST_F(GridProfile, MaxPflPtsOfNoIntervalTakesTheDefault) {
    makeExactMap(301, 3, 1.0, [](int c, int) { return c; });
    placeOnExactMap(1, 0, 1);
    placeOnExactMap(2, 300, 1);
    for (const int setting : {0, -5, std::numeric_limits<std::int32_t>::min()}) {
        link().MaxPflPts = setting;
        EXPECT_EQ(ExtractGridProfile(1, 2), radiolink::kMaxPflPtsDefault) << "MaxPflPts " << setting;
    }
    link().MaxPflPts = 2;   // a small limit the user chose stays
    EXPECT_EQ(ExtractGridProfile(1, 2), 2);
}

struct SpacingCase {
    double cells;
    int intervals;
};

// 1.4 cells are too short; 1.5 and 2.5 both round to 2 (halves to even).
TEST_F(GridProfile, ShortPathsRoundHalvesToEven) {
    makeExactMap(101, 101, 100.0, ramp);
    for (const SpacingCase c : {SpacingCase{1.4, 0}, {1.5, 2}, {2.5, 2}, {3.5, 4}, {0.0, 0}}) {
        placeOnExactMap(1, 20, 20);
        placeOnExactMap(2, 20 + c.cells, 20);
        EXPECT_EQ(ExtractGridProfile(1, 2), c.intervals) << c.cells << " cells";
        EXPECT_EQ(link().pathProfile.intervals(), c.intervals) << c.cells << " cells";
    }
}

TEST_F(GridProfile, EdgesOfTheMapAreOnIt) {
    makeExactMap(101, 101, 100.0, ramp);
    placeOnExactMap(1, 0, 0);
    placeOnExactMap(2, 100, 100);   // the north-east corner itself
    EXPECT_EQ(ExtractGridProfile(1, 2), 141);
    EXPECT_NEAR(link().pathProfile.elevation_m(141), 1000, 0.05);

    placeOnExactMap(2, 100.5, 50);   // beyond the east edge
    EXPECT_EQ(ExtractGridProfile(1, 2), 0);
    EXPECT_EQ(link().pathProfile.intervals(), 0);
    placeOnExactMap(2, 50, -0.5);    // below the south edge
    EXPECT_EQ(ExtractGridProfile(1, 2), 0);
}

TEST_F(GridProfile, NoMapNoProfile) {
    makeExactMap(101, 101, 100.0, ramp);
    placeOnExactMap(1, 10, 10);
    placeOnExactMap(2, 60, 10);
    terrain::state().mapHeader.size = 0;
    EXPECT_EQ(ExtractGridProfile(1, 2), 0);
    // A unit outside the unit table has no place.
    terrain::state().mapHeader.size = 100;
    EXPECT_EQ(ExtractGridProfile(1, 99), 0);
}

// A map reaching past 180 degrees keeps its longitudes; a unit at -179 is
// 2 degrees east of a west edge at 179.
TEST_F(GridProfile, MapAcrossTheAntimeridian) {
    makeExactMap(33, 33, 10.0, ramp);
    terrain::MapCorners& k = terrain::state().mapCorners;
    k.lon1 = k.lon4 = 179.0f;
    k.lon2 = k.lon3 = 183.0f;   // 8 columns per degree
    placeUnit(1, 45.0 + 16 * kExactStep_deg, 179.5);
    placeUnit(2, 45.0 + 16 * kExactStep_deg, -179.0);
    ASSERT_EQ(ExtractGridProfile(1, 2), 12);
    EXPECT_NEAR(link().pathProfile.elevation_m(0), 40, 0.05);
    EXPECT_NEAR(link().pathProfile.elevation_m(12), 160, 0.05);
}

// The grid profile's terrain maximum stands on the clutter: a 15 m forest on
// a 200 m point reaches 215 m; the classes are those of the land-cover grid.
TEST_F(GridProfile, TerrainMaximumIncludesClutter) {
    makeExactMap(101, 101, 100.0, [](int c, int) { return c == 40 ? 200 : 100; });
    terrain::LandCoverGrid& lc = terrain::state().landCoverGrid.edit();
    ASSERT_EQ(lc.columns(), 101);
    for (int r = 0; r < 101; ++r) lc(40, r) = 1;   // Evergreen Needleleaf Forest, 15 m
    placeOnExactMap(1, 30, 50);
    placeOnExactMap(2, 50, 50);
    ASSERT_EQ(ExtractGridProfile(1, 2), 20);
    EXPECT_EQ(link().pathProfile.landCover(10), 1);
    EXPECT_EQ(link().pathProfile.landCover(9), 0);
    EXPECT_FLOAT_EQ(link().linkSummary.TerrainMaximum, 215);

    // Land cover off: no class, no clutter.
    terrain::state().UseLandCover = false;
    ASSERT_EQ(ExtractGridProfile(1, 2), 20);
    EXPECT_EQ(link().pathProfile.landCover(10), 0);
    EXPECT_FLOAT_EQ(link().linkSummary.TerrainMaximum, 200);
}

TEST_F(GridProfile, RebuildClearsTheDrawingHeightsAndTheOldPoints) {
    makeExactMap(101, 101, 100.0, ramp);
    placeOnExactMap(1, 10, 50);
    placeOnExactMap(2, 90, 50);
    ASSERT_EQ(ExtractGridProfile(1, 2), 80);
    link().pathProfile.drawingHeights.fill(7);
    placeOnExactMap(2, 20, 50);
    ASSERT_EQ(ExtractGridProfile(1, 2), 10);
    EXPECT_EQ(link().pathProfile.drawingHeights[20], 0);
    EXPECT_EQ(link().pathProfile.elevation_m(11), 0);
}

} // namespace

// Every place the map says it holds has a profile: units on each edge and
// corner of maps of several sizes, laid out as the map extraction lays them
// (corners in single precision, not on a power of two), each get a profile to
// the map's centre from both grid builders, and GeoToGrid agrees. In single
// precision a unit on the east edge of a 401-column map came out at column
// 400.00003, off the map for the builders while GeoToGrid held it.
TEST_F(GridProfile, EveryEdgeAndCornerUnitHasAProfileToTheCentre) {
    const struct {
        const char* name;
        int columns, rows;
        float lat_deg, lon_deg, size_km;
    } maps[] = {
        {"Alps401", 401, 401, 45.8f, 7.3f, 40.0f},
        {"Sydney1201x801", 1201, 801, -33.87f, 151.21f, 100.0f},
        {"Iceland97x211", 97, 211, 64.13f, -21.9f, 13.7f},
        {"Quito300x150", 300, 150, -0.22f, -78.51f, 7.5f},
        {"Antimeridian160", 160, 160, 51.9f, 179.95f, 30.0f},
    };
    for (const auto& m : maps) {
        SCOPED_TRACE(m.name);
        ASSERT_TRUE(terrain::ReallocateMapGrids(m.columns, m.rows));
        terrain::MapState& map = terrain::state();
        map.mapHeader.lat = m.lat_deg;
        map.mapHeader.lon = m.lon_deg;
        map.mapHeader.size = m.size_km;
        terrain::ComputeMapCorners(map.mapHeader);
        map.holdsGround = true;
        for (int r = 0; r < m.rows; ++r)
            for (int c = 0; c < m.columns; ++c) map.elevationGrid.raw(terrain::RawCellReaders::Key())(c, r) = std::int16_t(100 + c % 50 + r % 40);
        const terrain::MapCorners k = map.mapCorners;
        const int lastColumn = m.columns - 1, lastRow = m.rows - 1;

        // The centre unit at the middle grid point.
        const terrain::GeoPosition centre =
            terrain::GridPointPosition(k, m.columns, m.rows, lastColumn / 2, lastRow / 2);
        placeUnit(2, centre.lat_deg, centre.lon_deg);

        const float lons[] = {k.lon1, float(centre.lon_deg), k.lon3};
        const float lats[] = {k.lat3, float(centre.lat_deg), k.lat1};
        const char* const sides[3][3] = {{"SW", "S", "SE"}, {"W", "", "E"}, {"NW", "N", "NE"}};
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 3; ++x) {
                if (x == 1 && y == 1) continue;
                SCOPED_TRACE(sides[y][x]);
                network::UnitRecord& unit = network::state().units[1];
                unit.longitude_deg = lons[x];
                unit.latitude_deg = lats[y];
                float column = 0, row = 0, elevation = 0;
                ASSERT_TRUE(GeoToGrid(unit.longitude_deg, unit.latitude_deg, column, row, elevation, 0));
                // The edge column and row themselves.
                if (x == 0) { EXPECT_EQ(column, 0.0f); }
                if (x == 2) { EXPECT_EQ(column, float(lastColumn)); }
                if (y == 0) { EXPECT_EQ(row, 0.0f); }
                if (y == 2) { EXPECT_EQ(row, float(lastRow)); }

                EXPECT_GT(ExtractGridProfile(1, 2), 1);
                EXPECT_GT(radiolink::BuildLinkProfile(1, 2, 0), 1);
                radiolink::PathProfile profile;
                EXPECT_GT(coverage::BuildGridProfileBetween(unit.longitude_deg, unit.latitude_deg,
                                                            float(centre.lon_deg), float(centre.lat_deg), profile),
                          1);
                // The other way too: the corner is the profile's far end.
                EXPECT_GT(ExtractGridProfile(2, 1), 1);
            }

        // A hair past the east edge is off the map for every one of them.
        network::UnitRecord& unit = network::state().units[1];
        unit.longitude_deg = std::nextafter(k.lon3, 1000.0f);
        unit.latitude_deg = float(centre.lat_deg);
        float column = 0, row = 0, elevation = 0;
        EXPECT_FALSE(GeoToGrid(unit.longitude_deg, unit.latitude_deg, column, row, elevation, 0));
        EXPECT_EQ(ExtractGridProfile(1, 2), 0);
    }
}
