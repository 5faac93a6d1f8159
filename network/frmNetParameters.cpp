// The Parameters, Topology and Style pages of the networks window.
#include "network/frmNet.h"

#include "core/ListItems.h"
#include "core/NumberText.h"
#include "core/ProgramSettings.h"
#include "core/ReadableText.h"
#include "core/TextBoxHelpers.h"
#include "core/ValueHelpers.h"
#include "network/NetParameterNames.h"
#include "network/NameBox.h"
#include "network/NetworkModel.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QLocale>
#include <QPalette>
#include <QRadioButton>
#include <QStyle>
#include <QVBoxLayout>

using namespace network;

namespace {

const QColor kWarningYellow(255, 255, 128);
const QColor kLightGreen(128, 255, 128);
const QColor kLightRed(255, 128, 128);
// Climate codes run from 1 to 7 and serve directly as indices of Option3, while ClimateNames
// starts at 0. Code 1 therefore takes name 0 and code 7 takes name 6.
constexpr int kFirstClimate = 1;
constexpr int kLastClimate = 7;
// The variability index at which onVariability also enables the percentage of locations.
constexpr int kBroadcast = 3;

QLineEdit* numberBox(QWidget* parent, const QString& toolTip) {
    auto* box = new QLineEdit(parent);
    box->setToolTip(toolTip);
    box->setMaximumWidth(110);
    return box;
}

QLabel* label(const QString& caption, QWidget* parent, const QString& toolTip = QString()) {
    auto* l = new QLabel(caption, parent);
    if (!toolTip.isEmpty()) l->setToolTip(toolTip);
    return l;
}

// A box or strip in a colour that shows a state, its text readable on it;
// an invalid colour gives it the palette's own.
void setBackground(QWidget* w, const QColor& colour) {
    if (!colour.isValid()) {
        ShowStateBackground(w, QColor());
        return;
    }
    // The palette is read after this call, so what the call changed is kept and the colours below
    // are added to it.
    ShowStateBackground(w, colour);
    QPalette p = w->palette();
    // Line edits paint their background from Base, plain widgets from Window. Setting both lets
    // one function serve the boxes and the strips of the Style page.
    p.setColor(QPalette::Base, colour);
    p.setColor(QPalette::Window, colour);
    // The boxes and check boxes on it take their text from here too: under
    // a dark palette its light text would not read on the pale colours.
    if (!qobject_cast<QLineEdit*>(w)) {   // a box sets its own text colour
        p.setColor(QPalette::Text, TextColourOn(colour));
        p.setColor(QPalette::WindowText, TextColourOn(colour));
    }
    w->setPalette(p);
    // A plain child widget such as a strip does not paint its Window colour unless this is set.
    w->setAutoFillBackground(true);
}

// Both kind buttons cleared: radio buttons of one group keep one selected
// unless exclusivity is lifted for the moment.
void clearRadios(std::initializer_list<QRadioButton*> buttons) {
    // Exclusivity is lifted for one button at a time and put back at once; turning it on again
    // selects nothing. setChecked emits no clicked signal, so the buttons' handlers do not run and
    // the record keeps its value.
    for (QRadioButton* b : buttons) {
        b->setAutoExclusive(false);
        b->setChecked(false);
        b->setAutoExclusive(true);
    }
}

} // namespace

// On this page the controls write to the current net as soon as they change, through the handlers
// connected here. A text set by the program runs those handlers too, so the net must already be
// the current one when its values are put into the boxes.
QWidget* frmNet::buildParametersPage() {
    auto* page = new QWidget;
    auto* grid = new QGridLayout(page);

    auto* boxes = new QFormLayout;
    Text1 = new QLineEdit(page);
    MarkTextBox(Text1);
    Text1->setMaxLength(kNameLength);
    // Wide enough to show a whole name of the longest length allowed.
    Text1->setMinimumWidth(Text1->fontMetrics().averageCharWidth() * kNameLength +
                           Text1->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, Text1) * 2 + 8);
    boxes->addRow(label(QStringLiteral("Net name"), page, QStringLiteral("Up to 30 characters")), Text1);
    Text2 = numberBox(page, {});
    Text3 = numberBox(page, {});
    boxes->addRow(label(QStringLiteral("Minimum frequency (MHz)"), page, QStringLiteral("20 to 20 000 MHz")), Text2);
    boxes->addRow(label(QStringLiteral("Maximum frequency (MHz)"), page, QStringLiteral("20 to 20 000 MHz")), Text3);
    const QString percentTip = QStringLiteral("0.001 to 99.999%");
    Text4 = numberBox(page, {});
    Text5 = numberBox(page, {});
    Text6 = numberBox(page, {});
    boxes->addRow(label(QStringLiteral("% of time"), page, percentTip), Text4);
    boxes->addRow(label(QStringLiteral("% of locations"), page, percentTip), Text5);
    boxes->addRow(label(QStringLiteral("% of situations"), page, percentTip), Text6);
    Text7 = numberBox(page, {});
    Text8 = numberBox(page, {});
    Text9 = numberBox(page, {});
    boxes->addRow(label(QStringLiteral("Surface refractivity (N-Units)"), page, QStringLiteral("250 to 400 N-Units")), Text7);
    boxes->addRow(label(QStringLiteral("Ground conductivity (S/m)"), page, QStringLiteral("0.005 for average ground")), Text8);
    boxes->addRow(label(QStringLiteral("Relative ground permittivity"), page, QStringLiteral("15 for average ground")), Text9);
    grid->addLayout(boxes, 0, 0, 2, 1);

    auto* polarization = new QGroupBox(QStringLiteral("Polarization"), page);
    auto* pl = new QVBoxLayout(polarization);
    // The index is captured by value because the loop variable is gone when the button is clicked.
    // It is also the number stored in the record, so the order of the names must match the stored
    // codes.
    for (int i = 0; i < 2; ++i) {
        Option1[std::size_t(i)] = new QRadioButton(PolarizationNames()[i], polarization);
        pl->addWidget(Option1[std::size_t(i)]);
        connect(Option1[std::size_t(i)], &QRadioButton::clicked, this, [this, i] { onPolarization(i); });
    }
    grid->addWidget(polarization, 0, 1);

    auto* variability = new QGroupBox(QStringLiteral("Mode of variability"), page);
    auto* vl = new QVBoxLayout(variability);
    for (int i = 0; i < 4; ++i) {
        Option2[std::size_t(i)] = new QRadioButton(VariabilityNames()[i], variability);
        vl->addWidget(Option2[std::size_t(i)]);
        connect(Option2[std::size_t(i)], &QRadioButton::clicked, this, [this, i] { onVariability(i); });
    }
    grid->addWidget(variability, 1, 1);

    auto* climate = new QGroupBox(QStringLiteral("Climate"), page);
    auto* cl = new QVBoxLayout(climate);
    for (int i = kFirstClimate; i <= kLastClimate; ++i) {
        Option3[std::size_t(i)] = new QRadioButton(ClimateNames()[i - kFirstClimate], climate);
        cl->addWidget(Option3[std::size_t(i)]);
        connect(Option3[std::size_t(i)], &QRadioButton::clicked, this, [this, i] { onClimate(i); });
    }
    grid->addWidget(climate, 0, 2, 2, 1);

    Frame7 = new QGroupBox(QStringLiteral("Additional loss"), page);
    auto* al = new QHBoxLayout(Frame7);
    Text20 = numberBox(Frame7, {});
    al->addWidget(Text20);
    al->addWidget(label(QStringLiteral("%"), Frame7, QStringLiteral("0 to 100%")));
    // Option7 is indexed by loss kind, with 0 left for "no kind chosen". Kind 1 takes name 0 and
    // kind 2 takes name 1.
    for (int i = 1; i <= 2; ++i) {
        Option7[std::size_t(i)] = new QRadioButton(LossKindNames()[i - 1], Frame7);
        al->addWidget(Option7[std::size_t(i)]);
        connect(Option7[std::size_t(i)], &QRadioButton::clicked, this, [this, i] { onLossKind(i); });
    }
    grid->addWidget(Frame7, 2, 0, 1, 2);

    connect(Text1, &QLineEdit::textChanged, this, &frmNet::onNameText);
    connect(Text2, &QLineEdit::textChanged, this, [this] { onFrequencyText(Text2, &NetRecord::minFrequency_MHz); });
    connect(Text3, &QLineEdit::textChanged, this, [this] { onFrequencyText(Text3, &NetRecord::maxFrequency_MHz); });
    // Boxes that need nothing but clamping and storing share onNetFloatText. Another such value
    // needs one row here, with its box, its range and the field it goes to.
    const std::pair<QLineEdit*, std::pair<BoxRange, float NetRecord::*>> plain[] = {
        {Text4, {kPercentRange, &NetRecord::timePercent}},
        {Text5, {kPercentRange, &NetRecord::locationPercent}},
        {Text6, {kPercentRange, &NetRecord::situationPercent}},
        {Text7, {kRefractivityRange_N, &NetRecord::refractivity_N}},
        {Text8, {kGroundConstantRange, &NetRecord::conductivity_Spm}},
        {Text9, {kGroundConstantRange, &NetRecord::permittivity}},
    };
    for (const auto& entry : plain) {
        // Plain copies: clang 14 cannot capture structured bindings.
        QLineEdit* box = entry.first;
        const auto range = entry.second.first;
        const auto field = entry.second.second;
        // The lambda outlives this table, which ends with the function, so it must hold copies and
        // not references to the row.
        connect(box, &QLineEdit::textChanged, this, [this, box, range, field] { onNetFloatText(box, range, field); });
    }
    connect(Text20, &QLineEdit::textChanged, this, &frmNet::onAdditionalLossText);
    return page;
}

// The three kinds of net share the page as parent, which makes their buttons exclusive. onTopology
// decides which of the other controls are visible for the chosen kind.
QWidget* frmNet::buildTopologyPage() {
    auto* page = new QWidget;
    auto* layout = new QVBoxLayout(page);
    Check1 = new QCheckBox(QStringLiteral("Visible"), page);
    layout->addWidget(Check1);
    for (int i = 0; i < 3; ++i) {
        Option4[std::size_t(i)] = new QRadioButton(TopologyNames()[i], page);
        layout->addWidget(Option4[std::size_t(i)]);
        connect(Option4[std::size_t(i)], &QRadioButton::clicked, this, [this, i] { onTopology(i); });
    }
    auto* hops = new QHBoxLayout;
    Label14 = label(QStringLiteral("Maximum number of rebroadcasts allowed"), page, QStringLiteral("0 to 20"));
    Text11 = numberBox(page, {});
    hops->addWidget(Label14);
    hops->addWidget(Text11);
    hops->addStretch();
    layout->addLayout(hops);
    // This box has no handler: onRole reads it at the moment a role is chosen, so ticking it
    // leaves existing roles alone.
    Check2 = new QCheckBox(QStringLiteral("If a unit is set to master, set all others as slave"), page);
    // Unlike the other choices on this page, this one is kept in the program settings and not in
    // the net's record, so it holds for all nets.
    Check6 = new QCheckBox(QStringLiteral("Slave unit must have a directional antenna pointing toward a master"), page);
    layout->addWidget(Check2);
    layout->addWidget(Check6);
    layout->addStretch();

    connect(Check1, &QCheckBox::clicked, this, &frmNet::onVisible);
    connect(Text11, &QLineEdit::textChanged, this, &frmNet::onRebroadcastsText);
    // Counts at once: the next link matrix reads the value in memory.
    connect(Check6, &QCheckBox::toggled, this, [](bool ticked) { programSettings().editors.SetSlave = ticked; });
    return page;
}

// The controls here only collect values. The style changes when storeStylePage is called, and
// until then fillStylePage can put the stored values back.
QWidget* frmNet::buildStylePage() {
    auto* page = new QWidget;
    auto* layout = new QVBoxLayout(page);
    auto* mode = new QGroupBox(QStringLiteral("Propagation mode"), page);
    auto* ml = new QHBoxLayout(mode);
    Check5 = new QCheckBox(QStringLiteral("Use \"Two Rays\" for Line-Of-Sight"), mode);
    ml->addWidget(Check5);
    for (int i = 0; i < 2; ++i) {
        Option6[std::size_t(i)] = new QRadioButton(TwoRayModeNames()[i], mode);
        ml->addWidget(Option6[std::size_t(i)]);
    }
    layout->addWidget(mode);

    // Check3 and Text18 are numbered differently: green is check 3 with box 2, yellow is check 2
    // with box 1, and red is check 1 without a box. fillStylePage and styleOfStylePage rely on the
    // same pairs.
    const struct {
        int check;
        int box;   // 0: none
        const char* caption;
        QColor colour;
    } rows[] = {
        {3, 2, "Draw a green line if RX relative signal (dB) is >=", kLightGreen},
        {2, 1, "Else draw a yellow line if RX relative signal (dB) is >=", kWarningYellow},
        {1, 0, "Else draw a red line", kLightRed},
    };
    for (const auto& row : rows) {
        auto* strip = new QWidget(page);
        setBackground(strip, row.colour);
        auto* sl = new QHBoxLayout(strip);
        Check3[std::size_t(row.check)] = new QCheckBox(QString::fromLatin1(row.caption), strip);
        sl->addWidget(Check3[std::size_t(row.check)]);
        // Box number 0 means the row has no threshold, so Text18[0] is not set here and must not
        // be used as a box.
        if (row.box) {
            QLineEdit* box = numberBox(strip, {});
            Text18[std::size_t(row.box)] = box;
            sl->addWidget(box);
            // Only the colour until OK.
            connect(box, &QLineEdit::textChanged, this,
                    [box] { ClampTextValue(kStyleThresholdRange_dB.min, kStyleThresholdRange_dB.max, box); });
        }
        sl->addStretch();
        layout->addWidget(strip);
    }
    Check4 = new QCheckBox(QStringLiteral("Draw lines with dark background"), page);
    layout->addWidget(Check4);
    Label21 = new QLabel(page);
    Label21->setWordWrap(true);
    layout->addWidget(Label21);
    layout->addStretch();

    connect(Check5, &QCheckBox::toggled, this, [this](bool ticked) {
        for (QRadioButton* b : Option6) b->setEnabled(ticked);
    });
    return page;
}

// ---- Parameters -----------------------------------------------------------

void frmNet::onNameText() {
    // A change without a current net ends here, before the record or the list is touched.
    NetRecord* record = net();
    if (!record) return;
    record->name.set(SettleNameBox(Text1).trimmed());
    // Nets count from 1 and rows from 0, so net 3 is row 2. The list shows the name read back from
    // the record, which is the name as it was stored.
    ListSetItem(List1, state().CurrentNet - 1, record->name.trimmed());
}

void frmNet::onFrequencyText(QLineEdit* box, float NetRecord::*field) {
    // Clamping comes before the test for a record, so the box is also checked when there is no
    // net. The warning colour is judged by the clamped value, and an invalid colour removes an
    // earlier warning.
    const double value = ClampTextValue(kFrequencyRange_MHz.min, kFrequencyRange_MHz.max, box);
    NetRecord* record = net();
    if (record) record->*field = float(value);
    setBackground(box, FrequencyNeedsWarning(value) ? kWarningYellow : QColor());
}

void frmNet::onNetFloatText(QLineEdit* box, const BoxRange& range, float NetRecord::*field) {
    const double value = ClampTextValue(range.min, range.max, box);
    if (NetRecord* record = net()) record->*field = float(value);
}

void frmNet::onPolarization(int index) {
    Option1[std::size_t(index)]->setChecked(true);
    if (NetRecord* record = net()) record->polarization = static_cast<std::int16_t>(index);
}

// One number holds two choices: the loss kind in multiples of kLossKindHundreds and the
// variability mode in the rest. Integer division drops the old mode and keeps the kind. If
// kLossKindHundreds is 100, 203 with index 1 gives 203 / 100 * 100 + 1 = 201.
void frmNet::onVariability(int index) {
    Option2[std::size_t(index)]->setChecked(true);
    if (NetRecord* record = net())
        record->statisticsMode =
            static_cast<std::int16_t>(record->statisticsMode / kLossKindHundreds * kLossKindHundreds + index);
    // Mode 0 leaves only the percentage of situations open, modes 1 and 2 add the percentage of
    // time, and mode 3 adds that of locations.
    Text4->setEnabled(index > 0);
    Text5->setEnabled(index == kBroadcast);
    Text6->setEnabled(true);
}

void frmNet::onClimate(int index) {
    Option3[std::size_t(index)]->setChecked(true);
    if (NetRecord* record = net()) record->climate = static_cast<std::int16_t>(index);
}

// The percentage has a table of its own beside the net records, while the kind of loss sits in
// statisticsMode. This handler keeps the two kind buttons in step with both.
void frmNet::onAdditionalLossText() {
    const double percent = ClampTextValue(kAdditionalLossRange_pct.min, kAdditionalLossRange_pct.max, Text20);
    NetRecord* record = net();
    if (!record) return;
    state().additionalLossPercent[state().CurrentNet] = percent;
    if (percent > 0) {
        // Division leaves the kind alone: if kLossKindHundreds is 100, 203 gives kind 2 and 3
        // gives kind 0.
        const int kind = record->statisticsMode / kLossKindHundreds;
        // A net shown with a loss but no kind keeps it so: looking at a net
        // changes nothing. A typed loss picks "City" when no kind is chosen.
        const bool showingWithoutKind = m_showingNet && kind == 0;
        // A known kind is selected again through onLossKind, which writes the same kind back. This
        // brings back buttons that were cleared while the percentage was 0.
        if (kind >= 1 && kind < int(Option7.size()))
            onLossKind(kind);
        else if (showingWithoutKind)
            clearRadios({Option7[1], Option7[2]});
        // Looked up after the branch above, which may have set or cleared the buttons.
        const bool none = !Option7[1]->isChecked() && !Option7[2]->isChecked();
        if (none && !showingWithoutKind) onLossKind(1);
    } else {
        // Only the buttons are cleared and the stored kind stays. Changing 15% to 0 and back to 15
        // therefore ends with the same kind selected.
        clearRadios({Option7[1], Option7[2]});
    }
}

void frmNet::onLossKind(int index) {
    Option7[std::size_t(index)]->setChecked(true);
    // The remainder keeps the variability mode while the kind is replaced. If kLossKindHundreds is
    // 100, 103 with index 2 becomes 3 + 200 = 203.
    if (NetRecord* record = net())
        record->statisticsMode =
            static_cast<std::int16_t>(record->statisticsMode % kLossKindHundreds + kLossKindHundreds * index);
}

// ---- Topology ---------------------------------------------------------------

void frmNet::onVisible(bool ticked) {
    Check1->setChecked(ticked);
    NetRecord* record = net();
    if (!record) return;
    // The low byte holds the kind of net and the visible flag lies above it. Masking with 0xFF
    // hides the net and keeps its kind, which works as long as kTopologyVisible has no bit in the
    // low byte.
    record->topology = static_cast<std::int16_t>(ticked ? (record->topology | kTopologyVisible)
                                                        : (record->topology & 0xFF));
}

void frmNet::onTopology(int index) {
    // An index without a button is dropped before it can reach the array or the record.
    if (index < 0 || index >= int(Option4.size())) return;
    Option4[std::size_t(index)]->setChecked(true);
    NetRecord* record = net();
    if (!record) return;
    // Keeps the visible flag and replaces everything else with the new kind, so changing the
    // topology does not show or hide the net.
    record->topology = static_cast<std::int16_t>((record->topology & kTopologyVisible) | index);
    // The count is put into its box when the cluster net is chosen, the one kind for which the box
    // is visible.
    if (index == kClusterNet) SetTextSelectAll(record->maxRebroadcasts, Text11);
    Label14->setVisible(index == kClusterNet);
    Text11->setVisible(index == kClusterNet);
    Check2->setVisible(index == kStarNet);
    Check6->setVisible(index == kStarNet);
}

void frmNet::onRebroadcastsText() {
    const double count = ClampTextValue(kRebroadcastRange.min, kRebroadcastRange.max, Text11);
    // The box accepts fractions but the record holds a whole number: 2.6 is stored as 3.
    if (NetRecord* record = net()) record->maxRebroadcasts = static_cast<std::int16_t>(RoundHalfEven(count, 0));
}

// ---- Style ------------------------------------------------------------------

void frmNet::fillStylePage() {
    // Puts the stored style into the controls. The threshold handlers only check the texts they
    // are given, so filling the page does not alter the style.
    const StylePageValues v = StylePageFromStyle(state().style);
    SetTextSelectAll(v.yellow_dB, Text18[1]);
    SetTextSelectAll(v.green_dB, Text18[2]);
    Check3[1]->setChecked(v.drawRed);
    Check3[2]->setChecked(v.drawYellow);
    Check3[3]->setChecked(v.drawGreen);
    Check4->setChecked(v.darkBackground);
    Check5->setChecked(v.twoRays);
    // Done here as well as in the toggled handler, because Check5 emits no signal when it already
    // has the wanted state.
    for (QRadioButton* b : Option6) b->setEnabled(v.twoRays);
    Option6[std::size_t(v.twoRayMode)]->setChecked(true);
}

void frmNet::storeStylePage() { state().style = styleOfStylePage(); }

// Builds the style from the controls and changes nothing itself; storeStylePage assigns the
// result. The stored style goes in as the base, which supplies the threshold for a box that holds
// no usable number.
network::NetworkStyle frmNet::styleOfStylePage() const {
    // A threshold whose text is not wholly one number keeps the one stored
    // ("10.5" read up to the point under a comma locale was once no number
    // at all); a number out of range is clamped as the box shows it.
    const auto number = [](const QLineEdit* box) { return HeldBoxNumber(box); };
    StylePageValues v;
    v.drawRed = Check3[1]->isChecked();
    v.drawYellow = Check3[2]->isChecked();
    v.drawGreen = Check3[3]->isChecked();
    v.darkBackground = Check4->isChecked();
    v.twoRays = Check5->isChecked();
    // With neither button selected the mode counts as 0.
    v.twoRayMode = Option6[1]->isChecked() ? 1 : 0;
    return StyleFromStylePage(state().style, number(Text18[1]), number(Text18[2]), v);
}
