/*
 * Runs the modal dialog that asks how range rings are to be drawn and then has them drawn on one
 * picture. The constructor builds the controls, connects them, and fills them from the stored
 * settings and from the units of the shared network state. While the dialog is open, the choice of
 * centre decides which colour the swatch shows and whether the unit list is visible. Draw checks
 * the typed numbers first, then writes the unit ticks, the current unit and the settings back,
 * closes the dialog and hands the values to runDraw. A unit's colour is the exception: it goes
 * into the network as soon as it is chosen.
 */
#include "overlays/frmCircle.h"

#include "core/CommonDialogs.h"
#include "core/FormTranslation.h"
#include "core/frmConversion.h"
#include "core/ListItems.h"
#include "core/NumberText.h"
#include "core/Settings.h"
#include "core/TextBoxHelpers.h"
#include "core/UserMessages.h"
#include "network/NetworkModel.h"
#include "network/NetworkRevision.h"
#include "overlays/AnnotationDrawing.h"
#include "overlays/RangeRings.h"
#include "overlays/TerrainDialogControls.h"
#include "overlays/frmContour.h"
#include "pictures/frmPic.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <cmath>

namespace overlays {

namespace {

constexpr int kDistanceConversion = 0;
// Steps and maxima in any unit of measure: rings reach at most 20,000 km
// (65.6 million feet).
constexpr double kLeastRingDistance = 0.001, kMostRingDistance = 1e8;
// Units and steps are numbered from 1, so slot 0 of the button and caption arrays stays unused.
constexpr int kUnitCount = 5;
constexpr int kStepCount = 4;
constexpr int kDefaultUnit = 2;   // kilometres
constexpr int kDefaultStep = 2;   // "10"
// The steps of options 1..3.
constexpr float kFixedSteps[] = {0, 1, 10, 100};

constexpr double kDefaultOtherStep = 1;
constexpr double kDefaultMaximum = 10;

// A tick is stored as an integer; 0 means off and any other value means on.
bool tickedSetting(const char* key, bool fallback) { return ReadSettingInt(QLatin1String(key), fallback ? 1 : 0) != 0; }

QString tick(const QCheckBox* box) { return box->isChecked() ? QStringLiteral("1") : QStringLiteral("0"); }

// The flags are held in a float, so they are rounded to the nearest whole number before any bit is
// tested: 2.9999 becomes 3, whose bit 0 is set. A missing record or a value that is not finite
// counts as no flags, because converting infinity or NaN to an integer is undefined.
long long tickBits(const network::UnitExtra* extra) {
    if (!extra || !std::isfinite(extra->coverageBits)) return 0;
    return static_cast<long long>(std::nearbyint(extra->coverageBits));
}

// Empty text, text that is no number, zero, negative and non-finite values all come back as no
// value, so draw() needs one test for each box.
std::optional<double> positiveNumber(const QLineEdit* box) {
    const std::optional<double> x = TypedNumber(box);
    if (!x || !std::isfinite(*x) || !(*x > 0)) return std::nullopt;
    return x;
}

} // namespace

namespace {

// A text that is no number is told so: "above 0" alone would send the user
// looking for a sign that is not there.
QString refusal(const QString& what, const QString& typed) {
    // The rule begins in lower case so that it can follow the colon of the longer message. Typing
    // abc as the step gives: "abc" is not a number: the range step must be a number above 0. An
    // empty box or a number such as -5 gets the rule alone, with its first letter raised.
    const QString rule = QStringLiteral("%1 must be a number above 0.").arg(what);
    const QString text = typed.trimmed();
    if (text.isEmpty() || ParseUserNumber(text)) return rule.at(0).toUpper() + rule.mid(1);
    // Both values go in with one arg call, so a %2 inside the typed text is shown as typed and not
    // replaced by the rule.
    return QStringLiteral("\"%1\" is not a number: %2").arg(text, rule);
}

} // namespace

QString RingStepRefusal(const QString& typed) { return refusal(QStringLiteral("the range step"), typed); }
QString RingMaximumRefusal(const QString& typed) { return refusal(QStringLiteral("the maximum range"), typed); }

frmCircle::frmCircle(QWidget* parent, frmPic* target) : QDialog(parent), m_target(target) {
    setObjectName(QStringLiteral("frmCircle"));
    setWindowTitle(QStringLiteral("Draw range rings"));
    // The target is a QPointer and turns null when the picture is destroyed; nothing is drawn
    // then.
    runDraw = [this](int unitIndex, float step, int options, std::int32_t colour, float maximum) {
        if (m_target) DrawRings(m_target, unitIndex, step, options, colour, maximum);
    };

    // Radio buttons exclude each other only among those with the same parent, so each of the three
    // choices needs a group box of its own.
    Frame1 = new QGroupBox(QStringLiteral("Unit of measure"), this);
    auto* unitBox = new QVBoxLayout(Frame1);
    const char* unitCaptions[] = {"", "Metre", "Kilometer", "Nautical mile", "Foot", "Mile"};
    for (int i = 1; i <= kUnitCount; ++i) {
        Option1[std::size_t(i)] = new QRadioButton(QLatin1String(unitCaptions[i]), Frame1);
        Option1[std::size_t(i)]->setObjectName(QStringLiteral("Option1_%1").arg(i));
        unitBox->addWidget(Option1[std::size_t(i)]);
    }

    Frame2 = new QGroupBox(QStringLiteral("Range step"), this);
    auto* stepGrid = new QGridLayout(Frame2);
    const char* stepCaptions[] = {"", "1", "10", "100", "Other"};
    for (int i = 1; i <= kStepCount; ++i) {
        Option2[std::size_t(i)] = new QRadioButton(QLatin1String(stepCaptions[i]), Frame2);
        Option2[std::size_t(i)]->setObjectName(QStringLiteral("Option2_%1").arg(i));
        stepGrid->addWidget(Option2[std::size_t(i)], i - 1, 0);
    }
    Text1 = new QLineEdit(Frame2);
    Label1 = new QLabel(QStringLiteral("Maximum range"), Frame2);
    Text2 = new QLineEdit(Frame2);
    for (QLineEdit* box : {Text1, Text2}) {
        BindTypedNumber(box, kLeastRingDistance, kMostRingDistance);
        // Hidden until "Other" is picked: without a width of their own the
        // boxes get what the frame has left then, too narrow for a number.
        box->setMinimumWidth(box->fontMetrics().horizontalAdvance(QString::number(kMostRingDistance, 'f', 0)) + 12);
    }
    // Row 3 holds the fourth button, "Other", so the step box stands beside it; the maximum range
    // takes row 4 below.
    stepGrid->addWidget(Text1, kStepCount - 1, 1);
    stepGrid->addWidget(Label1, kStepCount, 0);
    stepGrid->addWidget(Text2, kStepCount, 1);

    Frame3 = new QGroupBox(QStringLiteral("Centre"), this);
    auto* centreBox = new QVBoxLayout(Frame3);
    Option3[1] = new QRadioButton(QStringLiteral("Cursor position"), Frame3);
    Option3[2] = new QRadioButton(QStringLiteral("Unit position"), Frame3);
    List1 = new QListWidget(Frame3);
    centreBox->addWidget(Option3[1]);
    centreBox->addWidget(Option3[2]);
    centreBox->addWidget(List1);

    Check3 = new QCheckBox(QStringLiteral(" Rings"), this);
    Check4 = new QCheckBox(QStringLiteral(" Radials"), this);
    Check1 = new QCheckBox(QStringLiteral("Show labels"), this);
    Check2 = new QCheckBox(QStringLiteral("Transparent"), this);
    Shape1 = NewSwatch(this);
    Command3 = new QPushButton(QStringLiteral("Color"), this);
    Command1 = new QPushButton(QStringLiteral("Draw"), this);
    Command2 = new QPushButton(QStringLiteral("Cancel"), this);
    // Enter means Draw. The other two buttons give up autoDefault, otherwise they would take over
    // Enter while they have the focus.
    Command1->setDefault(true);
    Command2->setAutoDefault(false);
    Command3->setAutoDefault(false);
    const std::pair<QObject*, const char*> names[] = {
        {Frame1, "Frame1"}, {Frame2, "Frame2"},     {Frame3, "Frame3"},     {Text1, "Text1"},
        {Label1, "Label1"}, {Text2, "Text2"},       {Option3[1], "Option3_1"}, {Option3[2], "Option3_2"},
        {List1, "List1"},   {Check1, "Check1"},     {Check2, "Check2"},     {Check3, "Check3"},
        {Check4, "Check4"}, {Shape1, "Shape1"},     {Command1, "Command1"}, {Command2, "Command2"},
        {Command3, "Command3"}};
    for (const auto& [object, name] : names) object->setObjectName(QLatin1String(name));

    auto* layout = new QGridLayout(this);
    layout->addWidget(Frame1, 0, 0);
    layout->addWidget(Frame2, 0, 1);
    layout->addWidget(Frame3, 0, 2, 3, 1);
    auto* ticks = new QVBoxLayout;
    for (QCheckBox* box : {Check3, Check4, Check1, Check2}) ticks->addWidget(box);
    layout->addLayout(ticks, 1, 0);
    auto* colourRow = new QHBoxLayout;
    colourRow->addWidget(Shape1);
    colourRow->addWidget(Command3);
    layout->addLayout(colourRow, 1, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(Command1);
    buttons->addWidget(Command2);
    layout->addLayout(buttons, 2, 0, 1, 2);

    // Hiding "Transparent" does not clear it: its tick is kept, and draw() still stores it and
    // passes it on.
    connect(Check1, &QCheckBox::toggled, this, [this](bool on) { Check2->setVisible(on); });
    // clicked comes from the user and not from setChecked, so the constructor must call
    // stepClicked() and centreClicked() itself after it has set the buttons.
    for (int i = 1; i <= kStepCount; ++i)
        connect(Option2[std::size_t(i)], &QRadioButton::clicked, this, [this] { stepClicked(); });
    for (int i = 1; i <= 2; ++i)
        connect(Option3[std::size_t(i)], &QRadioButton::clicked, this, [this] { centreClicked(); });
    connect(List1, &QListWidget::itemClicked, this, [this] { UpdateColor(); });
    connect(List1, &QListWidget::currentRowChanged, this, [this] { UpdateColor(); });
    connect(Command3, &QPushButton::clicked, this, [this] { chooseColour(); });
    connect(Command1, &QPushButton::clicked, this, [this] { draw(); });
    connect(Command2, &QPushButton::clicked, this, &QDialog::reject);

    // Opening.
    TranslateForm(this);
    Check1->setChecked(tickedSetting("CircleLabel", true));
    Check2->setChecked(tickedSetting("CircleTrans", false));
    // toggled fires only on a change. The box starts unticked, so a stored 0 sends no signal and
    // the visibility must be set here.
    Check2->setVisible(Check1->isChecked());
    Check3->setChecked(tickedSetting("CircleShow", true));
    Check4->setChecked(tickedSetting("CircleRadial", false));
    int unit = ReadSettingInt(QStringLiteral("CircleUnit"), kDefaultUnit);
    // The stored number becomes an array index, so one outside 1 to 5, such as 9, falls back to
    // the default; the step below is treated likewise.
    if (unit < 1 || unit > kUnitCount) unit = kDefaultUnit;
    Option1[std::size_t(unit)]->setChecked(true);
    int step = ReadSettingInt(QStringLiteral("CircleStep"), kDefaultStep);
    if (step < 1 || step > kStepCount) step = kDefaultStep;
    Option2[std::size_t(step)]->setChecked(true);
    stepClicked();
    LoadNumberBox(Text1, QStringLiteral("CircleOther"), kDefaultOtherStep);
    LoadNumberBox(Text2, QStringLiteral("CircleMax"), kDefaultMaximum);
    InstallConversionShortcut(Text1, kDistanceConversion);
    InstallConversionShortcut(Text2, kDistanceConversion);
    UpdateColor();

    network::NetworkState& net = network::state();
    {
        // The list is filled silently; the swatch is set once, by centreClicked() at the end.
        const QSignalBlocker quiet(List1);
        // Units count from 1 and rows from 0, so unit u is in row u - 1. draw() relies on the same
        // order when it reads the ticks back.
        for (int u = 1; u <= net.units.count(); ++u) {
            ListAddItem(List1, net.units[u].name.trimmed());
            QListWidgetItem* item = List1->item(u - 1);
            item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
            item->setCheckState((tickBits(net.unitExtras.at(u)) & 1) ? Qt::Checked : Qt::Unchecked);
        }
    }
    // CurrentUnit has three cases. A known unit selects its row, -1 (left by draw() when several
    // units were ticked) picks the unit centre without selecting a row, and any other value picks
    // the cursor and is reset to 0.
    if (!net.units.contains(net.CurrentUnit) && net.CurrentUnit != -1) {
        Option3[1]->setChecked(true);
        net.CurrentUnit = 0;
    } else {
        if (net.units.contains(net.CurrentUnit)) {
            const QSignalBlocker quiet(List1);
            List1->setCurrentRow(net.CurrentUnit - 1);
        }
        Option3[2]->setChecked(true);
    }
    // This must come last, since it reads the centre button and the current row set just above.
    centreClicked();
}

// Returns 0 when no button in the range is checked. The index is used directly on the array, so
// first and last must lie within it.
int frmCircle::checkedIndex(const QRadioButton* const* options, int first, int last) const {
    for (int i = first; i <= last; ++i)
        if (options[i] && options[i]->isChecked()) return i;
    return 0;
}

// The one place that changes m_colour, so the swatch and the colour passed to runDraw stay the
// same.
void frmCircle::setSwatchColour(std::int32_t colour) {
    m_colour = colour;
    PaintSwatch(Shape1, colour);
}

void frmCircle::stepClicked() {
    const bool other = Option2[kOtherRingStep]->isChecked();
    Text1->setVisible(other);
    Text2->setVisible(other);
    Label1->setVisible(other);
}

void frmCircle::centreClicked() {
    List1->setVisible(Option3[2]->isChecked());
    UpdateColor();
}

void frmCircle::UpdateColor() {
    if (Option3[1]->isChecked()) {
        setSwatchColour(std::int32_t(
            ReadSettingInt(QStringLiteral("ContourCol"), kDefaultContourColour, 0, 0xFFFFFF)));
    } else if (Option3[2]->isChecked()) {
        const network::NetworkState& net = network::state();
        // Without a current row this gives unit 0; the swatch then keeps the colour it had.
        const int unit = List1->currentRow() + 1;
        if (List1->currentRow() >= 0 && net.units.contains(unit)) setSwatchColour(net.units[unit].backColor);
    }
}

// For the cursor, the new colour stays in the swatch until draw() stores it. For a unit it is
// written to the network at once, so Cancel does not take it back.
void frmCircle::chooseColour() {
    if (Option3[1]->isChecked()) {
        setSwatchColour(RgbOfColour(ChooseColorDialog(this, ColourOfRgb(m_colour))));
        return;
    }
    network::NetworkState& net = network::state();
    const int unit = List1->currentRow() + 1;
    if (List1->currentRow() < 0 || !net.units.contains(unit)) return;
    const std::int32_t chosen = RgbOfColour(ChooseColorDialog(this, ColourOfRgb(net.units[unit].backColor)));
    // Choosing the same colour again must not mark the network as modified.
    if (chosen != net.units[unit].backColor) {
        net.units[unit].backColor = chosen;
        // A unit's colour belongs to the network: it is offered for saving.
        network::MarkNetworkModified();
    }
    UpdateColor();
}

// Everything that can be refused is checked before anything is stored. A refusal leaves the dialog
// open and the settings, ticks and CurrentUnit untouched, with the bad text selected for retyping.
void frmCircle::draw() {
    const int stepOption = checkedIndex(Option2.data(), 1, kStepCount);
    const bool other = stepOption == kOtherRingStep;
    std::optional<double> otherStep, maximum;
    if (other) {
        // The typed step and maximum must be numbers above 0: 0 would draw
        // rings for ever, text no ring at all.
        otherStep = positiveNumber(Text1);
        if (!otherStep) {
            ShowMessage(RingStepRefusal(Text1->text()), MsgStyle::Exclamation);
            Text1->setFocus();
            Text1->selectAll();
            return;
        }
        maximum = positiveNumber(Text2);
        if (!maximum) {
            ShowMessage(RingMaximumRefusal(Text2->text()), MsgStyle::Exclamation);
            Text2->setFocus();
            Text2->selectAll();
            return;
        }
    }

    network::NetworkState& net = network::state();
    int tickedCount = 0, highest = 0;
    // The loop ends at the shorter of the two counts, so neither a missing row nor a missing unit
    // is touched.
    for (int u = 1; u <= net.units.count() && u <= List1->count(); ++u) {
        const bool ticked = List1->item(u - 1)->checkState() == Qt::Checked;
        network::UnitExtra* extra = net.unitExtras.at(u);
        if (!extra) continue;
        const long long bits = tickBits(extra);
        // Only bit 0 is the tick; bits 1 to 7 survive either way. With flags 5, unticking gives 4,
        // and ticking again gives 5.
        extra->coverageBits = float(ticked ? (bits | 1) : (bits & 0xFE));
        if (ticked) {
            ++tickedCount;
            highest = u;
        }
    }
    // With only unit 3 ticked CurrentUnit becomes 3; with units 2 and 5 ticked it becomes -1. With
    // none ticked it keeps its value.
    if (tickedCount == 1) net.CurrentUnit = std::int16_t(highest);
    else if (tickedCount > 1) net.CurrentUnit = -1;

    const int unitIndex = checkedIndex(Option1.data(), 1, kUnitCount);
    const int options = (Check1->isChecked() ? RingOption::Labels : 0) | (Check2->isChecked() ? RingOption::Transparent : 0) |
                        (Check3->isChecked() ? RingOption::Rings : 0) | (Check4->isChecked() ? RingOption::Radials : 0);
    WriteSetting(QStringLiteral("CircleUnit"), QString::number(unitIndex));
    WriteSetting(QStringLiteral("CircleStep"), QString::number(stepOption));
    WriteSetting(QStringLiteral("CircleLabel"), tick(Check1));
    WriteSetting(QStringLiteral("CircleTrans"), tick(Check2));
    WriteSetting(QStringLiteral("CircleShow"), tick(Check3));
    WriteSetting(QStringLiteral("CircleRadial"), tick(Check4));
    WriteSetting(QStringLiteral("ContourCol"), QString::number(m_colour));
    SaveNumberBox(QStringLiteral("CircleMax"), Text2);
    // Must follow the tick count above, because a cursor centre overrides whatever the ticks
    // chose.
    if (Option3[1]->isChecked()) net.CurrentUnit = 0;

    // Options 1 to 3 look up their step, so option 3 gives 100. "Other" starts at 0 and gets its
    // typed step below; the maximum stays 0 unless "Other" is chosen.
    float step = stepOption >= 1 && stepOption < kOtherRingStep ? kFixedSteps[stepOption] : 0;
    float maximumRange = 0;
    if (other) {
        step = float(*otherStep);
        maximumRange = float(*maximum);
        WriteSetting(QStringLiteral("CircleOther"), QString::number(*otherStep));
    }
    // accept() hides the dialog and lets exec() end, but this method still runs to its end first,
    // so the members passed to runDraw are still alive.
    accept();
    if (runDraw) runDraw(unitIndex, step, options, m_colour, maximumRange);
}

// The result of exec() is not needed: by the time it returns, draw() has already stored the
// choices and run the drawing, or the user has cancelled.
void OpenRingDialog(QWidget* owner, frmPic* activePicture) {
    frmCircle dialog(owner, activePicture);
    dialog.exec();
}

} // namespace overlays
