#pragma once
// The position datagram stations exchange over the UDP channel, and the
// received line built from it for the channel log and monitor.
//
// Datagram (single-byte text, TAB after every field, 62 bytes):
//   uuuu  TAB  ddd°mm'ss.s"E  TAB  dd°mm'ss.s"N  TAB  name (20)  TAB  hh:mm:ss  TAB
// The degree sign is byte 176; "." is the decimal point whatever the locale.
#include <QByteArray>
#include <QByteArrayView>
#include <QDateTime>
#include <QString>

#include <optional>

namespace live {

inline constexpr int kDatagramSize = 62;
inline constexpr int kMaxDatagramSent = 100;
inline constexpr int kReceivedLinePadding = 68; // datagram filled with "-" up to here
inline constexpr char kDegreeByte = char(0xB0);

struct ChannelPosition {
    int unit = 0;
    float longitude_deg = 0;
    float latitude_deg = 0;
    QString name;             // the 20 characters of the name field, padding kept
    QString utcTime;          // the sender's last fix, "00:00:00" for none
};

// The datagram of a unit. Latitude is clamped to -90..90, longitude brought
// into -180..180; both are rounded to tenths of a second before the split.
QByteArray BuildPositionDatagram(int unit, float longitude_deg, float latitude_deg,
                                 const QString& name, const QString& lastGpsTime);

// A datagram taken apart, only when it has the layout: 62 bytes or more,
// TABs and the degree, minute, second and hemisphere marks in their places,
// digits where digits go, minutes and seconds under 60, latitude to 90,
// longitude to 180 and a name of printable characters. Anything else, a
// relayed "$" line included, gives nothing.
std::optional<ChannelPosition> ParsePositionDatagram(QByteArrayView datagram);

// The line logged and shown for a datagram, without its mark: the datagram
// filled with "-" to 68 characters, TAB, this station's GPS time, TAB, the
// sender as [ddd.ddd.ddd.ddd], TAB, the local time hh:mm:ss. Bytes that are
// not printable are shown as "?", so a hostile datagram cannot put control
// characters into the log file or the monitor.
QString ReceivedLine(QByteArrayView datagram, const QString& lastGpsTime, quint32 senderIPv4,
                     const QTime& localTime);

// The sender's address as the received line writes it, [192.168.001.020].
QString BracketedAddress(quint32 senderIPv4);

} // namespace live
