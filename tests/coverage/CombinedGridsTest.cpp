// The level rules of the combined cartesian coverage: the best-unit rule,
// the no-profile mark, the rainbow index and the block classes.
#include "coverage/CombinedGrids.h"

#include "coverage/CoverageFailure.h"
#include "coverage/CoverageOptions.h"

#include <gtest/gtest.h>

using namespace coverage;

namespace {

CombinedGrids oneBlock() {
    CombinedGrids g;
    g.reset(LayoutBlocks(1, 1, 1));
    return g;
}

struct BestCase {
    const char* name;
    std::int16_t first, second;   // levels of units 1 and 2, in this order
    float minimumSI_dB;
    std::int16_t bestUnit;
    std::int16_t bestLevel;
};

TEST(CombinedGrids, BestUnitRule) {
    const BestCase cases[] = {
        {"unit 2 leads by 12 dB", 100, -20, 10, 2, -20},
        {"unit 1 leads by 12 dB", -20, 100, 10, 1, -20},
        {"less than MinimumSI apart", 0, -90, 10, 0, -90},
        {"exactly MinimumSI apart", 0, -100, 10, 2, -100},
        {"equal levels, MinimumSI 0: the lower index stays", 50, 50, 0, 1, 50},
        {"equal levels, MinimumSI 1: nobody leads", 50, 50, 1, 0, 50},
    };
    for (const BestCase& c : cases) {
        CombinedGrids g = oneBlock();
        RecordUnitLevel(g, 0, 0, c.first, 1, c.minimumSI_dB * 10, false);
        RecordUnitLevel(g, 0, 0, c.second, 2, c.minimumSI_dB * 10, false);
        EXPECT_EQ(g.bestUnit.at(0, 0), c.bestUnit) << c.name;
        EXPECT_EQ(g.bestLevel.at(0, 0), c.bestLevel) << c.name;
        EXPECT_EQ(g.combined.at(0, 0), c.bestLevel) << c.name;
        EXPECT_EQ(g.unitLevel.at(0, 0), c.second) << c.name;
    }
}

TEST(CombinedGrids, AnAmplitudeSumOfOneUnitIsItsLevel) {
    CombinedGrids sum = oneBlock(), best = oneBlock();
    RecordUnitLevel(sum, 0, 0, -37, 1, 100, true);
    RecordUnitLevel(best, 0, 0, -37, 1, 100, false);
    EXPECT_EQ(sum.combined.at(0, 0), best.combined.at(0, 0));
    // Two equal levels add 6 dB.
    RecordUnitLevel(sum, 0, 0, -37, 2, 100, true);
    EXPECT_EQ(sum.combined.at(0, 0), -37 - 60);
}

TEST(CombinedGrids, ANoProfileMarkNeverHidesALevel) {
    for (const bool sum : {false, true}) {
        CombinedGrids g = oneBlock();
        RecordNoProfile(g, 0, 0);
        EXPECT_EQ(g.combined.at(0, 0), kLevelNoProfile);
        RecordUnitLevel(g, 0, 0, 25, 2, 100, sum);   // a later level replaces the mark
        EXPECT_EQ(g.combined.at(0, 0), 25) << sum;
        RecordNoProfile(g, 0, 0);                     // an earlier level stays
        EXPECT_EQ(g.combined.at(0, 0), 25) << sum;
    }
}

TEST(CombinedGrids, BlockLayoutAndComputationPoints) {
    const BlockLayout five = LayoutBlocks(402, 297, 5);
    EXPECT_EQ(five.cols, 80);   // 80.4
    EXPECT_EQ(five.rows, 59);   // 59.4
    EXPECT_FLOAT_EQ(five.pointX(3), 17.5f);
    const BlockLayout halves = LayoutBlocks(25, 35, 10);
    EXPECT_EQ(halves.cols, 2);   // 2.5 to the even neighbour
    EXPECT_EQ(halves.rows, 4);   // 3.5
    const BlockLayout one = LayoutBlocks(10, 10, 1);
    EXPECT_FLOAT_EQ(one.pointX(7), 7.0f);   // the pixel itself
    EXPECT_FLOAT_EQ(one.pointY(2), 2.0f);
}

TEST(CombinedGrids, LevelCodesStayBelowTheMarks) {
    EXPECT_EQ(LevelCode(2.5), 2);
    EXPECT_EQ(LevelCode(-3.5), -4);
    EXPECT_EQ(LevelCode(25000), 19998);
    EXPECT_EQ(LevelCode(-40000), -32768);
    EXPECT_EQ(LevelCode(std::nan("")), 19998);
}

CombinedStyle dBmStyle(std::uint16_t options) {
    CombinedStyle s;
    s.options = options;
    s.signalUnit = 1;
    for (int i = 0; i < 12; ++i) s.signalColors[std::size_t(i)] = 1000 + i;
    s.unitColour = [](int unit) { return 500 + unit; };
    s.lastUnit = 4;
    return s;
}

TEST(CombinedGrids, RainbowIndexFromFromToTo) {
    UnitLimits limits;
    limits.FromLoss = 1500;
    limits.ToLoss = 1100;   // To is 40 dB stronger
    const CombinedStyle style = dBmStyle(0);
    EXPECT_EQ(RainbowIndex(0, limits, style), 1);        // the From level
    EXPECT_EQ(RainbowIndex(-400, limits, style), 11);    // the To level
    EXPECT_EQ(RainbowIndex(-900, limits, style), 11);
    EXPECT_EQ(RainbowIndex(1, limits, style), 0);        // weaker than From
    EXPECT_EQ(RainbowIndex(-200, limits, style), 6);
    limits.ToLoss = limits.FromLoss;
    EXPECT_THROW(RainbowIndex(0, limits, style), CoverageFailure);
}

TEST(CombinedGrids, CombinedBlockClasses) {
    UnitLimits limits;
    limits.FromLoss = 1500;
    limits.ToLoss = 1100;
    using namespace CoverageOption;
    // Single colour: covered from From up; with the upper bound only below To.
    EXPECT_TRUE(ClassifyCombinedBlock(0, 0, limits, dBmStyle(0)).covered);
    EXPECT_FALSE(ClassifyCombinedBlock(1, 0, limits, dBmStyle(0)).covered);
    EXPECT_FALSE(ClassifyCombinedBlock(-400, 0, limits, dBmStyle(UpperBound)).covered);
    EXPECT_TRUE(ClassifyCombinedBlock(-399, 0, limits, dBmStyle(UpperBound)).covered);
    // Best unit: the unit's colour, none without a leader.
    const CombinedBlock lead = ClassifyCombinedBlock(-50, 3, limits, dBmStyle(BestUnit));
    EXPECT_TRUE(lead.covered);
    EXPECT_EQ(lead.colour, 503);
    EXPECT_FALSE(ClassifyCombinedBlock(-50, 0, limits, dBmStyle(BestUnit)).covered);
    // Network style: red below From is drawn but not covered.
    CombinedStyle net = dBmStyle(NetworkStyle);
    const CombinedBlock red = ClassifyCombinedBlock(10, 0, limits, net);
    EXPECT_FALSE(red.covered);
    EXPECT_EQ(red.colour, kLightRed);
    EXPECT_EQ(ClassifyCombinedBlock(-10, 0, limits, net).colour, kYellow);
    EXPECT_EQ(ClassifyCombinedBlock(-400, 0, limits, net).colour, kLightGreen);
    // Blocks never computed are the weakest class; no-profile blocks are
    // neither covered nor coloured.
    EXPECT_FALSE(ClassifyCombinedBlock(kLevelNotComputed, 0, limits, net).covered);
    const CombinedBlock none = ClassifyCombinedBlock(kLevelNoProfile, 2, limits, dBmStyle(BestUnit));
    EXPECT_TRUE(none.noProfile);
    EXPECT_FALSE(none.covered);
    // Rainbow with Solid: index 0 not drawn.
    CombinedStyle rainbow = dBmStyle(SolidBlocks);
    rainbow.rainbow = true;
    EXPECT_FALSE(ClassifyCombinedBlock(kLevelNotComputed, 0, limits, rainbow).colour.has_value());
    EXPECT_EQ(ClassifyCombinedBlock(-200, 0, limits, rainbow).colour, 1006);
}

} // namespace
