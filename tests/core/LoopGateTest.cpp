// The loop gate without windows: plain objects stand for windows, a nested
// QEventLoop for a dialog they run, and a queued call inside it for the
// minimise or menu click that asks to close them meanwhile.
#include "core/LoopGate.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QObject>
#include <QPointer>
#include <QThread>
#include <QTimer>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

// Runs `inside` from a nested loop that `owner` owns, then quits the loop;
// returns once the loop has returned, as a dialog's exec() does.
void runLoopOwnedBy(QObject* owner, const std::function<void()>& inside) {
    const OwnedLoop running(owner);
    QEventLoop loop;
    QTimer::singleShot(0, &loop, [&] {
        inside();
        loop.quit();
    });
    loop.exec();
}

// Lets queued calls run, as the event loop's next turn does, and the
// gate's poll look at the closes still held (bounded: a close held for
// good fails the checks after it).
void nextTurn() {
    for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
    QElapsedTimer waited;
    waited.start();
    while (AnyCloseHeld() && waited.elapsed() < 200) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(2);
    }
}

TEST(LoopGate, AWindowWithoutALoopClosesAtOnce) {
    QObject window;
    int closes = 0;
    EXPECT_TRUE(CloseWhenFree(&window, {}, [&] { ++closes; }));
    EXPECT_EQ(closes, 1);
    EXPECT_FALSE(CloseHeld(&window));
}

// The close asked inside the loop runs only after the loop has returned
// and the frame that ran it has finished its own work (the picked place
// applied), and it is judged then.
TEST(LoopGate, ACloseAskedDuringALoopWaitsForTheFrameAndIsJudgedThen) {
    const struct {
        const char* name;
        bool stillWantedThen;
        int closesExpected;
    } cases[] = {
        {"still minimised", true, 1},
        {"restored meanwhile", false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QObject window;
        std::vector<std::string> events;
        bool minimised = true;
        runLoopOwnedBy(&window, [&] {
            EXPECT_FALSE(CloseWhenFree(
                &window, [&] { return minimised; }, [&] { events.push_back("closed"); }));
            EXPECT_TRUE(CloseHeld(&window));
            EXPECT_EQ(LoopsRunningIn(&window), 1);
        });
        events.push_back("answer applied");
        minimised = c.stillWantedThen;
        EXPECT_EQ(events, std::vector<std::string>{"answer applied"});
        nextTurn();
        EXPECT_EQ(int(events.size()) - 1, c.closesExpected);
        if (c.closesExpected) {
            EXPECT_EQ(events.back(), "closed");
        }
        EXPECT_FALSE(CloseHeld(&window));
        EXPECT_EQ(LoopsRunningIn(&window), 0);
    }
}

// A message box owned by the city picker also keeps the window that owns
// the picker; the owner's own close waits for it.
TEST(LoopGate, ALoopOfAnOwnedWindowHoldsItsOwners) {
    QObject main;
    auto* tool = new QObject(&main);
    auto* picker = new QObject(tool);
    int closes = 0;
    runLoopOwnedBy(picker, [&] {
        EXPECT_EQ(LoopsRunningIn(picker), 1);
        EXPECT_EQ(LoopsRunningIn(tool), 1);
        EXPECT_EQ(LoopsRunningIn(&main), 1);
        EXPECT_FALSE(CloseWhenFree(tool, {}, [&] { ++closes; }));
    });
    EXPECT_EQ(closes, 0);
    nextTurn();
    EXPECT_EQ(closes, 1);
}

// A second dialog opened right after the first (the save dialog after the
// question that led to it) keeps the close held until it too has ended; so
// does a loop nested in another.
TEST(LoopGate, NestedAndFollowingLoopsKeepTheCloseHeld) {
    QObject window;
    int closes = 0;
    runLoopOwnedBy(&window, [&] {
        runLoopOwnedBy(&window, [&] { CloseWhenFree(&window, {}, [&] { ++closes; }); });
        EXPECT_EQ(LoopsRunningIn(&window), 1);
        nextTurn();
        EXPECT_EQ(closes, 0);
    });
    {
        const OwnedLoop second(&window);   // begun before the event loop turned
        nextTurn();
        EXPECT_EQ(closes, 0);
        EXPECT_TRUE(CloseHeld(&window));
    }
    nextTurn();
    EXPECT_EQ(closes, 1);
}

// Several closes held for one window run as one: the first still wanted.
TEST(LoopGate, SeveralHeldClosesRunAsOne) {
    QObject window;
    std::vector<std::string> closes;
    runLoopOwnedBy(&window, [&] {
        CloseWhenFree(&window, [] { return false; }, [&] { closes.push_back("by minimise"); });
        CloseWhenFree(&window, {}, [&] { closes.push_back("by menu"); });
        CloseWhenFree(&window, {}, [&] { closes.push_back("by menu again"); });
    });
    nextTurn();
    EXPECT_EQ(closes, std::vector<std::string>{"by menu"});
}

// A window gone before its held close runs is left alone, and a new object
// at its place starts without its marks.
TEST(LoopGate, AWindowDeletedMeanwhileIsNotClosedAgain) {
    auto window = std::make_unique<QObject>();
    int closes = 0;
    {
        const OwnedLoop running(window.get());
        CloseWhenFree(window.get(), {}, [&] { ++closes; });
        window.reset();
    }
    nextTurn();
    EXPECT_EQ(closes, 0);
    QObject later;
    EXPECT_EQ(LoopsRunningIn(&later), 0);
    EXPECT_FALSE(CloseHeld(&later));
}

// While a window's own close asks the user, a close asked meanwhile is that
// same close: it is not held to ask again once the user has answered.
TEST(LoopGate, ACloseAskedWhileTheWindowsOwnCloseAsksIsNotHeld) {
    QObject window;
    int closes = 0;
    {
        const OwnedLoop asking(&window, OwnedLoop::Kind::Closing);
        EXPECT_FALSE(CloseWhenFree(&window, {}, [&] { ++closes; }));
        EXPECT_FALSE(CloseHeld(&window));
    }
    nextTurn();
    EXPECT_EQ(closes, 0);
    // Its loops still hold closes of its owner.
    QObject owner;
    auto* editor = new QObject(&owner);
    {
        const OwnedLoop asking(editor, OwnedLoop::Kind::Closing);
        EXPECT_FALSE(CloseWhenFree(&owner, {}, [&] { ++closes; }));
        EXPECT_TRUE(CloseHeld(&owner));
    }
    nextTurn();
    EXPECT_EQ(closes, 1);
}

TEST(LoopGate, NoOwnerMarksNothing) {
    const OwnedLoop nothing(nullptr);
    int closes = 0;
    EXPECT_FALSE(CloseWhenFree(nullptr, {}, [&] { ++closes; }));
    EXPECT_EQ(closes, 0);
}

} // namespace
