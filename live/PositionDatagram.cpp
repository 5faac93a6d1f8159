/*
 * Translates between a unit's position and the fixed-width text datagram, and formats received
 * datagrams as log lines. Building normalises the values first and then writes each field at a
 * constant width; parsing relies on those widths and reads at fixed byte offsets once the length
 * is known to suffice. The log line is made from the raw bytes, so it also works for datagrams the
 * parser refuses. Nothing is kept between calls.
 */
#include "live/PositionDatagram.h"

#include <algorithm>
#include <cmath>

namespace live {

namespace {

constexpr char kTab = '\t';
constexpr int kNameWidth = 20;
constexpr int kTenthsPerDegree = 36000;
constexpr char kNoFix[] = "00:00:00";

// Byte offsets (from 0) of the layout's fixed marks.
constexpr int kLonStart = 5, kLatStart = 19, kNameStart = 32, kTimeStart = 53;

// "ddd°mm'ss.s\"H" from a value already in range.
QByteArray dmsField(double value_deg, int degreeDigits, char negative, char positive) {
    // Rounding comes before the split so that a carry reaches the minutes and degrees: 4.99999
    // becomes 180000 tenths, written 5°00'00.0", where rounding the seconds alone would give 60.0.
    // For 4.5125 the 162450 tenths split into 4 degrees, 30 minutes and 450 tenths, or 45.0
    // seconds.
    const long long tenths = std::llround(value_deg * kTenthsPerDegree);
    const long long a = std::llabs(tenths);
    const long long degrees = a / kTenthsPerDegree;
    const long long minutes = (a / 600) % 60;
    const long long tenthSeconds = a % 600;
    QByteArray out = QByteArray::number(degrees).rightJustified(degreeDigits, '0');
    out += kDegreeByte;
    out += QByteArray::number(minutes).rightJustified(2, '0');
    out += '\'';
    out += QByteArray::number(tenthSeconds / 10).rightJustified(2, '0');
    out += '.';
    out += QByteArray::number(tenthSeconds % 10);
    out += '"';
    // The sign comes from the rounded value, so a tiny negative that rounds to zero gets the
    // positive letter.
    out += tenths < 0 ? negative : positive;
    return out;
}

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Digits at [at, at + count) read as a number, or -1 when one is not a digit.
int digitsAt(QByteArrayView d, int at, int count) {
    int value = 0;
    for (int i = at; i < at + count; ++i) {
        if (!isDigit(d[i])) return -1;
        value = value * 10 + (d[i] - '0');
    }
    return value;
}

// "ddd°mm'ss.s\"H" at offset at; nullopt unless every mark is in its place.
std::optional<double> readDms(QByteArrayView d, int at, int degreeDigits, char negative,
                              char positive, int maxDegrees) {
    // No bounds are checked here; the caller must have made sure that degreeDigits + 10 bytes
    // follow at. With three degree digits the longitude fills bytes 5 to 17, just before the TAB
    // at 18.
    const int deg = digitsAt(d, at, degreeDigits);
    int p = at + degreeDigits;
    if (deg < 0 || d[p] != kDegreeByte) return std::nullopt;
    const int min = digitsAt(d, p + 1, 2);
    if (min < 0 || min >= 60 || d[p + 3] != '\'') return std::nullopt;
    const int sec = digitsAt(d, p + 4, 2);
    const int tenth = digitsAt(d, p + 7, 1);
    if (sec < 0 || sec >= 60 || d[p + 6] != '.' || tenth < 0 || d[p + 8] != '"') return std::nullopt;
    const char hemisphere = d[p + 9];
    if (hemisphere != negative && hemisphere != positive) return std::nullopt;
    const double value = deg + min / 60.0 + (sec + tenth / 10.0) / 3600.0;
    // The limit itself passes, so 180°00'00.0" is accepted, but a tenth of a second more is
    // refused.
    if (value > maxDegrees) return std::nullopt;
    return hemisphere == positive ? value : -value;
}

// The cast matters where char is signed: the degree byte 176 would be negative there and fail the
// test against 32.
bool isPrintable(char c) {
    const auto b = static_cast<unsigned char>(c);
    return b >= 32 && b != 127 && b != 255;
}

} // namespace

QByteArray BuildPositionDatagram(int unit, float longitude_deg, float latitude_deg,
                                 const QString& name, const QString& lastGpsTime) {
    double lat = std::isfinite(latitude_deg) ? std::clamp(double(latitude_deg), -90.0, 90.0) : 0.0;
    double lon = std::isfinite(longitude_deg) ? double(longitude_deg) : 0.0;
    // fmod leaves a value between -360 and 360, so one turn either way is enough: 190 becomes
    // -170, and 180 becomes -180, written with W.
    lon = std::fmod(lon, 360.0);
    if (lon < -180) lon += 360;
    if (lon >= 180) lon -= 360;

    // Padding widens but does not shorten, so the unit must lie in 0 to 9999; a fifth digit would
    // shift the later marks and the parser would refuse the datagram.
    QByteArray d = QByteArray::number(unit).rightJustified(4, '0');
    d += kTab;
    d += dmsField(lon, 3, 'W', 'E');
    d += kTab;
    d += dmsField(lat, 2, 'S', 'N');
    d += kTab;
    // Cut first, then filled, so the name takes exactly 20 bytes and the time after it starts at
    // byte 53.
    d += name.toLatin1().left(kNameWidth).leftJustified(kNameWidth, ' ');
    d += kTab;
    d += lastGpsTime.isEmpty() ? QByteArray(kNoFix) : lastGpsTime.toLatin1();
    d += kTab;
    return d.left(kMaxDatagramSent);
}

std::optional<ChannelPosition> ParsePositionDatagram(QByteArrayView d) {
    // This check must stay first, since the offsets below reach up to byte 61. Bytes after the
    // 62nd are ignored.
    if (d.size() < kDatagramSize) return std::nullopt;
    for (int tab : {4, 18, 31, 52, 61})
        if (d[tab] != kTab) return std::nullopt;
    ChannelPosition p;
    p.unit = digitsAt(d, 0, 4);
    if (p.unit < 0) return std::nullopt;
    const auto lon = readDms(d, kLonStart, 3, 'W', 'E', 180);
    const auto lat = readDms(d, kLatStart, 2, 'S', 'N', 90);
    if (!lon || !lat) return std::nullopt;
    const QByteArrayView name = d.sliced(kNameStart, kNameWidth);
    for (char c : name)
        if (!isPrintable(c)) return std::nullopt;
    p.longitude_deg = float(*lon);
    p.latitude_deg = float(*lat);
    p.name = QString::fromLatin1(name);
    p.utcTime = QString::fromLatin1(d.sliced(kTimeStart, 8));
    return p;
}

QString BracketedAddress(quint32 ip) {
    QString out = QStringLiteral("[");
    for (int shift = 24; shift >= 0; shift -= 8) {
        out += QString::number((ip >> shift) & 0xFF).rightJustified(3, u'0');
        if (shift) out += u'.';
    }
    return out + u']';
}

QString ReceivedLine(QByteArrayView datagram, const QString& lastGpsTime, quint32 senderIPv4,
                     const QTime& localTime) {
    QString line;
    line.reserve(datagram.size() + 48);
    // TABs stay because they separate the fields. Going through unsigned char keeps byte 176 as
    // the degree sign instead of a sign-extended value.
    for (char c : datagram) line += (c == kTab || isPrintable(c)) ? QChar(static_cast<unsigned char>(c)) : QChar(u'?');
    // A 62-byte datagram gets six dashes; one of 68 bytes or more stays as it is, so the fields
    // added next have no fixed column.
    if (line.size() < kReceivedLinePadding) line = line.leftJustified(kReceivedLinePadding, u'-');
    line += u'\t';
    line += lastGpsTime.isEmpty() ? QString::fromLatin1(kNoFix) : lastGpsTime;
    line += u'\t';
    line += BracketedAddress(senderIPv4);
    line += u'\t';
    line += localTime.toString(QStringLiteral("HH:mm:ss"));
    return line;
}

} // namespace live
