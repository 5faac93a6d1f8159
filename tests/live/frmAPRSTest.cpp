// "APRS options" used as a new user would: the peer list, the map filter,
// the first unit, Clear's question, and Read of record files good and bad.
#include "core/Settings.h"
#include "core/TaskControl.h"
#include "core/UserMessages.h"
#include "live/AprsLink.h"
#include "live/AprsLogReplay.h"
#include "live/AprsStations.h"
#include "live/LivePositions.h"
#include "live/frmAPRS.h"
#include "network/NetworkModel.h"
#include "terrain/MapState.h"
#include "tests/live/LiveTestSupport.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QPixmap>
#include <QCheckBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>

namespace {

// Drives the APRS options dialog through its own widgets and handlers, then reads the outcome from
// shared program state: live::settings(), the stored peer settings, the station table and the
// network's units. SetUp gives a test fifty numbered units, an empty station table, blank peers
// and a responder that records questions in messages and replies with answer. The dialog fills its
// boxes when it is built, so a test prepares settings, stations and units first and constructs
// live::frmAPRS afterwards.
class frmAPRSTest : public livetest::LiveTest {
protected:
    void SetUp() override {
        LiveTest::SetUp();
        // A fatal failure in the base SetUp returns only from that function, so it has to be
        // tested here before the rest runs on a half-built state.
        if (HasFatalFailure()) return;
        livetest::ForgetAprsStations();
        livetest::FreshUnits(50, livetest::UnitNames::Numbered);
        // A host left in one of these slots would appear in Combo1 and upset the exact list
        // comparisons.
        for (int n = 1; n <= 5; ++n) {
            WriteSetting(QStringLiteral("AprsHost%1").arg(n), QString());
            WriteSetting(QStringLiteral("AprsPort%1").arg(n), QString());
        }
        // The lambda reads answer at each call, so a test can reply No to one question and Yes to
        // the next.
        SetMessageResponder([this](const QString& text, int) {
            messages << text;
            return answer;
        });
    }
    void TearDown() override {
        live::ClosePacketNode();
        // The responder holds this, so it must be dropped before the fixture is destroyed.
        SetMessageResponder({});
        LiveTest::TearDown();
    }
    QStringList hosts(const live::frmAPRS& d) {
        QStringList out;
        for (int i = 0; i < d.Combo1->count(); ++i) out << d.Combo1->itemText(i);
        return out;
    }
    QString writeLog(const QByteArray& content) {
        const QString path = dir.filePath("APRS_log.txt");
        QFile f(path);
        // EXPECT_TRUE, because the ASSERT macros return without a value and cannot stand in a
        // function that returns one. WriteOnly also truncates, so a later call replaces the
        // earlier content of the same file. The QFile closes on return, which puts the bytes on
        // disk before the caller uses the path.
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(content);
        return path;
    }
    // The index is the unit number; the row in List2 is one less, so unit 3 is row 2.
    network::UnitRecord& unit(int i) { return network::state().units[i]; }

    QStringList messages;
    int answer = MsgResult::Yes;
};

TEST_F(frmAPRSTest, ANewPeerGoesToTheTopAndAKnownOneLeavesTheOrder) {
    WriteSetting("AprsHost1", "first.example");
    WriteSetting("AprsPort1", "14580");
    WriteSetting("AprsHost2", "second.example");
    WriteSetting("AprsPort2", "8000");
    live::frmAPRS d;
    EXPECT_EQ(hosts(d), QStringList({"first.example", "second.example"}));
    d.Combo1->setCurrentIndex(1);
    // Qt sends activated only for a choice made by the user, not for setCurrentIndex, so the test
    // emits it to have the port box follow the chosen peer.
    emit d.Combo1->activated(1);
    EXPECT_EQ(d.Text2->text(), "8000");
    d.Check1->setChecked(true);
    d.Check2->setChecked(false);
    d.onApply();
    EXPECT_EQ(hosts(d), QStringList({"first.example", "second.example"}));
    d.Combo1->setEditText("127.0.0.1");
    d.Text2->setText("1");
    d.onApply();
    EXPECT_EQ(hosts(d), QStringList({"127.0.0.1", "first.example", "second.example"}));
    EXPECT_EQ(live::settings().AprsHost, "127.0.0.1");
    EXPECT_EQ(live::settings().AprsPort, 1);
    // A port moves together with its host: the new peer takes slot 1 and pushes first.example to
    // slot 2, so slot 2 now holds 14580 where it held 8000.
    EXPECT_EQ(ReadSetting("AprsPort2", ""), "14580");
}

// The peer typed with the link off is kept by Apply (set before switching
// the link on); a refused port text keeps the number the box held.
TEST_F(frmAPRSTest, ApplyKeepsThePortWithTheLinkOff) {
    struct Case {
        const char* typed;
        int kept;
    };
    for (const Case& c : {Case{"14580", 14580}, Case{"1.5x", 2}, Case{"1.5", 2}, Case{"70000", 2}, Case{"", 2}}) {
        SCOPED_TRACE(c.typed);
        // The stored 8000 differs from the 2 typed below, so a result of 2 shows that a refused
        // text falls back to the last number the box accepted and not to the old setting.
        live::settings().AprsPort = 8000;
        {
            live::frmAPRS d;
            d.Check1->setChecked(false);
            ASSERT_TRUE(d.Text2->isEnabled());
            d.Combo1->setEditText("peer.lan");
            d.Text2->setText("2");
            d.Text2->setText(QString::fromLatin1(c.typed));
            d.onApply();
        }
        EXPECT_EQ(live::settings().AprsPort, c.kept);
        EXPECT_EQ(live::settings().AprsHost, "peer.lan");
        // A second dialog, built after the first is gone, shows that the kept port comes back from
        // the settings.
        live::frmAPRS again;
        EXPECT_EQ(again.Text2->text(), QString::number(c.kept));
    }
}

TEST_F(frmAPRSTest, TheMapFilterFollowsTheMapInMemory) {
    terrain::state().mapHeader.lat = 45.5f;
    terrain::state().mapHeader.lon = -73.5f;
    terrain::state().mapHeader.size = 50;
    live::frmAPRS d;
    // Link off at load: the peer can be set, the station list waits.
    EXPECT_TRUE(d.Combo1->isEnabled());
    EXPECT_TRUE(d.Text2->isEnabled());
    EXPECT_FALSE(d.List1->isEnabled());
    EXPECT_FALSE(d.Command2->isEnabled());
    d.Check1->setChecked(true);
    EXPECT_TRUE(d.List1->isEnabled());
    d.Check1->setChecked(false);
    // Unticking differs from loading with the link off: at load Combo1 was enabled, here it is
    // disabled.
    EXPECT_FALSE(d.Combo1->isEnabled());
    d.Check2->setChecked(true);
    d.onApply();
    // The text is built from latitude, longitude and size in that order; 45.5 and -73.5 are exact
    // as floats, so no rounding shows in it.
    EXPECT_EQ(live::settings().APRSserverFilter, "r/45.5/-73.5/50");
    d.Check2->setChecked(false);
    d.onApply();
    EXPECT_EQ(live::settings().APRSserverFilter, "");
}

TEST_F(frmAPRSTest, CheckingAUnitChecksItAndAllAfterIt) {
    live::frmAPRS d;
    ASSERT_EQ(d.List2->count(), 50);
    EXPECT_EQ(d.List2->item(9)->checkState(), Qt::Checked);   // AprsMinUnit 10 at first
    // Clicking the box of unit 12 (checked already, so the click unchecks it).
    d.List2->item(11)->setCheckState(Qt::Unchecked);
    // Row 11 ends up checked although it was just unchecked, because the click chooses the first
    // unit and the list is set again from there. Rows 9 and 10, checked at load, are cleared.
    for (int i = 0; i < 50; ++i) EXPECT_EQ(d.List2->item(i)->checkState(), i >= 11 ? Qt::Checked : Qt::Unchecked) << i;
    d.Check1->setChecked(true);
    d.Combo1->setEditText("127.0.0.1");
    d.Text2->setText("1");
    d.onApply();
    // Row 11 is unit 12.
    EXPECT_EQ(live::settings().AprsMinUnit, 12);
}

TEST_F(frmAPRSTest, ArrowCopiesTheChosenStationIntoTheChosenUnit) {
    // Longitude stands before latitude in a station, as it does in the arguments of
    // setUnitPosition.
    live::AprsStationTable().push_back({"N0CALL", "49N/72W text", -72, 49, 24});
    std::pair<float, float> placed{0, 0};
    live::aprsHooks().setUnitPosition = [&](float lon, float lat) { placed = {lon, lat}; };
    unit(3).flags = 0x5;   // enabled, icon bank 2
    live::frmAPRS d;
    d.Check1->setChecked(true);
    d.List1->setCurrentRow(0);
    d.List2->setCurrentRow(2);
    // setCurrentRow does not emit itemClicked, so the click is sent by hand; it brings the
    // station's text into Label5.
    emit d.List1->itemClicked(d.List1->item(0));
    EXPECT_EQ(d.Label5->text(), "49N/72W text");
    d.onCopyStation();
    // The hook refers to the local variable placed, so it is emptied before the test returns.
    live::aprsHooks().setUnitPosition = {};
    EXPECT_EQ(network::state().CurrentUnit, 3);
    EXPECT_EQ(unit(3).name.trimmed(), "N0CALL");
    // The copy keeps the enabled bit and clears the icon bank: 0x5 becomes 0x1, and the station's
    // icon 24 goes to iconByte.
    EXPECT_EQ(unit(3).flags, 0x1);
    EXPECT_EQ(network::state().unitExtras[3].iconByte, 24);
    EXPECT_EQ(placed, std::make_pair(-72.0f, 49.0f));
    EXPECT_EQ(d.List2->item(2)->text(), "N0CALL");
}

TEST_F(frmAPRSTest, ClearAsksFirstNamingTheUnitsItBlanks) {
    live::AprsStationTable().push_back({"N0CALL", "text", -72, 49, 24});
    unit(12).name.set("N0CALL");
    unit(12).latitude_deg = 49;
    // Unit 5 lies below the first APRS unit, 10, so its position must survive the Clear that
    // blanks unit 12.
    unit(5).latitude_deg = 45;
    live::frmAPRS d;
    EXPECT_EQ(d.Label5->text(), " 1 entries");
    if (const QString folder = qEnvironmentVariable("VLT_SCREENSHOT_DIR"); !folder.isEmpty()) {
        d.show();
        d.List1->setEnabled(true);
        d.grab().save(folder + QStringLiteral("/aprs-options.png"));
    }
    answer = MsgResult::No;
    // Answered No, the question is asked but the station table keeps its entry.
    d.onClear();
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages[0].contains("units 10 to 50")) << messages[0].toStdString();
    EXPECT_EQ(live::AprsStationTable().size(), 1u);
    answer = MsgResult::Yes;
    d.onClear();
    EXPECT_TRUE(live::AprsStationTable().empty());
    EXPECT_EQ(unit(12).name.trimmed(), "");
    EXPECT_EQ(unit(12).latitude_deg, 0);
    EXPECT_EQ(unit(5).latitude_deg, 45);
    EXPECT_EQ(unit(9).name.trimmed(), "Unit 9");
    EXPECT_EQ(d.Label5->text(), " 0 entries");
}

TEST_F(frmAPRSTest, ReadReplaysTheProgramsOwnRecord) {
    live::settings().AprsFilter = 0;
    network::state().unitExtras[20].iconByte = 7;
    // As the parser writes it: a raw NMEA station with SSID 0 has icon -1.
    const QString path = writeLog(live::AprsLogLine("N0CALL-0", "12:00:00", 49.5f, -72.75f, -1) +
                                  live::AprsLogLine("N1ABC", "12:00:01", 45.5f, -73.5f, 24) + "short\tline\r\n" +
                                  live::AprsLogLine("N0CALL-0", "12:00:02", 49.6f, -72.7f, -1));
    // A station whose name a unit already bears updates that unit, so both N0CALL-0 records go to
    // unit 20 and the later latitude, 49.6, remains. N1ABC has no unit yet; the search starts at
    // unit 10, finds it locked and takes 11.
    unit(20).name.set("N0CALL-0");
    unit(10).locked = network::kUnitLocked;
    live::frmAPRS d;
    d.readLog(path);
    // The line with too few fields is skipped without a message.
    EXPECT_TRUE(messages.isEmpty()) << messages.join("|").toStdString();
    EXPECT_NEAR(unit(20).latitude_deg, 49.6, 1e-5);
    EXPECT_EQ(network::state().unitExtras[20].iconByte, 7);   // "-1": icon unchanged
    EXPECT_EQ(unit(10).latitude_deg, 0);                      // locked: passed over
    EXPECT_EQ(unit(11).name.trimmed(), "N1ABC");
    EXPECT_EQ(network::state().unitExtras[11].iconByte, 24);
    EXPECT_FALSE(TaskGoesOn());
}

TEST_F(frmAPRSTest, BadRecordsStopWithAMessageNamingFileAndLine) {
    live::settings().AprsFilter = 0;
    struct Case {
        QByteArray content;
        const char* says;
    };
    const Case cases[] = {
        {"A\t0\t45\t-73\t1\r\nB\t0\t45\t-73\t300\r\n", "line 2: the icon \"300\""},
        {"A\t0\tnorth\t-73\t1\r\n", "line 1: the position"},
        {"A\t0\t45\t-73\t1\r\n" + QByteArray(1 << 20, 'x') + "\r\n", "line 2: the line is longer"},
        {"short\r\n" + QByteArray(3, '\0') + "\t0\t45\t-73\tzz\r\n", "line 2: the icon \"zz\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.says);
        messages.clear();
        const QString path = writeLog(c.content);
        const QString message = live::ReplayAprsLog(path);
        ASSERT_EQ(messages.size(), 1);
        EXPECT_TRUE(message.startsWith(path));
        EXPECT_TRUE(message.contains(c.says)) << message.toStdString();
        EXPECT_FALSE(TaskGoesOn());
    }
    EXPECT_EQ(unit(10).name.trimmed(), "A");
}

} // namespace
