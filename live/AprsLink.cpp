#include "live/AprsLink.h"

#include "core/ArgText.h"
#include "core/Language.h"
#include "core/TaskControl.h"
#include "live/AprsFrame.h"
#include "live/AprsStations.h"
#include "live/LivePositions.h"
#include "live/LiveSources.h"
#include "live/PositionChannel.h"
#include "live/SocketBacklog.h"

#include <QHostAddress>
#include <QTcpSocket>
#include <QTimer>

#include <memory>

namespace live {

namespace {

constexpr char kMonitorRequest = 'm';
constexpr int kDataLengthOffset = 28;
constexpr double kActivity_s = 1.0;
constexpr int kLinkEnabled = 0x1;

struct LinkState {
    std::unique_ptr<QTcpSocket> socket;
    // The socket closed last: its own signal may be what closes it, so it is
    // deleted only when the next one is closed.
    std::unique_ptr<QTcpSocket> retired;
    std::unique_ptr<QTimer> connectTimer;
    AprsFrameAssembly assembly;
    bool listening = false;
    qint64 takenThisPoll_bytes = 0;
};

LinkState& link() {
    static LinkState s;
    return s;
}

void showRx(bool visible) {
    if (liveHooks().showLight) liveHooks().showLight(Light::Rx, visible);
}

void brightRx() {
    if (liveHooks().fillLight) liveHooks().fillLight(Light::Rx, LightColour::Bright);
    if (liveHooks().dimAfter) liveHooks().dimAfter(Light::Rx, kActivity_s, false);
}

// The Rx light is shared with the UDP channel.
void updateRxLight() {
    const bool on = runtime().aprsSocketOpen || (settings().GPSstatus & GpsBit::Channel);
    showRx(on);
    if (on && liveHooks().dimAfter) liveHooks().dimAfter(Light::Rx, kActivity_s, false);
}

void dropSocket() {
    LinkState& l = link();
    if (l.connectTimer) l.connectTimer->stop();
    if (l.socket) {
        l.socket->disconnect();
        l.socket->abort();
        l.retired = std::move(l.socket);
    }
    l.listening = false;
    runtime().aprsSocketOpen = false;
}

// The link closed or could not be made: the Rx light goes dark red and
// stays so (nothing pending turns it green again) until packets or
// datagrams arrive. It stays in sight after a link that was listening, so
// that the user sees it died; after a failed connect it shows only for the
// UDP channel that shares it.
void linkFailed(const QString& text) {
    const bool wasListening = link().listening;
    dropSocket();
    SetStatusText(text);
    const bool shown = wasListening || (settings().GPSstatus & GpsBit::Channel);
    showRx(shown);
    if (shown && liveHooks().fillLight) liveHooks().fillLight(Light::Rx, LightColour::DarkRed);
}

void connected() {
    LinkState& l = link();
    if (l.connectTimer) l.connectTimer->stop();
    // A frame left unfinished by an earlier connection belongs to no one.
    l.assembly.reset();
    const LiveSettings& s = settings();
    const QByteArray request = AprsLinkRequest(s.APRSserverFilter, ProgramVersion());
    if (l.socket->write(request) != request.size()) {
        linkFailed(QStringLiteral("Not able to connect to Packet node"));
        return;
    }
    l.socket->flush();
    l.listening = true;
    runtime().aprsSocketOpen = true;
    SetStatusText(QStringLiteral("Listening to Packet node"));
    updateRxLight();
}

void takeFrames(AprsFrameAssembly& assembly, const QByteArray& bytes) {
    assembly.feed(bytes, [](const QByteArray& frame) {
        ApplyAprsReport(ParseAprsFrame(frame));
        brightRx();
    });
}

// Where the first frame that begins in `bytes` starts: after the first end of
// a frame (CR NUL or CR LF); -1 when there is none.
qsizetype firstWholeFrame(const QByteArray& bytes) {
    for (qsizetype i = 1; i < bytes.size(); ++i)
        if (bytes[i - 1] == '\r' && (bytes[i] == '\0' || bytes[i] == '\n')) return i + 1;
    return -1;
}

// Drops what waits beyond a tick's share (a flood's backlog would take
// minutes to work off). The frame being assembled lost its rest and goes too.
// The newest bytes are still read: from the first frame that begins among
// them, as the frame they begin inside lost its start.
void dropBacklog(QTcpSocket& socket, AprsFrameAssembly& assembly) {
    QByteArray newest;
    const qint64 dropped = DropSocketBacklog(socket, kAprsDroppedPerPoll_bytes, &newest, kAprsKeptAfterDrop_bytes);
    if (dropped == 0) {
        takeFrames(assembly, newest);
        return;
    }
    assembly.reset();
    const qsizetype start = firstWholeFrame(newest);
    if (start >= 0) takeFrames(assembly, newest.mid(start));
    // Said after the reports among the newest bytes, whose own status texts
    // would hide it: the drop is the news of this tick.
    SetStatusText(QStringLiteral("APRS link: %1 bytes dropped, more than the link takes in a poll (%2 bytes)")
                      .arg(ArgText(dropped), ArgText(kAprsBytesPerPoll)));
}

} // namespace

QByteArray AprsLoginLine(const QString& filter, const QString& version) {
    return (QStringLiteral("\r\nuser nocall pass -1 vers vlt ") + version + QStringLiteral(" filter ") + filter +
            QStringLiteral("\r\n"))
        .toLatin1();
}

QByteArray AprsLinkRequest(const QString& filter, const QString& version) {
    QByteArray request(kAgwpeHeaderSize, '\0');
    request[4] = kMonitorRequest;
    if (filter.isEmpty()) return request;
    const QByteArray login = AprsLoginLine(filter, version);
    const quint32 n = quint32(login.size());
    for (int i = 0; i < 4; ++i) request[kDataLengthOffset + i] = char((n >> (8 * i)) & 0xFF);
    return request + login;
}

void AprsFrameAssembly::reset() {
    slots_.fill(0);
    count_ = 1;
    previous_ = 0;
}

void AprsFrameAssembly::feed(const QByteArray& bytes, const std::function<void(const QByteArray&)>& onFrame) {
    for (const char c : bytes) {
        if ((c == 0 || c == '\n') && previous_ == '\r') {
            // The frame runs from slot 1 to the CR before this byte.
            const int end = count_ - 1;
            const QByteArray frame(slots_.data() + 1, end >= 1 ? end : 0);
            count_ = 0;
            onFrame(frame);
        }
        if (count_ < kAprsFrameSlots) slots_[std::size_t(count_++)] = c;
        previous_ = c;
    }
}

void ConnectPacketNode() {
    ChooseFirstAprsUnit();
    dropSocket();
    const LiveSettings& s = settings();
    if (!(s.AprsMode & kLinkEnabled)) {
        updateRxLight();
        return;
    }
    if (s.AprsLog != 0 && liveHooks().clearMapOverlays) liveHooks().clearMapOverlays();
    const QString address = ResolveHostName(s.AprsHost);
    if (address.isEmpty() || s.AprsPort < 1 || s.AprsPort > 65535) {
        linkFailed(QStringLiteral("Not able to connect to Packet node"));
        return;
    }
    SetStatusText(QStringLiteral("Trying to connect ") + s.AprsHost + QStringLiteral("..."));
    LinkState& l = link();
    l.socket = std::make_unique<QTcpSocket>();
    l.connectTimer = std::make_unique<QTimer>();
    l.connectTimer->setSingleShot(true);
    QTcpSocket* socket = l.socket.get();
    socket->setReadBufferSize(kAprsReadBuffer_bytes);
    l.takenThisPoll_bytes = 0;
    QObject::connect(l.connectTimer.get(), &QTimer::timeout, socket,
                     [] { linkFailed(QStringLiteral("Not able to connect to Packet node")); });
    QObject::connect(socket, &QTcpSocket::connected, socket, [] { connected(); });
    QObject::connect(socket, &QAbstractSocket::errorOccurred, socket, [](QAbstractSocket::SocketError) {
        // Bytes the peer sent before it closed are still taken by the poll.
        if (link().listening) {
            if (link().socket && link().socket->bytesAvailable() > 0) return;
            linkFailed(QStringLiteral("Packet node closed the connection"));
        } else {
            linkFailed(QStringLiteral("Not able to connect to Packet node"));
        }
    });
    socket->connectToHost(QHostAddress(address), quint16(s.AprsPort));
    l.connectTimer->start(kAprsConnectTimeout_ms);
}

bool PollPacketNode() {
    LinkState& l = link();
    if (!l.socket || !l.listening) return false;
    QTcpSocket* socket = l.socket.get();
    if (l.takenThisPoll_bytes >= kAprsBytesPerPoll) {
        // This tick's share is taken: the next tick starts afresh.
        l.takenThisPoll_bytes = 0;
        dropBacklog(*socket, l.assembly);
        return false;
    }
    if (socket->bytesAvailable() <= 0) {
        l.takenThisPoll_bytes = 0;
        if (socket->state() != QAbstractSocket::ConnectedState)
            linkFailed(QStringLiteral("Packet node closed the connection"));
        return false;
    }
    const QByteArray bytes = socket->read(kAprsBytesPerPoll - l.takenThisPoll_bytes);
    l.takenThisPoll_bytes += bytes.size();
    if (bytes.isEmpty()) return true;
    takeFrames(l.assembly, bytes);
    return true;
}

void ClosePacketNode() {
    dropSocket();
    updateRxLight();
}

bool PacketNodeListening() { return link().listening; }

} // namespace live
