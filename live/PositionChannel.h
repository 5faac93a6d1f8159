#pragma once
// The UDP socket of the position channel: bound to the channel port on every
// local address, sending to a multicast group, a subnet broadcast address
// (ending ".255") or one host. Reads never wait.
#include <QByteArray>
#include <QHostAddress>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class QUdpSocket;

namespace live {

// Largest datagram taken as a line; a longer one is cut and never applied.
inline constexpr qint64 kChannelReceiveBuffer = 1536;

struct ChannelSetup {
    QString address;      // GPSudp
    int port = 0;         // GPSport
    int ttl = 1;          // GPSTTL
};

struct ChannelOpenResult {
    bool open = false;
    QString status;       // the status line after the open
    bool bindFailed = false;
};

struct ChannelDatagram {
    QByteArray bytes;     // at most kChannelReceiveBuffer bytes
    bool cut = false;     // the datagram was longer than that
    quint32 senderIPv4 = 0;
};

class PositionChannel {
public:
    PositionChannel();
    ~PositionChannel();
    PositionChannel(const PositionChannel&) = delete;
    PositionChannel& operator=(const PositionChannel&) = delete;

    // Closes what is open, then opens the channel. The resolver lets the
    // caller show "Resolving ..." before a name lookup.
    ChannelOpenResult open(const ChannelSetup& setup, const std::function<void(const QString&)>& showStatus = {});
    void close();
    bool isOpen() const;

    // Sends to the channel's destination; false when closed or refused.
    bool send(const QByteArray& datagram);
    // One waiting datagram, nullopt when none is waiting.
    std::optional<ChannelDatagram> receive();

    QHostAddress destination() const { return destination_; }
    quint16 destinationPort() const { return port_; }
    quint16 localPort() const;

private:
    std::unique_ptr<QUdpSocket> socket_;
    QHostAddress destination_;
    quint16 port_ = 0;
};

// A host name or dotted address as its first IPv4 address, "" when it does
// not resolve. Blanks around the name are ignored.
QString ResolveHostName(const QString& host);

} // namespace live
