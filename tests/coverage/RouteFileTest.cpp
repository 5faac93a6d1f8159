// Route files written by the test, one table: the kind recognised from the
// content, the record count, and the records read line by line.
#include "coverage/RouteFile.h"
#include "tests/support/TestSupport.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using namespace coverage;

namespace {

// segmentStart comes last and has a default, so a row can give just three numbers and still demand
// that no segment starts there.
struct Expected {
    float lat, lon, elevation;
    bool segmentStart = false;
};

// One row of the table. The fields are filled by position, so a new field in the middle shifts the
// values in every row of Cases().
struct Case {
    const char* name;
    QByteArray bytes;
    RouteFileKind kind;
    // What recordCount() reports, which need not be the length of records: the first row announces
    // 250 and holds two. A PLT count of zero, or a file cut before its count, is expected as
    // 99999.
    int count;
    // Metres per unit of the file's altitude. With 0.3048, an altitude of 1000 must come out as
    // 304.8 m; 1 leaves the number as it is.
    float feetFactor;
    // An empty list means the file opens but the very first next() returns false.
    std::vector<Expected> records;   // what next() gives, in order, until it ends
};

const QByteArray kPltHeader = "OziExplorer Track Point File Version 2.1\r\n"
                              "WGS 84\r\n"
                              "Altitude is in Feet\r\n"
                              "Reserved 3\r\n"
                              "0,2,255,Track,0,0,2,8421376\r\n";

// ASCII text as UTF-16 with its byte-order mark.
QByteArray utf16(const QByteArray& ascii, bool bigEndian) {
    QByteArray out = bigEndian ? QByteArray("\xFE\xFF") : QByteArray("\xFF\xFE");
    for (const char c : ascii) {
        // Each character becomes two bytes, the zero one first in big-endian order: '4' gives 00
        // 34, or 34 00 in little-endian. This holds for ASCII alone, where the high byte is zero.
        out += bigEndian ? '\0' : c;
        out += bigEndian ? c : '\0';
    }
    return out;
}

// NMEA positions are degrees and minutes run together: 4807.038 is 48 + 7.038/60 = 48.1173, and
// 01131.000 is 11 + 31/60 = 11.516667. S and W make them negative. A sentence that brings no new
// position still counts and yields a record: 0, 0 before the first fix, the last position after
// it. Elevation is expected as 0 even where the GGA sentence carries 545.4.
std::vector<Case> Cases() {
    return {
        {"plt_in_feet_with_count",
         kPltHeader + "250\r\n45.5,-73.5,1,1000\r\n45.6,-73.4,0,0\r\n", RouteFileKind::TrackPoints, 250, 0.3048f,
         {{45.5f, -73.5f, 304.8f, true}, {45.6f, -73.4f, 0, true}}},
        {"plt_count_zero_reads_to_blank_line",
         kPltHeader + "0\r\n45.5,-73.5,0,10\r\n\r\n45.7,-73.5,0,10\r\n", RouteFileKind::TrackPoints, 99999, 0.3048f,
         {{45.5f, -73.5f, 3.048f}}},
        {"plt_count_too_large", kPltHeader + "100000\r\n45.5,-73.5,0,10\r\n", RouteFileKind::TrackPoints, 100000,
         0.3048f, {{45.5f, -73.5f, 3.048f}}},
        {"plt_cut_before_line_6", "OziExplorer Track Point File Version 2.1\r\nWGS 84\r\n", RouteFileKind::TrackPoints,
         99999, 1, {}},
        {"plt_in_metres", "OZI\nWGS 84\nAltitude is in Metres\nx\ny\n2\n1,2,0,30\n", RouteFileKind::TrackPoints, 2, 1,
         {{1, 2, 30}}},
        {"gga_standard_example_later_rmc_ignored",
         "$GPGGA,123519,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,*47\r\n"
         "$GPRMC,123520,A,4907.038,N,01231.000,E,022.4,084.4,230394,003.1,W*6A\r\n",
         RouteFileKind::NmeaGga, 2, 1, {{48.1173f, 11.516667f, 0}, {48.1173f, 11.516667f, 0}}},
        {"rmc_south_and_west_lower_case",
         "$gprmc,123519,A,4807.038,s,01131.000,w,022.4,084.4,230394,003.1,W*6A\n", RouteFileKind::NmeaRmc, 1, 1,
         {{-48.1173f, -11.516667f, 0}}},
        {"no_fix_sentences_first_are_skipped",
         "$GPRMC,000001,V,,,,,,,230394,,*00\n$GPRMC,000002,V,48,N,011,E,,,230394,,*00\n"
         "$GPRMC,123519,A,4807.038,N,01131.000,E,022.4,084.4,230394,003.1,W*6A\n$GPRMC,000003,V,,,,,,,,,*00\n",
         RouteFileKind::NmeaRmc, 4, 1,
         {{0, 0, 0}, {48, 11, 0}, {48.1173f, 11.516667f, 0}, {48.1173f, 11.516667f, 0}}},
        {"gn_talker_of_multi_constellation_receivers",
         "$GNGSA,A,3*00\n$GNRMC,123519,A,4807.038,N,01131.000,E,022.4,084.4,230394,003.1,W*6A\n",
         RouteFileKind::NmeaRmc, 2, 1, {{0, 0, 0}, {48.1173f, 11.516667f, 0}}},
        {"tab_text", "45.5\t-73.5\t120\n45.6\t-73.6\t130\n", RouteFileKind::Text, 2, 1,
         {{45.5f, -73.5f, 120}, {45.6f, -73.6f, 130}}},
        {"comma_text_gives_latitude_only", "45.5,-73.5,120\n", RouteFileKind::Text, 1, 1, {{45.5f, 0, 0}}},
        {"blank_line_mid_file_ends_route", "1\t2\t3\n4\t5\t6\n\n7\t8\t9\n", RouteFileKind::Text, 2, 1,
         {{1, 2, 3}, {4, 5, 6}}},
        {"no_final_line_end", "1\t1\t1\n2\t2\t2\n3\t3\t3\n4\t4\t4\n5\t5\t5", RouteFileKind::Text, 5, 1,
         {{1, 1, 1}, {2, 2, 2}, {3, 3, 3}, {4, 4, 4}, {5, 5, 5}}},
        {"words_give_zero", "latitude\tlongitude\n45\t7\n", RouteFileKind::Text, 2, 1, {{0, 0, 0}, {45, 7, 0}}},
        // Saved by an editor as "Unicode": UTF-16 after its mark, either order.
        {"utf16_le_text", utf16("45.5\t-73.5\t120\r\n45.6\t-73.6\t130\r\n", false), RouteFileKind::Text, 2, 1,
         {{45.5f, -73.5f, 120}, {45.6f, -73.6f, 130}}},
        {"utf16_be_plt", utf16(kPltHeader + "1\r\n45.5,-73.5,1,1000\r\n", true), RouteFileKind::TrackPoints, 1,
         0.3048f, {{45.5f, -73.5f, 304.8f, true}}},
        {"utf16_le_nmea",
         utf16("$GPRMC,123519,A,4807.038,N,01131.000,E,022.4,084.4,230394,003.1,W*6A\r\n", false),
         RouteFileKind::NmeaRmc, 1, 1, {{48.1173f, 11.516667f, 0}}},
    };
}

class RouteFileRead : public ::testing::TestWithParam<Case> {};

TEST_P(RouteFileRead, KindCountAndRecords) {
    const Case& c = GetParam();
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("route.dat"));
    testsupport::WriteFile(path, c.bytes);
    RouteFileReader reader;
    // A failed open ends the case here with the reader's own message, since the checks below would
    // mean nothing.
    ASSERT_TRUE(reader.open(path)) << reader.error().toStdString();
    EXPECT_EQ(reader.kind(), c.kind);
    EXPECT_EQ(reader.recordCount(), c.count);
    EXPECT_FLOAT_EQ(reader.feetFactor(), c.feetFactor);
    // One record serves all the calls, so a field that next() left unset would show the previous
    // line's value.
    RouteRecord r;
    for (std::size_t i = 0; i < c.records.size(); ++i) {
        ASSERT_TRUE(reader.next(r)) << "record " << i;
        // Floats near 73.5 lie about 7.6e-6 apart, so 1e-5 degrees forgives one rounding step and
        // little more.
        EXPECT_NEAR(r.latitude_deg, c.records[i].lat, 1e-5) << "record " << i;
        EXPECT_NEAR(r.longitude_deg, c.records[i].lon, 1e-5) << "record " << i;
        EXPECT_NEAR(r.elevation_m, c.records[i].elevation, 1e-3) << "record " << i;
        EXPECT_EQ(r.segmentStart, c.records[i].segmentStart) << "record " << i;
    }
    // This catches reading past a blank line, as in the row where 7, 8, 9 follows one and must not
    // appear.
    EXPECT_FALSE(reader.next(r)) << "the route goes on after its last expected record";
}

// The row names become test names, so they must be unique and keep to letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(Files, RouteFileRead, ::testing::ValuesIn(Cases()),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(RouteFileErrors, MissingAndBinaryFilesAreNamed) {
    QTemporaryDir dir;
    const QString missing = dir.filePath(QStringLiteral("nowhere.plt"));
    // The same reader takes all three failures in turn, so a message kept from an earlier open
    // would fail the next path check.
    RouteFileReader reader;
    EXPECT_FALSE(reader.open(missing));
    EXPECT_TRUE(reader.error().startsWith(missing)) << reader.error().toStdString();
    EXPECT_TRUE(reader.error().contains(QStringLiteral("does not exist")));

    const QString binary = dir.filePath(QStringLiteral("photo.jpg"));
    // The length is given because the bytes contain zeros: without it the array would end after
    // the fourth byte.
    testsupport::WriteFile(binary, QByteArray("\xFF\xD8\xFF\xE0\0\x10JFIF\0", 11));
    EXPECT_FALSE(reader.open(binary));
    EXPECT_TRUE(reader.error().startsWith(binary)) << reader.error().toStdString();
    EXPECT_TRUE(reader.error().contains(QStringLiteral("not a text file")));

    // A folder exists but cannot be read as a route. Only the path at the start of the message is
    // checked, not the wording.
    const QString folder = dir.path();
    EXPECT_FALSE(reader.open(folder));
    EXPECT_TRUE(reader.error().startsWith(folder)) << reader.error().toStdString();
}

} // namespace
