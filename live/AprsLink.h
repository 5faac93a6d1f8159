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
#include <QString>

#include <array>
#include <functional>

namespace live {

inline constexpr int kAgwpeHeaderSize = 36;
inline constexpr int kAprsFrameSlots = 512;
inline constexpr int kAprsConnectTimeout_ms = 5000;
// What the link takes in. A busy APRS-IS feed brings a few kilobytes a
// second; a flooding peer once brought 1.6 GB in a minute, which an
// unbounded socket buffer held whole and the parser worked through for
// minutes after the peer stopped.
inline constexpr qint64 kAprsReadBuffer_bytes = 128 * 1024;   // held by the socket
inline constexpr qint64 kAprsBytesPerPoll = 64 * 1024;        // parsed per poll tick
// Bytes waiting beyond a tick's share are dropped, from the system's queue
// too (so that the link is quiet soon after a flood ends), up to this much
// per tick.
inline constexpr qint64 kAprsDroppedPerPoll_bytes = 64 * 1024 * 1024;
// The newest bytes of a dropped backlog are still read: a report sent right
// behind a flood is the one that counts. Two frames' worth, so that it
// arrives whole together with the end of the frame before it.
inline constexpr qint64 kAprsKeptAfterDrop_bytes = 2 * kAprsFrameSlots;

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

// Closes the link, then opens it when AprsMode enables it.
void ConnectPacketNode();
// Takes the bytes waiting; true when there were some. The poll tick calls it
// while it answers true: once a tick's share (kAprsBytesPerPoll) is taken
// it answers false, and what is still waiting is dropped with a note on the
// status line, as is the frame it cut; the newest bytes of what it dropped
// are still read, from the first frame that begins among them.
bool PollPacketNode();
// Closes the link (exit, tests).
void ClosePacketNode();
// The link is connected and the request was sent.
bool PacketNodeListening();

} // namespace live
