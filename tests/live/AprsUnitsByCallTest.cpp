// Which unit a report moves, through the real link from an APRS-IS stand-in
// on loopback and through a replayed log, while the network keeps changing
// between reports the ways a user changes it: names typed (blanks inside,
// accents, letter case, 20 characters and more), names read from a file's
// code page bytes, a unit cleared or put back, units sorted, locked,
// another network file of the same size opened, the network enlarged.
// Each report must move the unit that comparing the call with every name
// picks, and rename no other unit.
#include "core/TaskControl.h"
#include "core/TaskControlForTests.h"
#include "live/AprsLink.h"
#include "live/AprsLogReplay.h"
#include "live/AprsStations.h"
#include "live/LivePositions.h"
#include "live/LiveSources.h"
#include "network/NetworkFiles.h"
#include "network/NetworkManager.h"
#include "network/NetworkModel.h"
#include "network/UnitEdits.h"
#include "network/UnitOrdering.h"
#include "tests/live/LiveTestSupport.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFile>
#include <QProcess>

#include <cmath>
#include <functional>
#include <random>

namespace {

using network::state;

// What the link must pick: the first unit whose trimmed name equals the
// trimmed call, letter case ignored; -1 when none.
int firstByComparing(const QString& call) {
    const QString wanted = call.trimmed();
    const auto& units = state().units;
    for (int i = 1; i <= units.count(); ++i)
        if (units[i].name.trimmed().compare(wanted, Qt::CaseInsensitive) == 0) return i;
    return -1;
}

struct Seen {
    QStringList names;
    std::vector<std::pair<float, float>> positions;
};

Seen look() {
    Seen s;
    const auto& units = state().units;
    for (int i = 1; i <= units.count(); ++i) {
        s.names << units[i].name.text();
        s.positions.emplace_back(units[i].longitude_deg, units[i].latitude_deg);
    }
    return s;
}

// Calls a feed sends (at most 9 letters, digits and "-") and names a user
// gives: some equal to a call but for letter case or blanks, some near one.
const char* const kCalls[] = {"N0CALL-9", "W1ABC", "ECOLE", "ZURICH1", "DL1XYZ-15", "K2Q", "VE3ABC-1", "F4NEW"};
const char* const kNames[] = {"n0call-9",  "  W1ABC",          "W1 ABC",    "ÉCOLE",      "école", "Ecole",
                              "Zürich 1",  "ZURICH1 ",         "dl1xyz-15", "K2Q",        "",      "Tower on the hill",
                              "F4NEW",     "ABCDEFGHIJKLMNOPQRST", "VE3ABC-1", "ve3abc-1 "};

class AprsUnitsByCall : public livetest::LiveTest {
protected:
    void SetUp() override {
        LiveTest::SetUp();
        if (HasFatalFailure()) return;
        live::settings().AprsMode = 1;
        live::settings().AprsFilter = 0;
        live::settings().AprsMinUnit = 10;
        freshNetwork();
    }
    void freshNetwork() {
        livetest::ForgetAprsStations();
        SetTaskCodeForTests(0);
        state() = network::NetworkState{};
        network::ReDimNetwork(1, kUnits, 1);
        for (int i = 1; i <= kUnits; ++i) state().units[i].name.set(QStringLiteral("Unit %1").arg(i));
    }
    void TearDown() override {
        live::ClosePacketNode();
        LiveTest::TearDown();
    }

    // One change of the network, chosen at random.
    void change(std::mt19937& random) {
        auto& units = state().units;
        const int count = units.count();
        auto any = [&] { return 1 + int(random() % unsigned(count)); };
        switch (random() % 10) {
        case 0: case 1: case 2:
            units[any()].name.set(QString::fromUtf8(kNames[random() % std::size(kNames)]));
            break;
        case 3: {   // code page bytes, as a network file holds them
            const QByteArray bytes = random() % 2 ? QByteArray("\xC9" "COLE") : QByteArray("N0CALL-9  ");
            units[any()].name.setBytes(bytes.constData(), std::size_t(bytes.size()));
            break;
        }
        case 4: units[any()].name = units[any()].name; break;
        case 5: {
            const int u = any();
            units[u].locked = units[u].locked == network::kUnitLocked ? 0 : network::kUnitLocked;
            break;
        }
        case 6: {   // cleared, then put back as the unit editor's undo does
            const int u = any();
            const network::UnitSnapshot kept = network::TakeUnitSnapshot(state(), u);
            network::ClearUnit(state(), u);
            if (random() % 2) network::RestoreUnitSnapshot(state(), kept);
            break;
        }
        case 7:
            state().CurrentUnit = std::int16_t(any());
            network::ArrangeUnits(int(random() % 3) + 1);
            break;
        case 8:
            units[any()].name.set(QString::fromUtf8(kCalls[random() % std::size(kCalls)]));
            break;
        default:
            units[any()].name.set(QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZ"));   // cut to 20
            break;
        }
    }

    // What a report may have done: moved the unit the names picked (unless
    // it stays put), or, when none bore the call, given the call to one unit
    // APRS may take; no other name changed.
    void expectMoved(const QString& call, int picked, const Seen& before, float lon, float lat) {
        const Seen after = look();
        ASSERT_EQ(after.names.size(), before.names.size());
        const auto& units = state().units;
        const QString asNamed = decltype(network::UnitRecord::name)(call).text();
        std::vector<int> renamed;
        for (int i = 0; i < after.names.size(); ++i)
            if (after.names[i] != before.names[i]) renamed.push_back(i + 1);
        auto at = [&](int u) {
            return std::fabs(units[u].longitude_deg - lon) < 1e-4f && std::fabs(units[u].latitude_deg - lat) < 1e-4f;
        };
        if (picked > 0) {
            const bool staysPut = units[picked].locked == network::kUnitLocked;
            if (staysPut) {
                EXPECT_TRUE(renamed.empty()) << call.toStdString();
                EXPECT_EQ(after.positions, before.positions) << call.toStdString();
            } else {
                EXPECT_TRUE(at(picked)) << call.toStdString() << " unit " << picked;
                for (int u : renamed) EXPECT_EQ(u, picked) << call.toStdString() << " renamed unit " << u;
                EXPECT_EQ(units[picked].name.text(), asNamed);
            }
            return;
        }
        ASSERT_LE(renamed.size(), 1u) << call.toStdString();
        if (renamed.empty()) return;   // a unit it could take did not move (none free)
        EXPECT_GE(renamed[0], live::settings().AprsMinUnit);
        EXPECT_EQ(units[renamed[0]].name.text(), asNamed);
        EXPECT_TRUE(at(renamed[0])) << call.toStdString();
    }

    static constexpr int kUnits = 600;
};

// DDMM.mm of a latitude or longitude, as a report writes it.
QByteArray minutes(double deg, int degreeDigits) {
    const double whole = std::floor(deg);
    return QByteArray::number(int(whole)).rightJustified(degreeDigits, '0') +
           QByteArray::number((deg - whole) * 60.0, 'f', 2).rightJustified(5, '0');
}

TEST_F(AprsUnitsByCall, EveryReportOfAFeedMovesTheUnitItsNamePicks) {
    QProcess standIn;
    const int port = livetest::StartPythonStandIn(standIn, "aprs_relay_standin.py", {});
    ASSERT_GT(port, 0);
    live::settings().AprsHost = QStringLiteral("127.0.0.1");
    live::settings().AprsPort = port;
    live::ConnectPacketNode();
    ASSERT_TRUE(livetest::EventLoopUntil([] { return live::PacketNodeListening(); }));

    std::mt19937 random(119);
    QString opened[2];
    for (int f = 0; f < 2; ++f) {
        // Two network files of the same size, to open while the feed runs.
        opened[f] = dir.filePath(QStringLiteral("net%1.net").arg(f));
        const network::NetworkState kept = state();
        for (int i = 1; i <= kUnits; ++i)
            state().units[i].name.set(QString::fromUtf8(kNames[(i + f) % std::size(kNames)]));
        ASSERT_TRUE(network::SaveNetwork(opened[f]));
        state() = kept;
    }

    for (int report = 0; report < 400; ++report) {
        if (report % 97 == 50) network::LoadNetwork(opened[report % 2]);
        if (report == 333) {
            const int units = state().units.count();
            ASSERT_TRUE(network::GrowNetworkTables(state(), state().nets.count(), units + 40, state().systems.count()));
        }
        for (int c = int(random() % 4); c > 0; --c) change(random);
        const QString call = QString::fromLatin1(kCalls[random() % std::size(kCalls)]);
        const double lat = 10.0 + report * 0.01, lon = 20.0 + (report % 7) * 0.01;
        const Seen before = look();
        const int picked = firstByComparing(call);
        ASSERT_EQ(live::FindUnitByName(call), picked) << report;
        const QByteArray line = call.toLatin1() + ">APRS,TCPIP*:!" + minutes(lat, 2) + "N/" + minutes(lon, 3) + "E-";
        standIn.write(line + "\n");
        ASSERT_TRUE(livetest::EventLoopUntil([&] {
            while (live::PollPacketNode()) QCoreApplication::processEvents();
            const live::AprsStation* s = live::FindAprsStation(call);
            return s && std::fabs(s->latitude_deg - float(lat)) < 1e-4f;
        })) << report << " " << line.toStdString();
        SCOPED_TRACE(report);
        expectMoved(call, picked, before, float(lon), float(lat));
        if (HasFatalFailure()) break;
    }
    live::ClosePacketNode();
    standIn.closeWriteChannel();
    if (!standIn.waitForFinished(5000)) standIn.kill();
    standIn.waitForFinished(5000);
}

// The replay road: a log in pieces, the names changed between them, calls
// of any length (a log is a text file anyone may write).
TEST_F(AprsUnitsByCall, EveryLineOfAReplayedLogMovesTheUnitItsNamePicks) {
    std::mt19937 random(1190);
    const char* const calls[] = {"N0CALL-9", "W1ABC", "ÉCOLE", "Zürich 1", "école", "ABCDEFGHIJKLMNOPQRST",
                                 "ABCDEFGHIJKLMNOPQRSTUVWXYZ", "W1 ABC"};
    for (int line = 0; line < 200; ++line) {
        for (int c = int(random() % 4); c > 0; --c) change(random);
        const QString call = QString::fromUtf8(calls[random() % std::size(calls)]);
        const float lat = 10.0f + line * 0.01f, lon = 20.5f;
        const QString path = dir.filePath(QStringLiteral("replay %1.txt").arg(line));
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(call.toUtf8() + "\t12:00:00\t" + QByteArray::number(lat, 'f', 5) + "\t" + QByteArray::number(lon, 'f', 5) +
                "\t 1\r\n");
        f.close();
        const Seen before = look();
        // A unit keeps the call cut to a name's length, and is found by that.
        const int picked = firstByComparing(decltype(network::UnitRecord::name)(call).text());
        live::ReplayAprsLog(path);
        SCOPED_TRACE(line);
        SCOPED_TRACE(call.toStdString());
        expectMoved(call, picked, before, lon, lat);
        if (HasFatalFailure()) break;
    }
}

} // namespace

// A call longer than a unit name is cut where the unit takes it; its next
// lines find that unit again instead of taking a fresh one each, until
// every unit bears the cut name.
TEST_F(AprsUnitsByCall, ACallLongerThanANameKeepsTheUnitItTook) {
    const struct {
        const char* call;
        const char* named;
    } cases[] = {
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZ", "ABCDEFGHIJKLMNOPQRST"},
        {"Station on the Zürich hill", "Station on the Züric"},
        {"ABCDEFGHIJKLMNOPQRST", "ABCDEFGHIJKLMNOPQRST"},   // exactly a name's length
        {"N0CALL-9", "N0CALL-9"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.call);
        freshNetwork();
        const QString path = dir.filePath(QStringLiteral("APRS log é.txt"));
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        for (int line = 0; line < 5; ++line)
            f.write(QByteArray(c.call) + "\t12:00:0" + QByteArray::number(line) + "\t 45." + QByteArray::number(line) +
                    "\t 7.5\t 1\r\n");
        f.close();
        EXPECT_EQ(live::ReplayAprsLog(path), QString());
        QList<int> named;
        for (int i = 1; i <= state().units.count(); ++i)
            if (state().units[i].name.trimmed() == QString::fromUtf8(c.named)) named << i;
        EXPECT_EQ(named.size(), 1) << "units taken";
        if (named.size() == 1) EXPECT_NEAR(state().units[named[0]].latitude_deg, 45.4f, 1e-4f);
    }
}
