// The position datagram byte for byte, and which received datagrams are
// taken apart as positions.
#include "live/PositionDatagram.h"

#include <gtest/gtest.h>

namespace {

// The literals are split after \xB0 because a hex escape would swallow the digits that follow.
// Offsets: unit 0, longitude 5, latitude 19, name 32, time 53, with a tab after each field, 62
// bytes in all.
const QByteArray kGolden = QByteArray("0007\t073\xB0" "30'15.1\"W\t45\xB0" "30'00.0\"N\tBase                \t12:34:56\t");

TEST(Datagram, GoldenBytes) {
    // 0.5042 degrees is 30.252 minutes, and 0.252 minutes is 15.1 seconds. The name is filled up
    // to 20 characters with blanks.
    const QByteArray d = live::BuildPositionDatagram(7, -73.5042f, 45.5f, QStringLiteral("Base"), QStringLiteral("12:34:56"));
    EXPECT_EQ(d, kGolden);
    EXPECT_EQ(d.size(), live::kDatagramSize);
}

TEST(Datagram, NoFixSendsMidnight) {
    const QByteArray d = live::BuildPositionDatagram(12, 2.25f, -33.9f, QStringLiteral("A long name cut at twenty"), {});
    EXPECT_EQ(d, QByteArray("0012\t002\xB0" "15'00.0\"E\t33\xB0" "54'00.0\"S\tA long name cut at t\t00:00:00\t"));
}

struct RoundCase {
    const char* name;
    float lon, lat;
    const char* lonText;
    const char* latText;
};

class Rounding : public ::testing::TestWithParam<RoundCase> {};

TEST_P(Rounding, HemisphereFollowsTheRoundedValue) {
    const RoundCase& c = GetParam();
    const QByteArray d = live::BuildPositionDatagram(1, c.lon, c.lat, QString(), {});
    // Longitude takes 13 bytes from offset 5 and latitude 12 from 19, as its degrees have one
    // digit less.
    EXPECT_EQ(d.mid(5, 13), QByteArray(c.lonText));
    EXPECT_EQ(d.mid(19, 12), QByteArray(c.latText));
}

// 0.00001 degrees is 0.036 seconds, which rounds to zero and so reads E, not W. 190 wraps to -170,
// while latitude 95 is held at 90. 0.999999 degrees is 59'59.996", which carries up to a full
// degree.
INSTANTIATE_TEST_SUITE_P(
    Table, Rounding,
    ::testing::Values(RoundCase{"tiny_west", -0.00001f, 0.0f, "000\xB0" "00'00.0\"E", "00\xB0" "00'00.0\"N"},
                      RoundCase{"lat_clamped", 10.0f, 95.0f, "010\xB0" "00'00.0\"E", "90\xB0" "00'00.0\"N"},
                      RoundCase{"lon_wrapped", 190.0f, -90.0f, "170\xB0" "00'00.0\"W", "90\xB0" "00'00.0\"S"},
                      RoundCase{"seconds_carry", 0.999999f, 0.0f, "001\xB0" "00'00.0\"E", "00\xB0" "00'00.0\"N"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Datagram, GoldenReadsBack) {
    const auto p = live::ParsePositionDatagram(kGolden);
    ASSERT_TRUE(p);
    EXPECT_EQ(p->unit, 7);
    // The text holds tenths of a second, about 0.00003 degrees, so the longitude returns only to
    // within that step.
    EXPECT_NEAR(p->longitude_deg, -73.5042, 1e-4);
    EXPECT_NEAR(p->latitude_deg, 45.5, 1e-6);
    EXPECT_EQ(p->name, QStringLiteral("Base                "));
    EXPECT_EQ(p->utcTime, QStringLiteral("12:34:56"));
}

// Overwrites as many bytes as it is given, so the length and the later offsets stay valid as long
// as the change ends within the datagram.
QByteArray with(int at, const QByteArray& bytes) {
    QByteArray d = kGolden;
    d.replace(at, bytes.size(), bytes);
    return d;
}

struct BadCase {
    const char* name;
    QByteArray datagram;
};

class Malformed : public ::testing::TestWithParam<BadCase> {};

TEST_P(Malformed, IsNotAPosition) { EXPECT_FALSE(live::ParsePositionDatagram(GetParam().datagram)); }

// Offset 30 is the latitude's hemisphere letter, where E is as wrong as X. Offset 34 lies inside
// the name, where an escape sequence makes the whole datagram invalid.
INSTANTIATE_TEST_SUITE_P(
    Table, Malformed,
    ::testing::Values(BadCase{"ten_bytes", kGolden.left(10)},
                      BadCase{"cut_by_one", kGolden.left(61)},
                      BadCase{"letters_for_unit", with(0, "00a7")},
                      BadCase{"letters_for_degrees", with(5, "O73")},
                      BadCase{"hemisphere_x", with(30, "X")},
                      BadCase{"east_letter_for_latitude", with(30, "E")},
                      BadCase{"latitude_95", with(19, "95")},
                      BadCase{"longitude_181", with(5, "181")},
                      BadCase{"minutes_60", with(9, "60")},
                      BadCase{"no_degree_sign", with(8, "d")},
                      BadCase{"tab_missing", with(18, " ")},
                      BadCase{"control_in_name", with(34, QByteArray("\x1b[2J", 4))},
                      BadCase{"dollar_line", QByteArray("$GPRMC,123519,A,4807.038,N,01131.000,E,022.4,084.4,230394,003.1,W6A")},
                      BadCase{"empty", QByteArray()}),
    [](const auto& info) { return std::string(info.param.name); });

// Length is a minimum: 61 bytes are refused above, but bytes after the 62nd are ignored.
TEST(Datagram, LongerDatagramWithTheLayoutIsTaken) {
    EXPECT_TRUE(live::ParsePositionDatagram(kGolden + "extra from a newer sender"));
}

TEST(ReceivedLine, PadsMarksTheSenderAndHidesControlBytes) {
    const QString line = live::ReceivedLine(kGolden, QStringLiteral("10:00:00"), 0xC0A80114u, QTime(9, 8, 7));
    EXPECT_EQ(line, QString::fromLatin1(kGolden) + QString(6, u'-') +
                        QStringLiteral("\t10:00:00\t[192.168.001.020]\t09:08:07"));
    // CR, LF and ESC each become one "?", so the line cannot break or steer a terminal. The empty
    // time is shown as 00:00:00.
    const QString hostile = live::ReceivedLine(QByteArray("0003\r\n\x1b", 7), {}, 0x7F000001u, QTime(0, 0));
    EXPECT_TRUE(hostile.startsWith(QStringLiteral("0003") + QString(3, u'?') + QStringLiteral("---")));
    EXPECT_TRUE(hostile.endsWith(QStringLiteral("\t00:00:00\t[127.000.000.001]\t00:00:00")));
}

} // namespace
