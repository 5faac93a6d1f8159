// frmCombine: what the controls do, the buttons and "Cancel".
#include "coverage/frmCombine.h"

#include "antenna/AntennaAiming.h"
#include "core/CommonDialogs.h"
#include "core/NumberText.h"
#include "core/ProgramSettings.h"
#include "core/Settings.h"
#include "core/ShownNumber.h"
#include "core/TextBoxHelpers.h"
#include "core/UserMessages.h"
#include "core/ValueHelpers.h"
#include "core/frmConversion.h"
#include "coverage/CombinedCoverage.h"
#include "coverage/CombinedSettingsFile.h"
#include "coverage/CoverageOptions.h"
#include "coverage/CoverageOutputFolder.h"
#include "coverage/CoverageState.h"
#include "coverage/ViewPatternButtons.h"
#include "link/LinkState.h"
#include "network/UnitQueries.h"
#include "pictures/Legend.h"
#include "pictures/MapOverlays.h"
#include "pictures/PictureState.h"
#include "pictures/frmColors.h"
#include "pictures/frmPic.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QFrame>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QLocale>
#include <QMdiArea>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>

#include <algorithm>
#include <cmath>
#include <optional>

namespace coverage {

namespace {

// Turns control events into changes of shared state and keeps the dependent controls in step.
// Typed antenna, height and signal values go straight to that state, while ticks, mobile and net
// stay in the widgets until a button commits them. A change of net runs netListClicked(), then
// unitListClicked(), which fills the unit panel; m_filling and signal blockers stop the code's own
// changes from coming back as user edits. "Draw" and "Load data" record an outcome for the opener
// and close the dialog. A rejected dialog passes through done(), which restores heights and back
// colours.
constexpr char kIsotropic[] = "omni.ant";

// The range a "From" or "To" box keeps for each signal unit.
struct SignalBounds {
    double low, high;
};
// Indexed by CombinedSignalUnit, so the rows follow the order of the Option1 buttons. The third
// row, the microvolt one, stays above 0, where a logarithmic series can start.
constexpr SignalBounds kSignalBounds[4] = {{1, 60}, {-200, -10}, {1e-20, 1e20}, {-9, 200}};

// Conversion tool kinds.
constexpr int kConvertDistance = 0;
constexpr int kConvertHeight = 1;
constexpr int kConvertAngle = 2;

// The maximum range "Draw" stores, km.
constexpr double kMinRange_km = 0.01;
constexpr double kMaxRange_km = 1000;

// The box's number: the value it holds (a text that is no number leaves
// the one before), else its text as one number; 0 when there is none.
double typedNumber(const QLineEdit* box) {
    return HeldBoxNumber(box).value_or(0);
}

QString shownNumber(double v) {
    return ShownNumber(v, 'g', 7);
}

// Colours are packed with red in the low byte: 0x302010 is red 16, green 32, blue 48.
// programColour() packs them back and drops the alpha.
QColor qColour(std::int32_t c) { return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF); }
std::int32_t programColour(const QColor& c) { return c.red() | c.green() << 8 | c.blue() << 16; }

void paintSwatch(QFrame* swatch, std::int32_t colour) {
    QPalette p = swatch->palette();
    p.setColor(QPalette::Window, qColour(colour));
    swatch->setPalette(p);
}

std::int32_t swatchColour(const QFrame* swatch) { return programColour(swatch->palette().color(QPalette::Window)); }

bool isMember(int net, int unit) {
    const std::uint8_t* m = network::state().membership.at(net, unit);
    return m && (*m & network::kMemberBit);
}

// The option bits are stored as a float, so they are rounded to an integer before any mask is
// applied.
int bitsOf(const network::UnitExtra& e) { return int(std::nearbyint(e.coverageBits)); }

} // namespace

// ---------------------------------------------------------------- wiring

void frmCombine::connectHandlers() {
    // load() ticks the boxes from this table and optionBoxClicked() writes the bits back through
    // it. Check6 alone is inverted: its bit means no background, so a tick clears it.
    m_optionBoxes = {
        {Check2, CoverageOption::SaveRasterData, true},   {Check4, CoverageOption::SaveFrames, true},
        {Check5, CoverageOption::ListUnselectedUnits, true}, {Check6, CoverageOption::NoPatternBackground, false},
        {Check7, CoverageOption::SmallPatterns, true},    {Check8, CoverageOption::NetworkAntennas, true},
        {Check9, CoverageOption::MaximumRange, true},     {Check10, CoverageOption::SolidBlocks, true},
        {Check11, CoverageOption::CompleteSound, true},   {Check12, CoverageOption::BestUnit, true},
        {Check13, CoverageOption::UpperBound, true},      {Check14, CoverageOption::AmplitudeSum, true},
        {Check15, CoverageOption::SignalLayer, true},     {Check16, CoverageOption::NetworkStyle, true},
        {Check17, CoverageOption::PngFrames, true},
    };
    for (const OptionBox& o : m_optionBoxes)
        connect(o.box, &QAbstractButton::toggled, this, [this, box = o.box] { optionBoxClicked(box); });
    // Check1 has no option bit, so this is its only route to the range controls.
    for (QCheckBox* box : {Check1, Check13})
        connect(box, &QCheckBox::toggled, this, &frmCombine::updateRangeControls);

    connect(Check3, &QCheckBox::toggled, this, [this](bool checked) {
        // Bit 1 (value 2) is "Draw pattern"; bit 0, the fixed-unit tick, is kept: 1 becomes 3 when
        // ticked and 1 again when unticked.
        if (network::UnitExtra* e = currentExtra()) e->coverageBits = float((bitsOf(*e) & ~2) | (checked ? 2 : 0));
        Frame5->setVisible(checked);
    });
    connect(Combo1, &QComboBox::currentIndexChanged, this, [this] {
        if (!m_filling) UpdateCombineDrawEnabled();
    });
    connect(Combo2, &QComboBox::currentIndexChanged, this, [this] {
        if (!m_filling) netListClicked();
    });
    connect(Combo3, &QComboBox::currentIndexChanged, this, [this] {
        if (!m_filling) patternClicked();
    });
    connect(List1, &QListWidget::currentRowChanged, this, [this] {
        if (!m_filling) unitListClicked();
    });
    // Ticking a unit makes it the current one, as a click on its box does.
    connect(List1, &QListWidget::itemChanged, this, [this](QListWidgetItem* item) {
        if (m_filling) return;
        {
            // Without the blocker a new current row would run unitListClicked() a second time. The
            // call below must still happen when the row stays the same, as the tick itself decides
            // whether the panel shows.
            const QSignalBlocker block(List1);
            List1->setCurrentItem(item);
        }
        unitListClicked();
    });

    for (int k = 0; k < 4; ++k)
        connect(Option1[std::size_t(k)], &QRadioButton::toggled, this, [this, k](bool on) {
            if (on) signalUnitClicked(k);
        });
    for (int k = 0; k < 2; ++k) {
        connect(Option2[std::size_t(k)], &QRadioButton::toggled, this, [k](bool on) {
            if (on) coverageState().CombinedLinkDirection = k;
        });
        connect(Option3[std::size_t(k)], &QRadioButton::toggled, this, [k](bool on) {
            if (on) coverageState().PlotInSelection = k == 1;
        });
    }

    // The signal unit is looked up at each edit, not when the box is connected, so the two boxes
    // serve four separate ranges. bound is 0 for "From" and 1 for "To".
    const auto rangeBox = [this](QLineEdit* box, int bound) {
        connect(box, &QLineEdit::textChanged, this, [this, box, bound] {
            CoverageState& cs = coverageState();
            const int unit = std::clamp(cs.CombinedSignalUnit, 0, 3);
            const SignalBounds b = kSignalBounds[unit];
            cs.CombinedSignalRange[std::size_t(unit)][std::size_t(bound)] = float(ClampTextValue(b.low, b.high, box));
        });
    };
    rangeBox(Text1From, 0);
    rangeBox(Text1To, 1);
    connect(Text2, &QLineEdit::textChanged, this, [this] {
        programSettings().coverage.CombSize_px = std::int16_t(std::nearbyint(
            ClampTextValue(kMinCoverageBlockSize_px, kMaxCoverageBlockSize_px, Text2)));
    });
    // Writes to whichever unit is current at that moment, also when unitListClicked() fills the
    // box; the row must therefore be changed before the box is.
    connect(Text3, &QLineEdit::textChanged, this, [this] {
        const float v = float(ClampTextValue(0, 359.999, Text3));
        if (network::UnitExtra* e = currentExtra()) e->coverageAntennaAzimuth_deg = v;
    });
    connect(Text6, &QLineEdit::textChanged, this, [this] {
        const float v = float(ClampTextValue(-90, 90, Text6));
        if (network::UnitExtra* e = currentExtra()) e->coverageAntennaTilt_deg = v;
    });
    connect(Text4, &QLineEdit::textChanged, this, [this] {
        // unitListClicked() disables the box while it shows a unit's height. Without this test the
        // shown value would be stored as an override for the net.
        if (!Text4->isEnabled()) return;
        const float v = float(ClampTextValue(0.5, 99999, Text4));
        if (chosenNet() < 1 || currentUnit() < 1) return;
        if (float* height = network::state().antennaHeight_m.at(chosenNet(), currentUnit())) *height = v;
    });
    // The number goes nowhere yet; drawClicked() reads it from the box and stores it.
    connect(Text5, &QLineEdit::textChanged, this, [this] { ClampTextValue(0.001, 1000, Text5); });
    connect(Text7, &QLineEdit::textChanged, this,
            [this] { coverageState().MinimumSI = float(ClampTextValue(-500, 500, Text7)); });

    connect(Command1, &QPushButton::clicked, this, &frmCombine::colorClicked);
    connect(Command2, &QPushButton::clicked, this, &frmCombine::drawClicked);
    connect(Command3, &QPushButton::clicked, this, &frmCombine::reject);
    connect(Command4, &QPushButton::clicked, this, &frmCombine::loadSettingsClicked);
    connect(Command5, &QPushButton::clicked, this, &frmCombine::saveSettingsClicked);
    connect(Command6, &QPushButton::clicked, this, &frmCombine::viewPatternClicked);
    connect(Command7, &QPushButton::clicked, this, &frmCombine::loadDataClicked);
    connect(Command8, &QPushButton::clicked, this, &frmCombine::previewClicked);
    connect(Command9, &QPushButton::clicked, this, &frmCombine::backcolorClicked);
}

// ---------------------------------------------------------------- queries

int frmCombine::currentUnit() const { return List1->currentRow() + 1; }
// The state counts nets and units from 1: row 0 gives 1, and no choice (-1) gives 0, which callers
// test as none.
int frmCombine::chosenNet() const { return Combo2->currentIndex() + 1; }
int frmCombine::chosenMobile() const { return Combo1->currentIndex() + 1; }

network::UnitExtra* frmCombine::currentExtra() {
    const int u = currentUnit();
    return u >= 1 ? network::state().unitExtras.at(u) : nullptr;
}

// ---------------------------------------------------------------- handlers

void frmCombine::optionBoxClicked(QAbstractButton* box) {
    for (const OptionBox& o : m_optionBoxes)
        if (o.box == box) SetCoverageOption(o.bit, box->isChecked() == o.setWhenChecked);
    if (box == Check12) {
        Text7->setVisible(Check12->isChecked());
        Label8->setVisible(Check12->isChecked());
    } else if (box == Check4) {
        Check17->setVisible(Check4->isChecked());
    } else if (box == Check9) {
        Text5->setEnabled(Check9->isChecked());
    } else if (box == Check8) {
        // With network antennas in use the three fields are locked, since LoadNetAntennaSettings()
        // would overwrite them. Unticking brings back no earlier values: the units keep the ones
        // last loaded.
        const bool own = !Check8->isChecked();
        for (QWidget* w : std::initializer_list<QWidget*>{Combo3, Text3, Text6}) w->setEnabled(own);
        netListClicked();
    } else if (box == Check16 || box == Check13) {
        updateRangeControls();
    }
}

// The range boxes and the colour swatch follow "Network style", "Rainbow"
// and the upper-bound box.
void frmCombine::updateRangeControls() {
    const bool networkStyle = Check16->isChecked();
    for (QWidget* w : std::initializer_list<QWidget*>{Text1From, Text1To, Label11, Label5, Check13})
        w->setVisible(!networkStyle);
    Check1->setEnabled(!networkStyle);
    Shape1->setVisible(!networkStyle && !Check1->isChecked());
    // The rainbow spreads its thresholds between both ends, so it needs "To" even where no upper
    // bound applies.
    Text1To->setEnabled(Check13->isChecked() || Check1->isChecked());
}

// Fills the panel for the current unit, or hides it unless the unit is ticked and a member of the
// chosen net. It copes with no unit or no net, and both ways out settle the "Draw" button.
void frmCombine::unitListClicked() {
    network::NetworkState& net = network::state();
    const int u = currentUnit();
    const int n = chosenNet();
    if (n < 1) {
        Command5->setEnabled(false);
        Frame4->setVisible(false);
        Frame5->setVisible(false);
        UpdateCombineDrawEnabled();
        return;
    }
    Command5->setEnabled(true);
    QListWidgetItem* item = u >= 1 ? List1->item(u - 1) : nullptr;
    network::UnitExtra* e = currentExtra();
    if (e && item && isMember(n, u) && item->checkState() == Qt::Checked) {
        // 1. The viewer's gain: the antenna of u's system in the net.
        if (const std::int16_t* s = net.systemNumber.at(n, u); s && net.systems.contains(*s))
            radiolink::state().linkSummary.AntennaGainForward = net.systems[*s].antennaGain_dBi;
        // 2. The last item naming u's file, else the first.
        const QString file = e->coverageAntennaFile.toLower();
        // The loop has no break, so with matches at items 2 and 5 item 5 wins; without a match
        // item 0 stays chosen.
        int chosen = 0;
        for (int i = 0; i < Combo3->count(); ++i)
            if (Combo3->itemText(i).toLower() == file) chosen = i;
        m_filling = true;
        Combo3->setCurrentIndex(std::min(chosen, Combo3->count() - 1));
        m_filling = false;
        // Called by hand since the combo was changed in silence. If the unit's file was not in the
        // list, this stores the first entry as its file.
        patternClicked();
        // 3-5.
        Frame4->setTitle(item->text());
        const float azimuth = e->coverageAntennaAzimuth_deg, tilt = e->coverageAntennaTilt_deg;
        Text3->setText(shownNumber(azimuth));
        Text6->setText(shownNumber(tilt));
        Check3->setChecked(bitsOf(*e) & 2);
        // 6. Showing the height must not make it an override.
        Text4->setEnabled(false);
        Text4->clear();
        Text4->setText(shownNumber(network::UnitAntennaHeight(std::int16_t(n), std::int16_t(u))));
        Text4->setEnabled(true);
        // 7.
        Frame4->setVisible(true);
        Frame5->setVisible(Check3->isChecked());
        paintSwatch(Shape2, net.units[u].backColor);
    } else {
        Frame4->setVisible(false);
        Frame5->setVisible(false);
    }
    UpdateCombineDrawEnabled();
}

void frmCombine::netListClicked() {
    // The antennas are loaded first so that the panel filled next shows the new net's values.
    if (Check8->isChecked()) LoadNetAntennaSettings();
    unitListClicked();
}

void frmCombine::patternClicked() {
    const QString text = Combo3->currentText();
    if (network::UnitExtra* e = currentExtra(); e && Combo3->currentIndex() >= 0 && e->coverageAntennaFile != text)
        e->coverageAntennaFile = text;
    // An omnidirectional antenna has no direction to set, so its angle controls are hidden; the
    // stored angles stay as they are.
    const bool directional = text != QLatin1String(kIsotropic);
    for (QWidget* w : std::initializer_list<QWidget*>{Text3, Text6, Label1, Label4}) w->setVisible(directional);
    UpdateCombineDrawEnabled();
}

void frmCombine::UpdateCombineDrawEnabled() {
    const int m = chosenMobile();
    const int n = chosenNet();
    bool enabled = false;
    if (m > 0 && n > 0 && isMember(n, m)) {
        // Stops at the first fixed unit that will do. The mobile itself does not count: with
        // members 1 and 3 and mobile 1, ticking only 1 leaves "Draw" off, and ticking 3 turns it
        // on.
        for (int p = 1; p <= List1->count() && !enabled; ++p)
            enabled = p != m && isMember(n, p) && List1->item(p - 1)->checkState() == Qt::Checked;
    }
    Command2->setEnabled(enabled);
}

// Overwrites the coverage antenna of units whether ticked or not; with no net chosen nothing is
// touched. The panel is not refreshed here, so a caller has to run unitListClicked() afterwards.
void frmCombine::LoadNetAntennaSettings() {
    const int n = chosenNet();
    if (n < 1) return;
    network::NetworkState& net = network::state();
    for (int i = 1; i <= net.units.count() && i <= net.unitExtras.count(); ++i) {
        network::UnitExtra& e = net.unitExtras[i];
        const std::int16_t* s = net.systemNumber.at(n, i);
        // A unit without a known system gets an empty file name instead of keeping that of the
        // former net.
        e.coverageAntennaFile = s && net.systemExtras.contains(*s) ? net.systemExtras[*s].antennaType : QString();
        const std::int16_t* code = net.antennaAzimuth.at(n, i);
        if (code && *code >= network::kAimedAtUnit) {
            // Codes from kAimedAtUnit up name the unit aimed at: kAimedAtUnit + 7 means unit 7.
            // Azimuth and elevation are then computed from the two units, and the stored elevation
            // is not read.
            const int target = *code - network::kAimedAtUnit;
            double ab = 0, ba = 0;
            GetUnitBearings(std::int16_t(i), std::int16_t(target), ab, ba);
            e.coverageAntennaAzimuth_deg = float(ab);
            e.coverageAntennaTilt_deg = float(GetUnitElevationAngle(std::int16_t(n), std::int16_t(i), std::int16_t(target)));
        } else {
            const std::int16_t* elevation = net.antennaElevation.at(n, i);
            // Fixed angles are stored in tenths of a degree: 1234 becomes 123.4. A missing entry
            // gives 0.
            e.coverageAntennaAzimuth_deg = code ? float(*code) / 10 : 0;
            e.coverageAntennaTilt_deg = elevation ? float(*elevation) / 10 : 0;
        }
    }
}

void frmCombine::signalUnitClicked(int k) {
    CoverageState& cs = coverageState();
    // Must come before the texts are set: their handler stores each number under
    // CombinedSignalUnit and would otherwise overwrite the range of the former unit.
    cs.CombinedSignalUnit = k;
    const auto range = cs.CombinedSignalRange[std::size_t(k)];
    Text1From->setText(shownNumber(range[0]));
    Text1To->setText(shownNumber(range[1]));
    paintSwatch(Shape1, cs.CoverageColor);
}

void frmCombine::SetRainbowScale() {
    const double f = typedNumber(Text1From);
    const double t = typedNumber(Text1To);
    auto& thresholds = pictures::colorScales().SignalThresholds;
    const bool microvolt = coverageState().CombinedSignalUnit == kMicrovolt;
    // Eleven thresholds make ten equal steps with both ends included: from -120 to -20 they are
    // -120, -110 and so on to -20.
    for (int i = 0; i <= 10; ++i) {
        double v = 0;
        if (microvolt) {
            // Testing f first keeps the division from running on 0, and the negated comparison
            // also rejects a NaN ratio. The thresholds then keep their earlier values.
            if (f == 0 || !(t / f > 0)) continue;   // the series has no start or no ratio
            // Equal ratios instead of equal steps, rounded to two decimals: from 1 to 1024 the
            // exponent grows by 0.30103 each time, giving 1, 2, 4, 8 and so on up to 1024.
            v = std::nearbyint(f * std::pow(10.0, i * std::log10(t / f) / 10) * 100) / 100;
        } else {
            v = f + i * (t - f) / 10;
        }
        if (std::isfinite(v)) thresholds[std::size_t(i)] = float(v);
    }
}

void frmCombine::commitListChecks() {
    network::NetworkState& net = network::state();
    // A unit with extra data but no list row counts as unticked. Only bit 0 changes: 3 becomes 2
    // when the tick is gone, so the pattern flag survives.
    for (int i = 1; i <= net.unitExtras.count(); ++i) {
        const QListWidgetItem* item = List1->item(i - 1);
        const bool checked = item && item->checkState() == Qt::Checked;
        network::UnitExtra& e = net.unitExtras[i];
        e.coverageBits = float((bitsOf(e) & ~1) | (checked ? 1 : 0));
    }
}

void frmCombine::toggleAllChecks() {
    // A mixed list is ticked throughout; only a list that is already fully ticked is cleared.
    bool all = true;
    for (int i = 0; i < List1->count(); ++i) all = all && List1->item(i)->checkState() == Qt::Checked;
    // Each change would otherwise make its item the current one and refill the panel; one refresh
    // at the end is enough.
    m_filling = true;
    for (int i = 0; i < List1->count(); ++i) List1->item(i)->setCheckState(all ? Qt::Unchecked : Qt::Checked);
    m_filling = false;
    unitListClicked();
}

// ---------------------------------------------------------------- buttons

void frmCombine::colorClicked() {
    if (Check16->isChecked() || Check1->isChecked()) {
        SetRainbowScale();
        pictures::state().ColorScaleKind =
            Check16->isChecked() ? pictures::ScaleKind::NetworkStyle : pictures::ScaleKind::Signal;
        pictures::ShowColorScaleDialog();
    } else {
        CoverageState& cs = coverageState();
        cs.CoverageColor = programColour(ChooseColorDialog(this, qColour(cs.CoverageColor)));
        paintSwatch(Shape1, cs.CoverageColor);
    }
}

void frmCombine::backcolorClicked() {
    const std::int32_t colour = programColour(ChooseColorDialog(this, qColour(swatchColour(Shape2))));
    paintSwatch(Shape2, colour);
    const int u = currentUnit();
    if (u >= 1 && network::state().units.contains(u)) network::state().units[u].backColor = colour;
}

void frmCombine::viewPatternClicked() {
    // The viewer shows the unit's antenna as the panel describes it: the
    // list's file, the azimuth and tilt boxes, with the unit's system gain.
    AntennaViewRequest& request = coverageState().antennaView;
    // typedNumber() gives 0 for a box without a number, and the limits keep the angle within 0 to
    // 360 whatever the box holds.
    network::state().coverage.AntennaAzimuth = float(MaxVar(0.0, MinVar(360.0, typedNumber(Text3))));
    request.elevation_deg = float(MaxVar(-90.0, MinVar(90.0, typedNumber(Text6))));
    request.file = Combo3->currentText().toLower();
    request.mode = -2;
    AntennaViewerRequest viewer;
    viewer.PatternFile = request.file;
    viewer.ViewMode = kFixedAntennaNoCursor;
    viewer.AntennaAzimuth = network::state().coverage.AntennaAzimuth;
    viewer.AntennaElevation = request.elevation_deg;
    viewer.AntennaGain = UnitSystemAntennaGain(std::int16_t(chosenNet()), std::int16_t(currentUnit()));
    ShowAntennaViewer(this, viewer);
}

void frmCombine::previewClicked() {
    // DrawNetPatterns() takes no arguments and works from shared state, so ticks, mobile and net
    // are committed first. A later cancel does not take them back.
    commitListChecks();
    CoverageState& cs = coverageState();
    cs.CombinedMobile = chosenMobile();
    cs.CombinedNet = chosenNet();
    if (frmPic* window = pictures::state().CurrentPicture.data()) {
        if (QMdiArea* area = window->mdiArea()) area->setActiveSubWindow(window);
        window->raise();
    }
    pictures::ClearMapOverlays();
    QApplication::setOverrideCursor(Qt::WaitCursor);
    DrawNetPatterns();
    QApplication::restoreOverrideCursor();
}

void frmCombine::drawClicked() {
    if (!Command2->isEnabled()) return;
    CoverageState& cs = coverageState();
    // 1-3.
    commitListChecks();
    if (Check1->isChecked()) {
        SetRainbowScale();
        pictures::state().ColorScaleKind = pictures::ScaleKind::Signal;
    } else {
        pictures::state().ColorScaleKind = pictures::ScaleKind::Elevation;
    }
    // Remembered for the next opening: load() then selects the signal scale again, and
    // FillCombineDialog() ticks "Rainbow" from it.
    cs.CombinedRainbow = pictures::state().ColorScaleKind == pictures::ScaleKind::Signal;
    // 4-6.
    cs.CombinedMobile = chosenMobile();
    cs.CombinedNet = chosenNet();
    // The range the box holds; a box that never held one (its text refused
    // since the window opened) leaves the range as it was.
    if (const std::optional<double> range = HeldBoxNumber(Text5))
        network::state().coverage.DMax = float(MaxVar(kMinRange_km, MinVar(kMaxRange_km, *range)));
    WriteSetting(QStringLiteral("IntfSI"), QString::number(double(cs.MinimumSI), 'g', 7));
    // 7. The opener runs the plot.
    m_outcome = Outcome::Draw;
    // accept() ends in done() with a result other than Rejected, so heights and back colours stay
    // as edited.
    accept();
}

void frmCombine::loadDataClicked() {
    QString& dataPath = network::state().CovDataFile;
    // dataPath refers to the network's own field, so this default stays there even if the file
    // dialog is cancelled.
    if (dataPath.isEmpty()) dataPath = QStringLiteral("CoverageData.txt");
    // Where the plot wrote it: beside the network, or in the program folder.
    const QString path =
        ShowOpenFileDialog(this, CoverageOutputPath(dataPath), QStringLiteral("Text file (TXT)"),
                           QStringLiteral("*.txt"), QStringLiteral("Load coverage data"), QStringLiteral("txt"));
    if (path.isEmpty()) return;
    dataPath = path;
    pictures::state().ColorScaleKind = Check1->isChecked() ? pictures::ScaleKind::Signal : pictures::ScaleKind::Elevation;
    coverageState().CombinedRainbow = pictures::state().ColorScaleKind == pictures::ScaleKind::Signal;
    m_outcome = Outcome::LoadData;
    m_dataFile = path;
    accept();
}

void frmCombine::loadSettingsClicked() {
    QString& settingsPath = network::state().CovFile;
    const QString path =
        ShowOpenFileDialog(this, settingsPath, QStringLiteral("Coverage file (COV)"), QStringLiteral("*.cov"),
                           QStringLiteral("Open a coverage file"), QStringLiteral("cov"));
    // Cancel, or a path that is no file, leaves both the remembered path and the state alone.
    if (path.isEmpty() || !QFileInfo(path).isFile()) return;
    settingsPath = path;
    const CombinedSettingsLoad load = LoadCombinedSettings(path);
    for (const QString& message : load.messages) ShowMessage(message, MsgStyle::OkCancel | MsgStyle::Exclamation);
    FillCombineDialog();
}

void frmCombine::saveSettingsClicked() {
    if (Combo1->currentIndex() < 0 || Combo2->currentIndex() < 0) return;
    network::NetworkState& net = network::state();
    int checked = 0;
    for (int i = 1; i <= net.unitExtras.count(); ++i)
        if (const QListWidgetItem* item = List1->item(i - 1); item && item->checkState() == Qt::Checked) ++checked;
    if (checked == 0) return;
    const QString path =
        ShowSaveFileDialog(this, net.CovFile, QStringLiteral("Coverage file (COV)"), QStringLiteral("*.cov"),
                           QStringLiteral("Save a coverage file"), QStringLiteral("cov"));
    if (path.isEmpty()) return;
    net.CovFile = path;
    CoverageState& cs = coverageState();
    cs.CombinedMobile = chosenMobile();
    cs.CombinedNet = chosenNet();
    // The file is written from shared state, so the mobile, the net and the ticks have to be
    // committed before the call below.
    commitListChecks();
    QString error;
    if (!SaveCombinedSettings(path, &error)) ShowMessage(error, MsgStyle::OkOnly | MsgStyle::Exclamation);
}

// ---------------------------------------------------------------- closing

void frmCombine::done(int result) {
    // "Cancel" (or Escape, or the close box) takes back what the network
    // would save: the net's antenna heights and the units' back colours.
    if (result == QDialog::Rejected) {
        network::NetworkState& net = network::state();
        net.antennaHeight_m = m_savedHeights;
        // Both counts bound the loop, so neither array is read past its end if they differ in
        // length.
        for (int u = 0; u <= net.units.count() && u < int(m_savedBackColors.size()); ++u)
            net.units[u].backColor = m_savedBackColors[std::size_t(u)];
    }
    QDialog::done(result);
}

// Gathers what a cancel would lose from the network and the widgets. Equality is member by member,
// so an edit that was undone by hand counts as no change.
frmCombine::Shown frmCombine::shownNow() const {
    const network::NetworkState& net = network::state();
    Shown shown;
    shown.heights = net.antennaHeight_m;
    for (int u = 0; u <= net.units.count(); ++u) shown.backColors.push_back(net.units[u].backColor);
    for (int i = 0; i < List1->count(); ++i) shown.ticks.push_back(List1->item(i)->checkState() == Qt::Checked);
    shown.mobile = chosenMobile();
    shown.net = chosenNet();
    return shown;
}

void frmCombine::reject() {
    if (!(shownNow() == m_shown) && !AgreesToDiscardChanges()) return;
    // The base call ends in done() with Rejected, where heights and colours are restored.
    QDialog::reject();
}

bool frmCombine::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        // Masks out flags such as the keypad one; the equality test then accepts Ctrl+A but not
        // Ctrl+Shift+A.
        const Qt::KeyboardModifiers held = key->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
        // In a text box Ctrl+A selects its text, as everywhere else; from
        // any other control it ticks or unticks every fixed unit.
        const bool inTextBox = qobject_cast<QLineEdit*>(watched) != nullptr;
        if (key->key() == Qt::Key_A && held == Qt::ControlModifier && !inTextBox) {
            toggleAllChecks();
            return true;
        }
    } else if (event->type() == QEvent::MouseButtonRelease) {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        const Qt::KeyboardModifiers held = mouse->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
        // The release is not consumed, so the box still handles it after the tool returns.
        if (held == Qt::ShiftModifier) {
            if (watched == Text3 || watched == Text6) ShowConversionTool(static_cast<QLineEdit*>(watched), kConvertAngle);
            else if (watched == Text4) ShowConversionTool(Text4, kConvertHeight);
            else if (watched == Text5) ShowConversionTool(Text5, kConvertDistance);
        }
    }
    return QDialog::eventFilter(watched, event);
}

} // namespace coverage
