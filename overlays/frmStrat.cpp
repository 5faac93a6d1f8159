/*
 * Lets the user choose an elevation band, its colour and a solid mark, then has the band drawn.
 * The numbers and the colour stay in the dialog until draw() writes them to the settings and
 * passes them to runDraw. The solid mark takes another route: each click changes a bit of the
 * shared coverage settings at once, and runDraw is not given it. Closing without Draw therefore
 * drops the numbers and the colour but keeps the mark.
 */
#include "overlays/frmStrat.h"

#include "core/CommonDialogs.h"
#include "core/FormTranslation.h"
#include "core/frmConversion.h"
#include "core/Settings.h"
#include "core/TextBoxHelpers.h"
#include "network/NetworkModel.h"
#include "pictures/GrayScale.h"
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

constexpr char kMinimumKey[] = "Strath1";
constexpr char kMaximumKey[] = "Strath2";
constexpr char kColourKey[] = "Stratcol";
constexpr std::int32_t kWhite = 0xFFFFFF;
// Shared by both boxes: with neither setting stored, the band opens as 1 m to 1 m.
constexpr double kDefaultElevation_m = 1;
constexpr std::int16_t kSolidAreaBit = 2;   // "Solid" of the coverage settings' area options
constexpr int kHeightConversion = 1;

} // namespace

frmStrat::frmStrat(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmStrat"));
    setWindowTitle(QStringLiteral("Stratification of image"));
    setWindowFlags(Qt::Tool | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    runDraw = [](float lo, float hi, std::int32_t colour) { DrawStrata(lo, hi, colour); };

    Label1 = new QLabel(QStringLiteral("Minimum elevation (m)"), this);
    Text1 = new QLineEdit(this);
    Label2 = new QLabel(QStringLiteral("Maximum elevation (m)"), this);
    Text2 = new QLineEdit(this);
    for (QLineEdit* box : {Text1, Text2}) BindTypedNumber(box, kLowestMapHeight_m, kHighestMapHeight_m);
    Check1 = new QCheckBox(QStringLiteral("Solid"), this);
    Shape1 = NewSwatch(this);
    Command1 = new QPushButton(QStringLiteral("Color"), this);
    Command2 = new QPushButton(QStringLiteral("Draw"), this);
    Command2->setDefault(true);
    // Keeps Enter on Draw even while the Color button has the focus, so it does not open the
    // colour chooser.
    Command1->setAutoDefault(false);
    const std::pair<QObject*, const char*> names[] = {{Label1, "Label1"}, {Text1, "Text1"}, {Label2, "Label2"},
                                                      {Text2, "Text2"},   {Check1, "Check1"}, {Shape1, "Shape1"},
                                                      {Command1, "Command1"}, {Command2, "Command2"}};
    for (const auto& [object, name] : names) object->setObjectName(QLatin1String(name));

    auto* grid = new QGridLayout(this);
    grid->addWidget(Label1, 0, 0);
    grid->addWidget(Text1, 0, 1);
    grid->addWidget(Label2, 1, 0);
    grid->addWidget(Text2, 1, 1);
    grid->addWidget(Check1, 2, 0);
    auto* colourRow = new QHBoxLayout;
    colourRow->addWidget(Shape1);
    colourRow->addWidget(Command1);
    grid->addLayout(colourRow, 2, 1);
    grid->addWidget(Command2, 3, 1);

    // Opening.
    TranslateForm(this);
    LoadNumberBox(Text1, QLatin1String(kMinimumKey), kDefaultElevation_m);
    LoadNumberBox(Text2, QLatin1String(kMaximumKey), kDefaultElevation_m);
    // Set through the setter so that m_colour and the swatch agree from the start; Shape1 must
    // exist by now.
    setSwatchColour(ReadSettingInt(QLatin1String(kColourKey), 0, 0, kWhite));
    Check1->setChecked((network::state().coverage.Area & kSolidAreaBit) != 0);
    InstallConversionShortcut(Text1, kHeightConversion);
    InstallConversionShortcut(Text2, kHeightConversion);

    // clicked, unlike toggled, is not emitted by setChecked(), so showing the stored state never
    // writes it back.
    connect(Check1, &QCheckBox::clicked, this, [](bool ticked) {
        std::int16_t& area = network::state().coverage.Area;
        // Only the solid bit changes and the other area options survive: 5 becomes 7 when ticked,
        // and 7 becomes 5 when unticked. The bit operations yield int, hence the casts back to 16
        // bits.
        area = ticked ? std::int16_t(area | kSolidAreaBit) : std::int16_t(area & ~kSolidAreaBit);
    });
    connect(Command1, &QPushButton::clicked, this, [this] {
        // Changes only m_colour and the swatch; the setting waits for draw().
        setSwatchColour(RgbOfColour(ChooseColorDialog(this, ColourOfRgb(m_colour))));
    });
    connect(Command2, &QPushButton::clicked, this, [this] { draw(); });
}

// The one place that changes the colour after construction. draw() reads m_colour, not the swatch,
// so painting Shape1 directly would show a colour that is neither stored nor drawn.
void frmStrat::setSwatchColour(std::int32_t colour) {
    m_colour = colour;
    PaintSwatch(Shape1, colour);
}

void frmStrat::draw() {
    SaveNumberBox(QLatin1String(kMinimumKey), Text1);
    SaveNumberBox(QLatin1String(kMaximumKey), Text2);
    // Stored as decimal text: white, 0xFFFFFF, becomes 16777215.
    WriteSetting(QLatin1String(kColourKey), QString::number(m_colour));
    // The drawing takes single precision, about seven significant digits; the settings are saved
    // from the boxes themselves, before this narrowing.
    const float minimum = float(HeldNumber(Text1));
    const float maximum = float(HeldNumber(Text2));
    accept();
    if (runDraw) runDraw(minimum, maximum, m_colour);
}

void OpenStratification(QWidget* owner) {
    // Tested before the dialog is built, so without a picture nothing opens and no setting is
    // touched.
    if (!pictures::FindSource2DPicture()) return;
    frmStrat dialog(owner);
    dialog.exec();
}

} // namespace overlays
