/*
 * Checks the conversions between geographic coordinates and picture pixels, and between geographic
 * coordinates and posts of the current map. The picture tests build a georeference by hand and
 * pass it in, so they need no map. The grid tests install a small map in the shared terrain state
 * first, with elevations that encode row and column, so that a wrong post shows up in the value
 * read. Both groups cover edges, the date line and degenerate input, including what the output
 * arguments hold when a call returns false.
 */
#include "coordinates/GeoTransforms.h"
#include "terrain/MapGridLookup.h"

#include "terrain/MapNeighbours.h"
#include "tests/coordinates/CoordinateTestSupport.h"
#include "terrain/RawCellReaders.h"

#include <cmath>
#include <vector>

namespace {

using PictureTransform = CoordinateTest;

// Corners run clockwise from the north-west. Width and height count pixels, so the last pixel is
// width - 1: 801 pixels over 2 degrees give 400 steps per degree.
PictureGeoRef northUp(float west, float north, float east, float south, float width, float height) {
    PictureGeoRef p;
    p.Pictype = 1;
    p.lon1 = west, p.lat1 = north;
    p.lon2 = east, p.lat2 = north;
    p.lon3 = east, p.lat3 = south;
    p.lon4 = west, p.lat4 = south;
    p.ScaleWidth = width;
    p.ScaleHeight = height;
    return p;
}

TEST_F(PictureTransform, CornersAndCentreOfANorthUpMap) {
    const PictureGeoRef p = northUp(5, 46, 7, 45, 801, 401);
    float x = 0, y = 0;
    ASSERT_TRUE(GeoToPicture(p, 5, 46, x, y));
    EXPECT_EQ(x, 0);
    EXPECT_EQ(y, 0);
    ASSERT_TRUE(GeoToPicture(p, 7, 45, x, y));
    EXPECT_EQ(x, 800);
    EXPECT_EQ(y, 400);
    ASSERT_TRUE(GeoToPicture(p, 6, 45.5f, x, y));
    EXPECT_EQ(x, 400);
    EXPECT_EQ(y, 200);

    float lon = 0, lat = 0;
    ASSERT_TRUE(PictureToGeo(p, 0, 0, lon, lat));
    EXPECT_EQ(lon, 5);
    EXPECT_EQ(lat, 46);
    ASSERT_TRUE(PictureToGeo(p, 800, 400, lon, lat));
    EXPECT_EQ(lon, 7);
    EXPECT_EQ(lat, 45);
}

// The tolerance is a fraction of the picture's span: on 10 degrees, an overrun of 0.0005 is
// accepted and one of 0.002 is refused.
TEST_F(PictureTransform, TheRightEdgeHasATenThousandthOfTolerance) {
    const PictureGeoRef p = northUp(0, 10, 10, 0, 1001, 1001);
    float x = 0, y = 0;
    EXPECT_TRUE(GeoToPicture(p, 10, 5, x, y));
    EXPECT_EQ(x, 1000);
    EXPECT_TRUE(GeoToPicture(p, 10 + 0.00005f * 10, 5, x, y));
    EXPECT_FALSE(GeoToPicture(p, 10 + 0.0002f * 10, 5, x, y));
    EXPECT_EQ(x, 1000);   // written off the picture too (1000.2 rounds to 1000)
    EXPECT_FALSE(GeoToPicture(p, 20, 5, x, y));
    EXPECT_EQ(x, 2000);
}

TEST_F(PictureTransform, PicturesAcrossTheDateLine) {
    const PictureGeoRef east = northUp(170, 10, 190, 0, 201, 101);
    float x = 0, y = 0;
    // -175 + 360 = 185, which is 15 of 20 degrees from the west edge: 0.75 * 200 = 150.
    ASSERT_TRUE(GeoToPicture(east, -175, 5, x, y));   // placed at 185
    EXPECT_EQ(x, 150);
    const PictureGeoRef west = northUp(-190, 10, -170, 0, 201, 101);
    ASSERT_TRUE(GeoToPicture(west, 175, 5, x, y));    // placed at -185
    EXPECT_EQ(x, 50);
}

// The two directions fail differently: GeoToPicture writes 1 - size into its outputs, while
// PictureToGeo leaves the longitude as the caller set it.
TEST_F(PictureTransform, OtherPictureTypesAreNeverHit) {
    for (const std::int16_t type : {0, 3, 4}) {
        PictureGeoRef p = northUp(0, 10, 10, 0, 640, 480);
        p.Pictype = type;
        float x = 0, y = 0;
        EXPECT_FALSE(GeoToPicture(p, 5, 5, x, y));
        EXPECT_EQ(x, 1 - 640);
        EXPECT_EQ(y, 1 - 480);
        float lon = 99, lat = 99;
        EXPECT_FALSE(PictureToGeo(p, 5, 5, lon, lat));
        EXPECT_EQ(lon, 99);
    }
}

TEST_F(PictureTransform, DegeneratePicturesAnswerFalseWithoutFault) {
    PictureGeoRef flat = northUp(3, 10, 3, 0, 640, 480);   // no width in longitude
    float x = 0, y = 0;
    EXPECT_FALSE(GeoToPicture(flat, 3, 5, x, y));
    EXPECT_EQ(x, -1);
    EXPECT_EQ(y, -1);
    // A single pixel leaves width - 1 = 0 steps to spread the 10 degrees over, so no position can
    // be worked out and the longitude stays at 7.
    PictureGeoRef onePixel = northUp(0, 10, 10, 0, 1, 1);
    float lon = 7, lat = 7;
    EXPECT_FALSE(PictureToGeo(onePixel, 0, 0, lon, lat));
    EXPECT_EQ(lon, 7);
    PictureGeoRef quad = flat;
    quad.Pictype = 2;
    EXPECT_FALSE(GeoToPicture(quad, 3, 5, x, y));
}

// A calibrated picture rotated and sheared into a parallelogram, in both
// orientations the closed form tells apart (north up and north to the side).
TEST_F(PictureTransform, ParallelogramRoundTripsPixelToGeoToPixel) {
    // In a parallelogram corner 3 equals corner 2 + corner 4 - corner 1: 12.0 + 10.4 - 10.0 = 12.4
    // and 50.3 + 48.8 - 50.0 = 49.1. Keep this when changing a corner, as the round trip below is
    // compared exactly.
    PictureGeoRef upright;
    upright.Pictype = 2;
    upright.lon1 = 10.0f, upright.lat1 = 50.0f;
    upright.lon2 = 12.0f, upright.lat2 = 50.3f;
    upright.lon3 = 12.4f, upright.lat3 = 49.1f;
    upright.lon4 = 10.4f, upright.lat4 = 48.8f;
    upright.ScaleWidth = 1200;
    upright.ScaleHeight = 900;

    PictureGeoRef sideways = upright;   // north to the left
    sideways.lon1 = 10.0f, sideways.lat1 = 48.0f;
    sideways.lon2 = 10.2f, sideways.lat2 = 50.0f;
    sideways.lon3 = 12.2f, sideways.lat3 = 50.1f;
    sideways.lon4 = 12.0f, sideways.lat4 = 48.1f;

    for (const PictureGeoRef& p : {upright, sideways}) {
        for (float px = 0; px <= 1199; px += 109)
            for (float py = 0; py <= 899; py += 89) {
                float lon = 0, lat = 0, x = 0, y = 0;
                ASSERT_TRUE(PictureToGeo(p, px, py, lon, lat));
                ASSERT_TRUE(GeoToPicture(p, lon, lat, x, y)) << px << "," << py;
                // Exact equality holds because GeoToPicture rounds to whole pixels, which absorbs
                // the single-precision error of the two conversions.
                EXPECT_EQ(x, px);
                EXPECT_EQ(y, py);
            }
    }
}

TEST_F(PictureTransform, GeneralQuadrilateralStaysWithinAFewThousandths) {
    PictureGeoRef p;
    p.Pictype = 2;
    p.lon1 = 10.0f, p.lat1 = 50.0f;
    p.lon2 = 12.1f, p.lat2 = 50.2f;
    p.lon3 = 12.3f, p.lat3 = 48.9f;
    p.lon4 = 10.2f, p.lat4 = 48.7f;
    p.ScaleWidth = 1000;
    p.ScaleHeight = 1000;
    for (float px = 0; px <= 999; px += 111)
        for (float py = 0; py <= 999; py += 111) {
            float lon = 0, lat = 0, x = 0, y = 0;
            PictureToGeo(p, px, py, lon, lat);
            GeoToPicture(p, lon, lat, x, y);
            // Five pixels on a side of 1000 are five thousandths of the picture.
            EXPECT_LE(std::fabs(x - px), 5.0f);
            EXPECT_LE(std::fabs(y - py), 5.0f);
        }
}

TEST_F(PictureTransform, PixelsOffThePictureAreExtrapolated) {
    const PictureGeoRef p = northUp(0, 10, 10, 0, 101, 101);
    float lon = 0, lat = 0;
    EXPECT_FALSE(PictureToGeo(p, 150, -50, lon, lat));
    EXPECT_FLOAT_EQ(lon, 15);
    EXPECT_FLOAT_EQ(lat, 15);
}

// The current map: 11 x 6 posts over 6..7 E, 46..46.5 N, elevation
// 100 * row + column.
class GridTransform : public CoordinateTest {
protected:
    // The base set-up must run first: it saves the current map, which installMap then overwrites
    // and TearDown puts back.
    void SetUp() override {
        CoordinateTest::SetUp();
        installMap(6.0f, 46.5f, 7.0f, 46.0f, 11, 6, [](int c, int r) { return std::int16_t(100 * r + c); });
    }
};

TEST_F(GridTransform, RowZeroIsTheSouthEdge) {
    float column = -1, row = -1, elev = 0;
    ASSERT_TRUE(GeoToGrid(6.0f, 46.0f, column, row, elev, 0));
    EXPECT_EQ(column, 0);
    EXPECT_EQ(row, 0);
    EXPECT_EQ(elev, 0);
    ASSERT_TRUE(GeoToGrid(7.0f, 46.5f, column, row, elev, 0));
    EXPECT_FLOAT_EQ(column, 10);
    EXPECT_FLOAT_EQ(row, 5);
    EXPECT_FLOAT_EQ(elev, 510);
    // Posts lie 0.1 degree apart both ways, so 0.25 degree from the west and south edges is 2.5
    // posts; a last argument of 0 keeps the fraction.
    ASSERT_TRUE(GeoToGrid(6.25f, 46.25f, column, row, elev, 0));
    EXPECT_FLOAT_EQ(column, 2.5f);
    EXPECT_FLOAT_EQ(row, 2.5f);
}

TEST_F(GridTransform, RoundingTakesHalvesToEven) {
    float column = 0, row = 0, elev = 0;
    ASSERT_TRUE(GeoToGrid(6.25f, 46.25f, column, row, elev, 1));
    EXPECT_EQ(column, 2);
    EXPECT_EQ(row, 2);
    // The elevation is that of the rounded post, 100 * 2 + 2, not the 252.5 found between posts.
    EXPECT_EQ(elev, 202);
    // Exact halves need binary fractions: columns of 1/8 degree.
    const MapGridGeometry eighths{6.0f, 47.0f, 7.0f, 46.0f, 8, 8};
    // The last two geometry members act as steps, not posts: 0.3125 * 8 = 2.5 and 0.4375 * 8 =
    // 3.5. The first tells half-to-even from rounding up, the second from rounding down.
    ASSERT_TRUE(MapGridPosition(eighths, 6.3125f, 46.4375f, true, column, row));
    EXPECT_EQ(column, 2);   // 2.5
    EXPECT_EQ(row, 4);      // 3.5
}

TEST_F(GridTransform, OffTheMapStillGivesTheGridPosition) {
    float column = 0, row = 0, elev = 0;
    EXPECT_FALSE(GeoToGrid(5.9f, 46.25f, column, row, elev, 1));
    EXPECT_EQ(column, -1);
    EXPECT_EQ(row, 2);
}

TEST_F(GridTransform, WithoutAMapNothingIsWritten) {
    // An empty grid stands for no map; the values of 42 show that the outputs are left untouched.
    terrain::state().elevationGrid.raw(terrain::RawCellReaders::Key()) = terrain::ElevationGrid{};
    float column = 42, row = 42, elev = 42;
    EXPECT_FALSE(GeoToGrid(6.5f, 46.25f, column, row, elev, 1));
    EXPECT_EQ(column, 42);
    EXPECT_EQ(elev, 42);
}

TEST_F(GridTransform, MapExtractionSamplesThroughGeoToGrid) {
    ConnectMapElevationHook();
    float elev = 0;
    ASSERT_TRUE(terrain::neighbours().mapElevationAt(6.25f, 46.25f, elev));
    // The mean of the four surrounding posts: (202 + 203 + 302 + 303) / 4.
    EXPECT_FLOAT_EQ(elev, 252.5f);   // not rounded to a post
    EXPECT_FALSE(terrain::neighbours().mapElevationAt(8.0f, 46.25f, elev));
    // The fixture's TearDown does not reset this hook, so it is cleared here to keep it from
    // reaching later tests.
    terrain::neighbours().mapElevationAt = nullptr;
}

// With 20 steps over 20 degrees a column is one degree: -175 becomes 185, 15 columns from 170, and
// 175 becomes -185, 5 columns from -190.
TEST_F(GridTransform, MapsAcrossTheDateLine) {
    MapGridGeometry g{170.0f, 10.0f, 190.0f, 0.0f, 20, 10};
    float column = 0, row = 0;
    ASSERT_TRUE(MapGridPosition(g, -175.0f, 5.0f, true, column, row));
    EXPECT_EQ(column, 15);
    g = MapGridGeometry{-190.0f, 10.0f, -170.0f, 0.0f, 20, 10};
    ASSERT_TRUE(MapGridPosition(g, 175.0f, 5.0f, true, column, row));
    EXPECT_EQ(column, 5);
}

} // namespace
