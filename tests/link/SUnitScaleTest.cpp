// The S-unit scale: readings of levels on the scale the settings SU1..SU4
// give, what an S-meter shows for a reading, the presets and the microvolt
// levels of the scale marks.
#include "app/StartupSettings.h"
#include "core/LevelToSUnits.h"
#include "core/ProgramSettings.h"
#include "core/Settings.h"
#include "link/SUnitScale.h"
#include "mainwindow/Shutdown.h"
#include "pictures/SignalLayer.h"
#include "tests/link/SUnitFixture.h"
#include "tests/support/TestSupport.h"

#include <QLocale>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <algorithm>

using namespace radiolink;

namespace {

class SUnitScaleTest : public linktest::SUnitFixture {};

// ------------------------------------------------------------ readings

struct ReadingCase {
    const char* name;
    float su1, su2, su3, su4;             // the scale in the settings
    float level_dBm, relative_dB, freq_MHz;
    int expected;
};

class Reading : public SUnitScaleTest, public ::testing::WithParamInterface<ReadingCase> {};

TEST_P(Reading, FollowsTheScaleOfTheSettings) {
    const ReadingCase& c = GetParam();
    useScale(c.su1, c.su2, c.su3, c.su4);
    EXPECT_EQ(LevelToSUnits(c.level_dBm, c.relative_dB, c.freq_MHz), c.expected);
}

// The level in dBm only matters with an S9 level, the relative level only
// without one: each case sets the other to something absurd.
INSTANTIATE_TEST_SUITE_P(
    Cases, Reading,
    ::testing::Values(
        // Relative from 30 MHz, 3 dB per S-unit: the threshold is S1, S9 24 dB over it.
        ReadingCase{"RelativeS9", 0, 6, 0, 3, 999, 24, 146, 9},
        ReadingCase{"Relative3dBOverThreshold", 0, 6, 0, 3, 999, 3, 146, 2},
        ReadingCase{"RelativeAtThreshold", 0, 6, 0, 3, 999, 0, 146, 1},
        ReadingCase{"RelativeFarBelowLimitedTo0", 0, 6, 0, 3, 999, -30, 146, 0},
        ReadingCase{"BandEdgeBelongsToTheHighBand", 0, 6, 0, 3, 999, 24, 30, 9},
        // Below 30 MHz, 6 dB per S-unit.
        ReadingCase{"RelativeHfS9", 0, 6, 0, 3, 999, 48, 14, 9},
        ReadingCase{"RelativeHfS9Plus10", 0, 6, 0, 3, 999, 60, 29.9f, 10},
        // IARU from 30 MHz: S9 = 5.01 µV, about -93 dBm.
        ReadingCase{"IaruS9", 50.06f, 6, 5.01f, 6, -93, 999, 146, 9},
        ReadingCase{"IaruS9Plus30", 50.06f, 6, 5.01f, 6, -63, 999, 146, 30},
        ReadingCase{"IaruLimitedTo60", 50.06f, 6, 5.01f, 6, -20, 999, 146, 60},
        ReadingCase{"IaruHfS9At73dBm", 50.06f, 6, 5.01f, 6, -73, 999, 7, 9},
        ReadingCase{"IaruHfS8", 50.06f, 6, 5.01f, 6, -79, 999, 7, 8},
        // Rounding: 5 dB over S9 is 0.5 tens, which rounds to 0 and is
        // limited to S9+10; 25 dB is 2.5 -> 2; 4.9 dB stays S9.
        ReadingCase{"FiveOverS9ReadsS9Plus10", 0, 6, 0, 3, 999, 29, 146, 10},
        ReadingCase{"TwentyFiveOverS9ReadsS9Plus20", 0, 6, 0, 3, 999, 49, 146, 20},
        ReadingCase{"FourPointNineOverS9StaysS9", 0, 6, 0, 3, 999, 28.9f, 146, 9},
        // Half an S-unit rounds to the even unit: 1.5 -> 2, 2.5 -> 2.
        ReadingCase{"HalfUnitToEvenUp", 0, 6, 0, 2, 999, 1, 146, 2},
        ReadingCase{"HalfUnitToEvenDown", 0, 6, 0, 2, 999, 3, 146, 2}),
    [](const ::testing::TestParamInfo<ReadingCase>& info) { return std::string(info.param.name); });

TEST_F(SUnitScaleTest, ZeroStepBecomesTheBandDefaultAndStaysInTheSettings) {
    useScale(0, 0, 0, 0);
    // From 30 MHz: 3 dB, so 24 dB over the threshold is S9.
    EXPECT_EQ(LevelToSUnits(999, 24, 146), 9);
    EXPECT_FLOAT_EQ(programSettings().link.SU4_dB, 3.0f);
    EXPECT_FLOAT_EQ(programSettings().link.SU2_dB, 0.0f);   // the other band only when used
    EXPECT_EQ(LevelToSUnits(999, 48, 14), 9);
    EXPECT_FLOAT_EQ(programSettings().link.SU2_dB, 6.0f);
}

TEST_F(SUnitScaleTest, ZeroStepInTheSettingsFileIsWrittenBackAsTheDefault) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString file = dir.filePath(QStringLiteral("vlt.ini"));
    testsupport::WriteFile(file, QByteArray());
    SetSettingsFilePath(file);
    WriteSetting(QStringLiteral("SU4"), QStringLiteral("0"));
    ReadLastSettings();
    EXPECT_FLOAT_EQ(programSettings().link.SU4_dB, 0.0f);

    EXPECT_EQ(LevelToSUnits(-100, 3, 435), 2);   // read as 3 dB per S-unit
    const auto values = mainwindow::ExitSettingValues();
    const auto su4 = std::find_if(values.begin(), values.end(), [](const auto& kv) { return kv.first == "SU4"; });
    ASSERT_NE(su4, values.end());
    EXPECT_EQ(su4->second, "3");
    SetSettingsFilePath(QString());
}

TEST_F(SUnitScaleTest, SignalPicturesReadOutOnTheChosenScale) {
    // A signal layer cell 10 dB over a -107 dBm threshold at 146 MHz:
    // -97 dBm. On the IARU scale (S9 = -93 dBm, 6 dB steps) that is S8,
    // on the program's (S1 at the threshold, 3 dB steps) S4.
    pictures::SignalLayerHeader header;
    header.unit = 0;
    header.refLevel = 20;
    header.threshold = -107;
    header.frequency = 146;
    EXPECT_EQ(pictures::FormatSignalReading(header, 100), "4S-Unit");
    useScale(kIaruRegion1Scale.s9Below30_uV, 6, kIaruRegion1Scale.s9From30_uV, 6);
    EXPECT_EQ(pictures::FormatSignalReading(header, 100), "8S-Unit");
}

// ---------------------------------------------------------------- meter

struct MeterCase {
    float reading;
    int litGreen;      // S-unit segments lit, from the left
    int litRed;        // S9+ segments lit
    const char* caption;
    bool redCaption;
};

class Meter : public ::testing::TestWithParam<MeterCase> {};

TEST_P(Meter, LightsTheSegmentsTheReadingReaches) {
    const MeterCase& c = GetParam();
    const SMeterLook look = SMeterLookOf(c.reading);
    for (int i = 1; i <= kSMeterSegmentCount; ++i) {
        const SMeterSegment& seg = look.segments[std::size_t(i - 1)];
        const bool green = i <= 9;
        const bool lit = green ? i <= c.litGreen : i - 9 <= c.litRed;
        const QColor expected = green ? (lit ? QColor(0, 255, 0) : QColor(0, 128, 0))
                                      : (lit ? QColor(255, 0, 0) : QColor(128, 0, 0));
        EXPECT_EQ(seg.lit, lit) << "segment " << i;
        EXPECT_EQ(seg.colour, expected) << "segment " << i;
    }
    EXPECT_EQ(look.caption, c.caption);
    EXPECT_EQ(look.captionColour, c.redCaption ? QColor(255, 0, 0) : QColor(0, 0, 0));
}

INSTANTIATE_TEST_SUITE_P(Readings, Meter,
                         ::testing::Values(MeterCase{0, 0, 0, "S0", true}, MeterCase{9, 9, 0, "S9", false},
                                           MeterCase{20, 9, 2, "S9+20", false}, MeterCase{60, 9, 3, "S9+60", false},
                                           MeterCase{3.4f, 3, 0, "S3", false},
                                           // Halves go to the even neighbour.
                                           MeterCase{8.5f, 8, 0, "S8", false}, MeterCase{9.5f, 9, 1, "S9+10", false},
                                           MeterCase{0.5f, 0, 0, "S0", true}, MeterCase{15, 9, 1, "S9+15", false},
                                           // No reading (a cleared meter): nothing lit, a bare black "S".
                                           MeterCase{kSMeterNoReading, 0, 0, "S", false},
                                           MeterCase{-0.6f, 0, 0, "S", false}));

TEST(MeterGeometry, TwelveBoxesFourUnitsApartOnA195By11Scale) {
    const SMeterLook look = SMeterLookOf(0);
    const SMeterSegment& first = look.segments.front();
    const SMeterSegment& last = look.segments.back();
    EXPECT_EQ(first.left, 2.0);
    EXPECT_EQ(first.right, 14.0);
    EXPECT_EQ(first.top, 2.0);
    EXPECT_EQ(first.bottom, 8.0);
    EXPECT_EQ(last.left, 178.0);
    EXPECT_EQ(last.right, 190.0);
    EXPECT_LT(last.right, kSMeterScaleWidth);
    EXPECT_LT(first.bottom, kSMeterScaleHeight);
}

// -------------------------------------------------------------- presets

TEST(SUnitPresets, SettingsOpenOnThePresetTheyMatchExactly) {
    const struct {
        SUnitScale scale;
        SUnitPreset expected;
    } cases[] = {
        {{0, 6, 0, 3}, SUnitPreset::ProgramDefault},
        {{50.06f, 6, 5.01f, 6}, SUnitPreset::IaruRegion1},
        {{50, 6, 5, 6}, SUnitPreset::Custom},
        {{0, 6, 0, 3.5f}, SUnitPreset::Custom},
        {{0, 0, 0, 0}, SUnitPreset::Custom},
    };
    for (const auto& c : cases) {
        LinkToolSettings s;
        s.SU1_uV = c.scale.s9Below30_uV;
        s.SU2_dB = c.scale.stepBelow30_dB;
        s.SU3_uV = c.scale.s9From30_uV;
        s.SU4_dB = c.scale.stepFrom30_dB;
        EXPECT_EQ(PresetOfSettings(s), c.expected) << c.scale.s9Below30_uV << " " << c.scale.stepFrom30_dB;
    }
}

TEST(SUnitPresets, CustomStartsFromTheSettings) {
    LinkToolSettings s;
    s.SU1_uV = 50;
    s.SU2_dB = 5;
    s.SU3_uV = 5;
    s.SU4_dB = 4;
    PresetValues v = ValuesOfPreset(SUnitPreset::Custom, s);
    EXPECT_EQ(v.mode, SUnitScaleMode::Absolute);
    EXPECT_EQ(v.working, (SUnitScale{50, 5, 5, 4}));
    EXPECT_TRUE(v.editable);

    // One band without S9 level: relative, with the IARU levels offered;
    // a step of 0 brings both default steps.
    s.SU3_uV = 0;
    s.SU2_dB = 0;
    v = ValuesOfPreset(SUnitPreset::Custom, s);
    EXPECT_EQ(v.mode, SUnitScaleMode::Relative);
    EXPECT_EQ(v.working, (SUnitScale{50.06f, 6, 5.01f, 3}));

    v = ValuesOfPreset(SUnitPreset::IaruRegion1, s);
    EXPECT_EQ(v.mode, SUnitScaleMode::Absolute);
    EXPECT_EQ(v.working, kIaruRegion1Scale);
    EXPECT_FALSE(v.editable);
}

TEST(SUnitPresets, RelativeModeStoresNoS9Levels) {
    LinkToolSettings s;
    StoreSUnitScale(SUnitScaleMode::Relative, SUnitScale{50.06f, 5, 5.01f, 4}, s);
    EXPECT_EQ(SUnitScaleOfSettings(s), (SUnitScale{0, 5, 0, 4}));
    StoreSUnitScale(SUnitScaleMode::Absolute, SUnitScale{50.06f, 5, 5.01f, 4}, s);
    EXPECT_EQ(SUnitScaleOfSettings(s), (SUnitScale{50.06f, 5, 5.01f, 4}));
}

// ----------------------------------------------------------- mark levels

TEST(SUnitMarks, IaruLevelsBelow30MHz) {
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    const float s9 = kIaruRegion1Scale.s9Below30_uV, step = 6;
    EXPECT_EQ(SUnitMarkText(9, s9, step), "50.06");
    EXPECT_EQ(SUnitMarkText(8, s9, step), "25.09");   // 50.06 / 10^0.3
    EXPECT_EQ(SUnitMarkText(10, s9, step), "158.3");  // 10^0.5 x 50.06
    EXPECT_EQ(SUnitMarkText(11, s9, step), "500.6");
    EXPECT_EQ(SUnitMarkText(1, s9, step), "0.2");     // 0.19952... to 2 decimals
    // Each step is 6 dB: a voltage ratio of 10^0.3.
    EXPECT_NEAR(SUnitMarkLevel_uV(1, s9, step), 50.06 / std::pow(10.0, 8 * 0.3), 1e-4);
    EXPECT_EQ(SUnitMarkName(1), "S1");
    EXPECT_EQ(SUnitMarkName(9), "S9");
    EXPECT_EQ(SUnitMarkName(12), "S9+30");

    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    EXPECT_EQ(SUnitMarkText(8, s9, step), "25,09");
    EXPECT_EQ(SUnitMarkText(12, 50000, step), "1581138,8");   // no group separator
    QLocale::setDefault(QLocale::system());
}

} // namespace
