// GetProfileElevationAngle against the chord between the two antennas,
// written independently: the angle above the local horizontal at one end is
// atan2(r_far cos(theta) - r_near, r_far sin(theta)) on the sphere of the
// path's effective radius. Then along a real path against GeographicLib
// (the reference of the aiming test): every point of the profile is seen
// on the refracted earth the ends are aimed on.
#include "LinkFixture.h"

#include "antenna/AntennaAiming.h"
#include "link/LinkParameters.h"
#include "link/PathProfile.h"
#include "link/ProfileElevationAngle.h"
#include "tests/support/GeographicLibTools.h"

#include <cmath>
#include <vector>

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
        link().pathEarthRadius_m = kSphereRadius_m;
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

// A pair outside any net has the standard atmosphere (k = 4/3) over the
// profile's sphere.
TEST_F(ProfileElevationAngle, WithoutAPairTheStandardAtmosphere) {
    makeProfile(10, 1000, [](int) { return 0.0; }, 20, 20);
    link().pathEarthRadius_m = 0;
    const double effective_m = kSphereRadius_m * coverage::EffectiveEarthFactor(301);
    EXPECT_NEAR(radiolink::ProfileEarthRadius_m(), effective_m, 1e-6);
    const double halfAngle_deg = 0.5 * 10 * 1000 / (effective_m + 20) * kDegPerRad;
    EXPECT_NEAR(radiolink::GetProfileElevationAngle(10, false), -halfAngle_deg, 1e-6);
}

// Mont Alpha (2000 m) to Pic Bravo (1928.4 m), 43.5 km, 10 m masts, a ridge
// between them: every point's angle is the geometry of the ellipsoid
// (CartConvert) plus the bending of the net's refractivity over the
// geodesic distance (GeodSolve), as the aim toward Pic Bravo is; the last
// point is that aim, and the angle runs on into it without a step (the
// interior once stood on the bare 6367 km sphere: 0.05 degree below the end).
TEST_F(ProfileElevationAngle, EveryPointIsSeenOnTheEarthOfTheAim) {
    REQUIRE_TOOL(QStringLiteral("CartConvert"));
    REQUIRE_TOOL(QStringLiteral("GeodSolve"));
    using geolibtest::runTool;
    placeUnit(1, 45.6, 6.6, 2000);
    placeUnit(2, 45.85, 7.03, 1928.4f);
    join(1, 1);
    join(1, 2);
    network::NetworkState& net = network::state();
    net.antennaHeight_m(1, 1) = 10;
    net.antennaHeight_m(1, 2) = 10;
    const network::UnitRecord& a = net.units[1];
    const network::UnitRecord& b = net.units[2];
    const auto latLon = [](double lat, double lon) {
        return QStringLiteral("%1 %2").arg(lat, 0, 'g', 17).arg(lon, 0, 'g', 17);
    };

    // The geodesic A to B, cut into n intervals.
    const auto inverse = runTool(QStringLiteral("GeodSolve"), {QStringLiteral("-i"), QStringLiteral("-p"), QStringLiteral("6")},
                                 {latLon(a.latitude_deg, a.longitude_deg) + QLatin1Char(' ') +
                                  latLon(b.latitude_deg, b.longitude_deg)});
    ASSERT_EQ(inverse.size(), 1u);
    ASSERT_EQ(inverse[0].size(), 3u);
    const double azimuth_deg = inverse[0][0], length_m = inverse[0][2];
    constexpr int n = 40;
    QStringList directs;
    for (int i = 0; i <= n; ++i)
        directs << latLon(a.latitude_deg, a.longitude_deg) + QStringLiteral(" %1 %2").arg(azimuth_deg, 0, 'g', 17)
                                                                       .arg(i * length_m / n, 0, 'g', 17);
    const auto points = runTool(QStringLiteral("GeodSolve"), {QStringLiteral("-p"), QStringLiteral("9")}, directs);
    ASSERT_EQ(points.size(), std::size_t(n + 1));

    for (const float refractivity_N : {301.0f, 250.0f}) {
        net.nets[1].refractivity_N = refractivity_N;
        radiolink::SetLinkParameters(1, 2, 1);
        ASSERT_EQ(double(link().propagationRecord.txHeight_m), 10.0);
        ASSERT_GT(link().pathEarthRadius_m, 0);
        const double k = coverage::EffectiveEarthFactor(refractivity_N);
        radiolink::PathProfile& p = link().pathProfile;
        p.elevations[1] = n;
        p.elevations[2] = length_m / n;
        const auto ground = [&](int i) {
            return a.elevation_m + (b.elevation_m - a.elevation_m) * i / n + 250 * std::sin(3.14159265358979 * i / n);
        };
        for (int i = 0; i <= n; ++i) p.elevation_m(i) = ground(i);

        // The reference at point i, seen from A (CartConvert in A's frame)
        // and from the point toward A (in the point's frame).
        const auto bend_deg = [&](int i) { return (1 - 1 / k) * (i * length_m / n) / (2 * 6371000.0) * kDegPerRad; };
        QStringList targets;
        for (int i = 0; i <= n; ++i)
            targets << latLon(points[std::size_t(i)][0], points[std::size_t(i)][1]) +
                           QStringLiteral(" %1").arg(ground(i) + 10, 0, 'g', 17);
        const auto seenFromA = runTool(
            QStringLiteral("CartConvert"),
            {QStringLiteral("-p"), QStringLiteral("9"), QStringLiteral("-l"), QString::number(a.latitude_deg, 'g', 17),
             QString::number(a.longitude_deg, 'g', 17), QString::number(double(a.elevation_m) + 10, 'g', 17)},
            targets);
        ASSERT_EQ(seenFromA.size(), std::size_t(n + 1));
        std::vector<double> expected(n + 1, 0.0);
        for (int i = 1; i <= n; ++i) {
            const auto& enu = seenFromA[std::size_t(i)];
            expected[std::size_t(i)] = std::atan2(enu[2], std::hypot(enu[0], enu[1])) * kDegPerRad + bend_deg(i);
            EXPECT_NEAR(radiolink::GetProfileElevationAngle(std::int16_t(i), false), expected[std::size_t(i)], 5e-4)
                << "N = " << refractivity_N << ", point " << i;
        }
        for (const int i : {1, 13, 29, n - 1, n}) {
            const auto& at = points[std::size_t(i)];
            const auto back = runTool(QStringLiteral("CartConvert"),
                                      {QStringLiteral("-p"), QStringLiteral("9"), QStringLiteral("-l"),
                                       QString::number(at[0], 'g', 17), QString::number(at[1], 'g', 17),
                                       QString::number(ground(i) + 10, 'g', 17)},
                                      {latLon(a.latitude_deg, a.longitude_deg) +
                                       QStringLiteral(" %1").arg(double(a.elevation_m) + 10, 0, 'g', 17)});
            ASSERT_EQ(back.size(), 1u);
            const double towardA_deg =
                std::atan2(back[0][2], std::hypot(back[0][0], back[0][1])) * kDegPerRad + bend_deg(i);
            EXPECT_NEAR(radiolink::GetProfileElevationAngle(std::int16_t(i), true), towardA_deg, 5e-4)
                << "N = " << refractivity_N << ", from point " << i;
        }

        // The ends are the aim of each unit toward the other, and the last
        // step is a step like the others.
        const radiolink::LinkSummary& summary = link().linkSummary;
        EXPECT_NEAR(radiolink::GetProfileElevationAngle(n, false), summary.ElevationAngleForward, 1e-5);
        EXPECT_NEAR(radiolink::GetProfileElevationAngle(n, true), summary.ElevationAngleReverse, 1e-5);
        const double lastStep = radiolink::GetProfileElevationAngle(n, false) -
                                radiolink::GetProfileElevationAngle(n - 1, false);
        EXPECT_NEAR(lastStep, expected[n] - expected[n - 1], 1e-4) << "N = " << refractivity_N;
    }
}

// A 245 km link on a map whose cells are not square on the ground (a
// sixty-fourth of a degree both ways at 45 N): the grid builder's length is
// the map's, some 10 % off the ellipsoid's, and the great-circle builder's
// the mean of two local radii. Through either real builder the angle toward
// point i is taken at i / n of the geodesic length (GeodSolve on WGS 84):
// over flat ground with equal masts it falls in equal steps, right into the
// aim of the far unit, with no step at the end.
TEST_F(ProfileElevationAngle, EveryBuilderEndsOnTheAimWithoutAStep) {
    REQUIRE_TOOL(QStringLiteral("GeodSolve"));
    makeExactMap(193, 129, 2 * 111.2, [](int, int) { return 150; });
    placeOnExactMap(1, 8, 8, 150);
    placeOnExactMap(2, 160, 100, 150);
    join(1, 1);
    join(1, 2);
    network::NetworkState& net = network::state();
    net.antennaHeight_m(1, 1) = 10;
    net.antennaHeight_m(1, 2) = 10;
    const network::UnitRecord& a = net.units[1];
    const network::UnitRecord& b = net.units[2];
    const auto inverse = geolibtest::runTool(
        QStringLiteral("GeodSolve"), {QStringLiteral("-i"), QStringLiteral("-p"), QStringLiteral("6")},
        {QStringLiteral("%1 %2 %3 %4")
             .arg(double(a.latitude_deg), 0, 'g', 17)
             .arg(double(a.longitude_deg), 0, 'g', 17)
             .arg(double(b.latitude_deg), 0, 'g', 17)
             .arg(double(b.longitude_deg), 0, 'g', 17)});
    ASSERT_EQ(inverse.size(), 1u);
    ASSERT_EQ(inverse[0].size(), 3u);
    const double geodesic_m = inverse[0][2];
    ASSERT_GT(geodesic_m, 240000);

    for (const bool grid : {true, false}) {
        const char* builder = grid ? "grid" : "great circle";
        int n = 0;
        if (grid) {
            n = radiolink::ExtractGridProfile(1, 2);
        } else {
            ASSERT_TRUE(radiolink::ExtractProfile({a.latitude_deg, a.longitude_deg, 160},
                                                  {b.latitude_deg, b.longitude_deg, 160}, 0,
                                                  radiolink::ProfileMode::Build));
            n = link().pathProfile.intervals();
        }
        ASSERT_GE(n, 50) << builder;
        radiolink::PathProfile& p = link().pathProfile;
        p.elevation_m(0) = a.elevation_m;
        p.elevation_m(n) = b.elevation_m;
        radiolink::SetLinkParameters(1, 2, 1);
        const double radius_m = link().pathEarthRadius_m;
        ASSERT_GT(radius_m, 6.0e6);
        // The builder's own length is not the geodesic's (that is the point).
        const double builderLength_m = n * p.spacing_m();
        if (grid) {
            EXPECT_GT(std::fabs(builderLength_m - geodesic_m), 1000) << builder;
        }

        // Equal masts over a flat sphere: the angle at distance d is
        // -d / (2 R) exactly, with d = i / n of the geodesic.
        std::vector<double> angle(std::size_t(n + 1), 0.0);
        for (int i = 1; i <= n; ++i) {
            angle[std::size_t(i)] = radiolink::GetProfileElevationAngle(std::int16_t(i), false);
            const double expected_deg = -(geodesic_m * i / n) / (2 * radius_m) * kDegPerRad;
            EXPECT_NEAR(angle[std::size_t(i)], expected_deg, 1e-5) << builder << ", point " << i;
        }
        // The far end is the aim, and every step, the last included, is
        // the same fall.
        EXPECT_NEAR(angle[std::size_t(n)], link().linkSummary.ElevationAngleForward, 1e-9) << builder;
        const double step = angle[2] - angle[1];
        ASSERT_LT(step, 0) << builder;
        for (int i = 2; i <= n; ++i)
            EXPECT_NEAR(angle[std::size_t(i)] - angle[std::size_t(i - 1)], step, 1e-7) << builder << ", step " << i;
        // Seen back from the far end, the angle is the reverse aim.
        EXPECT_NEAR(radiolink::GetProfileElevationAngle(std::int16_t(n), true), link().linkSummary.ElevationAngleReverse,
                    1e-9)
            << builder;
    }
}

} // namespace
