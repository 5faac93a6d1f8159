// The receiver input checked against gpsd's own decoding. One test-made
// track goes through gpsd (gpsfake) for the reference positions, and through
// a socat pseudo-terminal pair (the serial path) or a socat TCP relay of
// gpspipe -r (the NMEA server path) into the program. The TCP path is also
// tried against a refused port, a relay that closes mid-stream and a server
// that never answers the connect, while the event loop keeps running.
#include "core/TaskControl.h"
#include "live/LivePositions.h"
#include "live/LiveSources.h"
#include "network/NetworkModel.h"
#include "tests/live/LiveTestSupport.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QHostAddress>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTcpSocket>
#include <QTimer>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <map>
#include <set>
#include <vector>

namespace {

using livetest::EventLoopUntil;
using livetest::FreeTcpPort;
using livetest::Nmea;

// One second of a receiver: GGA and RMC for the same fix, from one talker.
struct Epoch {
    const char* talker;
    const char* time;     // hhmmss
    const char* latitude; // ddmm.mmm
    const char* ns;
    const char* longitude; // dddmm.mmm
    const char* ew;
};

const Epoch kTrack[] = {
    {"GP", "123519", "4807.038", "N", "01131.000", "E"},
    {"GN", "123520", "4807.100", "N", "01131.200", "W"},
    {"GN", "123521", "3352.128", "S", "15112.558", "E"},
    {"GP", "123522", "0000.500", "S", "17959.990", "W"},
    {"GN", "123523", "8959.999", "N", "00000.001", "E"},
};

QByteArray epochBytes(const Epoch& e) {
    const QByteArray t = e.talker;
    const QByteArray place = QByteArray(e.latitude) + ',' + e.ns + ',' + e.longitude + ',' + e.ew;
    return Nmea(t + "GGA," + e.time + ',' + place + ",1,08,0.9,545.4,M,46.9,M,,") +
           Nmea(t + "RMC," + e.time + ",A," + place + ",022.4,084.4,230394,003.1,W");
}

QString clockOf(const Epoch& e) {
    const QString t = QString::fromLatin1(e.time);
    return t.left(2) + u':' + t.mid(2, 2) + u':' + t.mid(4, 2);
}

bool haveGpsd() {
    return testsupport::HaveProgram(QStringLiteral("gpsd")) || QFile::exists(QStringLiteral("/usr/sbin/gpsd"));
}

#define REQUIRE_GPSD_TOOLS()                                            \
    do {                                                                \
        REQUIRE_TOOL(QStringLiteral("gpsfake"));                        \
        REQUIRE_TOOL(QStringLiteral("gpspipe"));                        \
        REQUIRE_TOOL(QStringLiteral("socat"));                          \
        REQUIRE_COUNTERPART(haveGpsd(), QStringLiteral("gpsd"));        \
    } while (0)

struct Reference {
    double latitude_deg;
    double longitude_deg;
};

// gpsd's positions of a track, by the fix's "hh:mm:ss", and what gpsfake
// said on its error output (to show when the positions are not all there).
struct GpsdDecoding {
    std::map<QString, Reference> positions;
    QString errors;
};

// Interrupts a helper (gpsfake stops its gpsd on an interrupt) and waits.
void stopProcess(QProcess& p) {
    if (p.state() == QProcess::NotRunning) return;
    ::kill(pid_t(p.processId()), SIGINT);
    if (!p.waitForFinished(10000)) {
        p.kill();
        p.waitForFinished();
    }
}

// gpsfake has its gpsd open a control socket named after gpsfake's own
// process id in TMPDIR, and takes that file's presence as the sign that gpsd
// is up. It is not, in two ways:
// - A gpsd started as root drops to its own user and then cannot remove the
//   socket when it ends, so a shared /tmp keeps the sockets of earlier runs; a
//   later gpsfake that is given a used process id finds one at once. So each
//   gpsfake gets a new folder of the test's own for TMPDIR.
// - gpsd makes the file before it listens on it and on its port; a gpsfake
//   that looks in between hands its track to no one and connects before gpsd
//   listens. So gpsd runs under gpsd_when_ready.py (gpsfake's -m), which shows
//   the socket under gpsfake's name only once gpsd's port answers.
// Empty when started, otherwise what went wrong.
QString startGpsfake(QProcess& fake, const QString& socketFolder, const QStringList& arguments) {
    const QString monitor = qEnvironmentVariable("VLT_SOURCE_DIR") + QStringLiteral("/tests/live/gpsd_when_ready.py");
    if (monitor.contains(u' ')) return QStringLiteral("gpsfake cannot run a monitor from %1 (a space)").arg(monitor);
    // The longest socket name: a process id has at most 7 digits.
    const QByteArray longest = QFile::encodeName(socketFolder) + "/gpsfake-4194304.sock.starting";
    if (longest.size() >= qsizetype(sizeof(sockaddr_un::sun_path)))
        return QStringLiteral("the folder %1 is too long for gpsd's control socket").arg(socketFolder);
    if (!QDir().mkdir(socketFolder)) return QStringLiteral("cannot make the new folder %1").arg(socketFolder);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("TMPDIR"), socketFolder);
    fake.setProcessEnvironment(environment);
    fake.start(QStringLiteral("gpsfake"),
               QStringList{QStringLiteral("-m"), QStringLiteral("python3 ") + monitor} + arguments);
    if (!fake.waitForStarted(10000)) return QStringLiteral("gpsfake did not start: ") + fake.errorString();
    return {};
}

GpsdDecoding gpsdReference(const QString& trackPath, const QString& socketFolder) {
    QProcess fake;
    fake.setProcessChannelMode(QProcess::SeparateChannels);
    GpsdDecoding decoding;
    decoding.errors = startGpsfake(fake, socketFolder,
                                   {QStringLiteral("-1"), QStringLiteral("-p"), QStringLiteral("-c"),
                                    QStringLiteral("0.1"), QStringLiteral("-P"), QString::number(FreeTcpPort()),
                                    trackPath});
    if (!decoding.errors.isEmpty()) return decoding;
    const bool ended = fake.waitForFinished(60000);
    if (!ended) stopProcess(fake);   // not killed outright, which would leave its gpsd running
    decoding.errors = QString::fromLocal8Bit(fake.readAllStandardError());
    if (!ended) return decoding;
    for (const QByteArray& line : fake.readAllStandardOutput().split('\n')) {
        const QJsonObject o = QJsonDocument::fromJson(line).object();
        if (o.value(QStringLiteral("class")).toString() != QStringLiteral("TPV") || !o.contains(QStringLiteral("time")))
            continue;
        decoding.positions[o.value(QStringLiteral("time")).toString().mid(11, 8)] = {
            o.value(QStringLiteral("lat")).toDouble(), o.value(QStringLiteral("lon")).toDouble()};
    }
    return decoding;
}

class GpsdReference : public livetest::LiveTest {
protected:
    void SetUp() override {
        LiveTest::SetUp();
        if (HasFatalFailure()) return;
        livetest::FreshUnits(10);
        live::runtime().LastGpsTime.clear();
        live::liveHooks().fillLight = [this](live::Light l, live::LightColour c) {
            if (l == live::Light::Gps) gpsLight = c;
        };
        QByteArray track;
        for (const Epoch& e : kTrack) track += epochBytes(e);
        trackPath = dir.filePath(QStringLiteral("track.nmea"));
        testsupport::WriteFile(trackPath, track);
    }
    void TearDown() override {
        livetest::CloseEverySource();
        live::liveHooks().fillLight = {};
        LiveTest::TearDown();
    }
    const network::UnitRecord& myUnit() const { return network::state().units[live::settings().GPSunit]; }

    QString trackPath;
    live::LightColour gpsLight = live::LightColour::Dim;
};

struct SerialCase {
    const char* name;
    int speed_bps;
    bool fromGga;
};

class GpsdSerial : public GpsdReference, public ::testing::WithParamInterface<SerialCase> {};

TEST_P(GpsdSerial, ReceiverOnASocatPseudoTerminalFollowsGpsd) {
    REQUIRE_GPSD_TOOLS();
    const GpsdDecoding decoding = gpsdReference(trackPath, dir.filePath(QStringLiteral("reference")));
    const auto& reference = decoding.positions;
    ASSERT_EQ(reference.size(), std::size(kTrack))
        << "gpsd decoded another number of fixes; gpsfake said:\n" << qPrintable(decoding.errors);

    const QString device = dir.filePath(QStringLiteral("gps"));
    const QString feedSide = dir.filePath(QStringLiteral("feed"));
    QProcess socat;
    socat.start(QStringLiteral("socat"), {QStringLiteral("pty,raw,echo=0,link=") + device,
                                          QStringLiteral("pty,raw,echo=0,link=") + feedSide});
    ASSERT_TRUE(socat.waitForStarted(10000));
    ASSERT_TRUE(EventLoopUntil([&] { return QFile::exists(device) && QFile::exists(feedSide); }));

    live::LiveSettings& s = live::settings();
    s.GPSstatus = live::GpsBit::LocalGps | live::GpsBit::VerifyChecksum |
                  (GetParam().fromGga ? live::GpsBit::FromGga : 0);
    s.GPSdevice = device;   // named as a user names a by-id link
    s.GPSspeed = GetParam().speed_bps;
    s.GPSunit = 4;
    live::StartGps();
    ASSERT_TRUE(live::runtime().serialPort) << qPrintable(taskState().StatusText);

    const int feed = ::open(QFile::encodeName(feedSide).constData(), O_WRONLY | O_NOCTTY);
    ASSERT_GE(feed, 0);
    for (const Epoch& e : kTrack) {
        const QByteArray bytes = epochBytes(e);
        ASSERT_EQ(::write(feed, bytes.constData(), size_t(bytes.size())), bytes.size());
        const QString clock = clockOf(e);
        ASSERT_TRUE(EventLoopUntil([&] {
            live::PollGpsInput();
            return live::runtime().LastGpsTime == clock;
        })) << "no fix for " << e.time;
        const Reference& r = reference.at(clock);
        EXPECT_NEAR(myUnit().latitude_deg, r.latitude_deg, 2e-5) << e.time;
        EXPECT_NEAR(myUnit().longitude_deg, r.longitude_deg, 2e-5) << e.time;
    }
    ::close(feed);
    socat.terminate();
    socat.waitForFinished(10000);
}

INSTANTIATE_TEST_SUITE_P(Table, GpsdSerial,
                         ::testing::Values(SerialCase{"rmc_4800", 4800, false}, SerialCase{"gga_9600", 9600, true},
                                           SerialCase{"rmc_115200", 115200, false},
                                           SerialCase{"gga_921600", 921600, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// gpsfake playing the track in a loop into gpsd, and socat offering
// gpspipe -r (gpsd's NMEA) as a TCP server on 127.0.0.1.
class GpsdRelay : public GpsdReference {
protected:
    bool startRelay() {
        const quint16 gpsdPort = FreeTcpPort();
        const QString failure =
            startGpsfake(fake, dir.filePath(QStringLiteral("relay")),
                         {QStringLiteral("-c"), QStringLiteral("0.05"), QStringLiteral("-P"),
                          QString::number(gpsdPort), trackPath});
        EXPECT_TRUE(failure.isEmpty()) << qPrintable(failure);
        if (!failure.isEmpty()) return false;
        // gpsd is up once its port answers.
        if (!EventLoopUntil([&] {
                QTcpSocket probe;
                probe.connectToHost(QHostAddress::LocalHost, gpsdPort);
                return probe.waitForConnected(200);
            }))
            return false;
        relayPort = FreeTcpPort();
        relay.setProcessChannelMode(QProcess::SeparateChannels);
        relay.start(QStringLiteral("socat"),
                    {QStringLiteral("-d"), QStringLiteral("-d"),
                     QStringLiteral("TCP-LISTEN:%1,bind=127.0.0.1,reuseaddr").arg(relayPort),
                     QStringLiteral("EXEC:gpspipe -r 127.0.0.1\\:%1").arg(gpsdPort)});
        if (!relay.waitForStarted(10000)) return false;
        QByteArray said;
        return EventLoopUntil([&] {
            said += relay.readAllStandardError();
            return said.contains("listening on");
        });
    }
    void TearDown() override {
        stopProcess(relay);
        stopProcess(fake);
        GpsdReference::TearDown();
    }
    QProcess fake;
    QProcess relay;
    quint16 relayPort = 0;
};

TEST_F(GpsdRelay, NmeaServerFollowsGpsdAndAClosedRelayIsNoticed) {
    REQUIRE_GPSD_TOOLS();
    const GpsdDecoding decoding = gpsdReference(trackPath, dir.filePath(QStringLiteral("reference")));
    const auto& reference = decoding.positions;
    ASSERT_EQ(reference.size(), std::size(kTrack)) << "gpsfake said:\n" << qPrintable(decoding.errors);
    ASSERT_TRUE(startRelay());

    live::LiveSettings& s = live::settings();
    s.GPSstatus = live::GpsBit::LocalGps | live::GpsBit::TcpServer | live::GpsBit::VerifyChecksum;
    s.LocalGPSHost = QStringLiteral("127.0.0.1");
    s.LocalGPSport = relayPort;
    s.GPSunit = 6;
    live::StartGps();
    // Every fix that arrives is where gpsd put it; a few are enough.
    std::set<QString> seen;
    ASSERT_TRUE(EventLoopUntil([&] {
        if (!live::PollGpsInput() || live::runtime().LastGpsTime.isEmpty()) return false;
        const QString clock = live::runtime().LastGpsTime;
        const auto r = reference.find(clock);
        EXPECT_NE(r, reference.end()) << qPrintable(clock);
        if (r == reference.end()) return true;
        EXPECT_NEAR(myUnit().latitude_deg, r->second.latitude_deg, 2e-5) << qPrintable(clock);
        EXPECT_NEAR(myUnit().longitude_deg, r->second.longitude_deg, 2e-5) << qPrintable(clock);
        seen.insert(clock);
        return seen.size() >= 3;
    }));
    EXPECT_TRUE(live::PositionsChanged());

    // The relay goes away mid-stream: the status line says so, the light is dark red.
    stopProcess(relay);
    ASSERT_TRUE(EventLoopUntil([] {
        live::PollGpsInput();
        return taskState().StatusText == QStringLiteral("GPS connexion closed");
    }));
    EXPECT_EQ(gpsLight, live::LightColour::DarkRed);
}

struct SilentCase {
    const char* name;
    bool refused;   // nothing listens; otherwise a server whose queue is full never answers the connect
};

class GpsdSilent : public GpsdReference, public ::testing::WithParamInterface<SilentCase> {};

// A listening socket with a full accept queue: the kernel drops further
// connection requests, so a connect to it stays pending.
struct SilentServer {
    int listener = -1;
    std::vector<int> fillers;
    quint16 port = 0;
    bool open() {
        listener = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof a;
        if (::bind(listener, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || ::listen(listener, 0) != 0 ||
            ::getsockname(listener, reinterpret_cast<sockaddr*>(&a), &len) != 0)
            return false;
        port = ntohs(a.sin_port);
        for (int i = 0; i < 3; ++i) {
            const int f = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
            ::connect(f, reinterpret_cast<sockaddr*>(&a), sizeof a);
            fillers.push_back(f);
        }
        return true;
    }
    ~SilentServer() {
        for (int f : fillers) ::close(f);
        if (listener >= 0) ::close(listener);
    }
};

TEST_P(GpsdSilent, ConnectFailureIsReportedWhileTheWindowKeepsAnswering) {
    SilentServer silent;
    ASSERT_TRUE(silent.open());
    live::LiveSettings& s = live::settings();
    s.GPSstatus = live::GpsBit::LocalGps | live::GpsBit::TcpServer;
    s.LocalGPSHost = QStringLiteral("127.0.0.1");
    s.LocalGPSport = GetParam().refused ? FreeTcpPort() : silent.port;
    s.GPSunit = 2;
    SetStatusText(QString());
    // A timer of the window: it must keep firing while the connect is pending.
    int ticks = 0;
    QTimer window;
    QObject::connect(&window, &QTimer::timeout, [&] { ++ticks; });
    window.start(50);
    live::StartGps();
    const int ticksAtStart = ticks;
    ASSERT_TRUE(EventLoopUntil([] { return taskState().StatusText == QStringLiteral("GPS connexion error"); },
                               live::kGpsConnectTimeout_ms * 4));
    if (!GetParam().refused) {
        EXPECT_GT(ticks, ticksAtStart + 5);   // the loop ran through the wait
    }
    EXPECT_EQ(gpsLight, live::LightColour::DarkRed);
    EXPECT_FALSE(live::PollGpsInput());
    EXPECT_EQ(myUnit().latitude_deg, 0.0f);
}

INSTANTIATE_TEST_SUITE_P(Table, GpsdSilent,
                         ::testing::Values(SilentCase{"refused_port", true}, SilentCase{"never_answers", false}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
