/*
 * Checks azimuths, the capped arc sine and destination points on a sphere of radius 6367 km, where
 * 100 km is an arc of 0.89989 degrees.
 */
#include "coordinates/SphereGeometry.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

TEST(SphereGeometry, Atan2DegGivesTheAzimuthOfNorthAndEastComponents) {
    const struct {
        double a, b, deg;
    } cases[] = {
        {1, 0, 0}, {0, 1, 90}, {-1, 0, 180}, {0, -1, 270}, {0, 0, 0},
        {1, 1, 45}, {-1, 1, 135}, {-1, -1, 225}, {1, -1, 315}, {1, -1e-12, 360 - 5.7e-11},
    };
    for (const auto& c : cases) EXPECT_NEAR(Atan2Deg(c.a, c.b), c.deg, 1e-9) << c.a << "," << c.b;
    // The exact angle is so little below 360 that adding 360 to it rounds to 360.0; the result
    // must still stay under a full turn.
    EXPECT_LT(Atan2Deg(1, -1e-300), 360.0);
}

TEST(SphereGeometry, ArcSinIsCappedJustShortOfTheRightAngle) {
    // The cap lies 0.0009995 rad, about 0.057 degrees, short of pi / 2.
    EXPECT_NEAR(ArcSin(1), 1.5697968, 1e-7);
    EXPECT_NEAR(ArcSin(-1), -1.5697968, 1e-7);
    EXPECT_NEAR(ArcSin(0.5), std::asin(0.5), 1e-12);
    EXPECT_EQ(ArcSin(0), 0);
    EXPECT_EQ(ArcSin(std::nan("")), 0);
}

TEST(SphereGeometry, DestinationPointOnTheProgramsSphere) {
    const struct {
        double lat, lon, dist, az;
        float expLat, expLon;
    } cases[] = {
        {45, -73, 100, 90, 44.992935f, -71.72747f},
        {45, -73, 100, 0, 45.899887f, -73.0f},
        {0, 179.5, 111.13, 90, 0.0f, -179.49995f},   // wraps across the date line
    };
    for (const auto& c : cases) {
        float lat = 0, lon = 0;
        ASSERT_TRUE(DestinationPoint(c.lat, c.lon, c.dist, c.az, lat, lon));
        EXPECT_NEAR(lat, c.expLat, 2e-5) << c.lat << " " << c.az;
        EXPECT_NEAR(lon, c.expLon, 2e-5) << c.lat << " " << c.az;
    }
}

TEST(SphereGeometry, OverThePoleTheLongitudeTurnsAround) {
    float lat = 0, lon = 0;
    ASSERT_TRUE(DestinationPoint(89.9, 0, 50, 0, lat, lon));
    EXPECT_NEAR(lat, 89.65, 1e-4);   // 89.9 + 0.44994 over the pole
    EXPECT_EQ(lon, 180.0f);
}

TEST(SphereGeometry, NoDirectionAtThePoles) {
    float lat = 7, lon = 7;
    EXPECT_FALSE(DestinationPoint(90, 0, 100, 45, lat, lon));
    // A quarter of the circumference due north from the equator ends on the pole. The refusal
    // leaves both outputs at the 7 they started with.
    EXPECT_FALSE(DestinationPoint(0, 0, 6367 * 3.14159265358979 / 2, 0, lat, lon));   // onto the pole
    EXPECT_EQ(lat, 7);
    EXPECT_EQ(lon, 7);
}

} // namespace
