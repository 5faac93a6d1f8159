// APRS reports a second. What the handling of one report costs (its frame
// parsed, the station table, the unit it moves, the status line a label
// shows) with unit tables of several sizes, and the rate a feed keeps up
// through the link itself: a loopback peer sends a block of reports at once
// and the poll timer's ticks (every kPollInterval_ms, parsing up to
// kAprsPollBudget_ms each) read and parse them, as while a feed runs. The
// link must keep up with at least 5 000 reports a second ("reports/s" of
// BM_AprsFeedThroughTheLink).
#include "bench/ProgramState.h"
#include "core/TaskControl.h"
#include "live/AprsFrame.h"
#include "live/AprsLink.h"
#include "live/AprsStations.h"
#include "live/LivePositions.h"
#include "mainwindow/PollTimer.h"
#include "network/NetworkModel.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <vector>

namespace {

// Stations of their own, as a busy APRS-IS feed brings them.
constexpr int kStations = 5000;

QByteArray report(int n) {
    return "P" + QByteArray::number(n % kStations).rightJustified(5, '0') +
           ">APRS,TCPIP*:!4530.00N/07330.00W-report " + QByteArray::number(n) + "\r\n";
}

// A network of `count` named units; the APRS range starts at the first.
void unitsOf(int count) {
    network::state().units = network::Table<network::UnitRecord>(count);
    network::state().unitExtras = network::Table<network::UnitExtra>(count);
    for (int i = 1; i <= count; ++i) network::state().units[i].name.set(QStringLiteral("Unit %1").arg(i));
    live::settings().AprsMinUnit = 1;
    live::AprsNextUnit() = 0;
    live::AprsStationTable().clear();
}

// The status line the main window shows.
QLabel& statusLine() {
    static QLabel* label = [] {
        auto* l = new QLabel;
        l->resize(600, 20);
        QObject::connect(&TaskNotifier::instance(), &TaskNotifier::statusTextChanged, l, &QLabel::setText);
        return l;
    }();
    return *label;
}

void settingsForTheLink() {
    live::settings().AprsMode = 1;
    live::settings().AprsFilter = 0;
    live::settings().AprsLog = 0;
    statusLine();
}

// One report's handling, as the link hands it over.
void BM_AprsReport(benchmark::State& state) {
    settingsForTheLink();
    unitsOf(int(state.range(0)));
    std::vector<QByteArray> frames;
    for (int n = 0; n < kStations; ++n) {
        QByteArray f = report(n);
        f.chop(2);   // the frame ends at its CR, without the line end
        frames.push_back(f + '\r');
    }
    std::size_t next = 0;
    for (auto _ : state) {
        live::ApplyAprsReport(live::ParseAprsFrame(frames[next]), live::ReportStatus::Shown);
        next = (next + 1) % frames.size();
    }
    state.counters["reports/s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_AprsReport)->Arg(50)->Arg(500)->Arg(2000)->Unit(benchmark::kMicrosecond);

// A block of reports through a loopback connection, read by poll ticks.
void BM_AprsFeedThroughTheLink(benchmark::State& state) {
    settingsForTheLink();
    unitsOf(int(state.range(0)));
    QTcpServer server;
    if (!server.listen(QHostAddress::LocalHost, 0)) {
        state.SkipWithError("no loopback port");
        return;
    }
    live::settings().AprsHost = QStringLiteral("127.0.0.1");
    live::settings().AprsPort = server.serverPort();
    live::ConnectPacketNode();
    if (!server.waitForNewConnection(5000)) {
        state.SkipWithError("the link did not connect");
        return;
    }
    std::unique_ptr<QTcpSocket> peer(server.nextPendingConnection());
    for (int i = 0; i < 100 && !live::PacketNodeListening(); ++i) {
        QCoreApplication::processEvents();
        QThread::msleep(10);
    }
    constexpr int kBlock = 20000;
    QByteArray block;
    for (int n = 0; n < kBlock; ++n) block += report(n);
    qint64 parsed = 0;
    for (auto _ : state) {
        live::AprsStationTable().clear();
        peer->write(block);
        peer->flush();
        QElapsedTimer clock;
        clock.start();
        // The block is parsed once its last report is in the table.
        const QString lastCall = QString::fromLatin1(report(kBlock - 1).left(6));
        const QString lastText = QStringLiteral("report %1").arg(kBlock - 1);
        auto done = [&] {
            const live::AprsStation* s = live::FindAprsStation(lastCall);
            return s && s->text.contains(lastText);
        };
        qint64 nextTick_ms = 0;
        while (!done() && clock.elapsed() < 120000) {
            if (clock.elapsed() >= nextTick_ms) {
                nextTick_ms += mainwindow::kPollInterval_ms;
                while (live::PollPacketNode()) QCoreApplication::processEvents();
            }
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
            peer->flush();
        }
        parsed += kBlock;
        state.SetIterationTime(double(clock.nsecsElapsed()) / 1e9);
    }
    state.counters["reports/s"] = benchmark::Counter(double(parsed), benchmark::Counter::kIsRate);
    live::ClosePacketNode();
}
BENCHMARK(BM_AprsFeedThroughTheLink)->Arg(50)->Arg(2000)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    bench::StartProgramState();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
