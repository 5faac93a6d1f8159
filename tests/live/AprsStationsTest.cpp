// What a report does: the station table, the units stations take, locks,
// my own unit, the record file and the path points.
#include "core/TaskControl.h"
#include "core/TaskControlForTests.h"
#include "live/AprsFrame.h"
#include "live/AprsStations.h"
#include "live/LivePositions.h"
#include "network/NetworkModel.h"
#include "tests/live/LiveTestSupport.h"

#include <gtest/gtest.h>

#include <QFile>

namespace {

constexpr double kLat = 49 + 3.5 / 60;

void hear(const QByteArray& line) { live::ApplyAprsReport(live::ParseAprsFrame(line + "\r")); }

QByteArray report(const char* call, const char* path = ",WIDE1-1*,WIDE2-1") {
    return QByteArray(call) + ">APRS" + path + ":!4903.50N/07201.75W-Test";
}

class AprsStations : public livetest::LiveTest {
protected:
    void SetUp() override {
        LiveTest::SetUp();
        if (HasFatalFailure()) return;
        live::settings().AprsFilter = 0;   // no map here
        live::settings().AprsMinUnit = 10;
        livetest::ForgetAprsStations();
        livetest::FreshUnits(12, livetest::UnitNames::Numbered);
        live::aprsHooks().drawUnits = [this](int unit, int mode) { drawn.push_back({unit, mode}); };
        live::aprsHooks().drawPath = [this](const live::AprsPath& p) { paths.push_back(p); };
    }
    void TearDown() override {
        live::aprsHooks() = {};
        LiveTest::TearDown();
    }
    QString name(int unit) { return network::state().units[unit].name.trimmed(); }

    std::vector<std::pair<int, int>> drawn;
    std::vector<live::AprsPath> paths;
};

TEST_F(AprsStations, NewStationsTakeTheRangeInTurn) {
    for (const char* call : {"AA1A", "BB1B", "CC1C", "DD1D"}) hear(report(call));
    EXPECT_EQ(name(10), "DD1D");
    EXPECT_EQ(name(11), "BB1B");
    EXPECT_EQ(name(12), "CC1C");
    EXPECT_EQ(name(9), "Unit 9");
    ASSERT_EQ(live::AprsStationTable().size(), 4u);
    // A second report of a call moves its unit and replaces its entry.
    hear("BB1B>APRS,WIDE1-1:!4803.50N/07201.75W>");
    EXPECT_EQ(live::AprsStationTable().size(), 4u);
    EXPECT_NEAR(network::state().units[11].latitude_deg, 48 + 3.5 / 60, 1e-5);
    EXPECT_EQ(live::AprsStationTable()[1].icon, 1);
    EXPECT_EQ(network::state().unitExtras[11].iconByte, 1);
    EXPECT_TRUE(live::AprsStationTable()[1].text.contains("VL:BB1B to APRS Via WIDE1-1"));
}

TEST_F(AprsStations, LockedUnitsAndMyOwnUnitAreNeverTaken) {
    network::state().units[10].locked = network::kUnitLocked;
    live::settings().GPSunit = 11;
    hear(report("AA1A"));
    hear(report("BB1B"));
    EXPECT_EQ(name(12), "BB1B");
    EXPECT_EQ(name(10), "Unit 10");
    EXPECT_EQ(name(11), "Unit 11");
    // With every unit of the range barred, a station takes none.
    network::state().units[12].locked = network::kUnitLocked;
    hear(report("CC1C"));
    EXPECT_EQ(live::FindUnitByName("CC1C"), -1);
    EXPECT_EQ(live::AprsStationTable().size(), 3u);
}

TEST_F(AprsStations, ALockedUnitOfTheCallStaysAndItsPathStartsThere) {
    live::settings().AprsMode = 2;
    network::UnitRecord& u = network::state().units[3];
    u.name.set("AA1A");
    u.longitude_deg = -73;
    u.latitude_deg = 45;
    u.locked = network::kUnitLocked;
    hear(report("AA1A"));
    EXPECT_EQ(u.latitude_deg, 45);
    ASSERT_EQ(paths.size(), 1u);
    EXPECT_EQ(paths[0][0].unit, 3);
    EXPECT_EQ(paths[0][0].latitude_deg, 45);
    EXPECT_EQ(live::AprsStationTable()[0].latitude_deg, float(kLat));
}

TEST_F(AprsStations, PathPointsCarryTheDigipeatedMarks) {
    live::settings().AprsMode = 2;
    network::state().units[2].name.set("WIDE1-1");
    network::state().units[2].latitude_deg = 46;
    network::state().units[2].longitude_deg = -72;
    hear(report("N0CALL-9"));
    ASSERT_EQ(paths.size(), 1u);
    const live::AprsPath& p = paths[0];
    EXPECT_FALSE(p[0].digipeated);
    EXPECT_TRUE(p[1].digipeated);
    EXPECT_FALSE(p[2].digipeated);
    EXPECT_EQ(p[0].unit, 10);
    EXPECT_EQ(p[1].unit, 2);
    EXPECT_EQ(p[1].latitude_deg, 46);
    EXPECT_EQ(p[2].latitude_deg, 0);   // no unit or station of that name
    // A path element that is a station heard gets its name.
    hear(report("W1ABC"));
    hear(report("N0CALL-9", ",W1ABC"));
    // W1ABC has a unit by now: the point is that unit.
    EXPECT_EQ(paths.back()[1].unit, live::FindUnitByName("W1ABC"));
}

TEST_F(AprsStations, RecordAllLogsAndDrawsNoPath) {
    live::settings().AprsMode = 2;
    live::settings().AprsLog = 1;
    hear(report("N0CALL-9"));
    hear("N0CALL-0>APRS,WIDE1-1:$GPRMC,120000,A,4903.50,N,07201.75,W,0,0,010101,,*00");
    EXPECT_TRUE(paths.empty());
    QFile log(dir.filePath("APRS_log.txt"));
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    const QList<QByteArray> lines = log.readAll().split('\n');
    ASSERT_EQ(lines.size(), 3);
    const QList<QByteArray> f = lines[0].split('\t');
    ASSERT_EQ(f.size(), 5);
    EXPECT_EQ(f[0], "N0CALL-9");
    EXPECT_EQ(f[2], " 49.05833");
    EXPECT_EQ(f[3], "-72.02917");
    EXPECT_EQ(f[4], " 24\r");
    EXPECT_TRUE(lines[1].endsWith("\t-1\r"));
    EXPECT_EQ(network::state().units[10].name.trimmed(), "N0CALL-9");
}

TEST_F(AprsStations, DuringALongTaskOnlyTheTableChanges) {
    SetTaskCodeForTests(5);
    hear(report("N0CALL-9"));
    SetTaskCodeForTests(0);
    EXPECT_EQ(live::AprsStationTable().size(), 1u);
    EXPECT_EQ(live::FindUnitByName("N0CALL-9"), -1);
}

TEST_F(AprsStations, TheFirstSlotIsTheRunOfUnplacedUnitsAtTheEnd) {
    auto& units = network::state().units;
    for (int i = 1; i <= 10; ++i) units[i].latitude_deg = 45;
    live::ChooseFirstAprsUnit();
    EXPECT_EQ(live::AprsNextUnit(), 11);
    live::AprsNextUnit() = 0;
    units[12].longitude_deg = -73;
    live::ChooseFirstAprsUnit();
    EXPECT_EQ(live::AprsNextUnit(), 0);
}

// A feed with more stations than the table holds: the tenth heard first
// makes room, every station is found by its call, and a station heard again
// is updated in place, not listed twice.
TEST_F(AprsStations, TheTableIsBoundedAndFindsEveryStationByItsCall) {
    const std::size_t heard = live::kAprsStationLimit + 5;
    for (std::size_t i = 0; i < heard; ++i) hear(report(QByteArray("S" + QByteArray::number(qulonglong(i))).constData(), ",TCPIP*"));
    const auto& table = live::AprsStationTable();
    EXPECT_EQ(table.size(), heard - live::kAprsStationLimit / 10);
    EXPECT_EQ(live::FindAprsStation("S0"), nullptr);
    const std::size_t firstKept = live::kAprsStationLimit / 10;
    EXPECT_EQ(table.front().call, "S" + QString::number(firstKept));
    for (const std::size_t i : {firstKept, heard / 2, heard - 1}) {
        const live::AprsStation* s = live::FindAprsStation("S" + QString::number(i));
        ASSERT_NE(s, nullptr) << i;
        EXPECT_EQ(s->call, "S" + QString::number(i));
    }
    const std::size_t before = table.size();
    hear(report("S9000", ",TCPIP*"));
    EXPECT_EQ(table.size(), before);
    // The table changed from outside (Clear) is still searched right.
    livetest::ForgetAprsStations();
    EXPECT_EQ(live::FindAprsStation("S9000"), nullptr);
    hear(report("S9000", ",TCPIP*"));
    EXPECT_EQ(table.size(), 1u);
}

// Call signs are letters, digits and "-": a line whose call is anything
// else is not a station.
TEST(AprsCallSigns, OnlyLettersDigitsAndDash) {
    for (const char* good : {"N0CALL", "n0call-9", "DL1ABC-15", "W1"})
        EXPECT_TRUE(live::IsAprsCallSign(good)) << good;
    for (const QByteArray& bad : {QByteArray(""), QByteArray("N0 CALL"), QByteArray("N0\x01" "CA"),
                                 QByteArray("\xC9T\xC9"), QByteArray("AB*"), QByteArray("A/B")})
        EXPECT_FALSE(live::IsAprsCallSign(bad)) << bad.toHex().toStdString();
    EXPECT_TRUE(live::ParseAprsFrame("\x01\xC8ZZ>APRS,TCPIP*:!4903.50N/07201.75W-x\r").dropped);
}

TEST(AprsFindUnit, ComparesTrimmedAndWithoutLetterCase) {
    network::state().units = network::Table<network::UnitRecord>(3);
    network::state().units[2].name.set("  n0call-9 ");
    network::state().units[3].name.set("N0CALL-9");
    EXPECT_EQ(live::FindUnitByName(" N0CALL-9"), 2);
    EXPECT_EQ(live::FindUnitByName("N0CALL"), -1);
}

} // namespace

namespace {

// A comment as a station sends it: in UTF-8 from a modern client, in a
// single-byte code page from an older one. Both read as written, on the
// status line and in the station text.
struct CommentCase {
    const char* name;
    QByteArray comment;
    QString shown;
};

class AprsComments : public AprsStations, public ::testing::WithParamInterface<CommentCase> {};

TEST_P(AprsComments, ReadAsTheStationWroteThem) {
    const CommentCase& c = GetParam();
    const QByteArray line = "EE1E>APRS,WIDE1-1:!4903.50N/07201.75W-" + c.comment;
    const live::AprsReport r = live::ParseAprsFrame(line + "\r");
    EXPECT_EQ(r.status, QStringLiteral("[EE1E] ") + c.shown + QStringLiteral("\r"));
    live::ApplyAprsReport(r);
    EXPECT_EQ(taskState().StatusText.trimmed(), QStringLiteral("[EE1E] ") + c.shown);
    ASSERT_EQ(live::AprsStationTable().size(), 1u);
    EXPECT_TRUE(live::AprsStationTable()[0].text.endsWith(QStringLiteral("!4903.50N/07201.75W-") + c.shown +
                                                           QStringLiteral("\r")))
        << live::AprsStationTable()[0].text.toStdString();
    // A report that has no position names its comment the same way.
    const live::AprsReport lost = live::ParseAprsFrame("EE1E>APRS,WIDE1-1:>" + c.comment + "\r");
    EXPECT_TRUE(lost.status.contains(c.shown)) << lost.status.toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Encodings, AprsComments,
    ::testing::Values(CommentCase{"utf8", "Statut: tr\xC3\xA8s bien \xE2\x9C\x93", QStringLiteral("Statut: très bien ✓")},
                      CommentCase{"latin1", "Statut: tr\xE8s bien", QStringLiteral("Statut: très bien")},
                      CommentCase{"ascii", "Statut: OK", QStringLiteral("Statut: OK")}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
