/*
 * Builds a modal dialog that picks a latitude-longitude, locator or UTM grid, remembers the pick
 * in the settings and hands it to a drawing callback. The constructor makes and connects the
 * widgets first and only then loads the stored values, because loading relies on those connections
 * and on the frames being hidden. One integer, the choice, ties the parts together: it selects the
 * spacing button, is stored as GRDindex and decides which of the two callbacks runs. The click
 * handlers show only the controls that matter to the current style, and draw() consults that
 * visibility when it decides which ticks to store.
 */
#include "overlays/frmDrawGrid.h"

#include "core/CommonDialogs.h"
#include "core/FormTranslation.h"
#include "core/Settings.h"
#include "core/ValueHelpers.h"
#include "overlays/AnnotationDrawing.h"
#include "overlays/CoordinateGrid.h"
#include "overlays/TerrainDialogControls.h"
#include "overlays/frmContour.h"
#include "pictures/frmPic.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <cmath>

namespace overlays {

namespace {

// Indices into Option1, in the order the style captions are listed in the constructor.
enum Style { LatLon = 0, Qra = 1, Utm = 2 };
// Index of "Other (m)" in Option3 and also its stored GRDindex value; the one choice that uses the
// typed spacing.
constexpr int kOtherUtmChoice = 11;
constexpr int kDefaultChoice = GridChoice::OneDegree;
constexpr double kDefaultOtherSpacing_m = 1;
// A UTM spacing from a metre to a quarter of the earth's circumference.
constexpr double kLeastOtherSpacing_m = 1, kMostOtherSpacing_m = 10'000'000;

// Text form of a tick for the settings; the constructor reads it back as an integer and takes a
// non-zero value as ticked.
QString tick(const QCheckBox* box) { return box->isChecked() ? QStringLiteral("1") : QStringLiteral("0"); }

} // namespace

frmDrawGrid::frmDrawGrid(QWidget* parent, frmPic* target) : QDialog(parent), m_target(target) {
    setObjectName(QStringLiteral("frmDrawGrid"));
    setWindowTitle(QStringLiteral("Draw grid"));
    // The target is held by a QPointer, so a picture destroyed while the dialog is open reads as
    // null here and nothing is drawn.
    runCoordinateGrid = [this](int choice, std::int32_t colour, int options) {
        if (m_target) DrawCoordinateGrid(m_target, choice, colour, options);
    };
    runUtmGrid = [this](int option, std::int32_t colour, float other_m) {
        if (m_target) DrawUtmGrid(m_target, option, colour, other_m);
    };

    // Radio buttons exclude each other per parent, so each group box is a set of its own: picking
    // a style leaves the picks in both spacing frames alone.
    Frame1 = new QGroupBox(QStringLiteral("Style"), this);
    auto* styleBox = new QVBoxLayout(Frame1);
    const char* styles[] = {"Lat-Lon", "QRA", "UTM"};
    for (int i = 0; i < 3; ++i) {
        Option1[std::size_t(i)] = new QRadioButton(QLatin1String(styles[i]), Frame1);
        Option1[std::size_t(i)]->setObjectName(QStringLiteral("Option1_%1").arg(i));
        styleBox->addWidget(Option1[std::size_t(i)]);
        connect(Option1[std::size_t(i)], &QRadioButton::clicked, this, [this] { styleClicked(); });
    }
    Frame2 = new QGroupBox(QStringLiteral("Spacing"), this);
    auto* spacingBox = new QVBoxLayout(Frame2);
    // The last two captions stay blank until the end of the constructor, where they are put
    // together from the translated text of "1 degree".
    const char* spacings[] = {"10 degrees", "1 degree", "15 minutes", "1 minute", "", ""};
    for (int i = 0; i < 6; ++i) {
        Option2[std::size_t(i)] = new QRadioButton(QLatin1String(spacings[i]), Frame2);
        Option2[std::size_t(i)]->setObjectName(QStringLiteral("Option2_%1").arg(i));
        spacingBox->addWidget(Option2[std::size_t(i)]);
    }
    Option2[0]->setChecked(true);
    Frame3 = new QGroupBox(QStringLiteral("Spacing"), this);
    auto* utmBox = new QGridLayout(Frame3);
    const char* utmSpacings[] = {"100 m", "1 km", "10 km", "Other (m)"};
    // Option3 is indexed by the choice itself, so the entries below FirstUtm stay null and must
    // not be dereferenced. Captions and rows count from 0: choice 11 gets caption 3, "Other (m)",
    // in row 3, where Text1 sits beside it.
    for (int i = GridChoice::FirstUtm; i <= GridChoice::LastUtm; ++i) {
        Option3[std::size_t(i)] = new QRadioButton(QLatin1String(utmSpacings[i - GridChoice::FirstUtm]), Frame3);
        Option3[std::size_t(i)]->setObjectName(QStringLiteral("Option3_%1").arg(i));
        utmBox->addWidget(Option3[std::size_t(i)], i - GridChoice::FirstUtm, 0);
        connect(Option3[std::size_t(i)], &QRadioButton::clicked, this, [this] { utmSpacingClicked(); });
    }
    Option3[9]->setChecked(true);
    Text1 = new QLineEdit(Frame3);
    // Room for the widest spacing in metres; without it the box gets only
    // what the frame has left when "Other (m)" is clicked in an open dialog.
    Text1->setMinimumWidth(Text1->fontMetrics().horizontalAdvance(QString::number(kMostOtherSpacing_m, 'f', 0)) + 12);
    BindTypedNumber(Text1, kLeastOtherSpacing_m, kMostOtherSpacing_m);
    utmBox->addWidget(Text1, 3, 1);
    Check1 = new QCheckBox(QStringLiteral("Show labels"), this);
    Check2 = new QCheckBox(QStringLiteral("Transparent"), this);
    Shape1 = NewSwatch(this);
    Command3 = new QPushButton(QStringLiteral("Color"), this);
    Command1 = new QPushButton(QStringLiteral("Draw"), this);
    Command2 = new QPushButton(QStringLiteral("Cancel"), this);
    // Buttons in a dialog take Enter when focused unless autoDefault is off; turning it off for
    // the other two keeps Enter on Draw.
    Command1->setDefault(true);
    Command2->setAutoDefault(false);
    Command3->setAutoDefault(false);
    const std::pair<QObject*, const char*> names[] = {
        {Frame1, "Frame1"}, {Frame2, "Frame2"}, {Frame3, "Frame3"},     {Text1, "Text1"},
        {Check1, "Check1"}, {Check2, "Check2"}, {Shape1, "Shape1"},     {Command1, "Command1"},
        {Command2, "Command2"}, {Command3, "Command3"}};
    for (const auto& [object, name] : names) object->setObjectName(QLatin1String(name));
    Frame2->hide();
    Frame3->hide();
    Text1->hide();
    Check2->hide();

    auto* layout = new QGridLayout(this);
    layout->addWidget(Frame1, 0, 0);
    // The two spacing frames share one place, next to the style: at most one
    // of them shows, and with UTM a column of its own left an empty gap.
    layout->addWidget(Frame2, 0, 1);
    layout->addWidget(Frame3, 0, 1);
    auto* ticks = new QVBoxLayout;
    ticks->addWidget(Check1);
    ticks->addWidget(Check2);
    layout->addLayout(ticks, 1, 0);
    auto* colourRow = new QHBoxLayout;
    colourRow->addWidget(Shape1);
    colourRow->addWidget(Command3);
    layout->addLayout(colourRow, 1, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(Command1);
    buttons->addWidget(Command2);
    layout->addLayout(buttons, 2, 0, 1, 2);

    // toggled also fires on setChecked(), so loading the stored tick further down can show Check2
    // even for UTM; styleClicked() has to run after that to settle it.
    connect(Check1, &QCheckBox::toggled, this, [this](bool on) { Check2->setVisible(on); });
    connect(Command3, &QPushButton::clicked, this, [this] {
        setSwatchColour(RgbOfColour(ChooseColorDialog(this, ColourOfRgb(m_colour))));
    });
    connect(Command1, &QPushButton::clicked, this, [this] { draw(); });
    connect(Command2, &QPushButton::clicked, this, &QDialog::reject);

    // Opening.
    TranslateForm(this);
    // The contour dialog uses the same key, so the colour last drawn with in one dialog is the one
    // the other opens with.
    setSwatchColour(std::int32_t(
        ReadSettingInt(QStringLiteral("ContourCol"), kDefaultContourColour, 0, 0xFFFFFF)));
    const int choice = ReadSettingInt(QStringLiteral("GRDindex"), kDefaultChoice);
    Check1->setChecked(ReadSettingInt(QStringLiteral("CircleLabel"), 1) != 0);
    Check2->setChecked(ReadSettingInt(QStringLiteral("CircleTrans"), 0) != 0);
    // A stored number outside the known choices still lands on a button: -3 is raised to 0 (10
    // degrees) and 40 is lowered to 11 ("Other (m)").
    if (choice <= GridChoice::HundredthDegree) {
        Option1[LatLon]->setChecked(true);
        Option2[std::size_t(MaxVar(0, choice))]->setChecked(true);
    } else if (choice == GridChoice::Locator) {
        Option1[Qra]->setChecked(true);
    } else {
        Option1[Utm]->setChecked(true);
        Option3[std::size_t(MaxVar(GridChoice::FirstUtm, MinVar(GridChoice::LastUtm, choice)))]->setChecked(true);
        // setChecked() does not emit clicked, so both click handlers are called by hand while
        // opening, this one and styleClicked() below.
        utmSpacingClicked();
    }
    styleClicked();
    LoadNumberBox(Text1, QStringLiteral("CircleOther"), kDefaultOtherSpacing_m);
    // "0.1 degree" and "0.01 degree" from the caption of "1 degree", in any language.
    const QString oneDegree = GetControlCaption(Option2[1]);
    SetControlCaption(Option2[4], QStringLiteral("0.") + oneDegree);
    SetControlCaption(Option2[5], QStringLiteral("0.0") + oneDegree);
}

void frmDrawGrid::setSwatchColour(std::int32_t colour) {
    m_colour = colour;
    PaintSwatch(Shape1, colour);
}

// Works out the visibility of both frames and both ticks afresh from the checked style, so it can
// be called at any time. With QRA neither frame shows; with UTM the ticks are hidden, and draw()
// then leaves their stored values as they were.
void frmDrawGrid::styleClicked() {
    const bool utm = Option1[Utm]->isChecked();
    Frame2->setVisible(Option1[LatLon]->isChecked());
    Frame3->setVisible(utm);
    Check1->setVisible(!utm);
    Check2->setVisible(!utm && Check1->isChecked());
}

// Text1 is a child of Frame3, so it also disappears with the frame when another style is picked.
void frmDrawGrid::utmSpacingClicked() { Text1->setVisible(Option3[kOtherUtmChoice]->isChecked()); }

void frmDrawGrid::draw() {
    WriteSetting(QStringLiteral("ContourCol"), QString::number(m_colour));
    int choice = GridChoice::TenDegrees;
    float other_m = 0;
    if (Option1[LatLon]->isChecked()) {
        for (int i = 0; i <= GridChoice::HundredthDegree; ++i)
            if (Option2[std::size_t(i)]->isChecked()) choice = i;
    } else if (Option1[Qra]->isChecked()) {
        choice = GridChoice::Locator;
    } else {
        // Starts from 9 (1 km), the same button the constructor checks before the settings are
        // read.
        choice = GridChoice::FirstUtm + 1;
        for (int i = GridChoice::FirstUtm; i <= GridChoice::LastUtm; ++i)
            if (Option3[std::size_t(i)]->isChecked()) choice = i;
        if (choice == kOtherUtmChoice) {
            // The spacing the box holds: a text typed after it that is no
            // number (red) leaves it, and the box shows it again.
            const std::optional<double> held = NumberBoxValue(Text1);
            // A finite number is both drawn with and stored; otherwise the last stored spacing is
            // used and the setting is not rewritten.
            if (held && std::isfinite(*held)) {
                other_m = float(*held);
                WriteSettingDouble(QStringLiteral("CircleOther"), *held);
            } else {
                other_m = float(ReadSettingDouble(QStringLiteral("CircleOther"), kDefaultOtherSpacing_m));
            }
            if (NumberBox* number = NumberBox::of(Text1); number && number->state() != NumberBox::State::Good)
                number->show(other_m);
        }
    }
    WriteSetting(QStringLiteral("GRDindex"), QString::number(choice));
    // isVisibleTo(this) tells whether the tick is hidden within the dialog, not whether the dialog
    // itself is on screen, so the answer does not depend on the dialog being shown.
    if (Check1->isVisibleTo(this)) WriteSetting(QStringLiteral("CircleLabel"), tick(Check1));
    if (Check2->isVisibleTo(this)) WriteSetting(QStringLiteral("CircleTrans"), tick(Check2));
    const int options = (Check1->isChecked() ? GridOption::Labels : 0) | (Check2->isChecked() ? GridOption::Transparent : 0);
    accept();
    // The UTM callback counts its options from 0: choice 8 (100 m) is passed as 0 and choice 11 as
    // 3. other_m stays 0 unless that last one is picked.
    if (choice >= GridChoice::FirstUtm) {
        if (runUtmGrid) runUtmGrid(choice - GridChoice::FirstUtm, m_colour, other_m);
    } else if (runCoordinateGrid) {
        runCoordinateGrid(choice, m_colour, options);
    }
}

void OpenGridDialog(QWidget* owner, frmPic* activePicture) {
    // The dialog stays on the stack until exec() returns, which is after draw() has finished, so
    // the callbacks can still use its members once accept() has closed it.
    frmDrawGrid dialog(owner, activePicture);
    dialog.exec();
}

} // namespace overlays
