/*
 * Asks for a flood height and colour in a small modal dialog and passes them to a drawing callback
 * after closing. One signed number carries two meanings: from 0 up it is a height above the
 * cursor's elevation, below 0 it asks for a flat flood at the cursor. The constructor turns the
 * sign of the stored height into the tick, and draw() turns the tick back into a negative height.
 * The signal connections are made before the settings are loaded, so that loading a tick also
 * updates the height box.
 */
#include "overlays/frmFlood.h"

#include "core/CommonDialogs.h"
#include "core/FormTranslation.h"
#include "core/frmConversion.h"
#include "core/Settings.h"
#include "core/TextBoxHelpers.h"
#include "overlays/TerrainColouring.h"
#include "overlays/TerrainDialogControls.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace overlays {

namespace {

constexpr char kHeightKey[] = "FloodHeight";
constexpr char kColourKey[] = "FloodCol";
constexpr std::int32_t kPureBlue = 0xFF0000;   // red in the low byte
constexpr std::int32_t kWhite = 0xFFFFFF;
constexpr double kDefaultHeight_m = 1;
// Only the sign carries the meaning here; it is passed to the callback and not written to the
// settings by draw().
constexpr float kFlatAtCursor = -1;   // a negative height floods flat at the cursor's elevation
constexpr int kHeightConversion = 1;

} // namespace

frmFlood::frmFlood(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmFlood"));
    setWindowTitle(QStringLiteral("Flood image"));
    setWindowFlags(Qt::Tool | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    runDraw = [](std::int32_t colour, float height) { DrawFlood(colour, height); };

    Label1 = new QLabel(QStringLiteral("Height above (m)"), this);
    Text1 = new QLineEdit(this);
    // A negative height is the stored form of "Flat at cursor".
    BindTypedNumber(Text1, kLowestMapHeight_m, kHighestMapHeight_m);
    Check1 = new QCheckBox(QStringLiteral("Flat at cursor"), this);
    Shape1 = NewSwatch(this);
    Command1 = new QPushButton(QStringLiteral("Color"), this);
    Command2 = new QPushButton(QStringLiteral("Draw"), this);
    Command2->setDefault(true);
    Command1->setAutoDefault(false);
    const std::pair<QObject*, const char*> names[] = {{Label1, "Label1"}, {Text1, "Text1"}, {Check1, "Check1"},
                                                      {Shape1, "Shape1"}, {Command1, "Command1"}, {Command2, "Command2"}};
    for (const auto& [object, name] : names) object->setObjectName(QLatin1String(name));

    auto* grid = new QGridLayout(this);
    grid->addWidget(Label1, 0, 0);
    grid->addWidget(Text1, 0, 1);
    grid->addWidget(Check1, 1, 0, 1, 2);
    auto* colourRow = new QHBoxLayout;
    colourRow->addWidget(Shape1);
    colourRow->addWidget(Command1);
    grid->addLayout(colourRow, 2, 0);
    grid->addWidget(Command2, 2, 1);

    // Has to be connected before the stored height is loaded: ticking the box there is what
    // disables Text1 at opening.
    connect(Check1, &QCheckBox::toggled, this, [this](bool ticked) { Text1->setEnabled(!ticked); });
    connect(Command1, &QPushButton::clicked, this, [this] {
        setSwatchColour(RgbOfColour(ChooseColorDialog(this, ColourOfRgb(m_colour))));
    });
    connect(Command2, &QPushButton::clicked, this, [this] { draw(); });

    // Opening: a negative stored height means "Flat at cursor".
    TranslateForm(this);
    // The tick has no setting of its own and follows from the sign: a stored -1 opens ticked, a
    // stored 2.5 opens unticked.
    if (LoadNumberBox(Text1, QLatin1String(kHeightKey), kDefaultHeight_m) < 0) Check1->setChecked(true);
    setSwatchColour(ReadSettingInt(QLatin1String(kColourKey), kPureBlue, 0, kWhite));
    InstallConversionShortcut(Text1, kHeightConversion);
}

// Keeps the number and the painted swatch in step; draw() stores and passes on the number.
void frmFlood::setSwatchColour(std::int32_t colour) {
    m_colour = colour;
    PaintSwatch(Shape1, colour);
}

void frmFlood::draw() {
    // The typed height is kept even when "Flat at cursor" overrides it.
    SaveNumberBox(QLatin1String(kHeightKey), Text1);
    WriteSetting(QLatin1String(kColourKey), QString::number(m_colour));
    // The tick wins over the text: with 2.5 in the box the callback gets -1 when ticked and 2.5
    // when not.
    const float height = Check1->isChecked() ? kFlatAtCursor : float(HeldNumber(Text1));
    accept();
    if (runDraw) runDraw(m_colour, height);
}

void OpenFlood(QWidget* owner) {
    // exec() returns only after draw() has run to its end, so runDraw and m_colour are still alive
    // when they are used after accept().
    frmFlood dialog(owner);
    dialog.exec();
}

} // namespace overlays
