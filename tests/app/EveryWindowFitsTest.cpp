// Every window and dialog of both programs, found by walking the programs
// (every menu item, the windows other windows offer by a button, the radio
// path viewer), fits the screen of the build (1024 x 768, a small laptop's
// 1024 x 600, a larger font's 1280 x 1024) and lies whole on it, with every
// control outside a scrolling area on it and the buttons that end it
// outside any scrolling area: as it opens, and after each of its option
// buttons, check boxes, page buttons and tabs is clicked in turn, as a user
// clicks through it. Its texts fit their controls and read on what they are
// drawn on as it opens and after each click; a build with a dark palette
// measures them under it. A failure names the window, the menu item that
// opened it and the click after which it no longer fits.
#include "tests/app/DarkPalette.h"
#include "tests/app/SmallestScreen.h"
#include "tests/app/TextFit.h"
#include "tests/app/WalkedWorld.h"

#include "core/FrameMargins.h"
#include "core/TextBoxHelpers.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <cmath>
#include <cstdio>
#include <set>

namespace {

using namespace syntheticworld;
using smallestscreen::kScreenHeight_px;
using smallestscreen::kScreenWidth_px;

// While a window is clicked through, a window a click opens modally (a
// question, a file chooser) is answered "Cancel" at once, unless the walk
// is visiting it.
class ModalCanceller {
public:
    explicit ModalCanceller(const std::set<QWidget*>& visiting) : m_visiting(visiting) {
        m_poll.setInterval(10);
        QObject::connect(&m_poll, &QTimer::timeout, [this] { cancel(); });
        m_poll.start();
    }

private:
    void cancel() {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal || m_visiting.count(modal)) return;
        if (auto* dialog = qobject_cast<QDialog*>(modal)) dialog->reject();
        else modal->close();
    }

    const std::set<QWidget*>& m_visiting;
    QTimer m_poll;
};

// The screen height the windows were laid out for.
constexpr int kLaidOutForHeight_px = 768;

// A box's limit this large means it has none.
constexpr double kUnbounded = 1e15;

class EveryWindow : public WalkedWorld {
protected:
    // As the window opens: it fits, and each number box shows its limits.
    void checkWindow(QWidget* window, const QString& how) {
        const std::string where = describe(window, how);
        ++windows;
        checkFits(window, where);
        textfit::SaveScreenshot(window, programwalk::FormClass(window));
        // The main window and the map picture stand for the whole walk: their
        // commands are the walk itself.
        if (window == main || window == picture.data()) return;
        visiting.insert(window);
        longestValues(window, where);
        visiting.erase(window);
    }

    void visitAtStart(QWidget* window, const QString& how) override { checkWindow(window, how); }

    // A build for a dark palette gives it to the program before it starts,
    // as a desktop's dark theme does.
    void SetUp() override {
        if (darkpalette::kDarkPalette) QApplication::setPalette(darkpalette::DarkPalette());
        WalkedWorld::SetUp();
    }
    void TearDown() override {
        WalkedWorld::TearDown();
        if (darkpalette::kDarkPalette) QApplication::setPalette(QPalette());
    }

    // After each click of the walk on the window (an option, a check box,
    // a page button, a tab): it still fits.
    void checkClicked(QWidget* window, const QString& how) { checkFits(window, describe(window, how)); }

    // Clicked through: boxes a click enabled or showed, at their limits too.
    void checkClickedThrough(QWidget* window, const QString& how) {
        visiting.insert(window);
        longestValues(window, describe(window, how) + " clicked through");
        visiting.erase(window);
    }

    static std::string describe(QWidget* window, const QString& how) {
        const std::string where = programwalk::FormClass(window).toStdString() + " (" + how.toStdString() + ")";
        if (qEnvironmentVariableIsSet("VLT_WALK_TRACE")) std::fprintf(stderr, "walk: %s\n", where.c_str());
        return where;
    }

    QSet<QString> walkChecked() {
        return walkBothPrograms([this](QWidget* w, const QString& how) { checkWindow(w, how); },
                                [this](QWidget* w, const QString& how) { checkClicked(w, how); },
                                [this](QWidget* w, const QString& how) { checkClickedThrough(w, how); });
    }

    void checkFits(QWidget* window, const std::string& where) {
        for (const textfit::Cut& cut : textfit::CutTexts(window))
            ADD_FAILURE() << where << ": " << cut.control.toStdString() << " \"" << cut.text.toStdString() << "\" "
                          << cut.why.toStdString();
        for (const QString& failure : textfit::ScreenFitFailures(window, QSize(kScreenWidth_px, kScreenHeight_px)))
            ADD_FAILURE() << where << " " << failure.toStdString();
        // Where the screen is smaller than the windows were laid out for,
        // each control lies on it too, and the buttons that end a window
        // never scroll out of sight.
        if (kScreenHeight_px < kLaidOutForHeight_px)
            for (const QString& failure :
                 textfit::ControlsOffScreen(window, QSize(kScreenWidth_px, kScreenHeight_px), EndsWindow))
                ADD_FAILURE() << where << " " << failure.toStdString();
    }

    // A button that ends its window (or its work): what must stay in sight.
    static bool EndsWindow(const QAbstractButton* button) {
        static const QSet<QString> captions = {QStringLiteral("OK"),    QStringLiteral("Cancel"),
                                               QStringLiteral("Close"), QStringLiteral("Apply"),
                                               QStringLiteral("Done"),  QStringLiteral("Extract"),
                                               QStringLiteral("Yes"),   QStringLiteral("No")};
        if (const auto* push = qobject_cast<const QPushButton*>(button); push && push->isDefault()) return true;
        return captions.contains(textfit::WithoutAccessKeys(button->text()).trimmed());
    }

    // Each number box holding the smallest and the largest value it
    // accepts, typed as a user would: the box shows it whole.
    void longestValues(QWidget* window, const std::string& where) {
        const ModalCanceller canceller(visiting);
        QPointer<QWidget> guard(window);
        if (!guard) return;
        for (QPointer<QLineEdit> box : window->findChildren<QLineEdit*>()) {
            if (!guard) return;
            if (!box || !box->isVisible() || !box->isEnabled() || box->isReadOnly()) continue;
            const QString original = box->text();
            // The box's range, as its window's handler gives it on an edit.
            programwalk::TypeInto(box, original + u' ');
            programwalk::TypeInto(box, original);
            if (!box || box->property(kBoxKindProperty).toString() != QLatin1String(kNumberBoxKind)) continue;
            const QVariant min = box->property("vltMin"), max = box->property("vltMax");
            if (!min.isValid() || !max.isValid()) continue;
            for (const double value : {min.toDouble(), max.toDouble()}) {
                // A box without a limit of its own (the largest double) takes
                // any number: no value is its longest.
                if (std::abs(value) >= kUnbounded) continue;
                const QString text = QString::number(value, 'g', 12);
                if (qEnvironmentVariableIsSet("VLT_WALK_TRACE"))
                    std::fprintf(stderr, "walk: %s: %s holds \"%s\"\n", where.c_str(),
                                 qPrintable(textfit::ControlName(box)), qPrintable(text));
                programwalk::TypeInto(box, text);
                if (!guard || !box) return;
                for (const textfit::Cut& cut : textfit::CutTexts(window))
                    if (cut.control == textfit::ControlName(box))
                        ADD_FAILURE() << where << ": " << cut.control.toStdString() << " holding \""
                                      << text.toStdString() << "\", the limit it accepts, " << cut.why.toStdString();
            }
            if (box) programwalk::TypeInto(box, original);
        }
    }

    std::set<QWidget*> visiting;
    int windows = 0;
};

TEST_F(EveryWindow, EveryWindowOfBothProgramsFitsTheSmallestScreenAsItIsClickedThrough) {
    if (smallestscreen::kSmallestScreen)
        ASSERT_EQ(QGuiApplication::primaryScreen()->geometry().size(), QSize(kScreenWidth_px, kScreenHeight_px));
    const QSet<QString> reached = walkChecked();
    for (const QString& form : programwalk::SourceForms())
        EXPECT_TRUE(reached.contains(form)) << form.toStdString() << " was never reached by the walk";
    EXPECT_GT(windows, 0);
}

// Under a window manager, which frames each window a moment after it maps
// and places it as it sees fit: every window of the walk, once framed,
// lies whole on a 1024 x 768 screen, title bar included. The test runs
// itself again under Xvfb with twm, a manager that places a window's client
// area (not its frame) where the program asks.
constexpr const char* kUnderWindowManagerMarker = "VLT_EVERY_WINDOW_WM_RUN";

class EveryWindowUnderAManager : public EveryWindow {
protected:
    // In the run under X the manager starts first, as on a desktop, so the
    // program's main window is framed as it first shows.
    void SetUp() override {
        if (qEnvironmentVariableIsSet(kUnderWindowManagerMarker)) {
            ASSERT_TRUE(managerWork.isValid());
            // Placed as a desktop's manager places windows, without asking
            // the user to drag an outline: where the program asks, else anywhere.
            const QString config = managerWork.filePath(QStringLiteral("twmrc"));
            testsupport::WriteFile(config, "RandomPlacement\nUsePPosition \"on\"\n");
            manager.start(QStringLiteral("twm"), {QStringLiteral("-f"), config});
            ASSERT_TRUE(manager.waitForStarted());
            QTest::qWait(500);
            ASSERT_EQ(manager.state(), QProcess::Running)
                << "twm ended at once: " << manager.readAllStandardError().toStdString();
        }
        EveryWindow::SetUp();
    }
    void TearDown() override {
        EveryWindow::TearDown();
        endManager();
    }
    ~EveryWindowUnderAManager() override { endManager(); }

    void endManager() {
        if (manager.state() == QProcess::NotRunning) return;
        manager.kill();
        manager.waitForFinished();
    }

    void framedOnScreen(QWidget* window, const QString& how) {
        const std::string where = programwalk::FormClass(window).toStdString() + " (" + how.toStdString() + ")";
        if (qEnvironmentVariableIsSet("VLT_WALK_TRACE")) std::fprintf(stderr, "walk: %s\n", where.c_str());
        if (!window->isWindow()) return;   // a picture window inside the main window
        for (int i = 0; i < 40 && window->isVisible() && FrameMarginsOf(window).isNull(); ++i) QTest::qWait(25);
        QTest::qWait(100);   // a window that places itself again once framed
        if (!window->isVisible()) return;
        const bool framed = !FrameMarginsOf(window).isNull();
        if (framed) ++framedWindows;
        const QRect screen = window->screen()->availableGeometry();
        // A borderless window (the full-screen view) asks for no frame; a
        // manager that draws one anyway draws it past the screen's edge.
        const auto frameNow = [window] {
            return (window->windowFlags() & Qt::FramelessWindowHint) ? window->geometry() : OuterFrameOf(window);
        };
        // The manager frames the window a moment after it maps, and the
        // program then moves it the few pixels that bring the frame onto
        // the screen, on its own timers, looking again up to a second
        // later: on a busy machine that can take longer than any fixed
        // pause. Where the window lies is read once that placing is done,
        // as a user sees it, and only a window that never comes whole onto
        // the screen fails.
        QRect frame = frameNow();
        for (int waited_ms = 0; waited_ms < kPlacingAtMost_ms && window->isVisible() && !screen.contains(frame);
             waited_ms += kPlacingLook_ms) {
            QTest::qWait(kPlacingLook_ms);
            frame = frameNow();
        }
        if (!window->isVisible()) return;
        EXPECT_TRUE(screen.contains(frame)) << where << " lies at " << frame.x() << ", " << frame.y() << " ("
                                            << frame.width() << " x " << frame.height() << ")"
                                            << (framed ? "" : ", unframed") << " on a screen of " << screen.width()
                                            << " x " << screen.height();
    }

    // How long the program may take to place a window it has shown, and
    // how often the walk looks meanwhile. The program's own last look comes
    // a second after the frame appears; the rest is room for a busy machine.
    static constexpr int kPlacingAtMost_ms = 8000;
    static constexpr int kPlacingLook_ms = 50;

    QTemporaryDir managerWork;
    QProcess manager;
    int framedWindows = 0;
};

TEST_F(EveryWindowUnderAManager, EveryWindowOfBothProgramsOpensWholeOnTheScreen) {
    // Where windows lie does not hang on the palette: the build with the
    // dark one leaves this to the others.
    if (darkpalette::kDarkPalette) GTEST_SKIP() << "the window places are walked by the light build";
    if (!qEnvironmentVariableIsSet(kUnderWindowManagerMarker)) {
        REQUIRE_TOOL(QStringLiteral("xvfb-run"));
        REQUIRE_TOOL(QStringLiteral("twm"));
        // The larger font as a user sets it: 120 dpi for the fonts, no scaling.
        if (smallestscreen::kFontDpi != 96) {
            qputenv("QT_ENABLE_HIGHDPI_SCALING", "0");
            qputenv("QT_FONT_DPI", QByteArray::number(smallestscreen::kFontDpi));
        }
        const testsupport::XRunResult run = testsupport::RunSelfUnderXvfb(
            QStringLiteral("EveryWindowUnderAManager.EveryWindowOfBothProgramsOpensWholeOnTheScreen"),
            kUnderWindowManagerMarker, work.path(), 600000,
            QStringLiteral("-screen 0 %1x%2x24").arg(kScreenWidth_px).arg(kScreenHeight_px));
        EXPECT_TRUE(run.ended) << "the run under X did not end in time\n" << run.output.toStdString();
        EXPECT_TRUE(run.passedOneTest()) << run.output.toStdString();
        return;
    }
    // The program's window as large as the screen lets it be, framed, in
    // the screen's corner.
    QTest::qWaitFor([&] { return !FrameMarginsOf(main).isNull(); }, 30000);
    const QMargins frame = FrameMarginsOf(main);
    ASSERT_FALSE(frame.isNull()) << "the main window got no frame: no window manager ran";
    main->setGeometry(QRect(QPoint(frame.left(), frame.top()),
                            main->screen()->availableGeometry().size().shrunkBy(frame)));
    QTest::qWait(200);

    walkBothPrograms([this](QWidget* w, const QString& how) { framedOnScreen(w, how); });
    EXPECT_GT(framedWindows, 0) << "no window got a frame: did the window manager run?";
    EXPECT_EQ(manager.state(), QProcess::Running) << "twm ended during the walk";
}

} // namespace
