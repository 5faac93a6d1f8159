// The networks window driven as a user would, offscreen: edits, Cancel,
// visiting, the paired boxes of the Systems page, the library, the Style
// page, membership and parameters, and a network with stored values out of
// their ranges.
#include "tests/network/NetWindowTestSupport.h"

#include "antenna/AntennaAiming.h"
#include "core/ReadableText.h"
#include "core/ProgramSettings.h"
#include "core/Settings.h"
#include "core/TaskControl.h"
#include "core/TaskControlForTests.h"
#include "core/UserMessages.h"
#include "network/BinaryNetworkFile.h"
#include "network/NetWindowHooks.h"
#include "network/RadioSystemLibrary.h"
#include "network/frmNet.h"
#include "platform/ProgramFolder.h"
#include "terrain/MapState.h"
#include "tests/support/TestSupport.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QLocale>
#include <QPushButton>
#include <QRadioButton>
#include <QImage>
#include <QRegularExpression>
#include <QStackedWidget>
#include <QStyle>
#include <QStyleFactory>
#include <QStyleOptionGroupBox>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <functional>
#include <limits>
#include <memory>
#include <tuple>
#include <utility>

using namespace network;

namespace {

bool red(const QLineEdit* box) { return box->palette().color(QPalette::Text) == RefusedTextColour(box); }

// A user's choice in a drop-down list.
void choose(QComboBox* combo, int entry) {
    combo->setCurrentIndex(entry);
    emit combo->activated(entry);
}

class NetWindow : public networktest::FreshNetworkTables {
protected:
    void SetUp() override {
        FreshNetworkTables::SetUp();
        ASSERT_TRUE(dir.isValid());
        programSettings() = ProgramSettings{};
        netWindowPlace() = NetWindowPlace{};
        platform::SetProgramFolder(dir.path());
        terrain::state().UseLandCover = false;
        NetWindowHooks& h = netWindowHooks();
        h = NetWindowHooks{};
        h.fillAntennaCombo = [](QComboBox* list) {
            list->addItems({QStringLiteral("omni.ant"), QStringLiteral("Yagi.ant"), QStringLiteral("panel.ant")});
        };
        h.unitBearing = [](int a, int b) {
            double ab = -1, ba = -1;
            coverage::GetUnitBearings(std::int16_t(a), std::int16_t(b), ab, ba);
            return ab;
        };
        h.unitElevationAngle = [](int net, int a, int b) {
            return coverage::GetUnitElevationAngle(std::int16_t(net), std::int16_t(a), std::int16_t(b));
        };
        h.viewAntennaPattern = [this](const AntennaViewValues& v, QWidget*) { views.push_back(v); };
        makeFixture();
    }
    void TearDown() override {
        window.reset();
        netWindowHooks() = NetWindowHooks{};
        programSettings() = ProgramSettings{};
        SetTaskCodeForTests(0);
        FreshNetworkTables::TearDown();
    }

    // 3 nets, 10 units, 3 systems, every value inside its range.
    static void makeFixture() {
        ReDimNetwork(3, 10, 3);
        NetworkState& s = state();
        for (int u = 1; u <= 10; ++u) {
            s.units[u].latitude_deg = 45 + 0.01f * u;
            s.units[u].longitude_deg = 7 + 0.02f * u;
            s.units[u].elevation_m = 100.0f * u;
        }
        s.units[3].flags = 0;   // disabled
        s.nets[1].name.set(QStringLiteral("VHF voice"));
        s.nets[2].name.set(QStringLiteral("Data star"));
        s.nets[2].topology = kTopologyVisible | kStarNet;
        s.nets[2].statisticsMode = 102;
        s.nets[2].refractivity_N = 320.5f;
        s.nets[3].name.set(QStringLiteral("Cluster"));
        s.nets[3].topology = kClusterNet;
        s.nets[3].maxRebroadcasts = 3;
        s.nets[3].statisticsMode = 203;
        s.additionalLossPercent[3] = 12.5;
        s.systems[1].name.set(QStringLiteral("Handheld"));
        s.systems[2].name.set(QStringLiteral("Base"));
        s.systems[2].rxThreshold_dBm = -120;   // 0.2239 uV shown, -120 kept
        s.systems[2].antennaGain_dBi = 9;
        s.systemExtras[2].antennaType = QStringLiteral("yagi.ant");
        s.systems[3].name.set(QStringLiteral("Relay"));
        s.systems[3].txPower_W = 0.123456789f;
        s.systemExtras[3].supplementalLoss_dBpm = 0.05f;
        for (int u = 1; u <= 6; ++u) {
            s.membership(1, u) = kMemberBit | (u == 1 ? 0 : 1);
            s.systemNumber(1, u) = 1;
        }
        for (int u = 4; u <= 8; ++u) {
            s.membership(2, u) = kMemberBit | (u == 4 ? 0 : 1);
            s.systemNumber(2, u) = 2;
            s.antennaAzimuth(2, u) = u == 4 ? 1234 : std::int16_t(kAimedAtUnit + 4);
            s.antennaElevation(2, u) = -25;
        }
        s.antennaHeight_m(2, 5) = 12;
        for (int u = 7; u <= 10; ++u) {
            s.membership(3, u) = kMemberBit;
            s.systemNumber(3, u) = 3;
        }
        s.NetworkModified = false;
    }

    static QByteArray fileBytes() {
        NetworkFileSettings settings;
        settings.style = state().style;
        settings.coverage = state().coverage;
        settings.radioSysIndex = state().RadioSysIndex;
        QByteArray out;
        QString error;
        EXPECT_TRUE(EncodeNetworkFile(state(), settings, out, error)) << error.toStdString();
        return out;
    }

    frmNet& open() {
        window = std::make_unique<frmNet>();
        return *window;
    }
    void showNet(int n) { window->List1->setCurrentRow(n - 1); }
    void showUnit(int u) { window->List2->setCurrentRow(u - 1); }
    void showSystem(int k) { window->List5->setCurrentRow(k - 1); }

    QTemporaryDir dir;
    std::unique_ptr<frmNet> window;
    std::vector<AntennaViewValues> views;
};

TEST_F(NetWindow, CancelGivesBackEveryEditedTableWhileTheNetworkStaysModified) {
    const QByteArray before = fileBytes();
    frmNet& w = open();
    EXPECT_FALSE(w.Command6->isEnabled());
    w.switchPage(frmNet::kParameters);
    showNet(1);
    w.Text1->setText(QStringLiteral("Renamed"));
    w.Text7->setText(QStringLiteral("50"));
    w.Option2[3]->click();
    w.Command5->click();   // Copy Net
    EXPECT_TRUE(w.Command6->isEnabled());
    showNet(2);
    w.Command6->click();   // Paste Net
    EXPECT_EQ(state().nets[2].name.trimmed(), QStringLiteral("Renamed"));
    EXPECT_EQ(w.List1->item(1)->text(), QStringLiteral("Renamed"));
    showNet(3);
    w.Command2->click();   // Default parameters
    w.switchPage(frmNet::kMembership);
    showUnit(9);
    w.List2->item(8)->setCheckState(Qt::Unchecked);
    showUnit(2);
    w.List2->item(1)->setCheckState(Qt::Checked);
    choose(w.Combo3, 1);
    w.Option5[1]->click();
    w.Text17->setText(QStringLiteral("25"));
    w.switchPage(frmNet::kSystems);
    showSystem(1);
    w.Text10->setText(QStringLiteral("Other name"));
    w.Text21->setText(QStringLiteral("40"));
    choose(w.Combo4, 2);
    testsupport::MessageCapture answers(MsgResult::Yes);
    w.Command3->click();   // Cancel
    ASSERT_EQ(answers.messages().size(), 1u) << "Cancel threw the changes away without asking";

    EXPECT_TRUE(state().NetworkModified);
    EXPECT_EQ(fileBytes(), before);
}

// Esc and Cancel throw away every net, member and system entered, and the
// Style page: each asks first. No keeps the window open with every entry;
// nothing changed asks nothing. Esc once reverted a whole session's entries
// when pressed to close a drop-down list that was not open.
TEST_F(NetWindow, EscAndCancelAskBeforeThrowingAwayChanges) {
    const struct {
        const char* name;
        std::function<void(frmNet&)> edit;   // nothing: no change
        bool byEsc;
        bool changed;         // something Cancel throws away
        bool tablesChanged;   // in the tables (the Style page waits for OK)
    } cases[] = {
        {"nothing changed, Cancel", {}, false, false, false},
        {"nothing changed, Esc", {}, true, false, false},
        {"visiting every page and net", [this](frmNet& w) {
             for (QPushButton* page : w.Command4) page->click();
             showNet(2);
             showUnit(5);
         }, true, false, false},
        {"a net renamed, Esc", [](frmNet& w) { w.Text1->setText(QStringLiteral("Renamed")); }, true, true, true},
        {"a member ticked, Cancel", [this](frmNet& w) {
             w.Command4[frmNet::kMembership]->click();
             showUnit(9);
             w.List2->item(8)->setCheckState(Qt::Checked);
         }, false, true, true},
        {"a style threshold, Esc", [](frmNet& w) {
             w.Command4[frmNet::kStyle]->click();
             w.Text18[2]->setText(QStringLiteral("12"));
         }, true, true, false},
    };
    for (const auto& c : cases) {
        makeFixture();
        const QByteArray before = fileBytes();
        frmNet& w = open();
        w.show();
        if (c.edit) c.edit(w);
        const auto close = [&w, &c] {
            if (c.byEsc) QTest::keyClick(&w, Qt::Key_Escape);
            else w.Command3->click();
        };
        {
            testsupport::MessageCapture answers(MsgResult::No);
            close();
            if (!c.changed) {
                EXPECT_TRUE(answers.messages().empty()) << c.name << ": asked with nothing changed";
                EXPECT_FALSE(w.isVisible()) << c.name;
                continue;
            }
            ASSERT_EQ(answers.messages().size(), 1u) << c.name << ": not asked";
            EXPECT_TRUE(answers.messages()[0].style & MsgStyle::YesNo) << c.name;
            EXPECT_TRUE(w.isVisible()) << c.name << ": closed although the answer was No";
            EXPECT_EQ(fileBytes() != before, c.tablesChanged) << c.name << ": the entries were not kept";
        }
        testsupport::MessageCapture answers(MsgResult::Yes);
        close();
        EXPECT_FALSE(w.isVisible()) << c.name;
        EXPECT_EQ(fileBytes(), before) << c.name << ": the entries stayed";
    }
}

// The window has one size whichever page it shows, when switched by its
// page buttons and when reopened on any page.
TEST_F(NetWindow, OneSizeOnEveryPageAndReopenedOnAnyPage) {
    QSize first;
    for (int opened_on = 0; opened_on < frmNet::kPages; ++opened_on) {
        netWindowPlace().NetWindowTab = std::int16_t(opened_on);
        frmNet& w = open();
        w.show();
        QApplication::processEvents();
        if (!first.isValid()) first = w.size();
        EXPECT_EQ(w.size(), first) << "opened on page " << opened_on;
        for (int page = 0; page < frmNet::kPages; ++page) {
            w.Command4[std::size_t(page)]->click();
            QApplication::processEvents();
            EXPECT_EQ(w.size(), first) << "opened on page " << opened_on << ", then page " << page;
        }
        window.reset();
    }
}

TEST_F(NetWindow, VisitingEveryNetMemberAndSystemChangesNothing) {
    const QByteArray before = fileBytes();
    frmNet& w = open();
    for (int page = 0; page < frmNet::kPages; ++page) {
        w.switchPage(page);
        for (int n = 1; n <= 3; ++n) {
            showNet(n);
            for (int u = 1; u <= 10; ++u) showUnit(u);
        }
        for (int k = 1; k <= 3; ++k) showSystem(k);
    }
    // The threshold of -120 dBm shows as 0.2239 uV and stays -120.
    showSystem(2);
    EXPECT_EQ(w.Text13->text(), QStringLiteral("0.2239"));
    EXPECT_EQ(w.Text22->text(), QStringLiteral("-120"));
    w.close();   // the frame's close box keeps edits and drops the Style page
    EXPECT_EQ(fileBytes(), before);
}

TEST_F(NetWindow, PairedBoxesOfTheSystemsPage) {
    frmNet& w = open();
    w.switchPage(frmNet::kSystems);
    showSystem(1);
    SystemRecord& r = state().systems[1];
    const struct {
        QLineEdit* box;
        const char* typed;
        QLineEdit* partner;
        const char* shown;
        bool isRed;
        float SystemRecord::*field;
        double stored;
    } cases[] = {
        {w.Text12, "5", w.Text21, "37", false, &SystemRecord::txPower_W, 5},
        {w.Text21, "40", w.Text12, "10", false, &SystemRecord::txPower_W, 10},
        {w.Text12, "2E+7", w.Text21, "90", true, &SystemRecord::txPower_W, 1e6},
        {w.Text21, "-100", w.Text12, "0", true, &SystemRecord::txPower_W, 1e-12},
        {w.Text22, "-107", w.Text13, "1", false, &SystemRecord::rxThreshold_dBm, -107},
        {w.Text13, "0", w.Text22, "-187", true, &SystemRecord::rxThreshold_dBm, -187},
        {w.Text13, "3000", w.Text22, "-41", true, &SystemRecord::rxThreshold_dBm, -40.9794},
        {w.Text23, "0", w.Text15, "2.15", false, &SystemRecord::antennaGain_dBi, 2.15},
        {w.Text15, "2", w.Text23, "-0.15", false, &SystemRecord::antennaGain_dBi, 2},
    };
    for (const auto& c : cases) {
        c.box->setText(QString::fromLatin1(c.typed));
        EXPECT_EQ(c.partner->text(), QString::fromLatin1(c.shown)) << c.typed;
        EXPECT_NEAR(r.*c.field, c.stored, std::abs(c.stored) * 1e-5) << c.typed;
        EXPECT_EQ(red(c.box) || red(c.partner), c.isRed) << c.typed;
        EXPECT_EQ(red(c.partner), red(c.box)) << c.typed;   // the pair shares its colour
    }
    EXPECT_FALSE(w.SystemBoxesBusy());

    w.Text10->setText(QStringLiteral("A name of thirty-five characters..."));
    EXPECT_EQ(r.name.text(), QStringLiteral("A name of thirty-five characte"));
    EXPECT_EQ(w.List5->item(0)->text(), QStringLiteral("A name of thirty-five characte"));
    EXPECT_EQ(w.Combo3->itemText(0), QStringLiteral("A name of thirty-five characte"));

    w.Text16->setText(QStringLiteral("3000"));
    EXPECT_EQ(r.antennaHeight_m, 3000);
    EXPECT_FALSE(red(w.Text16));
    w.Text16->setText(QStringLiteral("0.1"));
    EXPECT_EQ(r.antennaHeight_m, 0.5f);
    EXPECT_TRUE(red(w.Text16));
    w.Text19->setText(QStringLiteral("2000"));
    EXPECT_EQ(state().systemExtras[1].supplementalLoss_dBpm, 1000);

    // An antenna file the list lacks shows "omni.ant" and stays stored.
    state().systemExtras[3].antennaType = QStringLiteral("gone.ant");
    showSystem(3);
    EXPECT_EQ(w.Combo4->currentIndex(), 0);
    EXPECT_EQ(state().systemExtras[3].antennaType, QStringLiteral("gone.ant"));
    choose(w.Combo4, 0);
    EXPECT_EQ(state().systemExtras[3].antennaType, QString());
    showSystem(2);
    EXPECT_EQ(w.Combo4->currentText(), QStringLiteral("Yagi.ant"));

    w.Command9->click();   // View
    ASSERT_EQ(views.size(), 1u);
    EXPECT_EQ(views[0].patternFile, QStringLiteral("yagi.ant"));
    EXPECT_EQ(views[0].viewMode, kFixedWithoutCursor);
    EXPECT_EQ(views[0].antennaGain_dBi, 9);
    EXPECT_EQ(views[0].antennaAzimuth_deg, 0);
}

TEST_F(NetWindow, ViewButtonsAreGreyWithoutAViewer) {
    netWindowHooks().viewAntennaPattern = nullptr;
    frmNet& w = open();
    EXPECT_FALSE(w.Command9->isEnabled());
    EXPECT_FALSE(w.Command10->isEnabled());
}

class NetWindowLibrary : public NetWindow {
protected:
    void SetUp() override {
        NetWindow::SetUp();
        original = QByteArray("Base VHF\r\n25\r\n0.5\r\n1.5\r\n6\tyagi.ant\r\n10\t0.1\r\n");
        testsupport::WriteFile(library(), original);
    }
    static QString library() { return RadioSystemLibraryPath(0); }
    QByteArray original;
};

TEST_F(NetWindowLibrary, AddAppendsSixLinesRefusesADuplicateAndRemoveGivesTheFileBack) {
    frmNet& w = open();
    w.switchPage(frmNet::kSystems);
    EXPECT_EQ(w.Command7->text(), QStringLiteral("Add to Radiosys.dat"));
    EXPECT_EQ(w.Combo1->itemText(0), QStringLiteral("Select from Base VHF ... "));
    showSystem(2);
    testsupport::MessageCapture messages;
    w.Command7->click();
    EXPECT_TRUE(messages.messages().empty());
    EXPECT_EQ(testsupport::ReadFile(library()),
              original + QByteArray("Base\r\n10\r\n0.2239\r\n0.5\r\n9\tYagi.ant\r\n2\t0\r\n"));
    EXPECT_EQ(w.Combo1->count(), 3);

    const QByteArray added = testsupport::ReadFile(library());
    w.Command7->click();
    ASSERT_EQ(messages.messages().size(), 1u);
    EXPECT_EQ(messages.messages()[0].text, QStringLiteral("System Base already exists!\r\nRemove it first!"));
    EXPECT_EQ(testsupport::ReadFile(library()), added);

    w.Command8->click();
    EXPECT_EQ(testsupport::ReadFile(library()), original);
}

TEST_F(NetWindowLibrary, ChoosingALibrarySystemFillsTheControlsAndTheSystem) {
    frmNet& w = open();
    w.switchPage(frmNet::kSystems);
    showSystem(1);
    choose(w.Combo1, 1);
    const SystemRecord& r = state().systems[1];
    EXPECT_EQ(r.name.trimmed(), QStringLiteral("Base VHF"));
    EXPECT_EQ(r.txPower_W, 25);
    EXPECT_NEAR(r.rxThreshold_dBm, MicrovoltsToDbm(0.5), 1e-4);
    EXPECT_EQ(r.lineLoss_dB, 1.5f);
    EXPECT_EQ(r.antennaGain_dBi, 6);
    EXPECT_EQ(state().systemExtras[1].antennaType, QStringLiteral("Yagi.ant"));
    EXPECT_EQ(r.antennaHeight_m, 10);
    EXPECT_EQ(state().systemExtras[1].supplementalLoss_dBpm, 0.1f);
    EXPECT_EQ(w.Combo1->currentIndex(), 0);
    EXPECT_EQ(w.List5->item(0)->text(), QStringLiteral("Base VHF"));
}

// A library written under a decimal-comma locale holds "1,5": opened under
// a "." locale it is 1.5 dB, not 0 (nor 15).
TEST_F(NetWindowLibrary, ALibraryWithTheOtherDecimalPointIsReadAsMeant) {
    QLocale::setDefault(QLocale::c());
    testsupport::WriteFile(library(), QByteArray("Comma\r\n2,5\r\n0,5\r\n1,5\r\n6,25\tyagi.ant\r\n10,5\t0,1\r\n"));
    frmNet& w = open();
    w.switchPage(frmNet::kSystems);
    showSystem(1);
    choose(w.Combo1, 1);
    const SystemRecord& r = state().systems[1];
    EXPECT_EQ(r.txPower_W, 2.5f);
    EXPECT_NEAR(r.rxThreshold_dBm, MicrovoltsToDbm(0.5), 1e-4);
    EXPECT_EQ(r.lineLoss_dB, 1.5f);
    EXPECT_EQ(r.antennaGain_dBi, 6.25f);
    EXPECT_EQ(r.antennaHeight_m, 10.5f);
    EXPECT_EQ(state().systemExtras[1].supplementalLoss_dBpm, 0.1f);
    EXPECT_FALSE(red(w.Text14));
}

TEST_F(NetWindowLibrary, AMissingAntennaFileLeavesTheTypeAndFillsTheRest) {
    testsupport::WriteFile(library(), QByteArray("Odd\r\n2\r\n1\r\n0\r\n3\tmissing.ant\r\n7\t0.2\r\nCut\r\n5\r\n"));
    frmNet& w = open();
    w.switchPage(frmNet::kSystems);
    EXPECT_EQ(w.Combo1->count(), 3);   // what could be read, the cut record too
    showSystem(2);
    choose(w.Combo1, 1);
    EXPECT_EQ(state().systemExtras[2].antennaType, QStringLiteral("yagi.ant"));
    EXPECT_EQ(state().systems[2].antennaHeight_m, 7);
    choose(w.Combo1, 2);   // cut after its power
    EXPECT_EQ(state().systems[2].name.trimmed(), QStringLiteral("Cut"));
    EXPECT_EQ(state().systems[2].txPower_W, 5);
    EXPECT_EQ(state().systems[2].antennaHeight_m, 7);
}

TEST_F(NetWindowLibrary, ALibraryThatCannotBeWrittenIsNamedAndLeftAsItWas) {
    frmNet& w = open();
    w.switchPage(frmNet::kSystems);
    showSystem(1);
    testsupport::MessageCapture messages;
    // A file-size limit below the new library makes the write fail, also for root.
    testsupport::WithFileSizeLimit(original.size() + 4, [&] { w.Command7->click(); });
    ASSERT_EQ(messages.messages().size(), 1u);
    EXPECT_TRUE(messages.messages()[0].text.contains(library())) << messages.messages()[0].text.toStdString();
    EXPECT_EQ(testsupport::ReadFile(library()), original);
    EXPECT_EQ(w.Combo1->count(), 2);   // the selector shows what the library holds
}

TEST_F(NetWindow, StyleIsStoredByOkOnly) {
    const struct {
        const char* yellow;
        const char* green;
        bool twoRays;
        std::array<std::uint8_t, 2> thresholds;
        std::int32_t mode;
    } cases[] = {{"10", "3", true, {53, 53}, 0}, {"-60", "70", true, {1, 99}, 0}, {"0", "6", false, {50, 56}, 2}};
    for (const auto& c : cases) {
        frmNet& w = open();
        w.switchPage(frmNet::kStyle);
        w.Text18[1]->setText(QString::fromLatin1(c.yellow));
        w.Text18[2]->setText(QString::fromLatin1(c.green));
        w.Check5->setChecked(c.twoRays);
        w.Option6[0]->setChecked(true);
        w.Command1->click();
        EXPECT_EQ(state().style.bytes[0] & 0x7F, c.thresholds[0]) << c.green;
        EXPECT_EQ(state().style.bytes[1] & 0x7F, c.thresholds[1]) << c.green;
        EXPECT_EQ(state().style.propagationMode, c.mode) << c.green;
    }
    frmNet& w = open();   // reopening shows what OK stored
    EXPECT_FALSE(w.Check5->isChecked());
    EXPECT_TRUE(w.Option6[0]->isChecked());
    EXPECT_FALSE(w.Option6[0]->isEnabled());
    EXPECT_EQ(w.Text18[2]->text(), QStringLiteral("6"));
    w.Text18[2]->setText(QStringLiteral("60"));
    EXPECT_TRUE(red(w.Text18[2]));
    w.close();   // dropped
    EXPECT_EQ(state().style.bytes[1] & 0x7F, 56);
}

TEST_F(NetWindow, CopyAndDefaultsDoNothingOnSystemsAndStyle) {
    state().nets[1].refractivity_N = 350;
    frmNet& w = open();
    for (int page : {frmNet::kSystems, frmNet::kStyle}) {
        w.switchPage(page);
        w.Command5->click();
        w.Command2->click();
        EXPECT_FALSE(w.Command6->isEnabled());
        EXPECT_EQ(state().nets[1].refractivity_N, 350);
    }
}

TEST_F(NetWindow, MembershipTicksRolesHeightsAndDirections) {
    frmNet& w = open();
    w.switchPage(frmNet::kMembership);
    NetworkState& s = state();
    showNet(2);
    showUnit(5);
    EXPECT_EQ(w.Combo2->count(), 2);
    EXPECT_EQ(w.Frame1->title(), QStringLiteral("Member of Data star"));
    EXPECT_TRUE(w.Option5[1]->isChecked());
    EXPECT_EQ(w.Text17->text(), QStringLiteral("12"));
    EXPECT_FALSE(w.Combo5->isHidden());

    // Untick and tick keep role, system, height and direction.
    const auto kept = [&] {
        return std::tuple(s.membership(2, 5) & kRoleMask, s.systemNumber(2, 5), s.antennaHeight_m(2, 5),
                          s.antennaAzimuth(2, 5), s.antennaElevation(2, 5));
    };
    const auto before = kept();
    w.List2->item(4)->setCheckState(Qt::Unchecked);
    EXPECT_EQ(s.membership(2, 5), 1);
    EXPECT_EQ(w.Frame1->title(), QStringLiteral("Not a member"));
    EXPECT_TRUE(w.Combo5->isHidden());
    w.List2->item(4)->setCheckState(Qt::Checked);
    EXPECT_EQ(kept(), before);
    EXPECT_EQ(s.membership(2, 5), kMemberBit | 1);

    // Master with Check2: every other unit becomes a Slave.
    w.Check2->setChecked(true);
    choose(w.Combo2, 0);
    for (int u = 1; u <= 10; ++u)
        EXPECT_EQ(s.membership(2, u) & kRoleMask, u == 5 ? 0 : 1) << u;
    EXPECT_EQ(s.membership(2, 1) & kMemberBit, 0);

    // Heights.
    w.Option5[0]->click();
    EXPECT_EQ(s.antennaHeight_m(2, 5), 0);
    const struct {
        const char* typed;
        float stored;
        bool isRed;
    } heights[] = {{"0.2", 0.5f, true}, {"100000", 99999, true}, {"3000", 3000, false}};
    w.Option5[1]->click();
    EXPECT_EQ(s.antennaHeight_m(2, 5), 12);
    for (const auto& h : heights) {
        w.Text17->setText(QString::fromLatin1(h.typed));
        EXPECT_EQ(s.antennaHeight_m(2, 5), h.stored) << h.typed;
        EXPECT_EQ(red(w.Text17), h.isRed) << h.typed;
    }
    showUnit(6);   // System height: choosing Other stores 0.5 at once
    w.Option5[1]->click();
    EXPECT_EQ(s.antennaHeight_m(2, 6), 0.5f);
    EXPECT_EQ(w.Text17->text(), QStringLiteral("0.5"));

    // Directions.
    showUnit(4);
    EXPECT_EQ(w.Combo5->currentIndex(), 0);
    EXPECT_EQ(w.Text24->text(), QStringLiteral("123.4"));
    EXPECT_EQ(s.antennaAzimuth(2, 4), 1234);
    const struct {
        QLineEdit* box;
        const char* typed;
        bool azimuth;
        int stored;
    } directions[] = {{w.Text24, "400", true, 3599}, {w.Text25, "-95", false, -900}, {w.Text24, "12.25", true, 122}};
    for (const auto& d : directions) {
        d.box->setText(QString::fromLatin1(d.typed));
        EXPECT_EQ(d.azimuth ? s.antennaAzimuth(2, 4) : s.antennaElevation(2, 4), d.stored) << d.typed;
    }
    choose(w.Combo5, 7);   // aim at unit 7
    EXPECT_EQ(s.antennaAzimuth(2, 4), kAimedAtUnit + 7);
    EXPECT_EQ(s.antennaElevation(2, 4), -900);
    EXPECT_FALSE(w.Text24->isEnabled());
    double ab = 0, ba = 0;
    coverage::GetUnitBearings(4, 7, ab, ba);
    EXPECT_EQ(w.Text24->text(), QString::number(ab, 'f', 1));

    // View pattern: aimed, fixed, omni, and a unit at the place of its target.
    views.clear();
    showUnit(5);   // aimed at unit 4
    w.Command10->click();
    showUnit(4);
    choose(w.Combo5, 0);
    w.Text24->setText(QStringLiteral("90"));
    w.Command10->click();
    showNet(1);
    showUnit(2);
    w.Command10->click();
    showNet(2);
    s.units[6] = s.units[4];
    showUnit(6);   // aimed at unit 4, at the same place
    w.Command10->click();
    ASSERT_EQ(views.size(), 4u);
    coverage::GetUnitBearings(5, 4, ab, ba);
    EXPECT_FLOAT_EQ(views[0].viewMode, float(ab));
    EXPECT_EQ(views[1].viewMode, kFixedWithoutCursor);
    EXPECT_EQ(views[1].antennaAzimuth_deg, 90);
    EXPECT_EQ(views[2].patternFile, QString());
    EXPECT_EQ(views[3].viewMode, kFixedWithoutCursor);
}

TEST_F(NetWindow, CtrlATicksAllThenUnticksAllOnTheMembershipPageOnly) {
    frmNet& w = open();
    w.switchPage(frmNet::kParameters);
    QTest::keyClick(w.List1, Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(state().membership(1, 10), 0);
    w.switchPage(frmNet::kMembership);
    showNet(1);
    showUnit(2);
    QTest::keyClick(w.List2, Qt::Key_A, Qt::ControlModifier);
    for (int u = 1; u <= 10; ++u) EXPECT_TRUE(state().membership(1, u) & kMemberBit) << u;
    EXPECT_EQ(state().membership(1, 1), kMemberBit);   // roles kept
    EXPECT_EQ(state().systemNumber(1, 2), 1);          // the selected unit keeps its system
    EXPECT_EQ(w.List2->currentRow(), 1);
    QTest::keyClick(w.List2, Qt::Key_A, Qt::ControlModifier);
    for (int u = 1; u <= 10; ++u) EXPECT_FALSE(state().membership(1, u) & kMemberBit) << u;
    EXPECT_EQ(state().membership(1, 2), 1);
}

// Ctrl+A ticks units only from the unit list; in a text box it selects the
// text, as everywhere, and the memberships stay.
TEST_F(NetWindow, CtrlAInATextBoxSelectsItsTextAndLeavesTheMembership) {
    frmNet& w = open();
    w.show();
    w.switchPage(frmNet::kMembership);
    showNet(2);
    showUnit(5);
    const QByteArray before = fileBytes();
    ASSERT_EQ(w.Text17->text(), QStringLiteral("12"));
    w.Text17->setFocus();
    w.Text17->deselect();
    QTest::keyClick(w.Text17, Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(fileBytes(), before);
    EXPECT_EQ(w.Text17->selectedText(), QStringLiteral("12"));
    QTest::keyClick(w.Text24, Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(fileBytes(), before);
    // From the unit list it still ticks them all.
    QTest::keyClick(w.List2, Qt::Key_A, Qt::ControlModifier);
    for (int u = 1; u <= 10; ++u) EXPECT_TRUE(state().membership(2, u) & kMemberBit) << u;
}

// A click on another unit's tick box selects that unit, so the panel shows
// the unit just ticked rather than the one selected before.
TEST_F(NetWindow, TickingAnotherUnitSelectsIt) {
    frmNet& w = open();
    w.switchPage(frmNet::kMembership);
    showNet(1);
    showUnit(2);
    w.List2->item(8)->setCheckState(Qt::Checked);   // unit 9, as a click on its box leaves it
    EXPECT_EQ(w.List2->currentRow(), 8);
    EXPECT_TRUE(state().membership(1, 9) & kMemberBit);
    EXPECT_EQ(w.Frame1->title(), QStringLiteral("Member of VHF voice"));
    EXPECT_EQ(w.Label10->text(), QStringLiteral("Role of ") + state().units[9].name.trimmed());
    EXPECT_TRUE(state().membership(1, 2) & kMemberBit);   // the one selected before is untouched
}

// Under a decimal-comma locale a number typed with "." (copied from a
// "." program) is read as meant, not as 5 by German grouping; "9,5" too.
TEST_F(NetWindow, EitherDecimalPointIsReadAsMeantUnderADecimalCommaLocale) {
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    ASSERT_EQ(QLocale().decimalPoint(), QStringLiteral(","));
    frmNet& w = open();
    w.switchPage(frmNet::kParameters);
    showNet(1);
    const struct {
        const char* typed;
        float stored;
    } conductivities[] = {{"0,01", 0.01f}, {"0.005", 0.005f}};
    for (const auto& c : conductivities) {
        w.Text8->setText(QString::fromLatin1(c.typed));
        EXPECT_FLOAT_EQ(state().nets[1].conductivity_Spm, c.stored) << c.typed;
        EXPECT_FALSE(red(w.Text8)) << c.typed;
    }
    w.Text8->setText(QStringLiteral("0,0,5"));   // no number: red, never a silent 0 in black
    EXPECT_TRUE(red(w.Text8));

    w.switchPage(frmNet::kMembership);
    showNet(2);
    showUnit(5);
    for (const char* typed : {"9.5", "9,5"}) {
        w.Text17->setText(QString::fromLatin1(typed));
        EXPECT_EQ(state().antennaHeight_m(2, 5), 9.5f) << typed;
        EXPECT_FALSE(red(w.Text17)) << typed;
    }
    QLocale::setDefault(QLocale::c());
}

TEST_F(NetWindow, ParametersAndTopology) {
    frmNet& w = open();
    w.switchPage(frmNet::kParameters);
    showNet(1);
    NetRecord& n = state().nets[1];
    w.Text7->setText(QStringLiteral("50"));
    EXPECT_EQ(n.refractivity_N, 250);
    EXPECT_TRUE(red(w.Text7));
    w.Text7->setText(QStringLiteral("301"));
    EXPECT_FALSE(red(w.Text7));
    // An emptied box is no number: the net keeps its frequency, the box is red.
    const float before_MHz = n.minFrequency_MHz;
    w.Text2->clear();
    EXPECT_EQ(n.minFrequency_MHz, before_MHz);
    EXPECT_TRUE(red(w.Text2));
    // Below the lowest frequency the model takes, the box warns in yellow.
    w.Text2->setText(QStringLiteral("0.1"));
    EXPECT_EQ(n.minFrequency_MHz, 0.1f);
    EXPECT_EQ(w.Text2->palette().color(QPalette::Base), QColor(255, 255, 128));
    w.Text2->setText(QStringLiteral("144"));
    EXPECT_EQ(w.Text2->palette().color(QPalette::Base), QColor(Qt::white));
    w.Text3->setText(QStringLiteral("25000"));
    EXPECT_EQ(n.maxFrequency_MHz, 25000);
    w.Option2[3]->click();
    EXPECT_TRUE(w.Text4->isEnabled());
    EXPECT_TRUE(w.Text5->isEnabled());
    w.Option2[0]->click();
    EXPECT_FALSE(w.Text4->isEnabled());
    EXPECT_EQ(n.statisticsMode, 0);

    // Additional loss and its kind.
    w.Text20->setText(QStringLiteral("10"));
    EXPECT_TRUE(w.Option7[1]->isChecked());
    EXPECT_EQ(n.statisticsMode, 100);
    w.Option7[2]->click();
    EXPECT_EQ(n.statisticsMode, 200);
    w.Text20->setText(QStringLiteral("0"));
    EXPECT_FALSE(w.Option7[1]->isChecked() || w.Option7[2]->isChecked());
    EXPECT_EQ(n.statisticsMode, 200);
    w.Text20->setText(QStringLiteral("5"));
    EXPECT_TRUE(w.Option7[2]->isChecked());

    // A net with a loss but no kind is shown with no kind, and stays so.
    state().additionalLossPercent[2] = 10;
    state().nets[2].statisticsMode = 2;
    showNet(2);
    EXPECT_FALSE(w.Option7[1]->isChecked() || w.Option7[2]->isChecked());
    EXPECT_EQ(state().nets[2].statisticsMode, 2);
    EXPECT_TRUE(w.Option2[2]->isChecked());

    w.switchPage(frmNet::kTopology);
    showNet(2);
    NetRecord& star = state().nets[2];
    EXPECT_FALSE(w.Check2->isHidden());
    w.Check1->click();
    EXPECT_EQ(star.topology, 1);
    w.Check1->click();
    EXPECT_EQ(star.topology, 257);
    w.Option4[2]->click();
    EXPECT_EQ(star.topology, 258);
    EXPECT_FALSE(w.Text11->isHidden());
    EXPECT_TRUE(w.Check2->isHidden());
    const struct {
        const char* typed;
        int stored;
        bool isRed;
    } hops[] = {{"2.5", 2, false}, {"25", 20, true}, {"-3", 0, true}};
    for (const auto& h : hops) {
        w.Text11->setText(QString::fromLatin1(h.typed));
        EXPECT_EQ(star.maxRebroadcasts, h.stored) << h.typed;
        EXPECT_EQ(red(w.Text11), h.isRed) << h.typed;
    }
}

TEST_F(NetWindow, SlaveTickCountsAtOnceAndOutlivesCancel) {
    frmNet& w = open();
    w.switchPage(frmNet::kTopology);
    showNet(2);
    w.Check6->click();
    EXPECT_TRUE(programSettings().editors.SetSlave);
    w.Check2->setChecked(true);
    w.Command3->click();
    EXPECT_TRUE(programSettings().editors.SetSlave);
    EXPECT_TRUE(ReadSettingBool(QStringLiteral("SetMaster"), false));
}

TEST_F(NetWindow, PlacesAreKeptBetweenOpenings) {
    {
        frmNet& w = open();
        w.switchPage(frmNet::kMembership);
        showNet(3);
        showUnit(7);
        showSystem(2);
        w.Command1->click();
    }
    EXPECT_EQ(state().CurrentNet, 3);
    EXPECT_EQ(netWindowPlace().CurrentMemberUnit, 7);
    EXPECT_EQ(netWindowPlace().CurrentSystem, 2);
    EXPECT_EQ(netWindowPlace().NetWindowTab, frmNet::kMembership);
    frmNet& w = open();
    EXPECT_EQ(w.List1->currentRow(), 2);
    EXPECT_EQ(w.List2->currentRow(), 6);
    EXPECT_EQ(w.List5->currentRow(), 1);
    EXPECT_TRUE(w.Command4[frmNet::kMembership]->font().bold());
    EXPECT_TRUE(w.List1->isVisibleTo(&w));
    w.close();

    // Fewer nets, units and systems than the places kept.
    ReDimNetwork(2, 3, 1);
    frmNet& again = open();
    EXPECT_EQ(state().CurrentNet, 2);
    EXPECT_EQ(again.List2->currentRow(), -1);
    EXPECT_EQ(again.List5->currentRow(), -1);
}

// Stored values out of their ranges are shown (red where a box holds them)
// without a crash, and showing them changes none of them: looking is not a
// change.
TEST_F(NetWindow, StoredValuesOutOfRangeAreShownWithoutACrashAndKept) {
    NetworkState& s = state();
    s.membership(2, 5) = kMemberBit | 2;              // role 2 in a star net
    s.systemNumber(2, 6) = 9;                          // no such system
    s.antennaAzimuth(2, 7) = kAimedAtUnit + 40;       // no such unit
    s.antennaAzimuth(2, 8) = 5000;                     // neither fixed nor aimed
    s.antennaHeight_m(2, 4) = 0.3f;
    s.systems[1].rxThreshold_dBm = -200;
    s.nets[1].refractivity_N = 10;
    s.nets[1].climate = 12;
    const QByteArray before = fileBytes();
    frmNet& w = open();
    w.switchPage(frmNet::kMembership);
    showNet(2);
    for (int u = 1; u <= 10; ++u) showUnit(u);
    showNet(1);
    EXPECT_TRUE(red(w.Text7));
    w.switchPage(frmNet::kSystems);
    showSystem(1);
    EXPECT_TRUE(red(w.Text13));
    EXPECT_EQ(fileBytes(), before);
    EXPECT_EQ(s.membership(2, 5), kMemberBit | 2);
    EXPECT_EQ(s.antennaAzimuth(2, 8), 5000);
    EXPECT_EQ(s.antennaHeight_m(2, 4), 0.3f);
    EXPECT_EQ(s.nets[1].refractivity_N, 10);
    EXPECT_EQ(s.nets[1].climate, 12);
    EXPECT_FLOAT_EQ(s.systems[1].rxThreshold_dBm, -200);
}

// The number a note says a value is read as ("...; read as 301").
double readAs(const QString& note) { return note.section(QStringLiteral("; read as "), 1).toDouble(); }

// A network as its file brings it: values out of range in a net in use
// (named and read as their defaults on opening) and in nets nobody uses
// (kept as they stand). The window stores only what the user changes; a
// value a tick brings into use is named at OK in the words and with the
// default of the opening note, and each value once.
TEST_F(NetWindow, OnlyWhatTheUserChangesIsStoredAndEachDefaultIsNamedOnce) {
    ReDimNetwork(4, 10, 3);
    NetworkState& s = state();
    s.nets[1].name.set(QStringLiteral("Used"));
    s.nets[1].refractivity_N = 600;
    for (int u = 1; u <= 2; ++u) {
        s.membership(1, u) = kMemberBit;
        s.systemNumber(1, u) = 1;
    }
    s.nets[2].name.set(QStringLiteral("Spare"));
    s.nets[2].refractivity_N = 600;
    s.nets[2].timePercent = 150;
    s.nets[3].name.set(QStringLiteral("Blank"));
    s.nets[3].refractivity_N = std::numeric_limits<float>::quiet_NaN();
    s.nets[3].conductivity_Spm = -5;
    s.nets[4].name.set(QStringLiteral("Edge"));
    s.nets[4].refractivity_N = 249.99998f;
    NetworkFileSettings settings;
    QByteArray bytes;
    QString error;
    ASSERT_TRUE(EncodeNetworkFile(s, settings, bytes, error)) << error.toStdString();
    NetworkFileContent opened;
    ASSERT_TRUE(DecodeNetworkFile(bytes, dir.filePath(QStringLiteral("Club.net")), opened, error)) << error.toStdString();
    ASSERT_EQ(opened.changedValues.size(), 1) << opened.changedValues.join('\n').toStdString();
    const QString openingNote = opened.changedValues[0];
    EXPECT_TRUE(openingNote.endsWith(QStringLiteral("net 1 \"Used\": refractivity (N) 600 lies outside 250..400; read as 301")))
        << openingNote.toStdString();
    static_cast<NetworkTables&>(s) = opened.tables;
    EXPECT_EQ(s.nets[1].refractivity_N, float(readAs(openingNote)));
    const QByteArray asOpened = fileBytes();

    // Looking at every net, unit and page, then Escape: nothing is asked,
    // nothing changed.
    {
        testsupport::MessageCapture asked(MsgResult::No);
        frmNet& w = open();
        for (int page = 0; page < frmNet::kPages; ++page) {
            w.switchPage(page);
            for (int n = 1; n <= 4; ++n) {
                showNet(n);
                for (int u = 1; u <= 10; ++u) showUnit(u);
                if (page == frmNet::kParameters && n == 2) {
                    EXPECT_TRUE(red(w.Text7));
                }
                if (page == frmNet::kParameters && n == 3) {
                    EXPECT_TRUE(red(w.Text7) && red(w.Text8));
                }
            }
        }
        QTest::keyClick(&w, Qt::Key_Escape);
        EXPECT_TRUE(asked.messages().empty()) << asked.messages()[0].text.toStdString();
        window.reset();
    }
    EXPECT_EQ(fileBytes(), asOpened);

    // Looking at the unused nets, then OK: nothing named, NaN and -5 kept.
    {
        testsupport::MessageCapture said(MsgResult::Ok);
        frmNet& w = open();
        showNet(3);
        showNet(2);
        w.Command1->click();
        EXPECT_TRUE(said.messages().empty()) << said.messages()[0].text.toStdString();
        window.reset();
    }
    EXPECT_EQ(fileBytes(), asOpened);
    EXPECT_TRUE(std::isnan(s.nets[3].refractivity_N));
    EXPECT_EQ(s.nets[3].conductivity_Spm, -5.0f);

    // Typing is a change: the typed value alone is stored.
    {
        testsupport::MessageCapture said(MsgResult::Ok);
        frmNet& w = open();
        showNet(3);
        w.Text9->setText(QStringLiteral("20"));
        w.Command1->click();
        window.reset();
    }
    EXPECT_EQ(s.nets[3].permittivity, 20.0f);
    EXPECT_TRUE(std::isnan(s.nets[3].refractivity_N));
    EXPECT_EQ(s.nets[3].conductivity_Spm, -5.0f);

    // Units 1 and 2 ticked into the spare net bring its values into use:
    // OK names each once and reads it as the default the note gives.
    const auto tickIntoNet = [&](int net, std::initializer_list<int> units) {
        testsupport::MessageCapture said(MsgResult::Ok);
        frmNet& w = open();
        w.switchPage(frmNet::kMembership);
        showNet(net);
        for (int u : units) w.List2->item(u - 1)->setCheckState(Qt::Checked);
        w.Command1->click();
        window.reset();
        QStringList notes;
        for (const auto& m : said.messages()) notes << m.text.split(QRegularExpression(QStringLiteral("\r\n|\n")));
        return notes;
    };
    const QStringList notes = tickIntoNet(2, {1, 2});
    const auto noteOf = [&](const QString& what) {
        QStringList found;
        for (const QString& n : notes)
            if (n.contains(what)) found << n;
        return found;
    };
    const QStringList refractivity = noteOf(QStringLiteral("net 2 \"Spare\": refractivity (N) 600 lies outside 250..400; read as "));
    const QStringList time = noteOf(QStringLiteral("net 2 \"Spare\": time percentage 150 lies outside 0.001..99.999; read as "));
    ASSERT_EQ(refractivity.size(), 1) << notes.join('\n').toStdString();
    ASSERT_EQ(time.size(), 1) << notes.join('\n').toStdString();
    // The default is the one the opening note gives for the same value.
    EXPECT_EQ(readAs(refractivity[0]), readAs(openingNote));
    EXPECT_EQ(s.nets[2].refractivity_N, float(readAs(refractivity[0])));
    EXPECT_EQ(s.nets[2].timePercent, float(readAs(time[0])));
    EXPECT_EQ(s.membership(2, 1) & kMemberBit, kMemberBit);

    // Opened again and OK: nothing is named a second time.
    {
        testsupport::MessageCapture said(MsgResult::Ok);
        frmNet& w = open();
        showNet(2);
        w.Command1->click();
        EXPECT_TRUE(said.messages().empty()) << said.messages()[0].text.toStdString();
        window.reset();
    }

    // A value just outside its range never reads as its limit.
    const QStringList edge = tickIntoNet(4, {3});
    EXPECT_TRUE(edge.contains(QStringLiteral("net 4 \"Edge\": refractivity (N) 249.99998 lies outside 250..400; read as 301")))
        << edge.join('\n').toStdString();
}

// A value out of range shown wholly selected keeps its red: the selection
// does not paint over it.
TEST_F(NetWindow, AValueOutOfRangeStaysRedUnderTheSelection) {
    state().nets[2].refractivity_N = 600;
    frmNet& w = open();
    w.switchPage(frmNet::kParameters);
    w.show();
    showNet(2);
    const auto redPixels = [](QLineEdit* box) {
        box->setFocus();
        box->selectAll();
        const QImage image = box->grab().toImage();
        int count = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) {
                const QColor c = image.pixelColor(x, y);
                count += c.red() > 150 && c.green() < 90 && c.blue() < 90;
            }
        return count;
    };
    ASSERT_TRUE(red(w.Text7));
    EXPECT_GT(redPixels(w.Text7), 0);
    EXPECT_TRUE(w.Text7->hasSelectedText());
    // A value inside its range shows no red, selected or not.
    EXPECT_EQ(redPixels(w.Text8), 0);
}

// Under xvfb-run with VLT_SCREENSHOT_DIR set, a picture of every page.
TEST_F(NetWindow, Screenshots) {
    const QString folder = qEnvironmentVariable("VLT_SCREENSHOT_DIR");
    if (folder.isEmpty()) GTEST_SKIP() << "VLT_SCREENSHOT_DIR not set";
    frmNet& w = open();
    w.show();
    const char* names[] = {"parameters", "topology", "membership", "systems", "style"};
    for (int page = 0; page < frmNet::kPages; ++page) {
        w.switchPage(page);
        if (page == frmNet::kMembership) showUnit(5);
        if (page == frmNet::kTopology) showNet(2);
        QTest::qWait(50);
        EXPECT_TRUE(w.grab().save(QDir(folder).filePath(QStringLiteral("frmNet-%1.png").arg(QLatin1String(names[page])))));
    }
}

} // namespace

// The member panel of a member is enabled and written in the page's own text colour
// whatever pages were shown before, also after the panel showed a non-member (red and
// disabled) and the page was hidden meanwhile; a non-member stays red and disabled.
TEST_F(NetWindow, TheMemberPanelIsEnabledInThePagesColoursAfterAnyPageSwitch) {
    const std::vector<std::vector<int>> visits = {
        {frmNet::kParameters},
        {frmNet::kTopology, frmNet::kSystems, frmNet::kStyle},
        {frmNet::kStyle},
        {},
    };
    for (const std::vector<int>& between : visits) {
        SCOPED_TRACE(between.size());
        frmNet& w = open();
        w.Command4[frmNet::kMembership]->click();
        showNet(1);
        showUnit(8);   // not a member of net 1
        EXPECT_FALSE(w.Frame1->isEnabled());
        showUnit(2);   // a member
        for (const int page : between) w.Command4[std::size_t(page)]->click();
        w.Command4[frmNet::kMembership]->click();
        ASSERT_EQ(w.List2->currentRow(), 1);
        EXPECT_EQ(w.Frame1->title(), QStringLiteral("Member of VHF voice"));
        const QWidget* page = w.Frame1->parentWidget();
        ASSERT_TRUE(page->isEnabled());
        const std::vector<QWidget*> shown = {w.Frame1, w.Label10, w.Option5[0], w.Option5[1], w.Label20};
        for (QWidget* control : shown) {
            SCOPED_TRACE(control->metaObject()->className());
            EXPECT_TRUE(control->isEnabled());
            const QPalette::ColorRole role = control->foregroundRole();
            for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive})
                EXPECT_EQ(control->palette().color(group, role), page->palette().color(group, role));
            EXPECT_NE(control->palette().color(QPalette::Active, role), page->palette().color(QPalette::Disabled, role));
        }
        // The other way: a non-member shown after the same switches stays red and disabled.
        showUnit(8);
        for (const int p : between) w.Command4[std::size_t(p)]->click();
        w.Command4[frmNet::kMembership]->click();
        EXPECT_EQ(w.Frame1->title(), QStringLiteral("Not a member"));
        EXPECT_FALSE(w.Frame1->isEnabled());
        const QColor caption = w.Frame1->palette().color(QPalette::Active, w.Frame1->foregroundRole());
        EXPECT_GT(caption.red(), 150);
        EXPECT_LT(caption.green(), 60);
    }
}

// The member panel's caption as it is drawn, in each style the program may run under:
// black for a member, RGB(200, 0, 0) for "Not a member" while the panel is disabled (a
// disabled group box greys its title); the controls inside the disabled panel stay grey.
TEST_F(NetWindow, TheMemberCaptionIsDrawnInItsColours) {
    frmNet& w = open();
    w.switchPage(frmNet::kMembership);
    w.show();
    showNet(1);
    // The colour of the caption's text pixels: of all the pixels of the caption's area,
    // the one farthest from the panel's background (a glyph's stem, not its smoothed
    // edge); and how many pixels have it.
    const auto captionInk = [&w](QStyle* style) {
        QStyleOptionGroupBox option;
        option.initFrom(w.Frame1);
        option.text = w.Frame1->title();
        option.textAlignment = w.Frame1->alignment();
        option.subControls = QStyle::SC_GroupBoxFrame | QStyle::SC_GroupBoxLabel;
        option.lineWidth = 1;
        const QRect area = style->subControlRect(QStyle::CC_GroupBox, &option, QStyle::SC_GroupBoxLabel, w.Frame1);
        const QImage image = w.Frame1->grab().toImage();
        const QColor background = w.Frame1->palette().color(QPalette::Active, QPalette::Window);
        const auto distance = [&background](const QColor& c) {
            return std::abs(c.red() - background.red()) + std::abs(c.green() - background.green()) +
                   std::abs(c.blue() - background.blue());
        };
        QColor ink = background;
        for (int y = area.top(); y <= area.bottom(); ++y)
            for (int x = area.left(); x <= area.right(); ++x)
                if (distance(image.pixelColor(x, y)) > distance(ink)) ink = image.pixelColor(x, y);
        int pixels = 0;
        for (int y = area.top(); y <= area.bottom(); ++y)
            for (int x = area.left(); x <= area.right(); ++x) pixels += image.pixelColor(x, y) == ink;
        return std::pair(ink.toRgb(), pixels);
    };
    for (const QString& name : QStyleFactory::keys()) {
        SCOPED_TRACE(name.toStdString());
        std::unique_ptr<QStyle> style(QStyleFactory::create(name));
        ASSERT_TRUE(style);
        // The panel gives the style back before it goes, whatever ends the case.
        struct StyleBack {
            QWidget* panel;
            ~StyleBack() { panel->setStyle(nullptr); }
        } styleBack{w.Frame1};
        w.Frame1->setStyle(style.get());
        showUnit(8);   // not a member of net 1
        ASSERT_FALSE(w.Frame1->isEnabled());
        ASSERT_EQ(w.Frame1->title(), QStringLiteral("Not a member"));
        auto [ink, pixels] = captionInk(style.get());
        EXPECT_EQ(ink, QColor(200, 0, 0)) << qPrintable(ink.name());
        EXPECT_GE(pixels, 3);
        // Inside, the disabled look stays.
        EXPECT_EQ(w.Label10->palette().color(QPalette::Disabled, w.Label10->foregroundRole()),
                  w.Frame1->parentWidget()->palette().color(QPalette::Disabled, QPalette::WindowText));

        showUnit(2);   // a member
        ASSERT_TRUE(w.Frame1->isEnabled());
        ASSERT_EQ(w.Frame1->title(), QStringLiteral("Member of VHF voice"));
        std::tie(ink, pixels) = captionInk(style.get());
        EXPECT_EQ(ink, QColor(Qt::black)) << qPrintable(ink.name());
        EXPECT_GE(pixels, 3);
    }
}
