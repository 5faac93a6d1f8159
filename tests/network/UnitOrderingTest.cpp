// Sorting and moving units: every table and every kept unit number follows
// the units.
#include "tests/network/NetworkTestSupport.h"

#include "coverage/CoverageState.h"
#include "link/LinkState.h"
#include "live/LivePositions.h"
#include "live/UnitRenumbering.h"
#include "network/NetworkFiles.h"
#include "network/UnitOrdering.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace network;

namespace {

class UnitOrdering : public networktest::FreshNetwork {
protected:
    void SetUp() override {
        FreshNetwork::SetUp();
        unitOrderHooks() = UnitOrderHooks{};
        radiolink::state() = radiolink::LinkState{};
        coverage::coverageState() = coverage::CoverageState{};
        live::settings() = live::LiveSettings{};
        live::ConnectUnitRenumbering();
    }
    void TearDown() override {
        unitOrderHooks() = UnitOrderHooks{};
        FreshNetwork::TearDown();
    }
    static void name(int unit, const char* text) { state().units[unit].name.set(QString::fromLatin1(text)); }
    static QStringList names() {
        QStringList out;
        for (int i = 1; i <= state().units.count(); ++i) out << state().units[i].name.trimmed();
        return out;
    }
};

TEST_F(UnitOrdering, SortPutsNamesInOrderIgnoringCaseAndBlanksLast) {
    ReDimNetwork(2, 3, 2);
    name(1, "b");
    name(2, "A");
    name(3, "");
    ArrangeUnits(kSortUnits);
    EXPECT_EQ(names(), (QStringList{"A", "b", ""}));
    EXPECT_TRUE(state().NetworkModified);
}

TEST_F(UnitOrdering, DefaultNamesSortByNumber) {
    ReDimNetwork(1, 12, 1);
    // Reverse the default names first, so that the sort has work to do.
    for (int i = 1; i <= 12; ++i) state().units[i].name.set(DefaultUnitName(13 - i));
    ArrangeUnits(kSortUnits);
    for (int i = 1; i <= 12; ++i) EXPECT_EQ(state().units[i].name.trimmed(), DefaultUnitName(i).trimmed()) << i;
}

TEST_F(UnitOrdering, ExchangeSortOrderOfEqualNamesIsThatOfItsExchanges) {
    ReDimNetwork(1, 3, 1);
    name(1, "b");
    name(2, "b");
    name(3, "a");
    state().units[1].elevation_m = 1;
    state().units[2].elevation_m = 2;
    ArrangeUnits(kSortUnits);
    // (1,3) exchanged, then the later "b" stays ahead of the earlier one.
    EXPECT_EQ(names(), (QStringList{"a", "b", "b"}));
    EXPECT_EQ(state().units[2].elevation_m, 2);
    EXPECT_EQ(state().units[3].elevation_m, 1);
}

TEST_F(UnitOrdering, MoveDownThreeTimesMovesTheCurrentUnitThreePlaces) {
    ReDimNetwork(1, 6, 1);
    name(2, "Mover");
    state().CurrentUnit = 2;
    for (int i = 0; i < 3; ++i) ArrangeUnits(kMoveUnitDown);
    EXPECT_EQ(state().CurrentUnit, 5);
    EXPECT_EQ(state().units[5].name.trimmed(), "Mover");
    EXPECT_EQ(state().units[2].name.trimmed(), DefaultUnitName(3).trimmed());
}

TEST_F(UnitOrdering, MovesPastTheEndsChangeNothing) {
    ReDimNetwork(1, 4, 1);
    state().CurrentUnit = 4;
    EXPECT_TRUE(ArrangeUnits(kMoveUnitDown).isIdentity());
    state().CurrentUnit = 1;
    EXPECT_TRUE(ArrangeUnits(kMoveUnitUp).isIdentity());
    EXPECT_TRUE(ArrangeUnits(7).isIdentity());
    EXPECT_FALSE(state().NetworkModified);
}

// Unit 7 moves to position 2 and unit 5 to position 4, as checked through
// a saved and re-read network file.
TEST_F(UnitOrdering, AimsMembershipsAndReferencesFollowTheUnitsThroughTheNetworkFile) {
    ReDimNetwork(4, 8, 3);
    NetworkState& s = state();
    const char* letters[] = {"", "h", "g", "f", "e", "b", "d", "a", "c"};
    for (int i = 1; i <= 8; ++i) name(i, letters[i]);
    // Unit 1 aims at unit 7 in net 2; unit 5 is a member of net 3.
    s.antennaAzimuth(2, 1) = kAimedAtUnit + 7;
    s.antennaAzimuth(2, 3) = 1234;
    s.membership(3, 5) = kMemberBit | 1;
    s.systemNumber(3, 5) = 3;
    s.antennaHeight_m(3, 5) = 12.5f;
    s.antennaElevation(3, 5) = -45;
    s.unitExtras[5].description = QStringLiteral("five");
    s.unitExtras[5].coverageAntennaAzimuth_deg = 55;
    s.CurrentUnit = 5;
    radiolink::state().linkPair = {7, 5, 3};
    radiolink::state().linkMatrix.reset(4, 8);
    // The direct entry of the pair (5, 7) lies below the diagonal, (7, 5).
    radiolink::state().linkMatrix(3, 7, 5) = 61;
    radiolink::state().linkMatrix(3, 5, 7) = 48;
    coverage::coverageState().CombinedMobile = 7;
    live::settings().GPSunit = 5;

    ArrangeUnits(kSortUnits);
    // a, b, c, d, e, f, g, h: former 7, 5, 8, 6, 4, 3, 2, 1.
    EXPECT_EQ(names(), (QStringList{"a", "b", "c", "d", "e", "f", "g", "h"}));
    EXPECT_EQ(s.CurrentUnit, 2);
    EXPECT_EQ(radiolink::state().linkPair.CentreUnit, 1);
    EXPECT_EQ(radiolink::state().linkPair.MobileUnit, 2);
    EXPECT_EQ(coverage::coverageState().CombinedMobile, 1);
    EXPECT_EQ(live::settings().GPSunit, 2);
    // The pair is now (2, 1): the direct entry sits at (2, 1), the relay at (1, 2).
    EXPECT_EQ(radiolink::state().linkMatrix.direct(3, 1, 2), 61);
    EXPECT_EQ(radiolink::state().linkMatrix.relay(3, 1, 2), 48);
    EXPECT_EQ(s.unitExtras[2].coverageAntennaAzimuth_deg, 55);

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("sorted.net"));
    ASSERT_TRUE(SaveNetwork(path));
    state() = NetworkState{};
    LoadNetwork(path);
    const NetworkState& r = state();
    ASSERT_EQ(r.units.count(), 8);
    // Former unit 1 ("h") is at 8 and still aims at former unit 7 ("a"), now 1.
    EXPECT_EQ(r.antennaAzimuth(2, 8), kAimedAtUnit + 1);
    EXPECT_EQ(r.antennaAzimuth(2, 6), 1234);   // former unit 3 ("f")
    EXPECT_EQ(r.membership(3, 2), kMemberBit | 1);
    EXPECT_EQ(r.systemNumber(3, 2), 3);
    EXPECT_FLOAT_EQ(r.antennaHeight_m(3, 2), 12.5f);
    EXPECT_EQ(r.antennaElevation(3, 2), -45);
    EXPECT_EQ(r.membership(3, 5), 0);
    EXPECT_EQ(r.unitExtras[2].description, QStringLiteral("five"));
}

TEST_F(UnitOrdering, MoveUpSwapsTheTwoUnitsAndTheirReferences) {
    ReDimNetwork(1, 3, 1);
    state().CurrentUnit = 3;
    radiolink::state().linkPair = {2, 3, 1};
    state().antennaAzimuth(1, 1) = kAimedAtUnit + 3;
    state().antennaAzimuth(1, 2) = kAimedAtUnit + 9;   // names no unit: kept
    ArrangeUnits(kMoveUnitUp);
    EXPECT_EQ(state().CurrentUnit, 2);
    EXPECT_EQ(radiolink::state().linkPair.CentreUnit, 3);
    EXPECT_EQ(radiolink::state().linkPair.MobileUnit, 2);
    EXPECT_EQ(state().antennaAzimuth(1, 1), kAimedAtUnit + 2);
    EXPECT_EQ(state().antennaAzimuth(1, 3), kAimedAtUnit + 9);
}

TEST_F(UnitOrdering, NumbersThatNameNoUnitStay) {
    ReDimNetwork(1, 3, 1);
    live::settings().GPSunit = 0;
    coverage::coverageState().CombinedMobile = 0;
    state().CurrentUnit = 1;
    ArrangeUnits(kMoveUnitDown);
    EXPECT_EQ(live::settings().GPSunit, 0);
    EXPECT_EQ(coverage::coverageState().CombinedMobile, 0);
}

} // namespace
