// Which windows have a button in the task bar, read as a task bar reads it
// (the _NET_WM_STATE of each window on the X server, through xprop), under
// openbox with a desktop panel along the foot of a 1024 x 768 screen.
//
// Every top-level window both programs open, found by walking them (every
// menu item, the windows other windows offer, the radio path viewer), and
// every box and toolkit dialog shown meanwhile: only the main window and
// the path viewer's window are listed, every other window is left out, as
// it opens and, for the windows that stay open without a dialog running,
// again after the main window was minimised and restored from the panel.
// The object editor's load remarks are owned by the editor and left out.
//
// After the main window is minimised and restored, the flight's animation
// window and the full-screen view of a picture stand in front of it again
// and have the keyboard: a key pressed then reaches them, not the main
// window under them.
//
// Each case runs this test program again under its own Xvfb; the inner run
// starts the manager and the panel and ends them on every path.
#include "tests/app/WalkedWorld.h"

#include "core/FrameMargins.h"
#include "core/UserMessages.h"
#include "link/frmLink.h"
#include "overlays/frmObject.h"
#include "pictures/frmFull.h"
#include "pictures/frmGrid.h"
#include "tests/core/ModalDriver.h"
#include "views/frmAnimate.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QPointer>
#include <QProcess>
#include <QRegularExpression>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include <map>
#include <set>

namespace {

constexpr const char* kInnerRunMarker = "VLT_TASKBAR_RUN";
constexpr int kScreenWidth_px = 1024;
constexpr int kScreenHeight_px = 768;
constexpr int kPanel_px = 40;
// How long the manager and the panel may take to do what is waited for
// before it counts as never done.
constexpr int kOutsideProgramDeadline_ms = 30000;

QString Output(const QString& program, const QStringList& args) {
    QByteArray out;
    testsupport::RunProgram(program, args, &out, 10000);
    return QString::fromLocal8Bit(out);
}

QString XId(const QWidget* w) { return QStringLiteral("0x") + QString::number(w->winId(), 16); }

// The window's state on the X server asks task bars to leave it out.
bool LeftOutOfTaskBar(const QWidget* w) {
    return Output(QStringLiteral("xprop"), {QStringLiteral("-id"), XId(w), QStringLiteral("_NET_WM_STATE")})
        .contains(QStringLiteral("_NET_WM_STATE_SKIP_TASKBAR"));
}

// The windows the manager stacks, bottom first.
std::vector<quint64> Stacking() {
    const QString out =
        Output(QStringLiteral("xprop"), {QStringLiteral("-root"), QStringLiteral("_NET_CLIENT_LIST_STACKING")});
    std::vector<quint64> ids;
    QRegularExpressionMatchIterator it = QRegularExpression(QStringLiteral("0x[0-9a-fA-F]+")).globalMatch(out);
    while (it.hasNext()) ids.push_back(it.next().captured(0).toULongLong(nullptr, 16));
    return ids;
}

// `upper` stands above `lower` in the manager's stack.
bool StandsAbove(const QWidget* upper, const QWidget* lower) {
    const std::vector<quint64> ids = Stacking();
    const auto at = [&ids](const QWidget* w) {
        return std::find(ids.begin(), ids.end(), quint64(w->winId())) - ids.begin();
    };
    return at(upper) < std::ptrdiff_t(ids.size()) && at(upper) > at(lower);
}

// A window of its own the manager frames (not a menu or tool-tip).
bool IsFramedTopLevel(const QWidget* w) {
    if (!w || !w->isWindow()) return false;
    switch (w->windowType()) {
    case Qt::Window:
    case Qt::Dialog:
    case Qt::Sheet:
    case Qt::Tool:
    case Qt::SplashScreen: return true;
    default: return false;
    }
}

class TaskBarUnderAManager : public WalkedWorld {
protected:
    void SetUp() override {
        if (qEnvironmentVariableIsSet(kInnerRunMarker)) startDesktop();
        if (HasFatalFailure()) return;
        WalkedWorld::SetUp();
    }
    void TearDown() override {
        WalkedWorld::TearDown();
        endDesktop();
    }
    ~TaskBarUnderAManager() override { endDesktop(); }

    // openbox first, then the panel, as a desktop starts them; both with a
    // home of their own.
    void startDesktop() {
        ASSERT_TRUE(desktopHome.isValid());
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("HOME"), desktopHome.path());
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), desktopHome.filePath(QStringLiteral("config")));
        manager.setProcessEnvironment(env);
        panel.setProcessEnvironment(env);
        manager.start(QStringLiteral("openbox"), {});
        ASSERT_TRUE(manager.waitForStarted()) << "openbox did not start";
        const bool claimed = QTest::qWaitFor(
            [&] {
                return manager.state() != QProcess::Running ||
                       Output(QStringLiteral("xprop"), {QStringLiteral("-root"), QStringLiteral("_NET_SUPPORTING_WM_CHECK")})
                           .contains(QStringLiteral("window id"));
            },
            kOutsideProgramDeadline_ms);
        ASSERT_EQ(manager.state(), QProcess::Running) << "openbox ended at once: "
                                                      << manager.readAllStandardError().toStdString();
        ASSERT_TRUE(claimed) << "openbox never claimed the screen";
        panel.start(QFileInfo::exists(QStringLiteral("/usr/bin/python3")) ? QStringLiteral("/usr/bin/python3")
                                                                          : QStringLiteral("python3"),
                    {testsupport::SourceDir() + QStringLiteral("/tests/support/dock_panel.py"),
                     QStringLiteral("--edge"), QStringLiteral("bottom"), QStringLiteral("--height"),
                     QString::number(kPanel_px)});
        ASSERT_TRUE(panel.waitForStarted()) << "the panel did not start";
        QByteArray said;
        while (!said.contains("ready") && panel.waitForReadyRead(kOutsideProgramDeadline_ms))
            said += panel.readAllStandardOutput();
        ASSERT_TRUE(said.contains("ready")) << "the panel did not map its window: "
                                            << panel.readAllStandardError().toStdString();
    }

    void endDesktop() {
        for (QProcess* p : {&panel, &manager}) {
            if (p->state() == QProcess::NotRunning) continue;
            p->kill();
            p->waitForFinished();
        }
    }

    // The programs' own windows with a button: the main window and the
    // path viewer's window.
    bool listed(const QWidget* w) const {
        return w == main || programwalk::FormClass(w) == QLatin1String("frmPath");
    }

    // The window, once shown on the screen, is listed in the task bar or
    // left out as it should be; a failure names it and `how` it came.
    // The manager may write a window's state a moment after it maps: a
    // window left out is waited for; a listed one is looked at once it
    // has stood a while.
    void expectMark(QWidget* window, const QString& how) {
        QPointer<QWidget> w(window);
        if (!IsFramedTopLevel(w)) return;
        static_cast<void>(QTest::qWaitFor(
            [&] { return !w || !w->isVisible() || (w->windowHandle() && w->windowHandle()->isExposed()); },
            kOutsideProgramDeadline_ms));
        if (!w || !w->isVisible() || w->isMinimized()) return;
        const bool out = !listed(w);
        const QString form = programwalk::FormClass(w);
        if (out) static_cast<void>(QTest::qWaitFor([&] { return !w || !w->isVisible() || LeftOutOfTaskBar(w); }, 5000));
        else QTest::qWait(200);
        if (!w || !w->isVisible()) return;
        ++checked;
        checkedForms.insert(form);
        const bool leftOut = LeftOutOfTaskBar(w);
        EXPECT_EQ(leftOut, out) << form.toStdString() << " (" << how.toStdString() << ") "
                                << (leftOut ? "is left out of the task bar" : "has a button in the task bar");
    }

    // Every framed window standing now.
    void expectEveryMark(const QString& how) {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->isVisible() && IsFramedTopLevel(w)) expectMark(w, how);
    }

    static void xdotool(const QStringList& args) {
        EXPECT_EQ(testsupport::RunProgram(QStringLiteral("xdotool"), args, nullptr, 10000), 0)
            << "xdotool " << args.join(u' ').toStdString();
    }

    // The main window minimised, then restored as a click on its button in
    // the panel restores it (the panel asks the manager to activate it).
    void minimiseAndRestore() {
        xdotool({QStringLiteral("windowminimize"), XId(main)});
        ASSERT_TRUE(QTest::qWaitFor([&] { return main->isMinimized(); }, kOutsideProgramDeadline_ms))
            << "the main window was not minimised";
        QTest::qWait(200);
        xdotool({QStringLiteral("windowactivate"), XId(main)});
        ASSERT_TRUE(QTest::qWaitFor([&] { return !main->isMinimized(); }, kOutsideProgramDeadline_ms))
            << "the main window was not restored";
        // The manager's and the program's answers to the restore.
        QTest::qWait(600);
    }

    // The window stands above the main window and has the keyboard.
    static bool inFrontWithTheKeys(QWidget* window, QWidget* main) {
        return window && window->isVisible() && QApplication::activeWindow() == window && StandsAbove(window, main);
    }

    QTemporaryDir desktopHome;
    QProcess manager;
    QProcess panel;
    int checked = 0;
    QSet<QString> checkedForms;
};

// Runs this test again under its own Xvfb with openbox and the panel.
void RunUnderX(const QString& workDir) {
    REQUIRE_TOOL(QStringLiteral("xvfb-run"));
    REQUIRE_TOOL(QStringLiteral("openbox"));
    REQUIRE_TOOL(QStringLiteral("xprop"));
    REQUIRE_TOOL(QStringLiteral("xdotool"));
    REQUIRE_TOOL(QStringLiteral("python3"));
    const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
    const QString self =
        QString::fromLatin1(info->test_suite_name()) + QLatin1Char('.') + QString::fromLatin1(info->name());
    const testsupport::XRunResult run = testsupport::RunSelfUnderXvfb(
        self, kInnerRunMarker, workDir, 900000,
        QStringLiteral("-screen 0 %1x%2x24").arg(kScreenWidth_px).arg(kScreenHeight_px));
    EXPECT_TRUE(run.ended) << "the run under X did not end in time\n" << run.output.toStdString();
    EXPECT_TRUE(run.passedOneTest()) << run.output.toStdString();
}

bool InnerRun() { return qEnvironmentVariableIsSet(kInnerRunMarker); }

// Every window both programs open: only the two programs' own windows have
// a button. A window that stays open by itself (no dialog running) is
// looked at again, with every window standing, after the main window was
// minimised and restored.
TEST_F(TaskBarUnderAManager, OnlyTheProgramsOwnWindowsHaveAButtonAfterARestoreToo) {
    if (!InnerRun()) return RunUnderX(work.path());
    expectMark(main, QStringLiteral("the program started"));
    int restores = 0;
    QSet<QString> visited;
    walkBothPrograms(
        [this, &visited](QWidget* w, const QString& how) {
            if (IsFramedTopLevel(w)) visited.insert(programwalk::FormClass(w));
            expectMark(w, how);
        },
        {},
        [this, &restores](QWidget* w, const QString& how) {
            if (!IsFramedTopLevel(w) || QApplication::activeModalWidget() || w == main) return;
            minimiseAndRestore();
            ++restores;
            expectEveryMark(how + QStringLiteral(", after the main window was minimised and restored"));
        });
    for (const QString& form : visited)
        EXPECT_TRUE(checkedForms.contains(form)) << form.toStdString() << " was never looked at on the screen";
    EXPECT_TRUE(checkedForms.contains(QStringLiteral("frmPath"))) << "the path viewer's window was never looked at";
    EXPECT_GT(restores, 0);
    EXPECT_GT(checked, 0);
    EXPECT_EQ(manager.state(), QProcess::Running) << "openbox ended during the walk";
}

// The object editor's remarks on a file it loaded come in a box it owns,
// with no button of its own; nor has the file dialog it was chosen in.
TEST_F(TaskBarUnderAManager, TheEditorsLoadRemarksAreOwnedByIt) {
    if (!InnerRun()) return RunUnderX(work.path());
    const QString labels = work.filePath(QStringLiteral("places.dat"));
    testsupport::WriteFile(labels, "Velatra Labels\r\nFF,45.50000,-73.50000,Town Hall,2,FF00,extra\r\n");
    ASSERT_TRUE(main->runCommand(QStringLiteral("mnuObject")));
    QPointer<frmObject> editor = frmObject::instance();
    ASSERT_NE(editor, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(editor));
    // The real box, not the test's answers.
    const MessageResponder answering = CurrentMessageResponder();
    SetMessageResponder({});
    QPointer<QWidget> owner;
    QString text;
    bool boxLeftOut = false, fileDialogLeftOut = false;
    // Chosen in the editor's file dialog, as the user does.
    testsupport::WhenModal<QFileDialog>([&](QFileDialog* d) {
        ASSERT_TRUE(QTest::qWaitForWindowExposed(d));
        fileDialogLeftOut = QTest::qWaitFor([d] { return LeftOutOfTaskBar(d); }, 5000);
        testsupport::AnswerFileDialog(d, labels, 5000);
    });
    testsupport::WhenModal<QMessageBox>([&](QMessageBox* box) {
        owner = box->parentWidget();
        text = box->text();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(box));
        boxLeftOut = QTest::qWaitFor([box] { return LeftOutOfTaskBar(box); }, 5000);
        box->accept();
    });
    editor->Load(QString());
    SetMessageResponder(answering);
    EXPECT_EQ(text.section(u'\n', 0, 0), QStringLiteral("places.dat was loaded with these remarks:"));
    EXPECT_EQ(owner.data(), editor.data()) << "the remarks are owned by "
                                           << (owner ? programwalk::FormClass(owner).toStdString() : "no window");
    EXPECT_TRUE(boxLeftOut) << "the remarks have a button in the task bar";
    EXPECT_TRUE(fileDialogLeftOut) << "the file dialog has a button in the task bar";
    if (editor) editor->close();
}

// A flight plays; the main window is minimised and restored: the animation
// window stands in front of it and has the keyboard: Escape, pressed as a
// user presses it, ends the flight and closes the window.
TEST_F(TaskBarUnderAManager, AfterARestoreTheFlightStandsInFrontWithTheKeys) {
    if (!InnerRun()) return RunUnderX(work.path());
    bool restored = false, inFront = false, closedByGuard = false;
    QTimer poll;
    poll.setInterval(50);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        frmAnimate* window = frmAnimate::current();
        if (!window || !window->isVisible() || !QTest::qWaitForWindowExposed(window)) return;
        poll.stop();
        minimiseAndRestore();
        restored = true;
        inFront = QTest::qWaitFor([&] { return inFrontWithTheKeys(frmAnimate::current(), main); }, 5000);
        xdotool({QStringLiteral("key"), QStringLiteral("Escape")});
    });
    QTimer guard;
    guard.setSingleShot(true);
    guard.setInterval(90000);
    QObject::connect(&guard, &QTimer::timeout, [&] {
        if (frmAnimate* window = frmAnimate::current(); window && window->isVisible()) {
            closedByGuard = true;
            window->close();
        }
    });
    poll.start();
    guard.start();
    ASSERT_TRUE(main->runCommand(QStringLiteral("mnuViewFlight")));
    // The command returns at once: the flight plays from the main loop, until
    // the checks above close its window (or the guard does).
    QTest::qWaitFor([&] {
        const frmAnimate* window = frmAnimate::current();
        return !poll.isActive() && !(window && window->isVisible());
    }, 120000);
    poll.stop();
    guard.stop();
    EXPECT_TRUE(restored) << "the flight's window never stood";
    EXPECT_TRUE(inFront) << "after the restore the animation window does not stand in front with the keyboard";
    EXPECT_FALSE(closedByGuard) << "Escape did not reach the animation window";
    EXPECT_EQ(manager.state(), QProcess::Running) << "openbox ended";
}

// The full-screen view of the map picture; the main window is minimised and
// restored: the view stands in front with the keyboard, and a key ends it
// rather than reaching the main window (an arrow key there moves the
// cursor and opens the elevation grid over the view).
TEST_F(TaskBarUnderAManager, AfterARestoreTheFullScreenViewStandsInFrontWithTheKeys) {
    if (!InnerRun()) return RunUnderX(work.path());
    ASSERT_TRUE(main->runCommand(QStringLiteral("mnuViewFull")));
    QPointer<pictures::frmFull> view;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* full = qobject_cast<pictures::frmFull*>(w); full && full->isVisible()) view = full;
    ASSERT_NE(view, nullptr) << "the full-screen view did not open";
    ASSERT_TRUE(QTest::qWaitForWindowExposed(view));
    ASSERT_TRUE(QTest::qWaitFor([&] { return inFrontWithTheKeys(view, main); }, 5000))
        << "the full-screen view did not open in front with the keyboard";
    minimiseAndRestore();
    ASSERT_NE(view, nullptr) << "the restore closed the full-screen view";
    EXPECT_TRUE(QTest::qWaitFor([&] { return inFrontWithTheKeys(view, main); }, 5000))
        << "after the restore the full-screen view does not stand in front with the keyboard";
    xdotool({QStringLiteral("key"), QStringLiteral("Down")});
    QTest::qWait(300);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_NE(view, nullptr) << "an arrow key closed the view";
    EXPECT_TRUE(view->isVisible());
    const terrain::frmGrid* grid = terrain::frmGrid::current();
    EXPECT_FALSE(grid && grid->isVisible()) << "the arrow key reached the main window: the elevation grid opened";
    xdotool({QStringLiteral("key"), QStringLiteral("x")});
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            return view.isNull();
        },
        5000))
        << "a key did not end the full-screen view";
    EXPECT_EQ(manager.state(), QProcess::Running) << "openbox ended";
}

// Every dialog the radio link window opens (the antenna viewer of each end,
// Export, the Observe options) and the networks window (Ctrl+N typed in the
// link window, a dialog of the main window), each closed with Escape: the
// keyboard is the link window's again, not the main window's under it nor
// that of the flight's animation window standing open beside it, and the
// next Page Up steps the link window's antenna height.
class DialogsOfTheLinkWindow : public TaskBarUnderAManager, public ::testing::WithParamInterface<bool> {
protected:
    void closeEachDialogAndStepTheHeight() {
        ASSERT_TRUE(main->runCommand(QStringLiteral("mnuRadioLink")));
        QPointer<frmLink> link = frmLink::current();
        ASSERT_NE(link, nullptr) << "the radio link window did not open";
        ASSERT_TRUE(QTest::qWaitForWindowExposed(link));
        QPointer<frmAnimate> flight;
        if (GetParam()) {
            // The flight plays from the main loop; its window stays open
            // after the last frame until it is closed.
            ASSERT_TRUE(main->runCommand(QStringLiteral("mnuViewFlight")));
            ASSERT_TRUE(QTest::qWaitFor([&] { return frmAnimate::current() && frmAnimate::current()->isVisible(); },
                                        kOutsideProgramDeadline_ms))
                << "the flight's window did not open";
            flight = frmAnimate::current();
            ASSERT_TRUE(QTest::qWaitForWindowExposed(flight));
        }
        const struct {
            const char* name;
            std::function<void()> open;
        } cases[] = {
            {"antenna viewer of the transmitter", [&] { link->Command2[0]->click(); }},
            {"antenna viewer of the receiver", [&] { link->Command2[1]->click(); }},
            {"Export", [&] { link->menu1.at(3)->trigger(); }},
            {"Observe options", [&] { link->menu21.at(13)->trigger(); }},
            {"networks window", [] { xdotool({QStringLiteral("key"), QStringLiteral("ctrl+n")}); }},
        };
        for (const auto& c : cases) {
            SCOPED_TRACE(c.name);
            ASSERT_NE(link, nullptr);
            if (!std::string_view(c.name).starts_with("networks") && !std::string_view(c.name).starts_with("antenna")) {
                const QAction* entry = std::string_view(c.name) == "Export" ? link->menu1.at(3) : link->menu21.at(13);
                if (!entry->isEnabled()) {
                    ADD_FAILURE() << "the entry is greyed";
                    continue;
                }
            }
            link->activateWindow();
            ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::activeWindow() == link; }, 5000))
                << "the radio link window never had the keyboard";
            bool dialogShown = false;
            QTimer poll;
            poll.setInterval(50);
            QObject::connect(&poll, &QTimer::timeout, [&] {
                QWidget* dialog = QApplication::activeModalWidget();
                if (!dialog || !QTest::qWaitForWindowExposed(dialog) ||
                    !QTest::qWaitFor([&] { return QApplication::activeWindow() == dialog; }, 5000))
                    return;
                poll.stop();
                dialogShown = true;
                xdotool({QStringLiteral("key"), QStringLiteral("Escape")});
            });
            QTimer guard;
            guard.setSingleShot(true);
            guard.setInterval(60000);
            QObject::connect(&guard, &QTimer::timeout, [] {
                if (QWidget* dialog = QApplication::activeModalWidget()) dialog->close();
            });
            poll.start();
            guard.start();
            c.open();
            // The dialog runs from the event loop: waited for until it came
            // and went.
            static_cast<void>(
                QTest::qWaitFor([&] { return dialogShown && !QApplication::activeModalWidget(); }, 60000));
            poll.stop();
            guard.stop();
            ASSERT_TRUE(dialogShown) << "the dialog never stood with the keyboard";
            ASSERT_NE(link, nullptr);
            EXPECT_TRUE(QTest::qWaitFor([&] { return QApplication::activeWindow() == link; }, 5000))
                << "after the dialog closed the keyboard is with "
                << (QApplication::activeWindow() ? programwalk::FormClass(QApplication::activeWindow()).toStdString()
                                                 : std::string("no window"));
            // Held a while: the manager's own choice does not come after.
            QTest::qWait(500);
            EXPECT_EQ(QApplication::activeWindow(), link.data());
            // Page Up, pressed as the user presses it, steps the height box
            // of the active end.
            const auto heights = [&] { return link->Text1[0]->text() + u'|' + link->Text1[1]->text(); };
            const QString before = heights();
            xdotool({QStringLiteral("key"), QStringLiteral("Prior")});
            EXPECT_TRUE(QTest::qWaitFor([&] { return link && heights() != before; }, 5000))
                << "Page Up did not reach the link window (the heights stay " << before.toStdString() << ")";
            if (GetParam()) {
                EXPECT_TRUE(flight && flight->isVisible()) << "a key closed the flight's window";
            }
        }
        if (flight) flight->close();
        EXPECT_EQ(manager.state(), QProcess::Running) << "openbox ended";
    }
};

TEST_P(DialogsOfTheLinkWindow, GiveTheKeysBackToIt) {
    if (!InnerRun()) return RunUnderX(work.path());
    closeEachDialogAndStepTheHeight();
}

INSTANTIATE_TEST_SUITE_P(, DialogsOfTheLinkWindow, ::testing::Bool(), [](const ::testing::TestParamInfo<bool>& p) {
    return std::string(p.param ? "WithTheFlightsWindowOpen" : "Alone");
});

} // namespace
