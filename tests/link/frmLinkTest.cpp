// The radio link window driven as a user would (offscreen, QTest), over a
// flat sea-level map with the computation library of the build: the nets it
// offers, the budget it shows, the edits it writes into the network tables,
// the steps and keys, Swap, Esc during a task, the cursor read-out, and what
// it does with bad input.
#include "LinkFixture.h"

#include "core/Language.h"
#include "core/ReadableText.h"
#include "core/NumberText.h"
#include "core/ProgramSettings.h"
#include "core/UserMessages.h"
#include "core/TaskControlForTests.h"
#include "link/LinkDetails.h"
#include "link/LinkLine.h"
#include "link/LinkProfileDrawing.h"
#include "link/LinkViewFrames.h"
#include "link/LinkWindowText.h"
#include "link/ObservationHooks.h"
#include "link/SignalStatistics.h"
#include "link/frmData.h"
#include "link/frmLink.h"
#include "link/frmSunit.h"
#include "live/AprsFrame.h"
#include "live/AprsStations.h"
#include "live/ChannelLog.h"
#include "live/LivePositions.h"
#include "live/LiveSources.h"
#include "live/PositionDatagram.h"
#include "live/frmAPRS.h"
#include "network/NetworkRevision.h"
#include "network/UnitQueries.h"
#include "network/frmNet.h"
#include "network/frmUnit.h"
#include "network/frmUnitEx.h"
#include "terrain/MapState.h"
#include "pictures/PictureWindows.h"
#include "pictures/frmPic.h"
#include "tests/support/LoopbackPorts.h"
#include "tests/support/TestSupport.h"
#include "terrain/RawCellReaders.h"

#include <QApplication>
#include <QAction>
#include <QComboBox>
#include <QCheckBox>
#include <QDialog>
#include <QRadioButton>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <QUdpSocket>
#include <QFile>
#include <QHostAddress>
#include <QTime>

#include <algorithm>
#include <cmath>
#include <functional>

using namespace linktest;
using radiolink::LinkPair;

namespace {

const QString kMicrovolt = QStringLiteral("\u00B5V");

// Systems of the test network.
constexpr int kBase = 1;        // 1000 W, 3 dBi, 3 dB of cable, 12 m
constexpr int kHandheld = 2;    // 10 W, 2 dBi, 0.5 dB, 2 m
constexpr int kAmplifier = 3;   // 1500 W, 30 m

class RadioLinkWindow : public LinkTest {
protected:
    // A way the link of "Hill" (unit 3) and "Tower" (unit 5) loses its
    // ground at an end, and the reason the window gives.
    struct EndWithoutGround {
        const char* name;
        std::function<void()> change;
        const char* said;
    };
    static void voidAroundHill() {
        for (int c = 26; c <= 27; ++c)
            for (int r = 21; r <= 22; ++r)
                terrain::state().elevationGrid.raw(terrain::RawCellReaders::Key())(c, r) = -32768;
    }
    static std::vector<EndWithoutGround> endsWithoutGround() {
        return {{"TxOnAVoid", voidAroundHill, "Tx \"Hill\": the map has no data there"},
                {"RxOffTheMap", [] { placeUnit(5, 30.0, 7.2); }, "Rx \"Tower\": off the map"}};
    }
    // A link the window refuses, with its reason as the profile and its
    // views, an observation view and a flight give it: each end without
    // ground, and both units at one place (no path, no direction).
    struct RefusedLink {
        const char* name;
        std::function<void()> change;
        QString profile, view, flight;
    };
    static std::vector<RefusedLink> refusedLinks() {
        std::vector<RefusedLink> links;
        for (const EndWithoutGround& c : endsWithoutGround()) {
            const QString said = QLatin1String(c.said);
            links.push_back({c.name, c.change, QStringLiteral("No profile of this link, for want of ground at an end:\n") + said,
                             QStringLiteral("No view along this link, for want of ground at an end:\n") + said,
                             QStringLiteral("No flight along this link, for want of ground at an end:\n") + said});
        }
        links.push_back({"BothAtOnePlace", [] { placeOnExactMap(5, 26, 21); },
                         QStringLiteral("No profile of this link: its two units stand at the same place."),
                         QStringLiteral("No view along this link: its two units stand at the same place."),
                         QStringLiteral("No flight along this link: its two units stand at the same place.")});
        return links;
    }
    static QString oneLine(QString text) { return text.replace(QLatin1Char('\n'), QLatin1Char(' ')); }
    static int rowsOf(const QString& text) { return int(text.count(QLatin1Char('\n'))) + 1; }
    static void nameHillAndTower() {
        network::state().units[3].name.set(QStringLiteral("Hill"));
        network::state().units[5].name.set(QStringLiteral("Tower"));
    }
    // Both back on ground at sea level, 9 columns apart.
    void placeHillAndTowerOnGround() {
        makeExactMap(101, 101, 100.0, [](int, int) { return 0; });
        placeOnExactMap(3, 26, 21);
        placeOnExactMap(5, 35, 21);
    }

    // Every message the window shows is answered and kept.
    testsupport::MessageCapture messages;
    int linkLinesShown = 0;
    int linkLinesHidden = 0;

    void SetUp() override {
        LinkTest::SetUp();
        QApplication::setQuitOnLastWindowClosed(false);
        programSettings() = ProgramSettings{};
        radiolink::linkWindowState() = radiolink::LinkWindowState{};
        radiolink::linkLineHooks().showLinkLine = [this](std::int16_t, std::int16_t, QRgb) { ++linkLinesShown; };
        radiolink::linkLineHooks().hideLinkLine = [this] { ++linkLinesHidden; };

        // Sea level everywhere; units 3 and 5 about 10 km apart.
        makeExactMap(101, 101, 100.0, [](int, int) { return 0; });
        for (int u = 1; u <= 5; ++u) placeOnExactMap(u, 20 + 3 * (u - 1), 20 + (u % 2));
        placeOnExactMap(5, 35, 21);   // 9 columns east of unit 3: 11 km

        network::NetworkState& s = network::state();
        const char* const netNames[] = {"North", "South", "East"};
        for (int k = 1; k <= 3; ++k) s.nets[k].name.set(QString::fromLatin1(netNames[k - 1]));
        s.nets[1].minFrequency_MHz = s.nets[1].maxFrequency_MHz = 1000;
        s.nets[2].minFrequency_MHz = 440;
        s.nets[2].maxFrequency_MHz = 450;
        s.nets[2].topology = network::kStarNet;

        setSystem(kBase, "Base", 1000, 3, 3, 12);
        setSystem(kHandheld, "Handheld", 10, 2, 0.5f, 2);
        setSystem(kAmplifier, "Amplifier", 1500, 3, 3, 30);

        join(1, 3, 0, kBase);
        join(1, 5, 1, kHandheld);
        join(2, 3, 0, kBase);
        join(2, 5, 1, kHandheld);
        join(3, 4, 0, kBase);
        s.NetworkModified = false;
    }

    void TearDown() override {
        if (frmLink* w = frmLink::current()) {
            SetTaskCodeForTests(0);
            w->close();
        }
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        radiolink::linkLineHooks() = {};
        LinkTest::TearDown();
    }

    static void setSystem(int k, const char* name, float power_W, float gain_dBi, float loss_dB, float height_m) {
        network::SystemRecord& r = network::state().systems[k];
        r.name.set(QString::fromLatin1(name));
        r.txPower_W = power_W;
        r.antennaGain_dBi = gain_dBi;
        r.lineLoss_dB = loss_dB;
        r.antennaHeight_m = height_m;
        r.rxThreshold_dBm = -107;
    }

    frmLink& open(LinkPair pair) {
        link().linkPair = pair;
        ShowRadioLinkWindow(nullptr);
        frmLink* w = frmLink::current();
        EXPECT_NE(w, nullptr);
        return *w;
    }

    static QString label(frmLink& w, int index) { return w.Label5.at(index)->text(); }
    static float storedOverride(int net, int unit) { return network::state().antennaHeight_m(net, unit); }
    static int intervals() { return link().pathProfile.intervals(); }
    static int cursorPoint() { return radiolink::linkWindowState().CursorPoint; }
};

TEST_F(RadioLinkWindow, OpensOnTheLinkPairsNetAndComputesItOnce) {
    frmLink& w = open({3, 5, 2});
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Radio Link"));
    EXPECT_EQ(w.Combo1[0]->currentIndex(), 2);
    EXPECT_EQ(w.Combo1[1]->currentIndex(), 4);
    ASSERT_EQ(w.Combo2->count(), 2);
    EXPECT_EQ(w.Combo2->itemText(0), QStringLiteral("North"));
    EXPECT_EQ(w.Combo2->currentText(), QStringLiteral("South"));
    EXPECT_EQ(w.NetChoices[std::size_t(w.Combo2->currentIndex())], 2);
    EXPECT_EQ(linkLinesShown, 1);
    EXPECT_EQ(link().linkPair.Net, 2);
    EXPECT_EQ(w.Text2[0]->text(), QStringLiteral("440"));
    EXPECT_EQ(w.Text2[1]->text(), QStringLiteral("450"));
    // The cursor starts at the receiver, with the read-out shown.
    ASSERT_GT(intervals(), 2);
    EXPECT_EQ(cursorPoint(), intervals());
    EXPECT_TRUE(w.Line1.Visible());
    EXPECT_TRUE(w.Picture3->isVisible());
    // Star net: the transmitter is the master, the receiver a slave.
    EXPECT_EQ(label(w, 0), QStringLiteral("Master"));
    EXPECT_EQ(label(w, 10), QStringLiteral("Slave"));
}

TEST_F(RadioLinkWindow, AnUnsharedNetOfTheLinkPairGivesTheFirstCommonNet) {
    frmLink& w = open({3, 5, 3});
    EXPECT_EQ(w.Combo2->currentText(), QStringLiteral("North"));
    EXPECT_EQ(link().linkPair.Net, 1);
    EXPECT_EQ(w.Text2[0]->text(), QStringLiteral("1000"));
}

TEST_F(RadioLinkWindow, TheBudgetOfBothEnds) {
    frmLink& w = open({3, 5, 1});
    EXPECT_EQ(w.Combo3[0]->currentText(), QStringLiteral("Base"));
    EXPECT_EQ(w.Combo3[1]->currentText(), QStringLiteral("Handheld"));
    EXPECT_EQ(w.Text1[0]->text(), QStringLiteral("12"));
    EXPECT_EQ(w.Text1[1]->text(), QStringLiteral("2"));
    EXPECT_EQ(label(w, 0), QStringLiteral("Command"));
    EXPECT_EQ(label(w, 10), QStringLiteral("Subordinate"));
    EXPECT_EQ(label(w, 2), QStringLiteral("1000 W"));
    EXPECT_EQ(label(w, 3), QStringLiteral("60 dBm"));
    EXPECT_EQ(label(w, 4), QStringLiteral("3 dB"));
    // 1000 W, 3 dBi toward the receiver (isotropic pattern), 3 dB of cable.
    EXPECT_EQ(label(w, 7), QStringLiteral("EIRP=1 kW"));
    EXPECT_EQ(label(w, 8), QStringLiteral("ERP=0.61 kW"));
    EXPECT_EQ(label(w, 15), QStringLiteral("0.5 dB"));
    EXPECT_EQ(label(w, 16), QStringLiteral("1") + kMicrovolt);
    EXPECT_EQ(label(w, 17), QStringLiteral("-107 dBm"));
    // -107 dBm + 0.5 dB - 2 dBi + 77.21 + 20 log10(1000 MHz).
    EXPECT_NEAR(w.RequiredEField, 28.71, 1e-4);
    EXPECT_EQ(label(w, 12), QStringLiteral("28.71 dB") + kMicrovolt + QStringLiteral("/m"));
    // The read-out at the receiver fills the antenna gains toward it.
    EXPECT_EQ(label(w, 5), QStringLiteral("3 dBi"));
    EXPECT_EQ(label(w, 13), QStringLiteral("2 dBi"));
    EXPECT_TRUE(w.Label1[1]->text().startsWith(QLatin1Char('S')));

    network::state().systems[kBase].txPower_W = 1500;
    w.menu2_Click(1);
    EXPECT_EQ(label(w, 2), QStringLiteral("1.5 kW"));
}

// The networks window edits the network while the link window stays open:
// once it closes, the link window shows the network as it now is, and a
// modal window that changed nothing computes nothing again.
TEST_F(RadioLinkWindow, WhatAModalWindowEditsShowsInTheLinkOnceItCloses) {
    frmLink& w = open({3, 5, 1});
    ASSERT_EQ(label(w, 2), QStringLiteral("1000 W"));

    // The real networks window: the base system's power typed, then OK.
    QTimer::singleShot(0, [] {
        auto* net = qobject_cast<frmNet*>(QApplication::activeModalWidget());
        ASSERT_NE(net, nullptr);
        net->switchPage(frmNet::kSystems);
        net->List5->setCurrentRow(kBase - 1);
        net->Text12->setText(QStringLiteral("1500"));
        net->Command1->click();
    });
    ShowNetworksWindow(&w);
    EXPECT_TRUE(QTest::qWaitFor([&w] { return label(w, 2) == QStringLiteral("1.5 kW"); }, 10000)) << label(w, 2).toStdString();
    EXPECT_EQ(label(w, 7), QStringLiteral("EIRP=1.5 kW"));

    // Any modal window: what it changed is listed and computed, in the view
    // that was shown.
    const struct {
        const char* name;
        std::function<void()> edit;
        std::function<void()> check;
    } cases[] = {
        {"a unit renamed", [] { network::state().units[5].name.set(QStringLiteral("Mast")); },
         [&w] { EXPECT_EQ(w.Combo1[1]->currentText(), QStringLiteral("Mast")); }},
        {"a net renamed", [] { network::state().nets[1].name.set(QStringLiteral("Northern")); },
         [&w] { EXPECT_EQ(w.Combo2->currentText(), QStringLiteral("Northern")); }},
        {"a system renamed", [] { network::state().systems[kHandheld].name.set(QStringLiteral("Portable")); },
         [&w] { EXPECT_EQ(w.Combo3[1]->currentText(), QStringLiteral("Portable")); }},
        {"the receiver's cable", [] { network::state().systems[kHandheld].lineLoss_dB = 4; },
         [&w] { EXPECT_EQ(label(w, 15), QStringLiteral("4 dB")); }},
    };
    w.menu2_Click(frmLink::kDetailsView);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const int computed = linkLinesShown;
        QDialog editor(&w);
        QTimer::singleShot(0, &editor, [&] {
            // The tables alone tell the window: no call of the editor's own.
            c.edit();
            editor.accept();
        });
        editor.exec();
        EXPECT_TRUE(QTest::qWaitFor([&] { return linkLinesShown > computed; }, 10000));
        c.check();
        EXPECT_TRUE(w.menu2.at(frmLink::kDetailsView)->isChecked());
    }

    const int computed = linkLinesShown;
    QDialog nothing(&w);
    QTimer::singleShot(0, &nothing, &QDialog::accept);
    nothing.exec();
    QTest::qWait(100);
    EXPECT_EQ(linkLinesShown, computed);
}

namespace {

// Every figure, text and picture the window shows of its link.
struct WindowFigures {
    QStringList texts;              // labels, boxes, lists, tips, detail lines, read-out cells, the reason
    std::vector<QImage> pictures;   // the profile picture, the read-out box, both S-meters
    bool operator==(const WindowFigures&) const = default;
};

WindowFigures figuresOf(const frmLink& w) {
    WindowFigures f;
    for (const auto& [index, label] : w.Label5) f.texts << QStringLiteral("Label5(%1) %2").arg(index).arg(label->text());
    for (std::size_t i = 0; i < 2; ++i) {
        f.texts << w.Label1[i]->text() << w.Label1[i]->toolTip() << w.Picture2[i]->toolTip() << w.Text1[i]->text()
                << w.Text2[i]->text() << w.Combo1[i]->currentText() << w.Combo3[i]->currentText();
        f.pictures.push_back(w.Picture2[i]->image());
    }
    f.texts << w.Combo2->currentText() << w.NoProfileReason;
    for (const QString& line : radiolink::state().linkDetailLines) f.texts << line;
    for (const auto& row : w.readoutLines)
        for (const QStringList& cell : row) f.texts << cell.join(QLatin1Char('|'));
    f.pictures.push_back(w.Picture1->image());
    f.pictures.push_back(w.Picture3->isVisible() ? w.Picture3->image() : QImage());
    return f;
}

// Where two sets of figures part: the first text or picture that differs.
std::string whereTheyDiffer(const WindowFigures& a, const WindowFigures& b) {
    for (qsizetype i = 0; i < std::min(a.texts.size(), b.texts.size()); ++i)
        if (a.texts[i] != b.texts[i])
            return "text " + std::to_string(i) + ": \"" + a.texts[i].toStdString() + "\" / \"" +
                   b.texts[i].toStdString() + "\"";
    if (a.texts.size() != b.texts.size()) return "the number of texts";
    for (std::size_t i = 0; i < std::min(a.pictures.size(), b.pictures.size()); ++i)
        if (!(a.pictures[i] == b.pictures[i])) return "picture " + std::to_string(i);
    return a == b ? "nothing" : "the number of pictures";
}

} // namespace

// Whatever the window's figures hang on, changed in the real dialog that
// changes it and confirmed with OK while the window stays open: the Style
// page (the two-ray mode, its interference form, the link-colour
// thresholds), the data options (elevations straight from the files, the
// number of profile points, land cover) and the S-meter scale. The window
// follows in the view it showed (Profile, Range): every text and picture
// equals that of a window opened afresh on the link in that view.
TEST_F(RadioLinkWindow, EveryChangeConfirmedWithOkShowsAsInAFreshlyOpenedWindow) {
    constexpr int kProfileShown = 1, kRangeShown = 2;
    // Runs `inside` on the modal window `open` opens, once it is up.
    const auto onModal = [](const std::function<void(QWidget*)>& inside, const std::function<void()>& open) {
        QTimer::singleShot(0, [inside] {
            QWidget* modal = QApplication::activeModalWidget();
            ASSERT_NE(modal, nullptr);
            inside(modal);
        });
        open();
    };
    const auto stylePage = [onModal](std::function<void(frmNet*)> setUp) {
        return [onModal, setUp](frmLink& w) {
            onModal(
                [setUp](QWidget* modal) {
                    auto* net = qobject_cast<frmNet*>(modal);
                    ASSERT_NE(net, nullptr);
                    net->switchPage(frmNet::kStyle);
                    setUp(net);
                    net->Command1->click();
                },
                [&w] { ShowNetworksWindow(&w); });
        };
    };
    const auto dataOptions = [onModal](std::function<void(radiolink::frmData*)> setUp) {
        return [onModal, setUp](frmLink& w) {
            onModal(
                [setUp](QWidget* modal) {
                    auto* data = qobject_cast<radiolink::frmData*>(modal);
                    ASSERT_NE(data, nullptr);
                    setUp(data);
                    data->Command1->click();
                },
                [&w] { radiolink::ShowDataOptions(&w); });
        };
    };
    const auto interference = [] { network::state().style.propagationMode = 1; };
    const auto fromFiles = [] { terrain::state().SRTMuse = 1; };
    const struct {
        const char* name;
        std::function<void()> before;   // the state the window opens on
        std::function<void(frmLink&)> change;
        int changes;   // the views in which the figures must change
    } cases[] = {
        {"two rays with interference", [] {}, stylePage([](frmNet* n) { n->Option6[1]->click(); }), kProfileShown},
        {"two rays back to normal", interference, stylePage([](frmNet* n) { n->Option6[0]->click(); }), kProfileShown},
        {"no two rays", [] {}, stylePage([](frmNet* n) { n->Check5->click(); }), kProfileShown},
        {"two rays again", [] { network::state().style.propagationMode = 2; },
         stylePage([](frmNet* n) { n->Check5->click(); }), kProfileShown},
        {"link-colour thresholds", [] {},
         stylePage([](frmNet* n) {
             n->Text18[1]->setText(QStringLiteral("20"));
             n->Text18[2]->setText(QStringLiteral("40"));
         }),
         kRangeShown},
        {"thresholds the link crosses", [] {},
         stylePage([](frmNet* n) {
             n->Text18[1]->setText(QStringLiteral("45"));
             n->Text18[2]->setText(QStringLiteral("49"));
         }),
         kRangeShown},
        {"elevations straight from the files", [] {}, dataOptions([](radiolink::frmData* d) { d->Option1[1]->click(); }),
         kProfileShown | kRangeShown},
        // 69 cells: 69 intervals, then the 50 records' 49.
        {"fewer profile points", [] { placeOnExactMap(5, 95, 21); },
         dataOptions([](radiolink::frmData* d) { d->Text3->setText(QStringLiteral("50")); }), kProfileShown | kRangeShown},
        {"elevations from the map again", fromFiles, dataOptions([](radiolink::frmData* d) { d->Option1[0]->click(); }),
         kProfileShown | kRangeShown},
        {"land cover", [] {}, dataOptions([](radiolink::frmData* d) { d->Check2->click(); }), 0},
        // Map properties > Extract, or a map opened: the grids replaced
        // under the open window, here by a ridge between the units.
        {"a new map", [] {},
         [this](frmLink& w) {
             QDialog extraction(&w);
             QTimer::singleShot(0, &extraction, [this, &extraction] {
                 makeExactMap(101, 101, 100.0, [](int column, int) { return column == 30 ? 400 : 0; });
                 extraction.accept();
             });
             extraction.exec();
         },
         kProfileShown | kRangeShown},
        {"the S-meter scale", [] {},
         [onModal](frmLink& w) {
             frmSunit scale(&w);
             onModal(
                 [&scale](QWidget*) {
                     scale.Option2[1]->click();   // the absolute IARU scale
                     scale.Command1->click();
                 },
                 [&scale] { scale.exec(); });
         },
         kProfileShown},
    };
    const network::NetworkStyle style = network::state().style;
    const terrain::MapState map = terrain::state();
    const std::int32_t profilePoints = radiolink::state().MaxPflPts;
    const ProgramSettings settings = programSettings();
    for (const auto& c : cases) {
        for (const int view : {frmLink::kProfileView, frmLink::kRangeView}) {
            SCOPED_TRACE(std::string(c.name) + (view == frmLink::kRangeView ? ", Range" : ", Profile"));
            network::state().style = style;
            placeOnExactMap(5, 35, 21);
            terrain::state() = map;
            radiolink::state().MaxPflPts = profilePoints;
            programSettings() = settings;
            c.before();
            frmLink* w = &open({3, 5, 1});
            if (view != frmLink::kProfileView) w->menu2_Click(view);
            const WindowFigures before = figuresOf(*w);
            const int computed = linkLinesShown;
            c.change(*w);
            ASSERT_EQ(frmLink::current(), w) << "the window stays open";
            ASSERT_TRUE(QTest::qWaitFor([&] { return linkLinesShown > computed; }, 10000)) << "the window follows";
            QTest::qWait(0);
            EXPECT_TRUE(w->menu2.at(view)->isChecked()) << "in the view it showed";
            const WindowFigures followed = figuresOf(*w);
            if (c.changes & (view == frmLink::kRangeView ? kRangeShown : kProfileShown))
                EXPECT_FALSE(followed == before) << "the change shows";
            w->close();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

            frmLink* fresh = &open({3, 5, 1});
            if (view != frmLink::kProfileView) fresh->menu2_Click(view);
            const WindowFigures opened = figuresOf(*fresh);
            EXPECT_TRUE(followed == opened) << whereTheyDiffer(followed, opened);
            fresh->close();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
    }
    EXPECT_TRUE(messages.messages().empty());
}

TEST_F(RadioLinkWindow, TypedHeightsGoIntoTheTablesAndUndoBringsThemBack) {
    frmLink& w = open({3, 5, 1});
    EXPECT_FALSE(w.Command1[0]->isEnabled());

    w.Text1[0]->setText(QStringLiteral("12.0004"));   // the system's 12 m to 3 decimals
    EXPECT_EQ(storedOverride(1, 3), 0.0f);
    EXPECT_FALSE(network::state().NetworkModified);

    w.Text1[0]->setText(QStringLiteral("12.01"));
    EXPECT_EQ(storedOverride(1, 3), 12.01f);
    EXPECT_TRUE(network::state().NetworkModified);
    EXPECT_FLOAT_EQ(float(link().propagationRecord.txHeight_m), 12.01f);   // computed again at once
    EXPECT_TRUE(w.Command1[0]->isEnabled());

    QTest::mouseClick(w.Command1[0], Qt::LeftButton);
    EXPECT_EQ(w.Text1[0]->text(), QStringLiteral("12"));
    EXPECT_EQ(storedOverride(1, 3), 0.0f);
    EXPECT_FALSE(w.Command1[0]->isEnabled());
}

// Typing faster than the window computes: each key arrives while the
// refresh the previous key started is still running (its read-out and the
// link line on the maps serve the window system's events), as a fast typist
// or a paste does. The last text in the box is what the network holds, what
// the link is computed for and what the library gives for that profile.
struct FastTypingCase {
    const char* name;
    LinkPair pair;
    bool height;   // else the maximum frequency
    const char* typed;
    double txHeight_m, rxHeight_m, frequency_MHz;
};

TEST_F(RadioLinkWindow, KeysTypedWhileTheLinkIsComputedAreNeverLost) {
    const FastTypingCase cases[] = {
        {"transmitter height", {3, 5, 1}, true, "60", 60, 2, 1000},
        {"maximum frequency", {3, 5, 2}, false, "470", 12, 2, 455},
    };
    for (const FastTypingCase& c : cases) {
        SCOPED_TRACE(c.name);
        network::state().antennaHeight_m(1, 3) = 0;
        network::state().nets[2].maxFrequency_MHz = 450;
        frmLink& w = open(c.pair);
        QLineEdit* box = c.height ? w.Text1[0] : w.Text2[1];
        box->setFocus();
        box->selectAll();

        // The first key is posted here; every refresh posts the next one,
        // which its read-out then delivers.
        QString keys = QString::fromLatin1(c.typed);
        auto postNextKey = [box, &keys] {
            if (keys.isEmpty()) return;
            const QString ch = keys.left(1);
            keys.remove(0, 1);
            const int key = ch[0].unicode();   // Qt::Key_0 .. Key_9 are the digits' codes
            QCoreApplication::postEvent(box, new QKeyEvent(QEvent::KeyPress, key, Qt::NoModifier, ch));
            QCoreApplication::postEvent(box, new QKeyEvent(QEvent::KeyRelease, key, Qt::NoModifier, ch));
        };
        int refreshes = 0;
        radiolink::linkLineHooks().showLinkLine = [&](std::int16_t, std::int16_t, QRgb) {
            ++refreshes;
            postNextKey();
        };
        postNextKey();
        for (int round = 0; round < 10 && !(keys.isEmpty() && refreshes > 0); ++round)
            QCoreApplication::processEvents();
        QCoreApplication::processEvents();
        radiolink::linkLineHooks().showLinkLine = {};
        ASSERT_TRUE(keys.isEmpty());
        EXPECT_EQ(box->text(), QString::fromLatin1(c.typed));

        // The tables.
        EXPECT_FLOAT_EQ(network::UnitAntennaHeight(c.pair.Net, 3), float(c.txHeight_m));
        EXPECT_FLOAT_EQ(network::UnitAntennaHeight(c.pair.Net, 5), float(c.rxHeight_m));
        if (!c.height) {
            EXPECT_FLOAT_EQ(network::state().nets[2].maxFrequency_MHz, 470);
        }

        // The link computed for them, and its budget.
        const PropagationRecord& computed = link().propagationRecord;
        EXPECT_FLOAT_EQ(float(computed.txHeight_m), float(c.txHeight_m));
        EXPECT_FLOAT_EQ(float(computed.rxHeight_m), float(c.rxHeight_m));
        EXPECT_DOUBLE_EQ(computed.frequency_MHz, c.frequency_MHz);
        // -107 dBm + 0.5 dB - 2 dBi + 77.21 + 20 log10(f).
        EXPECT_NEAR(w.RequiredEField, -107 + 0.5 - 2 + 77.21 + 20 * std::log10(c.frequency_MHz), 1e-4);

        // The library called directly on the same profile with the typed values.
        radiolink::PathProfile profile = link().pathProfile;
        PropagationRecord direct = NetRecord(c.frequency_MHz, c.txHeight_m);
        direct.rxHeight_m = c.rxHeight_m;
        ASSERT_TRUE(CallLRnew(profile, direct));
        EXPECT_NEAR(computed.totalLoss_dB, direct.totalLoss_dB, 1e-9);
        const int n = intervals();
        EXPECT_NEAR(link().pathProfile.pathLoss_dB(n), profile.pathLoss_dB(n), 1e-9);
        EXPECT_TRUE(link().linkDetailLines[3].contains(QStringLiteral("Total propagation loss is ") +
                                                       FormatNumber(direct.totalLoss_dB, QStringLiteral("0.0 dB"))))
            << link().linkDetailLines[3].toStdString();
        w.close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

TEST_F(RadioLinkWindow, HalfMetreButtons) {
    frmLink& w = open({3, 5, 1});
    const struct {
        const char* from;
        bool up;
        const char* to;
    } cases[] = {
        {"10.2", true, "10.5"}, {"10.2", false, "9.5"}, {"10.25", true, "11"},
        {"10.25", false, "10"}, {"99999", true, "99999"}, {"0.5", false, "0.5"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.from << (c.up ? " +" : " -"));
        w.Text1[1]->setText(QString::fromLatin1(c.from));
        QTest::mouseClick(c.up ? w.Command4[1] : w.Command3[1], Qt::LeftButton);
        EXPECT_EQ(w.Text1[1]->text(), QString::fromLatin1(c.to));
        EXPECT_FLOAT_EQ(network::UnitAntennaHeight(1, 5), QString::fromLatin1(c.to).toFloat());
    }
}

TEST_F(RadioLinkWindow, PageUpAndPageDownStepTheActiveHeight) {
    frmLink& w = open({3, 5, 1});
    const struct {
        int side;
        const char* from;
        Qt::KeyboardModifiers modifiers;
        Qt::Key key;
        const char* to;
    } cases[] = {
        {0, "123", Qt::ControlModifier, Qt::Key_PageUp, "130"},
        {1, "2.03", Qt::ShiftModifier, Qt::Key_PageDown, "1.9"},
        {0, "7.6", Qt::NoModifier, Qt::Key_PageUp, "9"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.from);
        QLineEdit* box = w.Text1[std::size_t(c.side)];
        box->setFocus();
        box->setText(QString::fromLatin1(c.from));
        QTest::keyClick(box, c.key, c.modifiers);
        EXPECT_EQ(box->text(), QString::fromLatin1(c.to));
        EXPECT_EQ(radiolink::linkWindowState().ActiveSide, c.side);
        EXPECT_FLOAT_EQ(network::UnitAntennaHeight(1, c.side == 0 ? 3 : 5), QString::fromLatin1(c.to).toFloat());
    }
    // From the profile the keys step the end made active last; Ctrl+T
    // makes the other end active.
    w.Picture1->setFocus();
    QTest::keyClick(w.Picture1, Qt::Key_T, Qt::ControlModifier);
    EXPECT_EQ(radiolink::linkWindowState().ActiveSide, 1);
    const QString before = w.Text1[1]->text();
    QTest::keyClick(w.Picture1, Qt::Key_PageUp);
    EXPECT_NE(w.Text1[1]->text(), before);
    EXPECT_EQ(w.Text1[0]->text(), QStringLiteral("9"));
}

TEST_F(RadioLinkWindow, ChoosingAnotherNetComputesTheLinkInIt) {
    frmLink& w = open({3, 5, 1});
    const int drawnBefore = linkLinesShown;
    w.Combo2->setFocus();
    QTest::keyClick(w.Combo2, Qt::Key_Down);
    EXPECT_EQ(w.Combo2->currentText(), QStringLiteral("South"));
    EXPECT_EQ(link().linkPair.Net, 2);
    EXPECT_EQ(linkLinesShown, drawnBefore + 1);
    EXPECT_DOUBLE_EQ(link().propagationRecord.frequency_MHz, 445);
    EXPECT_EQ(w.Text2[0]->text(), QStringLiteral("440"));

    // Its frequency range, edited, goes into the net.
    network::state().NetworkModified = false;
    w.Text2[1]->setText(QStringLiteral("460"));
    EXPECT_EQ(network::state().nets[2].maxFrequency_MHz, 460.0f);
    EXPECT_DOUBLE_EQ(link().propagationRecord.frequency_MHz, 450);
    EXPECT_TRUE(network::state().NetworkModified);
}

TEST_F(RadioLinkWindow, SwapComputesTheLinkTheOtherWay) {
    frmLink& w = open({3, 5, 1});
    const double forward_deg = link().linkSummary.ForwardAzimuth;
    w.menu[3]->trigger();
    EXPECT_EQ(w.TxUnit, 5);
    EXPECT_EQ(w.RxUnit, 3);
    EXPECT_EQ(w.Combo1[0]->currentIndex(), 4);
    EXPECT_EQ(w.Combo1[1]->currentIndex(), 2);
    EXPECT_EQ(link().linkPair.CentreUnit, 5);
    EXPECT_EQ(link().linkPair.MobileUnit, 3);
    EXPECT_EQ(link().linkPair.Net, 1);
    EXPECT_EQ(label(w, 0), QStringLiteral("Subordinate"));
    EXPECT_EQ(label(w, 10), QStringLiteral("Command"));
    EXPECT_EQ(w.Combo3[0]->currentText(), QStringLiteral("Handheld"));
    EXPECT_EQ(w.Text1[0]->text(), QStringLiteral("2"));
    EXPECT_EQ(w.Text1[1]->text(), QStringLiteral("12"));
    EXPECT_EQ(label(w, 2), QStringLiteral("10 W"));
    EXPECT_NEAR(link().linkSummary.ForwardAzimuth, std::fmod(forward_deg + 180, 360), 0.5);
}

TEST_F(RadioLinkWindow, EscStopsARunningTaskAndOtherwiseCloses) {
    frmLink& w = open({3, 5, 1});
    SetTaskCodeForTests(Task::ComputeCoverage);
    QTest::keyClick(w.Picture1, Qt::Key_Escape);
    EXPECT_FALSE(TaskGoesOn());
    EXPECT_EQ(frmLink::current(), &w);
    EXPECT_TRUE(w.isVisible());

    SetTaskCodeForTests(Task::ComputeCoverage);   // the close box, too, only stops the task
    EXPECT_FALSE(w.close());
    EXPECT_FALSE(TaskGoesOn());
    EXPECT_EQ(frmLink::current(), &w);

    const int hiddenBefore = linkLinesHidden;
    QTest::keyClick(w.Picture1, Qt::Key_Escape);
    EXPECT_EQ(frmLink::current(), nullptr);
    EXPECT_EQ(linkLinesHidden, hiddenBefore + 1);   // the link leaves the maps
    EXPECT_FALSE(ReadSetting(QStringLiteral("LinkLeft"), QString()).isEmpty());
    EXPECT_FALSE(ReadSetting(QStringLiteral("LinkTop"), QString()).isEmpty());
}

TEST_F(RadioLinkWindow, ALongTaskLeavesOnlyStop) {
    frmLink& w = open({3, 5, 1});
    EXPECT_FALSE(w.menu[4]->isVisible());
    BeginTask(Task::ComputeCoverage);
    for (int m = 1; m <= 3; ++m) EXPECT_FALSE(w.menu[std::size_t(m)]->isEnabled()) << m;
    EXPECT_TRUE(w.menu[4]->isVisible());
    w.menu[4]->trigger();
    EXPECT_FALSE(TaskGoesOn());
    EndTask();
    for (int m = 1; m <= 3; ++m) EXPECT_TRUE(w.menu[std::size_t(m)]->isEnabled()) << m;
    EXPECT_FALSE(w.menu[4]->isVisible());
}

TEST_F(RadioLinkWindow, TheWindowStaysOnTheScreen) {
    WriteSetting(QStringLiteral("LinkLeft"), QStringLiteral("99999999"));
    WriteSetting(QStringLiteral("LinkTop"), QStringLiteral("-5000"));
    frmLink& w = open({3, 5, 1});
    // As far right as the window still fits (at the left edge when it is
    // wider than the screen), and at the top.
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    EXPECT_EQ(w.x(), screen.left() + std::max(0, screen.width() - w.frameGeometry().width()));
    EXPECT_EQ(w.y(), screen.top());
}

TEST_F(RadioLinkWindow, TheReadoutFollowsTheMouseAndTheArrows) {
    frmLink& w = open({3, 5, 1});
    const int n = intervals();
    ASSERT_GT(n, 4);
    const int middle = n / 2;
    const int x_px = int(std::lround(radiolink::ProfileDistToX(float(middle))));
    QTest::mouseClick(w.Picture1, Qt::LeftButton, {}, QPoint(x_px, 100));
    EXPECT_EQ(cursorPoint(), middle);
    EXPECT_NEAR(w.Line1.X1(), x_px, 1.0);
    EXPECT_EQ(w.Line1.Y2(), w.Picture1->ScaleHeight());
    EXPECT_TRUE(taskState().StatusText.startsWith(QStringLiteral("Rx Relative=")));
    // The box's first cell in the light green of an even cell.
    EXPECT_EQ(QColor(w.Picture3->image().pixel(1, 1)), QColor(160, 255, 160));
    EXPECT_EQ(w.Picture3->width(), w.Picture1->width());

    w.Picture1->setFocus();
    QTest::keyClick(w.Picture1, Qt::Key_Left);
    EXPECT_EQ(cursorPoint(), middle - 1);
    QTest::keyClick(w.Picture1, Qt::Key_Right);
    EXPECT_EQ(cursorPoint(), middle);
    QTest::keyClick(w.Picture1, Qt::Key_Left, Qt::ShiftModifier);
    EXPECT_EQ(cursorPoint(), 0);
    QTest::keyClick(w.Picture1, Qt::Key_Right, Qt::ShiftModifier);
    EXPECT_EQ(cursorPoint(), n);
    // Up jumps to the worst clearance, as a click on the box does.
    QTest::keyClick(w.Picture1, Qt::Key_Up);
    const double worst = link().linkSummary.WorstClearanceDistance / link().pathProfile.spacing_m() * 1000;
    EXPECT_EQ(cursorPoint(), int(std::nearbyint(worst)));

    // An edit keeps the cursor where it is.
    QTest::mouseClick(w.Picture1, Qt::LeftButton, {}, QPoint(x_px, 100));
    w.Text1[0]->setText(QStringLiteral("25"));
    EXPECT_EQ(cursorPoint(), middle);
    EXPECT_NEAR(w.Line1.X1(), x_px, 1.0);
}

// Choosing the system already stored changes nothing; another system takes
// its own antenna height, without an override.
TEST_F(RadioLinkWindow, SystemChoice) {
    frmLink& w = open({3, 5, 1});
    w.Text1[0]->setText(QStringLiteral("20"));
    network::state().NetworkModified = false;

    w.Combo3[0]->setCurrentIndex(kBase - 1);
    w.Combo3_Click(0);
    EXPECT_EQ(storedOverride(1, 3), 20.0f);
    EXPECT_EQ(w.Text1[0]->text(), QStringLiteral("20"));
    EXPECT_FALSE(network::state().NetworkModified);

    w.Combo3[0]->setCurrentIndex(kAmplifier - 1);
    w.Combo3_Click(0);
    EXPECT_EQ(network::state().systemNumber(1, 3), kAmplifier);
    EXPECT_EQ(storedOverride(1, 3), 0.0f);
    EXPECT_EQ(w.Text1[0]->text(), QStringLiteral("30"));
    EXPECT_EQ(w.UndoHeights(1, 3), 30.0f);
    EXPECT_FALSE(w.Command1[0]->isEnabled());   // the new system's height is the one to go back to
    EXPECT_EQ(label(w, 2), QStringLiteral("1.5 kW"));
    EXPECT_TRUE(network::state().NetworkModified);
}

// A text that is no number stores nothing (the value before it stays) and
// is red; a number out of range is stored clamped, red.
TEST_F(RadioLinkWindow, TextThatIsNoNumberStoresNothing) {
    frmLink& w = open({3, 5, 1});
    w.Text1[0]->setText(QStringLiteral("15"));
    EXPECT_EQ(storedOverride(1, 3), 15.0f);
    w.Text1[0]->setText(QStringLiteral("abc"));
    EXPECT_EQ(storedOverride(1, 3), 15.0f);
    EXPECT_EQ(w.Text1[0]->text(), QStringLiteral("abc"));   // the box keeps what was typed, in red
    EXPECT_EQ(w.Text1[0]->palette().color(QPalette::Text), RefusedTextColour(w.Text1[0]));
    w.Text1[0]->setText(QStringLiteral("15"));
    EXPECT_EQ(w.Text1[0]->palette().color(QPalette::Text), QColor(0, 0, 0));

    const float minimum_MHz = network::state().nets[1].minFrequency_MHz;
    const float maximum_MHz = network::state().nets[1].maxFrequency_MHz;
    w.Text2[0]->setText(QStringLiteral("x"));
    EXPECT_EQ(network::state().nets[1].minFrequency_MHz, minimum_MHz);
    EXPECT_EQ(network::state().nets[1].maxFrequency_MHz, maximum_MHz);
    EXPECT_EQ(w.Text2[0]->palette().color(QPalette::Text), RefusedTextColour(w.Text2[0]));
    w.Text2[1]->setText(QStringLiteral("200000"));
    EXPECT_EQ(network::state().nets[1].maxFrequency_MHz, 100000.0f);
    EXPECT_EQ(w.Text2[1]->palette().color(QPalette::Text), RefusedTextColour(w.Text2[1]));
}

TEST_F(RadioLinkWindow, TheSameUnitTwiceComputesNothing) {
    frmLink& w = open({3, 5, 1});
    const int drawnBefore = linkLinesShown;
    w.setUnitChoice(1, 2);   // unit 3 at both ends
    EXPECT_EQ(w.Combo2->count(), 0);
    EXPECT_EQ(linkLinesShown, drawnBefore);
    EXPECT_TRUE(label(w, 2).isEmpty());
    EXPECT_TRUE(label(w, 17).isEmpty());
    for (int i = 0; i < 2; ++i) {
        EXPECT_FALSE(w.Text1[std::size_t(i)]->isEnabled());
        EXPECT_FALSE(w.Combo3[std::size_t(i)]->isEnabled());
        EXPECT_FALSE(w.Text2[std::size_t(i)]->isEnabled());
        EXPECT_FALSE(w.Command3[std::size_t(i)]->isEnabled());
    }
    EXPECT_FALSE(w.Combo2->isEnabled());
    // A unit seen from itself looks nowhere: Observe asks the window and
    // refuses, in the picture and on the status line.
    EXPECT_EQ(w.NoProfileReason, QStringLiteral("No profile of this link: its two units stand at the same place."));
    int views = 0;
    radiolink::observationHooks().drawObservationView = [&views](PictureBox*, std::int16_t, std::int16_t, std::int16_t,
                                                                 float, bool) { ++views; };
    w.menu21_Click(4);
    EXPECT_EQ(views, 0);
    EXPECT_EQ(taskState().StatusText, QStringLiteral("No view along this link: its two units stand at the same place."));
    const QImage shown = w.Picture1->image();
    int ink = 0;
    for (int y = 0; y < shown.height(); ++y)
        for (int x = 0; x < shown.width(); ++x) ink += shown.pixel(x, y) != shown.pixel(0, shown.height() - 1) ? 1 : 0;
    EXPECT_GT(ink, 50) << "the reason in the picture";
    radiolink::observationHooks() = {};
}

TEST_F(RadioLinkWindow, WithoutACommonNetOnlyTheDefaultHeightsChange) {
    frmLink& w = open({3, 4, 1});
    ASSERT_EQ(w.Combo2->count(), 1);
    EXPECT_EQ(w.Combo2->currentText(), QStringLiteral("No common net"));
    EXPECT_EQ(w.NetChoices[0], 0);
    EXPECT_EQ(link().linkPair.Net, 0);
    EXPECT_EQ(w.Text1[0]->text(), QStringLiteral("2"));
    EXPECT_TRUE(label(w, 2).isEmpty());
    EXPECT_FALSE(w.Combo3[0]->isEnabled());
    EXPECT_FALSE(w.Text2[0]->isEnabled());
    EXPECT_FALSE(w.Command1[0]->isEnabled());
    ASSERT_TRUE(w.Text1[0]->isEnabled());

    w.Text1[0]->setText(QStringLiteral("7.5"));
    EXPECT_EQ(programSettings().link.Def_h1_m, 7.5f);
    EXPECT_FLOAT_EQ(float(link().propagationRecord.txHeight_m), 7.5f);
    EXPECT_FALSE(network::state().NetworkModified);
}

TEST_F(RadioLinkWindow, AFailingLibraryGivesOneMessagePerRefresh) {
    complib::SetLibraryPath(dir.filePath(QStringLiteral("missing/libvltdlx32.so")));
    frmLink& w = open({3, 5, 1});
    ASSERT_EQ(messages.messages().size(), 1u);
    EXPECT_TRUE(messages.messages()[0].text.contains(QStringLiteral("Computation library error")));
    w.menu2_Click(1);
    EXPECT_EQ(messages.messages().size(), 2u);
}

TEST_F(RadioLinkWindow, CtrlClicksOnUnitLabelsChooseTheUnits) {
    // Left: the centre unit; right: the mobile unit; every second click
    // shows the window on them.
    RadioLinkUnitLabelClick(nullptr, 5, false);
    EXPECT_EQ(frmLink::current(), nullptr);
    RadioLinkUnitLabelClick(nullptr, 3, true);
    frmLink* w = frmLink::current();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->TxUnit, 5);
    EXPECT_EQ(w->RxUnit, 3);

    // With the window open the lists follow the next pair.
    RadioLinkUnitLabelClick(nullptr, 3, false);
    RadioLinkUnitLabelClick(nullptr, 5, true);
    EXPECT_EQ(w->TxUnit, 3);
    EXPECT_EQ(w->RxUnit, 5);
    EXPECT_EQ(link().linkPair.Net, 1);
}

} // namespace

// ---- The views of the View menu and the Observe submenu ----

namespace {

// Whether the colour lies within `reach` pixels of (x, y) in the image.
bool colourNear(const QImage& image, double x, double y, QRgb colour, int reach = 2) {
    for (int dy = -reach; dy <= reach; ++dy)
        for (int dx = -reach; dx <= reach; ++dx) {
            const QPoint at(int(std::floor(x)) + dx, int(std::floor(y)) + dy);
            if (image.valid(at) && (image.pixel(at) & 0xFFFFFF) == (colour & 0xFFFFFF)) return true;
        }
    return false;
}

int countColour(const QImage& image, QRgb colour) {
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if ((image.pixel(x, y) & 0xFFFFFF) == (colour & 0xFFFFFF)) ++count;
    return count;
}

// The rows of type in a picture: runs of pixel rows holding anything but the
// background (the colour of the lower right corner; the type's smoothed
// edges count), with the extent of that ink.
struct TextRows {
    int count = 0;
    int lastInkedColumn = -1;
    int lastInkedRow = -1;
};

TextRows textRows(const QImage& image) {
    TextRows rows;
    const QRgb background = image.pixel(image.width() - 1, image.height() - 1) & 0xFFFFFF;
    bool inRow = false;
    for (int y = 0; y < image.height(); ++y) {
        bool inked = false;
        for (int x = 0; x < image.width(); ++x)
            if ((image.pixel(x, y) & 0xFFFFFF) != background) {
                inked = true;
                rows.lastInkedColumn = std::max(rows.lastInkedColumn, x);
                rows.lastInkedRow = y;
            }
        if (inked && !inRow) ++rows.count;
        inRow = inked;
    }
    return rows;
}

std::vector<bool> checkMarks(frmLink& w) {
    std::vector<bool> marks;
    for (int k : {1, 3, 4, 5}) marks.push_back(w.menu2.at(k)->isChecked());
    return marks;
}

void closePictureWindows() {
    for (frmPic* p : pictures::PictureWindows()) delete p;
}

} // namespace

TEST_F(RadioLinkWindow, DetailsPrintsTheFourLinesInTheFrameOfAtLeastAHundredPoints) {
    frmLink& w = open({3, 5, 1});
    const int n = intervals();
    w.menu2_Click(frmLink::kDetailsView);
    EXPECT_EQ(checkMarks(w), (std::vector<bool>{false, true, false, false}));
    EXPECT_FALSE(w.Line1.Visible());
    EXPECT_FALSE(w.Picture3->isVisible());
    const radiolink::ViewFrame frame = radiolink::DetailsFrame(n);
    EXPECT_FLOAT_EQ(link().linkProfileState.UserScaleLeft, float(frame.left));
    EXPECT_FLOAT_EQ(link().linkProfileState.UserScaleWidth, float(frame.width));
    // Each text prints as many rows of type as it has lines (the distance
    // two, the budget one per part of it), and every row stays inside the
    // picture: the gains, worst reception and percentages can be read.
    int lines = 0;
    for (const QString& text : link().linkDetailLines) lines += int(text.split(QStringLiteral("\r\n")).size());
    ASSERT_GE(lines, 10);
    EXPECT_TRUE(link().linkDetailLines[3].contains(QStringLiteral("% of situations")));
    const QImage& image = w.Picture1->image();
    const TextRows rows = textRows(image);
    EXPECT_EQ(rows.count, lines);
    EXPECT_LT(rows.lastInkedColumn, image.width() - 2);
    EXPECT_LT(rows.lastInkedRow, image.height() - 2);
    EXPECT_GT(countColour(image, qRgb(0, 0, 0)), 50);

    // Back to the profile: its check mark only.
    w.menu2_Click(frmLink::kProfileView);
    EXPECT_EQ(checkMarks(w), (std::vector<bool>{true, false, false, false}));
}

// The meters as the window shows them: label text, its colour, and the tip
// saying what each one reads.
struct Meters {
    QString tx, rx, txTip, rxTip;
    bool txRed = false, rxRed = false;
    bool operator==(const Meters&) const = default;
};
Meters metersOf(frmLink& w) {
    const auto red = [](QLabel* l) {
        const QColor c = l->palette().color(QPalette::WindowText);
        return c.hsvHue() == 0 && c.hsvSaturation() == 255;
    };
    return {w.Label1[0]->text(), w.Label1[1]->text(), w.Label1[0]->toolTip(), w.Label1[1]->toolTip(),
            red(w.Label1[0]),    red(w.Label1[1])};
}

// Details describes the link end to end; its meters read what the profile's
// read-out shows with the cursor on the receiver, not a red S0. The two
// meters differ because they read the two directions: the base sends 1000 W
// to the handheld, the handheld 10 W back. A view that shows no level (the
// signal distribution) leaves the meters empty.
TEST_F(RadioLinkWindow, DetailsAndProfileShowTheSameMetersAndEachSaysWhatItReads) {
    network::state().units[3].name.set(QStringLiteral("Base site"));
    network::state().units[5].name.set(QStringLiteral("Walker"));
    frmLink& w = open({3, 5, 1});
    ASSERT_EQ(cursorPoint(), intervals());
    const Meters profile = metersOf(w);
    EXPECT_TRUE(profile.rx.startsWith(QStringLiteral("S9+"))) << profile.rx.toStdString();
    EXPECT_NE(profile.tx, profile.rx);
    EXPECT_FALSE(profile.txRed);
    EXPECT_FALSE(profile.rxRed);
    EXPECT_EQ(profile.rxTip, QStringLiteral("Received from Base site at Walker"));
    EXPECT_EQ(profile.txTip, QStringLiteral("Received at Base site from Walker"));
    // 20 dB less power on the way back: the base hears less.
    EXPECT_TRUE(profile.tx.startsWith(QLatin1Char('S')) && !profile.tx.startsWith(QStringLiteral("S9+")))
        << profile.tx.toStdString();

    w.menu2_Click(frmLink::kDetailsView);
    EXPECT_EQ(metersOf(w), profile);

    w.menu2_Click(frmLink::kDistributionView);
    EXPECT_EQ(metersOf(w), (Meters{QStringLiteral("S"), QStringLiteral("S"), QString(), QString(), false, false}));

    // Back on the profile, a click half-way reads there and says so.
    w.menu2_Click(frmLink::kProfileView);
    EXPECT_EQ(metersOf(w), profile);
    float x = float(intervals() / 2);
    w.Picture1_MouseDown(1, 0, x, 0);
    const QString along = FormatNumber(x * link().pathProfile.spacing_m() / 1000.0, QStringLiteral("0.00 km")) +
                          QStringLiteral(" along the path");
    EXPECT_EQ(w.Label1[1]->toolTip(), QStringLiteral("Received from Base site ") + along);
    EXPECT_EQ(w.Label1[0]->toolTip(), QStringLiteral("Received at Base site from a transmitter ") + along);
}

TEST_F(RadioLinkWindow, RangeDrawsTheMarginWithItsCrossingsAndPutsTheCursorAtTheFirstDrop) {
    placeOnExactMap(5, 80, 21);   // 54 km: enough points to cross twice
    frmLink& w = open({3, 5, 1});
    const int n = intervals();
    ASSERT_GE(n, 31);
    // Y = 10 dB, G = 20 dB; a budget of 40 dB; omni antennas: level = 40 - loss.
    network::state().style.bytes[0] = 60;
    network::state().style.bytes[1] = 70;
    link().linkSummary.NominalGainForward = 40;
    auto setLevel = [](int j, double level) {
        link().pathProfile.pathLosses[std::size_t(radiolink::kFirstPointIndex + j)] = 40 - level;
    };
    for (int j = 1; j <= n; ++j) setLevel(j, j < 17 ? 30 : j < 30 ? -5 : 15);

    w.menu2_Click(frmLink::kRangeView);
    EXPECT_EQ(checkMarks(w), (std::vector<bool>{false, false, true, false}));
    EXPECT_EQ(cursorPoint(), 17);
    EXPECT_TRUE(w.Line1.Visible());

    const QImage& image = w.Picture1->image();
    const int width = image.width(), height = image.height();
    const double left = -0.05 * n, span = 1.1 * n;
    auto X = [&](double x) { return (x - left) / span * width; };
    auto Y = [&](double y) { return (40 - y) / 50.0 * height; };   // 40 at the top, -10 at the bottom
    EXPECT_NEAR(w.Line1.X1(), std::floor(X(17)), 1);

    const struct {
        const char* what;
        double x, y;
        QRgb colour;
    } pixels[] = {
        {"start at G0", X(0.5), Y(35), radiolink::kRangeGreen},
        {"threshold line", X(n - 3), Y(0), radiolink::kRangeYellow},
        {"band between the thresholds", X(8), Y(15), radiolink::kRangeBandColour},
        {"falling through yellow", X(16.5), Y(12), radiolink::kRangeYellow},
        {"below yellow", X(23), Y(-5), radiolink::kRangeRed},
        {"rising through yellow", X(29.25), Y(2.5), radiolink::kRangeRed},
        {"yellow after the recovery", X(29.75), Y(12.5), radiolink::kRangeYellow},
        {"nothing left of the path", X(-0.03 * n), Y(15), qRgb(190, 190, 190)},
    };
    for (const auto& p : pixels) EXPECT_TRUE(colourNear(image, p.x, p.y, p.colour)) << p.what;
    // The curve leaves the band unpainted where it is not.
    EXPECT_FALSE(colourNear(image, X(8), Y(15), radiolink::kRangeRed, 3));
}

TEST_F(RadioLinkWindow, RangeStaysBlankWithoutComputedLossesOrWithoutANet) {
    frmLink& w = open({3, 5, 1});
    link().pathProfile.pathLosses[std::size_t(radiolink::kFirstPointIndex + 2)] = 0;
    w.menu2_Click(frmLink::kRangeView);
    EXPECT_EQ(countColour(w.Picture1->image(), qRgb(190, 190, 190)), w.Picture1->ScaleWidth() * w.Picture1->ScaleHeight());
    EXPECT_FALSE(w.Line1.Visible());

    network::state().membership(1, 5) = 0;   // no common net left
    network::state().membership(2, 5) = 0;
    w.setUnitChoice(1, 4);
    ASSERT_EQ(w.Combo2->currentText(), QStringLiteral("No common net"));
    w.menu2_Click(frmLink::kRangeView);
    EXPECT_EQ(countColour(w.Picture1->image(), qRgb(190, 190, 190)), w.Picture1->ScaleWidth() * w.Picture1->ScaleHeight());
}

TEST_F(RadioLinkWindow, DistributionDrawsIntoTheProfilePictureWithItsCheckMark) {
    frmLink& w = open({3, 5, 1});
    w.menu2_Click(frmLink::kDistributionView);
    EXPECT_EQ(checkMarks(w), (std::vector<bool>{false, false, false, true}));
    const QImage& image = w.Picture1->image();
    EXPECT_LT(countColour(image, qRgb(190, 190, 190)), image.width() * image.height());
    EXPECT_GT(countColour(image, radiolink::kDistributionBearable), 0);
}

TEST_F(RadioLinkWindow, LargeWindowTwiceMakesPathPicturesAndClosesTheWindow) {
    const network::UnitRecord unit3 = network::state().units[3];
    const network::UnitRecord unit5 = network::state().units[5];
    // First with the cursor on the receiver: no cursor line in the picture.
    frmLink* w = &open({3, 5, 1});
    ASSERT_EQ(cursorPoint(), intervals());
    w->menu2_Click(frmLink::kLargeWindow);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(frmLink::current(), nullptr);
    ASSERT_EQ(pictures::PictureWindows().size(), 1u);
    frmPic* first = pictures::PictureWindows().back();
    EXPECT_EQ(first->filename, QStringLiteral("Path1.bmp"));
    EXPECT_TRUE(first->windowTitle().contains(QStringLiteral("Path1.bmp")));
    EXPECT_EQ(first->Pictype, PicType::PathPicture);
    EXPECT_EQ(first->Source, QStringLiteral("Radio link from %1 to %2")
                                 .arg(unit3.name.trimmed(), unit5.name.trimmed()));
    EXPECT_FLOAT_EQ(first->lon1, unit3.longitude_deg);
    EXPECT_FLOAT_EQ(first->lat1, unit3.latitude_deg);
    EXPECT_FLOAT_EQ(first->lon2, unit5.longitude_deg);
    EXPECT_FLOAT_EQ(first->lat2, unit5.latitude_deg);
    const QImage firstImage = first->Picture1->Picture();
    ASSERT_FALSE(firstImage.isNull());
    EXPECT_EQ(countColour(firstImage, qRgb(0, 0, 255)), 0);
    EXPECT_GT(countColour(firstImage, radiolink::kSkyColour), 0);

    // Again with the cursor half way: Path2, with the dotted blue cursor.
    w = &open({3, 5, 1});
    float x = float(intervals() / 2);
    w->Picture1_MouseDown(1, 0, x, 0);
    ASSERT_EQ(cursorPoint(), intervals() / 2);
    const double cursorShare = w->Line1.X1() / w->Picture1->ScaleWidth();
    w->menu2_Click(frmLink::kLargeWindow);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_EQ(pictures::PictureWindows().size(), 2u);
    frmPic* second = pictures::PictureWindows().back();
    EXPECT_EQ(second->filename, QStringLiteral("Path2.bmp"));
    const QImage secondImage = second->Picture1->Picture();
    const double cursorX = cursorShare * secondImage.width();
    EXPECT_TRUE(colourNear(secondImage, cursorX, secondImage.height() - 20, qRgb(0, 0, 255), 3));
    EXPECT_EQ(radiolink::linkWindowState().LargeWindowCount, 2);
    closePictureWindows();
}

TEST_F(RadioLinkWindow, ObserveEntriesStayGreyedWithoutTheTerrainViews) {
    radiolink::observationHooks() = {};
    frmLink& w = open({3, 5, 1});
    for (const auto& [index, item] : w.menu21) EXPECT_FALSE(item->isEnabled()) << index;
    EXPECT_EQ(w.menu21.at(1)->text(), QStringLiteral("5") + DegreeSign());
    EXPECT_EQ(w.menu21.at(6)->text(), QStringLiteral("&Large window"));
    w.menu21_Click(3);   // does nothing
    EXPECT_TRUE(w.menu2.at(1)->isChecked());
    EXPECT_EQ(radiolink::linkWindowState().ObserveAngle, 0);
}

TEST_F(RadioLinkWindow, ObserveInTheWindowThenInALargeWindow) {
    struct Call {
        bool inPicture;
        float angle;
        bool stereo;
        bool controlsDisabled;
        bool windowOpen;
    };
    std::vector<Call> calls;
    frmLink* window = nullptr;
    radiolink::observationHooks().drawObservationView = [&](PictureBox* picture, std::int16_t net, std::int16_t observer,
                                                            std::int16_t target, float angle, bool stereo) {
        EXPECT_EQ(net, 1);
        EXPECT_EQ(observer, 3);
        EXPECT_EQ(target, 5);
        calls.push_back({picture != nullptr, angle, stereo,
                         frmLink::current() && !window->Combo1[0]->isEnabled() && !window->Text1[0]->isEnabled() &&
                             !window->Combo2->isEnabled(),
                         frmLink::current() != nullptr});
    };
    std::vector<QRgb> lineColours;
    radiolink::linkLineHooks().showLinkLine = [&](std::int16_t, std::int16_t, QRgb c) { lineColours.push_back(c); };

    // The first large window of a run, before any field of view: 40 degrees.
    window = &open({3, 5, 1});
    window->menu21_Click(frmLink::kObserveLargeWindow);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_FALSE(calls[0].inPicture);
    EXPECT_EQ(calls[0].angle, 40);
    EXPECT_FALSE(calls[0].windowOpen);   // the window closed first

    window = &open({3, 5, 1});
    for (const auto& [index, item] : window->menu21) {
        if (index != 11 && index != 9 && index != 10 && index != 13) {
            EXPECT_TRUE(item->isEnabled()) << index;
        }
    }
    EXPECT_FALSE(window->menu21.at(11)->isEnabled());   // no player yet
    lineColours.clear();
    window->menu21_Click(3);   // 20 degrees in the window's picture
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_TRUE(calls[1].inPicture);
    EXPECT_EQ(calls[1].angle, 20);
    EXPECT_TRUE(calls[1].controlsDisabled);
    EXPECT_EQ(radiolink::linkWindowState().ObserveAngle, 20);
    EXPECT_EQ(checkMarks(*window), (std::vector<bool>{false, false, false, false}));
    for (int k = 1; k <= 5; ++k) EXPECT_EQ(window->menu21.at(k)->isChecked(), k == 3) << k;
    // Controls back, the caption box centred over the picture, the grey line.
    EXPECT_TRUE(window->Combo1[0]->isEnabled());
    EXPECT_TRUE(window->Text1[0]->isEnabled());
    EXPECT_TRUE(window->Combo2->isEnabled());
    EXPECT_TRUE(window->Picture3->isVisible());
    EXPECT_FALSE(window->Line1.Visible());
    const QString caption = QStringLiteral(" %1 as seen from %2 ")
                                .arg(network::state().units[5].name.trimmed(), network::state().units[3].name.trimmed());
    const int textWidth = QFontMetrics(window->Picture3->DrawFont()).horizontalAdvance(caption);
    EXPECT_EQ(window->Picture3->width(), textWidth + 2);
    EXPECT_NEAR(window->Picture3->x(), (window->Picture1->ScaleWidth() - textWidth - 2) / 2.0, 1);
    ASSERT_EQ(lineColours.size(), 1u);
    EXPECT_EQ(lineColours[0] & 0xFFFFFF, qRgb(200, 200, 200) & 0xFFFFFF);

    // Then the large window keeps 20 degrees and takes the check mark off.
    window->menu21_Click(frmLink::kObserveLargeWindow);
    EXPECT_FALSE(window->menu21.at(3)->isChecked());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_EQ(calls.size(), 3u);
    EXPECT_EQ(calls[2].angle, 20);
    EXPECT_FALSE(calls[2].inPicture);
    radiolink::observationHooks() = {};
}

TEST_F(RadioLinkWindow, ObserveWithoutUnitsLooksFromAndTowardUnitOne) {
    std::vector<std::pair<int, int>> seen;
    radiolink::observationHooks().drawObservationView = [&](PictureBox*, std::int16_t, std::int16_t observer,
                                                            std::int16_t target, float, bool) {
        seen.emplace_back(observer, target);
    };
    frmLink& w = open({3, 5, 1});
    link().linkPair.CentreUnit = 0;
    link().linkPair.MobileUnit = 0;
    w.menu21_Click(1);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0], std::make_pair(1, 1));
    EXPECT_EQ(radiolink::linkWindowState().ObserveAngle, 5);
    radiolink::observationHooks() = {};
}

namespace {

// Dark pixels of a picture: the text drawn on it.
int darkPixels(const QImage& image) {
    const QImage a = image.convertToFormat(QImage::Format_RGB32);
    int n = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) n += qGray(a.pixel(x, y)) < 64 ? 1 : 0;
    return n;
}

} // namespace

// A link whose end lies off the map, on a cell without data, or on a map
// that holds no ground (none loaded, File > New networks) has no profile:
// the window says which end and why, and neither its texts nor the status
// bar keep a figure of the link shown before.
TEST_F(RadioLinkWindow, AnEndWithoutGroundIsNamedAndNoFigureOfTheLastLinkStays) {
    nameHillAndTower();
    frmLink& w = open({3, 5, 2});
    std::vector<EndWithoutGround> cases = endsWithoutGround();
    cases.push_back({"NoMap", [] { ASSERT_TRUE(terrain::MakeBlankMapGrids(101, 101)); },
                     "Tx \"Hill\": no map holds ground (none is loaded)\nRx \"Tower\": no map holds ground (none "
                     "is loaded)"});
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The good link first, with its figures.
        placeHillAndTowerOnGround();
        w.menu2_Click(1);   // View > Profile
        ASSERT_GT(intervals(), 2);
        ASSERT_TRUE(w.Line1.Visible());
        ASSERT_FALSE(radiolink::state().linkDetailLines[2].isEmpty());
        SetStatusText(QStringLiteral("Rx Relative=+31.2dB"));

        c.change();
        w.menu2_Click(1);   // View > Profile
        EXPECT_EQ(radiolink::LinkEndsWithoutGround(3, 5),
                  QStringLiteral("No profile of this link, for want of ground at an end:\n") + QLatin1String(c.said));
        EXPECT_FALSE(w.Line1.Visible());
        EXPECT_FALSE(w.Picture3->isVisible());
        // The status line says why, and keeps no figure of the last link.
        EXPECT_EQ(taskState().StatusText,
                  oneLine(QStringLiteral("No profile of this link, for want of ground at an end:\n") + QLatin1String(c.said)));
        for (const QString& line : radiolink::state().linkDetailLines) EXPECT_TRUE(line.isEmpty()) << qPrintable(line);
        EXPECT_TRUE(label(w, 7).isEmpty()) << qPrintable(label(w, 7));   // no EIRP of the last link
        EXPECT_GT(darkPixels(w.Picture1->image()), 50);                    // the reason is written
        EXPECT_TRUE(messages.messages().empty());
    }
}

// A read-out cell's text too wide for its cell goes on below at a blank,
// never cut inside a word; a text that fits stays on one line.
TEST(ReadoutCells, TextsWiderThanTheCellBreakAtBlanks) {
    const QFontMetricsF metrics(QFont(QStringLiteral("DejaVu Sans"), 8));
    const QString worst = QStringLiteral("Worst Fresnel=-0.3F1 bridged");
    const double firstTwo = metrics.horizontalAdvance(QStringLiteral("Worst Fresnel=-0.3F1"));
    const struct {
        QString text;
        double width_px;
        QStringList lines;
    } cases[] = {
        {worst, metrics.horizontalAdvance(worst) + 1, {worst}},
        {worst, firstTwo + 1, {QStringLiteral("Worst Fresnel=-0.3F1"), QStringLiteral("bridged")}},
        {worst, 5, {QStringLiteral("Worst"), QStringLiteral("Fresnel=-0.3F1"), QStringLiteral("bridged")}},
        {QStringLiteral("PathLoss=132.1dB (3)"), metrics.horizontalAdvance(QStringLiteral("PathLoss=132.1dB")) + 1,
         {QStringLiteral("PathLoss=132.1dB"), QStringLiteral("(3)")}},
        {QString(), 50, {QString()}},
    };
    for (const auto& c : cases) {
        const QStringList lines = radiolink::ReadoutCellLines(c.text, metrics, c.width_px);
        EXPECT_EQ(lines, c.lines) << qPrintable(c.text) << " in " << c.width_px << " px";
        EXPECT_EQ(lines.join(u' '), c.text);
    }
}

// A link across a void of the map: the window computes it over bridged
// ground and says so where the user looks, in the picture (the hatched
// stretch) and on the status line, wherever the cursor stands; a link with
// ground everywhere says nothing of the kind.
TEST_F(RadioLinkWindow, ALinkAcrossAVoidSaysItCrossesGroundWithoutData) {
    const auto hatchPixels = [](const QImage& image) {
        int count = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if ((image.pixel(x, y) & 0xFFFFFF) == (radiolink::kBridgedHatchColour & 0xFFFFFF)) ++count;
        return count;
    };
    makeExactMap(101, 101, 100.0, [](int c, int) { return c >= 30 && c <= 31 ? -32768 : 20 * c; });
    frmLink& w = open({3, 5, 1});
    ASSERT_GT(intervals(), 2);
    EXPECT_GT(hatchPixels(w.Picture1->image()), 20);
    const QString note = radiolink::BridgedGroundNote(link().profileVoids);
    ASSERT_TRUE(note.startsWith(QStringLiteral("The profile crosses ground without data from "))) << qPrintable(note);
    EXPECT_TRUE(taskState().StatusText.endsWith(note)) << qPrintable(taskState().StatusText);
    EXPECT_TRUE(taskState().StatusText.startsWith(QStringLiteral("Rx Relative="))) << qPrintable(taskState().StatusText);
    // With VLT_SCREENSHOT_DIR set the window is kept there for a look.
    if (const QByteArray folder = qgetenv("VLT_SCREENSHOT_DIR"); !folder.isEmpty())
        w.grab().save(QString::fromLocal8Bit(folder) + QStringLiteral("/link across a void.png"));
    // The cursor moved to the transmitter's end: still said.
    float x = 0;
    w.Picture1_MouseDown(1, 1, x, 0);
    EXPECT_EQ(taskState().StatusText, note);

    // On a bridged point the elevation cell says "bridged", whole: every
    // line of every cell fits its cell (or is one word), and no word is cut.
    int bridged = -1;
    for (int i = 1; i < intervals() && bridged < 0; ++i)
        if (link().profileVoids.bridged(i)) bridged = i;
    ASSERT_GT(bridged, 0);
    float at = float(bridged);
    w.Picture1_MouseDown(1, 0, at, 0);
    ASSERT_FALSE(w.readoutLines.empty());
    const QString elevation = w.readoutLines[0][0].join(u' ');
    EXPECT_TRUE(elevation.startsWith(QStringLiteral("Elevation=")) && elevation.endsWith(QStringLiteral(" bridged")))
        << qPrintable(elevation);
    const QFontMetricsF metrics(w.Picture3->DrawFont());
    const double cellWidth = w.Picture1->ScaleWidth() / 5.0;
    for (const auto& row : w.readoutLines)
        for (const QStringList& lines : row)
            for (const QString& line : lines)
                EXPECT_TRUE(metrics.horizontalAdvance(line) <= cellWidth || !line.trimmed().contains(u' '))
                    << qPrintable(line);
    // The box is as high as its lines.
    int lineCount = 0;
    for (const auto& row : w.readoutLines) {
        qsizetype most = 1;
        for (const QStringList& lines : row) most = std::max(most, lines.size());
        lineCount += int(most);
    }
    EXPECT_GE(w.Picture3->height(), lineCount * QFontMetrics(w.Picture3->DrawFont()).height());

    makeExactMap(101, 101, 100.0, [](int c, int) { return 20 * c; });
    SetStatusText(QString());
    w.menu2_Click(1);   // View > Profile
    EXPECT_EQ(hatchPixels(w.Picture1->image()), 0);
    EXPECT_FALSE(taskState().StatusText.contains(QStringLiteral("without data"))) << qPrintable(taskState().StatusText);
    EXPECT_TRUE(messages.messages().empty());
}

// Every view of a link the window refuses (an end on a cell without data,
// an end off the map, both units at one place) shows the window's reason
// and no figure: the Profile prints it in the picture and on the status
// line (not only in the S-meters' tip), Details,
// Range and Distribution print it in the profile picture, in as many rows
// as it has, with none of their curves or bars; the S-meters read nothing
// and carry it as their tip; the maps get the pair's line without a level
// colour; the Large window prints it under the two names, with no profile,
// read-out or cursor. Back on a link with ground, the views draw again.
TEST_F(RadioLinkWindow, EveryViewOfARefusedLinkShowsTheReasonAndNoFigure) {
    nameHillAndTower();
    std::vector<QRgb> lineColours;
    radiolink::linkLineHooks().showLinkLine = [&lineColours](std::int16_t, std::int16_t, QRgb c) {
        lineColours.push_back(c);
    };
    const QString shotFolder = qEnvironmentVariable("VLT_SCREENSHOTS");
    for (const RefusedLink& c : refusedLinks()) {
        SCOPED_TRACE(c.name);
        placeHillAndTowerOnGround();
        frmLink& w = open({3, 5, 1});
        // The ordinary link draws its figures in every view.
        w.menu2_Click(frmLink::kRangeView);
        ASSERT_GT(countColour(w.Picture1->image(), radiolink::kRangeGreen), 0);
        w.menu2_Click(frmLink::kDistributionView);
        ASSERT_GT(countColour(w.Picture1->image(), radiolink::kDistributionBearable), 0);
        ASSERT_EQ(w.Label1[1]->text().left(1), QStringLiteral("S"));

        c.change();
        w.menu2_Click(frmLink::kProfileView);
        const QString& reason = c.profile;
        ASSERT_EQ(w.NoProfileReason, reason);
        EXPECT_EQ(w.linkAnswer(radiolink::LinkAsker::Profile), reason);
        EXPECT_EQ(taskState().StatusText, oneLine(reason));
        EXPECT_EQ(textRows(w.Picture1->image()).count, rowsOf(reason)) << "the reason in the picture";
        // The picture of the reason alone, which every view shows.
        const QImage reasonAlone = w.Picture1->image();
        ASSERT_FALSE(lineColours.empty());
        EXPECT_EQ(lineColours.back(), radiolink::kLevelNotComputed) << "the pair, with no level colour";

        for (const int view : {frmLink::kDetailsView, frmLink::kRangeView, frmLink::kDistributionView}) {
            SCOPED_TRACE(view);
            w.menu2_Click(view);
            const QImage image = w.Picture1->image();
            EXPECT_EQ(textRows(image).count, rowsOf(reason)) << "the reason's rows";
            // No curve or bar: the type's smoothed edges may take the grey
            // of the range band, so the picture is compared whole.
            for (const QRgb figure : {radiolink::kRangeGreen, radiolink::kRangeYellow, radiolink::kRangeRed,
                                      radiolink::kDistributionMedianColour})
                EXPECT_EQ(countColour(image, figure), 0);
            EXPECT_TRUE(image == reasonAlone) << "the reason and nothing else";
            EXPECT_FALSE(w.Line1.Visible());
            EXPECT_FALSE(w.Picture3->isVisible());
            for (int meter = 0; meter < 2; ++meter) {
                EXPECT_EQ(w.Label1[std::size_t(meter)]->text(), QStringLiteral("S")) << "no reading";
                EXPECT_EQ(w.Label1[std::size_t(meter)]->toolTip(), reason);
                EXPECT_EQ(w.Picture2[std::size_t(meter)]->toolTip(), reason);
            }
            EXPECT_EQ(w.NoProfileReason, reason);
        }

        // The Large window: the names and the reason, nothing else.
        const std::size_t before = pictures::PictureWindows().size();
        w.menu2_Click(frmLink::kLargeWindow);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_EQ(frmLink::current(), nullptr);
        ASSERT_EQ(pictures::PictureWindows().size(), before + 1);
        frmPic* large = pictures::PictureWindows().back();
        EXPECT_EQ(large->Pictype, PicType::PathPicture);
        EXPECT_EQ(large->Source, QStringLiteral("Radio link from Hill to Tower"));
        const QImage picture = large->Picture1->Picture();
        ASSERT_FALSE(picture.isNull());
        // The names on one row, then the reason's.
        EXPECT_EQ(textRows(picture).count, 1 + rowsOf(reason));
        for (const QRgb drawn : {radiolink::kEarthColour, radiolink::kGroundColour, radiolink::kFresnelColour,
                                 radiolink::kMastColour})
            EXPECT_EQ(countColour(picture, drawn), 0) << "no profile drawn";
        EXPECT_EQ(countColour(picture, qRgb(0, 0, 255)), 0) << "no cursor";
        EXPECT_EQ(countColour(picture, qRgb(160, 255, 160)), 0) << "no read-out";
        EXPECT_GT(countColour(picture, qRgb(160, 190, 205)), picture.width() * picture.height() * 9 / 10);
        if (!shotFolder.isEmpty()) {
            large->show();
            QApplication::processEvents();
            large->grab().save(shotFolder + QStringLiteral("/large-window-refused-%1.png").arg(QLatin1String(c.name)));
        }
        EXPECT_TRUE(messages.messages().empty());
    }
    closePictureWindows();
}

// The Observe entries of a link the window refuses (an end on a cell
// without data, an end off the map, both units at one place) ask the
// window's result and refuse with its reason: the fields of view print it
// in the window's picture and on the status line, the large window, the stereo view and both flights say it
// in a message and leave the window open on the pair; no view or flight is
// asked of the terrain views. Back on ground, every entry draws again.
TEST_F(RadioLinkWindow, ObserveStereoAndFlightsOfARefusedLinkGiveTheWindowsReason) {
    nameHillAndTower();
    int views = 0, flights = 0;
    radiolink::observationHooks().drawObservationView = [&views](PictureBox*, std::int16_t, std::int16_t, std::int16_t,
                                                                 float, bool) { ++views; };
    radiolink::observationHooks().createFlight = [&flights](float, std::int16_t, std::int16_t, std::int16_t, bool) {
        ++flights;
    };
    for (const RefusedLink& c : refusedLinks()) {
        SCOPED_TRACE(c.name);
        placeHillAndTowerOnGround();
        c.change();
        views = flights = 0;
        const std::size_t before = messages.messages().size();
        frmLink& w = open({3, 5, 1});
        ASSERT_FALSE(w.NoProfileReason.isEmpty());

        for (int angle = 1; angle <= frmLink::kObserveAngles; ++angle) {
            SCOPED_TRACE(angle);
            w.menu21_Click(angle);
            EXPECT_EQ(views, 0);
            EXPECT_EQ(taskState().StatusText, oneLine(c.view));
            EXPECT_EQ(textRows(w.Picture1->image()).count, rowsOf(c.view)) << "the reason's rows";
            EXPECT_FALSE(w.Picture3->isVisible()) << "no caption of a view";
            EXPECT_TRUE(w.menu21.at(angle)->isChecked());
            EXPECT_TRUE(w.Combo1[0]->isEnabled() && w.Combo1[1]->isEnabled()) << "the user can change the pair";
        }
        EXPECT_EQ(messages.messages().size(), before);

        for (const int entry : {frmLink::kObserveLargeWindow, frmLink::kObserveStereo, frmLink::kObserveNormalFlight,
                                frmLink::kObserveStereoFlight}) {
            SCOPED_TRACE(entry);
            const std::size_t seen = messages.messages().size();
            w.menu21_Click(entry);
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            ASSERT_EQ(frmLink::current(), &w) << "the window stays on the pair";
            const bool flight = entry == frmLink::kObserveNormalFlight || entry == frmLink::kObserveStereoFlight;
            ASSERT_EQ(messages.messages().size(), seen + 1);
            EXPECT_EQ(messages.messages().back().text, flight ? c.flight : c.view);
            EXPECT_EQ(messages.messages().back().style & 0xF0, MsgStyle::Exclamation);
            // The status line follows: no earlier refusal stands there.
            EXPECT_EQ(taskState().StatusText, QString(messages.messages().back().text).replace(u'\n', u' '));
        }
        EXPECT_EQ(views, 0);
        EXPECT_EQ(flights, 0);
        w.close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // The ordinary link: every entry reaches the terrain views, no message.
    placeHillAndTowerOnGround();
    views = flights = 0;
    const std::size_t before = messages.messages().size();
    frmLink* w = &open({3, 5, 1});
    ASSERT_TRUE(w->NoProfileReason.isEmpty());
    w->menu21_Click(4);
    EXPECT_EQ(views, 1);
    EXPECT_TRUE(w->Picture3->isVisible()) << "the caption of the view";
    w->menu21_Click(frmLink::kObserveNormalFlight);
    w->menu21_Click(frmLink::kObserveStereoFlight);
    EXPECT_EQ(flights, 2);
    w->menu21_Click(frmLink::kObserveStereo);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(views, 2);
    EXPECT_EQ(frmLink::current(), nullptr) << "the stereo view closes the window first";
    EXPECT_EQ(messages.messages().size(), before);
    radiolink::observationHooks() = {};
}

// The window opened straight on a pair it refuses shows the pair's systems,
// antenna heights and frequencies, as reaching the same pair by changing a
// unit does: the user sees what the pair is and can change it.
TEST_F(RadioLinkWindow, OpenedOnARefusedPairItShowsThePairsSystemsHeightsAndFrequencies) {
    network::state().antennaHeight_m(2, 3) = 20;   // over the Base system's 12 m
    placeOnExactMap(3, 26, 21);
    voidAroundHill();
    struct Shown {
        QString systems[2], heights[2], frequencies[2];
        bool operator==(const Shown&) const = default;
    };
    const auto shown = [](frmLink& w) {
        Shown s;
        for (int i = 0; i < 2; ++i) {
            s.systems[i] = w.Combo3[std::size_t(i)]->currentText();
            s.heights[i] = w.Text1[std::size_t(i)]->text();
            s.frequencies[i] = w.Text2[std::size_t(i)]->text();
        }
        return s;
    };

    frmLink& straight = open({3, 5, 2});
    ASSERT_EQ(straight.NoProfileReason,
              QStringLiteral("No profile of this link, for want of ground at an end:\n"
                             "Tx \"%1\": the map has no data there")
                  .arg(network::state().units[3].name.trimmed()));
    const Shown opened = shown(straight);
    EXPECT_EQ(opened.systems[0], QStringLiteral("Base"));
    EXPECT_EQ(opened.systems[1], QStringLiteral("Handheld"));
    EXPECT_EQ(opened.heights[0], QStringLiteral("20"));
    EXPECT_EQ(opened.heights[1], QStringLiteral("2"));
    EXPECT_EQ(opened.frequencies[0], QStringLiteral("440"));
    EXPECT_EQ(opened.frequencies[1], QStringLiteral("450"));
    EXPECT_TRUE(straight.Combo3[0]->isEnabled() && straight.Text1[0]->isEnabled() && straight.Text2[0]->isEnabled());
    // Nothing was written by filling the boxes.
    EXPECT_EQ(storedOverride(2, 3), 20);
    EXPECT_EQ(storedOverride(2, 5), 0);
    EXPECT_FALSE(network::state().NetworkModified);
    straight.close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    // The same pair reached from a computed one by changing the receiver.
    makeExactMap(101, 101, 100.0, [](int, int) { return 0; });
    frmLink& changed = open({3, 4, 3});
    ASSERT_TRUE(changed.NoProfileReason.isEmpty());
    voidAroundHill();
    link().linkPair.Net = 2;
    changed.setUnitChoice(1, 4);   // unit 5
    ASSERT_FALSE(changed.NoProfileReason.isEmpty());
    EXPECT_EQ(shown(changed), opened);
    EXPECT_TRUE(messages.messages().empty());
}

namespace {

// A KML file of one placemark, for the import of the units window.
QString writeOnePlacemark(const QString& folder) {
    const QString path = folder + QStringLiteral("/far.kml");
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly)) return QString();
    file.write("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<kml><Placemark><name>Far</name>"
               "<Point><coordinates>7.25,45.25,0</coordinates></Point></Placemark></kml>\n");
    return path;
}

// Runs `inside` on the units window, opened on `unit` as the user opens it,
// then closes it with OK.
void inUnitsWindow(QWidget* owner, int unit, const std::function<void(frmUnit&)>& inside) {
    QTimer::singleShot(0, [inside] {
        auto* units = qobject_cast<frmUnit*>(QApplication::activeModalWidget());
        ASSERT_NE(units, nullptr);
        inside(*units);
        units->findChild<QPushButton*>(QStringLiteral("Command2"))->click();
    });
    ShowUnitsWindow(owner, unit);
}

} // namespace

// Every kind of writer of the network's tables and of the map, each with
// the window open on Hill (Tx) and Tower (Rx) and one end made active by
// the user: live positions (a GPS fix, a channel datagram that also
// renames, a channel log replayed, an APRS report, Forget stations), the
// units window (Sort, Move down and up, Clear, an edit undone, Import), a
// cell of the map written. None of them tells the window: the tables do.
// The window follows on its own two units, wherever they went, and shows
// every text and picture a window opened afresh on them shows; the end the
// user made active stays highlighted, and Page Up and Ctrl+T act on it.
TEST_F(RadioLinkWindow, EveryWriterIsFollowedOnTheSameUnitsAndTheActiveEndStays) {
    messages.setAnswer(MsgResult::Yes);
    nameHillAndTower();
    const QString placemark = writeOnePlacemark(dir.path());
    ASSERT_FALSE(placemark.isEmpty());
    const struct {
        const char* name;
        std::function<void(frmLink&)> write;
    } writers[] = {
        {"a GPS fix moves the receiver",
         [](frmLink&) {
             live::settings().GPSunit = 5;
             QString fix = QStringLiteral("$GPRMC,123520,A,4515.000,N,00730.000,E,022.4,084.4,230394,003.1,W");
             ASSERT_TRUE(live::ParseNmeaSentence(fix));
         }},
        {"a channel datagram moves and renames the receiver",
         [](frmLink&) {
             live::LiveSettings& s = live::settings();
             s.GPSstatus = live::GpsBit::Channel;
             s.GPSudp = QStringLiteral("127.0.0.1");
             s.GPSport = testsupport::ReserveLoopbackPort();
             s.GPSunit = 1;
             live::StartGps();
             ASSERT_TRUE(live::runtime().channel.isOpen());
             QUdpSocket peer;
             peer.writeDatagram(live::BuildPositionDatagram(5, 7.5f, 45.25f, QStringLiteral("Mast"), QStringLiteral("01:02:03")),
                                QHostAddress::LocalHost, quint16(s.GPSport));
             const bool taken = QTest::qWaitFor([] { return live::PollMulticast(); }, 10000);
             live::settings() = live::LiveSettings{};
             live::StartGps();
             ASSERT_TRUE(taken);
         }},
        {"a channel log replayed",
         [this](frmLink&) {
             const QString path = dir.filePath(QStringLiteral("Log_Base_12_24_2009.txt"));
             QFile::remove(path);
             const QByteArray d = live::BuildPositionDatagram(5, 7.5f, 45.25f, QStringLiteral("Tower"), {});
             ASSERT_TRUE(live::AppendChannelLogLine(path, live::ReceivedLine(d, {}, 0x7F000001u, QTime(1, 2, 3)) + u' '));
             live::ReadMulticastLog(path);
         }},
        {"an APRS report moves and renames the receiver",
         [](frmLink&) {
             live::settings().AprsMinUnit = 5;
             live::AprsStationTable().clear();
             live::AprsNextUnit() = 0;
             live::ApplyAprsReport(live::ParseAprsFrame("AA1A>APRS,WIDE1-1:!4515.00N/00730.00E-Test\r"));
             live::AprsStationTable().clear();
         }},
        {"APRS Forget stations blanks the receiver",
         [](frmLink& w) {
             live::settings().AprsMinUnit = 5;
             live::frmAPRS aprs(&w);
             aprs.onClear();
         }},
        {"Sort",
         [](frmLink& w) { inUnitsWindow(&w, 1, [](frmUnit& u) { u.Command15->click(); }); }},
        {"Move down", [](frmLink& w) { inUnitsWindow(&w, 5, [](frmUnit& u) { u.Command17->click(); }); }},
        {"Move up", [](frmLink& w) { inUnitsWindow(&w, 3, [](frmUnit& u) { u.Command18->click(); }); }},
        {"Clear of the receiver",
         [](frmLink& w) {
             inUnitsWindow(&w, 5, [](frmUnit& u) {
                 u.List1->clearSelection();
                 u.List1->item(4)->setSelected(true);
                 u.Command12->click();
             });
         }},
        {"an edit undone",
         [](frmLink& w) {
             inUnitsWindow(&w, 5, [](frmUnit& u) {
                 network::state().units[5].latitude_deg += 0.1f;
                 u.Command7->click();
             });
         }},
        {"Import onto the receiver",
         [placemark](frmLink& w) {
             frmUnitEx import(&w);
             import.LoadChosenFile(placemark);
             ASSERT_EQ(import.List2->count(), 1);
             import.List1->setCurrentRow(4);
             import.List2->item(0)->setSelected(true);
             import.Command2->click();
             import.mnuApply->trigger();
         }},
        {"a cell of the map written",
         [](frmLink& w) {
             QDialog editor(&w);
             QTimer::singleShot(0, &editor, [&editor] {
                 terrain::state().elevationGrid.raw(terrain::RawCellReaders::Key())(30, 21) = 400;
                 editor.accept();
             });
             editor.exec();
         }},
    };
    const network::NetworkState start = network::state();
    const terrain::MapState map = terrain::state();
    const ProgramSettings settings = programSettings();
    for (const int side : {0, 1}) {
        for (const auto& c : writers) {
            SCOPED_TRACE(std::string(c.name) + (side == 0 ? ", Tx active" : ", Rx active"));
            network::state() = start;
            terrain::state() = map;
            programSettings() = settings;
            live::settings() = live::LiveSettings{};
            frmLink* w = &open({3, 5, 1});
            const network::UnitId tx = network::state().unitExtras[3].id, rx = network::state().unitExtras[5].id;
            // The user makes an end active: Ctrl+T from the receiver's.
            w->Picture1->setFocus();
            if (side == 0) QTest::keyClick(w->Picture1, Qt::Key_T, Qt::ControlModifier);
            ASSERT_EQ(radiolink::linkWindowState().ActiveSide, side);

            c.write(*w);
            if (HasFatalFailure()) return;
            ASSERT_TRUE(QTest::qWaitFor([w] { return w->showsCurrentNetwork(); }, 10000)) << "the window follows";
            QCoreApplication::processEvents();
            // Where the two units now are.
            int places[2] = {0, 0};
            for (int u = 1; u <= network::state().units.count(); ++u) {
                if (network::state().unitExtras[u].id == tx) places[0] = u;
                if (network::state().unitExtras[u].id == rx) places[1] = u;
            }
            ASSERT_TRUE(places[0] > 0 && places[1] > 0);
            EXPECT_EQ(w->TxUnit, places[0]);
            EXPECT_EQ(w->RxUnit, places[1]);
            const WindowFigures followed = figuresOf(*w);
            // What the keys below change, put back for the fresh window: the
            // tables, and the default heights of a pair without a common net.
            const network::NetworkState written = network::state();
            const terrain::MapState writtenMap = terrain::state();
            const ProgramSettings writtenSettings = programSettings();

            // The end the user chose stays the active one, highlighted.
            EXPECT_EQ(radiolink::linkWindowState().ActiveSide, side);
            const auto highlighted = [w](int i) {
                return w->Text1[std::size_t(i)]->palette().color(QPalette::Base) == QColor(160, 255, 160);
            };
            EXPECT_TRUE(highlighted(side));
            EXPECT_FALSE(highlighted(1 - side));
            // Page Up raises that end's height, and no other.
            const QString heights[2] = {w->Text1[0]->text(), w->Text1[1]->text()};
            w->Picture1->setFocus();
            QTest::keyClick(w->Picture1, Qt::Key_PageUp);
            EXPECT_NE(w->Text1[std::size_t(side)]->text(), heights[side]);
            EXPECT_EQ(w->Text1[std::size_t(1 - side)]->text(), heights[1 - side]);
            // Ctrl+T makes the other end the active one.
            QTest::keyClick(w->Picture1, Qt::Key_T, Qt::ControlModifier);
            EXPECT_EQ(radiolink::linkWindowState().ActiveSide, 1 - side);
            EXPECT_TRUE(highlighted(1 - side));
            w->close();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

            // A window opened afresh on the same two units, over the
            // network and map as the writer left them.
            network::state() = written;
            terrain::state() = writtenMap;
            programSettings() = writtenSettings;
            frmLink* fresh = &open({std::int16_t(places[0]), std::int16_t(places[1]), 1});
            const WindowFigures opened = figuresOf(*fresh);
            EXPECT_TRUE(followed == opened) << whereTheyDiffer(followed, opened);
            fresh->close();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
    }
    live::settings() = live::LiveSettings{};
    live::AprsStationTable().clear();
}
