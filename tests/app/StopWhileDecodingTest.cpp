// Stop pressed while a picture decodes inside something larger: a picture
// named on the command line at start-up, the pictures a network reopens
// (named on the command line or chosen with File > Open networks). The
// decoder is a test decoder that works without end on a picture named
// "busy"; the program's own decoder is put back afterwards. Whatever the
// enclosing task does after the stop, the status line keeps "Stopped by
// user.", no progress figure stands still, nothing of the picture opens and
// the menus come back.
#include "tests/app/ProgramRun.h"
#include "tests/core/AnswerFileDialog.h"
#include "tests/core/ModalDriver.h"
#include "tests/support/TestSupport.h"

#include "mainwindow/StatusBar.h"
#include "mainwindow/ToolbarStrip.h"
#include "network/NetworkFiles.h"
#include "pictures/frmPic.h"
#include "pictures/OpenPicture.h"
#include "pictures/PictureWindows.h"
#include "vltdecode/PictureDecoder.h"

#include <QAction>
#include <QFileDialog>
#include <QImage>
#include <QKeyEvent>
#include <QMenu>
#include <QRegularExpression>
#include <QTimer>

#include <algorithm>
#include <functional>

using programrun::ProgramRun;
using testsupport::MessageCapture;

namespace {

QString testDecoder() { return QCoreApplication::applicationDirPath() + QStringLiteral("/vlt_test_decoder"); }

// What the program looked like while the picture decoded.
struct SeenWhileDecoding {
    bool seen = false;
    bool mainEnabled = false;
    bool stopEnabled = false;
    bool taskRunning = false;
};

// How the user stops the decode.
enum class StopBy { StopCommand, EscInTheMainWindow, EscInTheSplash };

struct StopCase {
    const char* name;
    StopBy by;
};

void pressEscape(QWidget* target) {
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &press);
}

QWidget* visibleSplash() {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == QLatin1String("frmSplash") && w->isVisible()) return w;
    return nullptr;
}

class StopWhileDecoding : public ProgramRun {
protected:
    void SetUp() override {
        ProgramRun::SetUp();
        pictures::SetPictureDecoderProgram(testDecoder());
        pictures::SetPictureDecoderTimeLimit(120);
    }
    void TearDown() override {
        pictures::SetPictureDecoderProgram(QString());
        pictures::SetPictureDecoderTimeLimit(0);
        ProgramRun::TearDown();
    }

    // A picture the test decoder works on without end once it is asked;
    // the program's own decoder reads it (its header is a real PNG's).
    QString writePicture(const QString& name) {
        const QString path = work.filePath(name);
        QImage image(16, 16, QImage::Format_RGB32);
        image.fill(Qt::darkGreen);
        EXPECT_TRUE(image.save(path, "PNG"));
        return path;
    }

    // Once the status line names `shown`, notes how the program looks and
    // stops the decode as `by` says, from the event loop the wait runs.
    void stopWhenShown(const QString& shown, StopBy by) {
        QObject::connect(&TaskNotifier::instance(), &TaskNotifier::statusTextChanged, &context,
                         [this, shown, by](const QString& text) {
                             if (text != shown || seen.seen) return;
                             seen.seen = true;
                             QTimer::singleShot(0, &context, [this, by] {
                                 frmMain* main = MainForm();
                                 if (!main) return;
                                 seen.mainEnabled = main->isEnabled();
                                 const QAction* stop = main->menuItem(QStringLiteral("mnuStop"));
                                 seen.stopEnabled = stop && stop->isEnabled();
                                 seen.taskRunning = TaskGoesOn();
                                 switch (by) {
                                 case StopBy::StopCommand:
                                     // As a click does: only an enabled item runs.
                                     if (stop && stop->isEnabled()) main->runCommand(QStringLiteral("mnuStop"));
                                     break;
                                 case StopBy::EscInTheMainWindow:
                                     if (main->isEnabled()) pressEscape(main);
                                     break;
                                 case StopBy::EscInTheSplash:
                                     if (QWidget* splash = visibleSplash()) pressEscape(splash);
                                     break;
                                 }
                             });
                         });
    }

    // The status bar after the stop: the stop said, no figure, no bar, the
    // menus back and Stop off again.
    void expectStoppedAndIdle() {
        frmMain* main = MainForm();
        ASSERT_NE(main, nullptr);
        EXPECT_EQ(taskState().StatusText, TaskStoppedText());
        EXPECT_EQ(main->statusPanel()->statusText(), TaskStoppedText());
        const QString figure = main->statusPanel()->progressLabel();
        EXPECT_FALSE(QRegularExpression(QStringLiteral("\\d+%")).match(figure).hasMatch())
            << "a progress figure stands: " << figure.toStdString();
        EXPECT_FALSE(main->statusPanel()->progressVisible());
        EXPECT_FALSE(TaskGoesOn());
        EXPECT_FALSE(TaskOpen());
        EXPECT_FALSE(TaskStoppedByUser());
        EXPECT_TRUE(main->isEnabled());
        const QAction* stop = main->menuItem(QStringLiteral("mnuStop"));
        ASSERT_NE(stop, nullptr);
        EXPECT_FALSE(stop->isEnabled());
        const QAction* file = main->menuItem(QStringLiteral("mnuFile"));
        if (file) {
            EXPECT_TRUE(file->isEnabled());
        }
        EXPECT_EQ(pictures::PictureDecoderProcessId(), 0) << "the decoder was not ended";
    }

    QObject context;
    SeenWhileDecoding seen;
};

class StopAtStartup : public StopWhileDecoding, public ::testing::WithParamInterface<StopCase> {};

// A picture named on the command line decodes while the start-up runs: the
// main window takes Stop meanwhile, whichever way the user gives it.
TEST_P(StopAtStartup, APictureNamedOnTheCommandLineIsStoppedLikeAnyOther) {
    const QString busy = writePicture(QStringLiteral("busy.png"));
    MessageCapture answers(6);
    stopWhenShown(QStringLiteral("Decoding busy.png..."), GetParam().by);
    ASSERT_TRUE(Main(busy));
    ASSERT_TRUE(seen.seen) << "the status line never named the picture";
    EXPECT_TRUE(seen.taskRunning);
    EXPECT_TRUE(seen.mainEnabled) << "the main window took no input while the picture decoded";
    EXPECT_TRUE(seen.stopEnabled) << "Stop was greyed while the picture decoded";
    EXPECT_TRUE(pictures::PictureWindows().empty());
    EXPECT_TRUE(answers.messages().empty()) << answers.messages()[0].text.toStdString();
    EXPECT_TRUE(startupState().StartupDone);
    expectStoppedAndIdle();
}

INSTANTIATE_TEST_SUITE_P(Ways, StopAtStartup,
                         ::testing::Values(StopCase{"StopCommand", StopBy::StopCommand},
                                           StopCase{"EscInTheMainWindow", StopBy::EscInTheMainWindow},
                                           StopCase{"EscInTheSplash", StopBy::EscInTheSplash}),
                         [](const ::testing::TestParamInfo<StopCase>& info) { return info.param.name; });

// What the main window offers: the top menus that are enabled, the toolbar
// buttons shown and whether Stop acts.
struct Offered {
    QStringList menus;
    std::vector<int> buttons;
    bool stop = false;
};

Offered offeredBy(const frmMain* main) {
    Offered o;
    for (int m = 1; m <= 7; ++m)
        if (const QMenu* menu = main->topMenu(m); menu && menu->menuAction()->isEnabled())
            o.menus << menu->title().remove(QLatin1Char('&'));
    const mainwindow::ToolbarLayout& bar = main->toolbarStrip()->buttonLayout();
    for (int k = 0; k < int(bar.visible.size()); ++k)
        if (bar.visible[k]) o.buttons.push_back(k);
    const QAction* stop = main->menuItem(QStringLiteral("mnuStop"));
    o.stop = stop && stop->isEnabled();
    return o;
}

// A picture named on the command line decodes as a quiet task of the
// start-up, and greys what it cannot do as any task does: while it decodes
// every menu and every toolbar button but Stop is greyed, so nothing can be
// chosen that would do nothing; Stop acts. Once it has decoded, every menu
// and the toolbar come back and File > Exit ends the program.
TEST_F(StopWhileDecoding, WhileAStartupPictureDecodesOnlyStopIsOfferedAndAfterItEverything) {
    const QString slow = writePicture(QStringLiteral("slow.png"));
    MessageCapture answers(6);
    Offered during;
    bool seenDecoding = false;
    QObject::connect(&TaskNotifier::instance(), &TaskNotifier::statusTextChanged, &context,
                     [&, slow](const QString& text) {
                         if (text != QStringLiteral("Decoding slow.png...") || seenDecoding) return;
                         seenDecoding = true;
                         QTimer::singleShot(0, &context, [&, slow] {
                             if (const frmMain* main = MainForm()) during = offeredBy(main);
                             // The decoder finishes once this file is there.
                             testsupport::WriteFile(slow + QStringLiteral(".go"), "go");
                         });
                     });
    ASSERT_TRUE(Main(slow));
    ASSERT_TRUE(seenDecoding) << "the status line never named the picture";
    EXPECT_EQ(during.menus, QStringList()) << "menus offered while the picture decoded";
    EXPECT_EQ(during.buttons, std::vector<int>{mainwindow::kToolbarButtonCount - 1}) << "only Stop is shown";
    EXPECT_TRUE(during.stop);

    ASSERT_EQ(pictures::PictureWindows().size(), 1u);
    EXPECT_TRUE(answers.messages().empty()) << answers.messages()[0].text.toStdString();
    frmMain* main = MainForm();
    ASSERT_NE(main, nullptr);
    const Offered after = offeredBy(main);
    EXPECT_EQ(after.menus.size(), 7) << after.menus.join(QLatin1Char(' ')).toStdString();
    EXPECT_GT(after.buttons.size(), 1u);
    EXPECT_EQ(std::count(after.buttons.begin(), after.buttons.end(), mainwindow::kToolbarButtonCount - 1), 0);
    EXPECT_FALSE(after.stop);

    main->runCommand(QStringLiteral("mnuFileExit"));
    programrun::flushDeletes();
    EXPECT_EQ(MainForm(), nullptr) << "File > Exit did not end the program";
}

// Without a stop the start-up ends as it always did, with the picture open.
TEST_F(StopWhileDecoding, AStartupPictureThatDecodesOpensAndTheStartupCompletes) {
    pictures::SetPictureDecoderProgram(QString());
    const QString valley = writePicture(QStringLiteral("valley.png"));
    MessageCapture answers(6);
    ASSERT_TRUE(Main(valley));
    ASSERT_EQ(pictures::PictureWindows().size(), 1u);
    EXPECT_EQ(taskState().StatusText, TaskCompletedText());
    EXPECT_FALSE(TaskGoesOn());
    EXPECT_FALSE(TaskOpen());
    EXPECT_TRUE(MainForm()->isEnabled());
}

// A network file naming pictures to reopen, written by the program before
// it starts (or between runs): the pictures are taken as if open.
QString writeNetworkWithPictures(const QString& netPath, const QStringList& pictureFiles) {
    network::NewNetwork(false);
    network::state().units[1].name.set(QStringLiteral("Ridge"));
    network::neighbours().networkPictureFiles = [pictureFiles] { return pictureFiles; };
    EXPECT_TRUE(network::SaveNetwork(netPath));
    network::neighbours().networkPictureFiles = nullptr;
    return netPath;
}

// Opening a network runs the map, each picture and the drawing as steps of
// one task: a Stop in a picture's decode stays the task's last word, the
// pictures after it are not decoded, the network itself is open.
TEST_F(StopWhileDecoding, StopInANetworksPictureOpenedFromTheFileMenuStaysSaid) {
    const QString busy = writePicture(QStringLiteral("busy.png"));
    // The test decoder answers this one at once: it would open if the
    // opening went on after the stop.
    const QString after = writePicture(QStringLiteral("after.png"));
    const QString net = writeNetworkWithPictures(work.filePath(QStringLiteral("ridge.net")), {busy, after});
    // The network saved last is the one the start-up reopens: a plain one,
    // so that the start-up decodes nothing no one stops.
    const QString plain = writeNetworkWithPictures(work.filePath(QStringLiteral("plain.net")), {});
    programrun::resetProgramState();
    MessageCapture answers(6);
    ASSERT_TRUE(Main(QString()));
    ASSERT_EQ(network::state().ProjectFile, plain);
    ASSERT_TRUE(answers.messages().empty()) << answers.messages()[0].text.toStdString();

    stopWhenShown(QStringLiteral("Decoding busy.png..."), StopBy::StopCommand);
    testsupport::WhenModal<QFileDialog>([net](QFileDialog* d) { testsupport::AnswerFileDialog(d, net, 5000); });
    ASSERT_TRUE(MainForm()->runCommand(QStringLiteral("mnuFileOpenNet")));
    ASSERT_TRUE(seen.seen) << "the status line never named the picture";
    EXPECT_TRUE(seen.mainEnabled);
    EXPECT_TRUE(seen.stopEnabled);
    EXPECT_TRUE(answers.messages().empty()) << answers.messages()[0].text.toStdString();
    EXPECT_EQ(network::state().ProjectFile, net);
    EXPECT_EQ(network::state().units[1].name.trimmed(), QStringLiteral("Ridge"));
    EXPECT_TRUE(pictures::PictureWindows().empty());
    expectStoppedAndIdle();

    // The next task ends as tasks do: the stop was this one's only.
    BeginTask(Task::MapStatistics);
    EndTask();
    EXPECT_EQ(taskState().StatusText, TaskCompletedText());
}

// The same network named on the command line: opened during the start-up.
TEST_F(StopWhileDecoding, StopInANetworksPictureAtStartupStaysSaid) {
    const QString busy = writePicture(QStringLiteral("busy.png"));
    const QString net = writeNetworkWithPictures(work.filePath(QStringLiteral("ridge.net")), {busy});
    programrun::resetProgramState();
    MessageCapture answers(6);
    stopWhenShown(QStringLiteral("Decoding busy.png..."), StopBy::StopCommand);
    ASSERT_TRUE(Main(net));
    ASSERT_TRUE(seen.seen) << "the status line never named the picture";
    EXPECT_TRUE(seen.mainEnabled);
    EXPECT_TRUE(seen.stopEnabled);
    EXPECT_EQ(network::state().ProjectFile, net);
    EXPECT_TRUE(pictures::PictureWindows().empty());
    EXPECT_TRUE(startupState().StartupDone);
    expectStoppedAndIdle();
}

} // namespace
