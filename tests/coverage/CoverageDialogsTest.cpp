// The interference and Fresnel dialogs offscreen over a small network: what
// they show on opening, how their boxes check and clamp, and what Draw
// stores. Draw's plot is replaced by a counter.
#include "coverage/frmFresnel.h"
#include "core/ReadableText.h"
#include "coverage/frmInterference.h"

#include "core/Language.h"
#include "core/ProgramSettings.h"
#include "core/Settings.h"
#include "core/TextBoxHelpers.h"
#include "coverage/CoverageOptions.h"
#include "coverage/CoverageState.h"
#include "link/LinkState.h"
#include "network/NetworkModel.h"
#include "tests/core/ConversionShortcutDriver.h"
#include "tests/support/TestSupport.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QRadioButton>
#include <gtest/gtest.h>

#include <utility>

using namespace coverage;

namespace {

const char* const kKeys[] = {"CovLow", "IntfUnit", "IntfSI", "IntfAD", "IntfColor", "IntfADcol",
                             "IntfTO1", "IntfTO2", "FresnelMin", "FresnelMax"};

bool isRed(const QLineEdit* box) { return box->palette().color(QPalette::Text) == RefusedTextColour(box); }

// Units 1..3 enabled members of nets 1 and 3; unit 4 disabled, in every
// net; net 2 holds units 1 and 2 only.
class Dialogs : public ::testing::Test {
protected:
    void SetUp() override {
        savedLocale = QLocale();
        QLocale::setDefault(QLocale::c());
        for (const char* key : kKeys) WriteSetting(QLatin1String(key), QString());
        network::state() = network::NetworkState{};
        network::ReDimNetwork(3, 4, 1);
        network::NetworkState& nw = network::state();
        for (int u = 1; u <= 4; ++u) {
            nw.units[u].name.set(QStringLiteral("Site %1").arg(u));
            for (int j = 1; j <= 3; ++j) {
                if (j == 2 && u == 3) continue;
                nw.membership(j, u) = network::kMemberBit;
                nw.systemNumber(j, u) = 1;
            }
        }
        nw.units[4].flags = 0;
        nw.coverage.ThresholdMode = 1;
        radiolink::state().linkPair = radiolink::LinkPair{1, 3, 3};
        coverageState() = CoverageState{};
        programSettings().coverage.CombSav = kCoverageOptionsDefault;
        programSettings().coverage.CombSize_px = 5;
        WriteSetting(QStringLiteral("IntfUnit"), QStringLiteral("2"));
    }
    void TearDown() override { QLocale::setDefault(savedLocale); }

    QLocale savedLocale;
    int plots = 0;
    testsupport::MessageCapture messages{1};
};

// ------------------------------------------------------------- interference

TEST_F(Dialogs, InterferenceOpensOnTheCommonNetsOfItsThreeUnits) {
    frmInterference d;
    EXPECT_EQ(d.windowTitle(), "Interference Radio coverage");
    EXPECT_EQ(d.Combo1[0]->currentIndex(), 0);
    EXPECT_EQ(d.Combo1[1]->currentIndex(), 1);
    EXPECT_EQ(d.Combo1[2]->currentIndex(), 2);
    EXPECT_EQ(d.Label1->text(), "2 common net(s)");
    EXPECT_EQ(d.netMap(), (std::vector<int>{1, 3}));
    EXPECT_EQ(d.Combo6->currentIndex(), 1);   // the link pair's net
    EXPECT_TRUE(d.Command2->isEnabled());
    EXPECT_TRUE(d.Command4->isEnabled());
    EXPECT_EQ(d.Label5->text(), QStringLiteral("Azimuth (") + DegreeSign() + ")");
    EXPECT_EQ(d.Option1[3]->text(), QStringLiteral("dB") + MicrovoltUnit() + "/m");
    EXPECT_EQ(d.Frame2->title(), "Wanted");
    EXPECT_TRUE(d.Command6->isVisibleTo(&d));
    EXPECT_FALSE(d.Text6->isVisibleTo(&d));
}

TEST_F(Dialogs, InterferenceUnitChoicesWithoutACommonNet) {
    struct Case {
        const char* name;
        int wanted, interferer, mobile;
    } cases[] = {
        {"an interferer beyond the unit table", 0, -1, 2},
        {"one unit twice", 0, 0, 2},
        {"a disabled unit", 0, 3, 2},
    };
    for (const Case& c : cases) {
        frmInterference d;
        d.Combo1[0]->setCurrentIndex(c.wanted);
        d.Combo1[1]->setCurrentIndex(c.interferer);
        d.Combo1[2]->setCurrentIndex(c.mobile);
        emit d.Combo1[1]->activated(c.interferer);
        EXPECT_EQ(d.Label1->text(), "No common net") << c.name;
        EXPECT_FALSE(d.Command2->isEnabled()) << c.name;
        EXPECT_EQ(d.Combo6->count(), 0) << c.name;
        d.Command2->click();
        EXPECT_EQ(plots, 0);
    }
    // Opening with IntfUnit beyond the table leaves the interferer unselected.
    WriteSetting(QStringLiteral("IntfUnit"), QStringLiteral("9"));
    frmInterference d;
    EXPECT_EQ(d.Combo1[1]->currentIndex(), -1);
    EXPECT_EQ(d.Label1->text(), "No common net");
    EXPECT_FALSE(d.Command2->isEnabled());
}

TEST_F(Dialogs, InterferenceMinimumSignalInFourUnits) {
    coverageState().CoverageLowThreshold = -107;
    WriteSetting(QStringLiteral("CovLow"), QStringLiteral("-107"));
    frmInterference d;
    d.runPlot = [this] { ++plots; };
    EXPECT_TRUE(d.Option1[1]->isChecked());
    EXPECT_EQ(d.Text1->text(), "-107.0");
    const struct {
        int option;
        const char* shown;
    } steps[] = {{2, "1.0000"}, {0, "1"}, {3, "50"}, {1, "-107.0"}};
    for (const auto& s : steps) {
        d.Option1[std::size_t(s.option)]->click();
        EXPECT_EQ(d.Text1->text(), s.shown) << "unit " << s.option;
    }
    // One microvolt is -107 dBm; the threshold mode follows the unit.
    d.Option1[2]->click();
    d.Text1->setText(QStringLiteral("1"));
    EXPECT_FALSE(isRed(d.Text1));
    d.Command2->click();
    EXPECT_EQ(plots, 1);
    EXPECT_EQ(ReadSettingDouble(QStringLiteral("CovLow"), 0), -107);
    EXPECT_EQ(network::state().coverage.ThresholdMode, 2);
    // S-units take the number typed, within 1..60.
    frmInterference s;
    s.runPlot = [this] { ++plots; };
    s.Option1[0]->click();
    s.Text1->setText(QStringLiteral("75"));
    EXPECT_TRUE(isRed(s.Text1));
    s.Command2->click();
    EXPECT_EQ(coverageState().CoverageLowThreshold, 60);
}

// A minimum signal with a fraction is drawn with and reopens as typed, in
// the units whose pattern shows no fraction too.
// Delays and take-off times edited by hand below 0 open as the default:
// their boxes take 0 or more, and would open red.
TEST_F(Dialogs, InterferenceTimesEditedBelowZeroOpenAsTheDefault) {
    WriteSetting(QStringLiteral("IntfAD"), QStringLiteral("-5"));
    WriteSetting(QStringLiteral("IntfTO1"), QStringLiteral("-0.5"));
    WriteSetting(QStringLiteral("IntfTO2"), QStringLiteral("0.25"));
    frmInterference d;
    EXPECT_EQ(d.Text6->text(), "0");
    EXPECT_EQ(d.Text7->text(), "0");
    EXPECT_EQ(d.Text8->text(), "0.25");
    for (QLineEdit* box : {d.Text6, d.Text7, d.Text8}) EXPECT_FALSE(isRed(box)) << box->objectName().toStdString();
}

TEST_F(Dialogs, InterferenceMinimumSignalReopensAsTyped) {
    const struct {
        int option;
        const char* typed;
        const char* reopened;
    } cases[] = {{0, "1.5", "1.5"},   {0, "9", "9"},        {1, "-107.25", "-107.25"},
                 {1, "-90", "-90.0"}, {3, "50.5", "50.5"}, {3, "40", "40"}};
    for (const auto& c : cases) {
        {
            frmInterference d;
            d.runPlot = [this] { ++plots; };
            d.Option1[std::size_t(c.option)]->click();
            d.Text1->setText(QString::fromLatin1(c.typed));
            EXPECT_FALSE(isRed(d.Text1)) << c.typed;
            d.Command2->click();
        }
        frmInterference again;
        EXPECT_TRUE(again.Option1[std::size_t(c.option)]->isChecked()) << c.typed;
        EXPECT_EQ(again.Text1->text(), QString::fromLatin1(c.reopened)) << "unit " << c.option << ", typed " << c.typed;
    }
}

TEST_F(Dialogs, InterferenceBoxesClampAsTheyAreTyped) {
    // The S/I opens within the range its box takes: a kept 120 reopens as
    // typed, a hand-edited 900 (outside the box's range) as the default.
    for (const auto& [stored, shown] : {std::pair{"120", "120"}, std::pair{"900", "10"}, std::pair{"-7.5", "-7.5"}}) {
        WriteSetting(QStringLiteral("IntfSI"), QString::fromLatin1(stored));
        frmInterference opened;
        EXPECT_EQ(opened.Text2->text(), QString::fromLatin1(shown)) << stored;
        EXPECT_FALSE(isRed(opened.Text2)) << stored;
    }
    frmInterference d;
    d.Text2->setText(QStringLiteral("600"));
    EXPECT_TRUE(isRed(d.Text2));
    EXPECT_EQ(coverageState().MinimumSI, 500);
    // A text that is no number stores nothing: the size before stays.
    const auto sizeBefore = programSettings().coverage.CombSize_px;
    d.Text3->setText(QStringLiteral("abc"));
    EXPECT_TRUE(isRed(d.Text3));
    EXPECT_EQ(programSettings().coverage.CombSize_px, sizeBefore);
    // A block size is a whole number of pixels: a fraction is refused too.
    d.Text3->setText(QStringLiteral("7.4"));
    EXPECT_TRUE(isRed(d.Text3));
    EXPECT_EQ(programSettings().coverage.CombSize_px, sizeBefore);
    d.Text3->setText(QStringLiteral("7"));
    EXPECT_EQ(programSettings().coverage.CombSize_px, 7);
    // The antenna boxes, with the dialog's own antenna settings.
    d.Check8->click();
    ASSERT_FALSE(d.Check8->isChecked());
    EXPECT_TRUE(d.Text4->isEnabled());
    d.Text4->setText(QStringLiteral("360"));
    EXPECT_TRUE(isRed(d.Text4));
    EXPECT_FLOAT_EQ(network::state().unitExtras[1].coverageAntennaAzimuth_deg, 359.999f);
    d.Text9->setText(QStringLiteral("-95"));
    EXPECT_FLOAT_EQ(network::state().unitExtras[2].coverageAntennaTilt_deg, -90.0f);
    d.Check1->click();
    EXPECT_EQ(int(network::state().unitExtras[1].coverageBits) & 2, 2);
}

// Shift + release on an azimuth or elevation box opens the conversion tool
// for angles, once the boxes are the dialog's own (not the network's).
TEST_F(Dialogs, InterferenceAngleBoxesConvertFromMils) {
    frmInterference d;
    d.show();
    const std::pair<const char*, QLineEdit*> angles[] = {
        {"Text4", d.Text4}, {"Text10", d.Text10}, {"Text5", d.Text5}, {"Text9", d.Text9}};
    ASSERT_TRUE(d.Check8->isChecked());   // greyed: the network's antennas
    for (const auto& [name, box] : angles) {
        ASSERT_FALSE(box->isEnabled()) << name;
        EXPECT_FALSE(testsupport::ReleaseMouseOnBox(box).opened) << name;
    }
    d.Check8->click();
    for (const auto& [name, box] : angles) {
        SCOPED_TRACE(name);
        testsupport::ExpectConversionShortcut(box, 2);
        testsupport::ExpectNoConversionTool(box);
    }
    // 10 mils reach the transmitters' coverage antennas.
    EXPECT_FLOAT_EQ(network::state().unitExtras[1].coverageAntennaAzimuth_deg, 0.5625f);
    EXPECT_FLOAT_EQ(network::state().unitExtras[1].coverageAntennaTilt_deg, 0.5625f);
    EXPECT_FLOAT_EQ(network::state().unitExtras[2].coverageAntennaAzimuth_deg, 0.5625f);
    EXPECT_FLOAT_EQ(network::state().unitExtras[2].coverageAntennaTilt_deg, 0.5625f);
    const std::pair<const char*, QLineEdit*> others[] = {{"Text1", d.Text1}, {"Text2", d.Text2}, {"Text3", d.Text3},
                                                         {"Text6", d.Text6}, {"Text7", d.Text7}, {"Text8", d.Text8}};
    for (const auto& [name, box] : others) {
        const QString before = box->text();
        EXPECT_FALSE(testsupport::ReleaseMouseOnBox(box).opened) << name;
        EXPECT_EQ(box->text(), before) << name;
    }
    d.reject();
}

TEST_F(Dialogs, InterferenceTimeDelayTickedWithZeroStoresTheSITest) {
    WriteSetting(QStringLiteral("IntfAD"), QStringLiteral("0.00002"));
    frmInterference d;
    d.runPlot = [this] { ++plots; };
    EXPECT_TRUE(d.Check3->isChecked());
    EXPECT_EQ(d.Frame2->title(), "Tx #1");
    EXPECT_EQ(d.Frame5->title(), "Tx #2");
    EXPECT_FALSE(d.Command6->isVisibleTo(&d));
    EXPECT_TRUE(d.Text7->isVisibleTo(&d));
    d.Text6->setText(QStringLiteral("0"));
    d.Command2->click();
    EXPECT_EQ(plots, 1);
    EXPECT_EQ(coverageState().AcceptableDelay, 0);
    EXPECT_EQ(ReadSettingDouble(QStringLiteral("IntfAD"), -1), 0);
}

TEST_F(Dialogs, InterferenceSwapExchangesTheTransmitters) {
    network::state().unitExtras[1].coverageBits = 2;
    frmInterference d;
    EXPECT_TRUE(d.Check1->isChecked());
    EXPECT_FALSE(d.Check2->isChecked());
    d.Command6->click();
    EXPECT_EQ(d.Combo1[0]->currentIndex(), 1);
    EXPECT_EQ(d.Combo1[1]->currentIndex(), 0);
    EXPECT_FALSE(d.Check1->isChecked());
    EXPECT_TRUE(d.Check2->isChecked());
    EXPECT_EQ(d.Label1->text(), "2 common net(s)");
}

TEST_F(Dialogs, InterferenceDrawWritesTheEightKeys) {
    frmInterference d;
    d.runPlot = [this] { ++plots; };
    d.Check3->click();   // time delay on
    d.Text6->setText(QStringLiteral("0.00001"));
    d.Text7->setText(QStringLiteral("0.000002"));
    d.Text8->setText(QStringLiteral("-3"));   // no negative take-off time
    d.Text2->setText(QStringLiteral("12"));
    d.Text1->setText(QStringLiteral("-95"));
    d.setSwatchColour(0, 0x00FF00);
    d.setSwatchColour(1, 0x0000FF);
    d.setSwatchColour(2, 0x00FFFF);
    d.Command2->click();
    EXPECT_EQ(plots, 1);
    EXPECT_EQ(d.result(), QDialog::Accepted);
    EXPECT_EQ(ReadSettingDouble(QStringLiteral("CovLow"), 0), -95);
    EXPECT_EQ(ReadSettingInt(QStringLiteral("IntfUnit"), 0), 2);
    EXPECT_EQ(ReadSettingInt(QStringLiteral("IntfColor"), 0), 0x0000FF);
    EXPECT_EQ(ReadSettingDouble(QStringLiteral("IntfSI"), 0), 12);
    EXPECT_NEAR(ReadSettingDouble(QStringLiteral("IntfAD"), 0), 1e-5, 1e-12);
    EXPECT_EQ(ReadSettingInt(QStringLiteral("IntfADcol"), 0), 0x00FFFF);
    EXPECT_NEAR(ReadSettingDouble(QStringLiteral("IntfTO1"), 0), 2e-6, 1e-12);
    EXPECT_EQ(ReadSettingDouble(QStringLiteral("IntfTO2"), -1), 0);
    EXPECT_EQ(network::state().coverage.ColorArea, 0x00FF00);
    const radiolink::LinkPair& pair = radiolink::state().linkPair;
    EXPECT_EQ(pair.CentreUnit, 1);
    EXPECT_EQ(pair.MobileUnit, 3);
    EXPECT_EQ(pair.Net, 3);
    EXPECT_EQ(coverageState().InterfererUnit, 2);
}

// ------------------------------------------------------------------ Fresnel

TEST_F(Dialogs, FresnelFirstOpening) {
    frmFresnel d;
    EXPECT_EQ(d.windowTitle(), "Fresnel Zone Coverage");
    EXPECT_EQ(d.Text1->text(), "0.55");
    EXPECT_EQ(d.Text2->text(), "1.05");
    // Each range box holds what it shows, within what the other holds: the
    // minimum is not measured against a maximum not yet filled in.
    for (QLineEdit* box : {d.Text1, d.Text2, d.Text3, d.Text4}) {
        SCOPED_TRACE(box->objectName().toStdString());
        EXPECT_EQ(NumberBoxValue(box), box->text().toDouble());
        EXPECT_FALSE(isRed(box));
    }
    EXPECT_EQ(NumberBox::of(d.Text1)->maximum(), 1.05);
    EXPECT_EQ(NumberBox::of(d.Text2)->minimum(), 0.55);
    EXPECT_EQ(NumberBox::of(d.Text3)->maximum(), NumberBoxValue(d.Text4));
    EXPECT_EQ(d.Frame3->title(), QStringLiteral("Azimuth range (") + DegreeSign() + ")");
    EXPECT_EQ(d.Combo2[0]->currentIndex(), 0);
    EXPECT_EQ(d.Combo2[1]->currentIndex(), 2);
    EXPECT_EQ(d.netMap(), (std::vector<int>{1, 3}));
    EXPECT_EQ(d.Combo3->currentIndex(), 1);
    EXPECT_TRUE(d.Command1->isEnabled());
}

TEST_F(Dialogs, FresnelUnitChoices) {
    frmFresnel d;
    d.Combo2[1]->setCurrentIndex(0);
    emit d.Combo2[1]->activated(0);
    EXPECT_EQ(d.Combo3->count(), 3);   // the same unit twice: its nets are listed
    EXPECT_FALSE(d.Command1->isEnabled());
    d.Combo2[1]->setCurrentIndex(3);
    emit d.Combo2[1]->activated(3);
    EXPECT_EQ(d.Combo3->count(), 1);
    EXPECT_EQ(d.Combo3->itemText(0), "No common net");
    EXPECT_FALSE(d.Command1->isEnabled());
}

TEST_F(Dialogs, FresnelDrawClampsWhatItStores) {
    frmFresnel d;
    d.runPlot = [this] { ++plots; };
    d.Text1->setText(QStringLiteral("1.2"));
    d.Text2->setText(QStringLiteral("0.8"));
    EXPECT_TRUE(isRed(d.Text1));
    EXPECT_TRUE(isRed(d.Text2));
    // Crossed ratios show no band Draw could paint: refused, nothing stored.
    d.Command1->click();
    EXPECT_EQ(plots, 0);
    ASSERT_EQ(messages.messages().size(), 1u);
    EXPECT_EQ(messages.messages()[0].text, "\"Minimum\" must not be above \"Maximum\".");
    EXPECT_FLOAT_EQ(coverageState().FresnelMinRatio, 0.55f);
    d.Text1->setText(QStringLiteral("0.8"));
    d.Text2->setText(QStringLiteral("1.2"));
    d.Text3->setText(QStringLiteral("0"));
    d.Text4->setText(QStringLiteral("5000"));
    EXPECT_TRUE(isRed(d.Text3));
    EXPECT_TRUE(isRed(d.Text4));
    d.Text5->setText(QStringLiteral("400"));
    d.Text6->setText(QStringLiteral("90"));
    EXPECT_TRUE(isRed(d.Text5));
    d.setSwatchColour(0x123456);
    d.Check1->click();
    EXPECT_TRUE(HasCoverageOption(CoverageOption::SolidBlocks));
    d.Command1->click();
    EXPECT_EQ(plots, 1);
    EXPECT_FLOAT_EQ(coverageState().FresnelMinRatio, 0.8f);
    EXPECT_FLOAT_EQ(coverageState().FresnelMaxRatio, 1.2f);
    EXPECT_EQ(ReadSettingDouble(QStringLiteral("FresnelMin"), 0), 0.8);
    EXPECT_EQ(ReadSettingDouble(QStringLiteral("FresnelMax"), 0), 1.2);
    // Boxes beyond their limits are drawn with what they hold: the limit.
    const network::CoverageSettings& cov = network::state().coverage;
    EXPECT_FLOAT_EQ(cov.DMin, 0.001f);
    EXPECT_FLOAT_EQ(cov.DMax, 1000);
    EXPECT_FLOAT_EQ(cov.AztMin, 360);
    EXPECT_FLOAT_EQ(cov.AztMax, 90);
    EXPECT_EQ(cov.ColorArea, 0x123456);
    EXPECT_EQ(radiolink::state().linkPair.Net, 3);
    // The next opening shows what Draw stored.
    frmFresnel again;
    EXPECT_EQ(again.Text1->text(), "0.8");
    EXPECT_EQ(again.Text2->text(), "1.2");
}

// A pair typed one box after the other, the new number beyond the other
// box's old one: every change reads both boxes as they stand, so neither
// box stays red, Draw stores the typed numbers and the window reopens with
// them. Either order; the ratios and the radial range alike.
TEST_F(Dialogs, FresnelPairsTypedInEitherOrder) {
    struct Case {
        const char* name;
        QLineEdit* frmFresnel::*low;
        QLineEdit* frmFresnel::*high;
        const char* first[2];   // low, high typed first (the old pair)
        bool lowFirst;          // then low then high, or high then low
        const char* typed[2];
        double stored[2];
    };
    const auto ratios = [] {
        return std::pair{double(coverageState().FresnelMinRatio), double(coverageState().FresnelMaxRatio)};
    };
    const auto radial = [] {
        return std::pair{double(network::state().coverage.DMin), double(network::state().coverage.DMax)};
    };
    const Case cases[] = {
        // Maximum raised above the old one, then the minimum above the old maximum.
        {"ratios, minimum then maximum", &frmFresnel::Text1, &frmFresnel::Text2, {"1", "2"}, true, {"3", "10"}, {3, 10}},
        {"ratios, maximum then minimum", &frmFresnel::Text1, &frmFresnel::Text2, {"1", "2"}, false, {"3", "10"}, {3, 10}},
        {"ratios down, maximum then minimum", &frmFresnel::Text1, &frmFresnel::Text2, {"5", "10"}, false, {"-3", "2"},
         {-3, 2}},
        {"ratios down, minimum then maximum", &frmFresnel::Text1, &frmFresnel::Text2, {"5", "10"}, true, {"-3", "2"},
         {-3, 2}},
        {"radial, minimum then maximum", &frmFresnel::Text3, &frmFresnel::Text4, {"1", "5"}, true, {"20", "60"}, {20, 60}},
        {"radial, maximum then minimum", &frmFresnel::Text3, &frmFresnel::Text4, {"1", "5"}, false, {"20", "60"}, {20, 60}},
        {"radial down, maximum then minimum", &frmFresnel::Text3, &frmFresnel::Text4, {"10", "50"}, false, {"0.5", "2"},
         {0.5, 2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        {
            frmFresnel d;
            d.runPlot = [this] { ++plots; };
            QLineEdit* low = d.*c.low;
            QLineEdit* high = d.*c.high;
            // The old pair, typed so that neither order is in the way.
            high->setText(QStringLiteral("999"));
            low->setText(QString::fromLatin1(c.first[0]));
            high->setText(QString::fromLatin1(c.first[1]));
            if (c.lowFirst) {
                low->setText(QString::fromLatin1(c.typed[0]));
                high->setText(QString::fromLatin1(c.typed[1]));
            } else {
                high->setText(QString::fromLatin1(c.typed[1]));
                low->setText(QString::fromLatin1(c.typed[0]));
            }
            EXPECT_FALSE(isRed(low));
            EXPECT_FALSE(isRed(high));
            EXPECT_EQ(NumberBoxValue(low), c.stored[0]);
            EXPECT_EQ(NumberBoxValue(high), c.stored[1]);
            const int before = plots;
            d.Command1->click();
            EXPECT_EQ(plots, before + 1);
        }
        const auto stored = c.low == &frmFresnel::Text1 ? ratios() : radial();
        EXPECT_FLOAT_EQ(float(stored.first), float(c.stored[0]));
        EXPECT_FLOAT_EQ(float(stored.second), float(c.stored[1]));
        frmFresnel again;
        EXPECT_EQ((again.*c.low)->text(), QString::fromLatin1(c.typed[0]));
        EXPECT_EQ((again.*c.high)->text(), QString::fromLatin1(c.typed[1]));
    }
    EXPECT_TRUE(messages.messages().empty());
}

} // namespace

// With VLT_SCREENSHOT_DIR set, both dialogs as they open are written there.
TEST_F(Dialogs, Screenshots) {
    const QString folder = qEnvironmentVariable("VLT_SCREENSHOT_DIR");
    if (folder.isEmpty()) GTEST_SKIP() << "VLT_SCREENSHOT_DIR not set";
    QDir().mkpath(folder);
    WriteSetting(QStringLiteral("IntfAD"), QStringLiteral("0.00001"));
    frmInterference i;
    i.show();
    i.adjustSize();
    EXPECT_TRUE(i.grab().save(folder + QStringLiteral("/interference-dialog.png")));
    frmFresnel f;
    f.show();
    f.adjustSize();
    EXPECT_TRUE(f.grab().save(folder + QStringLiteral("/fresnel-dialog.png")));
}
