#pragma once
// Assembly of NMEA 0183 sentences from the bytes a GPS receiver delivers, in
// whatever pieces the serial port or the TCP server hands them over. The
// state survives between reads, so a sentence split over two polls is the
// same sentence as one read whole.
#include <QByteArray>
#include <QByteArrayView>

#include <functional>

namespace live {

// Longest sentence text kept; the rest of a longer sentence is dropped (its
// checksum characters with it, so a checked sentence that long fails).
inline constexpr int kNmeaMaxSentence = 80;

struct NmeaAssembly {
    QByteArray text;       // "$", the printable bytes after it, the two checksum characters; no "*"
    int checksum = 0;      // XOR of every byte after "$" up to "*"
    int starPosition = -1; // 0 no "*" yet, n length of text when "*" came, -1 handled
};

// Each sentence that is complete (an end of line after its "*") and passes
// the checksum rule when verifyChecksum is set goes to take. Answers true
// when at least one sentence was taken from these bytes.
using NmeaSentenceSink = std::function<void(const QByteArray& sentence)>;
bool FeedNmeaBytes(NmeaAssembly& state, QByteArrayView bytes, bool verifyChecksum,
                   const NmeaSentenceSink& take);

// Whether a complete sentence's two characters after the star read as its
// checksum, in either letter case.
bool NmeaChecksumMatches(const NmeaAssembly& state);

} // namespace live
