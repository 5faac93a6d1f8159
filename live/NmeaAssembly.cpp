#include "live/NmeaAssembly.h"

namespace live {

namespace {

constexpr char kCarriageReturn = '\r';
constexpr char kLineFeed = '\n';
constexpr unsigned char kFirstPrintable = 32;
constexpr unsigned char kLastKept = 127;

int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

} // namespace

bool NmeaChecksumMatches(const NmeaAssembly& state) {
    if (state.starPosition <= 0 || state.text.size() < state.starPosition + 2) return false;
    const int high = hexDigit(state.text[state.starPosition]);
    const int low = hexDigit(state.text[state.starPosition + 1]);
    // Anything but two hexadecimal digits never matches: a stray letter after
    // the star must not pass as a number that happens to equal the checksum.
    return high >= 0 && low >= 0 && high * 16 + low == state.checksum;
}

bool FeedNmeaBytes(NmeaAssembly& state, QByteArrayView bytes, bool verifyChecksum,
                   const NmeaSentenceSink& take) {
    bool taken = false;
    for (const char raw : bytes) {
        const char c = raw == kLineFeed ? kCarriageReturn : raw;
        if (c == '$') {
            state.text = QByteArrayLiteral("$");
            state.checksum = 0;
            state.starPosition = 0;
        } else if (c == '*') {
            if (state.starPosition == 0) state.starPosition = int(state.text.size());
        } else if (c == kCarriageReturn) {
            if (state.starPosition <= 0) continue;
            // A failed sentence keeps its star: a second end of line checks it
            // again with the same answer, and nothing else happens.
            if (verifyChecksum && !NmeaChecksumMatches(state)) continue;
            if (take) take(state.text);
            taken = true;
            state.starPosition = -1;
        } else {
            const auto byte = static_cast<unsigned char>(c);
            if (state.starPosition >= 0 && state.text.size() < kNmeaMaxSentence &&
                byte >= kFirstPrintable && byte <= kLastKept)
                state.text.append(c);
            if (state.starPosition == 0) state.checksum ^= byte;
        }
    }
    return taken;
}

} // namespace live
