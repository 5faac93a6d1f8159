// GPS log play-back as the poll timer runs it: our own log (recorded from a
// receiver on a pseudo-terminal) and another program's "*hh" log move my
// unit to their last fix; garbage and a megabyte line end the play-back
// without growing anything.
#include "live/LivePositions.h"
#include "live/LiveSources.h"
#include "mainwindow/PollTimer.h"
#include "network/NetworkModel.h"
#include "tests/live/LiveTestSupport.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <QDir>

namespace {

using livetest::Nmea;

class GpsPlayback : public livetest::LiveTest {
protected:
    void SetUp() override {
        LiveTest::SetUp();
        if (HasFatalFailure()) return;
        livetest::FreshUnits(5);
        live::runtime().LastGpsTime.clear();
        mainwindow::pollState() = mainwindow::PollState{};
        mainwindow::PollHooks& p = mainwindow::pollHooks();
        p = mainwindow::PollHooks{};
        p.liveSettings = [] {
            const live::LiveSettings& s = live::settings();
            mainwindow::LiveTimerSettings t;
            t.GPSstatus = s.GPSstatus;
            t.GPSunit = s.GPSunit;
            t.GPSplay_s = s.GPSplay_s;
            return t;
        };
        p.playbackFile = live::PlaybackFile;
        p.endPlayback = live::EndPlayback;
        p.parseNmeaSentence = live::ParseNmeaSentence;
        p.pollGpsInput = live::PollGpsInput;
    }
    void TearDown() override {
        livetest::CloseEverySource();
        mainwindow::pollHooks() = mainwindow::PollHooks{};
        mainwindow::pollState() = mainwindow::PollState{};
        LiveTest::TearDown();
    }
    // Plays the log named in the settings to its end, one tick per read
    // interval; answers how many ticks it took.
    int playToTheEnd(bool fromGga) {
        live::LiveSettings& s = live::settings();
        s.GPSstatus = live::GpsBit::Playback | (fromGga ? live::GpsBit::FromGga : 0);
        s.GPSplay_s = 1;
        s.GPSunit = 2;
        live::StartGps();
        if (!live::PlaybackFile()) return -1;
        int ticks = 0;
        for (double now = 10; live::PlaybackFile() && ticks < 100; now += 1.5, ++ticks) mainwindow::PollTick(now);
        return live::PlaybackFile() ? -1 : ticks;
    }
    const network::UnitRecord& myUnit() const { return network::state().units[2]; }
};

struct LogCase {
    const char* name;
    QByteArray bytes;
    bool fromGga;
    double latitude_deg;
    double longitude_deg;
};

class PlaysLog : public GpsPlayback, public ::testing::WithParamInterface<LogCase> {};

TEST_P(PlaysLog, MyUnitEndsAtTheLastFix) {
    testsupport::WriteFile(dir.filePath(QStringLiteral("GPS.TXT")), GetParam().bytes);
    live::settings().GPSlog = QStringLiteral("GPS.TXT");
    ASSERT_GT(playToTheEnd(GetParam().fromGga), 0);
    EXPECT_NEAR(myUnit().latitude_deg, GetParam().latitude_deg, 1e-4);
    EXPECT_NEAR(myUnit().longitude_deg, GetParam().longitude_deg, 1e-4);
    EXPECT_EQ(live::settings().GPSstatus & live::GpsBit::Playback, 0);
}

// Another program's GGA ends in the fix quality, straight before "*hh": one
// character too many cut and the line would give no fix.
const QByteArray kOtherGga = Nmea("GNGGA,010203,4807.038,S,01131.000,E,1");
const QByteArray kGarbage = [] {
    QByteArray b(100000, '\0');
    for (qsizetype i = 0; i < b.size(); ++i) b[i] = char((quint32(i) * 2654435761u) >> 24);
    return b;
}();

INSTANTIATE_TEST_SUITE_P(
    Table, PlaysLog,
    ::testing::Values(
        LogCase{"other_program_gga", "Start log\r\n" + Nmea("GPGSV,3,1,11") + kOtherGga, true, -48.1173, 11.5167},
        LogCase{"other_program_rmc", Nmea("GLRMC,010203,A,4807.038,N,01131.000,W,0,0,230394,,") +
                                         Nmea("GARMC,010204,A,4808.038,N,01132.000,W,0,0,230394,,"),
                false, 48.1340, -11.5333},
        LogCase{"garbage_then_a_fix", kGarbage + "\r\n" + kOtherGga, true, -48.1173, 11.5167},
        LogCase{"megabyte_line_then_a_fix", QByteArray(1 << 20, 'A') + "\r\n" + kOtherGga, true, -48.1173, 11.5167}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(GpsPlayback, OurOwnRecordedLogPlaysBack) {
    livetest::PseudoTerminal receiver;
    ASSERT_TRUE(receiver.isOpen());
    live::LiveSettings& s = live::settings();
    s.GPSstatus = live::GpsBit::LocalGps | live::GpsBit::VerifyChecksum | live::GpsBit::Record;
    s.GPSdevice = receiver.name();
    s.GPSunit = 2;
    s.GPSlog = dir.filePath(QStringLiteral("logs/track.txt"));   // a folder part: used as it is
    ASSERT_TRUE(QDir().mkpath(dir.filePath(QStringLiteral("logs"))));
    live::StartGps();
    ASSERT_TRUE(live::runtime().serialPort);
    const QByteArray track = Nmea("GPRMC,123519,A,4807.038,N,01131.000,E,022.4,084.4,230394,003.1,W") +
                             Nmea("GNRMC,123520,A,3352.128,S,15112.558,E,022.4,084.4,230394,003.1,E");
    ASSERT_EQ(receiver.write(track), track.size());
    livetest::EventLoopUntil(
        [] {
            live::PollGpsInput();
            return live::runtime().LastGpsTime == QStringLiteral("12:35:20");
        },
        5000);
    ASSERT_EQ(live::runtime().LastGpsTime, QStringLiteral("12:35:20"));
    receiver.close();
    // Move my unit away, then play what was recorded.
    network::state().units[2].latitude_deg = 0;
    network::state().units[2].longitude_deg = 0;
    ASSERT_GT(playToTheEnd(false), 0);
    EXPECT_NEAR(myUnit().latitude_deg, -33.8688, 1e-4);
    EXPECT_NEAR(myUnit().longitude_deg, 151.2093, 1e-4);
}

} // namespace
