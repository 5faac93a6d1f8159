// The class of a unit pair's link line from the link matrix and the link
// style: thresholds, colour flags, data clusters with rebroadcasts, and the
// order of the nets.
#include "overlays/LinkClasses.h"

#include <gtest/gtest.h>

#include <map>
#include <tuple>

using namespace pictures;
using namespace overlays;

namespace {

// Yellow threshold -5 dB and green +3 dB, as matrix values 50 + dB.
constexpr int Y = 45;
constexpr int G = 53;

struct Flags {
    bool red = true, yellow = true, green = true, dark = false;
};

network::NetworkStyle styleOf(Flags f) {
    network::NetworkStyle s;
    s.bytes[0] = std::uint8_t(Y | (f.red ? 0x80 : 0));
    s.bytes[1] = std::uint8_t(G | (f.yellow ? 0x80 : 0));
    s.bytes[2] = std::uint8_t((f.green ? 0x80 : 0) | (f.dark ? 0x01 : 0));
    return s;
}

TEST(LinkClasses, TheStyleBytesUnpack) {
    const LinkStyle s = LinkStyleOf(styleOf({true, false, true, true}));
    EXPECT_EQ(s.yellow, Y);
    EXPECT_EQ(s.green, G);
    EXPECT_TRUE(s.redLines);
    EXPECT_FALSE(s.yellowLines);
    EXPECT_TRUE(s.greenLines);
    EXPECT_TRUE(s.darkBackground);
    // A new network's style: thresholds 47 (-3 dB) and 53 (+3 dB), all
    // colours on, dark background.
    const LinkStyle d = LinkStyleOf(network::NetworkStyle{});
    EXPECT_EQ(d.yellow, 47);
    EXPECT_EQ(d.green, 53);
    EXPECT_TRUE(d.redLines && d.yellowLines && d.greenLines);
    EXPECT_TRUE(d.darkBackground);
}

struct ThresholdCase {
    int q;
    int allOn;        // class with every flag set
    int flagOff;      // which flag turns it to 0: 'r', 'y', 'g'
};

TEST(LinkClasses, ThresholdClassesAndTheirFlags) {
    const ThresholdCase cases[] = {
        {Y - 10, 1, 'r'}, {Y - 4, 1, 'r'}, {Y - 3, 2, 'r'}, {Y - 1, 2, 'r'}, {Y, 3, 'y'},  {G - 1, 3, 'y'},
        {G, 4, 'g'},      {G + 2, 4, 'g'}, {G + 3, 5, 'g'}, {G + 5, 5, 'g'}, {G + 6, 6, 'g'}, {99, 6, 'g'},
    };
    for (const ThresholdCase& c : cases) {
        EXPECT_EQ(NetLinkClass(LinkStyleOf(styleOf({})), false, c.q, 50), c.allOn) << "q " << c.q;
        for (char off : {'r', 'y', 'g'}) {
            Flags f;
            f.red = off != 'r';
            f.yellow = off != 'y';
            f.green = off != 'g';
            const int expected = off == c.flagOff ? 0 : c.allOn;
            EXPECT_EQ(NetLinkClass(LinkStyleOf(styleOf(f)), false, c.q, 50), expected) << "q " << c.q << " off " << off;
        }
    }
}

TEST(LinkClasses, DataClustersWithRebroadcastsGoByTheirConnection) {
    struct Case {
        int r;
        int allOn;
        char flagOff;
    };
    for (const Case c : {Case{50, 6, 'g'}, {49, 5, 'g'}, {48, 4, 'g'}, {45, 4, 'g'}, {0, 2, 'r'}}) {
        // q does not matter once the pair has an entry.
        EXPECT_EQ(NetLinkClass(LinkStyleOf(styleOf({})), true, Y - 20, c.r), c.allOn) << "r " << c.r;
        Flags f;
        f.red = c.flagOff != 'r';
        f.green = c.flagOff != 'g';
        EXPECT_EQ(NetLinkClass(LinkStyleOf(styleOf(f)), true, G + 10, c.r), 0) << "r " << c.r;
    }
}

// A small network whose link matrix is a map of entries.
struct Network {
    network::NetworkTables tables;
    std::map<std::tuple<int, int, int>, std::uint8_t> entries;

    explicit Network(int nets) { network::ReDimNetwork(tables, nets, 4, 1); }
    LinkEntryFunction entry() const {
        return [this](int n, int u1, int u2) {
            const auto it = entries.find({n, u1, u2});
            return it == entries.end() ? std::uint8_t(0) : it->second;
        };
    }
    // Units 1 and 2 in net n: direct entry (n, 2, 1) = q, relay (n, 1, 2) = r.
    void pair(int n, int q, int r = 0) {
        entries[{n, 2, 1}] = std::uint8_t(q);
        entries[{n, 1, 2}] = std::uint8_t(r);
    }
};

TEST(LinkClasses, ADataClusterWithoutRebroadcastsIsClassedLikeAVoiceNet) {
    Network net(1);
    net.tables.nets[1].topology = network::kTopologyVisible | network::kClusterNet;
    net.tables.nets[1].maxRebroadcasts = 0;
    net.pair(1, G + 6, 0);   // not connected, but the thresholds decide
    const LinkStyle style = LinkStyleOf(styleOf({}));
    EXPECT_EQ(PairLinkClass(net.tables, style, net.entry(), 1, 2), 6);
    net.tables.nets[1].maxRebroadcasts = 2;
    EXPECT_EQ(PairLinkClass(net.tables, style, net.entry(), 1, 2), 2);
}

TEST(LinkClasses, APairsClassIsItsWorstLineWhateverTheOrderOfTheNets) {
    // Class 6 in one net; in the other a link below the yellow threshold
    // that draws nothing with red lines off.
    const LinkStyle style = LinkStyleOf(styleOf({false, true, true, false}));
    for (const bool goodFirst : {true, false}) {
        Network net(2);
        net.pair(goodFirst ? 1 : 2, G + 6);
        net.pair(goodFirst ? 2 : 1, Y - 10);
        EXPECT_EQ(PairLinkClass(net.tables, style, net.entry(), 1, 2), 6) << "good net first " << goodFirst;
    }
    // With both giving a line, the worse one wins in either order.
    for (const bool goodFirst : {true, false}) {
        Network net(2);
        net.pair(goodFirst ? 1 : 2, G + 6);
        net.pair(goodFirst ? 2 : 1, Y);
        EXPECT_EQ(PairLinkClass(net.tables, style, net.entry(), 1, 2), 3) << "good net first " << goodFirst;
    }
}

TEST(LinkClasses, OnlyVisibleNetsThatComputedThePairCount) {
    const LinkStyle style = LinkStyleOf(styleOf({}));
    Network net(3);
    net.pair(1, Y - 10);
    net.tables.nets[1].topology = network::kVoiceNet;   // hidden
    net.pair(2, 0);                                      // not computed
    net.pair(3, G + 3);
    EXPECT_EQ(PairLinkClass(net.tables, style, net.entry(), 1, 2), 5);
    net.tables.nets[3].topology = network::kVoiceNet;
    EXPECT_EQ(PairLinkClass(net.tables, style, net.entry(), 1, 2), 0);
}

TEST(LinkClasses, EachClassHasItsLook) {
    struct Case {
        int linkClass;
        QRgb colour;
        int width;
        GdiLineStyle style;
        QRgb dark;
        int darkWidth;
    };
    const Case cases[] = {
        {1, qRgb(255, 0, 0), 2, GdiLineStyle::Solid, qRgb(200, 0, 0), 3},
        {2, qRgb(255, 0, 0), 1, GdiLineStyle::Dotted, qRgb(60, 0, 0), 3},
        {3, qRgb(255, 255, 0), 1, GdiLineStyle::Dotted, qRgb(80, 60, 0), 3},
        {4, qRgb(0, 255, 0), 1, GdiLineStyle::Dotted, qRgb(0, 60, 0), 3},
        {5, qRgb(0, 255, 0), 1, GdiLineStyle::Solid, qRgb(0, 60, 0), 3},
        {6, qRgb(0, 255, 0), 2, GdiLineStyle::Solid, qRgb(0, 60, 0), 4},
    };
    for (const Case& c : cases) {
        const LinkClassLook& look = LinkClassLookOf(c.linkClass);
        EXPECT_EQ(look.colour, c.colour) << c.linkClass;
        EXPECT_EQ(look.width_px, c.width) << c.linkClass;
        EXPECT_EQ(look.style, c.style) << c.linkClass;
        EXPECT_EQ(look.darkColour, c.dark) << c.linkClass;
        EXPECT_EQ(look.darkWidth_px, c.darkWidth) << c.linkClass;
    }
}

} // namespace
