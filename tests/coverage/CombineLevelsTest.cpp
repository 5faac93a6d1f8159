// The amplitude sum of two level codes.
#include "coverage/CombineLevels.h"

#include <gtest/gtest.h>

using namespace coverage;

namespace {

// Codes run in tenths of a dB with the sign turned round: a smaller code is a stronger level, so a
// sum comes out at or below the smaller input.
struct SumCase {
    const char* name;
    std::int16_t a, b, sum;
};

class AmplitudeSum : public ::testing::TestWithParam<SumCase> {};

TEST_P(AmplitudeSum, IsTheRoundedPowerSumInTenthsOfADb) {
    const SumCase& c = GetParam();
    // The sum must not depend on the order of the two units, so the operands are tried both ways.
    EXPECT_EQ(CombineLevels(c.a, c.b), c.sum);
    EXPECT_EQ(CombineLevels(c.b, c.a), c.sum);
}

// -32768 with -32700 are 6.8 dB apart, which gains 3.3 dB and would give about -32801, so the
// result stays at -32768. Two codes of -32700 give -32760.2, which still fits.
INSTANTIATE_TEST_SUITE_P(
    Cases, AmplitudeSum,
    ::testing::Values(SumCase{"EqualLevelsGainSixDb", 100, 100, 40},            // 100 - 60.2, rounded
                      SumCase{"NotComputedAddsNothing", 100, kLevelNotComputed, 100},
                      SumCase{"TenDbApart", 0, 100, -24},                       // 20 log10(1 + 10^-0.5) = 2.39 dB
                      SumCase{"NegativeCodes", -500, -500, -560},
                      SumCase{"WeakestCodes", 32767, 32767, 32707},
                      SumCase{"StrongestCodesSaturate", -32768, -32768, -32768},   // -32828 does not fit
                      SumCase{"JustBelowTheLimit", -32700, -32700, -32760},
                      SumCase{"OneStrongestCodeSaturates", -32768, -32700, -32768}),
    [](const ::testing::TestParamInfo<SumCase>& info) { return std::string(info.param.name); });

} // namespace
