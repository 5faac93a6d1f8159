// The network's revision moves itself: every table written moves it, and
// nothing else does (a reader that took a writable entry, the unit being
// edited, a value that is no number); the watchers are told once the
// program is back in its loop. Units keep their identity through the edits
// that move or empty them.
#include "tests/network/NetworkTestSupport.h"

#include "network/NetworkRevision.h"
#include "network/UnitEdits.h"
#include "network/UnitOrdering.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <map>
#include <set>

using namespace network;

namespace {

class NetworkRevisionTest : public networktest::FreshNetwork {
protected:
    void SetUp() override {
        FreshNetwork::SetUp();
        ReDimNetwork(3, 6, 3);
        unitOrderHooks() = UnitOrderHooks{};
    }
};

TEST_F(NetworkRevisionTest, EveryTableWrittenMovesItAndAReadMovesNothing) {
    NetworkState& s = state();
    const struct {
        const char* name;
        std::function<void()> write;
    } writes[] = {
        {"a unit's position", [&s] { s.units[2].longitude_deg = 7.5f; }},
        {"a unit's name", [&s] { s.units[2].name.set(QStringLiteral("Mast")); }},
        {"a unit through at()", [&s] { s.units.at(3)->elevation_m = 12; }},
        {"a system's power", [&s] { s.systems[1].txPower_W = 50; }},
        {"a net's frequency", [&s] { s.nets[2].maxFrequency_MHz = 150; }},
        {"a membership", [&s] { s.membership(1, 4) = kMemberBit; }},
        {"a system of a member", [&s] { s.systemNumber(1, 4) = 2; }},
        {"an antenna height", [&s] { s.antennaHeight_m(2, 5) = 30; }},
        {"an antenna azimuth", [&s] { s.antennaAzimuth(2, 5) = 900; }},
        {"an antenna elevation", [&s] { *s.antennaElevation.at(2, 5) = 15; }},
        {"a unit's description", [&s] { s.unitExtras[1].description = QStringLiteral("roof"); }},
        {"a system's antenna", [&s] { s.systemExtras[2].antennaType = QStringLiteral("yagi.ant"); }},
        {"a net's additional loss", [&s] { s.additionalLossPercent[1] = 40; }},
        {"the style", [&s] { s.style.propagationMode = 2; }},
        {"a table replaced whole", [&s] { s.units = Table<UnitRecord>(6); }},
        {"the network made anew", [] { ReDimNetwork(3, 6, 3); }},
        {"a sort", [&s] {
             s.units[1].name.set(QStringLiteral("Zulu"));
             ArrangeUnits(kSortUnits);
         }},
        {"a unit cleared", [&s] { ClearUnit(s, 3); }},
    };
    for (const auto& w : writes) {
        SCOPED_TRACE(w.name);
        const std::uint64_t before = NetworkRevision();
        EXPECT_EQ(NetworkRevision(), before) << "a second reading";
        w.write();
        const std::uint64_t after = NetworkRevision();
        EXPECT_GT(after, before);
        EXPECT_EQ(NetworkRevision(), after) << "it moves once per change";
    }

    // Reading through writable entries, choosing the unit being edited and
    // writing a value back as it was move nothing.
    const std::uint64_t before = NetworkRevision();
    float sum = 0;
    for (int u = 1; u <= s.units.count(); ++u) sum += s.units[u].latitude_deg + s.antennaHeight_m(1, u);
    EXPECT_EQ(sum, 0);
    s.CurrentUnit = 4;
    s.nets[1].minFrequency_MHz = s.nets[1].minFrequency_MHz;
    EXPECT_EQ(NetworkRevision(), before);
}

// A file may hold a value that is no number: it equals itself, or every
// look would find the network changed and an open link window would compute
// its link over and over.
TEST_F(NetworkRevisionTest, AValueThatIsNoNumberStaysTheSame) {
    state().nets[1].permittivity = std::numeric_limits<float>::quiet_NaN();
    state().additionalLossPercent[2] = std::nan("");
    const std::uint64_t seen = NetworkRevision();
    EXPECT_EQ(NetworkRevision(), seen);
    state().nets[1].permittivity = 15;
    EXPECT_GT(NetworkRevision(), seen);
}

TEST_F(NetworkRevisionTest, WatchersAreToldOncePerTurnOfTheLoopAfterAWrite) {
    int told = 0;
    const int handle = WatchNetworkTables([&told] {
        ++told;
        NetworkRevision();
    });
    QCoreApplication::processEvents();
    told = 0;
    state().units[1].latitude_deg = 45;
    state().units[2].latitude_deg = 46;
    state().membership(1, 2) = kMemberBit;
    EXPECT_EQ(told, 0) << "not from inside the writer";
    QCoreApplication::processEvents();
    EXPECT_EQ(told, 1);
    QCoreApplication::processEvents();
    EXPECT_EQ(told, 1) << "nothing written since";
    state().systems[1].lineLoss_dB = 2;
    QCoreApplication::processEvents();
    EXPECT_EQ(told, 2);
    StopWatchingNetworkTables(handle);
    state().systems[1].lineLoss_dB = 3;
    QCoreApplication::processEvents();
    EXPECT_EQ(told, 2);
}

// A unit is itself through the edits that move it or empty it; equal
// contents are equal whatever their units.
TEST_F(NetworkRevisionTest, UnitsKeepTheirIdentityThroughSortMoveClearAndUndo) {
    NetworkState& s = state();
    std::set<UnitId> ids;
    for (int u = 0; u <= s.units.count(); ++u) ids.insert(s.unitExtras[u].id);
    EXPECT_EQ(ids.size(), std::size_t(s.units.count()) + 1);
    EXPECT_EQ(ids.count(0), 0u);

    const char* names[] = {"", "Foxtrot", "Alpha", "", "Echo", "Bravo", "Delta"};
    std::map<QString, UnitId> idOf;
    for (int u = 1; u <= 6; ++u) {
        s.units[u].name.set(QString::fromLatin1(names[u]));
        if (*names[u]) idOf[QString::fromLatin1(names[u])] = s.unitExtras[u].id;
    }
    ArrangeUnits(kSortUnits);
    for (int u = 1; u <= 6; ++u)
        if (const QString name = s.units[u].name.trimmed(); !name.isEmpty()) {
            EXPECT_EQ(s.unitExtras[u].id, idOf[name]) << u;
        }
    s.CurrentUnit = 2;
    const UnitId moved = s.unitExtras[2].id;
    ArrangeUnits(kMoveUnitDown);
    EXPECT_EQ(s.unitExtras[3].id, moved);

    const UnitSnapshot snapshot = TakeUnitSnapshot(s, 3);
    ClearUnit(s, 3);
    EXPECT_EQ(s.unitExtras[3].id, moved);
    ASSERT_TRUE(RestoreUnitSnapshot(s, snapshot));
    EXPECT_EQ(s.unitExtras[3].id, moved);

    UnitExtra other = s.unitExtras[3];
    other.id = NewUnitId();
    EXPECT_EQ(other, s.unitExtras[3]);
}

} // namespace
