// A flight playing, or paused at its end (the animation window stays open and
// its playback waits for Play), is no task: every item of the main window's
// menus chosen meanwhile acts (a window or a message, a picture drawn, a
// text on the status line) or says on the status line why it cannot; none
// does nothing. A command that begins a task ends the playback first.
// Open networks from a flight of the radio link window opens the network.
#include "tests/app/WalkedWorld.h"

#include "core/CommandsWait.h"
#include "core/LoopGate.h"
#include "core/TaskControl.h"
#include "link/frmLink.h"
#include "mainwindow/frmSaveNet.h"
#include "network/NetworkFiles.h"
#include "views/Observation.h"
#include "views/ObservationView.h"
#include "views/frmAnimate.h"

#include <QClipboard>
#include <QCryptographicHash>
#include <QElapsedTimer>
#include <QMenuBar>
#include <QStatusBar>
#include <QToolBar>
#include <QDir>
#include <QFileDialog>
#include <QMdiSubWindow>
#include <QScrollBar>
#include <QTest>
#include <QEventLoop>
#include <QPointer>
#include <QTimer>

#include <set>

namespace {

enum class FlightState { Playing, PausedAtItsEnd };

struct FlightCase {
    const char* name;
    FlightState state;
    int frames;   // in the frames folder
};

class CommandsDuringAFlight : public WalkedWorld, public ::testing::WithParamInterface<FlightCase> {
protected:
    // The flight's frames, each a colour of its own.
    void writeFrames(int count) {
        ASSERT_TRUE(QDir().mkpath(views::FramesFolder()));
        QImage frame(views::kFrameWidth_px, views::kFrameHeight_px, QImage::Format_RGB32);
        for (int n = 1; n <= count; ++n) {
            frame.fill(QColor(n * 4 % 256, 120, 200));
            ASSERT_TRUE(frame.save(QDir(views::FramesFolder()).filePath(views::FlightFrameName(n)), "BMP"));
        }
    }

    static bool inState(FlightState state) {
        const frmAnimate* w = frmAnimate::current();
        if (!w || !w->isVisible()) return false;
        if (state == FlightState::Playing) return FlightPlays();
        return FlightPaused() && w->HScroll1->value() == w->HScroll1->maximum();
    }

    // Starts View > Flight (the command returns at once: the flight plays
    // from the main loop) and runs `act` once it is in `state`, as a user's
    // command comes; the playback is ended afterwards. True when `act` ran.
    bool duringFlight(FlightState state, const std::function<void()>& act) {
        main->runCommand(QStringLiteral("mnuViewFlight"));
        if (!QTest::qWaitFor([&] { return inState(state); }, 30000)) {
            const frmAnimate* w = frmAnimate::current();
            const QWidget* modal = QApplication::activeModalWidget();
            ADD_FAILURE() << "no flight: status \"" << taskState().StatusText.toStdString() << "\", window "
                          << (w ? (w->isVisible() ? "shown" : "hidden") : "none") << ", playback "
                          << (w && w->playbackRunning() ? "open" : "none") << ", commands wait " << CommandsWait()
                          << ", modal " << (modal ? modal->metaObject()->className() : "none");
            StopFlight();
            return false;
        }
        act();
        StopFlight();
        QApplication::processEvents();
        return true;
    }

    // Nothing waits for a loop beneath the command once it has returned:
    // the held closes and the work waiting ran (their windows answered too).
    static void backAtTheTop() {
        QElapsedTimer waited;
        waited.start();
        do {
            QApplication::processEvents(QEventLoop::AllEvents, 10);
        } while ((WorkWaiting() || AnyCloseHeld()) && waited.elapsed() < 30000);
        QApplication::processEvents();
    }

    // What a user sees of the program: the status line, the messages, the
    // windows standing and the pictures' contents.
    struct Sight {
        QString status;
        std::size_t messages = 0;
        std::set<QWidget*> windows;
        QByteArray pictures;
        QByteArray clipboard;
        QString checks;      // the menu items' ticks
        QString layout;      // the picture windows' places, the bars shown
    };
    Sight look() const {
        Sight s;
        s.status = taskState().StatusText;
        s.messages = answers.messages().size();
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->isVisible() && w != frmAnimate::current()) s.windows.insert(w);
        QCryptographicHash hash(QCryptographicHash::Sha1);
        for (QMdiSubWindow* sub : main->mdiArea()->subWindowList()) {
            s.windows.insert(sub->widget());
            if (auto* pic = qobject_cast<frmPic*>(sub->widget())) {
                const QImage image = pic->Picture1->image();
                hash.addData(QByteArrayView(reinterpret_cast<const char*>(image.constBits()), image.sizeInBytes()));
            }
        }
        s.pictures = hash.result();
        for (QAction* a : main->findChildren<QAction*>())
            if (a->isCheckable()) s.checks += a->objectName() + (a->isChecked() ? QLatin1Char('1') : QLatin1Char('0'));
        for (QMdiSubWindow* sub : main->mdiArea()->subWindowList()) {
            const QRect r = sub->geometry();
            s.layout += QStringLiteral("%1,%2,%3,%4;").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
        }
        for (QToolBar* bar : main->findChildren<QToolBar*>()) s.layout += bar->isVisible() ? u'T' : u't';
        if (main->statusBar()) s.layout += main->statusBar()->isVisible() ? u'S' : u's';
        if (const QClipboard* clip = QApplication::clipboard()) {
            const QImage image = clip->image();
            s.clipboard = clip->text().toUtf8() +
                          QByteArray(reinterpret_cast<const char*>(image.constBits()), image.sizeInBytes());
        }
        return s;
    }

    void backToThePicture() { programwalk::BackToThePicture(main, picture); }
};

TEST_P(CommandsDuringAFlight, EveryMenuItemActsOrSaysWhy) {
    const FlightCase& fc = GetParam();
    writeFrames(fc.frames);
    if (HasFatalFailure()) return;
    UsePdfPrinter(work.filePath(QStringLiteral("page.pdf")));

    bool opened = false;
    programwalk::Walker walk(main, [&](QWidget* w, const QString&) {
        if (w != main && w != picture.data() && w != frmAnimate::current()) opened = true;
    });
    walk.setClicksThrough(false);
    walk.answerSaveDialogsIn(work.filePath(QStringLiteral("saved")));
    walk.look(main, QStringLiteral("the program started"));
    if (picture) walk.look(picture, QStringLiteral("the map picture"));

    // Any window the command shows, the toolkit's own dialogs included (a
    // file dialog answered Cancel is the command acting).
    struct ShownWatch : QObject {
        bool any = false;
        bool eventFilter(QObject* o, QEvent* e) override {
            if (e->type() == QEvent::Show) {
                auto* w = qobject_cast<QWidget*>(o);
                if (w && w->isWindow() && !w->inherits("frmAnimate") && w->windowType() != Qt::ToolTip) any = true;
            }
            return false;
        }
    } shown;
    qApp->installEventFilter(&shown);

    int chosen = 0;
    for (const programwalk::MenuCommand& c : programwalk::WalkOrder()) {
        const QAction* item = main->menuItem(c.key);
        if (!item || !item->isEnabled()) continue;
        backToThePicture();
        // A text no command leaves: any text the command leaves shows.
        SetStatusText(QStringLiteral("-"));
        const Sight before = look();
        opened = false;
        shown.any = false;
        const bool ran = duringFlight(fc.state, [&] { walk.runCommand(c); });
        // What waits for the main loop runs there, its windows answered too.
        walk.act(c.key + QStringLiteral(" once the flight ended"), [] { backAtTheTop(); });
        ASSERT_TRUE(ran) << "the flight did not play before " << c.key.toStdString();
        ++chosen;
        const Sight after = look();
        const bool acted = opened || shown.any || after.status != before.status ||
                           after.messages != before.messages || after.windows != before.windows ||
                           after.pictures != before.pictures || after.clipboard != before.clipboard ||
                           after.checks != before.checks || after.layout != before.layout;
        if (!acted) {
            // A command with nothing to do in this world (Arrange icons with
            // no window minimised, Paste with nothing to paste) does as much
            // with no flight open: only one that acts then must act now.
            backToThePicture();
            SetStatusText(QStringLiteral("-"));
            const Sight calm = look();
            opened = false;
            shown.any = false;
            walk.runCommand(c);
            walk.act(c.key, [] { backAtTheTop(); });
            const Sight calmAfter = look();
            const bool actsWithoutFlight = opened || shown.any || calmAfter.status != calm.status ||
                                           calmAfter.messages != calm.messages || calmAfter.windows != calm.windows ||
                                           calmAfter.pictures != calm.pictures ||
                                           calmAfter.clipboard != calm.clipboard || calmAfter.checks != calm.checks ||
                                           calmAfter.layout != calm.layout;
            EXPECT_FALSE(actsWithoutFlight) << c.key.toStdString() << " (" << item->text().toStdString()
                                            << ") did nothing while " << fc.name << ", and acts with no flight open";
        }
        EXPECT_FALSE(FlightOpen()) << "after " << c.key.toStdString();
        EXPECT_FALSE(CommandsWait()) << "after " << c.key.toStdString();
    }
    EXPECT_GT(chosen, 40) << "the menus were greyed";
}

// The radio link window opened (F2) and closed fifty times while a flight
// plays, or stands paused at its end, with the program's main loop running:
// each window closed is freed on the loop's next turn. With the playback a
// loop beneath the program they were all kept until the animation window
// closed, some 3.5 MB a window.
TEST_P(CommandsDuringAFlight, EveryRadioLinkWindowClosedIsFreedAtOnce) {
    const FlightCase& fc = GetParam();
    writeFrames(fc.frames);
    if (HasFatalFailure()) return;
    ASSERT_TRUE(main->runCommand(QStringLiteral("mnuViewFlight")));
    ASSERT_TRUE(QTest::qWaitFor([&] { return inState(fc.state); }, 30000)) << fc.name;
    constexpr int kRounds = 50;
    int rounds = 0, keptAfterATurn = 0, opened = 0;
    bool flightWent = false;
    QPointer<QWidget> closed;
    QEventLoop mainLoop;
    QTimer round;
    round.setInterval(20);
    QObject::connect(&round, &QTimer::timeout, [&] {
        if (closed) ++keptAfterATurn;
        if (!inState(fc.state)) flightWent = true;
        if (rounds++ == kRounds) {
            mainLoop.quit();
            return;
        }
        if (!main->runCommand(QStringLiteral("mnuRadioLink"))) return;
        frmLink* link = frmLink::current();
        if (!link) return;
        ++opened;
        closed = link;
        link->close();
    });
    SetMainLoopLevel(1);
    QTimer::singleShot(0, &round, [&round] { round.start(); });
    QTimer::singleShot(120000, &mainLoop, &QEventLoop::quit);
    mainLoop.exec();
    SetMainLoopLevel(0);
    round.stop();
    EXPECT_EQ(opened, kRounds) << fc.name;
    EXPECT_EQ(keptAfterATurn, 0) << fc.name << ": closed radio link windows outlived the main loop's turn";
    EXPECT_FALSE(flightWent) << fc.name << ": the flight did not go on meanwhile";
    StopFlight();
}

INSTANTIATE_TEST_SUITE_P(States, CommandsDuringAFlight,
                         ::testing::Values(FlightCase{"a flight played", FlightState::Playing, 400},
                                           FlightCase{"a flight stood paused at its end", FlightState::PausedAtItsEnd,
                                                      3}),
                         [](const auto& info) {
                             return info.param.state == FlightState::Playing ? std::string("Playing")
                                                                              : std::string("PausedAtItsEnd");
                         });

// The radio link window open, View > Observe > View flight, then Open
// networks with a network changed: "No" to "Save Networks" goes on, the
// pictures and the link window close and the network chosen is opened (the
// pictures once refused to close while the flight held the task code, and
// the network was dropped without a word).
class OpenDuringALinkFlight : public WalkedWorld {};

TEST_F(OpenDuringALinkFlight, OpenNetworksOpensTheNetwork) {
    ASSERT_TRUE(QDir().mkpath(views::FramesFolder()));
    QImage frame(views::kFrameWidth_px, views::kFrameHeight_px, QImage::Format_RGB32);
    for (int n = 1; n <= 400; ++n) {
        frame.fill(QColor(n % 256, 90, 40));
        ASSERT_TRUE(frame.save(QDir(views::FramesFolder()).filePath(views::FlightFrameName(n)), "BMP"));
    }
    const QString other = work.filePath(QStringLiteral("other.net"));
    ASSERT_TRUE(network::SaveNetwork(other));
    network::state().ProjectFile = work.filePath(QStringLiteral("first.net"));
    network::state().NetworkModified = true;

    ASSERT_TRUE(main->runCommand(QStringLiteral("mnuRadioLink")));
    QApplication::processEvents();
    frmLink* link = frmLink::current();
    ASSERT_NE(link, nullptr);

    bool saveAsked = false, opened = false;
    link->menu21[frmLink::kObserveViewFlight]->trigger();
    // The flight plays from the main loop: the command has returned.
    ASSERT_TRUE(QTest::qWaitFor([] { return FlightPlays(); }, 30000)) << "the flight did not play";
    testsupport::WhenModal<QFileDialog>([&](QFileDialog* d) { testsupport::AnswerFileDialog(d, other, 5000); });
    testsupport::WhenModal<frmSaveNet>([&](frmSaveNet* d) {
        saveAsked = true;
        d->Command2->click();   // No
    });
    opened = main->runCommand(QStringLiteral("mnuFileOpenNet"));
    // Open networks ended the flight and ran at once; anything it left
    // waiting would run here (bounded).
    QElapsedTimer waited;
    waited.start();
    do {
        QApplication::processEvents(QEventLoop::AllEvents, 10);
    } while ((WorkWaiting() || AnyCloseHeld() || QApplication::activeModalWidget()) && waited.elapsed() < 30000);
    QApplication::processEvents();

    EXPECT_TRUE(opened);
    EXPECT_TRUE(saveAsked) << "the changed network was not offered for saving";
    EXPECT_EQ(QFileInfo(network::state().ProjectFile).absoluteFilePath(), QFileInfo(other).absoluteFilePath())
        << "the network chosen was not opened";
    EXPECT_EQ(frmLink::current(), nullptr) << "the radio link window stayed";
    EXPECT_FALSE(FlightOpen());
    EXPECT_FALSE(CommandsWait());
}

} // namespace
