// A receiver on a pseudo-terminal moves my unit while a flight plays, with
// "redraw the networks every GPSdraw s" on: the whole program, its poll
// timer running from the main loop.
#include "tests/mainwindow/FileCommandsFixture.h"

#include "core/CommandsWait.h"
#include "live/LivePositions.h"
#include "live/LiveSources.h"
#include "mainwindow/PollTimer.h"
#include "platform/ProgramFolder.h"
#include "tests/live/LiveTestSupport.h"
#include "views/Observation.h"
#include "views/ObservationView.h"
#include "views/frmAnimate.h"

#include <QDir>
#include <QScrollBar>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

namespace {

using testsupport::MessageCapture;

class FlightAndLiveRedraw : public FileCommandsTest {
protected:
    void SetUp() override {
        FileCommandsTest::SetUp();
        savedFolder = platform::ProgramFolder();
        platform::SetProgramFolder(work.path());
    }
    void TearDown() override {
        StopFlight();
        live::settings() = live::LiveSettings{};
        live::StartGps();   // closes the receiver's port
        FileCommandsTest::TearDown();
        platform::SetProgramFolder(savedFolder);
    }
    QString savedFolder;
};

// The flight plays every frame to its last and stands paused there; the
// periodic redraw (a task of its own, which ended the playback at its first
// period: "Completed." at frame 19 and the button back to Play) waits for
// it, and runs once when the animation window closes, with my unit where
// the receiver last put it.
TEST_F(FlightAndLiveRedraw, TheFlightPlaysToItsLastFrameThenTheRedrawRunsOnce) {
    constexpr int kFrames = 30;
    ASSERT_TRUE(QDir().mkpath(views::FramesFolder()));
    QImage frame(views::kFrameWidth_px, views::kFrameHeight_px, QImage::Format_RGB32);
    for (int n = 1; n <= kFrames; ++n) {
        frame.fill(QColor(n * 8, 120, 200));
        ASSERT_TRUE(frame.save(QDir(views::FramesFolder()).filePath(views::FlightFrameName(n)), "BMP"));
    }
    ASSERT_GE(network::state().units.count(), 1);
    MessageCapture answers(1);

    livetest::PseudoTerminal receiver;
    ASSERT_TRUE(receiver.isOpen());
    live::LiveSettings& s = live::settings();
    s.GPSstatus = live::GpsBit::LocalGps | live::GpsBit::RedrawPeriodically;
    s.GPSdevice = receiver.name();
    s.GPSspeed = 4800;
    s.GPSunit = 1;
    s.GPSdraw_s = 0.5;   // many periods during the flight
    live::StartGps();
    ASSERT_TRUE(live::runtime().serialPort);

    // The program's own redraw, counted, with where my unit stood for it.
    struct Redraw {
        float latitude_deg;
        bool flightOpen;
    };
    std::vector<Redraw> redraws;
    mainwindow::PollHooks& poll = mainwindow::pollHooks();
    ASSERT_TRUE(poll.drawNetwork);
    const std::function<void(int)> programsRedraw = poll.drawNetwork;
    poll.drawNetwork = [&](int mode) {
        redraws.push_back({network::state().units[1].latitude_deg, FlightOpen()});
        programsRedraw(mode);
    };
    main->setTimer1Interval(mainwindow::kPollInterval_ms);

    // A fix every 100 ms, one minute of latitude further each time.
    int fixes = 0;
    float lastLatitude_deg = 0;
    QTimer receiverTalks;
    QObject::connect(&receiverTalks, &QTimer::timeout, [&] {
        ++fixes;
        const int minutes = 10 + fixes;
        const QByteArray latitude = QByteArray::number(4800 + minutes) + ".000";
        const QByteArray fix =
            livetest::Nmea("GPGGA,123519," + latitude + ",N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,") +
            livetest::Nmea("GPRMC,123520,A," + latitude + ",N,01131.000,E,022.4,084.4,230394,003.1,W");
        receiver.write(fix);
        lastLatitude_deg = float(48 + minutes / 60.0);
    });
    receiverTalks.start(100);

    views::PlayFlight(10);
    frmAnimate* animation = frmAnimate::current();
    ASSERT_NE(animation, nullptr);
    int framesShown = 0;
    animation->setFrameWatch([&] { framesShown = std::max(framesShown, animation->HScroll1->value()); });
    const auto atItsEnd = [&] {
        return FlightPaused() && animation->HScroll1->value() == animation->HScroll1->maximum() &&
               animation->HScroll1->maximum() == kFrames + 1;
    };
    ASSERT_TRUE(QTest::qWaitFor([&] { return atItsEnd() || !FlightOpen(); }, 60000));
    EXPECT_TRUE(atItsEnd()) << "the flight ended at frame " << animation->HScroll1->value() << ", status \""
                            << taskState().StatusText.toStdString() << "\"";
    EXPECT_GE(framesShown, kFrames);
    EXPECT_GT(fixes, 20) << "the receiver said little during the flight";
    EXPECT_TRUE(redraws.empty()) << redraws.size() << " redraws during the flight";

    // The receiver goes quiet; what it said is taken while the flight stands.
    receiverTalks.stop();
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return std::fabs(network::state().units[1].latitude_deg - lastLatitude_deg) < 1e-4; }, 10000));
    QTest::qWait(3 * mainwindow::kPollInterval_ms);
    EXPECT_TRUE(redraws.empty()) << "a redraw while the flight stood paused at its end";

    animation->close();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !redraws.empty(); }, 10000)) << "no redraw after the flight";
    // Several periods more, no unit moving: one redraw only.
    QTest::qWait(int(4 * s.GPSdraw_s * 1000));
    ASSERT_EQ(redraws.size(), 1u);
    EXPECT_FALSE(redraws.front().flightOpen);
    EXPECT_NEAR(redraws.front().latitude_deg, lastLatitude_deg, 1e-4);
    main->setTimer1Interval(0);
    poll.drawNetwork = programsRedraw;
    // The port closes before the receiver goes.
    live::settings() = live::LiveSettings{};
    live::StartGps();
}

} // namespace
