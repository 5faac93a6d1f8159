// APRS frames read as reports: TNC2 lines and AGWPE monitor frames, the
// symbol and SSID tables, and frames that must give no position.
#include "live/AprsFrame.h"
#include "live/AprsLink.h"

#include <gtest/gtest.h>

namespace {

using live::AprsReport;
using live::ParseAprsFrame;

// Feeds hand-built frames to ParseAprsFrame and compares the fields of the report. tnc2() stands
// for a text line, while agwpe() builds the bytes as sent on the link and frameOf() cuts them with
// AprsFrameAssembly, as a receiver must before parsing. These two constants are 4903.50N and
// 07201.75W in degrees, about 49.0583 and -72.0292, which most positions here are checked against.
// The last tests cover the assembly across several feeds and the exact bytes of the connect
// request.
constexpr double kLat = 49 + 3.5 / 60;
constexpr double kLon = -(72 + 1.75 / 60);

// A TNC2 line as the link hands it over: up to and with its CR.
AprsReport tnc2(const QByteArray& line) { return ParseAprsFrame(line + "\r"); }

// An AGWPE monitor frame: 36-byte header, the monitor text, CR, and the NUL
// that ends it on the link (which the frame handed over stops before).
QByteArray agwpe(char kind, const QByteArray& from, const QByteArray& to, const QByteArray& text) {
    // The kind stands at byte 4, the sender at 8, the receiver at 18 and the data length at 28.
    // Unused bytes stay zero, so a shorter call ends in NULs. The sender must fit in the ten bytes
    // before the receiver's field.
    QByteArray header(live::kAgwpeHeaderSize, '\0');
    header[4] = kind;
    header.replace(8, from.size(), from);
    header.replace(18, to.size(), to);
    // The NUL is built as an array of one byte, because appending the literal "\0" would add
    // nothing.
    const QByteArray data = text + "\r" + QByteArray(1, '\0');
    // The length goes low byte first: 300 bytes would be stored as 0x2C, 0x01.
    header[28] = char(data.size() & 0xFF);
    header[29] = char(data.size() >> 8);
    return header + data;
}

QByteArray frameOf(const QByteArray& onTheLink) {
    QByteArray frame;
    // The assembly is new for each call, so nothing left from another frame can get in. The result
    // is empty when no frame ends.
    live::AprsFrameAssembly a;
    a.feed(onTheLink, [&](const QByteArray& f) { frame = f; });
    return frame;
}

TEST(AprsFrame, ReadsTheReferenceTnc2Line) {
    const AprsReport r = tnc2("N0CALL-9>APRS,WIDE1-1*,WIDE2-1:!4903.50N/07201.75W-Test");
    ASSERT_FALSE(r.dropped);
    EXPECT_FALSE(r.agwpe);
    EXPECT_EQ(r.call, "N0CALL-9");
    EXPECT_EQ(r.destination, "APRS");
    EXPECT_EQ(r.headerText, "VL:N0CALL-9 to APRS Via WIDE1-1*,WIDE2-1");
    // The closing CR stays in the information field and therefore also ends the status text.
    EXPECT_EQ(r.info, "!4903.50N/07201.75W-Test\r");
    ASSERT_TRUE(r.hasPosition);
    EXPECT_NEAR(r.latitude_deg, kLat, 1e-5);
    EXPECT_NEAR(r.longitude_deg, kLon, 1e-5);
    // The icon follows the symbol "-" of the report. SSID 9 alone would give 1, as the NMEA lines
    // further down show.
    EXPECT_EQ(r.icon, 24);
    EXPECT_EQ(r.status, "[N0CALL-9] Test\r");
}

TEST(AprsFrame, ReadsTheSameReportInAnAgwpeMonitorFrame) {
    const QByteArray link = agwpe('U', "N0CALL-9", "APRS",
                                  " 1:Fm N0CALL-9 To APRS Via WIDE1-1* <UI pid=F0 Len=25 >[12:00:00]\r"
                                  "!4903.50N/07201.75W-Test");
    const QByteArray frame = frameOf(link);
    // Only the final NUL is missing; the CR before it stays in the frame.
    ASSERT_EQ(frame.size(), link.size() - 1);
    EXPECT_TRUE(live::IsAgwpeMonitorFrame(frame));
    const AprsReport r = ParseAprsFrame(frame);
    ASSERT_FALSE(r.dropped);
    EXPECT_TRUE(r.agwpe);
    EXPECT_EQ(r.call, "N0CALL-9");
    EXPECT_EQ(r.destination, "APRS");
    EXPECT_TRUE(r.headerText.startsWith(" 1:Fm N0CALL-9 To APRS Via WIDE1-1* <UI"));
    EXPECT_NEAR(r.latitude_deg, kLat, 1e-5);
    EXPECT_NEAR(r.longitude_deg, kLon, 1e-5);
    EXPECT_EQ(r.icon, 24);
}

TEST(AprsFrame, AgwpeHeadersMustBeConsistent) {
    const QByteArray good = frameOf(agwpe('U', "N0CALL", "APRS", " 1:Fm N0CALL To APRS <UI>\r!4903.50N/07201.75W-"));
    ASSERT_TRUE(live::IsAgwpeMonitorFrame(good));
    QByteArray reserved = good;
    // One nonzero reserved byte is enough for the frame not to count as AGWPE.
    reserved[1] = 'x';
    EXPECT_FALSE(live::IsAgwpeMonitorFrame(reserved));
    QByteArray longer = good;
    // This is the high byte of the length, so the header now announces at least 16384 bytes.
    longer[29] = char(0x40);   // data length far past the frame
    EXPECT_FALSE(live::IsAgwpeMonitorFrame(longer));
    // TNC2 calls with "T" or "U" fifth are TNC2 lines.
    for (const char* line : {"N0CAT>APRS:!4903.50N/07201.75W-", "AB1CU>APRS:!4903.50N/07201.75W-"}) {
        SCOPED_TRACE(line);
        // The fifth letter stands where an AGWPE frame has its kind, so that byte alone must not
        // decide the format.
        const AprsReport r = tnc2(line);
        EXPECT_FALSE(r.agwpe);
        EXPECT_EQ(r.call, QString::fromLatin1(line).section(u'>', 0, 0));
        EXPECT_TRUE(r.hasPosition);
    }
}

// The fields are checked from left to right: a dropped line ends the check, and the icon counts
// only when there is a position.
struct LineCase {
    const char* line;
    const char* call;    // "" = dropped
    bool position;
    int icon;
};

TEST(AprsFrame, LinesAndTheirIcons) {
    // With a symbol, table and code choose the icon: "/-" gives 24, "\k" 26, "\#" 22 and the
    // overlay "N#" 28. The suffix -S overrides that: the call becomes N0CALL-D and the icon 22
    // despite "/-". NMEA lines carry no symbol, so the SSID decides: -9 gives 1, none gives 0 and
    // -0 gives -1. A call of ten characters is dropped.
    const LineCase cases[] = {
        // A report carried inside another packet.
        {"N0CALL>APRS,WIDE1-1:}N0CALL-9>APRS,TCPIP,N0CALL*:!4903.50N/07201.75W-Test", "N0CALL", true, 24},
        {"N0CALL-S>APRS:!4903.50N/07201.75W-Test", "N0CALL-D", true, 22},
        {"N0CALLABCD>APRS:!4903.50N/07201.75W-Test", "", false, 0},
        {"N0CALL>APRS:!4903.50N\\07201.75Wk", "N0CALL", true, 26},
        {"N0CALL>APRS:!4903.50N\\07201.75W#", "N0CALL", true, 22},
        {"N0CALL>APRS:!4903.50NN07201.75W#", "N0CALL", true, 28},
        {"N0CALL>APRS:!/5L!!<*e7>7P[", "N0CALL", true, 1},
        {"N0CALL>APRS:=/5L!!<*e7>7P[", "N0CALL", true, 1},
        {"N0CALL-9>APRS:$GPRMC,120000,A,4903.50,N,07201.75,W,0,0,010101,,*00", "N0CALL-9", true, 1},
        {"N0CALL>APRS:$GPRMC,120000,A,4903.50,N,07201.75,W,0,0,010101,,*00", "N0CALL", true, 0},
        {"N0CALL-0>APRS:$GPRMC,120000,A,4903.50,N,07201.75,W,0,0,010101,,*00", "N0CALL-0", true, -1},
        {"N0CALL>APRS:>just a status", "N0CALL", false, 0},
        {"N0CALL>APRS", "", false, 0},   // no information field
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        const AprsReport r = tnc2(c.line);
        EXPECT_EQ(r.dropped, *c.call == '\0');
        if (r.dropped) continue;
        EXPECT_EQ(r.call, c.call);
        EXPECT_EQ(r.hasPosition, c.position);
        if (!c.position) continue;
        // Icon 1 is shared by the compressed lines and one NMEA line. Only the compressed ones
        // contain "<", and they lie at 49.5.
        EXPECT_NEAR(r.latitude_deg, c.icon == 1 && QByteArray(c.line).contains('<') ? 49.5 : kLat, 1e-4);
        EXPECT_EQ(r.icon, c.icon);
    }
}

TEST(AprsFrame, AReportWithoutPositionSaysSo) {
    const AprsReport r = tnc2("N0CALL>APRS:>just a status");
    // Such a report is not dropped: its text still reaches the status, marked as lacking a
    // position.
    EXPECT_TRUE(r.positionMissing);
    EXPECT_EQ(r.status, "[N0CALL] ??lat/lon?? >just a status\r");
}

TEST(AprsFrame, MicEReportTakesItsSymbolFromBytesEightAndNine) {
    // Counted from the backquote as byte 1, ">" is byte 8 and "/" byte 9. The symbol code comes
    // before its table here, the reverse of a plain report.
    const QByteArray line = QByteArray("N0CALL>S32U6T:`") + char(100) + char(33) + char(103) + "l\x1c\x1c>/";
    const AprsReport r = tnc2(line);
    ASSERT_TRUE(r.hasPosition);
    // The latitude is in the destination S32U6T, where P to Y stand for 0 to 9: the digits 3 3 2 5
    // 6 4 read 33 degrees 25.64 minutes.
    EXPECT_NEAR(r.latitude_deg, 33 + 25 / 60.0 + 64 / 6000.0, 1e-5);
    EXPECT_EQ(r.icon, 1);   // ">" in the primary table
}

TEST(AprsFrame, BinaryAndShortFramesGiveNoPosition) {
    // The frame with a NUL inside needs an explicit length, since a plain literal would end there.
    // Its literal is split because "\003" would be read as one octal character.
    const QByteArray frames[] = {
        QByteArray(),
        QByteArray("\r"),
        QByteArray(1, '\0') + "\r",
        QByteArray("N0CALL>APRS:!49\0" "03.50N/07201.75W-\r", 30),
        QByteArray("N0CALL>APRS:`\x01\x02\x03l\x1c\x1c>/\r"),
        QByteArray("N0CALL>APRS:!/5L!\x01<*e7>7P[\r"),
        QByteArray("\xff\xfe\xfd>\x80\x81:\x82\x83\r"),
        QByteArray(600, '!') + "\r",
        frameOf(agwpe('U', "N0CALL", "APRS", "")),
    };
    for (const QByteArray& f : frames) {
        const AprsReport r = ParseAprsFrame(f);
        EXPECT_FALSE(r.hasPosition) << f.toHex().toStdString();
    }
}

TEST(AprsFrameAssembly, EndsFramesAtCrNulAndCrLfOnly) {
    live::AprsFrameAssembly a;
    QList<QByteArray> frames;
    auto take = [&](const QByteArray& f) { frames << f; };
    a.feed("ABC", take);
    a.feed("\r", take);
    // A CR alone ends nothing yet. The pair may arrive in two feeds, so the assembly has to
    // remember the CR between calls.
    EXPECT_TRUE(frames.isEmpty());
    a.feed("\n", take);
    ASSERT_EQ(frames.size(), 1);
    EXPECT_EQ(frames[0], "ABC\r");
    // The "x" breaks the pair, so the LF is ordinary data and the frame runs on to the CR and NUL.
    a.feed("D\rx\nE\r" + QByteArray(1, '\0'), take);   // CR, a letter, LF: no end
    ASSERT_EQ(frames.size(), 2);
    EXPECT_EQ(frames[1], "D\rx\nE\r");
    a.feed("F\r\n", take);
    ASSERT_EQ(frames.size(), 3);
    EXPECT_EQ(frames[2], "F\r");
    // A long frame is cut at 511 bytes and still ends.
    a.feed(QByteArray(600, 'x') + "\r\n", take);
    ASSERT_EQ(frames.size(), 4);
    EXPECT_EQ(frames[3].size(), live::kAprsFrameSlots - 1);
    // The bytes beyond the limit are gone, and the next frame starts empty.
    a.feed("G\r\n", take);
    EXPECT_EQ(frames.last(), "G\r");
}

TEST(AprsLinkRequest, IsTheMonitorHeaderAndTheLogin) {
    const QByteArray bare = live::AprsLinkRequest(QString(), "1.2.3");
    // Without a filter the request is the bare header: 36 zero bytes with "m" as the kind and no
    // login behind it.
    QByteArray expected(36, '\0');
    expected[4] = 'm';
    EXPECT_EQ(bare, expected);

    const QByteArray login = "\r\nuser nocall pass -1 vers vlt 1.2.3 filter r/45.5/-73.5/50\r\n";
    const QByteArray withFilter = live::AprsLinkRequest("r/45.5/-73.5/50", "1.2.3");
    ASSERT_EQ(withFilter.size(), 36 + login.size());
    EXPECT_EQ(withFilter.mid(36), login);
    EXPECT_EQ(withFilter.left(28), expected.left(28));
    // The login is 61 bytes long, so its length fits in the low byte and the rest of the header
    // stays zero. The cast is needed because char may be signed.
    EXPECT_EQ(quint8(withFilter[28]), login.size());
    EXPECT_EQ(withFilter.mid(29, 7), QByteArray(7, '\0'));
}

} // namespace
