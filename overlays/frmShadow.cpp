/*
 * Runs a small modal dialog whose two numbers set how the map picture is shaded. The constructor
 * fills the boxes from the settings, clamped to a display range, and connects the buttons. Only
 * draw() writes the settings back: it saves what the boxes hold, closes the dialog and passes the
 * same numbers to runDraw. Cancel goes through reject() and leaves the settings alone.
 */
#include "overlays/frmShadow.h"

#include "core/FormTranslation.h"
#include "core/Language.h"
#include "core/Settings.h"
#include "core/AnyNumberBox.h"
#include "core/TextBoxHelpers.h"
#include "overlays/TerrainColouring.h"
#include "overlays/TerrainDialogControls.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <algorithm>
#include <limits>

namespace overlays {

namespace {

constexpr char kElevationKey[] = "LightElevation";
constexpr char kReductionKey[] = "LightReduction";
// What the boxes show at opening is kept within these; later typing is not.
constexpr double kMaxShownElevation_deg = 80;
constexpr double kHighestLight_deg = 90;
constexpr double kMaxShownReduction_pct = 100;

constexpr double kDefaultElevation_deg = 15;
constexpr double kDefaultReduction_pct = 30;

// The stored number shown clamped: a setting that is no number is its default.
void showStored(QLineEdit* box, const char* key, double fallback, double maxShown) {
    // The clamped number becomes the one the box holds, not just the one it shows. A stored
    // elevation of 85 opens as 80, and pressing Draw without typing then stores 80; 85 typed by
    // hand stays 85.
    HoldNumberBoxValue(box, std::clamp(ReadSettingDouble(QLatin1String(key), fallback), 0.0, maxShown));
    // Dereferences the box's value unchecked, so the line above must have given it one. Fifteen
    // significant digits hide binary rounding: 0.30000000000000004 shows as 0.3.
    SetTextSelectAll(QString::number(*NumberBoxValue(box), 'g', 15), box);
}

} // namespace

frmShadow::frmShadow(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmShadow"));
    setWindowTitle(QStringLiteral("Shadow"));
    setWindowFlags(Qt::Tool | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    runDraw = [](double elevation, double reduction) { ShadePicture(elevation, reduction); };

    Label1 = new QLabel(QStringLiteral("Light elevation angle"), this);
    Text1 = new QLineEdit(this);
    Label2 = new QLabel(QStringLiteral("Light reduction factor (%)"), this);
    Text2 = new QLineEdit(this);
    // A typed angle is used as typed, from the horizon to straight above;
    // every reduction means something (the shading clamps the brightness
    // it gives).
    BindTypedNumber(Text1, 0, kHighestLight_deg);
    // lowest() is the most negative double; min() would be the smallest positive one and shut out
    // zero and negative numbers.
    BindNumberBox(Text2, std::numeric_limits<double>::lowest(), std::numeric_limits<double>::max());
    DeclareAnyNumberBox(Text2);
    Command1 = new QPushButton(QStringLiteral("Draw"), this);
    Command2 = new QPushButton(QStringLiteral("Cancel"), this);
    Command1->setDefault(true);
    // Without auto-default, Enter pressed while Cancel has the focus still goes to the default
    // button, Draw.
    Command2->setAutoDefault(false);
    const std::pair<QObject*, const char*> names[] = {{Label1, "Label1"}, {Text1, "Text1"}, {Label2, "Label2"},
                                                      {Text2, "Text2"},   {Command1, "Command1"}, {Command2, "Command2"}};
    for (const auto& [object, name] : names) object->setObjectName(QLatin1String(name));

    auto* grid = new QGridLayout(this);
    grid->addWidget(Label1, 0, 0);
    grid->addWidget(Text1, 0, 1);
    grid->addWidget(Label2, 1, 0);
    grid->addWidget(Text2, 1, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(Command1);
    buttons->addWidget(Command2);
    grid->addLayout(buttons, 2, 0, 1, 2);

    // Opening.
    TranslateForm(this);
    // Added after TranslateForm has run, so the translation works on the bare caption and the unit
    // follows whatever text it leaves.
    Label1->setText(Label1->text() + QStringLiteral(" (") + DegreeSign() + QStringLiteral(")"));
    showStored(Text1, kElevationKey, kDefaultElevation_deg, kMaxShownElevation_deg);
    showStored(Text2, kReductionKey, kDefaultReduction_pct, kMaxShownReduction_pct);

    connect(Command1, &QPushButton::clicked, this, [this] { draw(); });
    connect(Command2, &QPushButton::clicked, this, [this] { reject(); });
}

void frmShadow::draw() {
    hide();
    // The numbers the boxes hold: a refused text leaves the one before it.
    SaveNumberBox(QLatin1String(kElevationKey), Text1);
    SaveNumberBox(QLatin1String(kReductionKey), Text2);
    const double elevation = HeldNumber(Text1);
    const double reduction = HeldNumber(Text2);
    accept();
    // accept() ends the modal loop, but exec() returns only after this handler does, so the dialog
    // and its runDraw still exist while the picture is shaded. An empty runDraw just closes the
    // dialog.
    if (runDraw) runDraw(elevation, reduction);
}

void OpenShadow(QWidget* owner) {
    frmShadow dialog(owner);
    dialog.exec();
}

} // namespace overlays
