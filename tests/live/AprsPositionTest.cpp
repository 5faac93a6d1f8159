// The compressed and Mic-E position forms against the examples of the
// published protocol reference.
#include "live/AprsPosition.h"

#include <gtest/gtest.h>

namespace {

using live::DecodeAprsCompressed;
using live::DecodeMicE;

// One information field and the exact bytes the decoder should hand back. The accepted rows all
// carry the same group, so a single expected position serves for them.
struct CompressedCase {
    const char* info;
    const char* group;   // "" = no position
};

TEST(AprsCompressed, FindsTheGroupAfterTheDataTypeOrAZuluTimestamp) {
    // The group is 12 characters, so the "[" after it is never returned. With a timestamp it is
    // looked for only when the seventh timestamp character is "z"; "h" and "/" are refused.
    const CompressedCase cases[] = {
        {"!/5L!!<*e7>7P[", "/5L!!<*e7>7P"},
        {"=/5L!!<*e7>7P[", "/5L!!<*e7>7P"},
        {"@092345z/5L!!<*e7>7P[", "/5L!!<*e7>7P"},
        {"/092345z/5L!!<*e7>7P[", "/5L!!<*e7>7P"},
        {"@092345h/5L!!<*e7>7P[", ""},
        {"@092345//5L!!<*e7>7P[", ""},
        {">/5L!!<*e7>7P[", ""},
        {"!/5L!!<*e", ""},                   // shorter than the 9 position characters
        {"!/5L!\x7f<*e7>7P[", ""},           // a position character past "|"
        {"!/5L! <*e7>7P[", ""},              // ... and below "!"
        {"", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.info);
        // Start values no row decodes to, so a refused field that still wrote to its outputs would
        // show.
        float lat = 1, lon = 2;
        const QByteArray group = DecodeAprsCompressed(QByteArray(c.info), lat, lon);
        EXPECT_EQ(group, QByteArray(c.group));
        if (group.isEmpty()) {
            EXPECT_EQ(lat, 1);
            EXPECT_EQ(lon, 2);
        } else {
            // Base 91, each character less 33: "5L!!" gives 20, 43, 0, 0, or 15427503; divided by
            // 380926 that is 40.5 degrees down from 90.
            EXPECT_NEAR(lat, 49.5, 1e-4);
            EXPECT_NEAR(lon, -72.75, 1e-4);
        }
    }
}

TEST(AprsMicE, ReadsTheLatitudeFromTheDestination) {
    // Longitude bytes 100, 33, 103: 72 degrees, 5 minutes, 75 hundredths.
    const QByteArray info = QByteArray("`") + char(100) + char(33) + char(103) + "l\x1c\x1c>/";
    float lat = 0, lon = 0;
    ASSERT_TRUE(DecodeMicE("S32U6T", info, lat, lon));
    // S, 3, 2, U, 6, T stand for the digits 3 3 2 5 6 4, read as 33 degrees 25.64 minutes; U also
    // means north and T west.
    EXPECT_NEAR(lat, 33 + 25 / 60.0 + 64 / 6000.0, 1e-5);
    EXPECT_NEAR(lon, -(72 + 5 / 60.0 + 75 / 6000.0), 1e-5);
    // "Z" in place of the last two digits: degrees and minutes only.
    ASSERT_TRUE(DecodeMicE("S32UZZ", info, lat, lon));
    EXPECT_NEAR(lat, 33 + 25 / 60.0, 1e-5);
    // The fifth destination character also selects the longitude offset, so "Z" there changes the
    // degrees and only the west sign is checked.
    EXPECT_LT(lon, 0);
}

TEST(AprsMicE, LongitudeOffsetsAndMinutes) {
    struct Case {
        const char* destination;
        int d, m, h;
        double lon;
    };
    // Each byte is sent with 28 added. A "P" as fifth character adds 100 degrees before the range
    // is folded: 116 - 28 + 100 = 188.
    const Case cases[] = {
        {"S32U6T", 100, 33, 103, -(72 + 5 / 60.0 + 75 / 6000.0)},
        {"S32UPT", 116, 28, 28, -108},     // 188 - 80
        {"S32UPT", 120, 28, 28, -2},       // 192 - 190
        {"S32U6T", 100, 93, 28, -(72 + 5 / 60.0)},   // minutes 65 - 60
        {"S32U66", 100, 28, 28, 72},       // east
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.destination) + " " + std::to_string(c.d));
        const QByteArray info = QByteArray("'") + char(c.d) + char(c.m) + char(c.h) + "l\x1c\x1c>/";
        float lat = 0, lon = 0;
        ASSERT_TRUE(DecodeMicE(c.destination, info, lat, lon));
        EXPECT_NEAR(lon, c.lon, 1e-4);
    }
}

TEST(AprsMicE, RefusesWhatIsNotMicE) {
    float lat = 7, lon = 8;
    const QByteArray good = QByteArray("`") + char(100) + char(33) + char(103) + "l";
    EXPECT_FALSE(DecodeMicE("S32U6", good, lat, lon));                       // 5-character destination
    EXPECT_FALSE(DecodeMicE("S32U6T", "!" + good.mid(1), lat, lon));        // not "`" or "'"
    EXPECT_FALSE(DecodeMicE("S32U6T", "`ab", lat, lon));                     // 3 characters
    EXPECT_FALSE(DecodeMicE("S32U6T", QByteArray("`") + char(27) + "!g", lat, lon));   // below 28
    // The zero is appended as a real byte, so the field keeps its length and fails on the minutes
    // value.
    EXPECT_FALSE(DecodeMicE("S32U6T", QByteArray("`!") + char(0) + "g", lat, lon));
    // The outputs are shared by all the calls above, so this proves that no refusal wrote to them.
    EXPECT_EQ(lat, 7);
    EXPECT_EQ(lon, 8);
}

} // namespace
