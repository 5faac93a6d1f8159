// The orderly exit: when a close is refused, what it writes, and that a
// cancelled save leaves the program running.
#include "tests/mainwindow/FileCommandsFixture.h"

#include "core/CommandsWait.h"
#include "live/LivePositions.h"
#include "mainwindow/frmSaveNet.h"
#include "mainwindow/WindowPlacement.h"
#include "platform/ProgramFolder.h"
#include "views/Observation.h"
#include "views/ObservationView.h"
#include "views/frmAnimate.h"

#include <QDir>
#include <QEventLoop>
#include <QLocale>
#include <QPointer>
#include <QKeyEvent>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QTimer>
#include <QThread>
#include <QCloseEvent>
#include <QWindow>

#include <utility>

using testsupport::MessageCapture;

namespace {

constexpr int kYes = 6;
constexpr int kNo = 7;

QString exitValue(const QString& key) {
    for (const auto& [k, v] : mainwindow::ExitSettingValues())
        if (k == key) return v;
    return QStringLiteral("<absent>");
}

using Shutdown = FileCommandsTest;

TEST_F(Shutdown, ClosingDuringATaskStopsTheTaskWithoutAQuestion) {
    MessageCapture answers(kYes);
    BeginTask(Task::ExtractSrtm);
    main->close();
    EXPECT_TRUE(main->isVisible());
    EXPECT_TRUE(main->ExitCancelled);
    EXPECT_FALSE(TaskGoesOn());   // told to stop
    EXPECT_TRUE(answers.messages().empty());
    EndTask();
}

TEST_F(Shutdown, ClosingBeforeTheStartupEndedIsRefusedSilently) {
    MessageCapture answers(kYes);
    startupState().StartupDone = false;
    main->close();
    EXPECT_TRUE(main->isVisible());
    EXPECT_TRUE(answers.messages().empty());
}

TEST_F(Shutdown, AnsweringNoLeavesTheTimerRunningAndWritesNothing) {
    main->setTimer1Interval(200);
    MessageCapture answers(kNo);
    main->close();
    EXPECT_TRUE(main->isVisible());
    EXPECT_TRUE(main->Timer1()->isActive());
    EXPECT_EQ(ReadSetting("GPSspeed", "<absent>"), "<absent>");
    ASSERT_EQ(answers.messages().size(), 1u);
    EXPECT_EQ(answers.messages()[0].style, 36);   // question, Yes and No
}

TEST_F(Shutdown, YesWritesTheSettingsAndEnds) {
    MessageCapture answers(kYes);
    QPointer<frmMain> window = main;
    main->close();
    programrun::flushDeletes();
    EXPECT_TRUE(window.isNull());
    EXPECT_EQ(ReadSetting("GPSport", "<absent>"), "3500");
    EXPECT_EQ(ReadSetting("AprsHost", "<absent>"), "127.0.0.1");
    EXPECT_EQ(ReadSetting("UseLandCover", "<absent>"), "1");
}

TEST_F(Shutdown, CancelInTheSaveDialogKeepsTheProgramRunningWithItsTimer) {
    main->setTimer1Interval(200);
    network::state().NetworkModified = true;
    frmPic* picture = newPicture();
    MessageCapture answers(kYes);
    testsupport::WhenModal<frmSaveNet>([](frmSaveNet* d) { d->Command3->click(); });
    main->close();
    EXPECT_TRUE(main->isVisible());
    EXPECT_TRUE(main->ExitCancelled);
    EXPECT_TRUE(main->Timer1()->isActive());
    EXPECT_EQ(main->Timer1()->interval(), 200);
    EXPECT_EQ(pictures::PictureWindows().size(), 1u);
    EXPECT_EQ(pictures::PictureWindows()[0], picture);
    EXPECT_EQ(ReadSetting("GPSport", "<absent>"), "3500");   // written before the save dialog
}

TEST_F(Shutdown, AMaximisedWindowWritesZeroBoundsSoTheNextStartIsMaximised) {
    main->showMaximized();
    QApplication::processEvents();
    for (const char* key : {"MainLeft", "MainTop", "MainWidth", "MainHeight"}) EXPECT_EQ(exitValue(key), "0") << key;
    main->showNormal();
    main->resize(mainwindow::TwipsToPixelsX(9000), mainwindow::TwipsToPixelsY(6000));
    QApplication::processEvents();
    EXPECT_EQ(exitValue("MainWidth"), "9000");
}

TEST_F(Shutdown, SinglesAreWrittenInTheirShortestFormWithAPointInEveryLanguage) {
    const QLocale saved;
    for (const QLocale& language : {QLocale::c(), QLocale(QLocale::French, QLocale::France),
                                    QLocale(QLocale::German, QLocale::Germany)}) {
        QLocale::setDefault(language);
        programSettings().home.HomeLat_deg = 0.1f;
        EXPECT_EQ(exitValue("HomeLat"), "0.1") << language.name().toStdString();
        live::settings().GPStx_s = 30.5f;
        EXPECT_EQ(exitValue("GPStx"), "30.5") << language.name().toStdString();
    }
    QLocale::setDefault(saved);
}

// A second close of the main window, 0 to 200 ms after the first, while the
// first asks "Are you sure" or shows "Save Networks": by the window manager
// and by File > Exit, with a flight playing, paused and with none, with a
// changed network. The second joins the first: each question is asked once,
// the user's answer holds, and the program never ends without it.
class ASecondClose : public Shutdown {
protected:
    enum class Flight { None, Playing, Paused };
    enum class Answer { NoToTheQuestion, CancelTheSave, ExitWithoutSaving };

    void SetUp() override {
        Shutdown::SetUp();
        savedFolder = platform::ProgramFolder();
        platform::SetProgramFolder(work.path());
        ASSERT_TRUE(QDir().mkpath(views::FramesFolder()));
        QImage frame(views::kFrameWidth_px, views::kFrameHeight_px, QImage::Format_RGB32);
        for (int n = 1; n <= 20; ++n) {
            frame.fill(QColor(n * 10, 120, 200));
            ASSERT_TRUE(frame.save(QDir(views::FramesFolder()).filePath(views::FlightFrameName(n)), "BMP"));
        }
    }
    void TearDown() override {
        StopFlight();
        Shutdown::TearDown();
        platform::SetProgramFolder(savedFolder);
    }

    // The second close `delay_ms` after this is called, while the caller's
    // question stands (its own loop runs meanwhile, as a real box's does).
    void secondCloseWhileAsking(int delay_ms) {
        QEventLoop asking;
        QTimer::singleShot(delay_ms, main, [this] {
            if (QWindow* handle = main->windowHandle()) {
                handle->close();
                // The window manager's close as the window receives it,
                // past the question's modality while the first close is
                // under way.
                QCloseEvent byTheManager;
                QCoreApplication::sendEvent(handle, &byTheManager);
            }
            if (main) main->runCommand(QStringLiteral("mnuFileExit"));   // File > Exit
        });
        QTimer::singleShot(delay_ms + 40, &asking, &QEventLoop::quit);
        asking.exec();
    }

    // One exit with a second close in it: how often each question came.
    struct Asked {
        int questions = 0, saveDialogs = 0;
    };
    Asked exitWithASecondClose(Flight flight, int delay_ms, bool duringTheSave, Answer answer) {
        network::state().NetworkModified = true;
        if (flight != Flight::None) {
            views::PlayFlight(3);
            if (flight == Flight::Paused) frmAnimate::current()->Command1_Click();
            EXPECT_EQ(FlightPaused(), flight == Flight::Paused);
        }
        Asked asked;
        MessageCapture answers;
        answers.setAnswerFunction([&](const QString& text, int) {
            if (!text.startsWith(QStringLiteral("Are you sure"))) return kYes;
            ++asked.questions;
            if (!duringTheSave) secondCloseWhileAsking(delay_ms);
            return answer == Answer::NoToTheQuestion ? kNo : kYes;
        });
        if (answer != Answer::NoToTheQuestion) {
            testsupport::WhenModal<frmSaveNet>([&](frmSaveNet* d) {
                ++asked.saveDialogs;
                if (duringTheSave) secondCloseWhileAsking(delay_ms);
                (answer == Answer::ExitWithoutSaving ? d->Command2 : d->Command3)->click();
            });
        }
        main->close();
        // Whatever the second close might have left behind runs now.
        for (int i = 0; i < 20; ++i) {
            QApplication::processEvents(QEventLoop::AllEvents, 10);
            QThread::msleep(5);
        }
        StopFlight();
        return asked;
    }

    QString savedFolder;
};

TEST_F(ASecondClose, JoinsTheExitThatAsks) {
    const char* const flightNames[] = {"no flight", "a flight playing", "a flight paused"};
    for (const Flight flight : {Flight::None, Flight::Playing, Flight::Paused}) {
        for (const int delay_ms : {0, 50, 200}) {
            for (const bool duringTheSave : {false, true}) {
                for (const Answer answer : {Answer::NoToTheQuestion, Answer::CancelTheSave}) {
                    if (duringTheSave && answer == Answer::NoToTheQuestion) continue;   // no save dialog then
                    const std::string what = std::string(flightNames[int(flight)]) + ", " + std::to_string(delay_ms) +
                                             " ms, during " + (duringTheSave ? "the save" : "the question");
                    const Asked asked = exitWithASecondClose(flight, delay_ms, duringTheSave, answer);
                    ASSERT_TRUE(main) << what << ": the program ended";
                    EXPECT_EQ(asked.questions, 1) << what;
                    EXPECT_EQ(asked.saveDialogs, answer == Answer::NoToTheQuestion ? 0 : 1) << what;
                    EXPECT_TRUE(main->isVisible()) << what;
                    EXPECT_TRUE(main->ExitCancelled) << what;
                    EXPECT_TRUE(network::state().NetworkModified) << what << ": the change was lost";
                }
            }
        }
    }
    // The answer that ends the program ends it, once.
    QPointer<frmMain> window = main;
    const Asked asked = exitWithASecondClose(Flight::Playing, 50, true, Answer::ExitWithoutSaving);
    programrun::flushDeletes();
    EXPECT_TRUE(window.isNull()) << "the exit answered did not end the program";
    EXPECT_EQ(asked.questions, 1);
    EXPECT_EQ(asked.saveDialogs, 1);
    EXPECT_EQ(ReadSetting("GPSport", "<absent>"), "3500") << "the settings were not written";
}


// Space, S and s in a picture window while a flight plays, and while it
// stands paused: no task runs, so they do there what they do with no flight
// (nothing is paused or slowed, the status line keeps its text, a playing
// flight moves on); then File > Exit answered Yes ends the program. Space
// once ran the pause loop of a task under the flight ("Velatra normal
// paused" while the frames moved) and the Exit answered inside it only
// ended the flight: the program stayed.
class KeysInAPictureDuringAFlight : public ASecondClose, public ::testing::WithParamInterface<bool> {};

TEST_P(KeysInAPictureDuringAFlight, DoWhatTheyDoWithoutAFlightAndExitEndsTheProgram) {
    const bool paused = GetParam();
    frmPic* picture = newPicture(QStringLiteral("picture"));
    ASSERT_NE(picture, nullptr);
    picture->PicIsNew = false;   // nothing to offer for saving at the exit
    network::state().NetworkModified = false;
    views::PlayFlight(10);
    QPointer<frmAnimate> animation = frmAnimate::current();
    ASSERT_NE(animation, nullptr);
    if (paused) animation->Command1_Click();
    ASSERT_EQ(FlightPlays(), !paused);
    ASSERT_EQ(FlightPaused(), paused);
    const QString statusBefore = QStringLiteral("before the keys");
    SetStatusText(statusBefore);

    MessageCapture answers(kYes);
    QPointer<frmMain> window = main;
    bool exitRan = false;
    bool pauseLoopSeen = false;
    QStringList statusesDuringTheKeys;
    const QMetaObject::Connection watch =
        QObject::connect(&TaskNotifier::instance(), &TaskNotifier::statusTextChanged, main,
                         [&](const QString& text) { statusesDuringTheKeys << text; });
    // File > Exit comes as a user's command a little after the keys, while
    // whatever they began runs (a pause loop beneath them would hold the
    // keys until it ended).
    QTimer exitLater;
    exitLater.setSingleShot(true);
    QObject::connect(&exitLater, &QTimer::timeout, [&] {
        pauseLoopSeen = taskState().JobPaused || taskState().JobSlow;
        exitRan = true;
        if (window) window->runCommand(QStringLiteral("mnuFileExit"));
    });
    // A pause loop nobody ends would hold the test for ever: Stop ends it.
    QTimer rescue;
    rescue.setSingleShot(true);
    QObject::connect(&rescue, &QTimer::timeout, [] { StopTask(); });
    rescue.start(20000);
    exitLater.start(2000);

    const int frameBefore = animation->HScroll1->value();
    for (const auto& [key, text] : {std::pair{Qt::Key_Space, " "}, std::pair{Qt::Key_S, "S"},
                                    std::pair{Qt::Key_S, "s"}, std::pair{Qt::Key_Space, " "}}) {
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, QString::fromLatin1(text));
        QApplication::sendEvent(picture->Picture1, &press);
        if (exitRan) break;
        EXPECT_FALSE(taskState().JobPaused) << text;
        EXPECT_FALSE(taskState().JobSlow) << text;
    }
    if (!exitRan) {
        EXPECT_EQ(taskState().StatusText, statusBefore) << "the keys wrote on the status line";
        for (const QString& text : statusesDuringTheKeys)
            EXPECT_FALSE(text.contains(QStringLiteral("paused")) || text.contains(QStringLiteral("slow")))
                << text.toStdString();
        EXPECT_EQ(FlightPlays(), !paused) << "the keys changed the flight";
        EXPECT_EQ(FlightPaused(), paused) << "the keys changed the flight";
        if (!paused) {
            (void)QTest::qWaitFor(
                [&] { return exitRan || !animation || animation->HScroll1->value() != frameBefore; }, 5000);
            if (!exitRan && animation) {
                EXPECT_NE(animation->HScroll1->value(), frameBefore) << "the flight stood still after the keys";
            }
        }
    }
    QObject::disconnect(watch);
    EXPECT_TRUE(QTest::qWaitFor([&] { return exitRan; }, 10000));
    EXPECT_FALSE(pauseLoopSeen) << "a pause loop ran under the flight";
    for (int i = 0; i < 20 && window; ++i) {
        QApplication::processEvents(QEventLoop::AllEvents, 10);
        programrun::flushDeletes();
    }
    rescue.stop();
    EXPECT_TRUE(window.isNull()) << "File > Exit answered Yes did not end the program";
    bool asked = false;
    for (const auto& m : answers.messages()) asked = asked || m.text.startsWith(QStringLiteral("Are you sure"));
    EXPECT_TRUE(asked);
}

INSTANTIATE_TEST_SUITE_P(FlightStates, KeysInAPictureDuringAFlight, ::testing::Bool(),
                         [](const auto& info) { return info.param ? std::string("Paused") : std::string("Playing"); });

} // namespace
