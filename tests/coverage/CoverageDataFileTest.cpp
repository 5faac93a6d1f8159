// The lines of coverage data files: the fixed-width fields and reading
// them back, "," or ".", with bad lines told apart.
#include "coverage/CoverageDataFile.h"

#include <gtest/gtest.h>

using namespace coverage;

namespace {

// Pins the text form of coverage data in both directions: formatters turn values into signed,
// zero-padded fields, the head builder joins fields with TABs, and the line readers turn text back
// into values or a stated problem. Levels are held as codes in tenths of a dB with the sign
// reversed, so code -123 is written as 12.3 and code 5 as -0.5. The last test closes the circle:
// it formats codes, reads the line and converts the level back to its code.
TEST(CoverageDataFile, FieldFormats) {
    EXPECT_EQ(FormatDataLevel(0), " 000.0");
    EXPECT_EQ(FormatDataLevel(5), "-000.5");
    EXPECT_EQ(FormatDataLevel(-123), " 012.3");
    // Three whole digits are a minimum, not a limit: 1234.5 widens the field to seven characters
    // instead of losing a digit.
    EXPECT_EQ(FormatDataLevel(-12345), " 1234.5");
    EXPECT_EQ(FormatDataLatitude(45.5), " 45.50000");
    EXPECT_EQ(FormatDataLatitude(-5.25), "-05.25000");
    EXPECT_EQ(FormatDataLongitude(-73.5), "-073.50000");
    EXPECT_EQ(FormatDataLongitude(7.123456), " 007.12346");
    // Rounded to five decimals this is zero, and the sign goes with it: a blank stands where the
    // minus would be.
    EXPECT_EQ(FormatDataLongitude(-0.000001), " 000.00000");
    EXPECT_EQ(FormatDataGround(-12.54), "-12.5");
    EXPECT_EQ(FormatDataGround(412), "412.0");
}

TEST(CoverageDataFile, HeadWithAnAllSpaceName) {
    CoverageDataContent content;
    content.rangeWidth_dB = 40;
    content.reference_dBm = -97.04f;
    // The empty third text still gets its TAB, so two TABs follow each other and the later columns
    // keep their places.
    content.units.push_back({QStringLiteral("Mobile unit"), 3, QString(), 45.5, -73.5, 12});
    content.units.push_back({QStringLiteral("Fixed unit"), 12, QStringLiteral("Hill top"), -1.25, 7.5, -3});
    EXPECT_EQ(QString::fromLatin1(CoverageDataHead(content)),
              "Range\t40.0dB\t-97.0dBm\r\n"
              "Mobile unit\t3\t\t 45.50000\t-073.50000\t12.0\r\n"
              "Fixed unit\t12\tHill top\t-01.25000\t 007.50000\t-3.0\r\n"
              "Latitude\tLongitude\tRx(dB)\tBest unit\r\n");
}

TEST(CoverageDataFile, LeadingNumbers) {
    // Blanks are skipped both before and after the sign, and reading ends at the x.
    EXPECT_EQ(LeadingNumber(QStringLiteral(" - 012.5x")), -12.5);
    EXPECT_EQ(LeadingNumber(QStringLiteral("\t3")), 3);
    EXPECT_EQ(LeadingNumber(QStringLiteral(".5")), 0.5);
    EXPECT_EQ(LeadingNumber(QStringLiteral("1e3dB")), 1000);
    // An e without digits after it is no exponent, so the number ends before it.
    EXPECT_EQ(LeadingNumber(QStringLiteral("4e")), 4);
    EXPECT_FALSE(LeadingNumber(QStringLiteral("dB")).has_value());
    EXPECT_FALSE(LeadingNumber(QStringLiteral("-")).has_value());
    EXPECT_FALSE(LeadingNumber(QString()).has_value());
}

TEST(CoverageDataFile, RangeLines) {
    struct Case {
        const char* line;
        double width;
        bool usable;
    };
    const Case cases[] = {
        {"Range\t40.0dB\t-97.0dBm", 40, true},
        {"Range\t6,0dB\t-97,0dBm", 6, true},
        {"12.5dB", 12.5, true},
        {"Range\t40.0\t-97", 0, false},   // no "d" after the TAB
        {"Range\t0.0dB\t-97.0dBm", 0, false},
        {"Range\t-3.0dB\t-97.0dBm", -3, false},
        {"", 0, false},
    };
    for (const Case& c : cases) {
        const RangeLine r = ReadRangeLine(QString::fromLatin1(c.line));
        EXPECT_EQ(r.problem.isEmpty(), c.usable) << c.line;
        // The width is compared for refused lines too: -3.0dB is reported as a problem yet still
        // yields -3.
        EXPECT_DOUBLE_EQ(r.width_dB, c.width) << c.line;
    }
}

TEST(CoverageDataFile, DataLines) {
    struct Case {
        const char* line;
        DataLineKind kind;
        double lat, lon, level;
        int unit;
    };
    const Case cases[] = {
        {" 46.50000\t 007.50000\t-000.5\t2", DataLineKind::Block, 46.5, 7.5, -0.5, 2},
        {"-46,50000\t 007,25000\t 012,3\t0", DataLineKind::Block, -46.5, 7.25, 12.3, 0},
        {" 46.5\t 7.5\t-1234.5\t3", DataLineKind::Block, 46.5, 7.5, -1234.5, 3},   // beyond 6 characters
        {" 46.5\t 7.5\t 001.0", DataLineKind::Block, 46.5, 7.5, 1, 0},              // no best unit field
        {"Fixed unit\t1\tA\t 46.5\t 7.5\t1.0", DataLineKind::Other, 0, 0, 0, 0},
        {"Latitude\tLongitude\tRx(dB)\tBest unit", DataLineKind::Other, 0, 0, 0, 0},
        {"", DataLineKind::Other, 0, 0, 0, 0},
        {"   ", DataLineKind::Other, 0, 0, 0, 0},
        {" 46.5\t 7.5", DataLineKind::Bad, 0, 0, 0, 0},
        {" 46.5\tx\t 001.0\t1", DataLineKind::Bad, 0, 0, 0, 0},
        {" 46.5\t 7.5\t--\t1", DataLineKind::Bad, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        const DataLine d = ReadDataLine(QString::fromLatin1(c.line));
        EXPECT_EQ(d.kind, c.kind) << c.line;
        if (c.kind == DataLineKind::Bad) {
            EXPECT_FALSE(d.problem.isEmpty()) << c.line;
        }
        // The zeros in the Other and Bad rows are fillers, so numbers are compared for Block lines
        // alone.
        if (c.kind != DataLineKind::Block) continue;
        EXPECT_DOUBLE_EQ(d.block.latitude_deg, c.lat) << c.line;
        EXPECT_DOUBLE_EQ(d.block.longitude_deg, c.lon) << c.line;
        EXPECT_DOUBLE_EQ(d.block.level_dB, c.level) << c.line;
        EXPECT_EQ(d.block.bestUnit, c.unit) << c.line;
    }
}

TEST(CoverageDataFile, LevelsReadBackToTheirCodes) {
    // Code 19998 is written as -1999.8, wider than six characters, and must still come back
    // exactly.
    for (const std::int16_t a : {std::int16_t(0), std::int16_t(5), std::int16_t(-123), std::int16_t(-12345), std::int16_t(19998)}) {
        const DataLine d = ReadDataLine(QStringLiteral(" 1.0\t 2.0\t") + FormatDataLevel(a) + QStringLiteral("\t0"));
        ASSERT_EQ(d.kind, DataLineKind::Block);
        EXPECT_EQ(LevelCodeOf(d.block.level_dB), a);
    }
    // Limits use the same reversed tenths: a 40 dB range ends at -400.
    EXPECT_FLOAT_EQ(ReplayLimits(40).ToLoss, -400);
    EXPECT_FLOAT_EQ(ReplayLimits(40).FromLoss, 0);
}

} // namespace
