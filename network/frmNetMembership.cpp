// The Membership page of the networks window: which units belong to the
// current net, and each member's role, system, antenna height and direction.
#include "network/frmNet.h"

#include "core/FormTranslation.h"
#include "core/ReadableText.h"
#include "core/ShownNumber.h"
#include "core/TaskControl.h"
#include "core/TextBoxHelpers.h"
#include "core/frmConversion.h"
#include "network/NetWindowHooks.h"
#include "network/NetworkModel.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QLocale>
#include <QPalette>
#include <QPushButton>
#include <QRadioButton>
#include <QStyleOptionGroupBox>
#include <QStylePainter>
#include <QVBoxLayout>

using namespace network;

namespace {

const QColor kNotMemberColour(200, 0, 0);
constexpr int kHeightConversion = 1;   // ConversionKind of heights (ft/m)
// Entry 0 of Combo5 stands for a direction given as typed angles. A higher entry n aims the
// antenna at unit n and is stored as kAimedAtUnit + n, so the entries of that list have to follow
// the unit numbers.
constexpr int kFixedEntry = 0;

// An invalid colour: the palette's own.
void setCaptionColour(QGroupBox* frame, const QColor& colour) { ShowTextInColour(frame, colour); }

// The member panel, whose caption keeps its colour while the panel is
// disabled: "Not a member" is red exactly while the panel is, and a disabled
// group box would draw its title in the palette's grey. The frame and the
// controls inside keep the disabled look.
class MemberPanel : public QGroupBox {
public:
    using QGroupBox::QGroupBox;

protected:
    void paintEvent(QPaintEvent* event) override {
        if (isEnabled()) {
            QGroupBox::paintEvent(event);
            return;
        }
        QStylePainter painter(this);
        QStyleOptionGroupBox option;
        initStyleOption(&option);
        // The rectangle comes from the same style option that draws the box, so the area left out
        // in the first pass and the text drawn in the second fall on the same place.
        const QRect title = style()->subControlRect(QStyle::CC_GroupBox, &option, QStyle::SC_GroupBoxLabel, this);
        // The disabled box without its title...
        painter.save();
        // Without this clip the grey title would be painted under the coloured one. The save and
        // restore around it keep the clip from cutting off the second pass as well.
        painter.setClipRegion(QRegion(rect()).subtracted(title));
        painter.drawComplexControl(QStyle::CC_GroupBox, option);
        painter.restore();
        // ...and the title alone, drawn as an enabled box draws it, in the
        // caption's colour (styles take it from the palette or the option).
        QStyleOptionGroupBox caption = option;
        caption.subControls = QStyle::SC_GroupBoxLabel;
        caption.state |= QStyle::State_Enabled;
        caption.palette.setCurrentColorGroup(QPalette::Active);
        // The Active group is named because this branch runs while the widget is disabled, when a
        // lookup without a group gives the disabled colour.
        caption.textColor = palette().color(QPalette::Active, foregroundRole());
        painter.drawComplexControl(QStyle::CC_GroupBox, caption);
    }
};

} // namespace

// Leaves List2 and the combo boxes empty and connects the signals after all controls exist. The
// text boxes use textChanged, which also fires when the program sets a text, so their handlers
// check for themselves whether the value may be stored.
QWidget* frmNet::buildMembershipPage() {
    auto* page = new QWidget;
    auto* layout = new QHBoxLayout(page);

    auto* units = new QVBoxLayout;
    Label7 = new QLabel(QStringLiteral("List of all units"), page);
    List2 = new QListWidget(page);
    List2->setMinimumWidth(200);
    units->addWidget(Label7);
    units->addWidget(List2);
    layout->addLayout(units);

    // All role, system, height and direction controls are children of Frame1, so UpdateMemberPanel
    // enables or disables them with one call.
    Frame1 = new MemberPanel(QStringLiteral("Not a member"), page);
    auto* panel = new QVBoxLayout(Frame1);
    auto* choices = new QFormLayout;
    Label10 = new QLabel(QStringLiteral("Role of "), Frame1);
    Combo2 = new QComboBox(Frame1);
    Combo3 = new QComboBox(Frame1);
    choices->addRow(Label10, Combo2);
    choices->addRow(new QLabel(QStringLiteral("System"), Frame1), Combo3);
    panel->addLayout(choices);

    auto* Frame2 = new QGroupBox(QStringLiteral("Antenna height (m)"), Frame1);
    auto* hl = new QGridLayout(Frame2);
    Option5[0] = new QRadioButton(QStringLiteral("System"), Frame2);
    Option5[1] = new QRadioButton(QStringLiteral("Other"), Frame2);
    Label20 = new QLabel(Frame2);
    Text17 = new QLineEdit(Frame2);
    Text17->setToolTip(QStringLiteral("0.5 to 2999m"));
    Text17->setMaximumWidth(110);
    hl->addWidget(Option5[0], 0, 0);
    hl->addWidget(Label20, 0, 1);
    hl->addWidget(Option5[1], 1, 0);
    hl->addWidget(Text17, 1, 1);
    panel->addWidget(Frame2);

    auto* Frame8 = new QGroupBox(QStringLiteral("Antenna direction"), Frame1);
    auto* dl = new QGridLayout(Frame8);
    Combo5 = new QComboBox(Frame8);
    Label30 = new QLabel(QStringLiteral("Azimuth"), Frame8);
    Text24 = new QLineEdit(Frame8);
    Text24->setToolTip(QStringLiteral("0\u00B0 to 359.9\u00B0"));
    Label34 = new QLabel(QStringLiteral("Elevation angle"), Frame8);
    Text25 = new QLineEdit(Frame8);
    Text25->setToolTip(QStringLiteral("-90\u00B0 to 90\u00B0"));
    Command10 = new QPushButton(QStringLiteral("View pattern"), Frame8);
    Command10->setAutoDefault(false);
    dl->addWidget(Combo5, 0, 0, 1, 2);
    dl->addWidget(Label30, 1, 0);
    dl->addWidget(Text24, 1, 1);
    dl->addWidget(Label34, 2, 0);
    dl->addWidget(Text25, 2, 1);
    dl->addWidget(Command10, 3, 0, 1, 2);
    panel->addWidget(Frame8);
    panel->addStretch();
    layout->addWidget(Frame1);

    connect(List2, &QListWidget::currentRowChanged, this, [this](int row) { UpdateMemberPanel(row); });
    connect(List2, &QListWidget::itemChanged, this, &frmNet::onMemberTick);
    // activated fires on the user's choice and not on setCurrentIndex, so showing a unit does not
    // store a role or system through these signals. Code that sets an index and needs the
    // follow-up work calls the handler itself.
    connect(Combo2, &QComboBox::activated, this, &frmNet::onRole);
    connect(Combo3, &QComboBox::activated, this, [this] { updateheight(); });
    for (int i = 0; i < 2; ++i)
        connect(Option5[std::size_t(i)], &QRadioButton::clicked, this, [this, i] { onHeightOption(i); });
    connect(Text17, &QLineEdit::textChanged, this, &frmNet::onHeightText);
    connect(Combo5, &QComboBox::activated, this, &frmNet::onDirection);
    connect(Text24, &QLineEdit::textChanged, this, [this] { onDirectionText(Text24, kAzimuthRange_deg, true); });
    connect(Text25, &QLineEdit::textChanged, this, [this] { onDirectionText(Text25, kElevationRange_deg, false); });
    connect(Command10, &QPushButton::clicked, this, &frmNet::viewMemberPattern);
    Command10->setEnabled(bool(netWindowHooks().viewAntennaPattern));
    InstallConversionShortcut(Text17, kHeightConversion);
    return page;
}

// Turns the selected row into a unit number: row 4 is unit 5, and no selection (row -1) gives 0. 0
// also results when the unit or the current net is not in its table. Callers take 0 as "nothing to
// store to" and test it before they index the member tables.
int frmNet::memberUnit() const {
    const int u = List2->currentRow() + 1;
    return state().units.contains(u) && state().nets.contains(state().CurrentNet) ? u : 0;
}

// Settles the membership first and reads role and system afterwards, so the panel shows what the
// tick led to. The entry passed in must be List2's current row, because updateheight at the end
// asks the list for its row again.
void frmNet::UpdateMemberPanel(int entry) {
    NetworkState& s = state();
    const int u = entry + 1;
    // While m_fillingMembers is set, the tick boxes may not match the memberships yet, and the
    // comparison below would take such a difference for a tick by the user.
    if (!s.units.contains(u) || !s.nets.contains(s.CurrentNet) || m_fillingMembers) return;
    const int net = s.CurrentNet;
    // A tick that differs from the membership is the user's: it counts. The
    // panel showing the unit changes nothing.
    QListWidgetItem* item = List2->item(entry);
    const bool ticked = item && item->checkState() == Qt::Checked;
    // The masked bit is turned into true or false before it is compared. A member whose box is now
    // clear gives false against true, so false is applied; equal values leave the membership
    // alone.
    if (ticked != ((s.membership(net, u) & kMemberBit) != 0)) ApplyMemberTick(s, net, u, ticked, Combo2->count());
    const Look look(*this);
    // A role the list does not have is shown as entry 0, without changing the stored one: role 5
    // with 3 entries shows entry 0. With an empty list the index becomes -1, no selection.
    int role = s.membership(net, u) & kRoleMask;
    if (role > Combo2->count() - 1) role = 0;
    Combo2->setCurrentIndex(role < Combo2->count() ? role : -1);
    // A system number outside the table shows no system, and the member
    // panel then stores none.
    const int system = s.systemNumber(net, u);
    Combo3->setCurrentIndex(system >= 1 && system <= Combo3->count() ? system - 1 : -1);
    Label10->setText(QStringLiteral("Role of ") + s.units[u].name.trimmed());

    if (ticked) {
        SetControlCaption(Frame1, QStringLiteral("Member of ") + s.nets[net].name.trimmed());
        setCaptionColour(Frame1, QColor());
    } else {
        SetControlCaption(Frame1, QStringLiteral("Not a member"));
        setCaptionColour(Frame1, kNotMemberColour);
    }
    Frame1->setEnabled(ticked);
    // Has to come after Combo3 is set, since updateheight takes the system from that box. It runs
    // for units that are not members too and then hides the direction controls.
    updateheight();
}

// A tick changed. The window's own re-ticking (TaskCode 1) changes nothing.
// Ctrl+A's ticks of other entries than the selected one only change those
// units' memberships, so the panel keeps showing the selected unit. A click
// on another unit's tick box selects that unit: the panel then shows the
// unit just ticked, not the one selected before.
void frmNet::onMemberTick(QListWidgetItem* item) {
    if (m_fillingMembers || !item) return;
    const int row = List2->row(item);
    if (row == List2->currentRow()) {
        UpdateMemberPanel(row);
        return;
    }
    if (!m_tickingAll) {
        // The row change emits currentRowChanged, which is connected to UpdateMemberPanel, so
        // calling that here as well would do the work twice.
        List2->setCurrentRow(row);   // its panel follows, with the new tick
        return;
    }
    NetworkState& s = state();
    ApplyMemberTick(s, s.CurrentNet, row + 1, item->checkState() == Qt::Checked, Combo2->count());
}

// Stores the system chosen in Combo3 for the selected unit, then shows the height and direction
// that go with it. The Systems page calls it too after a height or cable loss has changed, so that
// Label20 follows the system's height.
void frmNet::updateheight() {
    NetworkState& s = state();
    const int entry = List2->currentRow();
    const int k = Combo3->currentIndex();
    const int u = entry + 1;
    const int net = s.CurrentNet;
    const auto directionVisible = [this](bool on) {
        for (QWidget* w : std::initializer_list<QWidget*>{Combo5, Label30, Text24, Label34, Text25}) w->setVisible(on);
    };
    // Nothing is stored unless a system and a unit are selected and both tables hold them. The
    // test on the net and unit pair must precede the references into the member tables below.
    if (k < 0 || entry < 0 || !s.membership.contains(net, u) || !s.systems.contains(k + 1)) {
        directionVisible(false);
        return;
    }
    const int system = k + 1;
    s.systemNumber(net, u) = static_cast<std::int16_t>(system);
    Label20->setText(FloatText(s.systems[system].antennaHeight_m));

    // With both buttons clear, onHeightText does not store while Text17 is filled. Otherwise a
    // unit with height 0, meaning "use the system's", would get the minimum shown in the box as a
    // height of its own.
    for (QRadioButton* b : Option5) {
        b->setAutoExclusive(false);
        b->setChecked(false);
        b->setAutoExclusive(true);
    }
    const float override_m = s.antennaHeight_m(net, u);
    SetTextSelectAll(FloatText(std::max(float(kHeightRange_m.min), override_m)), Text17);
    ClampTextValue(kHeightRange_m.min, kHeightRange_m.max, Text17);
    // 0 selects "System" and any other height selects "Other". For 12.5 the box already shows
    // 12.5, and onHeightOption stores that value back.
    onHeightOption(override_m != 0 ? 1 : 0);

    const QListWidgetItem* item = List2->item(entry);
    // An empty antenna type means no directional antenna, so there is no direction to set. Units
    // that are not ticked get no direction controls either.
    const bool directional =
        !s.systemExtras[system].antennaType.isEmpty() && item && item->checkState() == Qt::Checked;
    if (directional) {
        const int azimuth = s.antennaAzimuth(net, u);
        int shown = kFixedEntry;
        // An aim at a unit outside the table shows no direction.
        if (azimuth >= kAimedAtUnit) shown = azimuth - kAimedAtUnit < Combo5->count() ? azimuth - kAimedAtUnit : -1;
        Combo5->setCurrentIndex(shown);
        // The index is set first because onDirectionText stores an angle only while Combo5 stands
        // on the fixed entry. setCurrentIndex does not emit activated, hence the direct call.
        onDirection(shown);
        directionVisible(true);
    } else {
        Combo5->setCurrentIndex(-1);
        directionVisible(false);
    }
}

void frmNet::onRole(int entry) {
    const int u = memberUnit();
    if (!u || entry < 0) return;
    ChooseMemberRole(state(), state().CurrentNet, u, entry, Check2->isChecked());
}

void frmNet::onHeightOption(int index) {
    Option5[std::size_t(index)]->setChecked(true);
    const int u = memberUnit();
    Text17->setEnabled(index == 1);
    if (!u) return;
    float& override_m = state().antennaHeight_m(state().CurrentNet, u);
    // 0 is the mark for "take the system's height", so choosing "System" erases the unit's own
    // height, while "Other" stores the clamped number from the box.
    override_m = index == 1 ? float(ClampTextValue(kHeightRange_m.min, kHeightRange_m.max, Text17)) : 0.0f;
}

void frmNet::onHeightText() {
    const double height_m = ClampTextValue(kHeightRange_m.min, kHeightRange_m.max, Text17);
    const int u = memberUnit();
    // The box also shows a number when the unit has no height of its own, so the text counts only
    // while "Other" is selected.
    if (u && Option5[1]->isChecked()) state().antennaHeight_m(state().CurrentNet, u) = float(height_m);
}

// Entry 0 takes typed angles, a higher entry aims at that unit, and -1 shows no direction and
// stores nothing. In the last two cases the angle boxes are disabled.
void frmNet::onDirection(int entry) {
    NetworkState& s = state();
    const int u = memberUnit();
    if (entry == kFixedEntry) {
        Text24->setEnabled(true);
        Text25->setEnabled(true);
        if (!u) return;
        // Both angles are copied before the boxes are filled, because filling a box stores its
        // value. A stored azimuth that is no fixed direction, such as an aim at a unit, starts
        // both boxes at 0.
        const int azimuth = s.antennaAzimuth(s.CurrentNet, u);
        const int elevation = s.antennaElevation(s.CurrentNet, u);
        const bool fixed = azimuth >= 0 && azimuth < kDirectionLimit;
        SetTextSelectAll(fixed ? DoubleText(azimuth / double(kTenthsPerDegree)) : QStringLiteral("0"), Text24);
        SetTextSelectAll(fixed ? DoubleText(elevation / double(kTenthsPerDegree)) : QStringLiteral("0"), Text25);
        // What the boxes show is what is stored, also when a text did not change.
        onDirectionText(Text24, kAzimuthRange_deg, true);
        onDirectionText(Text25, kElevationRange_deg, false);
        return;
    }
    Text24->setEnabled(false);
    Text25->setEnabled(false);
    if (entry < 0 || !u) return;
    // The aim takes the place of the azimuth, and the stored elevation stays as it is. The angles
    // put into the boxes below are for display: with Combo5 off the fixed entry, onDirectionText
    // does not store them.
    s.antennaAzimuth(s.CurrentNet, u) = static_cast<std::int16_t>(kAimedAtUnit + entry);
    const NetWindowHooks& h = netWindowHooks();
    // A missing hook gives -1 here, and a negative bearing is shown as 0.
    const double bearing_deg = h.unitBearing ? h.unitBearing(u, entry) : -1;
    const double elevation_deg = h.unitElevationAngle ? h.unitElevationAngle(s.CurrentNet, u, entry) : 0;
    SetTextSelectAll(ShownNumber(bearing_deg < 0 ? 0.0 : bearing_deg, 'f', 1), Text24);
    SetTextSelectAll(ShownNumber(elevation_deg, 'f', 6), Text25);
}

void frmNet::onDirectionText(QLineEdit* box, const BoxRange& range, bool azimuth) {
    const double value_deg = ClampTextValue(range.min, range.max, box);
    const int u = memberUnit();
    if (!u || Combo5->currentIndex() != kFixedEntry) return;
    // Angles are kept as whole tenths of a degree: 123.44 becomes 1234.4, is stored as 1234 and
    // shows as 123.4 next time.
    const auto tenths = static_cast<std::int16_t>(RoundHalfEven(value_deg * kTenthsPerDegree, 0));
    NetworkState& s = state();
    (azimuth ? s.antennaAzimuth : s.antennaElevation)(s.CurrentNet, u) = tenths;
}

void frmNet::viewMemberPattern() {
    const NetWindowHooks& h = netWindowHooks();
    const int u = memberUnit();
    if (!u || !h.viewAntennaPattern) return;
    AimingGeometry geometry;
    geometry.bearing_deg = h.unitBearing;
    geometry.elevation_deg = h.unitElevationAngle;
    // The geometry passes the bearing and elevation hooks on as they are. When no view comes back
    // for this member, nothing is opened.
    if (const auto view = MemberAntennaView(state(), state().CurrentNet, u, geometry)) h.viewAntennaPattern(*view, this);
}
