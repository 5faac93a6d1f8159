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
// Takes the bytes waiting; true when there were some.
bool PollPacketNode();
// Closes the link (exit, tests).
void ClosePacketNode();
// The link is connected and the request was sent.
bool PacketNodeListening();

} // namespace live
