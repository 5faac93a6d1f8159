// Flights over a map with the main window open: the frames a flight writes
// (counted from the two units' distance, read back by ImageMagick and byte
// by byte), no frames, the overwrite question, a frames folder or frame that
// cannot be written, and playback with its pauses; the helpers they count
// with.
#include "views/Observation.h"
#include "views/ObservationView.h"
#include "views/frmAnimate.h"
#include "views/frmObs.h"
#include "views/ViewConnections.h"

#include "core/ProgramSettings.h"
#include "core/TaskControl.h"
#include "core/CommandsWait.h"
#include "core/TaskControlForTests.h"
#include "core/UserMessages.h"
#include "core/LoopGate.h"
#include "core/WindowCloseGate.h"
#include "link/LinkState.h"
#include "link/ObservationHooks.h"
#include "link/frmLink.h"
#include "network/NetworkModel.h"
#include "pictures/OpenPicture.h"
#include "pictures/PictureWindows.h"
#include "pictures/PictureWindowRegistry.h"
#include "pictures/frmPic.h"
#include "pictures/PictureMouse.h"
#include "pictures/VirtualKeys.h"
#include "platform/ProgramFolder.h"
#include "terrain/RawCellReaders.h"
#include "terrain/MapGridLookup.h"
#include "tests/core/ConversionShortcutDriver.h"
#include "tests/views/LineOfSightMap.h"

#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QTimer>
#include <QEventLoop>
#include <QPointer>
#include <QThread>
#include <cmath>
#include <functional>
#include <set>

namespace {

constexpr double kMetresPerDegree = 6'367'000.0 * 3.14159265358979 / 180.0;

class Flights : public rendertest::PictureWindowTest {
protected:
    void SetUp() override {
        rendertest::PictureWindowTest::SetUp();
        savedFolder = platform::ProgramFolder();
        complib::SetLibraryPath(platform::ProgramFile(QStringLiteral("libvltdlx32.so")));
        platform::SetProgramFolder(dir.path());
        // 12 km square, 200 m cells, rolling ground.
        lostest::SetLosMap(61, 61, 200, [](int c, int r) { return int(300 + 80 * std::sin(c / 6.0) * std::cos(r / 7.0)); });
        views::observationState() = views::ObservationState{};
        network::ReDimNetwork(1, 2, 1);
        network::NetworkState& s = network::state();
        // Two units 10 km apart, north and south of the map's centre.
        const double half_deg = 5000.0 / kMetresPerDegree;
        s.units[1].longitude_deg = 7.5f, s.units[1].latitude_deg = float(46.5 - half_deg);
        s.units[2].longitude_deg = 7.5f, s.units[2].latitude_deg = float(46.5 + half_deg);
        s.units[1].elevation_m = 300, s.units[2].elevation_m = 300;
        s.units[1].name.set(QStringLiteral("Base"));
        s.units[2].name.set(QStringLiteral("Hill"));
        sourcePicture();
    }
    void TearDown() override {
        if (frmAnimate* w = frmAnimate::current()) delete w;
        platform::SetProgramFolder(savedFolder);
        rendertest::PictureWindowTest::TearDown();
    }
    void sourcePicture() {
        frmPic* w = pictures::LoadPictureFile(QString(), -1);
        ASSERT_NE(w, nullptr);
        const terrain::MapCorners& k = terrain::state().mapCorners;
        w->lon1 = k.lon1, w->lat1 = k.lat1, w->lon2 = k.lon2, w->lat2 = k.lat2;
        w->lon3 = k.lon3, w->lat3 = k.lat3, w->lon4 = k.lon4, w->lat4 = k.lat4;
        QImage& image = w->Picture1->image();
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) image.setPixel(x, y, qRgb(4 * x, 255 - 4 * y, 90));
        w->Picture1->MakePersistent();
    }
    QString frames() const { return dir.filePath(QStringLiteral("frames")); }
    bool playInMainLoop(const std::function<void()>& start, const std::function<bool()>& done, int interval_ms);
    QStringList frameFiles() const {
        return QDir(frames()).entryList({QStringLiteral("flig*.bmp")}, QDir::Files, QDir::Name);
    }
    QString savedFolder;
};

TEST_F(Flights, TenKilometresAt500MetresASecondAndThreeFramesASecondMakeSixtyFrames) {
    views::CreateFlight(40, 1, 2, 0, false);
    const QStringList files = frameFiles();
    ASSERT_EQ(files.size(), 60);
    EXPECT_EQ(files.front(), QStringLiteral("flig0001.bmp"));
    EXPECT_EQ(files.back(), QStringLiteral("flig0060.bmp"));
    EXPECT_TRUE(messages.messages().empty());
    EXPECT_FALSE(TaskGoesOn());
    // The program's own BMP layout: pixel data at byte 58, 24 bits, bottom-up.
    QFile f(QDir(frames()).filePath(QStringLiteral("flig0001.bmp")));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray b = f.readAll();
    auto u32 = [&](int at) { return quint32(quint8(b[at])) | quint32(quint8(b[at + 1])) << 8 |
                                    quint32(quint8(b[at + 2])) << 16 | quint32(quint8(b[at + 3])) << 24; };
    EXPECT_EQ(b.left(2), QByteArray("BM"));
    EXPECT_EQ(u32(10), 58u);
    EXPECT_EQ(u32(18), 320u);
    EXPECT_EQ(u32(22), 200u);
    EXPECT_EQ(quint8(b[28]), 24);
    EXPECT_EQ(b.size(), 58 + 960 * 200);
    // Frames seen from moving eyes differ.
    QFile last(QDir(frames()).filePath(QStringLiteral("flig0060.bmp")));
    ASSERT_TRUE(last.open(QIODevice::ReadOnly));
    EXPECT_NE(last.readAll(), b);
    REQUIRE_TOOL(QStringLiteral("identify"));
    QByteArray out;
    ASSERT_EQ(testsupport::RunProgram(QStringLiteral("identify"),
                                      {QStringLiteral("-format"), QStringLiteral("%m %w %h\n"), f.fileName()}, &out),
              0);
    EXPECT_EQ(out.trimmed(), QByteArray("BMP3 320 200"));   // a BMP with the 40-byte header
}

TEST_F(Flights, AFlightThatRoundsToNoFrameWritesAndAsksNothing) {
    views::observationState().options.FlightSpeed = 100000;   // 0.3 frames
    QDir().mkpath(frames());
    QFile old(QDir(frames()).filePath(QStringLiteral("flig0001.bmp")));
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("old");
    old.close();
    views::CreateFlight(40, 1, 2, 0, false);
    EXPECT_EQ(frameFiles(), QStringList{QStringLiteral("flig0001.bmp")});
    EXPECT_TRUE(messages.messages().empty());
    EXPECT_FALSE(TaskGoesOn());
}

// Nothing stopped such a flight: the status line says why it has no frame.
TEST_F(Flights, AFlightWithoutFramesSaysWhyInsteadOfStoppedByUser) {
    struct Case {
        const char* name;
        float framesPerSecond, speed_mps;
        bool sameSpot;   // the target moved onto the observer's spot
        const char* reason;
    };
    const Case cases[] = {
        {"rate reads as 0", 0, 500, false, "frame rate reads as 0"},
        {"too fast for the path", 3, 100000, false, "make no frame"},
        {"path too short", 3, 500, true, "0.0 m between the units"},
    };
    for (const Case& c : cases) {
        views::observationState().options.FlightFramesPerSecond = c.framesPerSecond;
        views::observationState().options.FlightSpeed = c.speed_mps;
        network::NetworkState& s = network::state();
        const float targetLat = s.units[2].latitude_deg;
        if (c.sameSpot) s.units[2].latitude_deg = s.units[1].latitude_deg;
        views::CreateFlight(40, 1, 2, 0, false);
        s.units[2].latitude_deg = targetLat;
        const QString status = taskState().StatusText;
        EXPECT_TRUE(status.startsWith(QStringLiteral("No flight: "))) << c.name << ": " << status.toStdString();
        EXPECT_TRUE(status.contains(QLatin1String(c.reason))) << c.name << ": " << status.toStdString();
        EXPECT_FALSE(status.contains(QStringLiteral("Stopped"))) << c.name;
        EXPECT_TRUE(frameFiles().isEmpty()) << c.name;
        EXPECT_FALSE(TaskGoesOn()) << c.name;
    }
    EXPECT_TRUE(messages.messages().empty());
}

TEST_F(Flights, NoToOverwritingLeavesTheOldFramesAndYesReplacesThem) {
    QDir().mkpath(frames());
    for (const char* name : {"flig0001.bmp", "flig0099.bmp"}) {
        QFile f(QDir(frames()).filePath(QString::fromLatin1(name)));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("old");
    }
    messages.setAnswer(7);
    views::CreateFlight(40, 1, 2, 0, false);
    ASSERT_EQ(messages.messages().size(), 1u);
    EXPECT_EQ(messages.messages()[0].text, QStringLiteral("Overwrite flig BMP files ?"));
    EXPECT_EQ(frameFiles(), (QStringList{QStringLiteral("flig0001.bmp"), QStringLiteral("flig0099.bmp")}));
    messages.setAnswer(6);
    views::CreateFlight(40, 1, 2, 0, false);
    EXPECT_EQ(frameFiles().size(), 60);
    EXPECT_FALSE(frameFiles().contains(QStringLiteral("flig0099.bmp")));
}

TEST_F(Flights, AFrameThatCannotBeWrittenEndsTheFlightNamingIt) {
    testsupport::WithFileSizeLimit(100000, [] { views::CreateFlight(40, 1, 2, 0, false); });
    ASSERT_FALSE(messages.messages().empty());
    EXPECT_TRUE(messages.messages().back().text.contains(QStringLiteral("flig0001.bmp")))
        << qPrintable(messages.messages().back().text);
    EXPECT_TRUE(frameFiles().isEmpty());
    EXPECT_FALSE(TaskGoesOn());
}

TEST_F(Flights, AFramesFolderThatCannotBeMadeIsNamed) {
    QFile blocker(frames());   // a file where the folder should be
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    views::CreateFlight(40, 1, 2, 0, false);
    ASSERT_EQ(messages.messages().size(), 1u);
    EXPECT_TRUE(messages.messages()[0].text.contains(QStringLiteral("frames")));
    EXPECT_FALSE(TaskGoesOn());
}

// Runs `start` inside a loop standing for the program's main loop (one
// event loop deep, as QApplication::exec runs it) until `done` answers true
// after a frame step of the animation window, or the time is up; true when
// it did. Every frame step is checked to run in that loop with no loop
// beneath it: no nested loop runs while the window plays or is paused.
// The frames follow each other every `interval_ms` (the rate's own
// interval is checked apart).
bool Flights::playInMainLoop(const std::function<void()>& start, const std::function<bool()>& done,
                             int interval_ms) {
    QEventLoop mainLoop;
    bool finished = false;
    int nestedSteps = 0, steps = 0;
    auto watch = [&] {
        ++steps;
        if (QThread::currentThread()->loopLevel() != 1 || NestedLoopRuns()) ++nestedSteps;
        if (!finished && done()) {
            finished = true;
            mainLoop.quit();
        }
    };
    QTimer::singleShot(0, &mainLoop, [&] {
        frmAnimate::instance()->setFrameWatch(watch);
        start();
        if (interval_ms > 0) frmAnimate::current()->frameTimer().setInterval(interval_ms);
    });
    QTimer::singleShot(120000, &mainLoop, &QEventLoop::quit);
    SetMainLoopLevel(1);
    mainLoop.exec();
    SetMainLoopLevel(0);
    if (frmAnimate* w = frmAnimate::current()) w->setFrameWatch({});
    EXPECT_GT(steps, 0);
    EXPECT_EQ(nestedSteps, 0) << "of " << steps << " frame steps ran inside a loop beneath the main loop";
    return finished;
}

TEST_F(Flights, PlaybackShowsEveryFrameThenPausesAtTheFirstMissingOneAndReplays) {
    views::CreateFlight(40, 1, 2, 0, false);
    ASSERT_EQ(frameFiles().size(), 60);
    std::vector<int> shown;
    int pauses = 0;
    bool returnedAtOnce = false;
    const bool ended = playInMainLoop(
        [&] {
            views::PlayFlight(3);
            // The command has returned; the flight plays on from the timer.
            returnedAtOnce = FlightPlays();
        },
        [&] {
            frmAnimate* w = frmAnimate::current();
            if (FlightPlays()) shown.push_back(w->HScroll1->value());
            if (FlightPaused()) {
                ++pauses;
                EXPECT_EQ(w->HScroll1->maximum(), 61);
                EXPECT_EQ(w->Command1->text(), QStringLiteral("Play"));
                // Play replays from frame 1; the second end stops it.
                if (pauses == 1) QTimer::singleShot(0, w, [w] { QTest::mouseClick(w->Command1, Qt::LeftButton); });
                else QTimer::singleShot(0, [] { StopFlight(); });
            }
            return !w->playbackRunning();
        },
        2);
    ASSERT_TRUE(ended);
    EXPECT_TRUE(returnedAtOnce);
    ASSERT_GE(shown.size(), 118u);
    EXPECT_EQ(shown.front(), 2);   // the bar moves on once frame 1 is shown
    EXPECT_EQ(pauses, 2);
    // Both rounds showed every frame in order: 2..61 after frames 1..60.
    std::vector<int> round(shown.begin(), shown.begin() + 60);
    for (int i = 0; i < 60; ++i) EXPECT_EQ(round[std::size_t(i)], i + 2) << "frame step " << i;
    EXPECT_EQ(frmAnimate::current()->HScroll1->maximum(), 61);
    EXPECT_EQ(frmAnimate::current()->Command1->text(), QStringLiteral("Play"));
    EXPECT_FALSE(TaskGoesOn());
}

// The frames follow each other at the rate asked, held to 0.1 .. 10 a
// second, from a precise timer that runs only while the flight plays.
TEST_F(Flights, TheFrameTimerRunsAtTheRateAskedOnlyWhilePlaying) {
    views::CreateFlight(40, 1, 2, 0, false);
    struct Rate {
        double framesPerSecond;
        int interval_ms;
    };
    for (const Rate& r : {Rate{3, 333}, Rate{0, 10000}, Rate{-4, 10000}, Rate{50, 100}, Rate{10, 100}, Rate{0.5, 2000}}) {
        views::PlayFlight(r.framesPerSecond);
        frmAnimate* w = frmAnimate::current();
        ASSERT_NE(w, nullptr);
        EXPECT_TRUE(FlightPlays()) << r.framesPerSecond;
        EXPECT_TRUE(w->frameTimer().isActive()) << r.framesPerSecond;
        EXPECT_EQ(w->frameTimer().interval(), r.interval_ms) << r.framesPerSecond;
        EXPECT_EQ(w->frameTimer().timerType(), Qt::PreciseTimer);
        EXPECT_EQ(w->HScroll1->value(), 2) << "frame 1 shows at once";
        w->Command1_Click();   // Pause
        EXPECT_TRUE(FlightPaused());
        EXPECT_FALSE(w->frameTimer().isActive()) << "a paused flight kept its timer";
        EXPECT_EQ(w->Command1->text(), QStringLiteral("Play"));
        w->Command1_Click();   // Play
        EXPECT_TRUE(FlightPlays());
        EXPECT_TRUE(w->frameTimer().isActive());
        EXPECT_EQ(w->Command1->text(), QStringLiteral("Pause"));
        StopFlight();
        EXPECT_FALSE(w->playbackRunning());
        EXPECT_FALSE(w->frameTimer().isActive()) << "an ended flight kept its timer";
        EXPECT_EQ(w->Command1->text(), QStringLiteral("Play"));
    }
}

// While paused, dragging the bar to frame 20 shows frame 20 at once, and
// the flight stays paused there.
TEST_F(Flights, DraggingTheBarWhilePausedShowsThatFrameAtOnce) {
    views::CreateFlight(40, 1, 2, 0, false);
    ASSERT_EQ(frameFiles().size(), 60);
    QImage frame20;
    {
        QFile f(QDir(frames()).filePath(QStringLiteral("flig0020.bmp")));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        ASSERT_TRUE(views::ReadFlightFrame(f.readAll(), frame20).isEmpty());
    }
    views::PlayFlight(3);
    frmAnimate* w = frmAnimate::current();
    QTest::mouseClick(w->Command1, Qt::LeftButton);   // Pause
    ASSERT_TRUE(FlightPaused());
    const QImage before = w->Picture1->Picture().copy();
    w->HScroll1->setValue(20);   // as the user's drag moves it
    EXPECT_EQ(w->Picture1->Picture().convertToFormat(QImage::Format_RGB32),
              frame20.convertToFormat(QImage::Format_RGB32))
        << "frame 20 did not show at once";
    EXPECT_NE(w->Picture1->Picture(), before);
    EXPECT_TRUE(FlightPaused());
    EXPECT_EQ(w->HScroll1->value(), 20);
    EXPECT_EQ(w->Command1->text(), QStringLiteral("Play"));
    // Dragged past the last frame: the bar's end becomes the first missing one.
    w->HScroll1->setValue(70);
    EXPECT_EQ(w->HScroll1->maximum(), 70);
    EXPECT_NE(w->Picture1->Picture(), before) << "a missing frame took the picture away";
    EXPECT_TRUE(FlightPaused());
    StopFlight();
}

// The Pause/Play caption follows the playback's state at once, whoever
// changes it: Stop, a task begun (which ends the playback), the window's
// own button. Escape in a picture window leaves a flight playing alone and
// clears the selection as it does with no flight.
TEST_F(Flights, TheCaptionFollowsEveryChangeAtOnceAndEscapeInAPictureLeavesTheFlight) {
    views::CreateFlight(40, 1, 2, 0, false);
    struct Change {
        const char* name;
        std::function<void()> act;
        bool stillOpen;
        const char* caption;
    };
    const Change changes[] = {
        {"Stop", [] { StopTask(); }, false, "Play"},
        {"a task begun", [] { BeginTask(Task::Draw2DMap); }, false, "Play"},
        {"a stoppable loop", [] { const StoppableLoop loop; }, false, "Play"},
        {"Pause from outside", [] { PauseFlight(); }, true, "Play"},
        {"Escape in a picture window",
         [] {
             frmPic* picture = pictures::PictureWindows().front();
             pictures::PictureKeyDown(*picture, pictures::VirtualKey::Escape, 0);
         },
         true, "Pause"},
    };
    for (const Change& c : changes) {
        views::PlayFlight(3);
        frmAnimate* w = frmAnimate::current();
        ASSERT_EQ(w->Command1->text(), QStringLiteral("Pause")) << c.name;
        c.act();
        // No event has run since: the caption followed at once.
        EXPECT_EQ(w->Command1->text(), QString::fromLatin1(c.caption)) << c.name;
        EXPECT_EQ(w->playbackRunning(), c.stillOpen) << c.name;
        EXPECT_EQ(w->frameTimer().isActive(), c.stillOpen && FlightPlays()) << c.name;
        if (TaskOpen()) EndTask();
        StopFlight();
        EXPECT_EQ(w->Command1->text(), QStringLiteral("Play")) << c.name;
        EXPECT_FALSE(TaskGoesOn()) << c.name;
    }
}

// A key stops the playback; the button then offers Play, and Play plays on
// from the bar's frame (it once only set the play state with no playback
// left to follow it: the picture froze for good).
TEST_F(Flights, PlayAfterAKeyStoppedThePlaybackPlaysOn) {
    views::CreateFlight(40, 1, 2, 0, false);
    ASSERT_EQ(frameFiles().size(), 60);
    int stoppedAt = 0, playedOnTo = 0;
    QImage stoppedPicture;
    bool keyed = false;
    const bool ended = playInMainLoop([] { views::PlayFlight(10); },
                                      [&] {
                                          frmAnimate* w = frmAnimate::current();
                                          if (!keyed && FlightPlays() && w->HScroll1->value() == 5) {
                                              keyed = true;
                                              QTimer::singleShot(0, w, [w] { QTest::keyClick(w, Qt::Key_A); });
                                          }
                                          return keyed && !w->playbackRunning();
                                      },
                                      2);
    ASSERT_TRUE(ended);
    frmAnimate* w = frmAnimate::current();
    ASSERT_NE(w, nullptr);
    EXPECT_FALSE(TaskGoesOn());
    EXPECT_FALSE(w->playbackRunning());
    EXPECT_EQ(w->Command1->text(), QStringLiteral("Play")) << "a stopped playback still offered Pause";
    stoppedAt = w->HScroll1->value();
    stoppedPicture = w->Picture1->Picture().copy();

    const bool playedOn = playInMainLoop(
        [w] {
            QTest::mouseClick(w->Command1, Qt::LeftButton);
            w->frameTimer().setInterval(2);
        },
        [&] {
            if (!w->playbackRunning()) return playedOnTo > 0;
            if (w->HScroll1->value() >= stoppedAt + 3 && playedOnTo == 0) {
                playedOnTo = w->HScroll1->value();
                QTimer::singleShot(0, [] { StopFlight(); });   // a key again
            }
            return false;
        },
        0);
    EXPECT_TRUE(playedOn) << "Play did not play on from frame " << stoppedAt;
    EXPECT_GE(playedOnTo, stoppedAt + 3);
    EXPECT_NE(w->Picture1->Picture(), stoppedPicture) << "the picture stayed on the frame it stopped at";
    EXPECT_EQ(w->Command1->text(), QStringLiteral("Play"));
}

// With the animation window open, playing and then paused at its end, a
// window closed meanwhile is freed in the main loop: the open window holds
// no deferred delete back (it once held every one until it closed).
TEST_F(Flights, AWindowClosedWhileTheAnimationWindowIsOpenIsFreedAtOnce) {
    KeepWindowsWhileLoopsRun();
    views::CreateFlight(40, 1, 2, 0, false);
    QPointer<QWidget> whilePlaying, whilePaused;
    auto closedWindow = [] {
        auto* extra = new QWidget;
        extra->setAttribute(Qt::WA_DeleteOnClose);
        extra->show();
        extra->close();
        return QPointer<QWidget>(extra);
    };
    bool madeWhilePlaying = false, freedWhilePlaying = false;
    const bool ended = playInMainLoop([] { views::PlayFlight(10); },
                                      [&] {
                                          frmAnimate* w = frmAnimate::current();
                                          if (FlightPlays() && !madeWhilePlaying) {
                                              whilePlaying = closedWindow();
                                              madeWhilePlaying = true;
                                          } else if (FlightPlays() && whilePlaying.isNull()) {
                                              freedWhilePlaying = true;
                                          }
                                          const bool atItsEnd =
                                              FlightPaused() && w->HScroll1->value() == w->HScroll1->maximum();
                                          if (atItsEnd && !whilePaused) {
                                              whilePaused = closedWindow();
                                              // A while later, the window still open and paused.
                                              QTimer::singleShot(50, [] { StopFlight(); });
                                          }
                                          return !w->playbackRunning();
                                      },
                                      2);
    ASSERT_TRUE(ended);
    EXPECT_TRUE(freedWhilePlaying);
    EXPECT_TRUE(whilePaused.isNull()) << "a window closed while the flight stood paused was not freed";
    EXPECT_TRUE(frmAnimate::current()->isVisible());
}

TEST_F(Flights, PlaybackPausesOnAFrameItCannotReadAndNamesIt) {
    QDir().mkpath(frames());
    QImage good(320, 200, QImage::Format_RGB32);
    good.fill(Qt::blue);
    ASSERT_TRUE(good.save(QDir(frames()).filePath(QStringLiteral("flig0001.bmp"))));
    QImage small(100, 100, QImage::Format_RGB32);
    small.fill(Qt::red);
    struct Bad {
        QByteArray bytes;
        const char* why;
    };
    QFile goodFile(QDir(frames()).filePath(QStringLiteral("flig0001.bmp")));
    ASSERT_TRUE(goodFile.open(QIODevice::ReadOnly));
    const QByteArray goodBytes = goodFile.readAll();
    ASSERT_TRUE(small.save(dir.filePath(QStringLiteral("small.bmp"))));
    QFile smallFile(dir.filePath(QStringLiteral("small.bmp")));
    ASSERT_TRUE(smallFile.open(QIODevice::ReadOnly));
    for (const Bad& bad : {Bad{"not a picture at all", "text"}, Bad{goodBytes.left(300), "truncated"},
                           Bad{smallFile.readAll(), "another size"}}) {
        QFile f(QDir(frames()).filePath(QStringLiteral("flig0002.bmp")));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bad.bytes);
        f.close();
        const bool paused = playInMainLoop([] { views::PlayFlight(10); }, [] { return FlightPaused(); }, 2);
        EXPECT_TRUE(paused) << bad.why;
        StopFlight();
        frmAnimate* w = frmAnimate::current();
        EXPECT_EQ(w->HScroll1->maximum(), 2) << bad.why << " " << qPrintable(w->windowTitle());
        EXPECT_TRUE(w->windowTitle().contains(QStringLiteral("flig0002.bmp"))) << bad.why;
        EXPECT_EQ(w->Picture1->Picture().pixel(5, 5), qRgb(0, 0, 255)) << bad.why;
    }
}

TEST(FlightHelpers, CountAndPaceAsTheOptionsSay) {
    EXPECT_EQ(views::FlightFrameCount(3, 10000, 500), 60);
    EXPECT_EQ(views::FlightFrameCount(3, 50, 500), 0);          // 0.3 rounds to none
    EXPECT_EQ(views::FlightFrameCount(1, 2500, 1000), 2);       // 2.5: halves go to even
    EXPECT_EQ(views::FlightFrameCount(3, 10000, 0), 30000);     // the speed counts as at least 1 m/s
    EXPECT_DOUBLE_EQ(views::FlightInterval_s(0), 10.0);
    EXPECT_DOUBLE_EQ(views::FlightInterval_s(-4), 10.0);
    EXPECT_DOUBLE_EQ(views::FlightInterval_s(50), 0.1);
    EXPECT_DOUBLE_EQ(views::FlightInterval_s(3), 1.0 / 3);
    EXPECT_EQ(views::FlightFrameName(7), QStringLiteral("flig0007.bmp"));
    EXPECT_EQ(views::FlightFrameName(9999), QStringLiteral("flig9999.bmp"));
}

struct HeightCase {
    float height, ground, threshold, expected;
};

class AntennaElevations : public ::testing::TestWithParam<HeightCase> {};

TEST_P(AntennaElevations, AddTheGroundUnlessTheThresholdSaysTheHeightIsAnElevation) {
    const HeightCase& c = GetParam();
    EXPECT_EQ(views::AntennaElevation(c.height, c.ground, c.threshold), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Table, AntennaElevations,
                         ::testing::Values(HeightCase{1200, 800, 1000, 1200}, HeightCase{1200, 800, 0, 2000},
                                           HeightCase{30, 800, 1000, 830}, HeightCase{2, 0, 0, 2}));

TEST_F(Flights, TheOptionsDialogTakesEachChangeAndCancelPutsThemBack) {
    frmObs dialog(main);
    EXPECT_EQ(dialog.Text1->text(), QStringLiteral("20"));
    EXPECT_EQ(dialog.Text2->text(), QStringLiteral("3"));
    EXPECT_EQ(dialog.Text3->text(), QStringLiteral("500"));
    dialog.Text3->setText(QStringLiteral("250000"));
    EXPECT_EQ(views::observationState().options.FlightSpeed, 100000.0f);
    dialog.Text1->setText(QStringLiteral("7.5"));
    EXPECT_EQ(views::observationState().options.EyeDistance, 7.5f);
    dialog.Command2->click();
    EXPECT_EQ(views::observationState().options.FlightSpeed, 500.0f);
    EXPECT_EQ(views::observationState().options.EyeDistance, 20.0f);
}

// Shift + release on the eye distance opens the conversion tool for heights;
// the flight's boxes have none.
TEST_F(Flights, TheEyeDistanceConvertsFromFeet) {
    frmObs dialog(main);
    dialog.show();
    {
        SCOPED_TRACE("Text1");
        testsupport::ExpectConversionShortcut(dialog.Text1, 1);
        testsupport::ExpectNoConversionTool(dialog.Text1);
    }
    EXPECT_FLOAT_EQ(views::observationState().options.EyeDistance, 3.048f);
    for (QLineEdit* box : {dialog.Text2, dialog.Text3}) {
        const QString before = box->text();
        EXPECT_FALSE(testsupport::ReleaseMouseOnBox(box).opened);
        EXPECT_EQ(box->text(), before);
    }
    dialog.Command1->click();
    EXPECT_FLOAT_EQ(views::observationState().options.EyeDistance, 3.048f);
}

TEST_F(Flights, TheSameUnitAsObserverAndTargetDrawsNothing) {
    PictureBox box;
    box.setPictureSize(80, 50);
    box.image().fill(Qt::white);
    EXPECT_EQ(views::DrawObservationView(&box, 0, 1, 1, 40, false, 0), nullptr);
    EXPECT_EQ(box.image().pixel(3, 3), qRgb(255, 255, 255));
    EXPECT_FALSE(TaskGoesOn());
}

TEST_F(Flights, ALargeStereoViewHoldsOnlyRedAndCyanAndIsNamedAfterItsUnits) {
    views::observationState().ObserveLargeWindow = true;
    PictureBox* box = views::DrawObservationView(nullptr, 0, 1, 2, 40, true, 0);
    ASSERT_NE(box, nullptr);
    frmPic* w = pictures::state().CurrentPicture.data();
    (void)w;
    const QImage image = box->image();
    int red = 0, cyan = 0;
    for (int y = 0; y < image.height(); y += 3)
        for (int x = 0; x < image.width(); x += 3) {
            const QRgb p = image.pixel(x, y);
            red += qRed(p) > 0;
            cyan += qGreen(p) > 0 && qBlue(p) > 0;
        }
    EXPECT_GT(red, 100);
    EXPECT_GT(cyan, 100);
    EXPECT_EQ(views::observationState().ObserveViewCount, 1);
}

// Units 1 and 2 of net 1 ("North", 450 MHz) on one system ("Base", 10 W,
// 10 m), with the views joined to the program.
network::NetworkState& twoUnitNetOnTheViews() {
    views::ConnectViewsToProgram();
    network::NetworkState& s = network::state();
    s.nets[1].name.set(QStringLiteral("North"));
    s.nets[1].minFrequency_MHz = s.nets[1].maxFrequency_MHz = 450;
    s.systems[1].name.set(QStringLiteral("Base"));
    s.systems[1].txPower_W = 10;
    s.systems[1].antennaHeight_m = 10;
    s.systems[1].rxThreshold_dBm = -107;
    for (int u = 1; u <= 2; ++u) {
        s.membership(1, u) = network::kMemberBit;
        s.systemNumber(1, u) = 1;
    }
    return s;
}

// The radio link window's Observe entries on the terrain views themselves:
// a link the window refuses (the observer on cells without data, the target
// off the map, both units at one place) draws no view in the window,
// opens no stereo window and writes no flight frame, and says the window's
// reason; the same link on ground draws all three.
TEST_F(Flights, TheLinkWindowsObserveEntriesRefuseAnEndWithoutGroundAndDrawOnGround) {
    network::NetworkState& s = twoUnitNetOnTheViews();
    const float observerLat = s.units[1].latitude_deg, targetLat = s.units[2].latitude_deg;
    const float targetLon = s.units[2].longitude_deg;
    const auto restore = [&] {
        lostest::SetLosMap(61, 61, 200, [](int c, int r) { return int(300 + 80 * std::sin(c / 6.0) * std::cos(r / 7.0)); });
        s.units[1].latitude_deg = observerLat;
        s.units[2].latitude_deg = targetLat;
        s.units[2].longitude_deg = targetLon;
    };
    const auto openLink = [] {
        radiolink::state().linkPair = {1, 2, 1};
        ShowRadioLinkWindow(nullptr);
        return frmLink::current();
    };
    const auto closeLink = [] {
        if (frmLink* w = frmLink::current()) w->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    };
    const QString viewHeading = QStringLiteral("No view along this link, for want of ground at an end:\n");
    const QString flightHeading = QStringLiteral("No flight along this link, for want of ground at an end:\n");
    const struct {
        const char* name;
        std::function<void()> change;
        QString view, flight;   // what the views and the flights say
    } cases[] = {
        {"ObserverOnAVoid",
         [&s] {
             const auto spot = MapGridSpotOf(s.units[1].longitude_deg, s.units[1].latitude_deg);
             ASSERT_TRUE(spot.has_value());
             const int c0 = int(std::floor(spot->column)), r0 = int(std::floor(spot->row));
             for (int c = c0 - 1; c <= c0 + 2; ++c)
                 for (int r = r0 - 1; r <= r0 + 2; ++r) terrain::state().elevationGrid.raw(terrain::RawCellReaders::Key())(c, r) = -32768;
         },
         viewHeading + QStringLiteral("Tx \"Base\": the map has no data there"),
         flightHeading + QStringLiteral("Tx \"Base\": the map has no data there")},
        {"TargetOffTheMap", [&s] { s.units[2].latitude_deg += 1; }, viewHeading + QStringLiteral("Rx \"Hill\": off the map"),
         flightHeading + QStringLiteral("Rx \"Hill\": off the map")},
        // Looking from a unit toward one standing at its place would look
        // nowhere in particular: no view and no flight.
        {"BothAtOnePlace",
         [&s] {
             s.units[2].latitude_deg = s.units[1].latitude_deg;
             s.units[2].longitude_deg = s.units[1].longitude_deg;
         },
         QStringLiteral("No view along this link: its two units stand at the same place."),
         QStringLiteral("No flight along this link: its two units stand at the same place.")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        restore();
        c.change();
        frmLink* w = openLink();
        ASSERT_NE(w, nullptr);
        ASSERT_FALSE(w->NoProfileReason.isEmpty());
        const std::size_t windows = pictures::PictureWindows().size();
        const std::size_t before = messages.messages().size();

        w->menu21_Click(4);   // 40 degrees in the window's picture
        const QString& view = c.view;
        EXPECT_EQ(taskState().StatusText, QString(view).replace(QLatin1Char('\n'), QLatin1Char(' ')));
        EXPECT_FALSE(w->Picture3->isVisible());
        EXPECT_EQ(messages.messages().size(), before);

        w->menu21_Click(frmLink::kObserveStereo);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        ASSERT_EQ(frmLink::current(), w);
        ASSERT_EQ(messages.messages().size(), before + 1);
        EXPECT_EQ(messages.messages().back().text, view);
        EXPECT_EQ(pictures::PictureWindows().size(), windows) << "no stereo window";

        for (const int flight : {frmLink::kObserveNormalFlight, frmLink::kObserveStereoFlight}) {
            w->menu21_Click(flight);
            EXPECT_EQ(messages.messages().back().text, c.flight);
        }
        EXPECT_EQ(messages.messages().size(), before + 3);
        EXPECT_TRUE(frameFiles().isEmpty());
        EXPECT_EQ(pictures::PictureWindows().size(), windows);
        closeLink();
    }

    // On ground: the view in the window, the flight's frames, the stereo window.
    restore();
    frmLink* w = openLink();
    ASSERT_NE(w, nullptr);
    ASSERT_TRUE(w->NoProfileReason.isEmpty());
    const std::size_t before = messages.messages().size();
    w->menu21_Click(4);
    EXPECT_TRUE(w->Picture3->isVisible());
    std::set<QRgb> colours;
    const QImage drawn = w->Picture1->image();
    for (int y = 0; y < drawn.height(); y += 2)
        for (int x = 0; x < drawn.width(); x += 2) colours.insert(drawn.pixel(x, y));
    EXPECT_GT(colours.size(), 20u) << "terrain drawn in the window";
    w->menu21_Click(frmLink::kObserveNormalFlight);
    EXPECT_EQ(frameFiles().size(), 60);
    const std::size_t windows = pictures::PictureWindows().size();
    w->menu21_Click(frmLink::kObserveStereo);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(frmLink::current(), nullptr);
    ASSERT_EQ(pictures::PictureWindows().size(), windows + 1);
    EXPECT_EQ(pictures::PictureWindows().back()->Source, QStringLiteral("Observation view from Base to Hill"));
    EXPECT_EQ(messages.messages().size(), before);
    closeLink();
    radiolink::observationHooks() = {};
}


// Links of 0, 20, 100, 140, 200 and 300 m on maps of 25, 80 and 140 m cells.
// The window draws the profile of a link whose units stand 1.5 map cells
// apart or more; a shorter one says so, with what to do, in the picture, on
// the status line and in the meters' tips. The observation views need only
// a direction: every entry draws for units that stand apart, a flight making
// the frames its length gives (none for 20 m, which it says); units at one
// place are refused by every entry with the window's reason.
TEST_F(Flights, ShortLinksGiveTheirTrueReasonAndTheViewsThatNeedOnlyADirectionDraw) {
    network::NetworkState& s = twoUnitNetOnTheViews();
    ASSERT_FALSE(pictures::PictureWindows().empty());
    frmPic* source = pictures::PictureWindows().front();
    const auto openLink = [] {
        radiolink::state().linkPair = {1, 2, 1};
        ShowRadioLinkWindow(nullptr);
        return frmLink::current();
    };
    const auto oneLine = [](QString text) { return text.replace(QLatin1Char('\n'), QLatin1Char(' ')); };
    const QString drawn = QStringLiteral("drawn");
    const QString observationWindow = QStringLiteral("window: Observation view from Base to Hill");
    const QString samePlaceView = QStringLiteral("No view along this link: its two units stand at the same place.");
    const QString samePlaceFlight = QStringLiteral("No flight along this link: its two units stand at the same place.");

    for (const int cell_m : {25, 80, 140}) {
        lostest::SetLosMap(61, 61, cell_m, [](int c, int r) { return int(300 + 20 * std::sin(c / 3.0) * std::cos(r / 4.0)); });
        const terrain::MapCorners& k = terrain::state().mapCorners;
        source->lon1 = k.lon1, source->lat1 = k.lat1, source->lon2 = k.lon2, source->lat2 = k.lat2;
        source->lon3 = k.lon3, source->lat3 = k.lat3, source->lon4 = k.lon4, source->lat4 = k.lat4;
        for (const int length_m : {0, 20, 100, 140, 200, 300}) {
            SCOPED_TRACE(std::to_string(length_m) + " m on cells of " + std::to_string(cell_m) + " m");
            // North and south of the map's centre.
            const double half_deg = length_m / 2.0 / kMetresPerDegree;
            s.units[1].longitude_deg = s.units[2].longitude_deg = 7.5f;
            s.units[1].latitude_deg = float(46.5 - half_deg);
            s.units[2].latitude_deg = float(46.5 + half_deg);

            // What the window says, and what each entry gives: a view drawn,
            // the frames of a flight, a window opened, or why not.
            QString reason;
            QStringList outcomes;
            const bool samePlace = length_m == 0;
            const bool profile = !samePlace && length_m >= 1.5 * cell_m;
            QStringList expected;
            if (samePlace) {
                reason = QStringLiteral("No profile of this link: its two units stand at the same place.");
                for (int angle = 1; angle <= frmLink::kObserveAngles; ++angle) expected << samePlaceView;
                expected << samePlaceFlight << samePlaceFlight << samePlaceView << samePlaceView;
            } else {
                if (!profile)
                    reason = QStringLiteral("No profile of this link: its units are less than 1.5 map cells apart "
                                            "(a cell is %1 m on this map); a map of a smaller area draws it.")
                                 .arg(cell_m);
                for (int angle = 1; angle <= frmLink::kObserveAngles; ++angle) expected << drawn;
                // 3 frames a second at 500 m/s: 0.12 frames for 20 m, 1.8 for 300 m.
                // The length as the units' single-precision places give it.
                const double measured_m = views::GroundDistance_m(7.5, s.units[1].latitude_deg, 7.5, s.units[2].latitude_deg);
                ASSERT_NEAR(measured_m, length_m, 0.5);
                const QString flight =
                    length_m == 20 ? QStringLiteral("No flight: %1 m between the units at 500 m/s and 3 frames per "
                                                    "second make no frame; a lower speed or more frames per "
                                                    "second (Observe > Options) make some.")
                                         .arg(measured_m, 0, 'f', 1)
                                   : QStringLiteral("frames: %1").arg(length_m == 300 ? 2 : 1);
                expected << flight << flight << observationWindow << observationWindow;
            }

            frmLink* w = openLink();
            ASSERT_NE(w, nullptr);
            EXPECT_EQ(w->NoProfileReason, reason);
            if (!reason.isEmpty()) {
                EXPECT_EQ(taskState().StatusText, oneLine(reason));
                for (std::size_t meter = 0; meter < 2; ++meter) {
                    EXPECT_EQ(w->Label1[meter]->toolTip(), reason);
                    EXPECT_EQ(w->Picture2[meter]->toolTip(), reason);
                }
                EXPECT_FALSE(w->Line1.Visible()) << "no cursor on a profile there is not";
            } else {
                EXPECT_TRUE(w->Line1.Visible()) << "the profile with its cursor";
            }

            const auto messageOr = [this](std::size_t before, const QString& otherwise) {
                return messages.messages().size() > before ? messages.messages().back().text : otherwise;
            };
            for (int angle = 1; angle <= frmLink::kObserveAngles; ++angle) {
                SetStatusText(QString());
                w->menu21_Click(angle);
                outcomes << (w->Picture3->isVisible() ? drawn : taskState().StatusText);
            }
            for (const int flight : {frmLink::kObserveNormalFlight, frmLink::kObserveStereoFlight}) {
                QDir(frames()).removeRecursively();
                SetStatusText(QString());
                const std::size_t before = messages.messages().size();
                w->menu21_Click(flight);
                outcomes << messageOr(before, frameFiles().isEmpty()
                                                  ? taskState().StatusText
                                                  : QStringLiteral("frames: %1").arg(frameFiles().size()));
            }
            for (const int entry : {frmLink::kObserveLargeWindow, frmLink::kObserveStereo}) {
                if (!frmLink::current()) w = openLink();
                ASSERT_NE(w, nullptr);
                const std::size_t windows = pictures::PictureWindows().size();
                const std::size_t before = messages.messages().size();
                w->menu21_Click(entry);
                QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
                const bool opened = pictures::PictureWindows().size() == windows + 1;
                outcomes << messageOr(before, opened ? QStringLiteral("window: ") +
                                                           pictures::PictureWindows().back()->Source
                                                     : QStringLiteral("nothing"));
                if (opened) {
                    EXPECT_EQ(frmLink::current(), nullptr) << "the view's window takes the place of the link's";
                    delete pictures::PictureWindows().back();
                }
            }
            EXPECT_EQ(outcomes, expected);
            if (frmLink* open = frmLink::current()) open->close();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
    }
    radiolink::observationHooks() = {};
}

} // namespace
