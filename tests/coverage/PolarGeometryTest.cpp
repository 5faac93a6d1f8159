// Radial count, sampling and cells of the polar coverage plot.
#include "coverage/PolarGeometry.h"

#include "coverage/CoverageFailure.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace coverage;

namespace {

struct CountCase {
    const char* name;
    float min_deg, max_deg, inc_deg;
    int N;
};

class RadialCount : public ::testing::TestWithParam<CountCase> {};

TEST_P(RadialCount, LastRadialNumber) {
    const CountCase& c = GetParam();
    EXPECT_EQ(PolarRadialCount(c.min_deg, c.max_deg, c.inc_deg), c.N);
}

INSTANTIATE_TEST_SUITE_P(Ranges, RadialCount,
                         ::testing::Values(CountCase{"through_north", 350, 10, 1, 20},
                                           CountCase{"one_radial", 45, 45, 1, 0},
                                           CountCase{"full_circle_repeats_the_first", 0, 360, 1, 360},
                                           CountCase{"half_rounds_to_even", 0, 2.5f, 1, 2},
                                           CountCase{"finest_step", 0, 360, 0.01f, 36000}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(RadialCount, ZeroStepIsAFailureNotACrash) {
    EXPECT_THROW(PolarRadialCount(0, 360, 0), CoverageFailure);
    EXPECT_THROW(PolarRadialCount(0, 360, std::nanf("")), CoverageFailure);
    EXPECT_THROW(PolarRadialCount(0, 360, 1e-6f), CoverageFailure);
}

// A grid of 801 x 801 points, 800 km high: one pixel per kilometre, the
// centre in the middle (the farthest corner sqrt(2) x 400 = 566 px away).
TEST(PolarSampling, SamplesAreBoundedByMaxPflPts) {
    const PolarSampling p = PolarSamplingFor(400, 400, 800, 800, 800, 400, 157);
    EXPECT_EQ(p.radius_px, 566);
    EXPECT_FLOAT_EQ(p.length_km, 400);
    EXPECT_EQ(p.samples, 157);
    EXPECT_NEAR(p.step_px, 2.55, 0.005);
    EXPECT_NEAR(p.spacing_m, 400.0 / 157 * 1000, 0.5);
}

TEST(PolarSampling, RadiusIsCutAtTheFarthestCorner) {
    const PolarSampling p = PolarSamplingFor(400, 400, 800, 800, 800, 5000, 157);
    EXPECT_FLOAT_EQ(p.length_km, 566);
    EXPECT_EQ(p.samples, 157);
    // An off-centre unit: the far corner lies 700 + 700 away on each axis.
    EXPECT_EQ(PolarSamplingFor(100, 100, 800, 800, 800, 5000, 157).radius_px, 990);
}

TEST(PolarSampling, OneSamplePerGridCellAtMost) {
    // 40 km at one pixel per km: 40 samples one pixel apart.
    const PolarSampling p = PolarSamplingFor(400, 400, 800, 800, 800, 40, 157);
    EXPECT_EQ(p.samples, 40);
    EXPECT_FLOAT_EQ(p.step_px, 1);
    EXPECT_DOUBLE_EQ(p.spacing_m, 1000);
}

TEST(PolarSampling, ShortRadiusStillHasTwoSamples) {
    const PolarSampling p = PolarSamplingFor(400, 400, 800, 800, 800, 0.5f, 157);
    EXPECT_EQ(p.samples, 2);
    EXPECT_FLOAT_EQ(p.step_px, 0.25f);
}

TEST(PolarSampling, MapWithoutSizeIsAFailure) {
    EXPECT_THROW(PolarSamplingFor(0, 0, 0, 0, 10, 10, 157), CoverageFailure);
    EXPECT_THROW(PolarSamplingFor(0, 0, 10, 10, 0, 10, 157), CoverageFailure);
}

struct HiddenCase {
    const char* name;
    float dMin_km;
    int count;
    int hidden;   // samples above it are drawn
};

class FirstDrawn : public ::testing::TestWithParam<HiddenCase> {};

// One pixel per kilometre, two pixels per sample.
TEST_P(FirstDrawn, DMinInSamples) {
    const HiddenCase& c = GetParam();
    EXPECT_EQ(PolarFirstHiddenSample(c.dMin_km, 800, 800, 2, c.count), c.hidden);
}

INSTANTIATE_TEST_SUITE_P(DMin, FirstDrawn,
                         ::testing::Values(HiddenCase{"zero_still_hides_the_first", 0, 50, 1},
                                           HiddenCase{"within_the_radial", 9, 50, 4},
                                           HiddenCase{"beyond_the_last_sample_draws_the_last", 500, 50, 49},
                                           HiddenCase{"radial_of_one_sample_draws_nothing", 0, 1, 1}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(PolarCell, NorthRadialCellSpansBothEdges) {
    // Azimuth 0 with a half step of 5 degrees, 10 px per sample, centre (100, 100).
    const PolarEdges e = PolarEdgesFor(0, 5, 10);
    const auto k = PolarCellCorners(e, 3, 100, 100);
    // Inner radius 25 px, outer 35 px; edge A west of north, B east; up is -y.
    EXPECT_EQ(k[0], QPoint(98, 75));
    EXPECT_EQ(k[1], QPoint(97, 65));
    EXPECT_EQ(k[2], QPoint(103, 65));
    EXPECT_EQ(k[3], QPoint(102, 75));
}

TEST(PolarCell, EastRadialPointsRight) {
    const PolarEdges e = PolarEdgesFor(90, 0, 1);
    const auto k = PolarCellCorners(e, 10, 50, 50);
    EXPECT_EQ(k[0], QPoint(60, 50));   // 9.5 rounds to the even 10
    EXPECT_EQ(k[1], QPoint(60, 50));   // 10.5 as well
}

} // namespace
