// The networks window's values without the window: conversions, the style
// coding, the snapshot and clipboard, the membership rules and what "View
// pattern" asks of the pattern viewer.
#include "network/NetParameterNames.h"
#include "network/NetWindowValues.h"
#include "network/NetworkModel.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace network;

namespace {

// Halfway values go to the even neighbour, so 2.5 gives 2 but 3.5 gives 4, and 0.25 at one decimal
// gives 0.2. The comparison has a tolerance because a result such as 0.2 has no exact double.
TEST(NetWindowValues, RoundingTakesHalvesToTheEvenDigit) {
    const struct {
        double value;
        int decimals;
        double expected;
    } cases[] = {{2.5, 0, 2}, {3.5, 0, 4}, {-2.5, 0, -2}, {0.25, 1, 0.2}, {36.98970004, 1, 37.0},
                 {1e-13, 12, 0}, {-0.15000000000000013, 2, -0.15}, {0.22387211, 4, 0.2239}};
    for (const auto& c : cases)
        EXPECT_NEAR(RoundHalfEven(c.value, c.decimals), c.expected, 1e-12) << c.value << " to " << c.decimals;
}

TEST(NetWindowValues, PairedUnitsConvertBothWays) {
    // 5 W is 5000 mW, and 10 * log10(5000) is 36.9897 dBm.
    EXPECT_NEAR(WattsToDbm(5), 36.9897, 1e-4);
    EXPECT_NEAR(DbmToWatts(40), 10, 1e-9);
    // dBm and microvolts differ by a fixed offset of 107, so -107 dBm is exactly 1 microvolt.
    // Likewise 0.0001 microvolt is 20 * log10(0.0001) - 107 = -80 - 107 = -187 dBm.
    EXPECT_NEAR(DbmToMicrovolts(-107), 1, 1e-12);
    EXPECT_NEAR(MicrovoltsToDbm(0.0001), -187, 1e-9);
    EXPECT_NEAR(MicrovoltsToDbm(2000), -40.9794, 1e-4);
    EXPECT_TRUE(FrequencyNeedsWarning(19.9));
    // Both limits, 20 and 20000, still belong to the range without a warning.
    EXPECT_FALSE(FrequencyNeedsWarning(20));
    EXPECT_FALSE(FrequencyNeedsWarning(20000));
    EXPECT_TRUE(FrequencyNeedsWarning(25000));
}

TEST(NetWindowValues, FloatTextReadsBackAsTheSameFloat) {
    for (float v : {0.005f, 301.0f, 1e-12f, 0.123456789f, -119.99887f, 1e6f})
        EXPECT_EQ(FloatText(v).toFloat(), v) << FloatText(v).toStdString();
    // Widened to double, 0.005f is not exactly 0.005, so the text must be the short decimal that
    // still reads back as the same float.
    EXPECT_EQ(FloatText(0.005f), QStringLiteral("0.005"));
    EXPECT_EQ(FloatText(301.0f), QStringLiteral("301"));
    EXPECT_EQ(DoubleText(-0.15), QStringLiteral("-0.15"));
}

TEST(NetWindowValues, StyleOkCodesThresholdsAndMode) {
    // A threshold byte is the rounded threshold plus 50: green 3 gives 53, and yellow 10 is first
    // lowered to that same 3. The limits -49 and +49 give 1 and 99.
    const struct {
        const char* what;
        std::optional<double> yellow, green;
        bool twoRays;
        int mode;
        std::array<std::uint8_t, 3> bytes;
        std::int32_t propagationMode;
    } cases[] = {
        {"yellow above green is limited to green", 10.0, 3.0, true, 0, {53, 53, 0}, 0},
        {"clamped to -49 and +49", -60.0, 70.0, true, 1, {1, 99, 0}, 1},
        {"no two rays whatever the option", 0.0, 6.0, false, 1, {50, 56, 0}, 2},
        {"halves to even", 0.5, 1.5, true, 0, {50, 52, 0}, 0},
        {"no number keeps the threshold", std::nullopt, std::nullopt, true, 0, {45, 53, 0}, 0},
    };
    NetworkStyle previous;
    // The old bytes have flag bits set and thresholds of 45 and 53. The cases leave the page's
    // draw and background flags off, so the flag bits must vanish, while a threshold without a
    // number keeps its old 45 or 53.
    previous.bytes = {45 | 0x80, 53, 0x81};
    for (const auto& c : cases) {
        StylePageValues page;
        page.twoRays = c.twoRays;
        page.twoRayMode = c.mode;
        const NetworkStyle style = StyleFromStylePage(previous, c.yellow, c.green, page);
        EXPECT_EQ(style.bytes, c.bytes) << c.what;
        EXPECT_EQ(style.propagationMode, c.propagationMode) << c.what;
    }
    StylePageValues page;
    page.drawRed = page.drawYellow = page.drawGreen = page.darkBackground = true;
    const NetworkStyle style = StyleFromStylePage(previous, 3.0, 10.0, page);
    // 3 dB and 10 dB become 53 and 60, and the four ticked flags account for the four other bits
    // set in the three bytes.
    EXPECT_EQ(style.bytes, (std::array<std::uint8_t, 3>{53 | 0x80, 60 | 0x80, 0x81}));
    EXPECT_EQ(StylePageFromStyle(style).yellow_dB, 3);
    EXPECT_EQ(StylePageFromStyle(style).green_dB, 10);
    EXPECT_EQ(StylePageFromStyle(style).drawRed, true);
    NetworkStyle none;
    // Mode 2 means no two rays. Read back, it clears the option and leaves the mode choice at 0,
    // not at 2.
    none.propagationMode = 2;
    EXPECT_FALSE(StylePageFromStyle(none).twoRays);
    EXPECT_EQ(StylePageFromStyle(none).twoRayMode, 0);
}

// Tables of 3 nets, 5 units and 2 systems, all counted from 1. Net 2 is a star net in which unit 1
// is a member with role 2, unit 3 has role 1 without being a member, and unit 4 is a member with
// role 0.
class Tables : public ::testing::Test {
protected:
    void SetUp() override {
        ReDimNetwork(t, 3, 5, 2);
        for (int u = 1; u <= 5; ++u) {
            t.units[u].latitude_deg = 45 + 0.01f * u;
            t.units[u].longitude_deg = 7;
        }
        t.nets[2].topology = kTopologyVisible | kStarNet;
        t.membership(2, 1) = kMemberBit | 2;
        t.membership(2, 3) = 1;
        t.membership(2, 4) = kMemberBit;
        t.systemNumber(2, 1) = 2;
        t.systems[2].antennaGain_dBi = 9;
        t.systemExtras[2].antennaType = QStringLiteral("yagi.ant");
    }
    NetworkTables t;
};

TEST_F(Tables, SnapshotGivesEveryEditedTableBackButNotTheClipboard) {
    NetWindowSnapshot snapshot = TakeNetWindowSnapshot(t);
    const NetworkTables before = t;
    // The clipboard lives inside the snapshot, in net slot 0, so a restore has to leave that slot
    // alone.
    CopyNetToClipboard(snapshot, t, 2);
    PasteNetFromClipboard(snapshot, t, 3);
    EXPECT_EQ(t.nets[3], t.nets[2]);
    EXPECT_EQ(t.membership(3, 1), kMemberBit | 2);
    EXPECT_EQ(t.systemNumber(3, 1), 2);
    t.systems[1].txPower_W = 99;
    t.systemExtras[2].antennaType.clear();
    t.additionalLossPercent[1] = 40;
    t.antennaAzimuth(1, 5) = 1234;
    RestoreNetWindowSnapshot(snapshot, t);
    EXPECT_TRUE(t == before);
    EXPECT_EQ(snapshot.nets[0], before.nets[2]);   // the clipboard keeps its copy
}

TEST_F(Tables, TicksKeepTheRoleAndFitItToTheTopology) {
    // A role 2 left from a voice net becomes the first role of a star net.
    EXPECT_EQ(ApplyMemberTick(t, 2, 1, true, 2), 0);
    EXPECT_EQ(t.membership(2, 1), kMemberBit);
    EXPECT_EQ(ApplyMemberTick(t, 2, 3, true, 2), 1);
    EXPECT_EQ(t.membership(2, 3), kMemberBit | 1);
    ApplyMemberTick(t, 2, 3, false, 2);
    // Unticking drops only the member bit. Role 1 stays stored for the next tick.
    EXPECT_EQ(t.membership(2, 3), 1);
    EXPECT_EQ(ApplyMemberTick(t, 2, 99, true, 2), 0);   // no unit: nothing
}

TEST_F(Tables, MasterMakesEveryOtherUnitASlaveOnlyInStarNetsWithTheSetting) {
    ChooseMemberRole(t, 2, 4, 0, true);
    EXPECT_EQ(t.membership(2, 4), kMemberBit);
    EXPECT_EQ(t.membership(2, 1), kMemberBit | 1);
    EXPECT_EQ(t.membership(2, 3), 1);   // not a member, now a Slave
    EXPECT_EQ(t.membership(2, 5), 1);
    ChooseMemberRole(t, 1, 2, 0, true);   // voice net
    EXPECT_EQ(t.membership(1, 3), 0);
    ChooseMemberRole(t, 2, 5, 0, false);
    EXPECT_EQ(t.membership(2, 1), kMemberBit | 1);
}

TEST_F(Tables, ViewPatternValuesForEachKindOfDirection) {
    AimingGeometry geometry;
    // Only the direction from unit 1 to unit 4 has a bearing; the stub answers -1 for every other
    // pair.
    geometry.bearing_deg = [](int a, int b) { return a == 1 && b == 4 ? 12.34 : -1; };
    geometry.elevation_deg = [](int, int, int) { return 1.5; };
    // An azimuth of kAimedAtUnit + n aims at unit n. Other values here are tenths of a degree, so
    // 1234 below is 123.4.
    t.antennaAzimuth(2, 1) = kAimedAtUnit + 4;
    auto v = MemberAntennaView(t, 2, 1, geometry);
    ASSERT_TRUE(v);
    EXPECT_EQ(v->patternFile, QStringLiteral("yagi.ant"));
    // The view mode carries the unrounded bearing 12.34, while the antenna azimuth is rounded to
    // tenths, 12.3.
    EXPECT_FLOAT_EQ(v->viewMode, 12.34f);
    EXPECT_FLOAT_EQ(v->antennaAzimuth_deg, 12.3f);
    EXPECT_FLOAT_EQ(v->cursorElevation_deg, 1.5f);
    EXPECT_FLOAT_EQ(v->antennaElevation_deg, 1.5f);
    EXPECT_EQ(v->antennaGain_dBi, 9);

    // Aimed at itself: no bearing, so the fixed viewer without cursor.
    t.antennaAzimuth(2, 1) = kAimedAtUnit + 1;
    v = MemberAntennaView(t, 2, 1, geometry);
    EXPECT_EQ(v->viewMode, kFixedWithoutCursor);
    EXPECT_EQ(v->antennaAzimuth_deg, 0);

    t.antennaAzimuth(2, 1) = 1234;
    t.antennaElevation(2, 1) = -25;
    v = MemberAntennaView(t, 2, 1, geometry);
    EXPECT_EQ(v->viewMode, kFixedWithoutCursor);
    EXPECT_FLOAT_EQ(v->antennaAzimuth_deg, 123.4f);
    EXPECT_FLOAT_EQ(v->antennaElevation_deg, -2.5f);

    v = MemberAntennaView(t, 2, 4, geometry);   // system 1: omni
    EXPECT_EQ(v->patternFile, QString());
    // Unit 6 is beyond the 5 units of the table, so there is no view at all.
    EXPECT_FALSE(MemberAntennaView(t, 2, 6, geometry));
    t.systemNumber(2, 4) = 7;   // a system beyond the table
    EXPECT_FALSE(MemberAntennaView(t, 2, 4, geometry));
}

TEST(NetParameterNames, ValuesOutsideTheirGroupTakeTheNearestName) {
    EXPECT_EQ(PolarizationName(-1), QStringLiteral("Horizontal"));
    EXPECT_EQ(PolarizationName(5), QStringLiteral("Vertical"));
    // 202 and 9 both lie past the last name yet give different ones, so a plain clamp to the last
    // name would not pass.
    EXPECT_EQ(VariabilityName(202), QStringLiteral("Mobile"));
    EXPECT_EQ(VariabilityName(9), QStringLiteral("Broadcast"));
    EXPECT_EQ(ClimateName(0), QStringLiteral("Equatorial"));
    EXPECT_EQ(ClimateName(7), QStringLiteral("Maritime temperate over sea"));
    EXPECT_EQ(TopologyNames().size(), 3);
}

} // namespace
