// The main window's "Radio link" command (F2, toolbar) and the radio link
// window's place among the main window's tool windows.
#include "MainWindowFixture.h"

#include "link/LinkState.h"
#include "link/frmLink.h"
#include "network/NetworkModel.h"
#include "tests/support/TestSupport.h"

#include <QMenu>
#include <QMenuBar>

namespace {

class RadioLinkCommand : public MainWindowTest {
protected:
    // Messages of the link computation (no map, no library set up) are
    // answered and kept.
    testsupport::MessageCapture messages;

    void SetUp() override {
        MainWindowTest::SetUp();
        network::state() = network::NetworkState{};
        network::ReDimNetwork(2, 4, 2);
        for (int u : {1, 2}) network::state().membership(1, u) = network::kMemberBit;
        radiolink::state() = radiolink::LinkState{};
    }
    void TearDown() override {
        if (frmLink* link = frmLink::current()) link->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        MainWindowTest::TearDown();
        network::state() = network::NetworkState{};
        radiolink::state() = radiolink::LinkState{};
    }
};

TEST_F(RadioLinkCommand, OpensTheLinkWindowOnTheLinkPairOverTheMainWindow) {
    frmMain& w = make();
    QAction* command = item("mnuRadioLink");
    ASSERT_TRUE(command->isEnabled());
    EXPECT_EQ(command->shortcut(), QKeySequence(Qt::Key_F2));

    radiolink::state().linkPair = {2, 1, 1};
    command->trigger();
    frmLink* link = frmLink::current();
    ASSERT_NE(link, nullptr);
    EXPECT_TRUE(link->isVisible());
    EXPECT_EQ(link->parentWidget(), &w);
    EXPECT_EQ(link->TxUnit, 2);
    EXPECT_EQ(link->RxUnit, 1);

    // Opening a menu of the main window closes it.
    QMenu* file = w.menuBar()->actions().first()->menu();
    ASSERT_NE(file, nullptr);
    emit file->aboutToShow();
    EXPECT_EQ(frmLink::current(), nullptr);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    // The toolbar's "Radio link" button opens it again.
    clickButton(42);
    ASSERT_NE(frmLink::current(), nullptr);
    EXPECT_TRUE(frmLink::current()->isVisible());
}

} // namespace
