// The single polar coverage dialog offscreen: its first load, unit
// switching, "Auto set", the enabling of sub-options, the preview, "Draw"
// and its refusals, and a screenshot.
#include "coverage/frmCoverage.h"

#include "core/ReadableText.h"
#include "core/Settings.h"
#include "core/TextBoxHelpers.h"
#include "core/UserMessages.h"
#include "coverage/CoverageOptions.h"
#include "coverage/CoverageState.h"
#include "link/LinkState.h"
#include "network/NetworkModel.h"
#include "pictures/ColorScales.h"
#include "pictures/PictureBox.h"
#include "tests/pictures/RenderFixtures.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <memory>
#include <vector>

using namespace coverage;

namespace {

// Fixture with a flat map and three units: Repeater and Handheld share net 1, Base is alone in net
// 2. The link pair points at the first two, which the dialog takes up when it opens. Settings go
// to an empty file in the test's folder, so a first load finds no stored values and shows the
// defaults.
class CoverageDialog : public rendertest::PictureWindowTest {
protected:
    void SetUp() override {
        PictureWindowTest::SetUp();
        settingsPath = path(QStringLiteral("vlt.ini"));
        testsupport::WriteFile(settingsPath, QByteArray());
        SetSettingsFilePath(settingsPath);
        programSettings().coverage.AntennaFolder = dir.path();
        rendertest::SetMap(101, 101, [](int, int) { return 0; });
        network::ReDimNetwork(2, 3, 2);
        network::NetworkState& net = network::state();
        // Entry 0 is a filler, so the names can be indexed by unit number from 1.
        const char* names[] = {"", "Repeater", "Handheld", "Base"};
        for (int u = 1; u <= 3; ++u) {
            // Places the units on grid points of the map just set: unit 1 at (20, 40), unit 2 at
            // (40, 50), unit 3 at (60, 60). The map comes first because its corners are used here.
            const terrain::GeoPosition p =
                terrain::GridPointPosition(terrain::state().mapCorners, 101, 101, 20 * u, 30 + 10 * u);
            net.units[u].longitude_deg = float(p.lon_deg);
            net.units[u].latitude_deg = float(p.lat_deg);
            net.units[u].name = network::FixedText<20>(QString::fromLatin1(names[u]));
        }
        for (int u = 1; u <= 2; ++u) {
            net.membership(1, u) = network::kMemberBit;
            // Gives the two units of net 1 different systems, 1 and 2, so a test that depends on a
            // system's values has to set both.
            net.systemNumber(1, u) = std::int16_t(u);
        }
        net.membership(2, 3) = network::kMemberBit;
        net.systemNumber(2, 3) = 1;
        net.coverage = network::CoverageSettings{};
        // Mode 1 is dBm, the unit the dialog opens in; the numbers match the indices of Option1.
        net.coverage.ThresholdMode = 1;
        coverageState() = CoverageState{};
        radiolink::state().linkPair = {1, 2, 1};
        // Clears the whole option mask before setting the defaults, so no bit from an earlier test
        // survives.
        SetCoverageOption(0xFFFF, false);
        SetCoverageOption(kCoverageOptionsDefault, true);
    }
    void TearDown() override {
        // Destroys the dialog while the settings path and the main window are still in place.
        dialog.reset();
        SetSettingsFilePath(QString());
        PictureWindowTest::TearDown();
    }
    frmCoverage& open() {
        dialog = std::make_unique<frmCoverage>(main);
        // The seed is set before show(), so the random outline of the preview is the same from run
        // to run.
        dialog->setPreviewSeed(7);
        dialog->show();
        return *dialog;
    }
    static QRgb red() { return qRgb(255, 0, 0); }
    static QColor textColour(const QLineEdit* box) { return box->palette().color(QPalette::Text); }

    QString settingsPath;
    std::unique_ptr<frmCoverage> dialog;
};

TEST_F(CoverageDialog, FirstLoadShowsTheDefaults) {
    frmCoverage& d = open();
    EXPECT_EQ(d.windowTitle(), "Single polar Radio coverage");
    const CoverageState& cs = coverageState();
    // Opening alone has filled these: the state was reset and the settings file is empty, so they
    // are the dialog's defaults.
    EXPECT_FLOAT_EQ(cs.CoverageLowThreshold, -107);
    EXPECT_FLOAT_EQ(cs.CoverageHighThreshold, -67);
    EXPECT_TRUE(d.Option2[2]->isChecked());   // worst case
    EXPECT_FALSE(d.Check4->isChecked());      // pattern not drawn
    EXPECT_TRUE(d.Check5->isChecked());       // Auto set
    EXPECT_TRUE(d.Option1[1]->isChecked());
    EXPECT_EQ(d.Text6->text(), "-107.0");
    EXPECT_EQ(d.Text7->text(), "-67.0");
    EXPECT_EQ(d.Text8->text(), "0.01");   // the network's D min as typed, not its binary expansion
    // The pair's net, its antenna from the network (the default options).
    EXPECT_EQ(d.Combo3->currentText(), network::DefaultNetName(1));
    // The antenna comes from the network, so its own pattern list is disabled.
    EXPECT_TRUE(d.Check8->isChecked());
    EXPECT_FALSE(d.Combo1->isEnabled());
    EXPECT_TRUE(d.Command1->isEnabled());
    EXPECT_TRUE(d.Command5->isEnabled());
    // Leaving without drawing still writes the settings read back below.
    d.reject();
    EXPECT_EQ(ReadSetting(QStringLiteral("CovLow"), QString()), "-107");
    EXPECT_EQ(ReadSetting(QStringLiteral("CovAutoset"), QString()), "1");
}

// One unit to switch to from dBm, with the texts both threshold boxes should then show. The texts
// are compared literally, so the number of decimals counts too.
struct UnitCase {
    const char* name;
    int option;
    const char* from;
    const char* to;
};

class UnitSwitch : public CoverageDialog, public ::testing::WithParamInterface<UnitCase> {};

TEST_P(UnitSwitch, FromDbm) {
    frmCoverage& d = open();
    d.Option1[std::size_t(GetParam().option)]->setChecked(true);
    EXPECT_EQ(d.Text6->text(), GetParam().from);
    EXPECT_EQ(d.Text7->text(), GetParam().to);
    // Each box holds what it shows, not its text measured against the other
    // box's number of the unit before.
    for (QLineEdit* box : {d.Text6, d.Text7}) {
        // Names the box in a failure message, as the loop runs the same checks on both.
        SCOPED_TRACE(box->objectName().toStdString());
        // The value is kept apart from the text, so the two could disagree after a switch; here
        // they have to match exactly.
        EXPECT_EQ(NumberBoxValue(box), box->text().toDouble());
        EXPECT_EQ(NumberBox::of(box)->state(), NumberBox::State::Good);
    }
}

INSTANTIATE_TEST_SUITE_P(Units, UnitSwitch,
                         ::testing::Values(UnitCase{"microvolt", 2, "1.0000", "100.0000"},
                                           UnitCase{"s_units", 0, "1", "40"},
                                           UnitCase{"db_microvolt_per_metre", 3, "50", "200"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(CoverageDialog, AutoSetTakesTheReceiverThreshold) {
    // Both systems get the same threshold, so the result does not depend on which end of the link
    // receives.
    network::state().systems[1].rxThreshold_dBm = -110;
    network::state().systems[2].rxThreshold_dBm = -110;
    frmCoverage& d = open();
    d.Check1[2]->setChecked(true);
    // The boxes are 20 apart here. "Auto set" moves "From" to the receiver's -110 and keeps that
    // distance, so "To" becomes -110 + 20 = -90.
    d.Text6->setText(QStringLiteral("-100"));
    d.Text7->setText(QStringLiteral("-80"));
    ASSERT_TRUE(d.Check5->isChecked());
    EXPECT_TRUE(d.drawClicked());
    EXPECT_FLOAT_EQ(coverageState().CoverageLowThreshold, -110);
    EXPECT_FLOAT_EQ(coverageState().CoverageHighThreshold, -90);
    EXPECT_EQ(d.result(), QDialog::Accepted);
    EXPECT_EQ(ReadSetting(QStringLiteral("CovLow"), QString()), "-110");
    EXPECT_EQ(ReadSetting(QStringLiteral("CovHigh"), QString()), "-90");
}

TEST_F(CoverageDialog, NeitherFillNorContourKeepsTheDialogOpen) {
    frmCoverage& d = open();
    // With contour and fill both off there is nothing to plot: "Draw" returns false and the
    // thresholds have no use, so their boxes are disabled.
    d.Check1[1]->setChecked(false);
    d.Check1[2]->setChecked(false);
    EXPECT_FALSE(d.drawClicked());
    EXPECT_TRUE(d.isVisible());
    EXPECT_FALSE(d.Text6->isEnabled());
    EXPECT_FALSE(d.Text7->isEnabled());
}

// "To" typed equal to "From" leaves both red (the pair needs a gap): Draw
// refuses rather than plot an empty range or numbers neither box shows.
TEST_F(CoverageDialog, RainbowKeepsFromBelowTo) {
    frmCoverage& d = open();
    // With "Auto set" on, the receiver's threshold would replace the typed numbers.
    d.Check5->setChecked(false);
    d.Check1[2]->setChecked(true);
    d.Check3->setChecked(true);
    d.Text6->setText(QStringLiteral("-70"));
    d.Text7->setText(QStringLiteral("-70"));
    EXPECT_EQ(textColour(d.Text7), RefusedTextColour(d.Text7));
    EXPECT_EQ(textColour(d.Text6), RefusedTextColour(d.Text6));
    // A refused text does not become the box's value. Both boxes read "-70", yet the values held
    // behind them still run upwards.
    const std::optional<double> from = NumberBoxValue(d.Text6), to = NumberBoxValue(d.Text7);
    ASSERT_TRUE(from && to);
    EXPECT_LT(*from, *to);
    EXPECT_FALSE(d.drawClicked());
    d.Text7->setText(QStringLiteral("-69.9"));   // the least gap
    // Editing "To" clears "From" as well: the pair is judged again as a whole on a change to
    // either box.
    EXPECT_NE(textColour(d.Text6), RefusedTextColour(d.Text6));
    EXPECT_NE(textColour(d.Text7), RefusedTextColour(d.Text7));
    EXPECT_TRUE(d.drawClicked());
    EXPECT_FLOAT_EQ(coverageState().CoverageLowThreshold, -70);
    // The gap of 0.1 is kept in the stored thresholds, not rounded away.
    EXPECT_FLOAT_EQ(coverageState().CoverageHighThreshold, -69.9f);
}

TEST_F(CoverageDialog, NoCommonNetDisablesDraw) {
    frmCoverage& d = open();
    d.Combo2[1]->setCurrentIndex(2);   // Base: only in net 2
    // The single entry is a notice and not a net, so a count of 1 does not mean that a net can be
    // chosen.
    EXPECT_EQ(d.Combo3->count(), 1);
    EXPECT_EQ(d.Combo3->currentText(), "No common net");
    EXPECT_FALSE(d.Command1->isEnabled());
    d.Combo2[1]->setCurrentIndex(0);   // the centre itself
    // With the centre picked as the other end the list is empty, without even the notice.
    EXPECT_EQ(d.Combo3->count(), 0);
    EXPECT_FALSE(d.Command1->isEnabled());
}

TEST_F(CoverageDialog, OutOfRangeBoxesTurnRedAndAreClampedByDraw) {
    frmCoverage& d = open();
    // Gives "Draw" something to plot, so that a missing fill and contour cannot be the reason for
    // a refusal.
    d.Check1[2]->setChecked(true);
    d.Text3->setText(QStringLiteral("25"));
    d.Text5->setText(QStringLiteral("5000"));
    EXPECT_EQ(textColour(d.Text3), RefusedTextColour(d.Text3));
    EXPECT_EQ(textColour(d.Text5), RefusedTextColour(d.Text5));
    // A number outside its own limits does not stop "Draw": 25 becomes 10 and 5000 becomes 1000. A
    // pair in the wrong order is refused instead, as other tests here show.
    EXPECT_TRUE(d.drawClicked());
    EXPECT_FLOAT_EQ(network::state().coverage.AztInc, 10);
    EXPECT_FLOAT_EQ(network::state().coverage.DMax, 1000);
}

// Under a locale that groups with "." a text of three decimals ("0.001")
// would read two ways: the window shows its numbers with the locale's mark,
// so the radial minimum the clamp raised to its least is what the box holds
// and what Draw keeps, opened again and again.
TEST_F(CoverageDialog, ClampedRadialMinimumIsKeptUnderACommaLocale) {
    // Restores the locale in its destructor, because a failed ASSERT returns from the test at once
    // and would skip a plain call at the end.
    struct LocaleBack {
        ~LocaleBack() { QLocale::setDefault(QLocale::c()); }
    } back;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    network::state().coverage.DMax = 50;
    // The first opening types a number below the least, the second checks what the first one
    // stored. A value misread on reopening would show up there.
    for (int opening = 0; opening < 2; ++opening) {
        frmCoverage& d = open();
        d.Check1[2]->setChecked(true);
        if (opening == 0) {
            d.Text8->setText(QStringLiteral("0,0001"));   // below the least: clamped up to it
            EXPECT_EQ(textColour(d.Text8), RefusedTextColour(d.Text8));
        } else {
            EXPECT_EQ(d.Text8->text(), QStringLiteral("0,001"));
            // 0.001 is the limit itself and therefore allowed, so the box is not red this time.
            EXPECT_NE(textColour(d.Text8), RefusedTextColour(d.Text8));
            EXPECT_EQ(d.Text5->text(), QStringLiteral("50"));
        }
        ASSERT_TRUE(NumberBoxValue(d.Text8).has_value()) << "opening " << opening;
        EXPECT_NEAR(*NumberBoxValue(d.Text8), 0.001, 1e-9);
        EXPECT_NEAR(*NumberBoxValue(d.Text5), 50, 1e-6);
        EXPECT_TRUE(d.drawClicked());
        // The stored minimum is a float, which cannot hold 0.001 exactly, hence a tolerance.
        EXPECT_NEAR(network::state().coverage.DMin, 0.001, 1e-7);
        EXPECT_FLOAT_EQ(network::state().coverage.DMax, 50);
        dialog.reset();
    }
}

// A threshold pair typed key by key, one box after the other, each new
// number beyond the other box's old one: every change reads both boxes as
// they stand, so no box stays red, Draw's plot and legend run from the
// typed numbers, and the window reopens with them. Every unit, either order.
TEST_F(CoverageDialog, ThresholdsTypedInEitherOrderAreTheOnesDrawn) {
    // One edit, made in the order listed. The order is the point of the test, as a number may
    // cross the other box's value until that one is typed too.
    struct Step {
        bool from;   // "From", else "To"
        const char* text;
    };
    struct Case {
        const char* name;
        int unit;   // 0 S-unit, 1 dBm, 2 microvolt, 3 dB-microvolt per metre
        std::vector<Step> steps;
        double from, to;
        double shownTolerance;   // the reopened boxes show the unit's rounding
    };
    // Most rows pass through a crossed pair. In the first, "From" becomes 45 while "To" is still
    // 40, and "To" 55 puts it right. The seventh goes back to "To" a second time: 20.5 lies above
    // 9 until 60 is typed.
    const Case cases[] = {
        {"s_units_from_above_the_old_to", 0, {{true, "45"}, {false, "55"}}, 45, 55, 0},
        {"s_units_to_below_the_old_from", 0, {{false, "0.5"}, {false, "5"}, {true, "2"}}, 2, 5, 0},
        {"dbm_from_above_the_old_to", 1, {{true, "-60"}, {false, "-20.5"}}, -60, -20.5, 0},
        {"dbm_to_below_the_old_from", 1, {{false, "-150"}, {true, "-180"}}, -180, -150, 0},
        {"microvolt_from_above_the_old_to", 2, {{true, "200"}, {false, "500"}}, 200, 500, 1e-3},
        {"microvolt_to_below_the_old_from", 2, {{false, "0.5"}, {true, "0.1"}}, 0.1, 0.5, 1e-6},
        // To "9", From "20.5" (red at that moment), then To "60".
        {"dbuv_per_m_to_then_from_then_to", 3, {{false, "9"}, {true, "20.5"}, {false, "60"}}, 20.5, 60, 0.5},
        {"dbuv_per_m_to_below_the_old_from", 3, {{false, "20"}, {true, "-5"}}, -5, 20, 0},
    };
    // Typing over the selected text replaces it, and every key is a change of its own: "-150"
    // passes through "-", "-1" and "-15", which must leave no lasting mark.
    const auto type = [](QLineEdit* box, const char* text) {
        box->setFocus();
        box->selectAll();
        QTest::keyClicks(box, QString::fromLatin1(text));
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Puts the default thresholds back for each case, since "the old" number in a case's name
        // is the default of its unit.
        coverageState() = CoverageState{};
        network::state().coverage.ThresholdMode = 1;
        {
            frmCoverage& d = open();
            // Selected before the typing, because changing the unit rewrites both boxes.
            d.Option1[std::size_t(c.unit)]->setChecked(true);
            d.Check5->setChecked(false);   // the typed thresholds, not the receiver's
            d.Check1[2]->setChecked(true);
            d.Check3->setChecked(true);   // rainbow: "To" in use
            for (const Step& step : c.steps) type(step.from ? d.Text6 : d.Text7, step.text);
            for (QLineEdit* box : {d.Text6, d.Text7}) {
                SCOPED_TRACE(box == d.Text6 ? "From" : "To");
                // A red box prints its tooltip, to help tell why the text was refused.
                EXPECT_NE(textColour(box), RefusedTextColour(box)) << box->toolTip().toStdString();
            }
            EXPECT_EQ(NumberBoxValue(d.Text6), c.from);
            EXPECT_EQ(NumberBoxValue(d.Text7), c.to);
            ASSERT_TRUE(d.drawClicked());
            // The legend runs from the typed "From" to the typed "To".
            const auto& legend = pictures::colorScales().SignalThresholds;
            // The tolerance grows with the number but is at least 0.01. For 500 it is 0.05; for a
            // negative threshold the product is negative and 0.01 applies.
            EXPECT_NEAR(legend[0], c.from, std::max(0.01, c.from * 1e-4));
            EXPECT_NEAR(legend[10], c.to, std::max(0.01, c.to * 1e-4));
            dialog.reset();
        }
        // A fresh dialog built from what "Draw" stored, so the checks below cover saving, loading
        // and the formatting of the numbers.
        frmCoverage& again = open();
        EXPECT_TRUE(again.Option1[std::size_t(c.unit)]->isChecked());
        const std::optional<double> from = NumberBoxValue(again.Text6), to = NumberBoxValue(again.Text7);
        ASSERT_TRUE(from && to);
        // Allows for the rounding of the shown text plus a small relative error for values kept as
        // floats.
        EXPECT_NEAR(*from, c.from, c.shownTolerance + std::abs(c.from) * 1e-5);
        EXPECT_NEAR(*to, c.to, c.shownTolerance + std::abs(c.to) * 1e-5);
        for (QLineEdit* box : {again.Text6, again.Text7}) EXPECT_NE(textColour(box), RefusedTextColour(box));
        dialog.reset();
    }
}

// The radial pair typed in either order, the new number beyond the old
// partner: neither box stays red and Draw keeps the typed range.
TEST_F(CoverageDialog, RadialRangeTypedInEitherOrderIsTheOneDrawn) {
    struct Case {
        const char* name;
        // Which box is filled first. In both rows the first number lies beyond the partner's old
        // value, so the pair is crossed until the second is set.
        bool minimumFirst;
        const char* minimum;
        const char* maximum;
        double dMin, dMax;
    };
    const Case cases[] = {
        {"minimum_above_the_old_maximum_first", true, "80", "120", 80, 120},
        {"maximum_below_the_old_minimum_first", false, "0.2", "0.5", 0.2, 0.5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Both cases start from 5 to 50, since the previous "Draw" has changed the range. The 80
        // lies above the old maximum and the 0.5 below the old minimum.
        network::state().coverage.DMin = 5;
        network::state().coverage.DMax = 50;
        frmCoverage& d = open();
        d.Check1[2]->setChecked(true);
        if (c.minimumFirst) {
            d.Text8->setText(QString::fromLatin1(c.minimum));
            d.Text5->setText(QString::fromLatin1(c.maximum));
        } else {
            d.Text5->setText(QString::fromLatin1(c.maximum));
            d.Text8->setText(QString::fromLatin1(c.minimum));
        }
        EXPECT_NE(textColour(d.Text8), RefusedTextColour(d.Text8));
        EXPECT_NE(textColour(d.Text5), RefusedTextColour(d.Text5));
        ASSERT_TRUE(d.drawClicked());
        // The typed numbers themselves are stored; neither was pulled to the old partner while the
        // pair was crossed.
        EXPECT_FLOAT_EQ(network::state().coverage.DMin, float(c.dMin));
        EXPECT_FLOAT_EQ(network::state().coverage.DMax, float(c.dMax));
        dialog.reset();
    }
}

// "From" typed above "To" leaves both red: Draw refuses rather than plot
// numbers neither box shows.
TEST_F(CoverageDialog, CrossedThresholdsAreRefusedByDraw) {
    frmCoverage& d = open();
    d.Option1[3]->setChecked(true);
    d.Check5->setChecked(false);
    d.Check1[2]->setChecked(true);
    d.Check3->setChecked(true);
    // "To" falls below the unit's "From" of 50, then "From" becomes 20.5, still above 9. No
    // further edit puts the pair right, so both boxes stay red.
    d.Text7->setText(QStringLiteral("9"));
    d.Text6->setText(QStringLiteral("20.5"));
    EXPECT_EQ(textColour(d.Text6), RefusedTextColour(d.Text6));
    EXPECT_EQ(textColour(d.Text7), RefusedTextColour(d.Text7));
    EXPECT_FALSE(d.drawClicked());
    ASSERT_FALSE(messages.messages().empty());
    // The last message is checked, as the refusal is what "Draw" reports.
    EXPECT_EQ(messages.messages().back().text, "\"From\" must be below \"To\".");
}

// One row of the enabling table: the ticks to set, the signal unit, then the states expected. The
// values are given by position, so their order has to match the heading above the rows.
struct EnableCase {
    const char* name;
    bool contour, fill, solid, network, rainbow, upper, autoset;
    // Index into Option1: 0 is S-units, 1 is dBm, 2 is microvolts.
    int unit;
    // Expected: solid, network style, rainbow, blur, auto set, from, to, threshold frame visible.
    bool eSolid, eNetwork, eRainbow, eBlur, eAutoset, eFrom, eTo, eFrame;
};

class Enabling : public CoverageDialog, public ::testing::WithParamInterface<EnableCase> {};

TEST_P(Enabling, Table) {
    const EnableCase& c = GetParam();
    frmCoverage& d = open();
    // The unit and the ticks are set in code, which also works on a disabled check box. A row can
    // therefore combine a disabled style with its tick still on, as "fill_off_disables_the_style"
    // does.
    d.Option1[std::size_t(c.unit)]->setChecked(true);
    d.Check1[1]->setChecked(c.contour);
    d.Check1[2]->setChecked(c.fill);
    d.Check1[3]->setChecked(c.solid);
    d.Check10->setChecked(c.network);
    d.Check3->setChecked(c.rainbow);
    d.Check2->setChecked(c.upper);
    d.Check5->setChecked(c.autoset);
    EXPECT_EQ(d.Check1[3]->isEnabled(), c.eSolid);
    EXPECT_EQ(d.Check10->isEnabled(), c.eNetwork);
    EXPECT_EQ(d.Check3->isEnabled(), c.eRainbow);
    EXPECT_EQ(d.Check1[4]->isEnabled(), c.eBlur);
    EXPECT_EQ(d.Check5->isEnabled(), c.eAutoset);
    EXPECT_EQ(d.Text6->isEnabled(), c.eFrom);
    EXPECT_EQ(d.Text7->isEnabled(), c.eTo);
    EXPECT_EQ(d.FrameThreshold->isVisibleTo(&d), c.eFrame);
    // The two buttons follow their own tick directly, so they need no expected column.
    EXPECT_EQ(d.Command2[1]->isEnabled(), c.contour);
    EXPECT_EQ(d.Command2[2]->isEnabled(), c.fill);
}

// What the rows show: the style boxes need the fill, the rainbow gives way to the solid network
// style, and blur needs a rainbow in use. Solid and network style together hide the threshold
// frame, even with the fill off. "To" needs the rainbow or the upper bound and, like "From", is
// disabled by "Auto set". S-units disable the "Auto set" box, but a tick already in it still
// counts.
INSTANTIATE_TEST_SUITE_P(
    Cases, Enabling,
    ::testing::Values(
        //               contour fill  solid  net    rainb  upper  auto  unit | solid  net    rainb  blur   auto   from   to     frame
        EnableCase{"nothing", false, false, true, false, true, false, false, 1, false, false, false, false, true, false, false, true},
        EnableCase{"fill_off_disables_the_style", true, false, true, true, true, true, false, 1, false, false, false, false, true, true, true, false},
        EnableCase{"network_style", false, true, true, true, true, false, false, 1, true, true, false, false, true, true, true, false},
        EnableCase{"rainbow_and_blur", false, true, true, false, true, false, false, 1, true, true, true, true, true, true, true, true},
        EnableCase{"one_colour_without_upper_bound", false, true, false, false, false, false, false, 1, true, true, true, false, true, true, false, true},
        EnableCase{"one_colour_with_upper_bound", false, true, false, false, false, true, false, 1, true, true, true, false, true, true, true, true},
        EnableCase{"auto_set_disables_from_and_to", false, true, false, false, true, false, true, 2, true, true, true, true, true, false, false, true},
        EnableCase{"s_units_disable_auto_set_but_it_still_holds", true, false, false, false, false, false, true, 0, false, false, false, false, false, false, false, true}),
    [](const auto& info) { return std::string(info.param.name); });

// Pixels of each colour of the preview and their mean distance from its centre.
struct ColourSpread {
    std::map<QRgb, int> count;
    std::map<QRgb, double> meanDistance;
};

// Reduces the preview to a pixel count and a mean radius per colour, which lets tests check the
// order of the bands without knowing the random outline. The centre is taken from the width for
// both axes, so the image has to be square.
ColourSpread spread(const frmCoverage& d) {
    ColourSpread s;
    const QImage& image = d.Picture1->image();
    const double c = image.width() / 2.0;
    std::map<QRgb, double> sum;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QRgb p = image.pixel(x, y);
            ++s.count[p];
            // The 0.5 measures from the middle of the pixel, not from its corner, which keeps
            // distances equal on opposite sides of the centre.
            sum[p] += std::hypot(x + 0.5 - c, y + 0.5 - c);
        }
    // A colour has an entry here once a pixel of it was seen, so n is at least 1 and the division
    // is defined.
    for (const auto& [colour, n] : s.count) s.meanDistance[colour] = sum[colour] / n;
    return s;
}

TEST_F(CoverageDialog, PreviewBandsOfTheNetworkStyle) {
    frmCoverage& d = open();
    // The contour would add a line in its own colour and upset the exact count of colours below.
    d.Check1[1]->setChecked(false);
    d.Check1[2]->setChecked(true);
    d.Check1[3]->setChecked(true);
    d.Check10->setChecked(true);
    const ColourSpread s = spread(d);
    const QRgb red = qRgb(255, 0, 0), yellow = qRgb(255, 255, 0), green = qRgb(0, 255, 0), white = qRgb(255, 255, 255);
    // An exact count also shows that the bands have hard edges: smoothing would add mixed colours.
    EXPECT_EQ(s.count.size(), 4u);   // the three classes on the white box
    ASSERT_TRUE(s.count.count(red) && s.count.count(yellow) && s.count.count(green) && s.count.count(white));
    // One red band outside, five yellow, six green inside.
    EXPECT_GT(s.meanDistance.at(red), s.meanDistance.at(yellow));
    EXPECT_GT(s.meanDistance.at(yellow), s.meanDistance.at(green));
    // Five yellow bands outweigh six green ones because rings farther from the centre cover more
    // pixels.
    EXPECT_GT(s.count.at(yellow), s.count.at(green));
}

TEST_F(CoverageDialog, PreviewBandsOfTheRainbowAndOfOneColour) {
    // Gives the scale entries test colours that can be recognised again, so a band tells which
    // entry painted it. The table is filled before the dialog draws its preview.
    for (int i = 0; i < pictures::kScaleColorCount; ++i)
        pictures::colorScales().SignalColorTable[std::size_t(i)] = rendertest::TestColour(i);
    frmCoverage& d = open();
    d.Check1[1]->setChecked(false);
    d.Check1[2]->setChecked(true);
    d.Check1[3]->setChecked(true);
    d.Check3->setChecked(true);
    const ColourSpread s = spread(d);
    // Colour k of the scale paints band k, from the outside in.
    for (int k = 0; k < 6; ++k) {
        // Stops the test before at() is asked for a colour that is not there, which would throw.
        ASSERT_TRUE(s.count.count(rendertest::TestRgb(k))) << k;
        if (k > 0) {
            EXPECT_GT(s.meanDistance.at(rendertest::TestRgb(k - 1)), s.meanDistance.at(rendertest::TestRgb(k))) << k;
        }
    }

    // Set before the rainbow is unticked, because that change redraws the preview and picks the
    // colour up.
    d.AreaColor = pictures::ScaleRgb(0, 0, 255);
    d.Check3->setChecked(false);
    const ColourSpread one = spread(d);
    // The outermost band white, on white; every other band blue.
    EXPECT_EQ(one.count.size(), 2u);
    EXPECT_GT(one.count.at(qRgb(0, 0, 255)), 100);
}

TEST_F(CoverageDialog, ContourOnlyIsOneOutlineAtAboutHalfTheRadius) {
    frmCoverage& d = open();
    d.Check1[2]->setChecked(false);
    // Assigned before the contour is ticked, for the tick is what redraws the outline in this
    // colour.
    d.ContourColor = pictures::ScaleRgb(255, 0, 0);
    d.Check1[1]->setChecked(true);
    const ColourSpread s = spread(d);
    EXPECT_EQ(s.count.size(), 2u);
    ASSERT_TRUE(s.count.count(qRgb(255, 0, 0)));
    // Ring 1 lies at 12/24 of a radius between 36.5 and 73 pixels.
    EXPECT_GT(s.meanDistance.at(qRgb(255, 0, 0)), 36.5 * 12 / 24 - 1);
    // Half of 36.5 is 18.25 and half of 73 is 36.5. With one pixel of slack for the line, the mean
    // has to lie between 17.25 and 37.5.
    EXPECT_LT(s.meanDistance.at(qRgb(255, 0, 0)), 73.0 * 12 / 24 + 1);
}

TEST_F(CoverageDialog, PreviewWithTheSameSeedIsTheSame) {
    frmCoverage& d = open();
    d.Check1[1]->setChecked(true);
    // Seeding and drawing are separate steps: the seed has to be set again right before each
    // drawing that is to be repeated.
    d.setPreviewSeed(11);
    d.DrawCov();
    const QImage first = d.Picture1->image();
    d.setPreviewSeed(11);
    d.DrawCov();
    EXPECT_EQ(d.Picture1->image(), first);
    // Drawn without a new seed, so the random sequence runs on and the outline differs. This shows
    // that the equality above comes from the seed and not from a fixed picture.
    d.DrawCov();
    EXPECT_NE(d.Picture1->image(), first);
}

TEST_F(CoverageDialog, Screenshot) {
    // Fills the whole table with the ramp. Its argument is held within 1..10, so entry 0 takes the
    // colour of 1 and entries past 10 take that of 10.
    for (int i = 0; i < pictures::kScaleColorCount; ++i)
        pictures::colorScales().SignalColorTable[std::size_t(i)] = pictures::RampColor(std::max(1, std::min(10, i)));
    frmCoverage& d = open();
    d.Check1[1]->setChecked(true);
    d.Check1[2]->setChecked(true);
    d.Check1[3]->setChecked(true);
    d.Check3->setChecked(true);
    // Lets pending layout and paint events finish before the dialog is grabbed.
    QApplication::processEvents();
    const QImage shot = d.grab().toImage();
    // A rough lower limit that catches an empty or collapsed dialog without fixing its exact size.
    EXPECT_GT(shot.width(), 300);
    const QByteArray folder = qgetenv("VLT_SCREENSHOT_DIR");
    if (!folder.isEmpty()) shot.save(QString::fromLocal8Bit(folder) + QStringLiteral("/frmCoverage.png"));
}

} // namespace
