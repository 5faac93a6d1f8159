// The same packets read here and by direwolf's decode_aprs: the positions
// agree (plain, compressed, Mic-E, third-party, raw NMEA).
#include "live/AprsFrame.h"

#include <gtest/gtest.h>

#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>

namespace {

// decode_aprs's "N 49 03.5000, W 072 01.7500" as degrees.
std::optional<std::pair<double, double>> decodedPosition(const QByteArray& packet) {
    QProcess p;
    p.start(QStringLiteral("decode_aprs"), {});
    if (!p.waitForStarted()) return std::nullopt;
    p.write(packet + "\n");
    // Ends the program's standard input, so it can finish after this one packet instead of waiting
    // for more until the timeout.
    p.closeWriteChannel();
    p.waitForFinished(10000);
    QString text = QString::fromLatin1(p.readAll());
    // Strips terminal colour codes. One in front of the "N" or "S" would keep the line-start
    // anchor below from matching.
    text.remove(QRegularExpression(QStringLiteral("\x1b\\[[0-9;]*[A-Za-z]")));
    const QRegularExpression position(
        QStringLiteral("^([NS]) (\\d+) ([\\d.]+), ([EW]) (\\d+) ([\\d.]+)"), QRegularExpression::MultilineOption);
    const auto m = position.match(text);
    if (!m.hasMatch()) return std::nullopt;
    // Minutes are sixtieths of a degree: "49 03.5000" gives 49 + 3.5 / 60 = 49.0583. The sign is
    // applied to the finished sum, because negating the degrees alone would move the minutes the
    // wrong way.
    double lat = m.captured(2).toDouble() + m.captured(3).toDouble() / 60;
    double lon = m.captured(5).toDouble() + m.captured(6).toDouble() / 60;
    if (m.captured(1) == QLatin1String("S")) lat = -lat;
    if (m.captured(4) == QLatin1String("W")) lon = -lon;
    return std::pair{lat, lon};
}

TEST(AprsDecodeCompare, PositionsAgreeWithDecodeAprs) {
    if (QStandardPaths::findExecutable(QStringLiteral("decode_aprs")).isEmpty())
        GTEST_SKIP() << "decode_aprs (direwolf) is not installed";
    // A third-party packet is read here through its wrapper; decode_aprs
    // reads the inner packet on its own.
    struct Pair {
        const char* ours;
        const char* theirs;
    };
    const Pair packets[] = {
        {"N0CALL-9>APRS,WIDE1-1*,WIDE2-1:!4903.50N/07201.75W-Test", nullptr},
        {"N1ABC>APRS,TCPIP*:=/5L!!<*e7>7P[", nullptr},
        {"N1ABC>APRS,TCPIP*:@092345z/5L!!<*e7>7P[", nullptr},
        {"N2MIC>S32U6T,WIDE1-1:`d]gl<0>/", nullptr},
        {"N2MIC>S32UPT,WIDE1-1:`x]gl<0>/", nullptr},
        {"N0CALL>APRS,WIDE1-1:}N3TPY>APRS,TCPIP,N0CALL*:!4803.50S/07201.75E-Test",
         "N3TPY>APRS,TCPIP,N0CALL*:!4803.50S/07201.75E-Test"},
        {"N4NMEA-9>GPS,WIDE1-1:$GPRMC,120000,A,4903.50,N,07201.75,W,0,0,010101,,*00", nullptr},
    };
    for (const Pair& pair : packets) {
        const char* packet = pair.ours;
        SCOPED_TRACE(packet);
        // A null second text means that both readers get the same packet.
        const auto theirs = decodedPosition(pair.theirs ? pair.theirs : packet);
        // Stops here when the other reader gave no position, since the comparisons below
        // dereference it.
        ASSERT_TRUE(theirs.has_value());
        // This reader expects the frame with its closing CR, while decode_aprs was given a line
        // ending in LF.
        const live::AprsReport ours = live::ParseAprsFrame(QByteArray(packet) + "\r");
        ASSERT_TRUE(ours.hasPosition);
        // 1e-4 degrees is about 11 metres of latitude.
        EXPECT_NEAR(ours.latitude_deg, theirs->first, 1e-4);
        EXPECT_NEAR(ours.longitude_deg, theirs->second, 1e-4);
    }
}

} // namespace
