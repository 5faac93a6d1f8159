// The APRS link against an APRS-IS server stand-in on loopback: the exact
// request, lines split over polls, long lines and garbage, the peer closing;
// a silent or absent peer never holds the caller.
#include "core/Language.h"
#include "core/CommandsWait.h"
#include "core/TaskControl.h"
#include "live/AprsFrame.h"
#include "live/AprsLink.h"
#include "live/AprsLogReplay.h"
#include "live/AprsStations.h"
#include "live/LivePositions.h"
#include "live/LiveSources.h"
#include "live/frmAPRS.h"
#include "mainwindow/PollTimer.h"
#include "network/NetworkModel.h"
#include "tests/live/LiveTestSupport.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>

#include <algorithm>
#include <cmath>
#include <functional>
#include <unistd.h>

namespace {

QString status() { return taskState().StatusText; }

class AprsLink : public livetest::LiveTest {
protected:
    void SetUp() override {
        LiveTest::SetUp();
        if (HasFatalFailure()) return;
        live::settings().AprsMode = 1;
        live::settings().AprsFilter = 0;
        livetest::ForgetAprsStations();
        livetest::FreshUnits(20);
        live::liveHooks().showLight = [this](live::Light l, bool on) {
            if (l == live::Light::Rx) rxShown = on;
        };
        live::liveHooks().fillLight = [this](live::Light l, live::LightColour c) {
            if (l == live::Light::Rx) rxColour = c;
        };
        SetStatusText(QString());
    }
    void TearDown() override {
        live::ClosePacketNode();
        live::liveHooks() = {};
        LiveTest::TearDown();
    }

    // Polls like the timer until the status says `until` (or 20 s pass).
    bool pollUntilStatus(const QString& until) {
        return livetest::EventLoopUntil([&] {
            while (live::PollPacketNode()) QCoreApplication::processEvents();
            return status() == until;
        });
    }

    // Starts the stand-in; its port, 0 when it did not start.
    int startStandIn(QProcess& p, const QString& record) {
        return livetest::StartPythonStandIn(p, "aprs_is_standin.py", {record});
    }

    // The link connected to a stand-in that sends `reports` reports,
    // `per_second` a second; false when the stand-in did not start or the
    // link did not come up.
    bool listenToPacedFeed(QProcess& standIn, int reports, int per_second) {
        const int port = livetest::StartPythonStandIn(standIn, "aprs_paced_standin.py",
                                                      {QString::number(reports), QString::number(per_second)});
        if (port <= 0) return false;
        live::settings().AprsHost = QStringLiteral("127.0.0.1");
        live::settings().AprsPort = port;
        live::ConnectPacketNode();
        return livetest::EventLoopUntil([] { return live::PacketNodeListening(); });
    }

    QByteArray recorded(const QString& path) {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    bool rxShown = false;
    live::LightColour rxColour = live::LightColour::Dim;
};

// True once the process has ended: already (the event loop that waited for
// the link saw its end), or within `timeoutMs`. A bare waitForFinished
// answers false for a process that ended before it was called.
bool ended(QProcess& process, int timeoutMs) {
    return process.state() == QProcess::NotRunning || process.waitForFinished(timeoutMs);
}

TEST_F(AprsLink, ListensToAnAprsIsServerUntilItCloses) {
    QProcess standIn;
    const QString record = dir.filePath("request.bin");
    const int port = startStandIn(standIn, record);
    ASSERT_GT(port, 0);
    live::settings().AprsHost = QStringLiteral(" 127.0.0.1 ");
    live::settings().AprsPort = port;
    live::ConnectPacketNode();
    EXPECT_EQ(status(), "Trying to connect  127.0.0.1 ...");
    ASSERT_TRUE(pollUntilStatus("Packet node closed the connection")) << status().toStdString();
    EXPECT_FALSE(live::PacketNodeListening());
    // The light of the link that died stays in sight, dark red.
    EXPECT_TRUE(rxShown);
    EXPECT_EQ(rxColour, live::LightColour::DarkRed);
    ASSERT_TRUE(ended(standIn, 10000));

    QByteArray request(36, '\0');
    request[4] = 'm';
    EXPECT_EQ(recorded(record), request);
    QStringList calls;
    for (const auto& s : live::AprsStationTable()) calls << s.call;
    EXPECT_EQ(calls, QStringList({"N0CALL-9", "N1ABC", "N3ABC", "N4ABC"}));
    EXPECT_EQ(network::state().units[13].name.trimmed(), "N4ABC");   // units 10.. in turn
}

TEST_F(AprsLink, WithAFilterTheLoginFollowsTheHeader) {
    QProcess standIn;
    const QString record = dir.filePath("request.bin");
    const int port = startStandIn(standIn, record);
    ASSERT_GT(port, 0);
    live::settings().AprsPort = port;
    live::settings().APRSserverFilter = QStringLiteral("r/45.5/-73.5/50");
    live::ConnectPacketNode();
    ASSERT_TRUE(pollUntilStatus("Listening to Packet node")) << status().toStdString();
    EXPECT_TRUE(rxShown);
    ASSERT_TRUE(pollUntilStatus("Packet node closed the connection")) << status().toStdString();
    ASSERT_TRUE(ended(standIn, 10000));
    const QByteArray login = "\r\nuser nocall pass -1 vers vlt " + ProgramVersion().toLatin1() +
                             " filter r/45.5/-73.5/50\r\n";
    const QByteArray got = recorded(record);
    ASSERT_EQ(got.size(), 36 + login.size());
    EXPECT_EQ(got.mid(36), login);
    EXPECT_EQ(got[4], 'm');
    EXPECT_EQ(quint8(got[28]), login.size());
}

TEST_F(AprsLink, EachConnectionStartsWithAnEmptyFrame) {
    // The first peer leaves a line unfinished; the second one's first line
    // must not be glued to it.
    QTcpServer server;
    ASSERT_TRUE(server.listen(QHostAddress::LocalHost, 0));
    QByteArray next = "N9XYZ>APRS,TCPIP*:!4903.5";
    QObject::connect(&server, &QTcpServer::newConnection, [&] {
        QTcpSocket* peer = server.nextPendingConnection();
        peer->write(next);
        peer->flush();
    });
    live::settings().AprsPort = server.serverPort();
    live::ConnectPacketNode();
    ASSERT_TRUE(pollUntilStatus("Listening to Packet node"));
    for (int i = 0; i < 20; ++i) {
        QCoreApplication::processEvents();
        live::PollPacketNode();
        QThread::msleep(5);
    }
    next = "N4ABC>APRS,TCPIP*:!4903.50N/07201.75W-\r\n";
    live::ConnectPacketNode();
    ASSERT_TRUE(pollUntilStatus("[N4ABC]"));
    ASSERT_EQ(live::AprsStationTable().size(), 1u);
    EXPECT_EQ(live::AprsStationTable()[0].call, "N4ABC");
}

TEST_F(AprsLink, APeerThatNeverAnswersTimesOutWithoutHoldingTheCaller) {
    // A listening socket whose backlog is full never completes a connect;
    // a closed port refuses it. Either way the connect call returns at once.
    QTcpServer closed;
    ASSERT_TRUE(closed.listen(QHostAddress::LocalHost, 0));
    live::settings().AprsPort = closed.serverPort();
    closed.close();
    QElapsedTimer clock;
    clock.start();
    live::ConnectPacketNode();
    EXPECT_LT(clock.elapsed(), 1000);   // not a speed goal: a blocking connect would sit here
    ASSERT_TRUE(pollUntilStatus("Not able to connect to Packet node"));
    EXPECT_FALSE(rxShown);
}

// A peer that floods (good lines, binary call signs, lines with no end,
// AGWPE headers announcing more than follows) as fast as the link takes it,
// then stops: memory stays flat, the link is quiet a poll or two after the
// flood ends, and no garbage call sign is listed. Polled the way the poll
// timer does it.
TEST_F(AprsLink, AFloodingPeerIsBoundedAndQuietSoonAfter) {
    constexpr qint64 kFlood_bytes = 400LL * 1024 * 1024;
    constexpr qint64 kMemoryBound_kB = 200 * 1024;
    QProcess standIn;
    const int port =
        livetest::StartPythonStandIn(standIn, "aprs_flood_standin.py", {QString::number(kFlood_bytes)});
    ASSERT_GT(port, 0);
    live::settings().AprsHost = QStringLiteral("127.0.0.1");
    live::settings().AprsPort = port;
    live::ConnectPacketNode();
    // Events only until the link is up: the peer floods at once, and the
    // first report would replace "Listening to Packet node" on the status line.
    ASSERT_TRUE(livetest::EventLoopUntil([] { return live::PacketNodeListening(); })) << status().toStdString();

    const qint64 before_kB = livetest::HeldMemoryKb();
    qint64 peak_kB = before_kB;
    bool dropNoted = false;
    auto pollTick = [&] {
        bool anything = false;
        while (live::PollPacketNode()) {
            anything = true;
            QCoreApplication::processEvents();
        }
        dropNoted = dropNoted || status().contains("bytes dropped");
        peak_kB = std::max(peak_kB, livetest::HeldMemoryKb());
        return anything;
    };
    const bool floodEnded = livetest::EventLoopUntil(
        [&] {
            pollTick();
            return standIn.canReadLine() && standIn.readLine().trimmed() == "sent";
        },
        120000);
    ASSERT_TRUE(floodEnded);
    EXPECT_TRUE(dropNoted);
    // Quiet soon: what the link kept of the flood (its backlog bound, and
    // what the system still held) is parsed in a bounded number of pieces;
    // the 400 MB sent would take a hundred thousand. Counted in pieces, not
    // ticks: a tick's share of parsing is a share of time, which a busy
    // machine shrinks.
    constexpr qint64 kSystemBuffers_bytes = 32LL * 1024 * 1024;
    constexpr qint64 kPiecesBound = (live::kAprsBacklog_bytes + kSystemBuffers_bytes) / live::kAprsBytesPerCall;
    qint64 pieces = 0;
    int emptyTicks = 0;
    bool quiet = false;
    QElapsedTimer waited;
    waited.start();
    while (!quiet && pieces <= kPiecesBound && waited.elapsed() < 600000) {
        QCoreApplication::processEvents();
        QThread::msleep(20);
        bool anything = false;
        while (live::PollPacketNode()) {
            anything = true;
            ++pieces;
            QCoreApplication::processEvents();
        }
        peak_kB = std::max(peak_kB, livetest::HeldMemoryKb());
        emptyTicks = anything ? 0 : emptyTicks + 1;
        quiet = emptyTicks >= 2;
    }
    EXPECT_TRUE(quiet) << pieces << " pieces parsed after the flood, " << waited.elapsed() << " ms";
    EXPECT_LE(pieces, kPiecesBound);
    EXPECT_LT(peak_kB - before_kB, kMemoryBound_kB);
    // And it still listens: a line sent now is heard.
    standIn.write("go\n");
    EXPECT_TRUE(livetest::EventLoopUntil([&] {
        pollTick();
        return live::FindAprsStation("LAST1") != nullptr;
    }));
    EXPECT_TRUE(live::PacketNodeListening());

    QStringList calls;
    for (const auto& s : live::AprsStationTable()) {
        EXPECT_TRUE(live::IsAprsCallSign(s.call.toLatin1())) << s.call.toStdString();
        calls << s.call;
    }
    EXPECT_LE(live::AprsStationTable().size(), live::kAprsStationLimit);
    EXPECT_TRUE(calls.contains("FL1")) << calls.size();
    live::ClosePacketNode();
    standIn.kill();
    standIn.waitForFinished(5000);
}

// A report sent right behind a flood far beyond what the link keeps: the
// oldest of the backlog goes, the newest is still read, so the station is
// heard and logged. The drop stays said: on the status line after the
// reports parsed behind it, in the record file (which still replays) and in
// the APRS window.
TEST_F(AprsLink, AReportRightBehindAFloodIsReadAndLogged) {
    QProcess standIn;
    const int port = livetest::StartPythonStandIn(standIn, "aprs_flood_standin.py", {QString::number(1 << 20)});
    ASSERT_GT(port, 0);
    live::settings().AprsHost = QStringLiteral("127.0.0.1");
    live::settings().AprsPort = port;
    live::settings().AprsLog = 1;
    QFile::remove(live::AprsLogPath());
    live::ConnectPacketNode();
    ASSERT_TRUE(livetest::EventLoopUntil([] { return live::PacketNodeListening(); })) << status().toStdString();
    auto pollTick = [] {
        bool anything = false;
        while (live::PollPacketNode()) {
            anything = true;
            QCoreApplication::processEvents();
        }
        return anything;
    };
    ASSERT_TRUE(livetest::EventLoopUntil([&] {
        pollTick();
        return standIn.canReadLine() && standIn.readLine().trimmed() == "sent";
    }));
    livetest::EventLoopUntil([&] { return !pollTick() && standIn.bytesAvailable() == 0; }, 5000);
    ASSERT_EQ(live::FindAprsStation("BURST1"), nullptr);
    // 1 MiB and no more: nothing was dropped.
    EXPECT_FALSE(recorded(live::AprsLogPath()).contains("bytes dropped"));

    // Five times the backlog bound, polled as the timer does while it comes.
    constexpr qint64 kBlock_bytes = 64 * 1024;
    const qint64 blocks = 5 * live::kAprsBacklog_bytes / kBlock_bytes;
    standIn.write("burst " + QByteArray::number(blocks) + "\n");
    bool went = false;
    bool dropNoted = false;
    EXPECT_TRUE(livetest::EventLoopUntil(
        [&] {
            pollTick();
            dropNoted = dropNoted || status().contains("bytes dropped");
            went = went || (standIn.canReadLine() && standIn.readLine().trimmed() == "went");
            return went && live::FindAprsStation("BURST1") != nullptr;
        },
        120000));
    // Seen at the end of a tick: the reports parsed in that tick after the
    // drop did not replace its note (it stays a few seconds).
    EXPECT_TRUE(dropNoted);
    const live::AprsStation* burst = live::FindAprsStation("BURST1");
    ASSERT_NE(burst, nullptr);
    EXPECT_NEAR(burst->latitude_deg, 45.5, 1e-6);
    EXPECT_NEAR(burst->longitude_deg, -73.5, 1e-6);
    const QByteArray log = recorded(live::AprsLogPath());
    EXPECT_TRUE(log.contains("BURST1"));
    EXPECT_TRUE(log.contains("bytes dropped since it connected")) << log.right(400).toStdString();
    for (const auto& s : live::AprsStationTable()) EXPECT_TRUE(live::IsAprsCallSign(s.call.toLatin1())) << s.call.toStdString();
    // The window says how much went.
    live::frmAPRS window;
    ASSERT_GT(live::AprsBytesDropped(), 0);
    const QString label = window.Label5->toolTip();   // the whole text; the label may shorten it
    EXPECT_TRUE(label.contains(QStringLiteral("dropped %1 bytes").arg(live::AprsBytesDropped()))) << label.toStdString();
    // The record file with its note still replays without an error.
    live::ClosePacketNode();
    EXPECT_EQ(live::ReplayAprsLog(live::AprsLogPath()), QString());
    standIn.kill();
    standIn.waitForFinished(5000);
}

// Reports that come while a long task runs wait (the poll timer does not
// read the link then, though the window's events go on): every one of
// them is parsed and recorded over the ticks after it, none dropped.
TEST_F(AprsLink, ReportsThatWaitedThroughALongTaskAreAllRecordedAfterIt) {
    constexpr int kReports = 1200;
    constexpr int kPerSecond = 400;   // a busy feed: three seconds of it
    QProcess standIn;
    const int port = livetest::StartPythonStandIn(standIn, "aprs_paced_standin.py",
                                                  {QString::number(kReports), QString::number(kPerSecond)});
    ASSERT_GT(port, 0);
    live::settings().AprsHost = QStringLiteral("127.0.0.1");
    live::settings().AprsPort = port;
    live::settings().AprsLog = 1;
    QFile::remove(live::AprsLogPath());
    live::ConnectPacketNode();
    // The long task begins as the link comes up: events only, no poll,
    // until everything was sent.
    ASSERT_TRUE(livetest::EventLoopUntil([] { return live::PacketNodeListening(); })) << status().toStdString();
    ASSERT_TRUE(livetest::EventLoopUntil([&] { return standIn.canReadLine() && standIn.readLine().trimmed() == "sent"; },
                                         60000));
    EXPECT_TRUE(live::AprsStationTable().empty());
    // Then the poll timer's ticks.
    const auto allHeard = [&] { return live::AprsStationTable().size() >= std::size_t(kReports); };
    ASSERT_TRUE(livetest::EventLoopUntil([&] {
        while (live::PollPacketNode()) QCoreApplication::processEvents();
        return allHeard();
    })) << live::AprsStationTable().size();
    EXPECT_EQ(live::AprsBytesDropped(), 0);
    EXPECT_FALSE(status().contains("dropped")) << status().toStdString();

    const QList<QByteArray> lines = recorded(live::AprsLogPath()).split('\n');
    QSet<QByteArray> logged;
    for (const QByteArray& line : lines)
        if (!line.trimmed().isEmpty()) logged.insert(line.split('\t').front());
    EXPECT_EQ(logged.size(), kReports);
    for (int n = 1; n <= kReports; ++n)
        EXPECT_TRUE(logged.contains(QByteArray("P") + QByteArray::number(n).rightJustified(5, '0'))) << n;
    live::ClosePacketNode();
    standIn.kill();
    standIn.waitForFinished(5000);
}

// A feed of 2 000 reports a second that the link could not read for a few
// seconds (a long task ran): the status line says how far behind the
// station table is, and every report is still parsed.
TEST_F(AprsLink, AStationTableBehindTheFeedSaysHowFarBehind) {
    constexpr int kReports = 8000;
    constexpr int kPerSecond = 2000;
    QProcess standIn;
    ASSERT_TRUE(listenToPacedFeed(standIn, kReports, kPerSecond)) << status().toStdString();
    // The long task: window events only, while the feed comes, for longer
    // than the link lets reports wait unsaid.
    QElapsedTimer task;
    task.start();
    while (task.elapsed() < qint64(live::kAprsBehindNote_s * 1000) + 1500) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        QThread::msleep(5);
    }
    bool behindSaid = false;
    QString said;
    ASSERT_TRUE(livetest::EventLoopUntil(
        [&] {
            while (live::PollPacketNode()) {
                if (status().contains(QStringLiteral(" s behind the reports received ("))) {
                    behindSaid = true;
                    said = status();
                }
                QCoreApplication::processEvents();
            }
            return live::AprsStationTable().size() >= std::size_t(kReports);
        },
        120000))
        << live::AprsStationTable().size();
    EXPECT_TRUE(behindSaid) << status().toStdString();
    EXPECT_TRUE(said.startsWith(QStringLiteral("APRS link: the station table is "))) << said.toStdString();
    EXPECT_EQ(live::AprsBytesDropped(), 0);
    live::ClosePacketNode();
    standIn.kill();
    standIn.waitForFinished(5000);
}

// A burst the link could not read for a while (a long task ran), then a
// quiet feed: the "behind" note stands while the station table lags, and
// goes once every report is in it, though no report comes to replace it
// (it once stood for minutes after the catch-up). The link then says what
// it does.
TEST_F(AprsLink, TheBehindNoteGoesOnceTheLinkHasCaughtUpAndTheFeedIsQuiet) {
    // Some 90 KB: what the connection holds while the link does not read it.
    constexpr int kReports = 1500;
    constexpr int kPerSecond = 600;
    QProcess standIn;
    ASSERT_TRUE(listenToPacedFeed(standIn, kReports, kPerSecond)) << status().toStdString();
    // The long task: window events only while the whole burst comes and
    // waits longer than the link lets reports wait unsaid.
    ASSERT_TRUE(livetest::EventLoopUntil([&] { return standIn.canReadLine() && standIn.readLine().trimmed() == "sent"; },
                                         60000));
    QElapsedTimer task;
    task.start();
    while (task.elapsed() < qint64(live::kAprsBehindNote_s * 1000) + 500) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        QThread::msleep(5);
    }
    // The poll timer's ticks until every report is in the station table;
    // the feed says nothing more.
    // The catch-up is the moment the last report is parsed: what the status
    // line says then, before the window's events run again.
    const auto allHeard = [] { return live::AprsStationTable().size() >= std::size_t(kReports); };
    bool behindSaid = false;
    QString atCatchUp;
    QElapsedTimer sinceCatchUp;
    ASSERT_TRUE(livetest::EventLoopUntil(
        [&] {
            bool more = true;
            while (more) {
                more = live::PollPacketNode();
                behindSaid = behindSaid || status().startsWith(QStringLiteral("APRS link: the station table is "));
                if (allHeard()) {
                    atCatchUp = status();
                    sinceCatchUp.start();
                    return true;
                }
                QCoreApplication::processEvents();
            }
            return false;
        },
        120000))
        << live::AprsStationTable().size();
    EXPECT_TRUE(behindSaid) << status().toStdString();
    ASSERT_TRUE(atCatchUp.startsWith(QStringLiteral("APRS link: the station table is "))) << atCatchUp.toStdString();
    EXPECT_TRUE(atCatchUp.endsWith(QStringLiteral(" bytes wait to be read)"))) << atCatchUp.toStdString();

    // No poll any more and no report: only the link's own look at its note.
    // Within a second of the catch-up, and a second more for a loaded
    // machine's event loop.
    constexpr int kGoneWithin_ms = 2000;
    while (status() == atCatchUp && sinceCatchUp.elapsed() < kGoneWithin_ms) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(5);
    }
    EXPECT_EQ(status(), QStringLiteral("Listening to Packet node"));
    EXPECT_EQ(live::AprsStationTable().size(), std::size_t(kReports));
    EXPECT_EQ(live::AprsBytesDropped(), 0);
    EXPECT_EQ(standIn.state(), QProcess::Running) << "the stand-in closed the link: the test saw no quiet feed";
    live::ClosePacketNode();
    standIn.kill();
    standIn.waitForFinished(5000);
}

// A feed of 2 000 reports a second while a flight plays, then while it
// stands paused: the poll timer's ticks go on reading it (a flight is no
// task; the link once read nothing until the animation window closed).
// Then the ticks stop for a while (a long task) and come again: every
// "behind" note the catch-up shows is within a second of the true lag of
// the reports it parses, counted from when the peer sent them (the note
// once stood at 3 s while the lag grew to 52 s, and after the flight it
// counted from the last tick before it).
TEST_F(AprsLink, DuringAFlightTheLinkReadsOnAndTheBehindNoteIsTrue) {
    constexpr int kReports = 24000;
    constexpr int kPerSecond = 2000;
    QProcess standIn;
    ASSERT_TRUE(listenToPacedFeed(standIn, kReports, kPerSecond)) << status().toStdString();
    mainwindow::pollHooks() = mainwindow::PollHooks{};
    mainwindow::pollState() = mainwindow::PollState{};
    mainwindow::pollHooks().liveSettings = [] {
        mainwindow::LiveTimerSettings s;
        s.AprsMode = mainwindow::kAprsLinkEnabled;
        return s;
    };
    mainwindow::pollHooks().pollPacketNode = [] { return live::PollPacketNode(); };
    mainwindow::pollHooks().letWindowsRun = [] { QCoreApplication::processEvents(); };
    // The number of the last report parsed (P00001, P00002, ...): the
    // station table keeps only the latest stations.
    const auto table = [] {
        const std::vector<live::AprsStation>& t = live::AprsStationTable();
        return t.empty() ? std::size_t(0) : std::size_t(t.back().call.mid(1).toInt());
    };
    // The poll timer's ticks for a while, the window's events between them.
    const auto ticksFor = [](int ms) {
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < ms) {
            mainwindow::PollTimerTick();
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
            QThread::msleep(10);
        }
    };
    {
        const FlightPlaybackHoldsTaskCode flight;
        ASSERT_TRUE(FlightPlays());
        const std::size_t before = table();
        ticksFor(1500);
        const std::size_t whilePlaying = table();
        EXPECT_GT(whilePlaying, before + 1000) << "the link read little while the flight played";
        PauseFlight();
        ticksFor(1500);
        EXPECT_GT(table(), whilePlaying + 1000) << "the link read little while the flight stood paused";
        StopFlight();
    }
    // Caught up: the next report to come was sent about now.
    ticksFor(300);
    QElapsedTimer clock;
    clock.start();
    const std::size_t caughtUpAt = table();
    ASSERT_LT(caughtUpAt, std::size_t(kReports) - 10000) << "the feed ended too early for the test";
    // Report k (counted from 1) was sent (k - caughtUpAt - 1) / kPerSecond s
    // after the catch-up.
    const auto sentAt_s = [&](std::size_t k) { return double(k - caughtUpAt - 1) / kPerSecond; };
    // The long task: window events only.
    while (clock.elapsed() < 5000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        QThread::msleep(5);
    }
    const QRegularExpression figure(QStringLiteral("^APRS link: the station table is (\\d+) s behind"));
    int notes = 0;
    QString last = status();
    std::vector<std::string> wrong;
    ASSERT_TRUE(livetest::EventLoopUntil(
        [&] {
            bool more = true;
            while (more) {
                const std::size_t first = table() + 1;   // the next report to be parsed
                const double now_s = clock.elapsed() / 1000.0;
                more = live::PollPacketNode();
                const QString said = status();
                if (said == last) continue;
                last = said;
                const QRegularExpressionMatch m = figure.match(said);
                if (!m.hasMatch()) continue;
                ++notes;
                const double trueLag_s = now_s - sentAt_s(first);
                const int noted = m.captured(1).toInt();
                // The note says whole seconds: a lag of 6.9 s reads "6".
                if (noted < trueLag_s - 2 || noted > trueLag_s + 1)
                    wrong.push_back(said.toStdString() + " with a true lag of " + std::to_string(trueLag_s) + " s");
                QCoreApplication::processEvents();
            }
            return table() >= std::size_t(kReports);
        },
        180000))
        << table();
    EXPECT_GT(notes, 0) << "no behind note after the long task";
    EXPECT_TRUE(wrong.empty()) << wrong.size() << " of " << notes << " notes off, the first: " << wrong.front();
    EXPECT_EQ(live::AprsBytesDropped(), 0);
    mainwindow::pollHooks() = mainwindow::PollHooks{};
    live::ClosePacketNode();
    standIn.kill();
    standIn.waitForFinished(5000);
}

// A feed of 2 000, then 15 000 reports a second from sixteen stations, each
// report at a latitude of its own, polled by the poll timer's ticks while a
// flight plays, then stands paused at its end, then was ended by a key with
// its window still open, and after it: every report sent is in the record
// ("Record all") and every station's unit stands where its last report put
// it. The reports read during the flight were once dropped (the station
// table took them, the record and the units did not).
class AprsDuringAFlight : public AprsLink, public ::testing::WithParamInterface<int> {};

TEST_P(AprsDuringAFlight, EveryReportIsRecordedAndMovesItsUnit) {
    const int perSecond = GetParam();
    constexpr int kCalls = 16;
    constexpr int kStateTicks_ms = 1500;
    // The feed lasts through the three states and a while after them.
    const int reports = perSecond * 6;
    // Room for every station in the APRS range of units (from AprsMinUnit).
    livetest::FreshUnits(live::settings().AprsMinUnit + kCalls);
    live::settings().AprsLog = 1;
    QFile::remove(live::AprsLogPath());
    QProcess standIn;
    const int port = livetest::StartPythonStandIn(
        standIn, "aprs_paced_standin.py",
        {QString::number(reports), QString::number(perSecond), QString::number(kCalls)});
    ASSERT_GT(port, 0);
    live::settings().AprsHost = QStringLiteral("127.0.0.1");
    live::settings().AprsPort = port;
    live::ConnectPacketNode();
    ASSERT_TRUE(livetest::EventLoopUntil([] { return live::PacketNodeListening(); })) << status().toStdString();
    mainwindow::pollHooks() = mainwindow::PollHooks{};
    mainwindow::pollState() = mainwindow::PollState{};
    mainwindow::pollHooks().liveSettings = [] {
        mainwindow::LiveTimerSettings s;
        s.AprsMode = mainwindow::kAprsLinkEnabled;
        return s;
    };
    mainwindow::pollHooks().pollPacketNode = [] { return live::PollPacketNode(); };
    mainwindow::pollHooks().letWindowsRun = [] { QCoreApplication::processEvents(); };
    const auto recordedLines = [&] {
        const QList<QByteArray> lines = recorded(live::AprsLogPath()).split('\n');
        QList<QByteArray> kept;
        for (const QByteArray& line : lines)
            if (!line.trimmed().isEmpty()) kept.push_back(line);
        return kept;
    };
    const auto ticksFor = [](int ms) {
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < ms) {
            mainwindow::PollTimerTick();
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
            QThread::msleep(10);
        }
    };
    {
        const FlightPlaybackHoldsTaskCode flight;
        struct State {
            const char* name;
            std::function<void()> enter;
        };
        const State states[] = {{"playing", [] { EXPECT_TRUE(FlightPlays()); }},
                                {"paused at its end", [] { PauseFlight(); }},
                                {"ended by a key, its window open", [] { StopTask(); }}};
        qsizetype before = recordedLines().size();
        for (const State& state : states) {
            state.enter();
            ticksFor(kStateTicks_ms);
            const qsizetype now = recordedLines().size();
            EXPECT_GT(now, before + 100) << state.name << ": few reports recorded while " << state.name;
            before = now;
        }
    }
    ASSERT_TRUE(livetest::EventLoopUntil(
        [&] {
            mainwindow::PollTimerTick();
            return standIn.canReadLine() && standIn.readLine().trimmed() == "sent";
        },
        120000));
    // Everything sent is parsed by the ticks after it.
    ASSERT_TRUE(livetest::EventLoopUntil(
        [&] {
            mainwindow::PollTimerTick();
            const std::vector<live::AprsStation>& t = live::AprsStationTable();
            return !t.empty() && std::any_of(t.begin(), t.end(), [&](const live::AprsStation& st) {
                       return std::abs(st.latitude_deg - (10 + reports / 6000 + (reports % 6000) / 6000.0)) < 1e-5;
                   });
        },
        120000));
    EXPECT_EQ(live::AprsBytesDropped(), 0);

    // Sent to each call: how many, and the latitude of its last.
    std::vector<int> sent(kCalls + 1, 0);
    std::vector<double> lastLatitude(kCalls + 1, 0);
    for (int n = 1; n <= reports; ++n) {
        const int call = (n - 1) % kCalls + 1;
        ++sent[std::size_t(call)];
        lastLatitude[std::size_t(call)] = 10 + n / 6000 + (n % 6000) / 6000.0;
    }
    const QList<QByteArray> lines = recordedLines();
    EXPECT_EQ(lines.size(), reports) << "reports recorded";
    std::vector<int> logged(kCalls + 1, 0);
    for (const QByteArray& line : lines) {
        const QByteArray call = line.split('\t').front();
        const int number = call.startsWith('S') ? call.mid(1).toInt() : 0;
        if (number >= 1 && number <= kCalls) ++logged[std::size_t(number)];
    }
    for (int c = 1; c <= kCalls; ++c) {
        const QString call = QStringLiteral("S%1").arg(c, 4, 10, QLatin1Char('0'));
        EXPECT_EQ(logged[std::size_t(c)], sent[std::size_t(c)]) << call.toStdString() << ": recorded";
        const int unit = live::FindUnitByName(call);
        ASSERT_GE(unit, 1) << call.toStdString() << " took no unit";
        const network::UnitRecord& u = network::state().units[unit];
        EXPECT_NEAR(u.latitude_deg, lastLatitude[std::size_t(c)], 1e-5) << call.toStdString();
        EXPECT_NEAR(u.longitude_deg, -73.5, 1e-5) << call.toStdString();
    }
    mainwindow::pollHooks() = mainwindow::PollHooks{};
    live::ClosePacketNode();
    standIn.kill();
    standIn.waitForFinished(5000);
}

INSTANTIATE_TEST_SUITE_P(ReportsASecond, AprsDuringAFlight, ::testing::Values(2000, 15000),
                         [](const auto& info) { return "At" + std::to_string(info.param); });

// The backlog knows when its oldest waiting bytes came, whatever was taken
// or dropped before them; nothing waits, nothing is old.
TEST(AprsBacklogAge, TheOldestWaitingBytesTellTheirArrival) {
    live::AprsBacklog backlog;
    EXPECT_FALSE(backlog.oldestArrival_s());
    backlog.append("AAAA", 100, 10.0);
    backlog.append("BB", 100, 10.0);
    backlog.append("CCC", 100, 12.5);
    EXPECT_EQ(backlog.oldestArrival_s(), 10.0);
    EXPECT_EQ(backlog.take(5), "AAAAB");
    EXPECT_EQ(backlog.oldestArrival_s(), 10.0);   // one byte of that take waits
    EXPECT_EQ(backlog.take(1), "B");
    EXPECT_EQ(backlog.oldestArrival_s(), 12.5);
    // Past its bound the oldest bytes go, and their time with them.
    backlog.append("DDDD", 4, 20.0);
    EXPECT_EQ(backlog.size(), 4);
    EXPECT_EQ(backlog.oldestArrival_s(), 20.0);
    EXPECT_EQ(backlog.take(10), "DDDD");
    EXPECT_FALSE(backlog.oldestArrival_s());
    backlog.append("E", 100, 30.0);
    backlog.clear();
    EXPECT_FALSE(backlog.oldestArrival_s());
    backlog.append("F", 100, 31.0);
    EXPECT_EQ(backlog.oldestArrival_s(), 31.0);
    EXPECT_EQ(live::AprsBehindNote(12.7, 345678),
              QStringLiteral("APRS link: the station table is 12 s behind the reports received (345678 bytes wait "
                             "to be read)"));
}

TEST_F(AprsLink, UnknownHostFailsWithoutTryingToConnect) {
    live::settings().AprsHost = QStringLiteral("no-such-host.invalid");
    live::ConnectPacketNode();
    EXPECT_EQ(status(), "Not able to connect to Packet node");
}

TEST_F(AprsLink, DisabledLinkOnlyCloses) {
    live::settings().AprsMode = 2;
    live::settings().GPSstatus = live::GpsBit::Channel;
    rxShown = false;
    live::ConnectPacketNode();
    EXPECT_EQ(status(), "");
    EXPECT_TRUE(rxShown);   // the UDP channel keeps the shared light
}

} // namespace
