// The live sources end to end: a receiver on a pseudo-terminal moves my
// unit; the UDP channel on loopback moves other units, marks what it does
// not apply, honours locks and the accepted senders, and records its log.
#include "app/LiveConnections.h"
#include "core/TaskControl.h"
#include "live/AprsStations.h"
#include "mainwindow/PollTimer.h"
#include "mainwindow/StatusLights.h"
#include "pictures/PictureMouse.h"
#include "live/LivePositions.h"
#include "live/ChannelLog.h"
#include "live/LiveSources.h"
#include "live/PositionDatagram.h"
#include "network/NetworkModel.h"
#include "tests/live/LiveTestSupport.h"
#include "tests/support/LoopbackPorts.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSerialPort>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>
#include <QTime>
#include <QUdpSocket>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using livetest::EventLoopUntil;
using livetest::Nmea;

// Polls like the timer until the poll answers true (the bytes were written
// before; this only lets them arrive).
template <class Poll>
bool pollUntilTaken(Poll poll) {
    return EventLoopUntil(poll, 3000);
}

class LiveSources : public livetest::LiveTest {
protected:
    void SetUp() override {
        LiveTest::SetUp();
        if (HasFatalFailure()) return;
        livetest::FreshUnits(10, livetest::UnitNames::Numbered);
        live::runtime().LastGpsTime.clear();
        live::PositionsChanged() = false;
    }
    void TearDown() override {
        livetest::CloseEverySource();
        LiveTest::TearDown();
    }
};

TEST_F(LiveSources, ReceiverOnAPseudoTerminalMovesMyUnit) {
    livetest::PseudoTerminal receiver;
    ASSERT_TRUE(receiver.isOpen());
    live::LiveSettings& s = live::settings();
    s.GPSstatus = live::GpsBit::LocalGps | live::GpsBit::VerifyChecksum | live::GpsBit::Record;
    s.GPSdevice = receiver.name();
    s.GPSspeed = 38400;
    s.GPSunit = 3;
    s.GPSlog = QStringLiteral("track.txt");
    live::StartGps();
    ASSERT_TRUE(live::runtime().serialPort);
    const QByteArray track = Nmea("GPGGA,123519,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,") +
                             Nmea("GNRMC,123520,A,4807.038,N,01131.000,W,022.4,084.4,230394,003.1,W");
    ASSERT_EQ(receiver.write(track), track.size());
    ASSERT_TRUE(pollUntilTaken(live::PollGpsInput));
    const auto& unit = network::state().units[3];
    EXPECT_NEAR(unit.latitude_deg, 48.1173, 1e-4);
    EXPECT_NEAR(unit.longitude_deg, -11.5167, 1e-4);
    EXPECT_TRUE(live::PositionsChanged());
    EXPECT_EQ(live::runtime().LastGpsTime, QStringLiteral("12:35:20"));
    live::StartGps();
    QFile log(dir.filePath(QStringLiteral("track.txt")));
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    const QList<QByteArray> lines = log.readAll().split('\n');
    ASSERT_GE(lines.size(), 2);
    EXPECT_TRUE(lines[0].startsWith("Start log "));
    EXPECT_TRUE(lines[1].startsWith("$GNRMC,123520,A,"));   // the GGA gave no position for RMC
}

// Waits, answering window events, until the status line reads the text.
bool statusBecomes(const QString& text) {
    return EventLoopUntil([&] { return taskState().StatusText == text; }, 10000);
}

TEST_F(LiveSources, NmeaServerFeedsMyUnitAndAClosedServerIsNoticed) {
    QTcpServer server;
    ASSERT_TRUE(server.listen(QHostAddress::LocalHost, 0));
    live::LiveSettings& s = live::settings();
    s.GPSstatus = live::GpsBit::LocalGps | live::GpsBit::TcpServer | live::GpsBit::FromGga;
    s.LocalGPSport = server.serverPort();
    s.GPSunit = 2;
    live::StartGps();   // returns at once; the connect finishes in the window's events
    ASSERT_TRUE(server.waitForNewConnection(10000));
    QTcpSocket* client = server.nextPendingConnection();
    client->write(Nmea("GLGGA,010203,4807.038,S,01131.000,E,1,08,0.9,545.4,M,46.9,M,,"));
    client->flush();
    ASSERT_TRUE(pollUntilTaken(live::PollGpsInput));
    EXPECT_NEAR(network::state().units[2].latitude_deg, -48.1173, 1e-4);
    client->close();
    EXPECT_TRUE(statusBecomes(QStringLiteral("GPS connexion closed")));
}

// An NMEA server that floods (good sentences, sentences that never end,
// binary bytes, wrong checksums) as fast as the link takes it: the memory
// the link holds stays bounded, the drop is counted on the status line, and
// a sentence sent after the flood still moves my unit. Polled once a tick,
// as the poll timer does.
TEST_F(LiveSources, AFloodingNmeaServerIsBoundedAndStillHeard) {
    constexpr qint64 kFlood_bytes = 400LL * 1024 * 1024;
    // What the link may hold while the flood runs; it once held 170-435 MB.
    constexpr qint64 kMemoryBound_kB = 32 * 1024;
    QProcess standIn;
    const int port = livetest::StartPythonStandIn(standIn, "nmea_flood_standin.py", {QString::number(kFlood_bytes)});
    ASSERT_GT(port, 0);
    live::LiveSettings& s = live::settings();
    s.GPSstatus = live::GpsBit::LocalGps | live::GpsBit::TcpServer | live::GpsBit::FromGga |
                  live::GpsBit::VerifyChecksum;
    s.LocalGPSHost = QStringLiteral("127.0.0.1");
    s.LocalGPSport = port;
    s.GPSunit = 4;
    const qint64 before_kB = livetest::HeldMemoryKb();
    live::StartGps();
    ASSERT_TRUE(EventLoopUntil([] { return live::runtime().nmeaConnected; }, 10000));

    qint64 peak_kB = before_kB;
    bool dropNoted = false;
    auto pollTick = [&] {
        const bool taken = live::PollGpsInput();
        dropNoted = dropNoted || taskState().StatusText.contains(QStringLiteral("bytes dropped"));
        peak_kB = std::max(peak_kB, livetest::HeldMemoryKb());
        return taken;
    };
    const bool floodEnded = EventLoopUntil(
        [&] {
            pollTick();
            return standIn.canReadLine() && standIn.readLine().trimmed() == "sent";
        },
        120000);
    ASSERT_TRUE(floodEnded);
    EXPECT_TRUE(dropNoted);
    EXPECT_GT(live::runtime().nmeaDropped_bytes, 0);
    EXPECT_NEAR(network::state().units[4].latitude_deg, 48.1173, 1e-4);   // the good sentences were heard
    // Quiet soon: the backlog went with the ticks that dropped it.
    EventLoopUntil([&] { return !pollTick() && standIn.bytesAvailable() == 0; }, 5000);
    EXPECT_LT(peak_kB - before_kB, kMemoryBound_kB) << "peak " << peak_kB << " kB, before " << before_kB << " kB";
    // A burst again with a good sentence right behind it, all of it queued
    // before the next tick: the backlog goes, that sentence is still heard.
    const qint64 droppedBeforeBurst = live::runtime().nmeaDropped_bytes;
    standIn.write("burst\n");
    ASSERT_TRUE(EventLoopUntil([&] { return standIn.canReadLine() && standIn.readLine().trimmed() == "went"; }));
    EXPECT_TRUE(EventLoopUntil([&] {
        pollTick();
        return std::abs(network::state().units[4].latitude_deg + 12.5) < 1e-4;
    }));
    EXPECT_GT(live::runtime().nmeaDropped_bytes, droppedBeforeBurst);
    // And it still listens: a lone sentence sent now is heard.
    standIn.write("one\n");
    EXPECT_TRUE(EventLoopUntil([&] {
        pollTick();
        return std::abs(network::state().units[4].latitude_deg - 10.25) < 1e-4;
    }));
    EXPECT_TRUE(live::runtime().nmeaConnected);
    livetest::CloseEverySource();
    standIn.kill();
    standIn.waitForFinished(5000);
}

// The program's own wiring of the lights and the poll timer on a clock of
// the test's, put back however the test ends.
struct ProgramWiring {
    live::LiveHooks savedLive = live::liveHooks();
    mainwindow::PollHooks savedPoll = mainwindow::pollHooks();
    live::AprsHooks savedAprs = live::aprsHooks();
    pictures::PictureMouseHooks savedMouse = pictures::pictureMouseHooks();
    double now_s = 1e7;   // later than any tick an earlier test ran on the real clock

    ProgramWiring() {
        mainwindow::SetPollClock([this] { return now_s; });
        app::ConnectLiveSources(nullptr);
        mainwindow::pollHooks().liveSettings = [] {
            mainwindow::LiveTimerSettings t;
            t.GPSstatus = live::settings().GPSstatus;
            return t;
        };
    }
    ~ProgramWiring() {
        livetest::CloseEverySource();
        mainwindow::SetPollClock({});
        live::liveHooks() = savedLive;
        mainwindow::pollHooks() = savedPoll;
        live::aprsHooks() = savedAprs;
        pictures::pictureMouseHooks() = savedMouse;
    }
    ProgramWiring(const ProgramWiring&) = delete;
    ProgramWiring& operator=(const ProgramWiring&) = delete;

    // One poll tick 0.2 s after the last, after the window's events.
    void tick() {
        QCoreApplication::processEvents();
        now_s += 0.2;
        mainwindow::PollTick(now_s);
    }
};

// The GPS light of an NMEA server that closes: dark red, and it stays so
// over the following poll ticks although the last sentence's dimming was
// still pending (it used to turn the dead source's light green).
TEST_F(LiveSources, AClosedNmeaServerLeavesTheGpsLightDarkRed) {
    ProgramWiring wiring;
    double& now_s = wiring.now_s;
    auto gpsColour = [] { return mainwindow::StatusLights::instance().color(mainwindow::kGpsLight); };
    auto tick = [&wiring] { wiring.tick(); };

    QTcpServer server;
    ASSERT_TRUE(server.listen(QHostAddress::LocalHost, 0));
    live::LiveSettings& s = live::settings();
    s.GPSstatus = live::GpsBit::LocalGps | live::GpsBit::TcpServer | live::GpsBit::FromGga;
    s.LocalGPSport = server.serverPort();
    s.GPSunit = 2;
    live::StartGps();
    ASSERT_TRUE(server.waitForNewConnection(10000));
    QTcpSocket* client = server.nextPendingConnection();
    ASSERT_TRUE(EventLoopUntil([] { return live::runtime().nmeaConnected; }, 5000));
    client->write(Nmea("GPGGA,010203,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,"));
    client->flush();
    ASSERT_TRUE(EventLoopUntil([&] {
        tick();
        return gpsColour() == mainwindow::kLightLit;
    }, 5000));
    EXPECT_GT(mainwindow::pollState().LedOffTime[mainwindow::kGpsLight], now_s);   // dimming pending

    client->close();
    ASSERT_TRUE(EventLoopUntil([&] {
        tick();
        return taskState().StatusText == QStringLiteral("GPS connexion closed");
    }, 5000));
    for (int i = 0; i < 2; ++i) {
        now_s += 2;   // past the pending dimming
        tick();
    }
    EXPECT_EQ(gpsColour(), mainwindow::kLightOff);
    EXPECT_TRUE(mainwindow::StatusLights::instance().isShown(mainwindow::kGpsLight));
    EXPECT_EQ(mainwindow::pollState().LedOffTime[mainwindow::kGpsLight], 0);
}

// A receiver whose line fails while the port is open (here: the other side
// of the pseudo-terminal goes away): the port is closed, the status line
// says in plain words that the receiver went away, and its light stays dark
// red while it is gone.
TEST_F(LiveSources, AFailedSerialReceiverLeavesTheGpsLightDarkRed) {
    ProgramWiring wiring;
    auto gpsColour = [] { return mainwindow::StatusLights::instance().color(mainwindow::kGpsLight); };
    livetest::PseudoTerminal receiver;
    ASSERT_TRUE(receiver.isOpen());
    // Reached through a link that goes with it: the device number of the
    // pseudo-terminal may come back in another process at once.
    const QString device = dir.filePath(QStringLiteral("gps-receiver"));
    ASSERT_TRUE(QFile::link(receiver.name(), device));
    live::LiveSettings& s = live::settings();
    s.GPSstatus = live::GpsBit::LocalGps;
    s.GPSdevice = device;
    s.GPSspeed = 4800;
    s.GPSunit = 1;
    live::StartGps();
    ASSERT_TRUE(live::runtime().serialPort);
    const QByteArray fix = Nmea("GPGGA,123519,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,") +
                           Nmea("GPRMC,123520,A,4807.038,N,01131.000,E,022.4,084.4,230394,003.1,W");
    ASSERT_EQ(receiver.write(fix), fix.size());
    ASSERT_TRUE(EventLoopUntil([&] {
        wiring.tick();
        return gpsColour() == mainwindow::kLightLit;
    }, 5000));
    SetStatusText(QString());
    receiver.close();
    ASSERT_TRUE(QFile::remove(device));
    const QString wentAway = QStringLiteral("The GPS receiver on %1 went away; waiting for it to come back").arg(device);
    ASSERT_TRUE(EventLoopUntil([&] {
        wiring.tick();
        return taskState().StatusText == wentAway;
    }, 5000)) << taskState().StatusText.toStdString();
    for (int i = 0; i < 2; ++i) {
        wiring.now_s += 2;
        wiring.tick();
    }
    EXPECT_EQ(gpsColour(), mainwindow::kLightOff);
    EXPECT_FALSE(live::runtime().serialPort->isOpen());
    EXPECT_EQ(taskState().StatusText, wentAway);
}

// A receiver unplugged and plugged back: the poll finds its device again
// (a new pseudo-terminal behind the same link, as a by-id name follows a
// USB receiver) and reads its fixes without Options > GPS > OK.
TEST_F(LiveSources, AReceiverThatComesBackIsReopened) {
    ProgramWiring wiring;
    auto& units = network::state().units;
    ASSERT_GE(units.count(), 1);
    auto first = std::make_unique<livetest::PseudoTerminal>();
    ASSERT_TRUE(first->isOpen());
    const QString device = dir.filePath(QStringLiteral("gps-receiver"));
    ASSERT_TRUE(QFile::link(first->name(), device));
    live::LiveSettings& s = live::settings();
    s.GPSstatus = live::GpsBit::LocalGps;
    s.GPSdevice = device;
    s.GPSspeed = 4800;
    s.GPSunit = 1;
    live::StartGps();
    ASSERT_TRUE(live::runtime().serialPort && live::runtime().serialPort->isOpen());
    const auto sendFix = [](livetest::PseudoTerminal& receiver, const char* lat, const char* lon) {
        const QByteArray fix = Nmea("GPRMC,123520,A," + QByteArray(lat) + ",N," + QByteArray(lon) +
                                    ",E,022.4,084.4,230394,003.1,W");
        return receiver.write(fix) == fix.size();
    };
    ASSERT_TRUE(sendFix(*first, "4807.038", "01131.000"));
    ASSERT_TRUE(EventLoopUntil([&] {
        wiring.tick();
        return std::fabs(units[1].latitude_deg - 48.1173f) < 1e-3f;
    }, 5000));

    // Unplugged.
    first->close();
    ASSERT_TRUE(QFile::remove(device));
    ASSERT_TRUE(EventLoopUntil([&] {
        wiring.tick();
        return taskState().StatusText.contains(QStringLiteral("went away"));
    }, 5000)) << taskState().StatusText.toStdString();
    EXPECT_FALSE(live::runtime().serialPort->isOpen());

    // Plugged back.
    livetest::PseudoTerminal second;
    ASSERT_TRUE(second.isOpen());
    ASSERT_TRUE(QFile::link(second.name(), device));
    ASSERT_TRUE(EventLoopUntil([&] {
        wiring.tick();
        return live::runtime().serialPort && live::runtime().serialPort->isOpen();
    }, 10000));
    EXPECT_EQ(taskState().StatusText, QStringLiteral("The GPS receiver on %1 is back").arg(device));
    ASSERT_TRUE(sendFix(second, "4600.000", "00700.000"));
    ASSERT_TRUE(EventLoopUntil([&] {
        wiring.tick();
        return std::fabs(units[1].latitude_deg - 46.0f) < 1e-3f;
    }, 5000)) << units[1].latitude_deg;
    EXPECT_NEAR(units[1].longitude_deg, 7.0f, 1e-3f);
}

// A receiver named in the settings but not there when the input starts
// (the common USB case: plugged in later): said once, looked for by the
// poll, opened when its device shows, and its fixes taken without Options >
// GPS > OK.
TEST_F(LiveSources, AReceiverPluggedInAfterTheStartIsOpened) {
    ProgramWiring wiring;
    const QString device = dir.filePath(QStringLiteral("gps-receiver"));
    live::LiveSettings& s = live::settings();
    s.GPSstatus = live::GpsBit::LocalGps;
    s.GPSdevice = device;
    s.GPSspeed = 4800;
    s.GPSunit = 1;
    live::StartGps();
    EXPECT_FALSE(live::runtime().serialPort);
    EXPECT_EQ(taskState().StatusText,
              QStringLiteral("The GPS receiver on %1 is not there; waiting for it to be plugged in").arg(device));
    for (int i = 0; i < 10; ++i) wiring.tick();   // quiet while it stays away
    EXPECT_EQ(taskState().StatusText,
              QStringLiteral("The GPS receiver on %1 is not there; waiting for it to be plugged in").arg(device));

    livetest::PseudoTerminal receiver;
    ASSERT_TRUE(receiver.isOpen());
    ASSERT_TRUE(QFile::link(receiver.name(), device));
    ASSERT_TRUE(EventLoopUntil([&] {
        wiring.tick();
        return live::runtime().serialPort && live::runtime().serialPort->isOpen();
    }, 10000));
    EXPECT_EQ(taskState().StatusText, QStringLiteral("The GPS receiver on %1 is connected").arg(device));
    const QByteArray fix = Nmea("GPRMC,123520,A,4600.000,N,00700.000,E,022.4,084.4,230394,003.1,W");
    ASSERT_EQ(receiver.write(fix), fix.size());
    auto& unit = network::state().units[1];
    ASSERT_TRUE(EventLoopUntil([&] {
        wiring.tick();
        return std::fabs(unit.latitude_deg - 46.0f) < 1e-3f;
    }, 5000)) << unit.latitude_deg;
    EXPECT_NEAR(unit.longitude_deg, 7.0f, 1e-3f);
}

// A name that stands for no serial port is said for what it is, at the
// start and when the receiver's device is replaced by one mid-run (it must
// not leave "waiting" on the status line for ever); a serial port that
// shows there afterwards is opened.
TEST_F(LiveSources, ADeviceThatIsNoSerialPortIsNamed) {
    const auto makeFifo = [](const QString& path) { return ::mkfifo(QFile::encodeName(path).constData(), 0600) == 0; };
    const auto makeFile = [](const QString& path) {
        QFile f(path);
        return f.open(QIODevice::WriteOnly) && f.write("$GPRMC\r\n") > 0;
    };
    const auto makeFolder = [](const QString& path) { return QDir().mkpath(path); };
    const struct {
        const char* name;
        std::function<bool(const QString&)> make;
        const char* kind;
        bool midRun;   // replaces an open receiver's device
    } cases[] = {
        {"FifoAtStart", makeFifo, "a pipe (FIFO)", false},
        {"FileAtStart", makeFile, "a regular file", false},
        {"FolderAtStart", makeFolder, "a folder", false},
        {"FifoMidRun", makeFifo, "a pipe (FIFO)", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ProgramWiring wiring;
        const QString device = dir.filePath(QStringLiteral("gps-%1").arg(QLatin1String(c.name)));
        live::LiveSettings& s = live::settings();
        s.GPSstatus = live::GpsBit::LocalGps;
        s.GPSdevice = device;
        s.GPSspeed = 4800;
        s.GPSunit = 1;
        const QString named = QStringLiteral("The GPS receiver device %1 is not a serial port but %2")
                                  .arg(device, QLatin1String(c.kind));
        auto first = std::make_unique<livetest::PseudoTerminal>();
        if (c.midRun) {
            ASSERT_TRUE(first->isOpen());
            ASSERT_TRUE(QFile::link(first->name(), device));
            live::StartGps();
            ASSERT_TRUE(live::runtime().serialPort && live::runtime().serialPort->isOpen());
            first->close();
            ASSERT_TRUE(QFile::remove(device));
            ASSERT_TRUE(EventLoopUntil([&] {
                wiring.tick();
                return taskState().StatusText.contains(QStringLiteral("went away"));
            }, 5000)) << taskState().StatusText.toStdString();
            ASSERT_TRUE(c.make(device));
            ASSERT_TRUE(EventLoopUntil([&] {
                wiring.tick();
                return taskState().StatusText == named;
            }, 10000)) << taskState().StatusText.toStdString();
        } else {
            ASSERT_TRUE(c.make(device));
            live::StartGps();
            EXPECT_EQ(taskState().StatusText, named);
            EXPECT_EQ(live::GpsDeviceKindText(device), named);
        }
        EXPECT_FALSE(live::runtime().serialPort && live::runtime().serialPort->isOpen());

        // The real receiver takes the name's place.
        if (QFileInfo(device).isDir())
            ASSERT_TRUE(QDir(device).removeRecursively());
        else
            ASSERT_TRUE(QFile::remove(device));
        livetest::PseudoTerminal receiver;
        ASSERT_TRUE(receiver.isOpen());
        ASSERT_TRUE(QFile::link(receiver.name(), device));
        ASSERT_TRUE(EventLoopUntil([&] {
            wiring.tick();
            return live::runtime().serialPort && live::runtime().serialPort->isOpen();
        }, 10000));
        EXPECT_EQ(taskState().StatusText, QStringLiteral("The GPS receiver on %1 is %2")
                                              .arg(device, c.midRun ? QStringLiteral("back") : QStringLiteral("connected")));
        livetest::CloseEverySource();
    }
    // A character device that answers no terminal call is no serial port either.
    live::LiveSettings& s = live::settings();
    s.GPSstatus = live::GpsBit::LocalGps;
    s.GPSdevice = QStringLiteral("/dev/null");
    s.GPSspeed = 4800;
    live::StartGps();
    EXPECT_EQ(taskState().StatusText,
              QStringLiteral("The GPS receiver device /dev/null is a character device but not a serial port"));
    EXPECT_FALSE(live::runtime().serialPort && live::runtime().serialPort->isOpen());
}

TEST_F(LiveSources, RefusedNmeaServerIsReported) {
    const quint16 port = testsupport::ReserveLoopbackPort();   // nothing listens there
    live::LiveSettings& s = live::settings();
    s.GPSstatus = live::GpsBit::LocalGps | live::GpsBit::TcpServer;
    s.LocalGPSport = port;
    SetStatusText(QString());
    live::StartGps();
    EXPECT_TRUE(statusBecomes(QStringLiteral("GPS connexion error")));
    EXPECT_FALSE(live::PollGpsInput());
}

TEST_F(LiveSources, SerialSettingsMapToDevices) {
    EXPECT_EQ(live::SerialDeviceName({}, 1), QStringLiteral("/dev/ttyUSB0"));
    EXPECT_EQ(live::SerialDeviceName(QStringLiteral(" /dev/ttyACM0 "), 1), QStringLiteral("/dev/ttyACM0"));
    EXPECT_TRUE(live::IsSerialSpeed(115200));
    EXPECT_FALSE(live::IsSerialSpeed(2400));
    EXPECT_EQ(live::GpsLogPath(QStringLiteral("GPS.TXT"), QStringLiteral("/opt/vlt")), QStringLiteral("/opt/vlt/GPS.TXT"));
    EXPECT_EQ(live::GpsLogPath(QStringLiteral("/data/gps.txt"), QStringLiteral("/opt/vlt")), QStringLiteral("/data/gps.txt"));
}

// A channel log replayed from the menu: units of the table move and leave a
// trace, a unit past the table is skipped, a relayed "$" line ends it.
TEST_F(LiveSources, ChannelLogReplayMovesOnlyUnitsOfTheTable) {
    const QString path = dir.filePath(QStringLiteral("Log_Base_12_24_2009.txt"));
    auto logged = [](int unit, float lon, float lat) {
        const QByteArray d = live::BuildPositionDatagram(unit, lon, lat, QStringLiteral("U"), {});
        return live::ReceivedLine(d, {}, 0x7F000001u, QTime(1, 2, 3)) + u' ';
    };
    ASSERT_TRUE(live::AppendChannelLogLine(path, logged(3, -73.5f, 45.5f)));
    ASSERT_TRUE(live::AppendChannelLogLine(path, logged(25, 10.0f, 10.0f)));   // past the 10 units
    ASSERT_TRUE(live::AppendChannelLogLine(path, logged(4, 2.0f, 1.0f)));
    ASSERT_TRUE(live::AppendChannelLogLine(path, QStringLiteral("$GPRMC,1,A,4807.038,N,01131.000,E,0,0\t00:00:00")));
    ASSERT_TRUE(live::AppendChannelLogLine(path, logged(5, 3.0f, 3.0f)));
    std::vector<std::pair<int, int>> drawn;
    live::liveHooks().drawUnits = [&](int unit, int mode) { drawn.push_back({unit, mode}); };
    live::ReadMulticastLog(path);
    live::liveHooks().drawUnits = {};
    EXPECT_FALSE(TaskGoesOn());   // the task ended
    EXPECT_NEAR(network::state().units[3].longitude_deg, -73.5, 1e-3);
    EXPECT_NEAR(network::state().units[4].latitude_deg, 1.0, 1e-3);
    EXPECT_EQ(network::state().units[5].longitude_deg, 0.0f);   // after the "$" line
    EXPECT_EQ(network::state().units.count(), 10);
    EXPECT_EQ(drawn, (std::vector<std::pair<int, int>>{{3, 2}, {4, 2}}));   // each move leaves a trace
}

class LiveChannel : public LiveSources {
protected:
    void SetUp() override {
        LiveSources::SetUp();
        live::LiveSettings& s = live::settings();
        s.GPSstatus = live::GpsBit::Channel | live::GpsBit::SendMine | live::GpsBit::RecordChannel |
                      live::GpsBit::RedrawPeriodically;
        s.GPSudp = QStringLiteral("127.0.0.1");
        s.GPSport = livetest::FreeUdpPort();
        s.GPSunit = 1;
        live::liveHooks().monitorChange = [this](int row, const QString& text) { rows.append({row, text}); };
        live::runtime().MulticastMonitorOpen = true;
        live::StartGps();
        ASSERT_TRUE(live::runtime().channel.isOpen());
    }
    void TearDown() override {
        live::runtime().MulticastMonitorOpen = false;
        live::liveHooks().monitorChange = {};
        LiveSources::TearDown();
    }
    void peerSends(const QByteArray& d) {
        peer.writeDatagram(d, QHostAddress::LocalHost, quint16(live::settings().GPSport));
    }
    QString lastLine() const { return rows.isEmpty() ? QString() : rows.back().second; }
    QUdpSocket peer;
    QList<std::pair<int, QString>> rows;
};

TEST_F(LiveChannel, OwnDatagramIsMarkedAndMovesNothing) {
    network::state().units[1].longitude_deg = 5;
    live::SendUnitPosition(1);
    ASSERT_TRUE(pollUntilTaken(live::PollMulticast));
    EXPECT_EQ(rows.back().first, 1);
    EXPECT_TRUE(lastLine().endsWith(QStringLiteral("* ")));
    EXPECT_FALSE(live::PositionsChanged());
}

TEST_F(LiveChannel, GoldenDatagramMovesAndRenamesTheUnit) {
    peerSends(live::BuildPositionDatagram(7, -73.5042f, 45.5f, QStringLiteral("Base"), QStringLiteral("01:02:03")));
    ASSERT_TRUE(pollUntilTaken(live::PollMulticast));
    const auto& u = network::state().units[7];
    EXPECT_NEAR(u.longitude_deg, -73.5042, 1e-4);
    EXPECT_NEAR(u.latitude_deg, 45.5, 1e-6);
    EXPECT_EQ(u.name.trimmed(), QStringLiteral("Base"));
    EXPECT_TRUE(live::PositionsChanged());
    EXPECT_EQ(rows.back().first, 7);
    const QString line = lastLine();   // the local time, the mark " ", the monitor's space
    ASSERT_GE(line.size(), 3);
    EXPECT_TRUE(line.endsWith(QStringLiteral("  ")) && line[line.size() - 3].isDigit());
    // The same line went to the channel log under my unit's name.
    const QString log = dir.filePath(QStringLiteral("Log_Unit 1_") +
                                     QDate::currentDate().toString(QStringLiteral("MM_dd_yyyy")) + QStringLiteral(".txt"));
    QFile file(log);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_TRUE(file.readAll().endsWith(" \r\n"));
}

struct Refused {
    const char* name;
    QByteArray datagram;
};

class ChannelRefuses : public LiveChannel, public ::testing::WithParamInterface<Refused> {};

TEST_P(ChannelRefuses, LogsWithAStarAndMovesNothing) {
    const auto before = network::state().units;
    peerSends(GetParam().datagram);
    ASSERT_TRUE(pollUntilTaken(live::PollMulticast));
    EXPECT_TRUE(lastLine().endsWith(QStringLiteral("* ")));
    EXPECT_TRUE(network::state().units == before);
    EXPECT_FALSE(live::PositionsChanged());
}

const QByteArray kGolden7 = live::BuildPositionDatagram(7, -73.5042f, 45.5f, QStringLiteral("Base"), {});

QByteArray golden7With(int at, const QByteArray& bytes) {
    QByteArray d = kGolden7;
    d.replace(at, bytes.size(), bytes);
    return d;
}

INSTANTIATE_TEST_SUITE_P(
    Table, ChannelRefuses,
    ::testing::Values(Refused{"unit_out_of_range", live::BuildPositionDatagram(25, 1, 1, QStringLiteral("Far"), {})},
                      Refused{"unit_zero", live::BuildPositionDatagram(0, 1, 1, QStringLiteral("None"), {})},
                      Refused{"ten_bytes", kGolden7.left(10)},
                      Refused{"two_thousand_bytes", QByteArray(2000, '7')},
                      Refused{"letters_for_digits", golden7With(5, "O73")},
                      Refused{"hemisphere_x", golden7With(30, "X")},
                      Refused{"latitude_95", golden7With(19, "95")},
                      Refused{"control_in_name", golden7With(33, QByteArray("\x07", 1))}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(LiveChannel, LockedUnitStays) {
    network::state().units[7].locked = network::kUnitLocked;
    peerSends(kGolden7);
    ASSERT_TRUE(pollUntilTaken(live::PollMulticast));
    EXPECT_EQ(network::state().units[7].longitude_deg, 0.0f);
    EXPECT_TRUE(lastLine().endsWith(QStringLiteral("* ")));
}

TEST_F(LiveChannel, OnlyAcceptedSendersMove) {
    live::settings().GPSaccept = QStringLiteral("10.1.2.3; 10.1.2.4");
    peerSends(kGolden7);
    ASSERT_TRUE(pollUntilTaken(live::PollMulticast));
    EXPECT_EQ(network::state().units[7].longitude_deg, 0.0f);
    live::settings().GPSaccept = QStringLiteral("127.0.0.1");
    peerSends(kGolden7);
    ASSERT_TRUE(pollUntilTaken(live::PollMulticast));
    EXPECT_NE(network::state().units[7].longitude_deg, 0.0f);
}

TEST_F(LiveChannel, RelayedSentenceIsShownInRowZeroWithoutMark) {
    peerSends("$GPRMC,123519,A,4807.038,N,01131.000,E,022.4,084.4,230394,003.1,W*6A");
    ASSERT_TRUE(pollUntilTaken(live::PollMulticast));
    EXPECT_EQ(rows.back().first, 0);
    const QString line = lastLine();   // ends in the local time, then the monitor's space
    ASSERT_GE(line.size(), 2);
    EXPECT_TRUE(line[line.size() - 2].isDigit());
}

TEST_F(LiveChannel, SendOnlyDropsWhatArrives) {
    live::settings().GPSstatus = live::GpsBit::SendMine;
    peerSends(kGolden7);
    // The datagram is taken off the socket and dropped: no line, no move.
    for (int i = 0; i < 50 && rows.isEmpty(); ++i) {
        live::PollMulticast();
        QThread::msleep(5);
    }
    EXPECT_TRUE(rows.isEmpty());
    EXPECT_EQ(network::state().units[7].longitude_deg, 0.0f);
}

} // namespace
