// The link matrix of small networks on a synthetic map, computed with the
// Longley-Rice call of the build's computation library.
#include "LinkFixture.h"

#include "core/ProgramSettings.h"
#include "link/LinkParameters.h"
#include "link/PathProfile.h"
#include "network/NewNetwork.h"
#include "tests/support/TestSupport.h"

#include <QObject>

#include <array>
#include <cmath>
#include <limits>

using namespace linktest;
using radiolink::ComputeNetworkLinks;
using radiolink::LinkMatrix;

namespace {

// Roles of a voice net.
constexpr std::uint8_t kCommand = 0, kSubordinate = 1, kRebroadcast = 2;

class NetworkLinks : public LinkTest {
protected:
    QMetaObject::Connection progressConnection;
    int lastPercent = -1;

    void SetUp() override {
        LinkTest::SetUp();
        makeExactMap(101, 101, 100.0, [](int, int) { return 100; });
        progressConnection = QObject::connect(&TaskNotifier::instance(), &TaskNotifier::progressChanged,
                                              [this](int percent) {
                                                  if (percent > 0) lastPercent = percent;
                                              });
    }
    void TearDown() override {
        QObject::disconnect(progressConnection);
        if (TaskGoesOn()) EndTask();
        LinkTest::TearDown();
    }

    // System 1 with margins of tens of dB over a few km of flat ground.
    static void strongSystem() {
        network::SystemRecord& s = network::state().systems[1];
        s.txPower_W = 100;
        s.rxThreshold_dBm = -120;
        s.antennaHeight_m = 20;
    }
    // Only the first `count` units are enabled.
    static void enableUnits(int count) {
        network::NetworkState& s = network::state();
        for (int u = 1; u <= s.units.count(); ++u) s.units[u].flags = u <= count ? network::kUnitEnabled : 0;
    }
    // A member of net 1 on the flat map: unit, grid position, role.
    struct Member {
        int unit;
        double column, row;
        std::uint8_t role = kCommand;
    };
    // The strong system for all, the listed units enabled, placed on the
    // 100 m ground and joined to net 1; the others disabled.
    static void strongNet(std::initializer_list<Member> members) {
        strongSystem();
        enableUnits(0);
        for (const Member& m : members) {
            network::state().units[m.unit].flags = network::kUnitEnabled;
            placeOnExactMap(m.unit, m.column, m.row, 100);
            join(1, m.unit, m.role);
        }
    }
    static LinkMatrix& matrix() { return link().linkMatrix; }
    void run(std::int16_t allNets) {
        ComputeNetworkLinks(allNets);
        EXPECT_TRUE(TaskRuns(Task::NetworkLinks));   // the caller ends the task
        EndTask();
    }
};

// The direct entry of one pair equals what the Longley-Rice call gives for
// the same profile and a record filled here from the net's defaults.
TEST_F(NetworkLinks, TwoUnitNetworkMarginEqualsTheEngine) {
    enableUnits(2);
    placeOnExactMap(1, 10, 50, 100);
    placeOnExactMap(2, 20, 50, 100);
    join(1, 1, kCommand);
    join(1, 2, kSubordinate);
    run(1);

    // The same profile, built again.
    ASSERT_EQ(radiolink::ExtractGridProfile(1, 2), 10);
    radiolink::PathProfile profile = link().pathProfile;
    profile.elevation_m(0) = 100;
    profile.elevation_m(10) = 100;
    PropagationRecord record = NetRecord(146, 2);
    record.pointCount = 10;
    terrain::GetLandHeight(0);
    ASSERT_TRUE(CallLRnew(profile, record));
    const double margin_dB = 150 - record.totalLoss_dB;

    EXPECT_NEAR(link().propagationRecord.totalLoss_dB, record.totalLoss_dB, 1e-9);
    EXPECT_EQ(matrix()(1, 2, 1), radiolink::DirectEntryForMargin(margin_dB));
    EXPECT_EQ(matrix()(1, 1, 2), margin_dB >= -0.5 ? LinkMatrix::kDirectLink : LinkMatrix::kNone);
    EXPECT_GT(matrix()(1, 2, 1), 1);
    EXPECT_LT(matrix()(1, 2, 1), 99);
    // Nothing else: the diagonal, the other nets.
    EXPECT_EQ(matrix()(1, 1, 1), 0);
    EXPECT_EQ(matrix()(2, 2, 1), 0);
}

struct MarginCase {
    double margin_dB;
    std::uint8_t direct;
    bool works;
};

// 50 + the margin in whole dB (halves to even), within 1..99.
TEST(LinkMatrixEntries, FollowTheMargin) {
    for (const MarginCase c : {MarginCase{12.4, 62, true}, {-60, 1, false}, {70, 99, true}, {49.4, 99, true},
                               {48.6, 99, true}, {48.4, 98, true}, {-0.4, 50, true}, {-0.5, 50, true},
                               {-1.5, 48, false}, {0.5, 50, true}, {1.5, 52, true}, {-48.5, 2, false},
                               {-48.6, 1, false}, {-1000, 1, false},
                               {std::numeric_limits<double>::quiet_NaN(), 1, false}}) {
        EXPECT_EQ(radiolink::DirectEntryForMargin(c.margin_dB), c.direct) << c.margin_dB;
        EXPECT_EQ(radiolink::DirectLinkWorks(c.margin_dB), c.works) << c.margin_dB;
    }
}

TEST_F(NetworkLinks, EntriesAreClampedEndToEnd) {
    enableUnits(3);
    placeOnExactMap(1, 10, 50, 100);
    placeOnExactMap(2, 14, 50, 100);
    placeOnExactMap(3, 18, 50, 100);
    // The ends of the threshold box's range (0.0001 and 2000 uV): the most
    // sensitive receiver, on a weak transmitter, and the deafest. Values
    // beyond the range would be read as a new system's at the link's entry.
    network::state().systems[1].txPower_W = 0.001f;
    network::state().systems[1].rxThreshold_dBm = -187;
    network::state().systems[2].rxThreshold_dBm = -41;
    join(1, 1);
    join(1, 2);
    join(1, 3, kCommand, 2);
    testsupport::MessageCapture messages;
    run(1);
    EXPECT_TRUE(messages.messages().empty());
    EXPECT_EQ(matrix()(1, 2, 1), 99);
    EXPECT_EQ(matrix()(1, 1, 2), LinkMatrix::kDirectLink);
    EXPECT_EQ(matrix()(1, 3, 1), 1);
    EXPECT_EQ(matrix()(1, 1, 3), LinkMatrix::kNone);
    EXPECT_EQ(matrix().direct(1, 3, 2), 1);
    // The margins lie beyond what an entry holds.
    ASSERT_TRUE(radiolink::SetLinkParameters(1, 2, 1));
    EXPECT_GT(radiolink::ComputeLinkLoss(1, 2, 1, 1), 50);
    ASSERT_TRUE(radiolink::SetLinkParameters(1, 3, 1));
    EXPECT_LT(radiolink::ComputeLinkLoss(1, 3, 1, 1), -50);
}

// Two Subordinates never link directly; both reach the Rebroadcast member,
// so they reach each other with one resend.
TEST_F(NetworkLinks, SubordinatesReachEachOtherThroughTheRebroadcast) {
    strongNet({{1, 10, 50, kSubordinate}, {2, 20, 50, kSubordinate}, {3, 15, 52, kRebroadcast}});
    run(1);
    ASSERT_GE(matrix().direct(1, 1, 3), 50);
    ASSERT_GE(matrix().direct(1, 2, 3), 50);
    EXPECT_EQ(matrix().direct(1, 1, 2), 0);
    EXPECT_EQ(matrix().relay(1, 1, 2), 49);
    EXPECT_EQ(matrix().relay(1, 1, 3), 50);

    // The rebroadcast unit switched off: the pass has two members only.
    network::state().units[3].flags = 0;
    run(1);
    EXPECT_EQ(matrix().relay(1, 1, 2), 0);
    EXPECT_EQ(matrix().direct(1, 1, 3), 0);
}

// Units 1 and 3 are less than 1.5 grid cells apart: no profile, no entries;
// node 2 links to both. The cluster relays up to its maximum rebroadcasts.
// A maximum beyond the box's 0..20 is named when the net's first link is
// computed and read as a new net's 0: no relays.
TEST_F(NetworkLinks, ClusterRelaysWithinItsMaximum) {
    strongNet({{1, 10, 50}, {2, 15, 50}, {3, 11, 50}});   // all Nodes
    network::state().nets[1].topology = network::kTopologyVisible | network::kClusterNet;
    testsupport::MessageCapture messages;
    for (const auto& [maxRebroadcasts, relay] : {std::pair{1, 49}, {20, 49}, {0, 0}, {41, 0}}) {
        network::state().nets[1].maxRebroadcasts = std::int16_t(maxRebroadcasts);
        run(1);
        EXPECT_EQ(matrix().direct(1, 1, 3), 0) << maxRebroadcasts;
        ASSERT_EQ(matrix().relay(1, 1, 2), 50) << maxRebroadcasts;
        EXPECT_EQ(matrix().relay(1, 1, 3), relay) << maxRebroadcasts;
    }
    ASSERT_EQ(messages.messages().size(), 1u);
    EXPECT_TRUE(messages.messages()[0].text.contains(QStringLiteral("maximum rebroadcasts 41 lies outside 0..20; read as 0")))
        << messages.messages()[0].text.toStdString();
    EXPECT_EQ(network::state().nets[1].maxRebroadcasts, 0);
}

// With "Slave unit must have a directional antenna pointing toward a
// master" a star net links a Slave only to the Master its antenna aims at.
TEST_F(NetworkLinks, SlavesLinkOnlyToTheMasterTheyAimAt) {
    strongNet({{1, 10, 50, 0}, {2, 15, 50, 1}, {3, 20, 50, 0}});   // Master, Slave, Master
    network::NetworkState& s = network::state();
    s.nets[1].topology = network::kTopologyVisible | network::kStarNet;
    s.systems[2] = s.systems[1];
    join(1, 2, 1, 2);   // the Slave on system 2
    programSettings().editors.SetSlave = true;

    run(1);   // no antenna file
    EXPECT_EQ(matrix().direct(1, 1, 2), 0);
    EXPECT_EQ(matrix().direct(1, 1, 3), 0);   // Master with Master: never

    s.systemExtras[2].antennaType = QStringLiteral("yagi.ant");
    s.antennaAzimuth(1, 2) = 900;   // a fixed bearing
    run(1);
    EXPECT_EQ(matrix().direct(1, 1, 2), 0);

    s.antennaAzimuth(1, 2) = network::kAimedAtUnit + 3;
    run(1);
    EXPECT_EQ(matrix().direct(1, 1, 2), 0);
    EXPECT_GT(matrix().direct(1, 2, 3), 0);
    EXPECT_EQ(matrix().direct(1, 1, 3), 0);

    programSettings().editors.SetSlave = false;
    run(1);
    EXPECT_GT(matrix().direct(1, 1, 2), 0);
    EXPECT_GT(matrix().direct(1, 1, 3), 0);
    EXPECT_EQ(matrix().relay(1, 1, 3), 50);   // star nets have no relays
}

// Hidden nets only when all nets are asked for; the progress scale doubles
// for the drawing, which moves the bar on from the middle.
TEST_F(NetworkLinks, HiddenNetsAndProgressScale) {
    strongNet({{1, 10, 50}, {2, 14, 50}});
    join(2, 1);
    join(2, 2);
    network::state().nets[2].topology = network::kVoiceNet;   // not shown on the maps

    ComputeNetworkLinks(0);
    EXPECT_FLOAT_EQ(taskState().ProgressTotal, 90);   // 10 units: 45 pairs, doubled
    EndTask();
    EXPECT_GT(matrix().direct(1, 1, 2), 0);
    EXPECT_EQ(matrix().direct(2, 1, 2), 0);

    ComputeNetworkLinks(1);
    EXPECT_FLOAT_EQ(taskState().ProgressTotal, 45);
    EndTask();
    EXPECT_GT(matrix().direct(2, 1, 2), 0);
    EXPECT_EQ(matrix().direct(2, 1, 2), matrix().direct(1, 1, 2));
}

// Disabled units have no entries and their pairs are not counted.
TEST_F(NetworkLinks, DisabledUnitsAreLeftOut) {
    strongNet({{1, 13, 50}, {2, 16, 50}, {3, 19, 50}});
    for (int u = 4; u <= 10; ++u) {
        placeOnExactMap(u, 10 + 3 * u, 50, 100);
        join(1, u);   // members, but switched off
    }
    run(1);
    EXPECT_GT(matrix().direct(1, 2, 3), 0);
    EXPECT_EQ(matrix().direct(1, 3, 4), 0);
    EXPECT_EQ(matrix().relay(1, 3, 4), 0);
    EXPECT_EQ(lastPercent, 7);   // 3 pairs of 45
}

// Stop during the pair loop: the pairs after it stay 0 and the rebroadcast
// pass does not run.
TEST_F(NetworkLinks, StopLeavesLaterPairsEmpty) {
    strongNet({{1, 15, 52, kRebroadcast}, {2, 10, 50, kSubordinate}, {3, 20, 50, kSubordinate}});
    int calls = 0;
    // Every look at the clock is a second later; the user presses Stop
    // while the first pair's events pass.
    radiolink::SetNetworkLinksClock([&calls] {
        if (++calls == 2) StopTask();
        return double(calls);
    });
    ComputeNetworkLinks(1);
    EXPECT_FALSE(TaskGoesOn());
    EndTask();
    EXPECT_GT(matrix().direct(1, 1, 2), 0);
    EXPECT_EQ(matrix().direct(1, 1, 3), 0);
    EXPECT_EQ(matrix().relay(1, 2, 3), 0);

    // Without the stop the same network relays.
    radiolink::SetNetworkLinksClock({});
    run(1);
    EXPECT_EQ(matrix().relay(1, 2, 3), 49);
}

// A library that cannot be bound: every computed pair is a failing link,
// and nothing is shown during the run; the command reports once.
TEST_F(NetworkLinks, FailedLibraryMarksPairsAsFailing) {
    strongNet({{1, 14, 50}, {2, 18, 50}, {3, 22, 50}});
    complib::SetLibraryPath(dir.filePath(QStringLiteral("missing/libvltdlx32.so")));
    testsupport::MessageCapture messages;
    run(1);
    for (const auto& [a, b] : {std::pair{1, 2}, {1, 3}, {2, 3}}) {
        EXPECT_EQ(matrix().direct(1, a, b), 1);
        EXPECT_EQ(matrix().relay(1, a, b), 0);
    }
    EXPECT_TRUE(messages.messages().empty());
    EXPECT_EQ(link().propagationFailure.count, 3);
    EXPECT_TRUE(radiolink::ReportPropagationFailure());
    EXPECT_EQ(messages.messages().size(), 1u);
}

// A new network resets the link pair: centre unit 1, mobile unit 2, net 1.
TEST_F(NetworkLinks, NewNetworkResetsTheLinkPair) {
    radiolink::ConnectLinkToNeighbours();
    link().linkPair = {5, 6, 3};
    network::NewNetwork(false);
    EXPECT_EQ(link().linkPair.CentreUnit, 1);
    EXPECT_EQ(link().linkPair.MobileUnit, 2);
    EXPECT_EQ(link().linkPair.Net, 1);
}

} // namespace
