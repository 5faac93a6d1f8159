// The settings the start-up reads and how each stored text becomes a value.
#include "app/SettingConversions.h"
#include "app/StartupSettings.h"
#include "coordinates/CoordinateState.h"
#include "core/DrawFont.h"
#include "core/ProgramSettings.h"
#include "core/Settings.h"
#include "link/LinkState.h"
#include "live/LivePositions.h"
#include "live/PositionChannel.h"
#include "network/NetworkModel.h"
#include "pictures/PictureState.h"
#include "terrain/MapState.h"
#include "tests/support/TestSupport.h"

#include <QLocale>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <functional>

namespace {

// Every test reads from a settings file of its own.
class StartupSettings : public ::testing::Test {
protected:
    // The settings readers write into process-wide objects, so values left by an earlier test
    // would otherwise show up in the next one. The order matters to the tests: the file is created
    // and made the current settings file here, before a test body stores a key or calls a reader.
    void SetUp() override {
        // A fatal failure here makes GoogleTest skip the test body, so no test goes on to write
        // settings without a directory to hold them.
        ASSERT_TRUE(dir.isValid());
        path = dir.filePath(QStringLiteral("vlt.ini"));
        // The file starts without contents, so a key counts as absent until the test writes it.
        // The default cases depend on that.
        testsupport::WriteFile(path, QByteArray());
        SetSettingsFilePath(path);
        // Whole objects are replaced through the references these functions return, which puts
        // their fields back to the values the types start with.
        programSettings() = ProgramSettings{};
        live::settings() = live::LiveSettings{};
        coordinateState() = CoordinateState{};
        // From the picture, network and radio link states just these single fields are set, not
        // the whole objects. A new case whose reader writes another field of those states starts
        // from whatever the process held, so add its reset here.
        pictures::state().PngOpacity = 255;
        pictures::state().KeepChoice = 0;
        network::state().RadioSysIndex = 0;
        drawFont() = DrawFontState{};
        radiolink::state().MaxPflPts = radiolink::kMaxPflPtsDefault;
    }
    // Runs before the fixture's members are destroyed, so the settings no longer point into the
    // directory when it is removed. GoogleTest calls it after a failed test too.
    void TearDown() override { SetSettingsFilePath(QString()); }

    // Owns the directory on disk and deletes it with its contents when the fixture is destroyed.
    // GoogleTest builds a new fixture for each test, so no two tests share a file.
    QTemporaryDir dir;
    QString path;
};

// ------------------------------------------------------------ conversions

struct NumCase {
    const char* text;
    // With a range, a number outside it is clamped to the nearer end. Without one, the limits of
    // the 16-bit target remain, and a number beyond them is refused, not clamped.
    std::optional<NumRange> range;
    // What the target holds before the call. The rows use 9, which no successful conversion in the
    // table yields, so a 9 afterwards shows that the text was refused.
    std::int16_t before;
    std::int16_t expected;
};

class NumberToI16 : public ::testing::TestWithParam<NumCase> {};

// The outcome is judged through the target alone: a refused text must leave it at its starting
// value, while an accepted one overwrites it.
TEST_P(NumberToI16, ClampsRoundsAndRefusesWhatDoesNotFit) {
    const NumCase& c = GetParam();
    std::int16_t target = c.before;
    ConvertNumValue(QString::fromLatin1(c.text), target, c.range);
    EXPECT_EQ(target, c.expected) << c.text;
}

// The rows 1.5 and 2.5 belong together: both must give 2. Rounding halves up would turn 2.5 into
// 3, and cutting off the fraction would turn 1.5 into 1, so the pair rules out both. The decimal
// comma row reads 3,7 as 3.7, which rounds to 4.
INSTANTIATE_TEST_SUITE_P(
    Cases, NumberToI16,
    ::testing::Values(NumCase{"7", NumRange{0, 2}, 9, 2},           // LandsatSave 7 -> 2
                      NumCase{"-3", NumRange{0, 2}, 9, 0},          // LandsatSave -3 -> 0
                      NumCase{"1.5", std::nullopt, 9, 2},           // halves to even
                      NumCase{"2.5", std::nullopt, 9, 2},
                      NumCase{" 4800 ", std::nullopt, 9, 4800},     // blanks around
                      NumCase{"4800 baud", std::nullopt, 9, 9},     // edited by hand: the default stays
                      NumCase{"4 800", std::nullopt, 9, 9},
                      NumCase{"abc", std::nullopt, 9, 9},
                      NumCase{"40000", std::nullopt, 9, 9},         // beyond i16: unchanged
                      NumCase{"3,7", std::nullopt, 9, 4}));         // an earlier version's decimal comma

// Unlike the table above, these calls also report success as a bool. The two must agree: false
// goes with an untouched target, true with a new value.
TEST(SettingConversions, LocaleConversionLeavesTheTargetOnTextThatDoesNotConvert) {
    std::int16_t i16 = 17;
    EXPECT_FALSE(ConvertLocaleValue(QStringLiteral("seven"), i16));
    EXPECT_EQ(i16, 17);
    // The largest 16-bit value is 32767. Wrapping 70000 would store 4464, so the unchanged 17 also
    // shows that nothing was cut down to fit.
    EXPECT_FALSE(ConvertLocaleValue(QStringLiteral("70000"), i16));   // does not fit
    EXPECT_EQ(i16, 17);
    // 12.5 lies halfway between 12 and 13 and goes to the even 12; rounding halves up would give
    // 13.
    EXPECT_TRUE(ConvertLocaleValue(QStringLiteral("12.5"), i16));     // halves to even
    EXPECT_EQ(i16, 12);

    // The order of the texts makes each success visible: the flag starts true, "false" turns it
    // off and "-1" turns it on again. The refused "maybe" must then leave it on.
    bool flag = true;
    EXPECT_TRUE(ConvertLocaleValue(QStringLiteral("false"), flag));
    EXPECT_FALSE(flag);
    EXPECT_TRUE(ConvertLocaleValue(QStringLiteral("-1"), flag));
    EXPECT_TRUE(flag);
    EXPECT_FALSE(ConvertLocaleValue(QStringLiteral("maybe"), flag));
    EXPECT_TRUE(flag);

    float value = 1;
    EXPECT_TRUE(ConvertLocaleValue(QStringLiteral("45.5"), value));
    EXPECT_FLOAT_EQ(value, 45.5f);
}

// Defaults are texts as settings hold them, whatever the language: one
// written under Persian ("45\u066B5") would be no number to the reader.
TEST(SettingConversions, DefaultsAreWrittenAsSettingsHoldThem) {
    // A default-constructed QLocale takes on the default locale of that moment, so this has to
    // stand before the loop changes it.
    const QLocale saved;
    // These languages write numbers differently from the settings: German, for one, would give
    // 45,5 and 2.000 for the values below.
    for (const QLocale& language : {QLocale(QLocale::German, QLocale::Germany), QLocale(QLocale::Persian, QLocale::Iran),
                                    QLocale(QLocale::Arabic, QLocale::Egypt)}) {
        // The default locale belongs to the whole process, so the conversions called below run
        // under it without being passed a locale.
        QLocale::setDefault(language);
        EXPECT_EQ(DefaultSettingText(45.5), "45.5") << language.name().toStdString();
        EXPECT_EQ(DefaultSettingText(2000.0), "2000");   // no group separator
        // The round trip runs under the same foreign locale: a default must be readable by the
        // converter that reads stored texts, minus sign included. Starting at 0 shows that the
        // value was really written.
        float value = 0;
        EXPECT_TRUE(ConvertLocaleValue(DefaultSettingText(-73.5), value));
        EXPECT_FLOAT_EQ(value, -73.5f);
    }
    // The checks in the loop are EXPECT, not ASSERT, so a failure there still reaches this line
    // and later tests don't inherit the last language.
    QLocale::setDefault(saved);
    EXPECT_EQ(DefaultSettingText(true), "True");
}

// ------------------------------------------------------ the reading steps

struct StepCase {
    // Becomes the last part of the test's name, so it must be unique in the table and hold just
    // letters, digits or underscores.
    const char* name;
    const char* key;
    const char* stored;   // nullptr: the key is absent
    // The reader under test. It takes no arguments and returns nothing: it reads the current
    // settings file and leaves its results in the shared state, where value looks for them.
    std::function<void()> step;
    // Fetches the one field the case is about, cast to double so that a single table can serve
    // fields of different types.
    std::function<double()> value;
    // Compared almost exactly. Choose fractions that binary holds exactly, such as 7.25 or 45.5; a
    // field stored as a float would not match 0.1.
    double expected;
};

// Takes the parameter interface rather than TestWithParam, which would bring in a second
// ::testing::Test base beside the one from the fixture.
class StartupSteps : public StartupSettings, public ::testing::WithParamInterface<StepCase> {};

TEST_P(StartupSteps, ReadTheStoredValueOrTheDefault) {
    const StepCase& c = GetParam();
    // Must come before the step, which reads the file. With nullptr nothing is written, and the
    // reader meets a missing key.
    if (c.stored) WriteSetting(QString::fromLatin1(c.key), QString::fromLatin1(c.stored));
    c.step();
    EXPECT_DOUBLE_EQ(c.value(), c.expected) << c.key << " = " << (c.stored ? c.stored : "(absent)");
}

// These getters look at the shared state when they are called, not when the table is built, so
// they see what the step has just stored.
const auto cursLabel = [] { return double(coordinateState().CursLabel); };
// The MaxPflPts cases are checked through this field, which is held between 3 and 2000: 0 and 1
// come out as 3, 5000 as 2000.
const auto exportRecords = [] { return double(programSettings().link.ExportRecordCount); };
// Filled from the key PngTransparency. A stored 0 or 300 gives the default 255 here, so 0 is not
// clamped to 1.
const auto pngOpacity = [] { return double(pictures::state().PngOpacity); };
// A set of bits. A stored 6 is 4 + 2 and comes back as 4, losing the 2; a stored 5 is 4 + 1 and
// stays whole.
const auto gpsStatus = [] { return double(live::settings().GPSstatus); };

// Two policies meet in this table, so check which one a key follows before adding a row. Save
// modes, the grid choice and the export record count are clamped, as LandsatSave 7 becomes 2.
// Home, port, time and size settings fall back to their default, as HomeLat 95 becomes 45.5, not
// 90. Range ends can differ: HomeLon accepts -180 but refuses 180. CursLabel 7 gains 8 + 16 + 32
// and reads 63, while 61 stays as it is.
INSTANTIATE_TEST_SUITE_P(
    Tables, StartupSteps,
    ::testing::Values(
        StepCase{"CursLabelWithoutMarkerGainsFields", "CursLabel", "7", ReadHomeAndCursorSettings, cursLabel, 63},
        StepCase{"CursLabelWithMarkerStays", "CursLabel", "61", ReadHomeAndCursorSettings, cursLabel, 61},
        StepCase{"CursLabelDefault", "CursLabel", nullptr, ReadHomeAndCursorSettings, cursLabel, 61},
        StepCase{"HomeLatDefault", "HomeLat", nullptr, ReadHomeAndCursorSettings,
                 [] { return double(programSettings().home.HomeLat_deg); }, 45.5},
        StepCase{"HomeLonStored", "HomeLon", "7.25", ReadHomeAndCursorSettings,
                 [] { return double(programSettings().home.HomeLon_deg); }, 7.25},
        // A home map no map can be, edited by hand, is the default home.
        StepCase{"HomeLatBeyondThePoleIsTheDefault", "HomeLat", "95", ReadHomeAndCursorSettings,
                 [] { return double(programSettings().home.HomeLat_deg); }, 45.5},
        StepCase{"HomeLatNearThePoleStays", "HomeLat", "-88.5", ReadHomeAndCursorSettings,
                 [] { return double(programSettings().home.HomeLat_deg); }, -88.5},
        // The home keeps the ranges of the map properties window, which
        // would show these red.
        StepCase{"HomeLatBeyondTheMapWindowIsTheDefault", "HomeLat", "-89.5", ReadHomeAndCursorSettings,
                 [] { return double(programSettings().home.HomeLat_deg); }, 45.5},
        StepCase{"HomeLon180IsTheDefault", "HomeLon", "180", ReadHomeAndCursorSettings,
                 [] { return double(programSettings().home.HomeLon_deg); }, -73.5},
        StepCase{"HomeLonWestEndStays", "HomeLon", "-180", ReadHomeAndCursorSettings,
                 [] { return double(programSettings().home.HomeLon_deg); }, -180},
        StepCase{"HomeSizeBeyondTheMapWindowIsTheDefault", "HomeSize", "19950", ReadHomeAndCursorSettings,
                 [] { return double(programSettings().home.HomeSize_km); }, 50},
        StepCase{"HomeLonBeyond180IsTheDefault", "HomeLon", "-200", ReadHomeAndCursorSettings,
                 [] { return double(programSettings().home.HomeLon_deg); }, -73.5},
        StepCase{"HomeSizeNegativeIsTheDefault", "HomeSize", "-50", ReadHomeAndCursorSettings,
                 [] { return double(programSettings().home.HomeSize_km); }, 50},
        StepCase{"HomeSizeBelowTheSmallestMapIsTheDefault", "HomeSize", "0.2", ReadHomeAndCursorSettings,
                 [] { return double(programSettings().home.HomeSize_km); }, 50},
        StepCase{"HomeSizeStored", "HomeSize", "120.5", ReadHomeAndCursorSettings,
                 [] { return double(programSettings().home.HomeSize_km); }, 120.5},
        StepCase{"ExportRecordsDefault", "MaxPflPts", nullptr, ReadFileAndDrawingSettings, exportRecords, 158},
        StepCase{"ExportRecordsAtLeast3", "MaxPflPts", "0", ReadFileAndDrawingSettings, exportRecords, 3},
        StepCase{"ExportRecordsAtLeast3From1", "MaxPflPts", "1", ReadFileAndDrawingSettings, exportRecords, 3},
        StepCase{"ExportRecordsAtMost2000", "MaxPflPts", "5000", ReadFileAndDrawingSettings, exportRecords, 2000},
        StepCase{"PngOpacity", "PngTransparency", "127", ReadFileAndDrawingSettings, pngOpacity, 127},
        StepCase{"PngOpacityBelow1IsTheDefault", "PngTransparency", "0", ReadFileAndDrawingSettings, pngOpacity, 255},
        StepCase{"PngOpacityAbove255IsTheDefault", "PngTransparency", "300", ReadFileAndDrawingSettings, pngOpacity,
                 255},
        StepCase{"LandsatSaveClamped", "LandsatSave", "7", ReadFileAndDrawingSettings,
                 [] { return double(programSettings().imagery.saveMode[ImagerySource::Landsat]); }, 2},
        StepCase{"YahooSaveClamped", "YahooMapSave", "-3", ReadFileAndDrawingSettings,
                 [] { return double(programSettings().imagery.saveMode[ImagerySource::YahooMap]); }, 0},
        StepCase{"ToporamaGridClamped", "ToporamaGrid", "5", ReadFileAndDrawingSettings,
                 [] { return double(programSettings().imagery.ToporamaGrid); }, 1},
        StepCase{"RadioSysIndexEditedByHandIsTheDefault", "RadioSysIndex", "12 (mine)", ReadFileAndDrawingSettings,
                 [] { return double(network::state().RadioSysIndex); }, 0},
        StepCase{"UnitFontSizeNotANumberKeepsZero", "UnitFontSize", "big", ReadFileAndDrawingSettings,
                 [] { return double(programSettings().overlays.UnitFontSize); }, 0},
        StepCase{"PlaybackNeverResumes", "GPSstatus", "6", ReadGpsSettings, gpsStatus, 4},
        StepCase{"OtherLiveBitsStay", "GPSstatus", "5", ReadGpsSettings, gpsStatus, 5},
        StepCase{"FastGpsReceiver", "GPSspeed", "38400", ReadGpsSettings,
                 [] { return double(live::settings().GPSspeed); }, 38400},
        StepCase{"GpsSendPeriod", "GPStx", "12.5", ReadGpsSettings,
                 [] { return double(live::settings().GPStx_s); }, 12.5},
        StepCase{"AprsPortDefault", "AprsPort", nullptr, ReadAprsSettings,
                 [] { return double(live::settings().AprsPort); }, 8000},
        // A hand-edited setting outside its range reads as its default,
        // never clamped into it or wrapped (a port of 70000 is no 4464).
        StepCase{"GpsPortAbove65535IsTheDefault", "GPSport", "70000", ReadGpsSettings,
                 [] { return double(live::settings().GPSport); }, 3500},
        StepCase{"GpsPortZeroIsTheDefault", "GPSport", "0", ReadGpsSettings,
                 [] { return double(live::settings().GPSport); }, 3500},
        StepCase{"GpsPortInRange", "GPSport", "65535", ReadGpsSettings,
                 [] { return double(live::settings().GPSport); }, 65535},
        StepCase{"LocalGpsPortNegativeIsTheDefault", "LocalGPSport", "-5", ReadGpsSettings,
                 [] { return double(live::settings().LocalGPSport); }, 2222},
        StepCase{"GpsTtlAbove31IsTheDefault", "GPSTTL", "40", ReadGpsSettings,
                 [] { return double(live::settings().GPSTTL); }, 1},
        StepCase{"GpsTtlBeyondI16IsTheDefault", "GPSTTL", "70000", ReadGpsSettings,
                 [] { return double(live::settings().GPSTTL); }, 1},
        StepCase{"GpsSendPeriodBelow2IsTheDefault", "GPStx", "1", ReadGpsSettings,
                 [] { return double(live::settings().GPStx_s); }, 60},
        StepCase{"GpsRedrawAbove3600IsTheDefault", "GPSdraw", "5000", ReadGpsSettings,
                 [] { return double(live::settings().GPSdraw_s); }, 10},
        StepCase{"GpsPlayBelowAFifthIsTheDefault", "GPSplay", "0.05", ReadGpsSettings,
                 [] { return double(live::settings().GPSplay_s); }, 2},
        StepCase{"GpsSerialAbove256IsTheDefault", "GPSserial", "300", ReadGpsSettings,
                 [] { return double(live::settings().GPSserial); }, 1},
        StepCase{"AprsPortAbove65535IsTheDefault", "AprsPort", "70000", ReadAprsSettings,
                 [] { return double(live::settings().AprsPort); }, 8000},
        StepCase{"CoverageBlockSizeAbove50IsTheDefault", "CombSize", "99", ReadLastSettings,
                 [] { return double(programSettings().coverage.CombSize_px); }, 5},
        StepCase{"NetHeightDefault", "NetHeight", nullptr, ReadLastSettings,
                 [] { return double(programSettings().views.NetHeight_m); }, 2000},
        StepCase{"SUnitStep", "SU4", "4.5", ReadLastSettings,
                 [] { return double(programSettings().link.SU4_dB); }, 4.5},
        StepCase{"CoverageOptionsDefault", "CombSav", nullptr, ReadLastSettings,
                 [] { return double(programSettings().coverage.CombSav); }, 32},
        StepCase{"ProfileSourceBeyondItsChoicesIsTheDefault", "SRTMuse", "7", ReadLandCoverAndTerrainSettings,
                 [] { return double(terrain::state().SRTMuse); }, 0},
        StepCase{"ProfileSourceTilesOnly", "SRTMuse", "2", ReadLandCoverAndTerrainSettings,
                 [] { return double(terrain::state().SRTMuse); }, 2},
        // A fill elevation no map cell can hold is the default, not the
        // nearest one a cell can.
        StepCase{"FillElevationBeyondAGridCellIsTheDefault", "mapNoData", "40000", ReadLandCoverAndTerrainSettings,
                 [] { return double(terrain::state().elevationSources.mapNoData); }, 0},
        StepCase{"FillElevationBelowTheSea", "mapNoData", "-500", ReadLandCoverAndTerrainSettings,
                 [] { return double(terrain::state().elevationSources.mapNoData); }, -500}),
    [](const ::testing::TestParamInfo<StepCase>& info) { return std::string(info.param.name); });

// A lookup that minded letter case would not fail loudly: it would treat the keys as absent and
// hand back the defaults.
TEST_F(StartupSettings, KeysMatchInAnyLetterCase) {
    // The exit writes DrawFontBold and AprsServerFilter; the start-up reads
    // DrawFontbold and APRSserverFilter.
    WriteSetting(QStringLiteral("DrawFontBold"), QStringLiteral("False"));
    WriteSetting(QStringLiteral("AprsServerFilter"), QStringLiteral("r/45/-73/50"));
    // Two readers are needed because the font key belongs to the file and drawing settings and the
    // filter to the APRS settings.
    ReadFileAndDrawingSettings();
    ReadAprsSettings();
    EXPECT_FALSE(drawFont().DrawFontBold);
    EXPECT_EQ(live::settings().APRSserverFilter, "r/45/-73/50");
}

// The reader runs twice on the same state: first without the key, for the default name, then with
// it. The second read must replace the name already held, and a full path comes through unchanged.
TEST_F(StartupSettings, LastProjectNamesTheNetworkToReopen) {
    ReadFileAndDrawingSettings();
    EXPECT_EQ(network::state().ProjectFile, "Default.net");
    WriteSetting(QStringLiteral("LastProject"), QStringLiteral("/data/nets/hills.net"));
    ReadFileAndDrawingSettings();
    EXPECT_EQ(network::state().ProjectFile, "/data/nets/hills.net");
}

// A hand-edited channel port beyond the ports' range: the channel binds the
// default port, not the one 70000 wraps to.
TEST_F(StartupSettings, AnOutOfRangeChannelPortBindsTheDefaultPort) {
    WriteSetting(QStringLiteral("GPSport"), QStringLiteral("70000"));
    WriteSetting(QStringLiteral("GPSudp"), QStringLiteral("127.0.0.1"));
    // Has to run before the channel is set up, because the setup below takes its address, port and
    // TTL from the live settings.
    ReadGpsSettings();
    live::PositionChannel channel;
    const live::ChannelOpenResult opened =
        channel.open(live::ChannelSetup{live::settings().GPSudp, live::settings().GPSport, live::settings().GPSTTL});
    EXPECT_EQ(channel.destinationPort(), 3500);
    // The channel shares its port with other programs, so the default port
    // binds while another station on this machine holds it too.
    ASSERT_FALSE(opened.bindFailed);
    // Tells something only after a successful bind, hence the ASSERT before it.
    EXPECT_EQ(channel.localPort(), 3500);
    // 70000 % 65536 is 4464, the port that a plain cut to 16 bits would have bound.
    EXPECT_NE(channel.localPort(), 70000 % 65536);
    channel.close();
}

// ------------------------------------------------------- the signal ramp

TEST(StartupSignalColors, RampRunsFromWhiteOverBlueGreenAndRedToRose) {
    // One row per step of the ramp, as red, green and blue from 0 to 255. The sixth and seventh
    // rows are equal on purpose of the comparison: the ramp holds the same green at both
    // positions, so neither row can be dropped without shifting the rest.
    const int expected[12][3] = {{255, 255, 255}, {100, 100, 255}, {100, 220, 255}, {100, 255, 255},
                                 {100, 255, 192}, {100, 255, 100}, {100, 255, 100}, {192, 255, 100},
                                 {255, 255, 100}, {255, 220, 100}, {255, 100, 100}, {255, 50, 90}};
    const std::array<QRgb, 12> ramp = StartupSignalRamp();
    for (int i = 0; i < 12; ++i) {
        // The channels are compared one by one, so a failure names the channel and the step. Alpha
        // is not compared.
        EXPECT_EQ(qRed(ramp[std::size_t(i)]), expected[i][0]) << i;
        EXPECT_EQ(qGreen(ramp[std::size_t(i)]), expected[i][1]) << i;
        EXPECT_EQ(qBlue(ramp[std::size_t(i)]), expected[i][2]) << i;
    }
}

} // namespace
