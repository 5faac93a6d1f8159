// The gate knows of every nested loop by itself: a window whose close is
// asked inside a dialog's exec(), a message box, a menu's exec() or a
// task's yield, none of them marked by hand, stays until the program is
// back at its top (the main loop), and the close is judged again then.
#include "core/LoopGate.h"
#include "core/TaskControl.h"
#include "core/TaskControlForTests.h"
#include "core/WindowCloseGate.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QKeyEvent>
#include <QMenu>
#include <QMessageBox>
#include <QPointer>
#include <QThread>
#include <QTimer>
#include <QWidget>
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

// Lets the gate's poll run at the test's top, where the program's main
// loop would be, until no close is held (bounded: a close held for good
// fails the checks after it).
void runHeldCloses() {
    QElapsedTimer waited;
    waited.start();
    while (AnyCloseHeld() && waited.elapsed() < 10000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(2);
    }
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
}

// A loop of the program that the gate is told nothing of: it runs `inside`
// from within itself, is answered, and returns what was answered.
struct LoopKind {
    const char* name;
    std::function<std::string(QWidget* owner, const std::function<void()>& inside)> run;
};

const LoopKind kLoops[] = {
    {"a dialog's exec()",
     [](QWidget* owner, const std::function<void()>& inside) {
         QDialog dialog(owner);
         QTimer::singleShot(0, &dialog, [&] {
             inside();
             dialog.accept();
         });
         return std::string(dialog.exec() == QDialog::Accepted ? "accepted" : "rejected");
     }},
    {"a message box",
     [](QWidget* owner, const std::function<void()>& inside) {
         QMessageBox box(QMessageBox::Question, QStringLiteral("Gate"), QStringLiteral("Keep the changes?"),
                         QMessageBox::Yes | QMessageBox::No, owner);
         QTimer::singleShot(0, &box, [&] {
             inside();
             box.button(QMessageBox::Yes)->click();
         });
         return std::string(box.exec() == QMessageBox::Yes ? "yes" : "no");
     }},
    {"a menu's exec()",
     [](QWidget* owner, const std::function<void()>& inside) {
         QMenu menu(owner);
         QAction* pick = menu.addAction(QStringLiteral("Pick"));
         QTimer::singleShot(0, &menu, [&] {
             inside();
             menu.setActiveAction(pick);
             QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
             QCoreApplication::sendEvent(&menu, &enter);
         });
         QAction* chosen = menu.exec(QPoint(10, 10));
         return std::string(chosen == pick ? "picked" : "nothing");
     }},
    {"a task's yield",
     [](QWidget*, const std::function<void()>& inside) {
         SetTaskCodeForTests(Task::Draw2DMap);
         QTimer::singleShot(0, [&] { inside(); });
         JobYield(false);
         const bool running = TaskGoesOn();
         SetTaskCodeForTests(Task::None);
         return std::string(running ? "went on" : "stopped");
     }},
};

const std::string kAnswers[] = {"accepted", "yes", "picked", "went on"};

// The close asked inside waits for the loop and for the code after it (the
// answer applied), then is judged again: a tool window closes only if the
// main window is still minimised.
TEST(WindowCloseGate, ACloseAskedInsideAnyLoopWaitsForTheMainLoopAndIsJudgedThen) {
    for (std::size_t k = 0; k < std::size(kLoops); ++k) {
        for (const bool stillMinimised : {true, false}) {
            SCOPED_TRACE(std::string(kLoops[k].name) + (stillMinimised ? ", still minimised" : ", restored"));
            QWidget tool;
            tool.show();
            bool minimised = true;
            bool askedAtOnce = true;
            bool openInside = false;
            const std::string answer = kLoops[k].run(&tool, [&] {
                askedAtOnce = CloseWindowWhenFree(&tool, [&] { return minimised; });
                openInside = tool.isVisible();
                EXPECT_TRUE(CloseHeld(&tool));
                EXPECT_TRUE(WindowClosesWait());
            });
            EXPECT_EQ(answer, kAnswers[k]);
            EXPECT_FALSE(askedAtOnce);
            EXPECT_TRUE(openInside);
            EXPECT_TRUE(tool.isVisible());   // the code after the loop still has its window
            minimised = stillMinimised;
            runHeldCloses();
            EXPECT_FALSE(CloseHeld(&tool));
            EXPECT_EQ(tool.isVisible(), !stillMinimised);
        }
    }
}

// The radio link window's antenna viewer: a dialog of the window, run
// without marking, while the window (deleted on close) is asked to close.
// Nothing is freed under the dialog; the window goes once it has returned.
TEST(WindowCloseGate, AWindowDeletedOnCloseOutlivesTheDialogItOwns) {
    QPointer<QWidget> tool = new QWidget;
    tool->setAttribute(Qt::WA_DeleteOnClose);
    tool->show();
    for (const LoopKind& loop : kLoops) {
        SCOPED_TRACE(loop.name);
        if (!tool) break;
        loop.run(tool, [&] {
            CloseWindowWhenFree(tool);
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            QCoreApplication::processEvents();
            EXPECT_TRUE(tool);
        });
        EXPECT_TRUE(tool);
        if (&loop != &kLoops[std::size(kLoops) - 1]) {
            // Held again by the next loop begun at once.
            EXPECT_TRUE(CloseHeld(tool));
        }
    }
    runHeldCloses();
    EXPECT_FALSE(tool);
    delete tool.data();
}

// A close asked straight from the main loop is done at once; from a dialog
// run inside it, it waits.
TEST(WindowCloseGate, TheMainLoopsOwnLevelIsNotANestedLoop) {
    SetMainLoopLevel(1);
    QWidget tool;
    QWidget other;
    bool atOnce = false;
    QEventLoop mainLoop;
    QTimer::singleShot(0, &mainLoop, [&] {
        other.show();
        atOnce = CloseWindowWhenFree(&other);
        tool.show();
        QDialog dialog(&tool);
        QTimer::singleShot(0, &dialog, [&] {
            EXPECT_FALSE(CloseWindowWhenFree(&tool));
            dialog.accept();
        });
        dialog.exec();
        EXPECT_TRUE(tool.isVisible());
        EXPECT_TRUE(CloseHeld(&tool));
    });
    // The main loop ends once the held close has run in it (bounded).
    QTimer watch;
    QElapsedTimer waited;
    waited.start();
    QObject::connect(&watch, &QTimer::timeout, [&] {
        if (!AnyCloseHeld() || waited.elapsed() > 10000) mainLoop.quit();
    });
    watch.start(5);
    mainLoop.exec();
    SetMainLoopLevel(0);
    EXPECT_TRUE(atOnce);
    EXPECT_FALSE(other.isVisible());
    EXPECT_FALSE(CloseHeld(&tool));
    EXPECT_FALSE(tool.isVisible());
}

// Work that must close windows, asked under a loop (a command chosen while
// a flight's playback yields beneath it), waits for the main loop and then
// runs, every piece in the order asked; asked from the top it runs at once.
TEST(WindowCloseGate, WorkAskedUnderAnyLoopRunsInOrderOnceBackAtTheTop) {
    for (const LoopKind& loop : kLoops) {
        SCOPED_TRACE(loop.name);
        QWidget context;
        std::vector<int> ran;
        bool atOnce = true;
        loop.run(&context, [&] {
            atOnce = RunWhenFree(&context, [&] { ran.push_back(1); });
            RunWhenFree(&context, [&] { ran.push_back(2); });
            QCoreApplication::processEvents();
        });
        EXPECT_FALSE(atOnce);
        EXPECT_TRUE(ran.empty());
        QElapsedTimer waited;
        waited.start();
        while (ran.size() < 2 && waited.elapsed() < 10000) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
            QThread::msleep(2);
        }
        EXPECT_EQ(ran, (std::vector<int>{1, 2}));
    }
    // The work of a context gone meanwhile is dropped.
    bool ranForGone = false;
    {
        QWidget gone;
        kLoops[0].run(&gone, [&] { RunWhenFree(&gone, [&] { ranForGone = true; }); });
    }
    QElapsedTimer waited;
    waited.start();
    while (waited.elapsed() < 200) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    EXPECT_FALSE(ranForGone);
    QWidget top;
    bool ranAtTop = false;
    EXPECT_TRUE(RunWhenFree(&top, [&] { ranAtTop = true; }));
    EXPECT_TRUE(ranAtTop);
}

// The user closes a window (deleted on close) whose own code runs a loop
// beneath: a flight played from the radio link window, Alt+F4 on the link
// window. The window is hidden at once and freed once the loop is over,
// never under it.
TEST(WindowCloseGate, AWindowTheUserClosesUnderALoopIsFreedOnlyAfterIt) {
    KeepWindowsWhileLoopsRun();
    for (const LoopKind& loop : kLoops) {
        SCOPED_TRACE(loop.name);
        QPointer<QWidget> window = new QWidget;
        window->setAttribute(Qt::WA_DeleteOnClose);
        window->show();
        loop.run(nullptr, [&] {
            window->close();   // as its close button does
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            QCoreApplication::processEvents();
            ASSERT_TRUE(window);
            EXPECT_FALSE(window->isVisible());
        });
        ASSERT_TRUE(window) << "freed under the loop";
        QElapsedTimer waited;
        waited.start();
        while (window && waited.elapsed() < 10000) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            QThread::msleep(2);
        }
        EXPECT_FALSE(window) << "never freed";
        delete window.data();
    }
    // At the top a closed window goes as usual.
    QPointer<QWidget> window = new QWidget;
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->show();
    window->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(window);
    delete window.data();
}

// A caller that goes on only once a window is gone is told no while a loop
// runs, and nothing is held for it.
TEST(WindowCloseGate, CloseIfFreeRefusesUnderAnyLoopAndHoldsNothing) {
    QWidget tool;
    tool.show();
    bool closed = true;
    kLoops[0].run(nullptr, [&] { closed = CloseWindowIfFree(&tool); });
    EXPECT_FALSE(closed);
    EXPECT_FALSE(CloseHeld(&tool));
    EXPECT_TRUE(tool.isVisible());
    EXPECT_TRUE(CloseWindowIfFree(&tool));
    EXPECT_FALSE(tool.isVisible());
}

} // namespace
