#include "overlays/frmContour.h"

#include "core/CaptionWidth.h"
#include "core/CommonDialogs.h"
#include "core/FormTranslation.h"
#include "core/frmConversion.h"
#include "core/Settings.h"
#include "core/TextBoxHelpers.h"
#include "core/UserMessages.h"
#include "overlays/ElevationContours.h"
#include "pictures/GrayScale.h"
#include "overlays/TerrainColouring.h"
#include "overlays/TerrainDialogControls.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

namespace overlays {

namespace {

constexpr char kIntervalKey[] = "Contour";
constexpr char kColourKey[] = "ContourCol";
constexpr char kModeKey[] = "ContourMod";
constexpr int kHeightConversion = 1;
constexpr int kDefaultInterval_m = 50;
constexpr double kLeastInterval_m = 0.001;
constexpr std::int32_t kWhite = 0xFFFFFF;

} // namespace

QString ContourIntervalRefusal() {
    return QStringLiteral("The contour interval must be a number of metres above 0.");
}

frmContour::frmContour(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmContour"));
    setWindowTitle(QStringLiteral("Custom elevation countour"));
    setWindowFlags(Qt::Tool | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    runDraw = [](float interval, std::int32_t colour, bool add) { DrawContours(interval, colour, add); };

    Label1 = new QLabel(QStringLiteral("Contour interval (m)"), this);
    Text1 = new QLineEdit(this);
    // Finer than a millimetre or coarser than the map's whole span of
    // heights, an interval draws nothing a user could use.
    BindTypedNumber(Text1, kLeastInterval_m, kHighestMapHeight_m - kLowestMapHeight_m);
    Shape1 = NewSwatch(this);
    Command2 = new QPushButton(QStringLiteral("Color"), this);
    Option1[0] = new QRadioButton(QStringLiteral("Add"), this);
    Option1[1] = new QRadioButton(QStringLiteral("Multiply"), this);
    Option1[1]->setChecked(true);
    Command3 = new QPushButton(QStringLiteral("Default"), this);
    Command1 = new QPushButton(QStringLiteral("Draw"), this);
    Command1->setDefault(true);
    Command2->setAutoDefault(false);
    Command3->setAutoDefault(false);
    const std::pair<QObject*, const char*> names[] = {
        {Label1, "Label1"}, {Text1, "Text1"}, {Shape1, "Shape1"}, {Command2, "Command2"}, {Option1[0], "Option1_0"},
        {Option1[1], "Option1_1"}, {Command3, "Command3"}, {Command1, "Command1"}};
    for (const auto& [object, name] : names) object->setObjectName(QLatin1String(name));

    auto* grid = new QGridLayout(this);
    grid->addWidget(Label1, 0, 0);
    grid->addWidget(Text1, 0, 1);
    auto* colourRow = new QHBoxLayout;
    colourRow->addWidget(Shape1);
    colourRow->addWidget(Command2);
    grid->addLayout(colourRow, 1, 0);
    auto* blendRow = new QHBoxLayout;
    blendRow->addWidget(Option1[0]);
    blendRow->addWidget(Option1[1]);
    grid->addLayout(blendRow, 1, 1);
    grid->addWidget(Command3, 2, 0);
    grid->addWidget(Command1, 2, 1);

    // Opening.
    TranslateForm(this);
    LoadNumberBox(Text1, QLatin1String(kIntervalKey), kDefaultInterval_m);
    setSwatchColour(std::int32_t(
        ReadSettingInt(QLatin1String(kColourKey), kDefaultContourColour, 0, kWhite)));
    if (ReadSettingInt(QLatin1String(kModeKey), 0) == 1) Option1[0]->setChecked(true);
    InstallConversionShortcut(Text1, kHeightConversion);

    connect(Command2, &QPushButton::clicked, this, [this] {
        setSwatchColour(RgbOfColour(ChooseColorDialog(this, ColourOfRgb(m_colour))));
    });
    connect(Command3, &QPushButton::clicked, this, [this] { setDefaults(); });
    connect(Command1, &QPushButton::clicked, this, [this] { draw(); });
    setMinimumWidth(CaptionWidthNeeded(this));   // the whole caption in the title bar
}

void frmContour::setSwatchColour(std::int32_t colour) {
    m_colour = colour;
    PaintSwatch(Shape1, colour);
}

void frmContour::setDefaults() {
    SetTextSelectAll(kDefaultInterval_m, Text1);
    setSwatchColour(kDefaultContourColour);
    Option1[1]->setChecked(true);
}

void frmContour::draw() {
    // An interval of 0 would divide by zero and a negative one turn the
    // levels upside down: refused here, with the dialog left open.
    // Only a text that is a number in the box's range now: Draw never
    // draws with a number other than the one a red box shows. A red box is
    // given back the number it held, which is kept as the last good one.
    const std::optional<double> interval = TypedNumber(Text1);
    if (!interval || !ValidContourInterval(float(*interval))) {
        if (const double held = HeldNumber(Text1); ValidContourInterval(float(held)))
            WriteSettingDouble(QLatin1String(kIntervalKey), held);
        ShowMessage(ContourIntervalRefusal(), MsgStyle::Exclamation);
        Text1->setFocus();
        Text1->selectAll();
        return;
    }
    const bool add = Option1[0]->isChecked();
    WriteSettingDouble(QLatin1String(kIntervalKey), *interval);
    WriteSetting(QLatin1String(kColourKey), QString::number(m_colour));
    WriteSetting(QLatin1String(kModeKey), add ? QStringLiteral("1") : QStringLiteral("0"));
    accept();
    if (runDraw) runDraw(float(*interval), m_colour, add);
}

void OpenContours(QWidget* owner) {
    if (!pictures::FindSource2DPicture()) return;
    frmContour dialog(owner);
    dialog.exec();
}

} // namespace overlays
