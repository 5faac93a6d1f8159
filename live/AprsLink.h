#pragma once
// The APRS link: one TCP connection to an AGWPE packet node or an APRS-IS
// server. Both get the same request: the AGWPE "m" header that switches on
// monitor frames, followed, when a server filter is set, by the APRS-IS
// login line. The poll timer takes the bytes waiting, cuts them into frames
// (ended by CR NUL or CR LF) and hands each to the report handling.
//
// The connect runs in the background with a time limit, so a silent peer
// never holds the window; a peer that closes the connection is noticed.
#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <array>
#include <deque>
#include <functional>
#include <optional>

namespace live {

inline constexpr int kAgwpeHeaderSize = 36;
inline constexpr int kAprsFrameSlots = 512;
inline constexpr int kAprsConnectTimeout_ms = 5000;
// What the link takes in. A busy APRS-IS feed brings a few kilobytes a
// second, and everything that waited while a long task ran (the poll timer
// does not read the link then) comes at once when it ends: 400 reports a
// second over a 7 s plot are some 200 KB. A flooding peer once brought
// 1.6 GB in a minute.
//
// Each poll tick takes what waits into the link's own backlog and parses
// from it for at most kAprsPollBudget_ms, a piece at a time with the window's
// events handled between pieces, so that the window stays responsive and a
// backlog is worked off over the next ticks. Only a backlog beyond
// kAprsBacklog_bytes (a flood, never a long task's share) loses its oldest
// bytes, counted and said.
inline constexpr qint64 kAprsReadBuffer_bytes = 128 * 1024;            // held by the socket
inline constexpr int kAprsPollBudget_ms = 100;                         // parsing per poll tick
inline constexpr qint64 kAprsBytesPerCall = 4 * 1024;                  // parsed between two event passes
inline constexpr qint64 kAprsBacklog_bytes = 8 * 1024 * 1024;          // kept unparsed at most
inline constexpr qint64 kAprsTakenPerPoll_bytes = 64 * 1024 * 1024;    // taken off the connection per tick
// The note of a drop stays on the status line this long: the reports parsed
// right after it would otherwise replace it at once.
inline constexpr double kAprsDropNoteHold_s = 5.0;
// Reports that waited longer than this to be parsed make the station table
// stale: the status line then says how far behind it is, in place of the
// texts of reports that old.
inline constexpr double kAprsBehindNote_s = 3.0;
// How often the link looks, while that note stands, whether it has caught
// up: the note goes within this of the moment nothing waits any more.
inline constexpr int kAprsBehindNoteLook_ms = 250;

// The login line of an APRS-IS server (CR LF before and after).
QByteArray AprsLoginLine(const QString& filter, const QString& version);
// The request sent on every new connection. With a filter the header's
// data length carries the login's length, so that a packet node takes the
// login as the request's data rather than as a malformed next header.
QByteArray AprsLinkRequest(const QString& filter, const QString& version);

// Cuts the received bytes into frames. Slot 0 holds the byte that ended the
// previous frame, the frame's bytes follow from slot 1; a frame past 511
// bytes is cut there.
class AprsFrameAssembly {
public:
    AprsFrameAssembly() { reset(); }
    void reset();
    // Calls onFrame with the frame's bytes (slot 1 to its closing CR) for
    // each frame the bytes complete.
    void feed(const QByteArray& bytes, const std::function<void(const QByteArray& frame)>& onFrame);

private:
    std::array<char, kAprsFrameSlots> slots_{};
    int count_ = 1;
    char previous_ = 0;
};

// Bytes taken off the connection and not parsed yet, oldest first. Appending
// beyond the limit drops the oldest bytes: a flood's newest reports (the
// one sent right behind it) are those still read.
class AprsBacklog {
public:
    // Appends the bytes, which arrived at `arrived_s` (a monotonic clock in
    // seconds); the bytes dropped from the front to stay within limit_bytes.
    qint64 append(QByteArrayView bytes, qint64 limit_bytes, double arrived_s = 0);
    // Takes up to n bytes from the front.
    QByteArray take(qint64 n);
    qint64 size() const { return qint64(bytes_.size()) - head_; }
    // When the oldest bytes still waiting arrived; nothing when none wait.
    std::optional<double> oldestArrival_s() const;
    void clear();

private:
    // Bytes at the front went (taken or dropped): their arrival times too.
    void consumed(qint64 n);

    QByteArray bytes_;
    qint64 head_ = 0;   // bytes before it are taken or dropped
    // Arrival of each appended piece: the count of bytes ever appended up to
    // its end, and its time. Oldest first.
    struct Arrival {
        qint64 end = 0;
        double at_s = 0;
    };
    std::deque<Arrival> arrivals_;
    qint64 appended_ = 0;   // bytes ever appended
    qint64 gone_ = 0;       // bytes ever taken or dropped
};

// Closes the link, then opens it when AprsMode enables it.
void ConnectPacketNode();
// One call of the poll tick, which calls it while it answers true: the first
// call of a tick takes what waits on the connection into the backlog (a
// backlog past kAprsBacklog_bytes loses its oldest bytes, with a note on the
// status line, in the record file and in the APRS window), then each call
// parses a piece of the backlog. False once the backlog is empty or the
// tick's kAprsPollBudget_ms are spent; the next call begins the next tick.
bool PollPacketNode();
// The bytes the link dropped since it connected.
qint64 AprsBytesDropped();
// How long the oldest report not parsed yet has waited, in seconds (0 when
// none waits): the time since its bytes reached the program.
double AprsBacklogAge_s();
// The status line's note while the station table lags the reports received.
QString AprsBehindNote(double age_s, qint64 waiting_bytes);
// Closes the link (exit, tests).
void ClosePacketNode();
// The link is connected and the request was sent.
bool PacketNodeListening();

} // namespace live
