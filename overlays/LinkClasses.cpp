/*
 * Turns link matrix entries into a line class for a pair of units, and a class into the look of
 * its line. PairLinkClass walks the nets, has NetLinkClass rate the pair on each net it accepts
 * and folds the results with CombineLinkClass. The style bytes must be unpacked with LinkStyleOf
 * first, since the rating works on its thresholds and line switches.
 */
#include "overlays/LinkClasses.h"

#include <algorithm>
#include <array>

namespace overlays {

namespace {

constexpr std::uint8_t kThresholdBits = 0x7F;
constexpr std::uint8_t kFlagBit = 0x80;
constexpr std::uint8_t kDarkBit = 0x01;
// A class-2 line lies less than this below the yellow threshold.
constexpr int kNearYellow_dB = 4;
// Above the green threshold every 3 dB is one class better, from 4 up to 6.
constexpr int kGreenStep_dB = 3;
constexpr int kFirstGreenClass = 4;
constexpr int kBestClass = 6;
// Connection entries: 50 direct (class 6), 49 one rebroadcast (5), less (4).
constexpr int kConnectionToClass = 44;

constexpr int kRedSolid = 1, kRedDotted = 2, kYellowDotted = 3;

} // namespace

LinkStyle LinkStyleOf(const network::NetworkStyle& style) {
    LinkStyle s;
    s.yellow = style.bytes[0] & kThresholdBits;
    s.redLines = (style.bytes[0] & kFlagBit) != 0;
    s.green = style.bytes[1] & kThresholdBits;
    s.yellowLines = (style.bytes[1] & kFlagBit) != 0;
    s.greenLines = (style.bytes[2] & kFlagBit) != 0;
    s.darkBackground = (style.bytes[2] & kDarkBit) != 0;
    return s;
}

int NetLinkClass(const LinkStyle& s, bool classedByConnection, int q, int r) {
    if (classedByConnection) {
        // Entries 50 and 49 give 6 and 5; 48 gives 4, and lower ones are raised to 4, so a long
        // chain of rebroadcasts never drops into the yellow or red classes.
        if (r > 0) return s.greenLines ? std::max(kFirstGreenClass, r - kConnectionToClass) : 0;
        return s.redLines ? kRedDotted : 0;
    }
    if (q < s.yellow) {
        if (!s.redLines) return 0;
        // With yellow at 60, entries 57 to 59 are dotted, 56 and below solid.
        return q > s.yellow - kNearYellow_dB ? kRedDotted : kRedSolid;
    }
    if (q < s.green) return s.yellowLines ? kYellowDotted : 0;
    if (!s.greenLines) return 0;
    // With green at 70, entries 70 to 72 give 4, 73 to 75 give 5, and from 76 on the cap holds it
    // at 6.
    return std::max(kFirstGreenClass, std::min(kBestClass, (q - s.green) / kGreenStep_dB + kFirstGreenClass));
}

int CombineLinkClass(int pairClass, int netClass) {
    if (netClass <= 0) return pairClass;
    if (pairClass <= 0) return netClass;
    return std::min(pairClass, netClass);
}

int PairLinkClass(const network::NetworkTables& tables, const LinkStyle& style, const LinkEntryFunction& entry,
                  int a, int b) {
    int pairClass = 0;
    for (int n = 1; n <= tables.nets.count(); ++n) {
        const network::NetRecord& net = tables.nets[n];
        if (net.topology <= 255) continue;
        // The larger unit first reads the direct entry, the smaller first the connection entry, so
        // a < b must hold or the two would be mixed up.
        const int q = entry(n, b, a);
        if (q <= 0) continue;
        const bool byConnection = (net.topology & 0xFF) == network::kClusterNet && net.maxRebroadcasts >= 1;
        const int r = byConnection ? entry(n, a, b) : 0;
        pairClass = CombineLinkClass(pairClass, NetLinkClass(style, byConnection, q, r));
    }
    return pairClass;
}

const LinkClassLook& LinkClassLookOf(int linkClass) {
    constexpr QRgb red = 0xFFFF0000u, yellow = 0xFFFFFF00u, green = 0xFF00FF00u;
    // Static, so the returned reference stays valid after the call.
    static const std::array<LinkClassLook, kLinkClassCount> looks = {{
        {red, 2, pictures::GdiLineStyle::Solid, qRgb(200, 0, 0), 3},
        {red, 1, pictures::GdiLineStyle::Dotted, qRgb(60, 0, 0), 3},
        {yellow, 1, pictures::GdiLineStyle::Dotted, qRgb(80, 60, 0), 3},
        {green, 1, pictures::GdiLineStyle::Dotted, qRgb(0, 60, 0), 3},
        {green, 1, pictures::GdiLineStyle::Solid, qRgb(0, 60, 0), 3},
        {green, 2, pictures::GdiLineStyle::Solid, qRgb(0, 60, 0), 4},
    }};
    if (linkClass < 1 || linkClass > kLinkClassCount) return looks[0];
    return looks[std::size_t(linkClass - 1)];
}

} // namespace overlays
