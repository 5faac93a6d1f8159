#include "mainwindow/PollTimer.h"

#include "core/CommandsWait.h"
#include "core/TaskControl.h"
#include "core/TaskControlForTests.h"
#include "mainwindow/StatusLights.h"
#include "platform/MachineInfo.h"

#include <QBuffer>
#include <gtest/gtest.h>

#include <optional>
#include <stdexcept>
#include <vector>

using namespace mainwindow;

namespace {

// Every test starts from a fresh poll state, empty hooks and unlit lights.
class PollTimer : public ::testing::Test {
protected:
    void SetUp() override { reset(); }
    void TearDown() override { reset(); }
    static void reset() {
        pollState() = PollState{};
        pollHooks() = PollHooks{};
        for (int i = 0; i < kStatusLightCount; ++i) StatusLights::instance().setColor(i, kLightOff);
        SetTaskCodeForTests(0);
    }
    void useLive(LiveTimerSettings s) {
        live = s;
        pollHooks().liveSettings = [this] { return live; };
    }
    LiveTimerSettings live;
};

QColor light(int i) { return StatusLights::instance().color(i); }

class LightOnTime : public PollTimer, public ::testing::WithParamInterface<int> {};

TEST_P(LightOnTime, LampGoesBackToDimOnTheFirstTickAfterItsOffTime) {
    const int lamp = GetParam();
    PollTick(100.0);
    LightStatusLamp(lamp, 101.0);   // lit for one second
    EXPECT_EQ(light(lamp), kLightLit);
    PollTick(100.9);
    EXPECT_EQ(light(lamp), kLightLit);
    PollTick(101.0);   // not yet: the off time must have passed
    EXPECT_EQ(light(lamp), kLightLit);
    PollTick(101.1);
    EXPECT_EQ(light(lamp), kLightDim);
    EXPECT_EQ(pollState().LedOffTime[lamp], 0.0);
}

INSTANTIATE_TEST_SUITE_P(Lamps, LightOnTime, ::testing::Values(kGpsLight, kTxLight, kRxLight));

TEST_F(PollTimer, MidnightResetsOffTimesAndSchedulesThenEveryLightDims) {
    PollTick(86399.8);
    LightStatusLamp(kRxLight, 86400.8);   // an off time that the restarted clock never reaches
    pollState().schedule = LiveSchedule{86500, 86500, 86500};

    PollTick(0.1);
    for (double t : pollState().LedOffTime) EXPECT_DOUBLE_EQ(t, 0.1);
    EXPECT_DOUBLE_EQ(pollState().schedule.nextSend_s, 0.1);
    EXPECT_DOUBLE_EQ(pollState().schedule.nextRedraw_s, 0.1);
    EXPECT_DOUBLE_EQ(pollState().schedule.nextPlayback_s, 0.1);
    EXPECT_EQ(light(kRxLight), kLightLit);

    PollTick(0.3);
    for (int i = 0; i < kStatusLightCount; ++i) EXPECT_EQ(light(i), kLightDim) << i;
}

TEST_F(PollTimer, MidnightLetsTheSendScheduleRunOnTheNewDay) {
    std::vector<int> sent;
    useLive({GpsStatusBit::SendMyPosition, 4, 60, 10, 2, 0});
    pollHooks().sendUnitPosition = [&](int unit) { sent.push_back(unit); };
    pollState().schedule.nextSend_s = 86400;   // due just after midnight by the old clock
    PollTick(86399.9);
    EXPECT_TRUE(sent.empty());
    PollTick(0.1);   // reset to now: not later than it yet
    PollTick(0.3);
    EXPECT_EQ(sent, std::vector<int>{4});
}

TEST_F(PollTimer, PictureTooltipsHideAfterTwentySeconds) {
    int hidden = 0;
    pollHooks().hidePictureTooltips = [&] { ++hidden; };
    pollState().PicTooltipTime = 100;
    PollTick(119.9);
    EXPECT_EQ(hidden, 0);
    PollTick(120.1);
    EXPECT_EQ(hidden, 1);
    EXPECT_EQ(pollState().PicTooltipTime, 0.0);
    PollTick(150);
    EXPECT_EQ(hidden, 1);
}

TEST_F(PollTimer, SendingFollowsItsPeriodAndSkipsMissedOnes) {
    std::vector<double> sentAt;
    double now = 0;
    useLive({GpsStatusBit::SendMyPosition, 3, 60, 10, 2, 0});
    pollHooks().sendUnitPosition = [&](int unit) {
        EXPECT_EQ(unit, 3);
        sentAt.push_back(now);
    };
    for (double t : {10.0, 30.0, 60.5, 100.0, 120.5, 500.0, 530.0, 560.5}) PollTick(now = t);
    EXPECT_EQ(sentAt, (std::vector<double>{10.0, 60.5, 120.5, 500.0, 560.5}));
}

struct SendCase {
    const char* name;
    std::int32_t status;
    float tx_s;
    std::int16_t unit;
    bool sends;
};

class SendConditions : public PollTimer, public ::testing::WithParamInterface<SendCase> {};

TEST_P(SendConditions, SendsOnlyWhenEverythingAsks) {
    const SendCase& c = GetParam();
    int sent = 0;
    useLive({c.status, c.unit, c.tx_s, 10, 2, 0});
    pollHooks().sendUnitPosition = [&](int) { ++sent; };
    PollTick(100);
    EXPECT_EQ(sent > 0, c.sends);
}

INSTANTIATE_TEST_SUITE_P(Cases, SendConditions,
                         ::testing::Values(SendCase{"all_set", GpsStatusBit::SendMyPosition, 60, 2, true},
                                           SendCase{"period_zero", GpsStatusBit::SendMyPosition, 0, 2, false},
                                           SendCase{"bit_clear", 0, 60, 2, false},
                                           SendCase{"no_unit", GpsStatusBit::SendMyPosition, 60, 0, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(PollTimer, GpsFixDrawsMyUnitAtOnceUnlessDrawingIsPeriodic) {
    std::vector<std::pair<int, int>> drawn;
    pollHooks().pollGpsInput = [] { return true; };
    pollHooks().drawUnits = [&](int unit, int mode) { drawn.emplace_back(unit, mode); };

    useLive({0, 5, 60, 10, 2, 0});
    PollTick(10);
    useLive({GpsStatusBit::LeaveTrace, 5, 60, 10, 2, 0});
    PollTick(11);
    EXPECT_EQ(drawn, (std::vector<std::pair<int, int>>{{5, 1}, {5, 2}}));

    useLive({GpsStatusBit::RedrawPeriodically, 5, 60, 10, 2, 0});
    PollTick(12);
    EXPECT_EQ(drawn.size(), 2u);
}

TEST_F(PollTimer, PeriodicRedrawOnlyWhenAPositionChanged) {
    bool changed = false;
    int networkDraws = 0, profiles = 0;
    useLive({GpsStatusBit::RedrawPeriodically, 0, 60, 10, 2, 0});
    pollHooks().positionsChanged = [&] { return changed; };
    pollHooks().clearPositionsChanged = [&] { changed = false; };
    pollHooks().drawNetwork = [&](int mode) {
        EXPECT_EQ(mode, 0);
        ++networkDraws;
    };
    pollHooks().refreshLinkProfile = [&] { ++profiles; };

    PollTick(100);   // due, nothing moved
    EXPECT_EQ(networkDraws, 0);
    changed = true;
    PollTick(105);   // moved, but the next redraw is at 110
    EXPECT_EQ(networkDraws, 0);
    PollTick(110.1);
    EXPECT_EQ(networkDraws, 1);
    EXPECT_EQ(profiles, 1);
    EXPECT_FALSE(changed);

    changed = true;
    live.GPSdraw_s = 0;   // period 0: never
    PollTick(200);
    EXPECT_EQ(networkDraws, 1);
}

TEST_F(PollTimer, DuringATaskTheChannelIsDrainedAndSentButNothingIsDrawnAndAprsWaits) {
    int datagrams = 3, gpsPolls = 0, draws = 0, sends = 0, aprsPolls = 0;
    useLive({GpsStatusBit::SendMyPosition, 2, 60, 10, 2, kAprsLinkEnabled});
    pollHooks().pollGpsInput = [&] { return ++gpsPolls > 0; };
    pollHooks().pollMulticast = [&] { return datagrams-- > 0; };
    pollHooks().sendUnitPosition = [&](int) { ++sends; };
    pollHooks().drawUnits = [&](int, int) { ++draws; };
    pollHooks().pollPacketNode = [&] { ++aprsPolls; return false; };
    pollHooks().letWindowsRun = [] {};
    SetTaskCodeForTests(Task::ComputeCoverage);

    PollTick(100);
    EXPECT_EQ(gpsPolls, 1);
    EXPECT_EQ(datagrams, -1);   // three handled, then "none waiting"
    EXPECT_EQ(sends, 1);
    EXPECT_EQ(draws, 0);
    EXPECT_EQ(aprsPolls, 0);

    SetTaskCodeForTests(0);
    PollTick(101);
    EXPECT_EQ(aprsPolls, 1);
}

// A flight playing or paused is no task: the APRS link is drained and the
// position drawn as with nothing running. The periodic redraw of the
// networks (a task of its own, which would end the playback) waits for the
// flight: none while it plays or stands paused, however many periods pass,
// then one at the first tick after its end, whoever ended it (its window
// closed, a key, a task). A window's stoppable loop begun meanwhile (which
// ends the flight, as a task does) holds everything back until it ends.
TEST_F(PollTimer, AFlightPlayingOrPausedIsNoTaskForTheLiveSourcesAndTheRedrawWaitsForIt) {
    enum class End { WindowClosed, AKey, ATask };
    struct Case {
        const char* name;
        bool paused;
        bool loopBegun;
        End end;
        bool aprsRead;
    };
    for (const Case& c : {Case{"playing, its window closed", false, false, End::WindowClosed, true},
                          Case{"paused, its window closed", true, false, End::WindowClosed, true},
                          Case{"playing, ended by a key", false, false, End::AKey, true},
                          Case{"paused, ended by a task", true, false, End::ATask, true},
                          Case{"a stoppable loop begun over it", false, true, End::WindowClosed, false}}) {
        reset();
        int aprsPolls = 0, networkDraws = 0, packets = 3, windowsRan = 0, aprsDuring = 0, windowsDuring = 0;
        bool moved = true;
        useLive({GpsStatusBit::RedrawPeriodically, 2, 60, 10, 2, kAprsLinkEnabled});
        pollHooks().pollPacketNode = [&] {
            ++aprsPolls;
            return packets-- > 0;
        };
        pollHooks().letWindowsRun = [&] { ++windowsRan; };
        pollHooks().positionsChanged = [&] { return moved; };
        pollHooks().clearPositionsChanged = [&] { moved = false; };
        pollHooks().drawNetwork = [&](int) { ++networkDraws; };
        {
            std::optional<FlightPlaybackHoldsTaskCode> flight(std::in_place);
            if (c.paused) PauseFlight();
            std::optional<StoppableLoop> loop;
            if (c.loopBegun) loop.emplace();
            // Many redraw periods (10 s) while the flight plays or stands.
            for (double t = 100; t < 200; t += 5) {
                PollTick(t);
                moved = true;
            }
            EXPECT_EQ(networkDraws, 0) << c.name << ": a redraw during the flight";
            if (!c.loopBegun) {
                EXPECT_TRUE(FlightOpen()) << c.name << ": the flight did not go on";
            }
            aprsDuring = aprsPolls;
            windowsDuring = windowsRan;
            switch (c.end) {
            case End::WindowClosed: flight.reset(); break;
            case End::AKey: StopTask(); break;
            case End::ATask:
                BeginTask(Task::Draw2DMap);
                PollTick(201);
                EXPECT_EQ(networkDraws, 0) << c.name << ": a redraw during the task";
                EndTask();
                break;
            }
            loop.reset();
            PollTick(202);
            EXPECT_EQ(networkDraws, 1) << c.name << ": the redraw after the flight";
            PollTick(203);
            PollTick(204);
            EXPECT_EQ(networkDraws, 1) << c.name << ": more than one redraw after the flight";
        }
        SetTaskCodeForTests(0);
        EXPECT_EQ(aprsDuring > 0, c.aprsRead) << c.name;
        if (c.aprsRead) {
            EXPECT_EQ(windowsDuring, 3) << c.name << ": every packet read";
        }
    }
}

TEST_F(PollTimer, AprsLinkIsDrainedWhileDataComes) {
    int packets = 4, processed = 0;
    useLive({0, 0, 60, 10, 2, kAprsLinkEnabled});
    pollHooks().pollPacketNode = [&] { return packets-- > 0; };
    pollHooks().letWindowsRun = [&] { ++processed; };
    PollTick(100);
    EXPECT_EQ(processed, 4);

    packets = 4;
    live.AprsMode = 2;   // path drawing only, link off
    PollTick(101);
    EXPECT_EQ(packets, 4);
}

// A recorded GPS log: each line carries four characters after the sentence.
class Playback : public PollTimer {
protected:
    void play(const QByteArray& lines, float period_s = 2) {
        log.setData(lines);
        log.open(QIODevice::ReadOnly);
        useLive({GpsStatusBit::Playback, 1, 60, 10, period_s, 0});
        pollHooks().playbackFile = [this]() -> QIODevice* { return log.isOpen() ? &log : nullptr; };
        pollHooks().endPlayback = [this] {
            ++ended;
            live.GPSstatus &= ~GpsStatusBit::Playback;
            log.close();
        };
        pollHooks().parseNmeaSentence = [this](QString& s) {
            parsed.push_back(s);
            return true;
        };
        pollHooks().drawUnits = [this](int, int) { ++draws; };
    }
    QBuffer log;
    std::vector<QString> parsed;
    int ended = 0;
    int draws = 0;
};

TEST_F(Playback, LogWithoutAPositionSentenceIsReadToItsEndInOneTickAndClosed) {
    play("$GPGSV,1*AA\r\n$GPGSA,2*BB\r\n$GPVTG,3*CC\r\n");
    PollTick(10);
    // Each line less its "*hh": the data before the checksum stays whole.
    EXPECT_EQ(parsed, (std::vector<QString>{"$GPGSV,1", "$GPGSA,2", "$GPVTG,3"}));
    EXPECT_EQ(ended, 1);
    EXPECT_EQ(draws, 3);   // my unit redrawn after each line
}

TEST_F(Playback, EachTickReadsUpToAndIncludingAPositionSentence) {
    play("$GPGSV,x1*AA\r\n$GPRMC,x2*BB\r\n$GPGSV,x3*CC\r\n$GPGGA,x4*DD\r\n");
    PollTick(10);
    EXPECT_EQ(parsed, (std::vector<QString>{"$GPGSV,x1", "$GPRMC,x2"}));
    EXPECT_EQ(ended, 0);
    PollTick(11);   // the next read is 2 s later
    EXPECT_EQ(parsed.size(), 2u);
    PollTick(12.1);
    EXPECT_EQ(parsed.size(), 4u);
    EXPECT_EQ(parsed.back(), "$GPGGA,x4");
    EXPECT_EQ(ended, 1);   // the position sentence was the last line
}

TEST_F(Playback, ALineShorterThanFourCharactersEndsTheTickAndReadingGoesOnAfterIt) {
    int closes = 0;
    pollHooks().tileFiles[kSrtmTileFile] = {[] { return true; }, [] { return 0.0; }, [&] { ++closes; }};
    play("$GPGSV,x1*AA\r\nab\r\n$GPRMC,x2*BB\r\n");
    PollTick(10);
    EXPECT_EQ(parsed, std::vector<QString>{"$GPGSV,x1"});
    EXPECT_EQ(closes, 0);   // the rest of the tick did not run
    PollTick(12.1);
    EXPECT_EQ(parsed.back(), "$GPRMC,x2");
    EXPECT_EQ(ended, 1);
    EXPECT_EQ(closes, 1);
}

TEST_F(Playback, PeriodZeroStopsReadingWithoutClosing) {
    play("$GPRMC,1*AA\r\n", 0);
    PollTick(10);
    EXPECT_TRUE(parsed.empty());
    EXPECT_EQ(ended, 0);
}

TEST_F(Playback, PeriodicDrawingOrATaskKeepsThePlayedPositionsUndrawn) {
    play("$GPRMC,1*AA\r\n$GPRMC,2*BB\r\n");
    SetTaskCodeForTests(Task::Draw2DMap);
    PollTick(10);
    EXPECT_EQ(parsed.size(), 1u);
    EXPECT_EQ(draws, 0);
    SetTaskCodeForTests(0);
    live.GPSstatus |= GpsStatusBit::RedrawPeriodically;
    PollTick(12.1);
    EXPECT_EQ(parsed.size(), 2u);
    EXPECT_EQ(draws, 0);
}

TEST_F(Playback, ALogThatIsNotOpenEndsPlaybackInsteadOfStallingEveryTick) {
    int closes = 0;
    pollHooks().tileFiles[kDtedTileFile] = {[] { return true; }, [] { return 0.0; }, [&] { ++closes; }};
    play("");
    log.close();   // the log could not be opened
    PollTick(10);
    EXPECT_EQ(ended, 1);
    EXPECT_EQ(closes, 1);   // the tick went on to the idle files
}

struct IdleCase {
    const char* name;
    double lastAccess_s;
    double now_s;
    bool closed;
};

class IdleTileFiles : public PollTimer, public ::testing::WithParamInterface<IdleCase> {};

TEST_P(IdleTileFiles, ClosedAfterMoreThanFiveSecondsIdle) {
    const IdleCase& c = GetParam();
    std::vector<int> closed;
    for (int slot = 0; slot < 4; ++slot)
        pollHooks().tileFiles[slot] = {[] { return true; }, [&c] { return c.lastAccess_s; },
                                       [&closed, slot] { closed.push_back(slot); }};
    PollTick(c.now_s);
    EXPECT_EQ(closed.size(), c.closed ? 4u : 0u);
    if (c.closed) {
        EXPECT_EQ(closed, (std::vector<int>{0, 1, 2, 3}));   // SRTM, DTED, GTOPO30, land cover
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, IdleTileFiles,
                         ::testing::Values(IdleCase{"exactly_5_s", 95.0, 100.0, false},
                                           IdleCase{"read_5_1_s_ago", 94.9, 100.0, true},
                                           IdleCase{"recent", 99.0, 100.0, false},
                                           IdleCase{"read_before_midnight", 86399.0, 0.2, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// Without a replaced clock the tick runs on the program's monotonic clock
// (the idle tile files compare it with the readers' clock), not on a time
// of day.
TEST_F(PollTimer, TheDefaultClockIsTheMonotonicClock) {
    SetPollClock({});
    const double before_s = platform::MonotonicSeconds();
    const double poll_s = PollClock();
    const double after_s = platform::MonotonicSeconds();
    EXPECT_GE(poll_s, before_s);
    EXPECT_LE(poll_s, after_s);
}

TEST_F(PollTimer, ClosedTileFilesAreLeftAlone) {
    int closes = 0;
    pollHooks().tileFiles[kLandCoverTileFile] = {[] { return false; }, [] { return 0.0; }, [&] { ++closes; }};
    PollTick(100);
    EXPECT_EQ(closes, 0);
}

TEST_F(PollTimer, ATickArrivingDuringADrainIsSkipped) {
    int gpsPolls = 0, datagrams = 2;
    pollHooks().pollGpsInput = [&] { ++gpsPolls; return false; };
    pollHooks().pollMulticast = [&] { return datagrams-- > 0; };
    pollHooks().letWindowsRun = [] { PollTick(500); };   // the window system delivers the next tick
    PollTick(100);
    EXPECT_EQ(gpsPolls, 1);
    EXPECT_DOUBLE_EQ(pollState().LastTickTime, 100.0);
}

TEST_F(PollTimer, AFailingStepEndsOnlyThatTick) {
    bool fail = true;
    int closes = 0;
    pollHooks().pollGpsInput = [&]() -> bool {
        if (fail) throw std::runtime_error("serial port gone");
        return false;
    };
    pollHooks().tileFiles[kSrtmTileFile] = {[] { return true; }, [] { return 0.0; }, [&] { ++closes; }};
    PollTick(100);
    EXPECT_EQ(closes, 0);
    fail = false;
    PollTick(100.2);
    EXPECT_EQ(closes, 1);
}

TEST_F(PollTimer, TheInjectedClockDrivesTheTimerTick) {
    double now = 50;
    SetPollClock([&] { return now; });
    LightStatusLamp(kGpsLight, 50.5);
    PollTimerTick();
    EXPECT_EQ(light(kGpsLight), kLightLit);
    now = 51;
    PollTimerTick();
    EXPECT_EQ(light(kGpsLight), kLightDim);
    SetPollClock({});
}

} // namespace
