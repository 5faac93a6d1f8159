// The APRS link against a real packet engine: direwolf decodes audio made by
// its gen_packets and hands the frames to its AGWPE port as monitor frames.
// The test re-runs itself in a private network namespace so that the port is
// reachable on that namespace's loopback only.
#include "core/TaskControl.h"
#include "live/AprsLink.h"
#include "live/AprsStations.h"
#include "live/LivePositions.h"
#include "network/NetworkModel.h"
#include "platform/ProgramFolder.h"
#include "tests/live/LiveTestSupport.h"
#include "tests/support/LoopbackPorts.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>

namespace {

// Runs in two passes, told apart by this environment variable. The first pass starts the same
// binary again under "unshare -n" with the variable set and judges it by its exit code. The second
// turns the packets into audio, feeds that to direwolf's standard input and polls the link until
// five stations are in the table. The audio may go out only once the link listens, because frames
// decoded earlier would not reach it. The program folder is changed for the run and put back at
// the end.
constexpr const char* kInNamespace = "VLT_APRS_IN_NETNS";

bool hasProgram(const char* name) { return !QStandardPaths::findExecutable(QString::fromLatin1(name)).isEmpty(); }

// Plain, compressed, Mic-E, third-party and raw NMEA reports.
QByteArray packets() {
    // The order matters: the station list and units 10 to 14 are later compared in this sequence.
    return "N0CALL-9>APRS,WIDE1-1:!4903.50N/07201.75W-Test\n"
           "N1ABC>APRS,WIDE2-1:=/5L!!<*e7>7P[\n"
           "N2MIC>S32U6T,WIDE1-1:`d!gl<0>/\n"
           "N0CALL>APRS,WIDE1-1:}N3TPY>APRS,TCPIP,N0CALL*:!4803.50N/07201.75W-Test\n"
           "N4NMEA-9>GPS,WIDE1-1:$GPRMC,120000,A,4903.50,N,07201.75,W,0,0,010101,,*00\n";
}

// Keeps the event loop turning while time passes, since the link's socket signals need it; the
// short sleep avoids a busy loop.
void runEventsFor(int ms) {
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < ms) {
        QCoreApplication::processEvents();
        QThread::msleep(10);
    }
}

TEST(AprsDirewolf, StationsHeardThroughAnAgwpePacketNode) {
    if (!hasProgram("direwolf") || !hasProgram("gen_packets")) GTEST_SKIP() << "direwolf is not installed";
    if (qEnvironmentVariableIsEmpty(kInNamespace)) {
        // A trial run with "true", so that a machine which does not permit namespaces skips the
        // test instead of failing it.
        if (QProcess::execute(QStringLiteral("unshare"), {QStringLiteral("-n"), QStringLiteral("true")}) != 0)
            GTEST_SKIP() << "no private network namespace here (unshare -n needs root or user namespaces)";
        QProcess self;
        self.setProcessChannelMode(QProcess::ForwardedChannels);
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // Ends the recursion: the inner run finds the variable set and goes straight to the real
        // test.
        env.insert(QString::fromLatin1(kInNamespace), QStringLiteral("1"));
        self.setProcessEnvironment(env);
        // Loopback is down in a new network namespace and must be brought up first. The binary's
        // path is passed as $0, so spaces in it do no harm, and exec makes the test's exit code
        // the one seen here.
        self.start(QStringLiteral("unshare"),
                   {QStringLiteral("-n"), QStringLiteral("sh"), QStringLiteral("-c"),
                    QStringLiteral("ip link set lo up && exec \"$0\" --gtest_filter=AprsDirewolf.*"),
                    QCoreApplication::applicationFilePath()});
        ASSERT_TRUE(self.waitForFinished(120000));
        EXPECT_EQ(self.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(self.exitCode(), 0);
        return;
    }

    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString oldFolder = platform::ProgramFolder();
    platform::SetProgramFolder(dir.path());
    QFile list(dir.filePath("packets.txt"));
    ASSERT_TRUE(list.open(QIODevice::WriteOnly));
    list.write(packets());
    list.close();
    QProcess gen;
    // The sample rate has to match direwolf's -r option below, because the raw samples sent later
    // no longer carry it.
    gen.start(QStringLiteral("gen_packets"), {QStringLiteral("-r"), QStringLiteral("44100"), QStringLiteral("-o"),
                                               dir.filePath("audio.wav"), list.fileName()});
    ASSERT_TRUE(gen.waitForFinished(30000));
    ASSERT_EQ(gen.exitCode(), 0);
    QFile wav(dir.filePath("audio.wav"));
    ASSERT_TRUE(wav.open(QIODevice::ReadOnly));
    const QByteArray audio = wav.readAll().mid(44);   // raw samples after the WAV header

    const quint16 port = testsupport::ReserveLoopbackPort();   // a free port in this namespace
    QFile conf(dir.filePath("direwolf.conf"));
    ASSERT_TRUE(conf.open(QIODevice::WriteOnly));
    // Audio comes from standard input, so the test decides when the packets are heard.
    conf.write("ADEVICE stdin null\nCHANNEL 0\nMYCALL N0TEST\nMODEM 1200\nKISSPORT 0\nAGWPORT " +
               QByteArray::number(port) + "\n");
    conf.close();
    QProcess direwolf;
    direwolf.setWorkingDirectory(dir.path());
    direwolf.start(QStringLiteral("direwolf"), {QStringLiteral("-c"), conf.fileName(), QStringLiteral("-r"),
                                                QStringLiteral("44100"), QStringLiteral("-t"), QStringLiteral("0"),
                                                QStringLiteral("-")});
    // This says only that the process exists. Its port opens some time later, hence the retries
    // below.
    ASSERT_TRUE(direwolf.waitForStarted());

    live::settings() = live::LiveSettings{};
    live::settings().AprsMode = 1;
    live::settings().AprsFilter = 0;
    live::settings().AprsPort = port;
    // A login line is sent too: the packet node must take it as the
    // request's data and keep the link up.
    live::settings().APRSserverFilter = QStringLiteral("r/45.5/-73.5/50");
    livetest::FreshUnits(20);
    livetest::ForgetAprsStations();

    QElapsedTimer clock;
    clock.start();
    live::ConnectPacketNode();
    // Each refused attempt is followed by a pause and a new connect, until the link listens or 20
    // seconds have gone.
    while (!live::PacketNodeListening() && clock.elapsed() < 20000) {
        runEventsFor(50);
        if (taskState().StatusText == "Not able to connect to Packet node") {
            runEventsFor(300);   // direwolf not listening yet
            live::ConnectPacketNode();
        }
    }
    ASSERT_TRUE(live::PacketNodeListening()) << taskState().StatusText.toStdString();
    EXPECT_EQ(taskState().StatusText, "Listening to Packet node");
    // direwolf takes the request in its own time; audio decoded before that
    // is not monitored.
    runEventsFor(3000);
    direwolf.write(audio);
    // The clock has run since before the first connect, so the 60 seconds include the time spent
    // connecting.
    while (live::AprsStationTable().size() < 5 && clock.elapsed() < 60000) {
        QCoreApplication::processEvents();
        while (live::PollPacketNode()) QCoreApplication::processEvents();
        QThread::msleep(20);
    }
    EXPECT_TRUE(live::PacketNodeListening());
    QStringList calls;
    for (const auto& s : live::AprsStationTable()) calls << s.call;
    // The fourth packet counts for N0CALL, which sent the wrapper, not for N3TPY inside it.
    EXPECT_EQ(calls, QStringList({"N0CALL-9", "N1ABC", "N2MIC", "N0CALL", "N4NMEA-9"}));
    const auto& units = network::state().units;
    EXPECT_EQ(units[10].name.trimmed(), "N0CALL-9");
    EXPECT_NEAR(units[10].latitude_deg, 49 + 3.5 / 60, 1e-4);
    EXPECT_NEAR(units[10].longitude_deg, -(72 + 1.75 / 60), 1e-4);
    // The compressed latitude "5L!!" is a base-91 number of the digits 20, 43, 0, 0, which is
    // 15427503. Divided by 380926 that gives 40.5, and 90 - 40.5 = 49.5.
    EXPECT_NEAR(units[11].latitude_deg, 49.5, 1e-4);
    EXPECT_NEAR(units[11].longitude_deg, -72.75, 1e-4);
    EXPECT_NEAR(units[12].latitude_deg, 33 + 25 / 60.0 + 64 / 6000.0, 1e-4);
    // The position is that of the inner packet, though the unit belongs to the sender of the
    // wrapper.
    EXPECT_NEAR(units[13].latitude_deg, 48 + 3.5 / 60, 1e-4);
    EXPECT_EQ(units[14].name.trimmed(), "N4NMEA-9");

    live::ClosePacketNode();
    // The end of its audio input lets direwolf quit by itself; it is killed only if it has not
    // done so after 5 seconds.
    direwolf.closeWriteChannel();
    if (!direwolf.waitForFinished(5000)) direwolf.kill();
    direwolf.waitForFinished(2000);
    platform::SetProgramFolder(oldFolder);
}

} // namespace
