// The great-circle profile: point counts and spacing, the ellipsoid length,
// elevations from the map in memory, and the resampling of the exports.
#include "LinkFixture.h"

#include "link/PathProfile.h"

#include <cmath>
#include <numbers>
#include <vector>

using namespace linktest;
using radiolink::ExtractProfile;
using radiolink::ProfileEnd;
using radiolink::ProfileMode;

namespace {

constexpr double kDegPerRad = 180.0 / std::numbers::pi;
constexpr double kWgs84A_m = 6378137.0;

// Two ends on the equator `length_m` apart: the local radius there is the
// semi-major axis, so the path length is exactly a times the angle.
std::pair<ProfileEnd, ProfileEnd> equatorPath(double length_m, double rayA_m = 0, double rayB_m = 0) {
    return {ProfileEnd{0, 10, rayA_m}, ProfileEnd{0, 10 + length_m / kWgs84A_m * kDegPerRad, rayB_m}};
}

class GreatCircleProfile : public LinkTest {
protected:
    bool build(const std::pair<ProfileEnd, ProfileEnd>& path) {
        return ExtractProfile(path.first, path.second, 0, ProfileMode::Build);
    }
    const radiolink::PathProfile& profile() { return link().pathProfile; }
};

struct CountCase {
    double length_m;
    int maxPflPts;
    int intervals;
};

// 30 m spacing, at least 5 and at most MaxPflPts intervals.
TEST_F(GreatCircleProfile, CountFollowsThirtyMetreSpacing) {
    for (const CountCase c : {CountCase{100, 157, 5}, {4514.99, 157, 150}, {100'000, 157, 157},
                              {100'000, 200, 200}, {100'000, 3, 5}}) {
        link().MaxPflPts = c.maxPflPts;
        ASSERT_TRUE(build(equatorPath(c.length_m))) << c.length_m;
        EXPECT_EQ(profile().intervals(), c.intervals) << c.length_m;
        EXPECT_NEAR(profile().spacing_m(), c.length_m / c.intervals, 1e-6) << c.length_m;
        EXPECT_NEAR(link().linkSummary.Distance, c.length_m / 1000, 1e-9) << c.length_m;
    }
}

// A hand-edited MaxPflPts above what the arrays hold.
TEST_F(GreatCircleProfile, HugeMaxPflPtsStopsAtTheArrays) {
    link().MaxPflPts = 5000;
    ASSERT_TRUE(build(equatorPath(200'000)));
    EXPECT_EQ(profile().intervals(), radiolink::kMaxProfileIntervals);
    EXPECT_NEAR(profile().spacing_m(), 200'000.0 / 1002, 1e-6);
}

// One degree of latitude on the WGS 84 ellipsoid, with the mean of the two
// local radii.
TEST_F(GreatCircleProfile, LengthUsesTheMeanLocalRadius) {
    ASSERT_TRUE(ExtractProfile({45, 7, 0}, {46, 7, 0}, 0, ProfileMode::Build));
    EXPECT_NEAR(link().linkSummary.Distance, 111.129148, 1e-5);
    EXPECT_NEAR(link().linkSummary.ForwardAzimuth, 0.0, 1e-9);
    EXPECT_NEAR(link().linkSummary.ReverseAzimuth, 180.0, 1e-9);

    // Another ellipsoid from a grid definition changes the length.
    coordinateState().grid.SemiMajorAxis = 6378388.0;
    coordinateState().grid.SemiMinorAxis = 6356911.946;
    ASSERT_TRUE(ExtractProfile({45, 7, 0}, {46, 7, 0}, 0, ProfileMode::Build));
    EXPECT_GT(link().linkSummary.Distance, 111.13);
}

TEST_F(GreatCircleProfile, AzimuthsBothWays) {
    ASSERT_TRUE(ExtractProfile({0, 10, 0}, {0, 11, 0}, 0, ProfileMode::Build));
    EXPECT_NEAR(link().linkSummary.ForwardAzimuth, 90.0, 1e-9);
    EXPECT_NEAR(link().linkSummary.ReverseAzimuth, 270.0, 1e-9);
    ASSERT_TRUE(ExtractProfile({50, 0, 0}, {40, -10, 0}, 0, ProfileMode::Build));
    EXPECT_GT(link().linkSummary.ForwardAzimuth, 180.0);
    EXPECT_LT(link().linkSummary.ForwardAzimuth, 270.0);
    EXPECT_GT(link().linkSummary.ReverseAzimuth, 0.0);
    EXPECT_LT(link().linkSummary.ReverseAzimuth, 90.0);
}

// A unit at latitude 0, longitude 0 is a place like any other.
TEST_F(GreatCircleProfile, UnitAtZeroZeroGetsItsProfile) {
    ASSERT_TRUE(ExtractProfile({0, 0, 0}, {0.05, 0.05, 0}, 0, ProfileMode::Build));
    EXPECT_EQ(profile().intervals(), 157);
    ASSERT_TRUE(ExtractProfile({0.001, -0.001, 0}, {0, 0, 0}, 0, ProfileMode::Build));
    EXPECT_GE(profile().intervals(), 5);

    // Through the link builder, directly from the tiles: absent tiles give
    // no ground anywhere on the path, at (0, 0) as anywhere else, and so no
    // profile; the place itself is refused by nothing.
    terrain::state().SRTMuse = 1;
    placeUnit(1, 0, 0, 10);
    placeUnit(2, 0.02, 0.01, 20);
    EXPECT_EQ(radiolink::BuildLinkProfile(1, 2, 1), 0);
}

// Failed computations leave no profile, never the previous link's.
TEST_F(GreatCircleProfile, NoProfileForAntipodalOrCoincidentEnds) {
    ASSERT_TRUE(build(equatorPath(10'000)));
    ASSERT_GT(profile().intervals(), 0);
    EXPECT_FALSE(ExtractProfile({30, 20, 0}, {-30, -160, 0}, 0, ProfileMode::Build));
    EXPECT_EQ(profile().intervals(), 0);

    ASSERT_TRUE(build(equatorPath(10'000)));
    EXPECT_FALSE(build(equatorPath(0.5)));
    EXPECT_EQ(profile().intervals(), 0);
}

// A path on which no tile answers has no ground at all to stand on or to
// bridge from: no profile, whatever the fill elevation and SRTMuse.
TEST_F(GreatCircleProfile, NoDataAtAllFailsOnlyWithSrtmUse2) {
    terrain::state().elevationSources.DRV[0] = dir.filePath(QStringLiteral("no-tiles"));
    terrain::state().SRTMuse = 1;
    for (const std::int16_t fill : {std::int16_t(0), std::int16_t(-32768)}) {
        terrain::state().elevationSources.mapNoData = fill;
        EXPECT_FALSE(build(equatorPath(5'000))) << fill;
    }
    terrain::state().SRTMuse = 2;
    EXPECT_FALSE(build(equatorPath(5'000)));
    EXPECT_EQ(profile().intervals(), 0);
}

// From the map in memory each point takes the map's elevation under it.
TEST_F(GreatCircleProfile, PointsTakeTheMapUnderThem) {
    makeExactMap(101, 101, 100.0, [](int c, int r) { return 10 * c + r; });
    const ProfileEnd a{45 + 50 * kExactStep_deg, 7 + 10 * kExactStep_deg, 0};
    const ProfileEnd b{45 + 60 * kExactStep_deg, 7 + 90 * kExactStep_deg, 0};
    ASSERT_TRUE(ExtractProfile(a, b, 0, ProfileMode::Build));
    const int n = profile().intervals();
    ASSERT_EQ(n, 157);
    const std::vector<double> built(profile().elevations.begin() + 3, profile().elevations.begin() + 3 + n + 1);

    // The resampling with the same count visits the same places and says
    // where they are.
    ASSERT_TRUE(ExtractProfile(a, b, n, ProfileMode::Kml));
    const auto& kml = link().kmlPathPoints;
    ASSERT_EQ(kml.size(), std::size_t(n + 1));
    for (int i = 1; i < n; ++i) {
        const double column = (kml[std::size_t(i)].lon_deg - 7) / kExactStep_deg;
        const double row = (kml[std::size_t(i)].lat_deg - 45) / kExactStep_deg;
        EXPECT_NEAR(built[std::size_t(i)], 10 * column + row, 0.15) << "point " << i;
        EXPECT_NEAR(kml[std::size_t(i)].ground_m, built[std::size_t(i)], 1e-9) << "point " << i;
    }
    EXPECT_NEAR(built.front(), 10 * 10 + 50, 0.15);
    EXPECT_NEAR(built.back(), 10 * 90 + 60, 0.15);
    EXPECT_FLOAT_EQ(link().linkSummary.TerrainMinimum, float(built.front()));
}

TEST_F(GreatCircleProfile, LandCoverClassesOnlyWhileLandCoverIsOn) {
    terrain::state().UseLandCover = true;
    ASSERT_TRUE(build(equatorPath(3'000)));
    EXPECT_EQ(profile().landCover(0), terrain::kNoLandCoverClass);
    EXPECT_EQ(profile().landCover(profile().intervals()), terrain::kNoLandCoverClass);
    link().pathProfile.pathLosses.fill(99);
    terrain::state().UseLandCover = false;
    ASSERT_TRUE(build(equatorPath(3'000)));
    EXPECT_EQ(profile().landCover(0), 0);
    EXPECT_EQ(profile().pathLoss_dB(5), 0);   // a new profile has no losses yet
}

// Beam and first Fresnel zone of the export: a 10 km path at 150 MHz.
TEST_F(GreatCircleProfile, KmlBeamAndFresnelZone) {
    const auto path = equatorPath(10'000, 100, 100);
    link().propagationRecord.frequency_MHz = 150;
    link().propagationRecord.refractivity_N = 301;
    link().linkPair.Net = 1;
    ASSERT_TRUE(ExtractProfile(path.first, path.second, 10, ProfileMode::Kml));
    const auto& kml = link().kmlPathPoints;
    ASSERT_EQ(kml.size(), 11u);
    EXPECT_EQ(kml[0].fresnelRadius_m, 0);
    EXPECT_EQ(kml[10].fresnelRadius_m, 0);
    EXPECT_NEAR(kml[5].fresnelRadius_m, 70.63, 0.005);
    // The beam sags by (5 x 5) kappa at the middle, k = 4/3 for N = 301.
    EXPECT_NEAR(kml[5].beam_m, 100 - 1.4706, 1e-3);
    EXPECT_NEAR(kml[0].beam_m, 100, 1e-9);
    EXPECT_NEAR(kml[10].beam_m, 100, 1e-9);

    // Without a net: no Fresnel zone, no refraction.
    link().linkPair.Net = 0;
    ASSERT_TRUE(ExtractProfile(path.first, path.second, 10, ProfileMode::Kml));
    for (const auto& p : link().kmlPathPoints) EXPECT_EQ(p.fresnelRadius_m, 0);
    EXPECT_NEAR(link().kmlPathPoints[5].beam_m, 100 - 25 / 12.75, 1e-3);
}

// The two ends of an export stand on the profile's own end elevations (the
// units' ground), whatever lies under them.
TEST_F(GreatCircleProfile, KmlEndsCarryTheProfileEnds) {
    const auto path = equatorPath(10'000);
    ASSERT_TRUE(build(path));
    const int n = profile().intervals();
    link().pathProfile.elevation_m(0) = 123;
    link().pathProfile.elevation_m(n) = 456;
    ASSERT_TRUE(ExtractProfile(path.first, path.second, 40, ProfileMode::Kml));
    EXPECT_EQ(link().kmlPathPoints.front().ground_m, 123);
    EXPECT_EQ(link().kmlPathPoints.back().ground_m, 456);
    // The build elevations stay; classes and losses were cleared.
    EXPECT_EQ(profile().intervals(), n);
    EXPECT_EQ(profile().elevation_m(n), 456);
    // Any other mode leaves a single zeroed point.
    ASSERT_TRUE(build(path));
    EXPECT_EQ(link().kmlPathPoints.size(), 1u);
}

// An export of 2000 records with land cover on keeps every class, while the
// profile's class array ends at point 1002.
TEST_F(GreatCircleProfile, LongKmlExportKeepsItsClassesApart) {
    terrain::state().UseLandCover = true;
    const auto path = equatorPath(50'000);
    ASSERT_TRUE(ExtractProfile(path.first, path.second, 2000, ProfileMode::Kml));
    EXPECT_EQ(link().kmlPathPoints.size(), 2001u);
    ASSERT_EQ(link().kmlPathClasses.size(), 2001u);
    EXPECT_EQ(link().kmlPathClasses[2000], terrain::kNoLandCoverClass);
    EXPECT_EQ(profile().landCoverClasses[radiolink::kProfileEntries - 1], terrain::kNoLandCoverClass);
}

// The records of the radio path file: one per point, with where each found
// its elevation, and NODATA points off the map.
TEST_F(GreatCircleProfile, RecordsReportFoundAndMissingPoints) {
    makeExactMap(101, 101, 100.0, [](int c, int) { return 10 * c; });
    terrain::state().UseLandCover = false;
    const ProfileEnd a{45 + 50 * kExactStep_deg, 7 + 80 * kExactStep_deg, 110};
    const ProfileEnd b{45 + 50 * kExactStep_deg, 7 + 120 * kExactStep_deg, 120};
    std::vector<radiolink::ProfileRecordPoint> records;
    ASSERT_TRUE(ExtractProfile(a, b, 40, ProfileMode::Records,
                               [&](const radiolink::ProfileRecordPoint& p) { records.push_back(p); }));
    ASSERT_EQ(records.size(), 41u);
    EXPECT_TRUE(records[0].found);
    EXPECT_NEAR(records[10].gridColumn, 90, 0.05);
    EXPECT_NEAR(records[10].gridRow, 50, 0.05);
    EXPECT_NEAR(records[10].ground_m, 900, 0.2);
    EXPECT_NEAR(records[10].clearance_m, records[10].beam_m - records[10].ground_m, 1e-9);
    EXPECT_FALSE(records[30].found);   // east of the map
    EXPECT_EQ(records[0].distance_km, 0);
    EXPECT_NEAR(records[40].distance_km, 2 * records[20].distance_km, 1e-9);
    EXPECT_NEAR(records[40].lon_deg, b.lon_deg, 1e-9);
    EXPECT_EQ(records[40].landCoverClass, 0);   // land cover off
}

// Resampling needs at least one interval.
TEST_F(GreatCircleProfile, ResamplingWithoutCountFails) {
    const auto path = equatorPath(10'000);
    EXPECT_FALSE(ExtractProfile(path.first, path.second, 0, ProfileMode::Kml));
}

} // namespace
