// The elevation angle between two antennas against GeographicLib: with a
// radius factor of 1 it is the bare geometry, which CartConvert gives as the
// direction of the far antenna in the east-north-up frame of the near one
// (the ellipsoid's normal is up); with a factor k the ray bends, and the
// angle rises by (1 - 1/k) s / (2 R) over the geodesic distance s of
// GeodSolve. Then the angle between two units of a net, which every antenna
// aimed at a unit takes as its tilt.
#include "tests/link/LinkFixture.h"

#include "antenna/AntennaAiming.h"
#include "tests/support/GeographicLibTools.h"
#include "tests/support/TestSupport.h"

#include <QStringList>

#include <cmath>
#include <numbers>
#include <vector>

using namespace linktest;

namespace {

constexpr double kDegPerRad = 180.0 / std::numbers::pi;
// The earth's mean radius: only scales the bending term of the reference,
// whose size (below 0.07 degree here) makes 0.3 % of radius negligible.
constexpr double kMeanEarthRadius_m = 6371000.0;

struct PathCase {
    const char* what;
    coverage::PathEnd a, b;
};

const std::vector<PathCase>& pathCases() {
    static const std::vector<PathCase> cases = {
        {"Mont Alpha to Pic Bravo, 43.5 km, a quarter degree of latitude", {45.6, 6.6, 2010}, {45.85, 7.03, 1938.4}},
        {"along the equator, level", {0, 0, 10}, {0, 0.1, 10}},
        {"up a meridian to a high mast", {60, 10, 100}, {60.5, 10, 1500}},
        {"along a parallel, 79 km", {45, 7, 0}, {45, 8, 0}},
        {"southern hemisphere, north-east", {-33, 151, 50}, {-33.3, 151.4, 900}},
        {"far north, 225 km", {70, 20, 0}, {69, 25, 300}},
        {"a few km, level", {45, 7, 100}, {45, 7.1, 100}},
        {"down a mountain, 100 km south-north", {10, -70, 4000}, {10.9, -70, 10}},
        {"across the antimeridian", {-16.5, 179.9, 300}, {-16.2, -179.8, 20}},
        {"a few hundred metres, steep", {47.3, 8.5, 400}, {47.302, 8.503, 650}},
    };
    return cases;
}

QString point(double lat, double lon) { return QStringLiteral("%1 %2").arg(lat, 0, 'g', 17).arg(lon, 0, 'g', 17); }

using geolibtest::runTool;

// The geometric elevation angle at `from` toward `to`, degrees (CartConvert
// in the local frame of `from`, WGS84).
double geometricAngle_deg(const coverage::PathEnd& from, const coverage::PathEnd& to) {
    const auto rows = runTool(QStringLiteral("CartConvert"),
                              {QStringLiteral("-p"), QStringLiteral("9"), QStringLiteral("-l"),
                               QString::number(from.lat_deg, 'g', 17), QString::number(from.lon_deg, 'g', 17),
                               QString::number(from.height_m, 'g', 17)},
                              {point(to.lat_deg, to.lon_deg) + QStringLiteral(" %1").arg(to.height_m, 0, 'g', 17)});
    if (rows.size() != 1 || rows[0].size() != 3) return std::nan("");
    const double east = rows[0][0], north = rows[0][1], up = rows[0][2];
    return std::atan2(up, std::hypot(east, north)) * kDegPerRad;
}

double geodesicDistance_m(const coverage::PathEnd& a, const coverage::PathEnd& b) {
    const auto rows =
        runTool(QStringLiteral("GeodSolve"), {QStringLiteral("-i"), QStringLiteral("-p"), QStringLiteral("6")},
                {point(a.lat_deg, a.lon_deg) + QLatin1Char(' ') + point(b.lat_deg, b.lon_deg)});
    return rows.size() == 1 && rows[0].size() == 3 ? rows[0][2] : std::nan("");
}

TEST(PathElevationAngle, IsTheGeometryOfTheEllipsoidWithAFactorOfOne) {
    REQUIRE_TOOL(QStringLiteral("CartConvert"));
    const coverage::EarthShape wgs84;   // factor 1
    for (const PathCase& c : pathCases()) {
        // 1e-4 degree: the sphere of the middle's radius follows the
        // ellipsoid to a few metres over these paths (2 urad at 225 km).
        EXPECT_NEAR(coverage::PathElevationAngle_deg(c.a, c.b, wgs84), geometricAngle_deg(c.a, c.b), 1e-4) << c.what;
        EXPECT_NEAR(coverage::PathElevationAngle_deg(c.b, c.a, wgs84), geometricAngle_deg(c.b, c.a), 1e-4)
            << c.what << ", back";
    }
}

TEST(PathElevationAngle, TheRayBendsWithTheRadiusFactor) {
    REQUIRE_TOOL(QStringLiteral("CartConvert"));
    REQUIRE_TOOL(QStringLiteral("GeodSolve"));
    for (const double k : {4.0 / 3.0, coverage::EffectiveEarthFactor(250), 0.8}) {
        const coverage::EarthShape earth{6378137.0, 6356752.314245, k};
        for (const PathCase& c : pathCases()) {
            const double bend_deg = (1 - 1 / k) * geodesicDistance_m(c.a, c.b) / (2 * kMeanEarthRadius_m) * kDegPerRad;
            // The reference's bending is the first-order term: good to 0.0015
            // degree over 225 km or up a 38 degree slope, a tenth of the
            // bending itself on the long paths.
            EXPECT_NEAR(coverage::PathElevationAngle_deg(c.a, c.b, earth), geometricAngle_deg(c.a, c.b) + bend_deg,
                        1.5e-3)
                << c.what << ", k = " << k;
        }
    }
}

// On one earth, the angles seen from both ends add up to minus the central
// angle of the effective earth, whatever the heights; a level path is seen
// alike from both ends.
TEST(PathElevationAngle, BothEndsStandOnOneEarth) {
    const coverage::EarthShape earth{6378137.0, 6356752.314245, 4.0 / 3.0};
    const coverage::PathEnd a{45.6, 6.6, 10}, b{45.85, 7.03, 10};
    const double ab = coverage::PathElevationAngle_deg(a, b, earth);
    EXPECT_NEAR(coverage::PathElevationAngle_deg(b, a, earth), ab, 1e-12);
    const coverage::PathEnd high{45.85, 7.03, 2500};
    const double sum =
        coverage::PathElevationAngle_deg(a, high, earth) + coverage::PathElevationAngle_deg(high, a, earth);
    EXPECT_NEAR(sum, 2 * ab, 1e-9);
    // One place, one height: no angle; straight up and down otherwise.
    EXPECT_EQ(coverage::PathElevationAngle_deg(a, a, earth), 0);
    EXPECT_NEAR(coverage::PathElevationAngle_deg(a, {45.6, 6.6, 50}, earth), 90, 1e-9);
    EXPECT_NEAR(coverage::PathElevationAngle_deg({45.6, 6.6, 50}, a, earth), -90, 1e-9);
}

class UnitElevationAngle : public LinkTest {};

// Mont Alpha (2000 m, a 10 m mast) and Pic Bravo (1928.4 m, 10 m) 43.5 km
// apart: about -0.29 degree by geometry, -0.24 degree with the standard
// atmosphere's 4/3 that the link uses at N = 301. Taking each end's own
// ellipsoid radius put Pic Bravo, a quarter degree further north, 92 m
// lower, and gave -0.414 degree.
TEST_F(UnitElevationAngle, FollowsTheNetsRefractivity) {
    REQUIRE_TOOL(QStringLiteral("CartConvert"));
    REQUIRE_TOOL(QStringLiteral("GeodSolve"));
    placeUnit(1, 45.6, 6.6, 2000);
    placeUnit(2, 45.85, 7.03, 1928.4f);
    join(1, 1);
    join(1, 2);
    network::NetworkState& s = network::state();
    s.antennaHeight_m(1, 1) = 10;
    s.antennaHeight_m(1, 2) = 10;
    const network::UnitRecord& u1 = s.units[1];
    const network::UnitRecord& u2 = s.units[2];
    const coverage::PathEnd alpha{u1.latitude_deg, u1.longitude_deg, double(u1.elevation_m) + 10};
    const coverage::PathEnd bravo{u2.latitude_deg, u2.longitude_deg, double(u2.elevation_m) + 10};
    const double distance_m = geodesicDistance_m(alpha, bravo);
    EXPECT_NEAR(distance_m, 43500, 100);
    const double geometric_deg = geometricAngle_deg(alpha, bravo);
    EXPECT_NEAR(geometric_deg, -0.289, 0.001);

    struct RefractivityCase {
        float refractivity_N;
        double factor;
    };
    for (const RefractivityCase c : {RefractivityCase{301, 4.0 / 3.0}, {250, coverage::EffectiveEarthFactor(250)},
                                     {400, coverage::EffectiveEarthFactor(400)}}) {
        s.nets[1].refractivity_N = c.refractivity_N;
        const double expected_deg =
            geometric_deg + (1 - 1 / c.factor) * distance_m / (2 * kMeanEarthRadius_m) * kDegPerRad;
        const double ab = coverage::GetUnitElevationAngle(1, 1, 2);
        EXPECT_NEAR(ab, expected_deg, 5e-4) << "N = " << c.refractivity_N;
        // Every antenna aimed at the other unit takes that angle as its tilt.
        s.antennaAzimuth(1, 1) = std::int16_t(network::kAimedAtUnit + 2);
        EXPECT_EQ(coverage::GetUnitAntennaAim(1, 1).tilt_deg, ab) << "N = " << c.refractivity_N;
    }
    s.nets[1].refractivity_N = 301;
    EXPECT_NEAR(coverage::GetUnitElevationAngle(1, 1, 2), -0.241, 0.001);
    EXPECT_NEAR(coverage::EffectiveEarthFactor(301), 4.0 / 3.0, 1e-4);
}

} // namespace
