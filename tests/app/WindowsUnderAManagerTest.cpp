// The windows a user opens first, opened again and again under real window
// managers, which frame each window a moment after it maps and report the
// part of the screen a desktop panel leaves free: openbox with a 40 px panel
// along the foot of a 1024 x 600 screen (a free area of 1024 x 560), along
// its top, or a 60 px panel on its left, and twm on the same screen. The
// main window, the radio link window, the elevation grid window (before
// and after it gives way to the link window), Map properties and Networks
// properties each lie whole, title bar included, on the free area every
// time they open. The windows that keep their place (the radio link window,
// the channel monitor, the flight's animation window) are moved, closed and
// opened again five times: each opens where its frame was, with no drift.
// The animation window, the object editor and Map properties ask task bars,
// at every showing, to leave them out; the main window does not. The object
// editor opens in the middle of the free area, frame and all, and stays
// there, its size unchanged, while files are loaded into it.
//
// A screen made smaller while the program runs (1920 x 1080 to 1024 x 600
// through RandR, as a user picking another resolution does) brings the
// windows that no longer fit onto the new screen.
//
// Each case runs this test program again under its own Xvfb (xvfb-run on a
// display number of its own); the inner run starts the manager and the
// panel and ends them on every path, and the outer run ends the whole
// process group whatever happens. Where each frame lies is read twice: from
// Qt (QWidget::frameGeometry on the xcb platform, with the border the
// manager draws round it) and from the X server
// itself (xwininfo on the top-level window the manager put the client in),
// and the free area from the root window's _NET_WORKAREA.
#include "tests/app/SyntheticWorld.h"

#include "coordinates/CoordinateState.h"
#include "core/FrameMargins.h"
#include "link/frmLink.h"
#include "live/frmDebug.h"
#include "network/frmNet.h"
#include "overlays/frmObject.h"
#include "pictures/CursorReadout.h"
#include "pictures/frmGrid.h"
#include "terrain/frmMapPro.h"
#include "views/frmAnimate.h"

#include <QFileInfo>
#include <QListWidget>
#include <QPointer>
#include <QProcess>
#include <QRegularExpression>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <functional>
#include <optional>

using namespace syntheticworld;

namespace {

constexpr const char* kInnerRunMarker = "VLT_WM_WALK_RUN";
constexpr const char* kManagerVariable = "VLT_WM_WALK_MANAGER";
constexpr int kScreenWidth_px = 1024;
constexpr int kScreenHeight_px = 600;
// How often each window is opened.
constexpr int kOpenings = 4;
// How often a window with a kept place is closed and opened again.
constexpr int kKeptPlaceOpenings = 5;
// How long the manager and the panel may take to do what is waited for
// before it counts as never done.
constexpr int kOutsideProgramDeadline_ms = 60000;

enum class Edge { None, Bottom, Top, Left };

struct ManagerCase {
    const char* name;      // the test's own name
    const char* manager;   // the program
    Edge panel;            // where a desktop panel stands, if one does
    int panel_px;          // its thickness
    int screenWidth_px = kScreenWidth_px;
    int screenHeight_px = kScreenHeight_px;
};

const ManagerCase kManagers[] = {
    {"OpenboxWithAPanel", "openbox", Edge::Bottom, 40},
    {"OpenboxWithAPanelAtTheTop", "openbox", Edge::Top, 40},
    {"OpenboxWithAPanelOnTheLeft", "openbox", Edge::Left, 60},
    {"Twm", "twm", Edge::None, 0},
};

// The screen the program starts on before it is made smaller.
const ManagerCase kShrinkingScreens[] = {
    {"OpenboxWithAPanel", "openbox", Edge::Bottom, 40, 1920, 1080},
};
constexpr int kSmallerWidth_px = 1024;
constexpr int kSmallerHeight_px = 600;

const char* EdgeName(Edge edge) {
    switch (edge) {
    case Edge::Top: return "top";
    case Edge::Left: return "left";
    default: return "bottom";
    }
}

// The part of a screen a panel leaves free.
QRect FreeArea(const QSize& screen, Edge edge, int panel_px) {
    const QRect whole(QPoint(0, 0), screen);
    switch (edge) {
    case Edge::Bottom: return whole.adjusted(0, 0, 0, -panel_px);
    case Edge::Top: return whole.adjusted(0, panel_px, 0, 0);
    case Edge::Left: return whole.adjusted(panel_px, 0, 0, 0);
    case Edge::None: break;
    }
    return whole;
}

// The output of a program run to its end (empty when it could not run).
QString Output(const QString& program, const QStringList& args) {
    QByteArray out;
    testsupport::RunProgram(program, args, &out, 10000);
    return QString::fromLocal8Bit(out);
}

// The first number after `label` in xwininfo's output.
std::optional<int> Field(const QString& text, const QString& label) {
    const QRegularExpression re(QRegularExpression::escape(label) + QStringLiteral("\\s*(-?\\d+)"));
    const QRegularExpressionMatch m = re.match(text);
    if (!m.hasMatch()) return std::nullopt;
    return m.captured(1).toInt();
}

// The window id after `label` ("Parent window id: 0x2a00005 ...").
QString WindowId(const QString& text, const QString& label) {
    const QRegularExpression re(QRegularExpression::escape(label) + QStringLiteral("\\s*(0x[0-9a-fA-F]+)"));
    return re.match(text).captured(1);
}

// The whole frame of a client window as the X server has it: the
// top-level window it was put in by the manager (the ancestor just below
// the root), borders included. Null when it cannot be read.
QRect XFrameOf(WId client) {
    QString id = QStringLiteral("0x") + QString::number(client, 16);
    for (int depth = 0; depth < 8; ++depth) {
        const QString tree = Output(QStringLiteral("xwininfo"), {QStringLiteral("-tree"), QStringLiteral("-id"), id});
        const QString root = WindowId(tree, QStringLiteral("Root window id:"));
        const QString parent = WindowId(tree, QStringLiteral("Parent window id:"));
        if (root.isEmpty() || parent.isEmpty()) return {};
        if (parent.toULongLong(nullptr, 16) == root.toULongLong(nullptr, 16)) break;
        id = parent;
    }
    const QString info = Output(QStringLiteral("xwininfo"), {QStringLiteral("-id"), id});
    const auto x = Field(info, QStringLiteral("Absolute upper-left X:"));
    const auto y = Field(info, QStringLiteral("Absolute upper-left Y:"));
    const auto w = Field(info, QStringLiteral("Width:"));
    const auto h = Field(info, QStringLiteral("Height:"));
    const auto b = Field(info, QStringLiteral("Border width:"));
    if (!x || !y || !w || !h || !b) return {};
    // xwininfo's absolute corner is that of the border's outside; its width
    // and height are those inside the border.
    return QRect(*x, *y, *w + 2 * *b, *h + 2 * *b);
}

// The free area the manager reports on the root window (_NET_WORKAREA), or
// the whole screen from a manager that reports none.
QRect XWorkArea() {
    const QString out = Output(QStringLiteral("xprop"), {QStringLiteral("-root"), QStringLiteral("_NET_WORKAREA")});
    const QRegularExpressionMatch m =
        QRegularExpression(QStringLiteral("=\\s*(\\d+),\\s*(\\d+),\\s*(\\d+),\\s*(\\d+)")).match(out);
    if (!m.hasMatch()) return QRect(QPoint(0, 0), QGuiApplication::primaryScreen()->size());
    return QRect(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt(), m.captured(4).toInt());
}

QString Describe(const QRect& r) {
    return QStringLiteral("%1, %2 (%3 x %4)").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
}

class WindowsUnderAManager : public SyntheticWorld, public ::testing::WithParamInterface<ManagerCase> {
protected:
    // The program is started by the test itself (startWorld), after the
    // desktop is up.
    void SetUp() override {
        SyntheticWorld::SetUp();
        if (qEnvironmentVariableIsSet(kInnerRunMarker)) startDesktop();
    }
    void TearDown() override {
        SyntheticWorld::TearDown();
        endDesktop();
    }
    ~WindowsUnderAManager() override { endDesktop(); }

    // The manager first, then the panel, as a desktop starts them; both
    // with a home of their own (no user's configuration is read).
    void startDesktop() {
        ASSERT_TRUE(desktopHome.isValid());
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("HOME"), desktopHome.path());
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), desktopHome.filePath(QStringLiteral("config")));
        manager.setProcessEnvironment(env);
        panel.setProcessEnvironment(env);
        const QString program = qEnvironmentVariable(kManagerVariable);
        QStringList args;
        if (program == QLatin1String("twm")) {
            // Placed where the program asks, without an outline to drag.
            const QString config = desktopHome.filePath(QStringLiteral("twmrc"));
            // Dialogs get a title bar to be dragged by, as a twm user sets it.
            testsupport::WriteFile(config, "RandomPlacement\nUsePPosition \"on\"\nDecorateTransients\n");
            args << QStringLiteral("-f") << config;
        }
        manager.start(program, args);
        ASSERT_TRUE(manager.waitForStarted()) << program.toStdString() << " did not start";
        // openbox runs once it has claimed the screen (EWMH's check window);
        // twm claims nothing that can be read and is given a moment. A
        // loaded machine can take many seconds to start either: the waits
        // end on what they wait for, their deadlines only on a fault.
        if (program == QLatin1String("twm")) QTest::qWait(500);
        else
            QTest::qWaitFor([&] { return manager.state() != QProcess::Running || claimedTheScreen(); },
                            kOutsideProgramDeadline_ms);
        ASSERT_EQ(manager.state(), QProcess::Running)
            << program.toStdString() << " ended at once: " << manager.readAllStandardError().toStdString();
        const ManagerCase& c = GetParam();
        if (c.panel != Edge::None) {
            panel.start(Python(), {testsupport::SourceDir() + QStringLiteral("/tests/support/dock_panel.py"),
                                   QStringLiteral("--edge"), QString::fromLatin1(EdgeName(c.panel)),
                                   QStringLiteral("--height"), QString::number(c.panel_px)});
            ASSERT_TRUE(panel.waitForStarted()) << "the panel did not start";
            QByteArray said;
            while (!said.contains("ready") && panel.waitForReadyRead(kOutsideProgramDeadline_ms))
                said += panel.readAllStandardOutput();
            ASSERT_TRUE(said.contains("ready")) << "the panel did not map its window: "
                                                << panel.readAllStandardError().toStdString();
            const QRect free = FreeArea(QSize(c.screenWidth_px, c.screenHeight_px), c.panel, c.panel_px);
            QTest::qWaitFor([&] { return XWorkArea() == free; }, kOutsideProgramDeadline_ms);
            ASSERT_EQ(XWorkArea(), free) << "the manager does not leave the panel's strip out of the work area: "
                                         << panel.readAllStandardError().toStdString();
        }
    }

    // Debian's own Python: the helpers need nothing else.
    static QString Python() {
        return QFileInfo::exists(QStringLiteral("/usr/bin/python3")) ? QStringLiteral("/usr/bin/python3")
                                                                      : QStringLiteral("python3");
    }

    static bool claimedTheScreen() {
        return Output(QStringLiteral("xprop"), {QStringLiteral("-root"), QStringLiteral("_NET_SUPPORTING_WM_CHECK")})
            .contains(QStringLiteral("window id"));
    }

    void endDesktop() {
        for (QProcess* p : {&screenSize, &panel, &manager}) {
            if (p->state() == QProcess::NotRunning) continue;
            p->kill();
            p->waitForFinished();
        }
    }

    // Waits until the shown window is framed and has stayed where it is for
    // a while (the manager's own moves and the program's second looks are
    // over); false when it never got a frame.
    // (A frame of a border alone, as twm gives a dialog, is one too.)
    static bool settled(QWidget* window) {
        for (int i = 0; i < 100 && window->isVisible() && OuterFrameOf(window) == window->geometry(); ++i)
            QTest::qWait(50);
        if (OuterFrameOf(window) == window->geometry()) return false;
        QRect last = OuterFrameOf(window);
        for (int still = 0, i = 0; still < 25 && i < 100; ++i) {
            QTest::qWait(50);
            still = OuterFrameOf(window) == last ? still + 1 : 0;
            last = OuterFrameOf(window);
        }
        return true;
    }

    // The window's frame, as Qt and as the X server have it, lies whole on
    // the free area.
    void expectWhole(QWidget* window, const std::string& what) {
        ASSERT_NE(window, nullptr) << what << " did not open";
        ASSERT_TRUE(window->isVisible()) << what << " is not shown";
        EXPECT_TRUE(settled(window)) << what << " got no frame: did the window manager run?";
        const QRect free = XWorkArea();
        EXPECT_EQ(window->screen()->availableGeometry(), free) << "Qt's free area differs from the manager's";
        const QRect qtFrame = OuterFrameOf(window);
        EXPECT_TRUE(free.contains(qtFrame)) << what << ": its frame lies at " << Describe(qtFrame).toStdString()
                                            << ", the free area is " << Describe(free).toStdString();
        const QRect xFrame = XFrameOf(window->winId());
        ASSERT_FALSE(xFrame.isNull()) << what << ": xwininfo could not read its frame";
        EXPECT_TRUE(free.contains(xFrame)) << what << ": the X server has its frame at "
                                           << Describe(xFrame).toStdString() << ", the free area is "
                                           << Describe(free).toStdString();
        ++checked;
    }

    // Shows the elevation grid window at the first hill, as the cursor
    // moving there does.
    terrain::frmGrid* showGrid() {
        const terrain::GeoPosition top = cellPosition(kHillAColumn, kHillARow);
        coordinateState().CursorLon = float(top.lon_deg);
        coordinateState().CursorLat = float(top.lat_deg);
        ShowCursorPosition(float(top.lon_deg), float(top.lat_deg));
        QTest::qWait(50);
        return terrain::frmGrid::current();
    }

    void walk() {
        expectWhole(main, "the main window");
        for (int k = 1; k <= kOpenings; ++k) {
            const std::string time = " (opening " + std::to_string(k) + ")";
            ASSERT_TRUE(main->runCommand(QStringLiteral("mnuRadioLink")));
            QTest::qWait(20);
            frmLink* link = frmLink::current();
            expectWhole(link, "the radio link window" + time);
            terrain::frmGrid* grid = showGrid();
            expectWhole(grid, "the elevation grid window over the link window" + time);
            if (link) link->close();
            QTest::qWait(50);
            // The link window opened after the grid: the grid gives way.
            ASSERT_TRUE(main->runCommand(QStringLiteral("mnuRadioLink")));
            QTest::qWait(20);
            expectWhole(frmLink::current(), "the radio link window over the grid" + time);
            expectWhole(terrain::frmGrid::current(), "the elevation grid window moved clear of the link" + time);
            if (frmLink* again = frmLink::current()) again->close();
            if (terrain::frmGrid* g = terrain::frmGrid::current()) g->close();
            QTest::qWait(50);

            ASSERT_TRUE(main->runCommand(QStringLiteral("mnuFileMap")));
            QTest::qWait(20);
            QPointer<terrain::frmMapPro> map = terrain::frmMapPro::current();
            expectWhole(map, "Map properties" + time);
            if (map) map->reject();
            QTest::qWait(50);

            bool netShown = false;
            testsupport::WhenModal<frmNet>([&](frmNet* net) {
                netShown = true;
                expectWhole(net, "Networks properties" + time);
                net->reject();
            });
            ASSERT_TRUE(main->runCommand(QStringLiteral("mnuFileNet")));
            EXPECT_TRUE(netShown) << "Networks properties did not open" << time;
            QTest::qWait(50);
        }
    }

    // The window's state on the X server asks task bars to leave it out.
    static bool leftOutOfTaskBar(const QWidget* window) {
        const QString id = QStringLiteral("0x") + QString::number(window->winId(), 16);
        const QString state =
            Output(QStringLiteral("xprop"), {QStringLiteral("-id"), id, QStringLiteral("_NET_WM_STATE")});
        return state.contains(QStringLiteral("_NET_WM_STATE_SKIP_TASKBAR"));
    }

    // --- Windows that keep their place ---------------------------------

    // Moves the shown window's frame to `corner`, as the user's drag does,
    // and waits until it stands there.
    static void moveFrame(QWidget* window, QPoint corner) {
        MoveFrameTo(window, corner);
        settled(window);
    }

    // One opening of a window that keeps its place: it lies whole on the
    // free area and, after the first, where its frame was when it was
    // closed; the first is moved away. `kept` becomes where its frame
    // stands before it is closed.
    void keptPlaceOpening(const std::string& what, int k, QWidget* window, std::optional<QPoint>& kept) {
        const std::string time = what + " (opening " + std::to_string(k) + ")";
        expectWhole(window, time);
        if (!window) return;
        const QRect frame = XFrameOf(window->winId());
        if (kept) {
            EXPECT_EQ(frame.topLeft(), *kept) << time << ": its frame opened at " << Describe(frame).toStdString()
                                              << ", it was closed at " << kept->x() << ", " << kept->y();
            EXPECT_EQ(OuterFrameOf(window).topLeft(), *kept) << time << " (as Qt has it)";
        }
        if (k == 1) {
            // Somewhere else on the free area, away from its edges (where
            // a window opening off them would be pulled back anyway), with
            // its whole frame still on it (the radio link window is nearly
            // as wide as the small screen).
            const QRect free = XWorkArea();
            const QSize spare = free.size() - frame.size();
            const QPoint corner =
                free.topLeft() + QPoint(std::clamp(spare.width() / 2, 0, free.width() / 8),
                                        std::clamp(spare.height() / 2, 0, free.height() / 8));
            moveFrame(window, corner);
            EXPECT_EQ(XFrameOf(window->winId()).topLeft(), corner) << time << ": the move did not take";
        }
        kept = XFrameOf(window->winId()).topLeft();
    }

    // Opens, moves, closes and opens the window again: it opens where its
    // frame was when it was closed, every time. `open` opens it and gives
    // it (nullptr when it did not open).
    void walkKeptPlace(const std::string& what, const std::function<QWidget*()>& open) {
        std::optional<QPoint> kept;
        for (int k = 1; k <= kKeptPlaceOpenings; ++k) {
            QWidget* window = open();
            keptPlaceOpening(what, k, window, kept);
            if (!window) return;
            window->close();
            QTest::qWait(100);
        }
    }

    // The flight's animation window opened by the Flight command. The
    // command returns at once and the flight plays on from the main loop;
    // each opening is checked while it plays, and the window's closing is
    // what ends the playback.
    void walkFlightWindow() {
        const std::string what = "the flight's animation window";
        std::optional<QPoint> kept;
        for (int k = 1; k <= kKeptPlaceOpenings; ++k) {
            bool checkedInside = false;
            bool closedByGuard = false;
            QTimer poll;
            poll.setInterval(20);
            QObject::connect(&poll, &QTimer::timeout, [&] {
                frmAnimate* window = frmAnimate::current();
                if (!window || !window->isVisible()) return;
                poll.stop();
                checkedInside = true;
                keptPlaceOpening(what, k, window, kept);
                // No button of its own in the task bar, at every opening,
                // as a task bar reads it from the X server; the main
                // window keeps its own.
                EXPECT_TRUE(leftOutOfTaskBar(window)) << what << " (opening " << k << ") would show in the task bar";
                EXPECT_FALSE(leftOutOfTaskBar(main)) << "the main window would not show in the task bar";
                window->close();
            });
            // Should a check stop short of the closing, the window is closed
            // anyway after a while.
            QTimer guard;
            guard.setSingleShot(true);
            guard.setInterval(60000);
            QObject::connect(&guard, &QTimer::timeout, [&] {
                if (frmAnimate* window = frmAnimate::current(); window && window->isVisible()) {
                    closedByGuard = true;
                    window->close();
                }
            });
            poll.start();
            guard.start();
            const bool ran = main->runCommand(QStringLiteral("mnuViewFlight"));
            // The command returns at once: the flight plays from the main loop, until
            // the checks above close its window (or the guard does).
            QTest::qWaitFor([&] {
                const frmAnimate* window = frmAnimate::current();
                return !poll.isActive() && !(window && window->isVisible());
            }, 120000);
            poll.stop();
            guard.stop();
            ASSERT_TRUE(ran) << what << ": the Flight command did not run";
            EXPECT_TRUE(checkedInside) << what << " (opening " << k << ") was not shown while the flight played";
            EXPECT_FALSE(closedByGuard) << what << " (opening " << k << ") was still open a minute later";
            const frmAnimate* window = frmAnimate::current();
            EXPECT_FALSE(window && window->isVisible()) << what << ": the flight ended with its window open";
            QTest::qWait(100);
        }
    }

    void walkKeptPlaces() {
        walkKeptPlace("the radio link window", [this]() -> QWidget* {
            if (!main->runCommand(QStringLiteral("mnuRadioLink"))) return nullptr;
            QTest::qWait(20);
            return frmLink::current();
        });
        walkKeptPlace("the channel monitor", [this]() -> QWidget* {
            if (!main->runCommand(QStringLiteral("mnuMonitor"))) return nullptr;
            QTest::qWait(20);
            for (QWidget* w : QApplication::topLevelWidgets())
                if (w->objectName() == QLatin1String("frmDebug") && w->isVisible()) return w;
            return nullptr;
        });
        walkFlightWindow();
    }

    QTemporaryDir desktopHome;
    QProcess manager;
    QProcess panel;
    QProcess screenSize;
    int checked = 0;
};

// The test is run under X (in the inner run) or runs itself there.
bool InnerRun() { return qEnvironmentVariableIsSet(kInnerRunMarker); }

// Runs this test again under its own Xvfb with the case's screen.
void RunUnderX(const ManagerCase& c, const QString& workDir, bool resizes) {
    REQUIRE_TOOL(QStringLiteral("xvfb-run"));
    REQUIRE_TOOL(QString::fromLatin1(c.manager));
    REQUIRE_TOOL(QStringLiteral("xwininfo"));
    REQUIRE_TOOL(QStringLiteral("xprop"));
    if (c.panel != Edge::None || resizes) REQUIRE_TOOL(QStringLiteral("python3"));
    qputenv(kManagerVariable, c.manager);
    const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
    const QString self = QString::fromLatin1(info->test_suite_name()) + QLatin1Char('.') + QString::fromLatin1(info->name());
    const testsupport::XRunResult run = testsupport::RunSelfUnderXvfb(
        self, kInnerRunMarker, workDir, 600000,
        QStringLiteral("-screen 0 %1x%2x24").arg(c.screenWidth_px).arg(c.screenHeight_px));
    EXPECT_TRUE(run.ended) << "the run under X did not end in time\n" << run.output.toStdString();
    EXPECT_TRUE(run.passedOneTest()) << run.output.toStdString();
}

TEST_P(WindowsUnderAManager, TheFirstWindowsOpenWholeOnTheFreeAreaEveryTime) {
    const ManagerCase& c = GetParam();
    if (!InnerRun()) return RunUnderX(c, work.path(), false);
    ASSERT_EQ(QGuiApplication::primaryScreen()->geometry(), QRect(0, 0, c.screenWidth_px, c.screenHeight_px));
    startWorld();
    walk();
    EXPECT_GT(checked, 0);
    EXPECT_EQ(manager.state(), QProcess::Running) << c.manager << " ended during the walk";
}

TEST_P(WindowsUnderAManager, WindowsThatKeepTheirPlaceReopenWhereTheyWereClosed) {
    const ManagerCase& c = GetParam();
    if (!InnerRun()) return RunUnderX(c, work.path(), false);
    startWorld();
    walkKeptPlaces();
    EXPECT_GT(checked, 0);
    EXPECT_EQ(manager.state(), QProcess::Running) << c.manager << " ended during the walk";
}

class ToolWindowsUnderAManager : public WindowsUnderAManager {
protected:
    // The frame's centre, as the X server has it, lies on the free area's
    // centre (to the pixel the halving of odd sizes leaves).
    void expectCentred(QWidget* window, const std::string& what) {
        const QRect frame = XFrameOf(window->winId());
        ASSERT_FALSE(frame.isNull()) << what << ": xwininfo could not read its frame";
        const QRect free = XWorkArea();
        // Twice the centres: whole numbers for frames of odd sizes too.
        const QPoint frameCentre2 = frame.topLeft() * 2 + QPoint(frame.width(), frame.height());
        const QPoint freeCentre2 = free.topLeft() * 2 + QPoint(free.width(), free.height());
        EXPECT_LE((frameCentre2 - freeCentre2).manhattanLength(), 2 * 2)
            << what << ": its frame lies at " << Describe(frame).toStdString() << ", the free area is "
            << Describe(free).toStdString();
    }

    // The window's state as the window manager keeps it says it stays out
    // of the task bar. The manager writes that state on its own time after
    // it framed a window mapped anew, so it is waited for.
    static bool comesOutOfTaskBar(const QWidget* window) {
        return QTest::qWaitFor([window] { return leftOutOfTaskBar(window); }, kOutsideProgramDeadline_ms);
    }

    // Open, hidden and shown again (a window manager forgets the mark of a
    // window hidden), closed: out of the task bar at every showing.
    void expectOutOfTaskBar(QWidget* window, const std::string& what) {
        ASSERT_NE(window, nullptr) << what << " did not open";
        EXPECT_TRUE(settled(window)) << what << " got no frame: did the window manager run?";
        EXPECT_TRUE(comesOutOfTaskBar(window)) << what << " would show in the task bar";
        window->hide();
        const QString id = QStringLiteral("0x") + QString::number(window->winId(), 16);
        EXPECT_TRUE(QTest::qWaitFor(
            [&] {
                return Output(QStringLiteral("xwininfo"), {QStringLiteral("-id"), id})
                    .contains(QStringLiteral("IsUnMapped"));
            },
            kOutsideProgramDeadline_ms))
            << what << " was not hidden";
        window->show();
        EXPECT_TRUE(settled(window)) << what << " got no frame when shown again";
        EXPECT_TRUE(comesOutOfTaskBar(window)) << what << ", shown again, would show in the task bar";
    }
};

// The object editor and Map properties, each opened three times: no button
// in the task bar, at any showing; the editor opens centred on the free
// area, its laid-out frame and all (its corner once landed near the
// centre). The main window keeps its own button.
TEST_P(ToolWindowsUnderAManager, TheEditorAndMapPropertiesStayOutOfTheTaskBarAndTheEditorOpensCentred) {
    const ManagerCase& c = GetParam();
    if (!InnerRun()) return RunUnderX(c, work.path(), false);
    startWorld();
    for (int k = 1; k <= 3; ++k) {
        const std::string time = " (opening " + std::to_string(k) + ")";
        ASSERT_TRUE(main->runCommand(QStringLiteral("mnuObject")));
        QPointer<frmObject> editor = frmObject::instance();
        ASSERT_NE(editor, nullptr) << "the object editor did not open" << time;
        expectWhole(editor, "the object editor" + time);
        expectCentred(editor, "the object editor" + time);
        expectOutOfTaskBar(editor, "the object editor" + time);
        editor->close();   // "Close object editor": Yes
        EXPECT_TRUE(QTest::qWaitFor([&] { return editor.isNull(); }, kOutsideProgramDeadline_ms))
            << "the object editor did not close" << time;

        ASSERT_TRUE(main->runCommand(QStringLiteral("mnuFileMap")));
        QPointer<terrain::frmMapPro> map = terrain::frmMapPro::current();
        expectWhole(map, "Map properties" + time);
        expectOutOfTaskBar(map, "Map properties" + time);
        if (map) map->reject();
        QTest::qWait(50);
    }
    EXPECT_FALSE(leftOutOfTaskBar(main)) << "the main window would not show in the task bar";
    EXPECT_EQ(manager.state(), QProcess::Running) << c.manager << " ended during the walk";
}

// The object editor opened centred keeps its frame where it opened while
// files are loaded into it (a track file, then a labels file, which shows
// the most controls) and rows are chosen: it grew from its corner to the
// right and down after a load, off the middle of the free area.
TEST_P(ToolWindowsUnderAManager, TheObjectEditorStaysCentredThroughLoads) {
    const ManagerCase& c = GetParam();
    if (!InnerRun()) return RunUnderX(c, work.path(), false);
    startWorld();
    const QString track = work.filePath(QStringLiteral("L7walk.plt"));
    const QString labels = work.filePath(QStringLiteral("places.dat"));
    testsupport::WriteFile(track, "OziExplorer Track Point File Version 2.1\r\nWGS 84\r\nAltitude is in Feet\r\n"
                                  "Reserved 3\r\n0,2,255,x\r\n2\r\n1.00000,2.00000,1,10\r\n"
                                  "1.50000,2.50000,0,12\r\n");
    testsupport::WriteFile(labels, "Velatra Labels\r\nFF,45.50000,-73.50000,Town Hall,2,FF00\r\n");
    ASSERT_TRUE(main->runCommand(QStringLiteral("mnuObject")));
    QPointer<frmObject> editor = frmObject::instance();
    ASSERT_NE(editor, nullptr) << "the object editor did not open";
    expectWhole(editor, "the object editor");
    expectCentred(editor, "the object editor");
    const QRect opened = XFrameOf(editor->winId());
    const std::pair<const char*, std::function<void()>> steps[] = {
        {"a track file loaded", [&] { EXPECT_TRUE(editor->Load(track)); }},
        {"its second point chosen", [&] { editor->List1->setCurrentRow(7, QItemSelectionModel::ClearAndSelect); }},
        {"a labels file loaded", [&] { EXPECT_TRUE(editor->Load(labels)); }},
        {"no row chosen", [&] { editor->List1->clearSelection(); }},
    };
    for (const auto& [what, act] : steps) {
        act();
        ASSERT_NE(editor, nullptr);
        const std::string after = std::string("the object editor after ") + what;
        expectWhole(editor, after);
        expectCentred(editor, after);
        EXPECT_EQ(Describe(XFrameOf(editor->winId())), Describe(opened)) << after;
    }
    editor->close();   // "Close object editor": Yes
    EXPECT_TRUE(QTest::qWaitFor([&] { return editor.isNull(); }, kOutsideProgramDeadline_ms))
        << "the object editor did not close";
    EXPECT_EQ(manager.state(), QProcess::Running) << c.manager << " ended during the walk";
}

INSTANTIATE_TEST_SUITE_P(Managers, ToolWindowsUnderAManager, ::testing::Values(kManagers[0]),
                         [](const ::testing::TestParamInfo<ManagerCase>& info) { return info.param.name; });

INSTANTIATE_TEST_SUITE_P(Managers, WindowsUnderAManager, ::testing::ValuesIn(kManagers),
                         [](const ::testing::TestParamInfo<ManagerCase>& info) { return info.param.name; });

class ScreenMadeSmaller : public WindowsUnderAManager {};

// The screen shrinks under open windows placed far right and low on the
// large screen: each one that no longer fits comes onto the new screen,
// whole on its free area; the Qt screen follows the server's.
// The radio link window, laid out at a fixed size on the large screen, is
// taller than the smaller screen's free area: fitted, it becomes resizable
// and openbox frames it anew with a grip under it, which must not leave it
// standing past the screen's edge.
TEST_P(ScreenMadeSmaller, WindowsThatNoLongerFitArePlacedOnTheNewScreen) {
    const ManagerCase& c = GetParam();
    if (!InnerRun()) return RunUnderX(c, work.path(), true);
    startWorld();
    ASSERT_TRUE(main->runCommand(QStringLiteral("mnuRadioLink")));
    QTest::qWait(20);
    QPointer<frmLink> link = frmLink::current();
    expectWhole(link, "the radio link window");
    QPointer<terrain::frmGrid> grid = showGrid();
    expectWhole(grid, "the elevation grid window");
    ASSERT_TRUE(link && grid);
    // Far into the part of the screen that goes.
    const QRect free = XWorkArea();
    moveFrame(grid, free.bottomRight() - QPoint(OuterFrameOf(grid).width(), OuterFrameOf(grid).height()) +
                        QPoint(1, 1));
    moveFrame(link, QPoint(free.right() - OuterFrameOf(link).width() + 1, free.top() + 100));
    ASSERT_GT(OuterFrameOf(grid).left(), kSmallerWidth_px) << "the grid window stands on the smaller screen already";

    screenSize.start(Python(), {testsupport::SourceDir() + QStringLiteral("/tests/support/screen_size.py"),
                                QString::number(kSmallerWidth_px), QString::number(kSmallerHeight_px)});
    ASSERT_TRUE(screenSize.waitForStarted()) << "the screen could not be resized";
    ASSERT_TRUE(screenSize.waitForReadyRead(10000) || screenSize.state() != QProcess::Running);
    const QString said = QString::fromLatin1(screenSize.readAllStandardOutput()).trimmed();
    ASSERT_EQ(said, QStringLiteral("%1x%2").arg(kSmallerWidth_px).arg(kSmallerHeight_px))
        << "the X server did not take the smaller screen: " << screenSize.readAllStandardError().toStdString();

    const QRect smallerFree = FreeArea(QSize(kSmallerWidth_px, kSmallerHeight_px), c.panel, c.panel_px);
    for (int i = 0; i < 200 && (QGuiApplication::primaryScreen()->geometry().width() != kSmallerWidth_px ||
                                XWorkArea() != smallerFree ||
                                QGuiApplication::primaryScreen()->availableGeometry() != smallerFree);
         ++i)
        QTest::qWait(50);
    ASSERT_EQ(QGuiApplication::primaryScreen()->geometry(), QRect(0, 0, kSmallerWidth_px, kSmallerHeight_px));
    ASSERT_EQ(XWorkArea(), smallerFree);
    // The program's moves, and the manager's own, are over.
    QTest::qWait(500);
    expectWhole(grid, "the elevation grid window after the screen shrank");
    expectWhole(link, "the radio link window after the screen shrank");
    expectWhole(main, "the main window after the screen shrank");
    EXPECT_EQ(manager.state(), QProcess::Running) << c.manager << " ended during the walk";
}

INSTANTIATE_TEST_SUITE_P(Managers, ScreenMadeSmaller, ::testing::ValuesIn(kShrinkingScreens),
                         [](const ::testing::TestParamInfo<ManagerCase>& info) { return info.param.name; });

} // namespace
