// The block test of the interference plots and the geometry it uses.
#include "coverage/InterferenceJudgement.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace coverage;

namespace {

// Returns an optional so that table rows can mix real ends with std::nullopt, which stands for a
// missing profile. The default distance of 0 keeps path delay out of rows that test levels only.
std::optional<TransmitterAtBlock> at(float level, double distance_m = 0) { return TransmitterAtBlock{level, distance_m}; }

} // namespace

// The minimum S/I is inclusive: 30 against 20 is exactly 10 and gives SIMet. With an acceptable
// delay set, either transmitter may serve the block, so -5 against 40 gives SIMet, where the plain
// S/I test leaves it unpainted.
TEST(InterferenceJudgement, TableOfBlocks) {
    // In 5 of them a signal travels about 1499 m, so the rows with 1498 m and 1600 m of extra path
    // fall on either side of the limit.
    const double us = 1e-6;   // a microsecond is about 300 m
    struct Case {
        const char* name;
        InterferenceTest test;
        std::optional<TransmitterAtBlock> wanted, interferer;
        BlockVerdict verdict;
    } cases[] = {
        {"same level, S/I", {0, 10, 0}, at(20), at(20), BlockVerdict::SINotMet},
        {"same level, delay, equal take-off", {0, 10, 5 * us}, at(20, 1000), at(20, 1000), BlockVerdict::AcceptableDelay},
        {"same level, delay beyond the acceptable", {0, 10, 5 * us}, at(20, 1000), at(20, 1000 + 1600),
         BlockVerdict::SINotMet},
        {"same level, delay just within", {0, 10, 5 * us}, at(20, 1000), at(20, 1000 + 1498), BlockVerdict::AcceptableDelay},
        {"wanted dominates", {0, 10, 0}, at(30), at(20), BlockVerdict::SIMet},
        {"wanted below the minimum", {0, 10, 0}, at(-1), at(-50), BlockVerdict::Unpainted},
        {"strong interferer over a weak wanted, S/I", {0, 10, 0}, at(-5), at(40), BlockVerdict::Unpainted},
        {"strong interferer over a weak wanted, delay", {0, 10, 5 * us}, at(-5), at(40), BlockVerdict::SIMet},
        {"both below the minimum, delay", {0, 10, 5 * us}, at(-5), at(-6), BlockVerdict::Unpainted},
        {"minimum S/I 0, equal levels", {0, 0, 0}, at(3), at(3), BlockVerdict::SIMet},
        {"minimum S/I 0, interferer stronger", {0, 0, 0}, at(3), at(3.5f), BlockVerdict::SINotMet},
        {"no profile to the wanted", {0, 10, 0}, std::nullopt, at(40), BlockVerdict::Unpainted},
        {"no profile to the interferer", {0, 10, 5 * us}, at(40), std::nullopt, BlockVerdict::Unpainted},
    };
    for (const Case& c : cases) EXPECT_EQ(JudgeInterferenceBlock(c.test, c.wanted, c.interferer), c.verdict) << c.name;
}

// Equal radii: the chord 2 R sin(theta / 2); a take-off time adds c t.
TEST(InterferenceJudgement, DelayDistanceIsTheChordPlusTheTakeOff) {
    const double R = 6371000;
    const double r = R + 300;
    const double path = 40000;
    // The path is measured along the sphere of radius R, so the angle is path / R although the
    // ends stand at r. Here the chord is about 40001.82 m: 1.88 m gained by the height, 0.07 m
    // lost to the curve.
    const double chord = 2 * r * std::sin(path / R / 2);
    EXPECT_NEAR(DelayDistance_m(r, r, path, R, 0), chord, 1e-6);
    // Two microseconds add about 600 m.
    EXPECT_NEAR(DelayDistance_m(r, r, path, R, 2e-6), chord + 2e-6 * kSpeedOfLight_mps, 1e-6);
    // Different heights: the law of cosines.
    const double q = R + 12;
    const double theta = path / R;
    EXPECT_NEAR(DelayDistance_m(r, q, path, R, 0), std::sqrt(q * q + r * r - 2 * q * r * std::cos(theta)), 1e-6);
    // The same place: the height difference.
    EXPECT_NEAR(DelayDistance_m(r, q, 0, R, 0), 288, 1e-6);
}

TEST(InterferenceJudgement, LocalEarthRadius) {
    const double a = 6378137.0, b = 6356752.314;
    EXPECT_NEAR(LocalEarthRadius_m(0, a, b), a, 1e-6);
    // Latitude is in degrees: 90 must land on the polar radius.
    EXPECT_NEAR(LocalEarthRadius_m(90, a, b), b, 1e-6);
    EXPECT_GT(LocalEarthRadius_m(45, a, b), b);
    EXPECT_LT(LocalEarthRadius_m(45, a, b), a);
}

TEST(InterferenceJudgement, BlocksAcrossAPicture) {
    // 503 / 5 = 100.6 rounds up to 101 blocks, or 505 pixels.
    EXPECT_EQ(CartesianBlockCount(503, 5), 101);   // the last block reaches past the edge
    // 100.4 rounds down, so the last 2 pixels get no block.
    EXPECT_EQ(CartesianBlockCount(502, 5), 100);
    EXPECT_EQ(CartesianBlockCount(500, 5), 100);
    EXPECT_EQ(CartesianBlockCount(12, 8), 2);      // 1.5: halves to even
    // Rounding halves up would give 3 here.
    EXPECT_EQ(CartesianBlockCount(20, 8), 2);      // 2.5: halves to even
    // A block size of zero yields no blocks instead of a division by zero.
    EXPECT_EQ(CartesianBlockCount(10, 0), 0);
}
