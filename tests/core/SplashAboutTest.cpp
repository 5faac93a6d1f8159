// The splash window and the About box, as real windows offscreen.
#include "core/frmAbout.h"
#include "core/frmSplash.h"
#include "core/Language.h"
#include "core/Settings.h"
#include "core/TaskControl.h"
#include "core/TaskControlForTests.h"
#include "core/UserMessages.h"
#include "tests/core/LanguageReset.h"
#include "tests/core/ModalDriver.h"
#include "tests/support/TestSupport.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QKeyEvent>
#include <QLabel>
#include <QMainWindow>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <gtest/gtest.h>

using testsupport::WhenModal;

using testsupport::LanguageReset;

namespace {

// Processes events until the condition holds (false when it never does).
bool waitFor(const std::function<bool()>& condition, int limit_ms = 5000) {
    // The condition is tested before the deadline, so one that already holds returns true without
    // any event being handled. Otherwise events run in slices of at most about 20 ms between
    // tests, and a handler that blocks can overrun the limit.
    const QDeadlineTimer deadline(limit_ms);
    while (!condition()) {
        if (deadline.hasExpired()) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}

// Each arg() fills the lowest numbered place still open, so the order major, minor, patch matters:
// 3, 1 and 4 would give "Version 3.1.4".
const QString kVersion = QStringLiteral("Version %1.%2.%3").arg(VLT_VERSION_MAJOR).arg(VLT_VERSION_MINOR).arg(VLT_VERSION_PATCH);

// --------------------------------------------------------------- splash

TEST(Splash, FirstTickRunsTheLanguageSetUpAndShowsTheProductTexts) {
    // Declared before the window, so it is destroyed after it.
    LanguageReset reset;
    frmSplash splash;
    EXPECT_EQ(splash.objectName(), QStringLiteral("frmSplash"));
    splash.show();
    EXPECT_EQ(languageState().CodePage, 0);   // nothing read before the first tick
    // An ASSERT, because the texts below are only there once the first tick has run.
    ASSERT_TRUE(waitFor([&] { return splash.firstTickTime() != 0; }));
    EXPECT_NE(languageState().CodePage, 0);
    EXPECT_EQ(splash.property("Tag").toString(), QStringLiteral("U"));
    EXPECT_EQ(splash.lblProductName->text(), ProductLongTitle());
    EXPECT_EQ(splash.lblVersion->text(), kVersion);
    EXPECT_EQ(splash.lblCompany->text(), ProductNotice());
    EXPECT_EQ(splash.Label1->text(), ProductTagLine());
}

TEST(Splash, LaterTicksAddDotsAndMirrorTheStatusText) {
    LanguageReset reset;
    // The task state is shared by the whole program; a fresh one keeps a status text left by
    // another test out of Label1.
    taskState() = TaskState{};
    frmSplash splash;
    splash.show();
    ASSERT_TRUE(waitFor([&] { return splash.firstTickTime() != 0; }));
    // Set only after the first tick, which itself writes the tag line into Label1.
    SetStatusText(QStringLiteral("Reading settings"));
    // At least three, not exactly three: further ticks may pass before the condition is looked at
    // again. The next check then asks that every character is a dot, whatever the length.
    ASSERT_TRUE(waitFor([&] { return splash.Label2->text().size() >= 3; }));
    EXPECT_EQ(splash.Label2->text().count(QLatin1Char('.')), splash.Label2->text().size());
    EXPECT_EQ(splash.Label1->text(), QStringLiteral("Reading settings"));
    taskState() = TaskState{};
}

TEST(Splash, UnderWineTheProductLineSaysSo) {
    LanguageReset reset;
    // Set before the window exists, so the override already holds when the first tick writes the
    // product line.
    SetWineOverride(true);
    frmSplash splash;
    splash.show();
    ASSERT_TRUE(waitFor([&] { return splash.firstTickTime() != 0; }));
    EXPECT_EQ(splash.lblProductName->text(), QStringLiteral("Velatra - Linux / Wine "));
}

// Posted, not sent: nothing happens until events are next processed, and the event must come from
// the heap because the queue takes ownership and deletes it.
void pressSpace(QWidget* w) {
    QCoreApplication::postEvent(w, new QKeyEvent(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, " "));
}

TEST(Splash, SpacePausesTheStartUpUntilPressedAgain) {
    LanguageReset reset;
    taskState() = TaskState{};
    frmSplash splash;
    splash.show();
    SetTaskCodeForTests(1);   // the start-up counts as a running task
    bool pausedSeen = false;
    // The first Space is handled inside waitFor and does not return while the pause lasts. This
    // timer fires within that wait, notes the pause and posts the second Space that ends it.
    // Without it the test would hang in the pause, beyond the reach of waitFor's deadline.
    QTimer::singleShot(150, &splash, [&] {
        pausedSeen = taskState().JobPaused;
        pressSpace(&splash);
    });
    pressSpace(&splash);
    // The start-up's own waiting: it holds while paused.
    ASSERT_TRUE(waitFor([&] { return pausedSeen; }));
    EXPECT_FALSE(taskState().JobPaused);
    EXPECT_EQ(taskState().StatusText, ProductTitle() + " normal");

    // Without a task Space does nothing.
    taskState() = TaskState{};
    pressSpace(&splash);
    // One pass is enough here, as the key is already in the queue.
    QCoreApplication::processEvents();
    EXPECT_FALSE(taskState().JobPaused);
    EXPECT_TRUE(taskState().StatusText.isEmpty());
}

TEST(Splash, MessageBoxClosesItFirst) {
    LanguageReset reset;
    // On the heap, because the message box leads to the window's deletion; the QPointer turns null
    // when that happens.
    QPointer<frmSplash> splash = new frmSplash;
    splash->show();
    testsupport::MessageCapture capture;
    ShowMessage(QStringLiteral("The computation library libvltdlx32.so is missing"), MsgStyle::Exclamation);
    // Either state will do at this point: already deleted, or hidden and waiting for its deletion.
    EXPECT_TRUE(!splash || !splash->isVisible());
    // Deferred deletions wait for an event loop to take them up, and none runs here, so they are
    // delivered by hand before the pointer is checked.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(splash.isNull());
}

// ---------------------------------------------------------------- About

TEST(About, ShowsTitleVersionPlatformAndInstallation) {
    LanguageReset reset;
    LoadLanguage();
    // Written before the box is built, since its description shows the Id.
    WriteSetting(QStringLiteral("AppId"), QStringLiteral("5A3F9C01"));
    QMainWindow main;
    // The pixmap's content does not matter; it only makes the icon non-null for the windowIcon
    // check below.
    main.setWindowIcon(QIcon(QPixmap(16, 16)));
    frmAbout about(&main);
    EXPECT_EQ(about.windowTitle(), QStringLiteral("About Velatra"));
    EXPECT_EQ(about.lblTitle->text(), QStringLiteral("Velatra"));
    EXPECT_EQ(about.lblVersion->text(), kVersion + QStringLiteral("\nLinux OS Session codepage=1252"));
    EXPECT_EQ(about.lblDescription->text(), ProductTagLine() + QStringLiteral("\n Id=5A3F9C01"));
    EXPECT_EQ(about.Label1->text(), HomePageAddress());
    EXPECT_EQ(about.Label2->text(), SecondSiteAddress());
    EXPECT_FALSE(about.windowIcon().isNull());
    EXPECT_TRUE(about.cmdOK->isDefault());
    // Overwrites the test's Id, so that later tests do not find it in the settings.
    WriteSetting(QStringLiteral("AppId"), QString());
}

TEST(About, UnicodeModeIsNamed) {
    LanguageReset reset;
    // The override alone brings in "(Unicode)": the page stays 1252, which the next test expects
    // without that word.
    SetWineOverride(true);
    LoadLanguage();
    EXPECT_EQ(AboutVersionText(), kVersion + QStringLiteral("\nLinux OS (Unicode) Session codepage=1252"));
}

// The code page named is the one the session writes its 8-bit text in
// (the settings file among them), as the regional settings give it; the
// interface texts, held in 1252, go through the wide interfaces wherever
// that page is another, and the box says so.
TEST(About, NamesTheCodePageOfTheRegionalSettings) {
    const struct {
        const char* locale;
        const char* codePage;
        bool unicode;
    } cases[] = {
        {"pl_PL.UTF-8", "1250", true}, {"ru_RU.UTF-8", "1251", true}, {"ja_JP.UTF-8", "932", true},
        {"en_US.UTF-8", "1252", false}, {"C", "1252", false},
    };
    const QByteArray before = qgetenv("LC_ALL");
    // qgetenv gives an empty array both for an unset variable and for an empty one, so whether it
    // was set is kept apart, to restore exactly that.
    const bool had = qEnvironmentVariableIsSet("LC_ALL");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.locale);
        // LC_ALL outranks the other locale variables, so the machine's own settings do not matter.
        // It must be set before LoadLanguage.
        qputenv("LC_ALL", c.locale);
        LanguageReset reset;
        LoadLanguage();
        QMainWindow main;
        frmAbout about(&main);
        EXPECT_EQ(languageState().UnicodeMode, c.unicode);
        // For pl_PL.UTF-8 this is the version, then "Linux OS (Unicode) Session codepage=1250" on
        // a second line.
        EXPECT_EQ(about.lblVersion->text(), kVersion + QStringLiteral("\nLinux OS") +
                                                (c.unicode ? QStringLiteral(" (Unicode)") : QString()) +
                                                QStringLiteral(" Session codepage=") + QLatin1String(c.codePage));
    }
    if (had) qputenv("LC_ALL", before);
    else qunsetenv("LC_ALL");
}

TEST(About, ClickOnALinkOpensItMinimisesTheMainWindowAndCloses) {
    LanguageReset reset;
    QMainWindow main;
    main.show();
    QUrl opened;
    // The opener stands in for the browser and holds references to this test's locals, so it is
    // taken out again once the box has closed.
    frmAbout::SetLinkOpener([&](const QUrl& url) {
        opened = url;
        return false;   // a browser that fails to start changes nothing
    });
    QColor colourWhilePressed;
    // Set up beforehand, because ShowAboutBox returns only after the box closes; the clicks have
    // to come from inside its modal loop.
    WhenModal<frmAbout>([&](frmAbout* about) {
        QLabel* link = about->Label2;
        const QPointF inside(link->width() / 2.0, link->height() / 2.0);
        QMouseEvent press(QEvent::MouseButtonPress, inside, link->mapToGlobal(inside), Qt::LeftButton,
                          Qt::LeftButton, Qt::NoModifier);
        // Sent directly, so the press is fully handled on return and the colour can be read before
        // the release.
        QCoreApplication::sendEvent(link, &press);
        colourWhilePressed = link->palette().color(QPalette::WindowText);
        QMouseEvent release(QEvent::MouseButtonRelease, inside, link->mapToGlobal(inside), Qt::LeftButton,
                            Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(link, &release);
    });
    ShowAboutBox(&main);
    frmAbout::SetLinkOpener({});
    // Red while pressed, in the shade that reads on the window.
    EXPECT_EQ(colourWhilePressed.hsvHue(), 0) << colourWhilePressed.name().toStdString();
    EXPECT_EQ(colourWhilePressed.hsvSaturation(), 255) << colourWhilePressed.name().toStdString();
    EXPECT_EQ(opened, QUrl(SecondSiteAddress()));
    EXPECT_TRUE(main.windowState() & Qt::WindowMinimized);
}

// Goes straight to the given widget, not to the one with focus, so the dialog's own handling of
// Enter and Escape is what gets tested.
void pressKey(QWidget* w, Qt::Key key) {
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
    QCoreApplication::sendEvent(w, &press);
}

struct CloseCase {
    const char* name;
    // A plain function pointer, so the lambdas in the table cannot capture anything.
    void (*close)(frmAbout*);
    int result;   // how the box ended
};

class AboutCloses : public ::testing::TestWithParam<CloseCase> {};

// The box is shown modally with its caption and texts; the way out closes
// it, and ShowAboutBox returns. A box that stays open is closed by the test
// after a second, and the test fails.
TEST_P(AboutCloses, OnItsWayOut) {
    LanguageReset reset;
    bool shown = false;
    QString title, version;
    // Neither Accepted (1) nor Rejected (0), so a box that never reports its end fails the
    // comparison; the forced end below uses -2 for the same reason.
    int result = -1;
    bool closedByTheTest = false;
    WhenModal<frmAbout>([&](frmAbout* about) {
        shown = about->isVisible();
        title = about->windowTitle();
        version = about->lblVersion->text();
        // Connected before the way out is tried, as the signal may come during that very call.
        QObject::connect(about, &QDialog::finished, [&result](int r) { result = r; });
        GetParam().close(about);
        // The box is the timer's context, so if it is destroyed within the second the callback is
        // dropped and never touches a dead box or this test's locals.
        QTimer::singleShot(1000, about, [about, &closedByTheTest] {
            closedByTheTest = true;
            about->done(-2);
        });
    });
    ShowAboutBox(nullptr);
    EXPECT_TRUE(shown);
    EXPECT_EQ(title, QStringLiteral("About Velatra"));
    EXPECT_TRUE(version.startsWith(kVersion)) << version.toStdString();
    EXPECT_FALSE(closedByTheTest);
    EXPECT_EQ(result, GetParam().result);
    // No modal window may stay behind, or it would block input to the windows of later tests.
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

// The names become part of the test names, as in Ways/AboutCloses.OnItsWayOut/escape, so they may
// hold only letters, digits and underscores and must differ from each other.
INSTANTIATE_TEST_SUITE_P(
    Ways, AboutCloses,
    ::testing::Values(CloseCase{"ok_button", [](frmAbout* a) { a->cmdOK->click(); }, QDialog::Accepted},
                      CloseCase{"enter_on_the_default_button", [](frmAbout* a) { pressKey(a, Qt::Key_Return); },
                                QDialog::Accepted},
                      CloseCase{"escape", [](frmAbout* a) { pressKey(a, Qt::Key_Escape); }, QDialog::Rejected}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
