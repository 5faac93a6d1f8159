/*
 * Keeps one UDP socket that sends datagrams to a single destination and hands over waiting ones
 * without blocking. Opening goes in a fixed order: bind, settle the destination with a name lookup
 * if needed, then join the group. The new socket stays in a local variable until these steps are
 * done, so a failed lookup leaves the channel closed. Sending and receiving then use the socket,
 * destination and port that opening left behind.
 */
#include "live/PositionChannel.h"

#include <QHostInfo>
#include <QNetworkDatagram>
#include <QUdpSocket>

namespace live {

namespace {

bool isBroadcastText(const QString& address) { return address.endsWith(QStringLiteral(".255")); }

// setAddress also accepts IPv6 text such as ::1, so the protocol is checked as well; the channel's
// socket is bound for IPv4.
bool isDotted(const QString& text) {
    QHostAddress a;
    return a.setAddress(text) && a.protocol() == QAbstractSocket::IPv4Protocol;
}

} // namespace

QString ResolveHostName(const QString& host) {
    const QString name = host.trimmed();
    if (name.isEmpty()) return QString();
    if (isDotted(name)) return QHostAddress(name).toString();
    // This lookup blocks the calling thread until it is answered or fails, which is why open
    // reports its "Resolving" text beforehand.
    const QHostInfo info = QHostInfo::fromName(name);
    for (const QHostAddress& a : info.addresses())
        if (a.protocol() == QAbstractSocket::IPv4Protocol) return a.toString();
    return QString();
}

PositionChannel::PositionChannel() = default;
PositionChannel::~PositionChannel() { close(); }

bool PositionChannel::isOpen() const { return socket_ != nullptr; }

// 0 while closed. After a refused bind this is the port the system chose, not destinationPort().
quint16 PositionChannel::localPort() const { return socket_ ? socket_->localPort() : 0; }

// Can be called when already closed. destination_ and port_ keep their last values, so isOpen()
// tells the state, not they.
void PositionChannel::close() {
    if (socket_) socket_->close();
    socket_.reset();
}

ChannelOpenResult PositionChannel::open(const ChannelSetup& setup,
                                        const std::function<void(const QString&)>& showStatus) {
    close();
    ChannelOpenResult result;
    auto socket = std::make_unique<QUdpSocket>();
    // A port outside the ports' range is none: no bind, rather than a
    // port it wraps to (70000 would be 4464).
    const bool portInRange = setup.port >= 1 && setup.port <= 65535;
    port_ = portInRange ? quint16(setup.port) : 0;
    // Several programs on one machine may share the channel port (the
    // address-reuse option); a port held by a program that does not share
    // it refuses the bind, and the station could then only send.
    if (!portInRange || !socket->bind(QHostAddress(QHostAddress::AnyIPv4), port_,
                      QAbstractSocket::ShareAddress | QAbstractSocket::ReuseAddressHint)) {
        result.bindFailed = true;
        // An unbound socket still sends, from a port of the system's choice.
        socket->bind(QHostAddress(QHostAddress::AnyIPv4), 0);
    }
    const QString address = setup.address.trimmed();
    // A host name gives a null address at this point; the lookup below replaces it.
    destination_ = QHostAddress(address);
    result.status = QStringLiteral("Ready to receive...");

    if (!isBroadcastText(address)) {
        if (!isDotted(address)) {
            const QString resolving = QStringLiteral("Resolving ") + address + QStringLiteral("...");
            if (showStatus) showStatus(resolving);
            const QString resolved = ResolveHostName(address);
            if (resolved.isEmpty()) {
                result.status = resolving + QStringLiteral("Error!");
                return result;
            }
            destination_ = QHostAddress(resolved);
        }
        if (!destination_.isMulticast() || !socket->joinMulticastGroup(destination_))
            result.status = QStringLiteral("Cannot access group, unicast in use.");
        socket->setSocketOption(QAbstractSocket::MulticastTtlOption, setup.ttl);
        socket->setSocketOption(QAbstractSocket::MulticastLoopbackOption, 1);
    }
    // Set last, so it replaces a group message; the channel still counts as open because it can
    // send.
    if (result.bindFailed)
        result.status = QStringLiteral("UDP port %1 is in use by another program: positions are sent, not received.")
                            .arg(setup.port);
    socket_ = std::move(socket);
    result.open = true;
    return result;
}

bool PositionChannel::send(const QByteArray& datagram) {
    if (!socket_ || destination_.isNull()) return false;
    return socket_->writeDatagram(datagram, destination_, port_) == datagram.size();
}

std::optional<ChannelDatagram> PositionChannel::receive() {
    if (!socket_ || !socket_->hasPendingDatagrams()) return std::nullopt;
    const qint64 size = socket_->pendingDatagramSize();
    ChannelDatagram d;
    QHostAddress sender;
    // Room for the whole datagram lets an overlong one be recognised: of 2000 bytes the first 1536
    // are kept and cut is set, while exactly 1536 pass uncut. An empty datagram still gets a
    // one-byte buffer and comes back with no bytes.
    QByteArray buffer(int(std::max<qint64>(size, 1)), Qt::Uninitialized);
    const qint64 got = socket_->readDatagram(buffer.data(), buffer.size(), &sender);
    if (got < 0) return std::nullopt;
    buffer.truncate(int(got));
    d.cut = got > kChannelReceiveBuffer;
    d.bytes = buffer.left(int(kChannelReceiveBuffer));
    bool ok = false;
    d.senderIPv4 = sender.toIPv4Address(&ok);
    return d;
}

} // namespace live
