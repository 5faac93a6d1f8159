#pragma once
// The classes of the network link lines, apart from any window: the class of
// a unit pair from the link matrix and the network's link style, and how
// each class looks. DrawNetwork (NetworkDrawing.h) draws them.
//
// Classes, worst first (0 = no line):
//   1  4 dB or more below the yellow threshold          red, solid, 2 px
//   2  less than 4 dB below it, or a data-cluster pair
//      that is not connected                            red, dotted
//   3  between the yellow and the green threshold        yellow, dotted
//   4  0 to 2 dB above the green threshold, or reached
//      through two or more rebroadcasts                  green, dotted
//   5  3 to 5 dB above, or through one rebroadcast       green, solid
//   6  6 dB or more above, or a direct data-cluster link green, solid, 2 px
#include "network/NetworkModel.h"
#include "pictures/GdiLine.h"

#include <cstdint>
#include <functional>

namespace overlays {

inline constexpr int kLinkClassCount = 6;

// The network's link style, unpacked from its three style bytes. The
// thresholds are link matrix values: 50 + the threshold in dB.
struct LinkStyle {
    int yellow = 0;              // Y, first byte bits 0-6
    int green = 0;               // G, second byte bits 0-6
    bool redLines = false;       // first byte bit 7
    bool yellowLines = false;    // second byte bit 7
    bool greenLines = false;     // third byte bit 7
    bool darkBackground = false; // third byte bit 0
};
LinkStyle LinkStyleOf(const network::NetworkStyle& style);

// The class one net gives a pair. q: the pair's direct entry (50 + margin in
// dB, above 0); r: its connection entry (50 direct, 50 - h through h
// rebroadcasts, 0 not connected). A data-cluster net with rebroadcasts is
// classed by its connections, every other net by the thresholds.
int NetLinkClass(const LinkStyle& style, bool classedByConnection, int q, int r);

// A pair's class so far combined with one more net's class: the smallest
// class that is not 0, so that a net without a line leaves the others' line
// alone whatever the order of the nets.
int CombineLinkClass(int pairClass, int netClass);

// The link matrix entry (net, unit1, unit2), 0 outside it.
using LinkEntryFunction = std::function<std::uint8_t(int net, int unit1, int unit2)>;

// The class of the pair a < b over the visible nets (topology word above
// 255) that computed it (direct entry above 0).
int PairLinkClass(const network::NetworkTables& tables, const LinkStyle& style, const LinkEntryFunction& entry,
                  int a, int b);

struct LinkClassLook {
    QRgb colour;
    int width_px;
    pictures::GdiLineStyle style;
    QRgb darkColour;    // the line under it with a dark background
    int darkWidth_px;
};
// Class 1..6; any other value answers class 1's look.
const LinkClassLook& LinkClassLookOf(int linkClass);

} // namespace overlays
