// GetProfileElevationAngle against the chord between the two antennas,
// written independently: the angle above the local horizontal at one end is
// atan2(r_far cos(theta) - r_near, r_far sin(theta)).
#include "LinkFixture.h"

#include "link/ProfileElevationAngle.h"

#include <cmath>

using namespace linktest;

namespace {

constexpr double kSphereRadius_m = 6367000.0;
constexpr double kDegPerRad = 180.0 / 3.14159265358979323846;

class ProfileElevationAngle : public LinkTest {
protected:
    // A profile of n intervals of `spacing_m` with ground f(i), and the
    // record's antenna heights.
    template <class F>
    void makeProfile(int n, double spacing_m, F ground, double tx_m, double rx_m) {
        radiolink::PathProfile& p = link().pathProfile;
        p.elevations[1] = n;
        p.elevations[2] = spacing_m;
        for (int i = 0; i <= n; ++i) p.elevation_m(i) = ground(i);
        link().propagationRecord.txHeight_m = tx_m;
        link().propagationRecord.rxHeight_m = rx_m;
    }

    static double chordAngle_deg(double near_m, double far_m, double theta_rad) {
        return std::atan2(far_m * std::cos(theta_rad) - near_m, far_m * std::sin(theta_rad)) * kDegPerRad;
    }
    // The expectation for point i, seen from the transmitter or from the point.
    static double expected_deg(int i, bool atPoint) {
        const radiolink::PathProfile& p = link().pathProfile;
        const double theta = i * p.spacing_m() / kSphereRadius_m;
        const double rTx = kSphereRadius_m + p.elevation_m(0) + link().propagationRecord.txHeight_m;
        const double rPoint = kSphereRadius_m + p.elevation_m(i) + link().propagationRecord.rxHeight_m;
        return atPoint ? chordAngle_deg(rPoint, rTx, theta) : chordAngle_deg(rTx, rPoint, theta);
    }
};

struct ProfileCase {
    const char* what;
    int n;
    double spacing_m;
    double tx_m, rx_m;
    double (*ground)(int);
};

TEST_F(ProfileElevationAngle, MatchesTheChordAtEveryPoint) {
    const ProfileCase cases[] = {
        {"flat ground, equal masts", 20, 500, 10, 10, [](int) { return 100.0; }},
        {"a hill in the middle", 40, 250, 30, 2, [](int i) { return 200.0 + 600.0 * std::exp(-0.01 * (i - 20) * (i - 20)); }},
        {"down into a valley", 157, 30, 2, 2, [](int i) { return 1500.0 - 8.0 * i; }},
        {"long and high", 1002, 200, 50, 10, [](int i) { return 3000.0 * std::sin(i * 0.01); }},
        {"below sea level", 10, 1000, 0, 0, [](int i) { return -400.0 + i; }},
    };
    for (const ProfileCase& c : cases) {
        makeProfile(c.n, c.spacing_m, c.ground, c.tx_m, c.rx_m);
        for (int i = 1; i <= c.n; ++i) {
            for (const bool atPoint : {false, true}) {
                EXPECT_NEAR(radiolink::GetProfileElevationAngle(std::int16_t(i), atPoint), expected_deg(i, atPoint),
                            1e-9)
                    << c.what << ", point " << i << (atPoint ? " toward the transmitter" : " from the transmitter");
            }
        }
    }
}

// Over flat ground with equal heights both ends look down by half the
// central angle: the earth bulges between them.
TEST_F(ProfileElevationAngle, EqualHeightsLookDownByHalfTheCentralAngle) {
    makeProfile(10, 1000, [](int) { return 0.0; }, 20, 20);
    const double halfAngle_deg = 0.5 * 10 * 1000 / (kSphereRadius_m + 20) * kDegPerRad;
    EXPECT_NEAR(radiolink::GetProfileElevationAngle(10, false), -halfAngle_deg, 1e-6);
    EXPECT_NEAR(radiolink::GetProfileElevationAngle(10, true), -halfAngle_deg, 1e-6);
}

TEST_F(ProfileElevationAngle, ZeroOutsideTheProfileAndWithoutAChord) {
    makeProfile(10, 1000, [](int i) { return 10.0 * i; }, 5, 5);
    for (const int i : {0, -1, 11, 1000}) {
        EXPECT_EQ(radiolink::GetProfileElevationAngle(std::int16_t(i), false), 0) << i;
        EXPECT_EQ(radiolink::GetProfileElevationAngle(std::int16_t(i), true), 0) << i;
    }
    EXPECT_NE(radiolink::GetProfileElevationAngle(10, false), 0);

    // No profile at all.
    link().pathProfile = radiolink::PathProfile{};
    EXPECT_EQ(radiolink::GetProfileElevationAngle(1, false), 0);

    // Spacing 0 and equal heights: both antennas at one place.
    makeProfile(4, 0, [](int) { return 50.0; }, 3, 3);
    EXPECT_EQ(radiolink::GetProfileElevationAngle(2, false), 0);
    EXPECT_EQ(radiolink::GetProfileElevationAngle(2, true), 0);
}

} // namespace
