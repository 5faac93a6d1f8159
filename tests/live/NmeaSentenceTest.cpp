// Fixes from RMC and GGA sentences of any satellite system, and the play-back
// lines of our own log and of other programs' logs.
#include "live/NmeaSentence.h"

#include <gtest/gtest.h>

#include <QLocale>

namespace {

// The position defaults to 0 for rows that expect no fix; the test returns before comparing it.
// NmeaAssemblyTest.cpp has a Case of its own, and the unnamed namespaces keep the two types apart.
struct Case {
    // Becomes part of the test's name, so it must be unique in the table and hold only letters,
    // digits and underscores.
    const char* name;
    const char* sentence;
    bool gga;
    bool fix;
    double lat_deg = 0;
    double lon_deg = 0;
};

class Sentence : public ::testing::TestWithParam<Case> {};

TEST_P(Sentence, GivesThePositionOrNothing) {
    const Case& c = GetParam();
    const auto fix = live::ParseNmeaFix(QString::fromLatin1(c.sentence), c.gga);
    ASSERT_EQ(fix.has_value(), c.fix);
    if (!fix) return;
    // The layout is degrees followed by minutes: 4807.038 is 48 + 7.038 / 60 = 48.1173. The
    // expected values are rounded to four decimals, which the tolerance allows for.
    EXPECT_NEAR(fix->latitude_deg, c.lat_deg, 1e-4);
    EXPECT_NEAR(fix->longitude_deg, c.lon_deg, 1e-4);
}

// The flag picks the one sentence type that is read, whatever the talker letters. RMC needs a
// capital A as status, and GGA quality 0 gives no fix while 1 and 2 do. The limits 90 and 180
// themselves are accepted. Letters in place of the latitude read as 0.0 and still give a fix,
// unlike an empty field.
INSTANTIATE_TEST_SUITE_P(
    Table, Sentence,
    ::testing::Values(
        Case{"rmc", "$GPRMC,123519,A,4807.038,N,01131.000,W,022.4,084.4,230394,003.1,W6A", false, true, 48.1173, -11.5167},
        Case{"rmc_south_east", "$GPRMC,123519,A,4807.038,S,01131.000,E,0,0,230394", false, true, -48.1173, 11.5167},
        Case{"rmc_void", "$GPRMC,123519,V,4807.038,N,01131.000,E,0,0", false, false},
        Case{"rmc_lower_case_status", "$GPRMC,123519,a,4807.038,N,01131.000,E,0,0", false, false},
        Case{"rmc_when_gga_chosen", "$GPRMC,123519,A,4807.038,N,01131.000,E,0,0", true, false},
        Case{"gga_when_rmc_chosen", "$GPGGA,123519,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,", false, false},
        Case{"gga", "$GPGGA,123519,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,47", true, true, 48.1173, 11.5167},
        Case{"gga_no_fix", "$GPGGA,123519,4807.038,N,01131.000,E,0,08,0.9,545.4,M,46.9,M,,", true, false},
        Case{"gn_talker", "$GNRMC,123519,A,4807.038,N,01131.000,E,0,0", false, true, 48.1173, 11.5167},
        Case{"gl_talker", "$GLGGA,123519,4807.038,N,01131.000,E,2,08", true, true, 48.1173, 11.5167},
        Case{"ga_talker", "$GARMC,123519,A,4807.038,N,01131.000,E,0,0", false, true, 48.1173, 11.5167},
        Case{"gb_talker", "$GBRMC,123519,A,4807.038,N,01131.000,E,0,0", false, true, 48.1173, 11.5167},
        Case{"empty_latitude", "$GPRMC,123519,A,,N,01131.000,E,0,0", false, false},
        Case{"empty_hemisphere", "$GPRMC,123519,A,4807.038,,01131.000,E,0,0", false, false},
        Case{"empty_east_west", "$GPRMC,123519,A,4807.038,N,01131.000,,0,0", false, false},
        Case{"wrong_hemisphere", "$GPRMC,123519,A,4807.038,X,01131.000,E,0,0", false, false},
        Case{"wrong_type", "$GPGSV,3,1,11,03,03,111,00", false, false},
        Case{"no_dollar", "GPRMC,123519,A,4807.038,N,01131.000,E,0,0", false, false},
        Case{"many_fields", "$GPRMC,1,A,4807.038,N,01131.000,E,0,0,1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16", false, true, 48.1173, 11.5167},
        Case{"latitude_90", "$GPRMC,1,A,9000.000,N,18000.000,W,0,0", false, true, 90.0, -180.0},
        Case{"latitude_95", "$GPRMC,1,A,9500.000,N,01131.000,E,0,0", false, false},
        Case{"longitude_181", "$GPGGA,1,4807.038,N,18100.000,E,1", true, false},
        Case{"negative_minutes", "$GPRMC,1,A,4807.038,N,011-99999,E,0,0", false, false},
        Case{"minutes_out_of_layout", "$GNGGA,123519,4.170089,N,01131.000,E,1", true, false},
        Case{"letters_for_latitude", "$GPRMC,1,A,abcd,N,01131.000,E,0,0", false, true, 0.0, 11.5167}),
    [](const auto& info) { return std::string(info.param.name); });

// Speed arrives in knots and is shown in km/h: 600 * 1.852 = 1111.2 is held at 999.0, and course
// 400 at 360.0. The slow sentence gives 22.4 * 1.852 = 41.48, shown as 041.5 with leading zeros.
TEST(Sentence, StatusLineClampsSpeedAndCourse) {
    // Sets the default for the whole process, so text formatted through the default locale has a
    // dot as its decimal sign on any machine.
    QLocale::setDefault(QLocale::c());
    const auto fix = live::ParseNmeaFix(QStringLiteral("$GPRMC,123519,A,4807.038,N,01131.000,E,600,400"), false);
    ASSERT_TRUE(fix);
    EXPECT_EQ(fix->utcTime, QStringLiteral("12:35:19"));
    EXPECT_EQ(fix->statusText, QStringLiteral("12:35:19UTC 999.0km/hr 360.0") + QChar(0xB0));
    // The fraction of a second in the time field does not reach the status text.
    const auto slow = live::ParseNmeaFix(QStringLiteral("$GPRMC,123519.00,A,4807.038,N,01131.000,E,22.4,84.4"), false);
    ASSERT_TRUE(slow);
    EXPECT_EQ(slow->statusText, QStringLiteral("12:35:19UTC 041.5km/hr 084.4") + QChar(0xB0));
}

// GGA has no speed or course field, so the text ends after the time, whose leading zero is kept.
TEST(Sentence, GgaStatusIsTheTimeOnly) {
    const auto fix = live::ParseNmeaFix(QStringLiteral("$GPGGA,081500,4807.038,N,01131.000,E,1"), true);
    ASSERT_TRUE(fix);
    EXPECT_EQ(fix->statusText, QStringLiteral("08:15:00UTC"));
}

struct PlaybackCase {
    const char* name;
    const char* line;
    const char* sentence;
};

class Playback : public ::testing::TestWithParam<PlaybackCase> {};

TEST_P(Playback, CutsOnlyTheChecksum) {
    EXPECT_EQ(live::PlaybackSentence(QString::fromLatin1(GetParam().line)), QString::fromLatin1(GetParam().sentence));
}

// The first row loses its last four characters, ",W6A". In the rows with a star, the star and all
// after it go, including the line end. A line as short as "$GP" gives an empty string, not an
// error.
INSTANTIATE_TEST_SUITE_P(
    Lines, Playback,
    ::testing::Values(
        // Our own log: the checksum straight after the last field.
        PlaybackCase{"own_log", "$GPRMC,1,A,4807.038,N,01131.000,E,0,0,230394,003.1,W6A", "$GPRMC,1,A,4807.038,N,01131.000,E,0,0,230394,003.1"},
        // Another program's log keeps its "*hh": the last data character stays.
        PlaybackCase{"other_program", "$GPGGA,1,4807.038,N,01131.000,E,1*47", "$GPGGA,1,4807.038,N,01131.000,E,1"},
        PlaybackCase{"other_program_crlf", "$GNRMC,1,A,4807.038,N,01131.000,E,0,0*6B\r\n", "$GNRMC,1,A,4807.038,N,01131.000,E,0,0"},
        PlaybackCase{"short", "$GP", ""}),
    [](const auto& info) { return std::string(info.param.name); });

// The quality, 1, is the last field and stands right before the star, so a cut one character too
// long would remove it.
TEST(Playback, OtherProgramsGgaLineStillHasItsFix) {
    const QString sentence = live::PlaybackSentence(QStringLiteral("$GNGGA,1,4807.038,N,01131.000,E,1*47"));
    EXPECT_TRUE(live::ParseNmeaFix(sentence, true));
}

// The sentence type alone decides: "$GNRMC,1" counts although it has no coordinates, and both RMC
// and GGA count because no type is chosen here.
TEST(Playback, EndsAReadAtAnyPositionSentence) {
    EXPECT_TRUE(live::IsPositionSentence(QStringLiteral("$GNRMC,1")));
    EXPECT_TRUE(live::IsPositionSentence(QStringLiteral("$GPGGA,1")));
    EXPECT_FALSE(live::IsPositionSentence(QStringLiteral("Start log 10:00:00 24/12/2009")));
    EXPECT_FALSE(live::IsPositionSentence(QStringLiteral("$GPGSV,1")));
}

} // namespace
