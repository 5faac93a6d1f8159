// Colours of coverage levels on the signal scale, plain and blurred.
#include "coverage/LevelColor.h"

#include "network/NetworkModel.h"
#include "pictures/ColorScales.h"

#include <gtest/gtest.h>

#include <limits>

using namespace coverage;

namespace {

// Colours easy to tell apart, and whose means end in halves: colour i has
// red 21 i, green 250 - 21 i, blue 3 + 10 i.
pictures::ScaleColor testColour(int i) { return pictures::ScaleRgb(21 * i, 250 - 21 * i, 3 + 10 * i); }

struct ColourCase {
    const char* name;
    float value;
    bool blur;
    pictures::ScaleColor expected;
};

class LevelColours : public ::testing::TestWithParam<ColourCase> {
protected:
    void SetUp() override {
        saved = pictures::colorScales().SignalColorTable;
        savedArea = network::state().coverage.Area;
        for (int i = 0; i < pictures::kScaleColorCount; ++i)
            pictures::colorScales().SignalColorTable[std::size_t(i)] = testColour(i);
    }
    void TearDown() override {
        pictures::colorScales().SignalColorTable = saved;
        network::state().coverage.Area = savedArea;
    }
    pictures::ColorTable saved{};
    std::int16_t savedArea = 0;
};

TEST_P(LevelColours, FollowTheScaleAndTheBlurOption) {
    const ColourCase& c = GetParam();
    // Area bit 0 (fill) stays set as the dialogs leave it; bit 2 is "Blur".
    network::state().coverage.Area = c.blur ? 1 + kAreaBlur : 1;
    EXPECT_EQ(GetLevelColor(c.value), c.expected);
}

// 3.5 blurred: the mean of colours 3 (63, 187, 33) and 4 (84, 166, 43) is
// (73.5, 176.5, 38), halves to the even 74 and 176. 2.25 blurred: 3/4 of
// colour 2 (42, 208, 23) and 1/4 of colour 3: (47.25, 202.75, 25.5) -> 47, 203, 26.
INSTANTIATE_TEST_SUITE_P(
    Cases, LevelColours,
    ::testing::Values(ColourCase{"ThreeAndAHalfPlain", 3.5f, false, testColour(3)},
                      ColourCase{"ThreeAndAHalfBlurred", 3.5f, true, pictures::ScaleRgb(74, 176, 38)},
                      ColourCase{"AQuarterBlurred", 2.25f, true, pictures::ScaleRgb(47, 203, 26)},
                      ColourCase{"BelowOneBlurredIsColourZero", 0.7f, true, testColour(0)},
                      ColourCase{"FifteenIsTheLastColour", 15, false, testColour(11)},
                      ColourCase{"FifteenBlurredIsTheLastColour", 15, true, testColour(11)},
                      ColourCase{"ElevenAndAHalfBlurredStaysOnTheLast", 11.5f, true, testColour(11)},
                      ColourCase{"NegativeIsColourZero", -2, false, testColour(0)},
                      ColourCase{"NegativeBlurredIsColourZero", -2, true, testColour(0)},
                      ColourCase{"HugeIsTheLastColour", 1e30f, true, testColour(11)},
                      ColourCase{"NotANumberIsColourZero", std::numeric_limits<float>::quiet_NaN(), true,
                                 testColour(0)}),
    [](const ::testing::TestParamInfo<ColourCase>& info) { return std::string(info.param.name); });

} // namespace
