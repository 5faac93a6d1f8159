/*
 * Checks the network manager window and the growing of the network tables against a small known
 * network. The fixture fills the shared state with three nets' worth of size but only four
 * memberships, and the window is built afterwards because it takes its lists and current net from
 * that state. Tests then drive the real widgets by selecting rows, clicking buttons and typing
 * text, and read the result back from lists, titles, requested counts or the tables. Confirmation
 * answers come from MessageCapture and follow-up actions from the manager hooks, so nobody has to
 * answer a dialog. The last test calls the growth function directly, without a window.
 */
#include "core/UserMessages.h"
#include "network/NetworkManager.h"
#include "network/NetworkModel.h"
#include "network/frmManager.h"
#include "tests/network/NetworkTestSupport.h"
#include "tests/support/TestSupport.h"

#include <QDir>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <gtest/gtest.h>

using namespace network;
using testsupport::MessageCapture;

namespace {

// Keeps the hooks and the sample network the same for each window test. Net, unit and system
// numbers start at 1, while list rows start at 0, so number n sits in row n - 1 of List3.
class NetworkManagerWindow : public networktest::FreshNetwork {
protected:
    void SetUp() override {
        FreshNetwork::SetUp();
        // Starts from default hooks, so that a test sees only the callbacks it installs itself.
        managerHooks() = ManagerHooks{};
        ReDimNetwork(25, 50, 25);
        NetworkState& s = state();
        // Net 3: units 2 (system 4), 5 (system 4) and 9 (system 7).
        // Net 1: unit 2 (system 7). Unit 40 belongs to no net.
        auto member = [&s](int n, int u, int system) {
            // Both tables are indexed by net and unit, so one unit can use different systems in
            // different nets: unit 2 has system 4 in net 3 and system 7 in net 1.
            s.membership(n, u) = kMemberBit;
            s.systemNumber(n, u) = std::int16_t(system);
        };
        member(3, 2, 4);
        member(3, 5, 4);
        member(3, 9, 7);
        member(1, 2, 7);
        // Only unit 2 and system 7 get names; the other entries show their padded number, so the
        // expected texts cover both forms.
        s.units[2].name.set(QStringLiteral("Summit"));
        s.systems[7].name.set(QStringLiteral("Relay UHF"));
        // Must be set before a window is constructed, since the opening row is expected to follow
        // it.
        s.CurrentNet = 3;
    }
    void TearDown() override {
        // The hooks outlive a test, and one test installs a lambda that holds a reference to a
        // local counter. Resetting them here keeps that dangling reference from being called
        // later.
        managerHooks() = ManagerHooks{};
        FreshNetwork::TearDown();
    }

    static QStringList texts(const QListWidget* list) {
        QStringList t;
        for (int i = 0; i < list->count(); ++i) t << list->item(i)->text();
        return t;
    }
    // Returns the selected texts in row order, whatever order they were selected in.
    static QStringList selected(const QListWidget* list) {
        QStringList t;
        for (int i = 0; i < list->count(); ++i)
            if (list->item(i)->isSelected()) t << list->item(i)->text();
        return t;
    }
};

TEST_F(NetworkManagerWindow, OpensOnTheCurrentNetAndCrossHighlights) {
    frmManager w;
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Network manager"));
    // Net 3 is row 2.
    EXPECT_EQ(w.List3->currentRow(), 2);
    EXPECT_EQ(w.Frame3->title(), QStringLiteral("Associations of [Net  3]"));
    EXPECT_EQ(texts(w.List1), (QStringList{"Summit", "Unit    5", "Unit    9"}));
    EXPECT_EQ(texts(w.List2), (QStringList{"System   4", "Relay UHF"}));
    EXPECT_EQ(w.arrowMode(), 0);

    // One unit: exactly its system, arrow toward List2; a second: none.
    w.List1->item(2)->setSelected(true);
    EXPECT_EQ(selected(w.List2), QStringList{"Relay UHF"});
    EXPECT_EQ(w.arrowMode(), 1);
    // Selection adds up here: Summit joins Unit 9, and with two units selected neither system is
    // highlighted.
    w.List1->item(0)->setSelected(true);
    EXPECT_TRUE(selected(w.List2).isEmpty());
    EXPECT_EQ(w.arrowMode(), 0);
    // One system: every unit that uses it, arrow back.
    w.List1->clearSelection();
    w.List2->item(0)->setSelected(true);
    EXPECT_EQ(selected(w.List1), (QStringList{"Summit", "Unit    5"}));
    EXPECT_EQ(w.arrowMode(), 2);
}

TEST_F(NetworkManagerWindow, SortKindsListTheirAssociations) {
    frmManager w;
    w.Option1[1]->click();
    EXPECT_EQ(w.Frame2->title(), QStringLiteral("Unit"));
    EXPECT_EQ(w.Label1->text(), QStringLiteral("Network"));
    EXPECT_EQ(w.Label2->text(), QStringLiteral("System"));
    w.List3->setCurrentRow(1);   // unit 2
    EXPECT_EQ(texts(w.List1), (QStringList{"Net  1", "Net  3"}));
    // Systems are listed by number, not by net: net 1 uses system 7 and net 3 uses system 4, yet
    // System 4 comes first.
    EXPECT_EQ(texts(w.List2), (QStringList{"System   4", "Relay UHF"}));
    w.List3->setCurrentRow(39);   // unit 40: in no net
    EXPECT_TRUE(texts(w.List1).isEmpty());
    EXPECT_TRUE(texts(w.List2).isEmpty());

    w.Option1[2]->click();
    EXPECT_EQ(w.Label1->text(), QStringLiteral("Unit"));
    EXPECT_EQ(w.Label2->text(), QStringLiteral("Network"));
    w.List3->setCurrentRow(6);   // system 7: unit 2 in net 1, unit 9 in net 3
    EXPECT_EQ(texts(w.List1), (QStringList{"Summit", "Unit    9"}));
    EXPECT_EQ(texts(w.List2), (QStringList{"Net  1", "Net  3"}));
    w.List2->item(1)->setSelected(true);
    // Unit 2 also belongs to net 3 but uses system 4 there, so net 3 with system 7 leaves just
    // Unit 9.
    EXPECT_EQ(selected(w.List1), QStringList{"Unit    9"});
    w.List3->setCurrentRow(0);   // system 1: no member uses it
    EXPECT_TRUE(texts(w.List1).isEmpty());

    // The item chosen for a kind comes back with the kind.
    w.Option1[0]->click();
    w.List3->setCurrentRow(2);
    // The unit kind was left on row 39, which does not exist among 25 nets, so each kind needs its
    // own remembered row.
    w.Option1[1]->click();
    w.Option1[0]->click();
    EXPECT_EQ(w.List3->currentRow(), 2);
}

TEST_F(NetworkManagerWindow, SizeBoxesClampToTheirLimits) {
    // Starting at 40 nets puts the current size just under the limit of 50, so both ends can be
    // reached: 30 is raised to 40 and 80 is lowered to 50.
    ReDimNetwork(40, 50, 25);
    frmManager w;
    const struct {
        QLineEdit* box;
        const char* typed;
        int* requested;
        int expected;
        bool apply;
    } cases[] = {
        {w.Text1, "30", &w.RequestedNetCount, 40, false}, {w.Text1, "80", &w.RequestedNetCount, 50, true},
        {w.Text1, "40", &w.RequestedNetCount, 40, false}, {w.Text2, "60", &w.RequestedUnitCount, 60, true},
        {w.Text2, "61.5", &w.RequestedUnitCount, 60, true},   // a count is whole: refused, 60 stays
        {w.Text2, "62", &w.RequestedUnitCount, 62, true}, {w.Text2, "50", &w.RequestedUnitCount, 50, false},
        {w.Text3, "abc", &w.RequestedSystemCount, 25, false},
    };
    // The cases share one window and depend on their order. A refused 61.5 keeps the 60 from the
    // entry before it, and the button is off only when all three requested counts equal the
    // current sizes.
    for (const auto& c : cases) {
        c.box->setText(QLatin1String(c.typed));
        EXPECT_EQ(*c.requested, c.expected) << c.typed;
        EXPECT_EQ(w.Command1->isEnabled(), c.apply) << c.typed;
    }
    ReDimNetwork(60, 50, 25);   // more nets than the limit: every entry gives 60
    frmManager many;
    many.Text1->setText(QStringLiteral("10"));
    EXPECT_EQ(many.RequestedNetCount, 60);
    many.Text1->setText(QStringLiteral("55"));
    EXPECT_EQ(many.RequestedNetCount, 60);
}

TEST_F(NetworkManagerWindow, ApplyGrowsKeepingEveryEntryAtItsIndex) {
    NetworkState& s = state();
    // Marks the last unit and system and some member pairs with distinct values, so an entry lost
    // or moved to another index shows up in the comparison.
    s.units[50].latitude_deg = 12.5f;
    s.unitExtras[50].description = QStringLiteral("last");
    s.systemExtras[25].antennaType = QStringLiteral("Yagi.ant");
    s.additionalLossPercent[25] = 33;
    s.antennaAzimuth(3, 9) = 455;
    s.antennaHeight_m(3, 5) = 7.5f;
    // Cleared so that the later check proves applying the new size sets it.
    s.NetworkModified = false;
    // Copies just the tables part of the state, as the reference for the comparisons below.
    const NetworkTables before = s;

    frmManager w;
    w.Text2->setText(QStringLiteral("60"));
    ASSERT_TRUE(w.Command1->isEnabled());
    {
        MessageCapture no(MsgResult::No);
        w.Command1->click();
        // Stops the test here on failure, because the next line reads the first message.
        ASSERT_EQ(no.messages().size(), 1u);
        EXPECT_EQ(no.messages()[0].text, QStringLiteral("This will destroy all pictures - Continue?"));
    }
    EXPECT_TRUE(static_cast<const NetworkTables&>(s) == before);

    // Cancel in the offer to save changes nothing either.
    managerHooks().saveBeforeClosingPictures = [] { return false; };
    {
        MessageCapture yes(MsgResult::Yes);
        w.Command1->click();
    }
    EXPECT_EQ(s.units.count(), 50);

    int closed = 0;
    managerHooks().saveBeforeClosingPictures = [] { return true; };
    managerHooks().closeIndexWindowsAndPictures = [&closed] { ++closed; };
    {
        MessageCapture yes(MsgResult::Yes);
        w.Command1->click();
    }
    // The counter was installed after the two abandoned attempts, so it counts the closing done by
    // the successful one alone.
    EXPECT_EQ(closed, 1);
    EXPECT_EQ(s.nets.count(), 25);
    EXPECT_EQ(s.units.count(), 60);
    EXPECT_EQ(s.systems.count(), 25);
    EXPECT_TRUE(s.NetworkModified);
    // Runs over the old sizes only; entries 51 to 60 have no earlier value to compare with.
    for (int u = 1; u <= 50; ++u) {
        EXPECT_EQ(s.units[u], before.units[u]) << u;
        EXPECT_EQ(s.unitExtras[u], before.unitExtras[u]) << u;
        for (int n = 1; n <= 25; ++n) {
            EXPECT_EQ(s.membership(n, u), before.membership(n, u));
            EXPECT_EQ(s.systemNumber(n, u), before.systemNumber(n, u));
            EXPECT_EQ(s.antennaHeight_m(n, u), before.antennaHeight_m(n, u));
            EXPECT_EQ(s.antennaAzimuth(n, u), before.antennaAzimuth(n, u));
            EXPECT_EQ(s.antennaElevation(n, u), before.antennaElevation(n, u));
        }
    }
    for (int i = 1; i <= 25; ++i) {
        EXPECT_EQ(s.systems[i], before.systems[i]);
        EXPECT_EQ(s.systemExtras[i], before.systemExtras[i]);
        EXPECT_EQ(s.nets[i], before.nets[i]);
        EXPECT_EQ(s.additionalLossPercent[i], before.additionalLossPercent[i]);
    }
    EXPECT_EQ(s.units[51].name.trimmed(), DefaultUnitName(51).trimmed());
    EXPECT_EQ(s.units[60].name.trimmed(), QStringLiteral("Unit   60"));
    // A new unit starts with system number 1.
    EXPECT_EQ(s.systemNumber(7, 60), 1);
    // The lists show the current kind again, the boxes the new sizes.
    EXPECT_EQ(w.Text2->text(), QStringLiteral("60"));
    EXPECT_FALSE(w.Command1->isEnabled());
    EXPECT_EQ(w.List3->count(), 25);

    // Saves a picture of the window only when the environment variable names a folder; ordinary
    // runs skip this.
    if (const QByteArray shots = qgetenv("VLT_SCREENSHOT_DIR"); !shots.isEmpty()) {
        w.resize(900, 480);
        w.show();
        w.List1->item(0)->setSelected(true);
        QDir().mkpath(QString::fromLocal8Bit(shots));
        EXPECT_TRUE(w.grab().save(QDir(QString::fromLocal8Bit(shots)).filePath(QStringLiteral("frmManager.png"))));
    }
}

// A call must enlarge at least one size and shrink none. Equal sizes are refused, as are 24 nets
// even though units would grow to 60, and 51 nets exceed the limit of 50. A refused call leaves
// the tables untouched.
TEST(NetworkGrowth, RefusesShrinkingAndLimits) {
    NetworkTables t;
    ReDimNetwork(t, 25, 50, 25);
    const NetworkTables before = t;
    EXPECT_FALSE(GrowNetworkTables(t, 25, 50, 25));
    EXPECT_FALSE(GrowNetworkTables(t, 24, 60, 25));
    EXPECT_FALSE(GrowNetworkTables(t, 51, 50, 25));
    EXPECT_TRUE(t == before);
    EXPECT_TRUE(GrowNetworkTables(t, 50, 2000, 2000));
    EXPECT_EQ(t.membership.nets(), 50);
}

} // namespace
