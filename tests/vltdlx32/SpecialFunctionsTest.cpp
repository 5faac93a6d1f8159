// The special functions of the model against independent values: normal quantiles, the
// knife-edge limit at grazing incidence, and published test values of the functions.
#include "vltdlx32/itm/SpecialFunctions.h"

#include <gtest/gtest.h>

#include <limits>

#include <cmath>

using namespace vltdlx32::itm;

namespace {

struct Quantile {
    double q, z;
    friend void PrintTo(const Quantile& c, std::ostream* os) { *os << "q " << c.q; }
};

class InverseNormal : public ::testing::TestWithParam<Quantile> {};

TEST_P(InverseNormal, MatchesTheNormalQuantileWithinTheApproximationError) {
    // Abramowitz-Stegun 26.2.23 is good to 4.5e-4.
    EXPECT_NEAR(inverseComplementaryNormal(GetParam().q), GetParam().z, 4.5e-4);
}

INSTANTIATE_TEST_SUITE_P(Quantiles, InverseNormal,
                         ::testing::Values(Quantile{0.5, 0.0}, Quantile{0.1, 1.281552}, Quantile{0.9, -1.281552},
                                           Quantile{0.01, 2.326348}, Quantile{0.99, -2.326348},
                                           Quantile{0.001, 3.090232}, Quantile{0.25, 0.674490}));

TEST(InverseNormal, CertaintyStaysFinite) {
    for (double q : {0.0, 1.0, -0.5, 1.5}) {
        const double z = inverseComplementaryNormal(q);
        EXPECT_TRUE(std::isfinite(z)) << q;
        EXPECT_LT(std::fabs(z), 4.8) << q;
    }
    EXPECT_GT(inverseComplementaryNormal(0.0), 4.7);
    EXPECT_LT(inverseComplementaryNormal(1.0), -4.7);
}

TEST(KnifeEdge, GrazingIncidenceLosesSixDecibels) {
    EXPECT_NEAR(knifeEdgeAttenuation_dB(0.0), 6.02, 1e-12);
    // The two pieces meet at v^2 = 5.76 to within 0.02 dB.
    EXPECT_NEAR(knifeEdgeAttenuation_dB(5.76 - 1e-9), knifeEdgeAttenuation_dB(5.76), 0.02);
    // Far into the shadow the loss grows as 20 log v + 12.95 dB.
    EXPECT_NEAR(knifeEdgeAttenuation_dB(1e4), 20.0 * std::log10(100.0) + 12.953, 0.01);
}

struct GainCase {
    double x, K, expected, tolerance;
    friend void PrintTo(const GainCase& c, std::ostream* os) { *os << "x " << c.x << " K " << c.K; }
};

class HeightGain : public ::testing::TestWithParam<GainCase> {};

TEST_P(HeightGain, PublishedTestValues) {
    const GainCase& c = GetParam();
    EXPECT_NEAR(heightGain_dB(c.x, c.K), c.expected, c.tolerance);
}

// Test values published with an implementation of the same algorithm (itmlogic): the
// quadratic range, the small-admittance asymptote and a large admittance.
INSTANTIATE_TEST_SUITE_P(Published, HeightGain,
                         ::testing::Values(GainCase{150, 20, 11.05, 0.005}, GainCase{150, 1e-6, -29.96, 0.005},
                                           GainCase{372.8075813962142, 0.0015012964882592428, -11.915375775262177, 1e-9}));

TEST(ScatterFunctions, PublishedTestValues) {
    EXPECT_NEAR(scatterDistanceFunction_dB(5643.8), 97.7575, 5e-5);
    EXPECT_NEAR(scatterFrequencyGain_dB(2, -1), 9.33, 0.005);
    EXPECT_NEAR(scatterFrequencyGain_dB(0.4727387221558643, 2.5221451983881447), 34.28154717133048, 1e-9);
}

TEST(ScatterFunctions, FrequencyGainInterpolatesBetweenWholeEfficiencies) {
    const double low = scatterFrequencyGain_dB(1.0, 2.0), high = scatterFrequencyGain_dB(1.0, 3.0);
    EXPECT_NEAR(scatterFrequencyGain_dB(1.0, 2.5), 0.5 * (low + high), 1e-12);
    EXPECT_EQ(scatterFrequencyGain_dB(1.0, 7.0), scatterFrequencyGain_dB(1.0, 5.0));
}

TEST(ScatterFunctions, FrequencyGainTakesAbsurdEfficienciesAsItsEnds) {
    // A path of absurd length once sent eta_s = 1e174 into a conversion to int.
    const double inf = std::numeric_limits<double>::infinity();
    for (double eta : {1e174, inf}) EXPECT_EQ(scatterFrequencyGain_dB(1.0, eta), scatterFrequencyGain_dB(1.0, 5.0)) << eta;
    for (double eta : {-1e174, -inf, std::numeric_limits<double>::quiet_NaN()})
        EXPECT_EQ(scatterFrequencyGain_dB(1.0, eta), scatterFrequencyGain_dB(1.0, 1.0)) << eta;
}

TEST(ClimateCurve, StartsAtZeroAndTendsToItsFirstCoefficient) {
    EXPECT_EQ(climateCurve(-0.62, 9.19, 228.9e3, 205.2e3, 143.6e3, 0.0), 0.0);
    EXPECT_NEAR(climateCurve(-0.62, 9.19, 228.9e3, 205.2e3, 143.6e3, 1e9), -0.62, 1e-3);
}

} // namespace
