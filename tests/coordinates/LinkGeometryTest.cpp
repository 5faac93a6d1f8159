// AzimuthFromXY and the antenna aiming geometry between units.
#include "tests/link/LinkFixture.h"

#include "antenna/AntennaAiming.h"
#include "coordinates/LinkGeometry.h"

#include <cmath>
#include <numbers>

using namespace linktest;

namespace {

constexpr double pi = std::numbers::pi;

struct XYCase {
    double x, y, angle_rad;
};

TEST(AzimuthFromXY, QuadrantsAxesAndOrigin) {
    for (const XYCase c : {XYCase{1, 0, 0}, {0, 1, pi / 2}, {-1, 0, pi}, {0, -1, 3 * pi / 2}, {0, 0, 0},
                           {1, 1, pi / 4}, {-1, 1, 3 * pi / 4}, {-1, -1, 5 * pi / 4}, {1, -1, 7 * pi / 4},
                           {2, -0.5, 2 * pi + std::atan(-0.25)}, {0.5, -2, 3 * pi / 2 + std::atan(0.25)}}) {
        EXPECT_NEAR(radiolink::AzimuthFromXY(c.x, c.y), c.angle_rad, 1e-15) << c.x << ", " << c.y;
    }
    // The cosine and sine of an angle give the angle back.
    for (double a = 0; a < 2 * pi; a += 0.1) EXPECT_NEAR(radiolink::AzimuthFromXY(std::cos(a), std::sin(a)), a, 1e-12);
}

class AntennaAiming : public LinkTest {};

TEST_F(AntennaAiming, BearingsAlongAMeridian) {
    placeUnit(1, 45, 7);
    placeUnit(2, 46, 7);
    double ab = 0, ba = 0;
    coverage::GetUnitBearings(1, 2, ab, ba);
    EXPECT_NEAR(ab, 0, 1e-9);
    EXPECT_NEAR(ba, 180, 1e-9);
}

TEST_F(AntennaAiming, NoBearingsWithoutTwoPlaces) {
    placeUnit(1, 45, 7);
    placeUnit(2, 45, 7);
    double ab = 0, ba = 0;
    coverage::GetUnitBearings(1, 2, ab, ba);
    EXPECT_EQ(ab, -1);
    EXPECT_EQ(ba, -1);
    ab = ba = 0;
    coverage::GetUnitBearings(1, 11, ab, ba);   // no unit 11
    EXPECT_EQ(ab, -1);
    EXPECT_EQ(ba, -1);
}

// On one parallel, at the same height, each sees the other slightly below
// the horizontal: about half the central angle of the effective earth (k =
// 4/3 at the net's standard refractivity).
TEST_F(AntennaAiming, ElevationAnglesOverTheCurvedEarth) {
    placeUnit(1, 45, 7, 100);
    placeUnit(2, 45, 7.1, 100);
    const double ab = coverage::GetUnitElevationAngle(1, 1, 2);
    const double ba = coverage::GetUnitElevationAngle(1, 2, 1);
    // Central angle of 0.1 degree of longitude at 45 degrees.
    const double halfAngle_deg = 0.5 * 0.1 * std::cos(45 * pi / 180);
    EXPECT_NEAR(ab, -halfAngle_deg * 3 / 4, 1e-4);
    EXPECT_NEAR(ba, ab, 1e-9);

    // A mast 100 m higher at B, 7.9 km away, looks down on A.
    network::state().antennaHeight_m(1, 2) = 102;
    EXPECT_GT(coverage::GetUnitElevationAngle(1, 1, 2), 0.6);
    EXPECT_LT(coverage::GetUnitElevationAngle(1, 2, 1), -0.7);

    EXPECT_EQ(coverage::GetUnitElevationAngle(1, 1, 1), 0);   // no chord
    EXPECT_EQ(coverage::GetUnitElevationAngle(9, 1, 2), 0);   // no net 9
    EXPECT_EQ(coverage::GetUnitElevationAngle(1, 1, 12), 0);  // no unit 12
}

// Unit 1's system names no pattern file: isotropic (the patterns themselves
// are tested in tests/antenna).
TEST_F(AntennaAiming, AUnitWithoutAPatternIsIsotropic) {
    EXPECT_EQ(coverage::GetUnitAntennaGain(1, 1, 45, 3), 0);
}

} // namespace
