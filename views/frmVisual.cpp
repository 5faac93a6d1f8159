/*
 * Lets the user edit the settings of the visual coverage plot and starts the drawing. The
 * constructor fills the controls from two shared stores, the network's coverage settings and the
 * visual settings; storeAndAccept reads the controls back, clamps the numbers and writes to the
 * same two stores. Colours wait in a member until then, while the target mode is stored as soon as
 * its button is switched. OpenVisualCoverage runs the dialog and draws only after it was accepted.
 */
#include "views/frmVisual.h"

#include "core/CommonDialogs.h"
#include "core/FormTranslation.h"
#include "core/Language.h"
#include "core/ListItems.h"
#include "core/RangeBoxPair.h"
#include "core/TextBoxHelpers.h"
#include "core/ValueHelpers.h"
#include "core/frmConversion.h"
#include "link/LinkWindowText.h"
#include "network/NetworkModel.h"
#include "pictures/GrayScale.h"
#include "views/BoxNumber.h"
#include "views/VisualCoveragePlot.h"
#include "views/VisualSettings.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

// Kinds passed to InstallConversionShortcut; each must match the quantity its box holds.
constexpr int kKindDistance = 0, kKindHeight = 1, kKindAngle = 2;
constexpr float kHeightMin_m = 0.5f, kHeightMax_m = 99999;
constexpr float kAzimuthMax_deg = 360, kAztIncMin_deg = 0.01f, kAztIncMax_deg = 10;
// The maximum's floor lies above the minimum's, so the range from kDMinMin_km to DMax, used to
// clamp DMin, can never be inverted.
constexpr float kDMaxMin_km = 0.01f, kDMaxMax_km = 1000, kDMinMin_km = 0.001f;

QString withDegrees(const QString& caption) { return caption + QStringLiteral(" (") + DegreeSign() + QStringLiteral(")"); }

// A program colour keeps red in the lowest byte, then green, then blue, the reverse of the usual
// RRGGBB order: 0x00FFFF gives red 255, green 255, blue 0, which is yellow.
QColor qColour(int c) { return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF); }
// The inverse of qColour; alpha is dropped.
int programColour(const QColor& c) { return c.red() | (c.green() << 8) | (c.blue() << 16); }

// The box's number, or `keep` when its text is not a number.
float numberOr(QLineEdit* box, float keep) {
    const std::optional<double> v = views::BoxNumber(box);
    return v ? float(*v) : keep;
}

} // namespace

frmVisual::frmVisual(QWidget* owner) : QDialog(owner) {
    setObjectName(QStringLiteral("frmVisual"));
    setWindowTitle(QStringLiteral("Visual coverage"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    for (int i = 1; i <= 9; ++i) {
        Text[std::size_t(i)] = new QLineEdit(this);
        Text[std::size_t(i)]->setObjectName(QStringLiteral("Text%1").arg(i));
    }
    // Each box turns red outside the range Draw applies, and holds the
    // number Draw uses; the radial range and the elevation angles bound
    // each other.
    BindClampedNumberBox(Text[1], kHeightMin_m, kHeightMax_m);
    BindClampedNumberBox(Text[2], kHeightMin_m, kHeightMax_m);
    BindClampedNumberBox(Text[3], 0, kAzimuthMax_deg);
    BindClampedNumberBox(Text[4], 0, kAzimuthMax_deg);
    BindClampedNumberBox(Text[5], kAztIncMin_deg, kAztIncMax_deg);
    radialBoxes = new RangeBoxPair(Text[6], Text[7], kDMinMin_km, kDMaxMax_km);
    elevationBoxes = new RangeBoxPair(Text[8], Text[9], -views::kVisualElevLimit_deg, views::kVisualElevLimit_deg);
    Combo1 = new QComboBox(this);
    Label1 = new QLabel(this);
    Label3 = new QLabel(QStringLiteral("Sensor height above ground (m)"), this);
    Option2[0] = new QRadioButton(QStringLiteral("Nap-of-the-earth"), this);
    Option2[1] = new QRadioButton(QStringLiteral("Fixed altitude"), this);
    Check1[1] = new QCheckBox(QStringLiteral("Contour line"), this);
    Check1[2] = new QCheckBox(QStringLiteral("Fill area"), this);
    Check1[3] = new QCheckBox(QStringLiteral("Solid"), this);
    Command2[1] = new QPushButton(QStringLiteral("Color"), this);
    Command2[2] = new QPushButton(QStringLiteral("Color"), this);
    Apply = new QPushButton(QStringLiteral("Draw"), this);
    Cancel = new QPushButton(QStringLiteral("Cancel"), this);
    Apply->setDefault(true);
    auto* label7 = new QLabel(QStringLiteral("Minimum"), this);
    auto* label8 = new QLabel(QStringLiteral("Maximum"), this);
    auto* label9 = new QLabel(QStringLiteral("Step"), this);
    auto* label6 = new QLabel(this);
    auto* label4 = new QLabel(this);

    // Makes a group box and hands its grid back through `grid`, so the addWidget calls after each
    // use fill the group made last. Adding a control to that grid also moves it from the dialog
    // into the group box.
    auto frame = [this](const QString& title, QGridLayout*& grid) {
        auto* box = new QGroupBox(title, this);
        grid = new QGridLayout(box);
        return box;
    };
    QGridLayout* g = nullptr;
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(frame(QStringLiteral("Observer"), g));
    g->addWidget(Combo1, 0, 0);
    g->addWidget(Label3, 1, 0);
    g->addWidget(Text[1], 2, 0);
    layout->addWidget(frame(QStringLiteral("Target"), g));
    g->addWidget(Option2[0], 0, 0);
    g->addWidget(Option2[1], 0, 1);
    g->addWidget(Label1, 1, 0, 1, 2);
    g->addWidget(Text[2], 2, 0, 1, 2);
    layout->addWidget(frame(QStringLiteral("Azimuth range"), g));
    g->addWidget(label7, 0, 0);
    g->addWidget(label8, 0, 1);
    g->addWidget(label9, 0, 2);
    for (int i = 3; i <= 5; ++i) g->addWidget(Text[std::size_t(i)], 1, i - 3);
    layout->addWidget(frame(QStringLiteral("Radial range"), g));
    g->addWidget(new QLabel(QStringLiteral("Min. (km)"), this), 0, 0);
    g->addWidget(new QLabel(QStringLiteral("Max. (km)"), this), 0, 1);
    g->addWidget(Text[6], 1, 0);
    g->addWidget(Text[7], 1, 1);
    layout->addWidget(frame(QStringLiteral("Plot"), g));
    g->addWidget(Check1[1], 0, 0);
    g->addWidget(Command2[1], 0, 1);
    g->addWidget(Check1[2], 1, 0);
    g->addWidget(Command2[2], 1, 1);
    g->addWidget(Check1[3], 2, 0);
    layout->addWidget(frame(QStringLiteral("Elevation angle range"), g));
    g->addWidget(label6, 0, 0);
    g->addWidget(label4, 0, 1);
    g->addWidget(Text[8], 1, 0);
    g->addWidget(Text[9], 1, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(Apply);
    buttons->addWidget(Cancel);
    layout->addLayout(buttons);

    // Load
    TranslateForm(this);
    // The degree sign is added after TranslateForm, so that the translation meets the bare
    // captions. The two elevation labels then copy the finished texts.
    label7->setText(withDegrees(label7->text()));
    label8->setText(withDegrees(label8->text()));
    label9->setText(withDegrees(label9->text()));
    label6->setText(label7->text());
    label4->setText(label8->text());

    network::NetworkState& net = network::state();
    // Units are added in number order, so row = unit number - 1, and the cursor takes the row
    // after the last unit. With 3 units the cursor is row 3, stored as unit 4; storeAndAccept
    // relies on this order.
    for (int u = 1; u <= net.units.count(); ++u) ListAddItem(Combo1, net.units[u].name.text().trimmed());
    ListAddItem(Combo1, QStringLiteral("Cursor"));
    // A number that names no unit becomes the cursor's, so the index set next always exists, even
    // with no units at all.
    if (!net.units.contains(net.CurrentUnit)) net.CurrentUnit = std::int16_t(net.units.count() + 1);
    Combo1->setCurrentIndex(net.CurrentUnit - 1);

    const network::CoverageSettings& cov = net.coverage;
    const views::VisualSettings& vs = views::visualSettings();
    // Ordered like the Text array, so values[i] belongs to Text[i]; the leading 0 fills the unused
    // slot.
    const float values[] = {0, cov.SensorH, cov.TargetH, cov.AztMin, cov.AztMax, cov.AztInc,
                            cov.DMin, cov.DMax, vs.VisualElevMin, vs.VisualElevMax};
    for (int i = 1; i <= 5; ++i) SetTextSelectAll(radiolink::ShortNumberText(values[i]), Text[std::size_t(i)]);
    // The last four values go through their pairs, which take both ends together because each end
    // limits the other.
    radialBoxes->show(radiolink::ShortNumberText(values[6]), radiolink::ShortNumberText(values[7]));
    elevationBoxes->show(radiolink::ShortNumberText(values[8]), radiolink::ShortNumberText(values[9]));

    // A switch toggles both buttons; the test lets only the one turned on act.
    connect(Option2[0], &QRadioButton::toggled, this, [this](bool on) { if (on) optionClicked(0); });
    connect(Option2[1], &QRadioButton::toggled, this, [this](bool on) { if (on) optionClicked(1); });
    // Checking a button already runs optionClicked, which writes the setting the next lines read
    // again. It writes the same value, so they still agree.
    Option2[0]->setChecked(vs.TargetNapOfEarth);
    Option2[1]->setChecked(!vs.TargetNapOfEarth);
    optionClicked(vs.TargetNapOfEarth ? 0 : 1);

    for (int i = 1; i <= 2; ++i) {
        // The buttons start disabled because unchecking an unchecked box sends no signal. The
        // connection has to precede the setChecked calls below, which enable the button of a
        // checked box.
        Command2[std::size_t(i)]->setEnabled(false);
        connect(Check1[std::size_t(i)], &QCheckBox::toggled, Command2[std::size_t(i)], &QPushButton::setEnabled);
        connect(Command2[std::size_t(i)], &QPushButton::clicked, this, [this, i] {
            setColour(i, programColour(ChooseColorDialog(this, qColour(colour[std::size_t(i)]))));
        });
    }
    setColour(1, cov.ColorContour);
    setColour(2, cov.VisualColor);
    Check1[1]->setChecked(cov.Contour != 0);
    // Area is a set of bits: 1 for fill, 2 for solid, so 3 checks both boxes.
    Check1[2]->setChecked((cov.Area & 1) != 0);
    Check1[3]->setChecked((cov.Area & 2) != 0);

    for (int i : {1, 2}) InstallConversionShortcut(Text[std::size_t(i)], kKindHeight);
    for (int i : {3, 4, 5, 8, 9}) InstallConversionShortcut(Text[std::size_t(i)], kKindAngle);
    for (int i : {6, 7}) InstallConversionShortcut(Text[std::size_t(i)], kKindDistance);

    connect(Apply, &QPushButton::clicked, this, &frmVisual::storeAndAccept);
    connect(Cancel, &QPushButton::clicked, this, &QDialog::reject);
}

// Holds a colour until Draw stores it and shows it beside its check box. The index must be 1 or 2:
// `colour` has no slot for the third box. Inside, the parameter hides the function of the same
// name.
void frmVisual::setColour(int index, int programColour) {
    colour[std::size_t(index)] = programColour;
    // The colour shows as a framed square beside the caption: a caption
    // drawn in it could not be read (yellow, the default fill colour, on the
    // light grey of the window).
    QCheckBox* box = Check1[std::size_t(index)];
    const int side_px = box->fontMetrics().height();
    QPixmap square(side_px, side_px);
    square.fill(qColour(programColour));
    QPainter frame(&square);
    frame.setPen(box->palette().color(QPalette::WindowText));
    // A one-pixel pen draws the right and bottom edges at x + width and y + height. On a 16-pixel
    // square that is 16, outside 0 to 15, hence the -1.
    frame.drawRect(square.rect().adjusted(0, 0, -1, -1));
    // The painter must let go of the pixmap before the icon copies it.
    frame.end();
    box->setIcon(QIcon(square));
    box->setIconSize(square.size());
}

// The index picks only the caption; the stored mode is read from the first button, which works
// because the two exclude each other.
void frmVisual::optionClicked(int index) {
    Label1->setText(index == 1 ? QStringLiteral("Target elevation above sea level (m)")
                               : QStringLiteral("Target height above ground (m)"));
    Label3->setText(QStringLiteral("Sensor height above ground (m)"));
    views::visualSettings().TargetNapOfEarth = Option2[0]->isChecked();
}

// Copies every control into the shared settings. A box without a number keeps the stored value,
// which is still clamped.
void frmVisual::storeAndAccept() {
    network::NetworkState& net = network::state();
    network::CoverageSettings& cov = net.coverage;
    views::VisualSettings& vs = views::visualSettings();
    const auto box = [this](int i) { return Text[std::size_t(i)]; };

    // Row back to unit number; the last row gives count + 1, the cursor.
    net.CurrentUnit = std::int16_t(Combo1->currentIndex() + 1);
    cov.SensorH = numberOr(box(1), cov.SensorH);
    cov.TargetH = numberOr(box(2), cov.TargetH);
    // The two azimuths are clamped separately and not ordered: 350 to 10 is stored as it stands.
    cov.AztMin = ClampVar(0.0f, kAzimuthMax_deg, numberOr(box(3), cov.AztMin));
    cov.AztMax = ClampVar(0.0f, kAzimuthMax_deg, numberOr(box(4), cov.AztMax));
    cov.AztInc = ClampVar(kAztIncMin_deg, kAztIncMax_deg, numberOr(box(5), cov.AztInc));
    // The maximum goes first because it is the minimum's ceiling: a minimum of 8 with a maximum of
    // 5 stores 5 for both.
    cov.DMax = ClampVar(kDMaxMin_km, kDMaxMax_km, numberOr(box(7), cov.DMax));
    cov.DMin = ClampVar(kDMinMin_km, cov.DMax, numberOr(box(6), cov.DMin));
    cov.SensorH = ClampVar(kHeightMin_m, kHeightMax_m, cov.SensorH);
    cov.TargetH = ClampVar(kHeightMin_m, kHeightMax_m, cov.TargetH);
    // Stored as -1 or 0; the constructor takes any nonzero value as checked.
    cov.Contour = std::int16_t(Check1[1]->isChecked() ? -1 : 0);
    // Each line changes its own bit and keeps the rest: Area 2 with fill checked and solid
    // unchecked becomes 3, then 1.
    cov.Area = std::int16_t(Check1[2]->isChecked() ? (cov.Area | 1) : (cov.Area & ~1));
    cov.Area = std::int16_t(Check1[3]->isChecked() ? (cov.Area | 2) : (cov.Area & ~2));
    cov.ColorContour = colour[1];
    cov.VisualColor = colour[2];
    vs.TargetNapOfEarth = Option2[0]->isChecked();
    // Here the minimum goes first and wins: a maximum below it is raised to it, the opposite of
    // the radial range.
    vs.VisualElevMin = ClampVar(-views::kVisualElevLimit_deg, views::kVisualElevLimit_deg,
                                numberOr(box(8), vs.VisualElevMin));
    vs.VisualElevMax = ClampVar(vs.VisualElevMin, views::kVisualElevLimit_deg, numberOr(box(9), vs.VisualElevMax));
    // Comes last, so the settings are complete when exec returns to OpenVisualCoverage.
    accept();
}

// Without a source picture no dialog opens and no setting changes.
void OpenVisualCoverage(QWidget* owner) {
    if (!pictures::FindSource2DPicture()) return;
    bool draw = false;
    {
        // The inner block destroys the dialog before the drawing starts; only `draw` outlives it.
        frmVisual dialog(owner);
        draw = dialog.exec() == QDialog::Accepted;
    }
    if (draw) views::DrawVisualCoverage();
}
