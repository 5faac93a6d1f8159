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
#include "platform/MachineInfo.h"

#include <QElapsedTimer>
#include <QHostAddress>
#include <QTcpSocket>
#include <QTime>
#include <QTimer>

#include <deque>
#include <memory>

namespace live {

namespace {

constexpr char kMonitorRequest = 'm';
constexpr int kDataLengthOffset = 28;
constexpr double kActivity_s = 1.0;
constexpr int kLinkEnabled = 0x1;
// Bytes taken without a seen arrival get their times in this many steps.
constexpr qint64 kUnseenParts = 32;

struct LinkState {
    std::unique_ptr<QTcpSocket> socket;
    // The socket closed last: its own signal may be what closes it, so it is
    // deleted only when the next one is closed.
    std::unique_ptr<QTcpSocket> retired;
    std::unique_ptr<QTimer> connectTimer;
    AprsFrameAssembly assembly;
    bool listening = false;
    AprsBacklog backlog;
    // The poll tick under way: its clock runs from its first call.
    bool tickRunning = false;
    QElapsedTimer tick;
    // A drop cut a frame: the bytes up to the next frame end belong to it.
    bool skipping = false;
    char lastSkipped = 0;
    qint64 dropped_bytes = 0;   // since the link connected
    QElapsedTimer sinceDropNote;   // valid while a drop note was shown
    // When the bytes on the connection came: at every arrival, how many
    // bytes the connection had brought in all by then, and the time. A take
    // gives each byte the time of the arrival that brought it, so that the
    // "behind" note is the true age of the reports still to be parsed.
    struct Arrival {
        qint64 end = 0;   // bytes brought since the link connected, this one's included
        double at_s = 0;
    };
    std::deque<Arrival> arrivals;
    qint64 takenFromSocket = 0;   // bytes taken off the connection since it connected
    // The last time the connection's bytes were seen (an arrival or a take).
    double lastSeen_s = 0;
    // The "behind" note last put on the status line, and the timer that
    // looks while it stands: once the link has caught up and nothing waits,
    // no report may come for a long while to replace it.
    QString behindNote;
    std::unique_ptr<QTimer> behindNoteTimer;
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

// The note no longer stands (another text replaced it, or the link went).
void forgetBehindNote(LinkState& l) {
    l.behindNote.clear();
    if (l.behindNoteTimer) l.behindNoteTimer->stop();
}

void dropSocket() {
    LinkState& l = link();
    if (l.connectTimer) l.connectTimer->stop();
    forgetBehindNote(l);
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

// The note of a drop stays on the status line for a while: the reports
// parsed right after it show their texts only in the station table then.
bool dropNoteShown(const LinkState& l) {
    return l.sinceDropNote.isValid() && l.sinceDropNote.elapsed() < qint64(kAprsDropNoteHold_s * 1000);
}

void takeFrames(LinkState& l, QByteArrayView bytes, bool behind) {
    // Far behind, a report's text on the status line would pass for news.
    const bool quiet = behind || dropNoteShown(l);
    l.assembly.feed(QByteArray::fromRawData(bytes.data(), bytes.size()), [quiet](const QByteArray& frame) {
        ApplyAprsReport(ParseAprsFrame(frame), quiet ? ReportStatus::Kept : ReportStatus::Shown);
        brightRx();
    });
}

// After a drop, the bytes up to the first end of a frame (CR NUL or CR LF)
// are the rest of a frame that lost its start; what follows them.
QByteArrayView skipCutFrame(LinkState& l, QByteArrayView bytes) {
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const char previous = i > 0 ? bytes[i - 1] : l.lastSkipped;
        if (previous == '\r' && (bytes[i] == '\0' || bytes[i] == '\n')) {
            l.skipping = false;
            return bytes.sliced(i + 1);
        }
    }
    if (!bytes.isEmpty()) l.lastSkipped = bytes.back();
    return {};
}

// Said on the status line (where it stays a while), in the record file when
// stations are recorded, and by the APRS window.
void noteDrop(LinkState& l, qint64 dropped) {
    l.dropped_bytes += dropped;
    const QString note = QStringLiteral("APRS link: %1 bytes dropped since it connected, more than the %2 bytes it "
                                        "keeps waiting to be read")
                             .arg(ArgText(l.dropped_bytes), ArgText(kAprsBacklog_bytes));
    SetStatusText(note);
    l.sinceDropNote.start();
    if (settings().AprsLog != 0)
        AppendAprsLogNote(QTime::currentTime().toString(QStringLiteral("HH:mm:ss ")) + note);
}

// What waits on the connection into the backlog. A backlog past its bound
// loses its oldest bytes; the frame they cut goes too, both the part the
// assembly holds and the rest at the backlog's new front.
void takeWaiting(LinkState& l) {
    qint64 dropped = 0;
    const double now_s = platform::MonotonicSeconds();
    // Bytes no arrival was seen for: the socket's buffer was full, and they
    // waited in the system's queue. They came between the last look and now.
    QByteArray unseen;
    TakeSocketBytes(*l.socket, kAprsTakenPerPoll_bytes, [&](QByteArrayView piece) {
        // Each part of the piece with the time of the arrival that brought it.
        while (!piece.isEmpty()) {
            while (!l.arrivals.empty() && l.arrivals.front().end <= l.takenFromSocket) l.arrivals.pop_front();
            if (l.arrivals.empty()) {
                unseen.append(piece.data(), piece.size());
                l.takenFromSocket += piece.size();
                return;
            }
            const qint64 part = std::min<qint64>(piece.size(), l.arrivals.front().end - l.takenFromSocket);
            dropped += l.backlog.append(piece.first(part), kAprsBacklog_bytes, l.arrivals.front().at_s);
            l.takenFromSocket += part;
            piece = piece.sliced(part);
        }
    });
    // Spread evenly over that while, as a steady feed brings them.
    const double from_s = std::min(l.lastSeen_s, now_s);
    const qint64 parts = std::min<qint64>(kUnseenParts, unseen.size());
    for (qint64 i = 0; i < parts; ++i) {
        const qint64 begin = unseen.size() * i / parts, end = unseen.size() * (i + 1) / parts;
        const double at_s = from_s + (now_s - from_s) * double(i + 1) / double(parts);
        dropped += l.backlog.append(QByteArrayView(unseen).sliced(begin, end - begin), kAprsBacklog_bytes, at_s);
    }
    l.lastSeen_s = now_s;
    while (!l.arrivals.empty() && l.arrivals.front().end <= l.takenFromSocket) l.arrivals.pop_front();
    if (dropped == 0) return;
    l.assembly.reset();
    l.skipping = true;
    l.lastSkipped = 0;
    noteDrop(l, dropped);
}

void endTick(LinkState& l) { l.tickRunning = false; }

void noteArrival(LinkState& l) {
    if (!l.socket) return;
    const qint64 end = l.takenFromSocket + l.socket->bytesAvailable();
    if (!l.arrivals.empty() && end <= l.arrivals.back().end) return;
    if (end <= l.takenFromSocket) return;
    l.lastSeen_s = platform::MonotonicSeconds();
    l.arrivals.push_back({end, l.lastSeen_s});
}

// How long the oldest report not parsed yet has waited: in the backlog, or
// else still on the connection; 0 when none waits.
double oldestWaiting_s(const LinkState& l) {
    if (const std::optional<double> oldest = l.backlog.oldestArrival_s())
        return std::max(0.0, platform::MonotonicSeconds() - *oldest);
    if (l.socket && l.socket->bytesAvailable() > 0) {
        for (const LinkState::Arrival& a : l.arrivals)
            if (a.end > l.takenFromSocket) return std::max(0.0, platform::MonotonicSeconds() - a.at_s);
    }
    return 0;
}

void showBehindNote(LinkState& l, const QString& note);

// Nothing the peer sent waits to be parsed: the station table holds every
// report received.
bool caughtUp(const LinkState& l) {
    return l.backlog.size() == 0 && (!l.socket || l.socket->bytesAvailable() <= 0);
}

// While the "behind" note stands, a look every kAprsBehindNoteLook_ms: once
// the link has caught up, the note makes way for what the link does now.
// The reports parsed after a catch-up would replace it, but a feed that
// goes quiet after a burst (or after a long plot) brings none, and the note
// stood for minutes over a table long up to date.
void lookAtBehindNote() {
    LinkState& l = link();
    if (l.behindNote.isEmpty() || taskState().StatusText != l.behindNote) {
        forgetBehindNote(l);
        return;
    }
    if (!l.listening) return;
    if (!caughtUp(l)) {
        // Its figures follow the reports still waiting, also between the
        // ticks that parse them. A task's status line is left alone.
        if (TaskGoesOn()) return;
        const QString note = AprsBehindNote(oldestWaiting_s(l), l.backlog.size() + l.socket->bytesAvailable());
        if (note != l.behindNote) showBehindNote(l, note);
        return;
    }
    forgetBehindNote(l);
    SetStatusText(QStringLiteral("Listening to Packet node"));
}

void showBehindNote(LinkState& l, const QString& note) {
    SetStatusText(note);
    // What the status line shows (a held text may stand in its place).
    l.behindNote = taskState().StatusText;
    if (!l.behindNoteTimer) {
        l.behindNoteTimer = std::make_unique<QTimer>();
        l.behindNoteTimer->setInterval(kAprsBehindNoteLook_ms);
        QTimer* timer = l.behindNoteTimer.get();
        QObject::connect(timer, &QTimer::timeout, timer, [] { lookAtBehindNote(); });
    }
    if (!l.behindNoteTimer->isActive()) l.behindNoteTimer->start();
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
    l.backlog.clear();
    l.tickRunning = false;
    l.skipping = false;
    l.dropped_bytes = 0;
    l.sinceDropNote.invalidate();
    l.arrivals.clear();
    l.takenFromSocket = 0;
    l.lastSeen_s = platform::MonotonicSeconds();
    QObject::connect(l.connectTimer.get(), &QTimer::timeout, socket,
                     [] { linkFailed(QStringLiteral("Not able to connect to Packet node")); });
    QObject::connect(socket, &QTcpSocket::connected, socket, [] { connected(); });
    // Bytes reach the socket's buffer between ticks, and during a long task
    // when no tick reads the link: their time is noted as they come.
    QObject::connect(socket, &QIODevice::readyRead, socket, [] { noteArrival(link()); });
    QObject::connect(socket, &QAbstractSocket::errorOccurred, socket, [](QAbstractSocket::SocketError) {
        // Bytes the peer sent before it closed are still taken by the poll.
        if (link().listening) {
            if (link().socket && (link().socket->bytesAvailable() > 0 || link().backlog.size() > 0)) return;
            linkFailed(QStringLiteral("Packet node closed the connection"));
        } else {
            linkFailed(QStringLiteral("Not able to connect to Packet node"));
        }
    });
    socket->connectToHost(QHostAddress(address), quint16(s.AprsPort));
    l.connectTimer->start(kAprsConnectTimeout_ms);
}

qint64 AprsBacklog::append(QByteArrayView bytes, qint64 limit_bytes, double arrived_s) {
    bytes_.append(bytes.data(), bytes.size());
    if (!bytes.isEmpty()) {
        appended_ += bytes.size();
        // Pieces of one take share their time: one entry for them.
        if (!arrivals_.empty() && arrivals_.back().at_s == arrived_s) arrivals_.back().end = appended_;
        else arrivals_.push_back({appended_, arrived_s});
    }
    qint64 dropped = 0;
    if (size() > limit_bytes) {
        dropped = size() - limit_bytes;
        head_ += dropped;
        consumed(dropped);
    }
    // Taken and dropped bytes are let go once they are the larger part, so
    // that moving the rest costs less than what came meanwhile.
    if (head_ > 0 && head_ >= qint64(bytes_.size()) / 2) {
        bytes_.remove(0, head_);
        head_ = 0;
    }
    return dropped;
}

QByteArray AprsBacklog::take(qint64 n) {
    const qint64 count = std::min(n, size());
    QByteArray piece = bytes_.mid(head_, count);
    head_ += count;
    consumed(count);
    if (head_ == qint64(bytes_.size())) {
        bytes_.clear();
        head_ = 0;
    }
    return piece;
}

void AprsBacklog::consumed(qint64 n) {
    gone_ += n;
    while (!arrivals_.empty() && arrivals_.front().end <= gone_) arrivals_.pop_front();
}

std::optional<double> AprsBacklog::oldestArrival_s() const {
    if (size() <= 0 || arrivals_.empty()) return std::nullopt;
    return arrivals_.front().at_s;
}

void AprsBacklog::clear() {
    bytes_.clear();
    head_ = 0;
    arrivals_.clear();
    gone_ = appended_;
}

bool PollPacketNode() {
    LinkState& l = link();
    if (!l.socket || !l.listening) return false;
    QTcpSocket* socket = l.socket.get();
    if (!l.tickRunning) {
        l.tickRunning = true;
        l.tick.start();
        takeWaiting(l);
    }
    if (l.backlog.size() == 0) {
        endTick(l);
        if (socket->bytesAvailable() <= 0 && socket->state() != QAbstractSocket::ConnectedState)
            linkFailed(QStringLiteral("Packet node closed the connection"));
        return false;
    }
    const double age_s = AprsBacklogAge_s();
    const bool behind = age_s >= kAprsBehindNote_s;
    const QByteArray piece = l.backlog.take(kAprsBytesPerCall);
    QByteArrayView bytes = piece;
    if (l.skipping) bytes = skipCutFrame(l, bytes);
    takeFrames(l, bytes, behind);
    // A note of dropped bytes says more and stays its while.
    if (behind && !dropNoteShown(l)) showBehindNote(l, AprsBehindNote(age_s, l.backlog.size() + piece.size()));
    if (l.tick.elapsed() >= kAprsPollBudget_ms) {
        // The tick's share of time is spent: the rest waits for the next.
        endTick(l);
        return false;
    }
    return true;
}

qint64 AprsBytesDropped() { return link().dropped_bytes; }

double AprsBacklogAge_s() {
    const std::optional<double> oldest = link().backlog.oldestArrival_s();
    return oldest ? std::max(0.0, platform::MonotonicSeconds() - *oldest) : 0.0;
}

QString AprsBehindNote(double age_s, qint64 waiting_bytes) {
    return QStringLiteral("APRS link: the station table is %1 s behind the reports received (%2 bytes wait to be "
                          "read)")
        .arg(ArgText(qint64(age_s)), ArgText(waiting_bytes));
}

void ClosePacketNode() {
    dropSocket();
    updateRxLight();
}

bool PacketNodeListening() { return link().listening; }

} // namespace live
