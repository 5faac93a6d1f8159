// Channel log names, the appended lines and the replay of a log.
#include "live/ChannelLog.h"
#include "live/PositionDatagram.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

namespace {

// Checks three parts of the channel log: the path built from folder, unit name and date, the lines
// appended to a log, and the replay that reads them back. The name cases run as one parameterised
// test over a table. The replay tests build their lines with the program's own datagram and line
// functions, or write raw bytes, into a fresh temporary folder. They then count or collect the
// positions handed to the move callback and check how the replay says it ended.
struct NameCase {
    const char* name;
    const char* unitName;
    const char* file;
};

class LogName : public ::testing::TestWithParam<NameCase> {};

// The name is trimmed and its dashes, dots and slashes each become an underscore, so "../../etc/x"
// gives "______etc_x" and cannot leave the folder; an inner blank stays.
TEST_P(LogName, StaysInTheProgramFolder) {
    const QString path = live::ChannelLogPath(QStringLiteral("/opt/vlt"), QString::fromUtf8(GetParam().unitName), QDate(2009, 12, 24));
    EXPECT_EQ(path, QStringLiteral("/opt/vlt/") + QString::fromUtf8(GetParam().file));
}

INSTANTIATE_TEST_SUITE_P(
    Table, LogName,
    ::testing::Values(NameCase{"no_unit", "", "Log_Multicast_12_24_2009.txt"},
                      NameCase{"dash", " A-1 ", "Log_A_1_12_24_2009.txt"},
                      NameCase{"slash_and_dots", "../../etc/x", "Log_" "______etc_x_12_24_2009.txt"},
                      NameCase{"blank_kept", "Base 2", "Log_Base 2_12_24_2009.txt"}),
    [](const auto& info) { return std::string(info.param.name); });

// The mark must come last on the line, after the local receive time; 0x7F000001 is 127.0.0.1.
QString logLine(int unit, float lon, float lat, const char* mark) {
    const QByteArray d = live::BuildPositionDatagram(unit, lon, lat, QStringLiteral("U"), {});
    return live::ReceivedLine(d, {}, 0x7F000001u, QTime(1, 2, 3)) + QString::fromLatin1(mark);
}

TEST(Replay, MovesUnitsUntilARelayedLine) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("log.txt"));
    ASSERT_TRUE(live::AppendChannelLogLine(path, logLine(3, -73.5042f, 45.5f, " ")));
    // Replay still moves a unit whose line carries the "*" mark.
    ASSERT_TRUE(live::AppendChannelLogLine(path, logLine(900, 1.0f, 2.0f, "*")));
    ASSERT_TRUE(live::AppendChannelLogLine(path, logLine(4, 0.0f, 0.0f, " ")));
    ASSERT_TRUE(live::AppendChannelLogLine(path, QStringLiteral("$GPRMC,1,A,4807.038,N,01131.000,E,0,0\t00:00:00\t[127.000.000.001]\t01:02:03")));
    // Unit 5 lies behind the "$" line, so a move for it would show that the replay read on.
    ASSERT_TRUE(live::AppendChannelLogLine(path, logLine(5, 1.0f, 1.0f, " ")));
    std::vector<live::ReplayedPosition> moved;
    const auto end = live::ReplayChannelLog(path, {[&](const live::ReplayedPosition& p) { moved.push_back(p); }, {}});
    EXPECT_EQ(end, live::ReplayEnd::Completed);
    ASSERT_EQ(moved.size(), 2u);   // unit 3 and 900; 0,0 moves nothing; "$" ends it
    EXPECT_EQ(moved[0].unit, 3);
    // 0.5042 degrees is 30 minutes 15.12 seconds; the datagram keeps 15.
    EXPECT_NEAR(moved[0].longitude_deg, -(73 + 30 / 60.0 + 15 / 3600.0), 1e-5);   // whole seconds
    EXPECT_NEAR(moved[0].latitude_deg, 45.5, 1e-6);
    EXPECT_EQ(moved[1].unit, 900);
}

TEST(Replay, StopEndsIt) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("log.txt"));
    for (int i = 1; i < 5; ++i) live::AppendChannelLogLine(path, logLine(i, 1.0f, 1.0f, " "));
    int moves = 0;
    // The second callback answers whether to go on: false after the second move, so units 3 and 4
    // stay unread.
    const auto end = live::ReplayChannelLog(path, {[&](const live::ReplayedPosition&) { ++moves; },
                                                   [&](double) { return moves < 2; }});
    EXPECT_EQ(end, live::ReplayEnd::Stopped);
    EXPECT_EQ(moves, 2);
}

TEST(Replay, GarbageAndHugeLinesStayBounded) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("log.txt"));
    QByteArray bytes = QByteArray(1 << 20, '\t');   // a megabyte line of empty fields
    bytes += "\r\n";
    // 31 is odd, so the bytes run through all 256 values, line ends and NUL included.
    for (int i = 0; i < 100000; ++i) bytes += char((i * 31) & 0xFF);
    testsupport::WriteFile(path, bytes);
    int moves = 0;
    EXPECT_EQ(live::ReplayChannelLog(path, {[&](const live::ReplayedPosition&) { ++moves; }, {}}),
              live::ReplayEnd::Completed);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    QString line;
    ASSERT_TRUE(live::ReadBoundedLine(file, line));
    // An overlong line is cut to the limit, not refused.
    EXPECT_EQ(line.size(), live::kMaxLogLine);
}

TEST(Replay, MissingFile) {
    EXPECT_EQ(live::ReplayChannelLog(QStringLiteral("/nonexistent/log.txt"), {}), live::ReplayEnd::CannotOpen);
}

} // namespace
