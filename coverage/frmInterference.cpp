/*
 * Runs the modal dialog for the coverage plot of a wanted transmitter against an interfering one,
 * as received by a mobile unit. The constructor loads the settings and fills the controls in
 * numbered steps, partly by calling the same methods that serve the user's clicks. Choosing units
 * rebuilds the list of nets common to all three, which decides whether Draw is possible. Some
 * edits, such as antenna angles, S/I, block size and tick-box options, go into shared state at
 * once, while the threshold, colours, units, net and delays wait for Draw. Draw then saves the
 * settings, closes the dialog and starts the plot, which takes no arguments.
 */
#include "coverage/frmInterference.h"

#include "core/ReadableText.h"
#include "core/ShownNumber.h"
#include "coverage/ViewPatternButtons.h"

#include "antenna/AntennaAiming.h"
#include "antenna/AntennaCombo.h"
#include "antenna/AntennaPattern.h"
#include "core/CommonDialogs.h"
#include "core/FormTranslation.h"
#include "core/frmConversion.h"
#include "core/Language.h"
#include "core/NumberText.h"
#include "core/ProgramSettings.h"
#include "core/Settings.h"
#include "core/TextBoxHelpers.h"
#include "core/ValueHelpers.h"
#include "coverage/CoverageOptions.h"
#include "coverage/CoverageState.h"
#include "coverage/InterferenceCoverage.h"
#include "link/LinkState.h"
#include "network/NetworkModel.h"
#include "pictures/frmPic.h"
#include "pictures/NeighbourLinks.h"
#include "pictures/PictureWindows.h"
#include "pictures/PictureState.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <cmath>
#include <limits>
#include <optional>

namespace coverage {

namespace {

// The minimum signal's range in each unit, as the box checks it.
struct SignalRange {
    // Both limits belong to the range.
    double low, high;
};
// Indexed by the unit of the signal: 0 S-units, 1 dBm, 2 microvolts, 3 dB over a microvolt per
// metre, the order of Option1 and of ThresholdMode. showMinimumSignal() and draw() repeat these
// limits as literals, except for the microvolt limits in the former, so a changed range must be
// changed there too.
constexpr SignalRange kSignalRanges[4] = {{1, 60}, {-200, -10}, {1e-20, 1e20}, {-9, 200}};
constexpr int kAngleConversion = 2;   // mils and degrees

// The number the box holds (a refused text leaves the one before it).
std::optional<double> numberIn(const QLineEdit* box) { return HeldBoxNumber(box); }

QString numberText(double x) {
    return ShownNumber(x, 'g', 7);
}

// For the settings store: always with ".", unlike numberText(), which is meant for the boxes.
QString settingText(double x) { return QString::number(x, 'g', 7); }

// The S/I box's range, in dB, as typed and as opened.
constexpr double kMinimumSILow = -500, kMinimumSIHigh = 500;

// The minimum signal in its unit's pattern ("-107.0"), or with every digit
// it holds when the pattern would round it: a kept 1.5 S-units reopens as
// 1.5, not 2.
QString minimumSignalText(double v, const QString& pattern) {
    // The formatted text is parsed back and compared as a float, the precision in which the value
    // is kept. With the pattern "0.0", -107 gives "-107.0", which reads back equal and is used;
    // -107.25 loses a digit, so numberText() supplies "-107.25".
    const QString patterned = FormatSigned(v, pattern);
    const std::optional<double> back = ParseUserNumber(patterned);
    return back && float(*back) == float(v) ? patterned : numberText(v);
}

// Red is in the low byte, so 255 is red and 65535 is yellow.
QColor colourOf(std::int32_t c) { return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF); }

bool unitEnabled(int u) { return (network::state().units[u].flags & network::kUnitEnabled) != 0; }

bool isMember(int net, int u) { return (network::state().membership(net, u) & network::kMemberBit) != 0; }

// A bit within UnitExtra::coverageBits. That field is a float, so it is converted to int before
// the bit is tested or changed.
constexpr int kDrawPatternBit = 2;

} // namespace

// Creates and lays out the controls, then opens them in ten steps whose order matters: the lists
// must be filled before units are chosen, and the nets must be known before the network's antennas
// are loaded.
frmInterference::frmInterference(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmInterference"));
    setWindowTitle(QStringLiteral("Interference Radio coverage"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    // A default that a caller can replace before Draw is pressed.
    runPlot = [] { DrawInterferenceCoverage(); };
    m_filling = true;

    // The test settings.
    Frame4 = new QGroupBox(
        QStringLiteral("Coverage based on  required Signal to Interference ratio (S/I) or acceptable time delay "), this);
    // The last two captions stay blank here and are set after translation, because they contain
    // the microvolt sign.
    const char* unitCaptions[] = {"S-Unit", "dBm", "", ""};
    for (int i = 0; i < 4; ++i) Option1[std::size_t(i)] = new QRadioButton(QLatin1String(unitCaptions[i]), Frame4);
    Label11 = new QLabel(QStringLiteral("Minimum Signal ( >= )"), Frame4);
    Text1 = new QLineEdit(Frame4);
    Label14 = new QLabel(QStringLiteral("Minimum S/I (dB)"), Frame4);
    Text2 = new QLineEdit(Frame4);
    Label6 = new QLabel(QStringLiteral("Draw size (pixels)"), Frame4);
    Text3 = new QLineEdit(Frame4);
    Check3 = new QCheckBox(QStringLiteral("Time delay"), Frame4);
    Label8 = new QLabel(QStringLiteral("Maximum delay (sec)"), Frame4);
    Text6 = new QLineEdit(Frame4);
    // The index k means the same in Shape1, Command1 and m_colours: 0 for S/I met, 1 for not met,
    // 2 for not met but with an acceptable delay.
    for (int k = 0; k < 3; ++k) {
        auto* swatch = new QFrame(Frame4);
        swatch->setFrameShape(QFrame::Box);
        swatch->setFixedSize(40, 18);
        swatch->setAutoFillBackground(true);
        Shape1[std::size_t(k)] = swatch;
        Command1[std::size_t(k)] = new QPushButton(QStringLiteral("Color"), Frame4);
    }
    Label19 = new QLabel(QStringLiteral("Required S/I is met"), Frame4);
    Label2 = new QLabel(QStringLiteral("Required S/I is not met"), Frame4);
    Label3 = new QLabel(QStringLiteral("S/I is not met, but with acceptable delay"), Frame4);
    Label17 = new QLabel(QStringLiteral("No color"), Frame4);
    Label15 = new QLabel(QStringLiteral("Minimum signal is not met"), Frame4);

    // The two transmitters.
    Frame2 = new QGroupBox(QStringLiteral("Wanted"), this);
    Label4 = new QLabel(QStringLiteral("Tx Unit"), Frame2);
    Combo1[0] = new QComboBox(Frame2);
    Label10 = new QLabel(QStringLiteral("Antenna pattern"), Frame2);
    Combo4 = new QComboBox(Frame2);
    Label5 = new QLabel(QStringLiteral("Azimuth"), Frame2);
    Text4 = new QLineEdit(Frame2);
    Label22 = new QLabel(QStringLiteral("Elevation angle"), Frame2);
    Text10 = new QLineEdit(Frame2);
    Check1 = new QCheckBox(QStringLiteral("Draw pattern"), Frame2);
    Command4 = new QPushButton(QStringLiteral("View pattern"), Frame2);
    Label18 = new QLabel(QStringLiteral("Take off time (sec)"), Frame2);
    Text7 = new QLineEdit(Frame2);
    Frame5 = new QGroupBox(QStringLiteral("Interferer"), this);
    Label9 = new QLabel(QStringLiteral("Tx Unit"), Frame5);
    Combo1[1] = new QComboBox(Frame5);
    Label13 = new QLabel(QStringLiteral("Antenna pattern"), Frame5);
    Combo5 = new QComboBox(Frame5);
    Label12 = new QLabel(QStringLiteral("Azimuth"), Frame5);
    Text5 = new QLineEdit(Frame5);
    Label21 = new QLabel(QStringLiteral("Elevation angle"), Frame5);
    Text9 = new QLineEdit(Frame5);
    Check2 = new QCheckBox(QStringLiteral("Draw pattern"), Frame5);
    Command5 = new QPushButton(QStringLiteral("View pattern"), Frame5);
    Label20 = new QLabel(QStringLiteral("Take off time (sec)"), Frame5);
    Text8 = new QLineEdit(Frame5);
    // Delays and take-off times, read at Draw.
    for (QLineEdit* box : {Text6, Text7, Text8}) BindNumberBox(box, 0, std::numeric_limits<double>::max());
    // Each transmitter's antenna as its boxes describe it.
    connect(Command4, &QPushButton::clicked, this, [this] {
        // The request is built at the click, so it carries the pattern and angles the boxes show
        // at that moment.
        ShowAntennaViewer(this, PatternBoxesRequest(Combo4->currentText(), Text4, Text10,
                                                    UnitSystemAntennaGain(radiolink::state().linkPair.Net,
                                                                          std::int16_t(unitOfFrame(0)))));
    });
    connect(Command5, &QPushButton::clicked, this, [this] {
        ShowAntennaViewer(this, PatternBoxesRequest(Combo5->currentText(), Text5, Text9,
                                                    UnitSystemAntennaGain(radiolink::state().linkPair.Net,
                                                                          std::int16_t(unitOfFrame(1)))));
    });

    // The mobile and the drawing options.
    Frame6 = new QGroupBox(QStringLiteral("Mobile"), this);
    Label16 = new QLabel(QStringLiteral("Mobile Rx Unit"), Frame6);
    Combo1[2] = new QComboBox(Frame6);
    Label7 = new QLabel(QStringLiteral("In network"), Frame6);
    Combo6 = new QComboBox(Frame6);
    Label1 = new QLabel(Frame6);
    ShowTextInColour(Label1, QColor(0, 0, 255));
    Check8 = new QCheckBox(QStringLiteral("Use network antenna settings"), Frame6);
    Check6 = new QCheckBox(QStringLiteral("Draw background"), Frame6);
    Check7 = new QCheckBox(QStringLiteral("Small"), Frame6);
    Check4 = new QCheckBox(QStringLiteral("Solid"), Frame6);
    Frame3 = new QGroupBox(QStringLiteral("Mode"), Frame6);
    Option3[0] = new QRadioButton(QStringLiteral("All picture"), Frame3);
    Option3[1] = new QRadioButton(QStringLiteral("Selection"), Frame3);
    Option3[0]->setChecked(true);
    // Stays disabled unless step 8 finds a visible selection in the current picture.
    Option3[1]->setEnabled(false);

    Command2 = new QPushButton(QStringLiteral("Draw"), this);
    Command3 = new QPushButton(QStringLiteral("Cancel"), this);
    Command6 = new QPushButton(QStringLiteral("Swap"), this);
    Command2->setDefault(true);
    Command3->setAutoDefault(false);
    Command6->setAutoDefault(false);

    const std::pair<QObject*, const char*> names[] = {
        {Frame4, "Frame4"}, {Option1[0], "Option1_0"}, {Option1[1], "Option1_1"}, {Option1[2], "Option1_2"},
        {Option1[3], "Option1_3"}, {Label11, "Label11"}, {Text1, "Text1"}, {Label14, "Label14"}, {Text2, "Text2"},
        {Label6, "Label6"}, {Text3, "Text3"}, {Check3, "Check3"}, {Label8, "Label8"}, {Text6, "Text6"},
        {Shape1[0], "Shape1_0"}, {Shape1[1], "Shape1_1"}, {Shape1[2], "Shape1_2"}, {Command1[0], "Command1_0"},
        {Command1[1], "Command1_1"}, {Command1[2], "Command1_2"}, {Label19, "Label19"}, {Label2, "Label2"},
        {Label3, "Label3"}, {Label17, "Label17"}, {Label15, "Label15"}, {Frame2, "Frame2"}, {Label4, "Label4"},
        {Combo1[0], "Combo1_0"}, {Label10, "Label10"}, {Combo4, "Combo4"}, {Label5, "Label5"}, {Text4, "Text4"},
        {Label22, "Label22"}, {Text10, "Text10"}, {Check1, "Check1"}, {Command4, "Command4"}, {Label18, "Label18"},
        {Text7, "Text7"}, {Frame5, "Frame5"}, {Label9, "Label9"}, {Combo1[1], "Combo1_1"}, {Label13, "Label13"},
        {Combo5, "Combo5"}, {Label12, "Label12"}, {Text5, "Text5"}, {Label21, "Label21"}, {Text9, "Text9"},
        {Check2, "Check2"}, {Command5, "Command5"}, {Label20, "Label20"}, {Text8, "Text8"}, {Frame6, "Frame6"},
        {Label16, "Label16"}, {Combo1[2], "Combo1_2"}, {Label7, "Label7"}, {Combo6, "Combo6"}, {Label1, "Label1"},
        {Check8, "Check8"}, {Check6, "Check6"}, {Check7, "Check7"}, {Check4, "Check4"}, {Frame3, "Frame3"},
        {Option3[0], "Option3_0"}, {Option3[1], "Option3_1"}, {Command2, "Command2"}, {Command3, "Command3"},
        {Command6, "Command6"}};
    for (const auto& [object, name] : names) object->setObjectName(QLatin1String(name));

    // Layout.
    auto* test = new QGridLayout(Frame4);
    auto* units = new QHBoxLayout;
    for (QRadioButton* o : Option1) units->addWidget(o);
    test->addLayout(units, 0, 0, 1, 4);
    test->addWidget(Label11, 1, 0);
    test->addWidget(Text1, 1, 1);
    test->addWidget(Label14, 2, 0);
    test->addWidget(Text2, 2, 1);
    test->addWidget(Label6, 3, 0);
    test->addWidget(Text3, 3, 1);
    test->addWidget(Check3, 4, 0);
    test->addWidget(Label8, 5, 0);
    test->addWidget(Text6, 5, 1);
    // The legend rows are not in index order: the delay colour, index 2, stands between the other
    // two. showTimeDelay() hides that middle row when delays are not used.
    const std::pair<int, QLabel*> legend[] = {{0, Label19}, {2, Label3}, {1, Label2}};
    int row = 1;
    for (const auto& [k, label] : legend) {
        test->addWidget(Shape1[std::size_t(k)], row, 2);
        test->addWidget(label, row, 3);
        test->addWidget(Command1[std::size_t(k)], row, 4);
        ++row;
    }
    test->addWidget(Label17, row, 2);
    test->addWidget(Label15, row, 3);

    // Both transmitter frames share this grid, so a row added for one appears at the same place in
    // the other.
    const auto transmitterFrame = [](QGroupBox* frame, QLabel* unitLabel, QComboBox* unit, QLabel* patternLabel,
                                     QComboBox* pattern, QLabel* azLabel, QLineEdit* az, QLabel* elLabel,
                                     QLineEdit* el, QCheckBox* draw, QPushButton* view, QLabel* toLabel,
                                     QLineEdit* to) {
        auto* g = new QGridLayout(frame);
        g->addWidget(unitLabel, 0, 0);
        g->addWidget(unit, 0, 1);
        g->addWidget(patternLabel, 1, 0);
        g->addWidget(pattern, 1, 1);
        g->addWidget(azLabel, 2, 0);
        g->addWidget(az, 2, 1);
        g->addWidget(elLabel, 3, 0);
        g->addWidget(el, 3, 1);
        g->addWidget(draw, 4, 0);
        g->addWidget(view, 4, 1);
        g->addWidget(toLabel, 5, 0);
        g->addWidget(to, 5, 1);
    };
    transmitterFrame(Frame2, Label4, Combo1[0], Label10, Combo4, Label5, Text4, Label22, Text10, Check1, Command4,
                     Label18, Text7);
    transmitterFrame(Frame5, Label9, Combo1[1], Label13, Combo5, Label12, Text5, Label21, Text9, Check2, Command5,
                     Label20, Text8);
    auto* mobile = new QGridLayout(Frame6);
    mobile->addWidget(Label16, 0, 0);
    mobile->addWidget(Combo1[2], 0, 1);
    mobile->addWidget(Label7, 1, 0);
    mobile->addWidget(Combo6, 1, 1);
    mobile->addWidget(Label1, 2, 0, 1, 2);
    mobile->addWidget(Check8, 3, 0, 1, 2);
    mobile->addWidget(Check6, 4, 0);
    mobile->addWidget(Check7, 4, 1);
    mobile->addWidget(Check4, 5, 0);
    auto* mode = new QVBoxLayout(Frame3);
    mode->addWidget(Option3[0]);
    mode->addWidget(Option3[1]);
    mobile->addWidget(Frame3, 6, 0, 1, 2);

    auto* frames = new QHBoxLayout;
    frames->addWidget(Frame2);
    frames->addWidget(Frame5);
    frames->addWidget(Frame6);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(Command6);
    buttons->addStretch(1);
    buttons->addWidget(Command2);
    buttons->addWidget(Command3);
    auto* all = new QVBoxLayout(this);
    all->addWidget(Frame4);
    all->addLayout(frames);
    all->addLayout(buttons);

    // Opening, step 1: captions.
    TranslateForm(this);
    // Set after TranslateForm, which would otherwise work on these unit signs as captions.
    SetControlCaption(Option1[2], MicrovoltUnit());
    SetControlCaption(Option1[3], QStringLiteral("dB") + MicrovoltUnit() + QStringLiteral("/m"));
    const QString degrees = QStringLiteral(" (") + DegreeSign() + QStringLiteral(")");
    Label12->setText(Label12->text() + degrees);
    Label21->setText(Label21->text() + degrees);
    // The wanted frame takes over the finished captions of the interferer frame, degree sign
    // included, so the two frames read alike.
    Label5->setText(Label12->text());
    Label22->setText(Label21->text());

    // Step 2: the interference settings.
    CoverageState& cs = coverageState();
    // Read without limits because the valid range depends on the signal unit; showMinimumSignal()
    // fits the value to the unit in step 3.
    cs.CoverageLowThreshold = float(ReadSettingDouble(QStringLiteral("CovLow"), -107));
    // The upper limit is that of a 16-bit unit number. The unit may still be missing from this
    // network, which step 5 deals with.
    cs.InterfererUnit = ReadSettingInt(QStringLiteral("IntfUnit"), 3, 1, 32767);
    cs.MinimumSI = float(ReadSettingDouble(QStringLiteral("IntfSI"), 10, kMinimumSILow, kMinimumSIHigh));
    // Delays and take-off times are what their boxes take: 0 or more.
    constexpr double kMostSeconds = std::numeric_limits<float>::max();
    // The limit is the largest float, so the conversion from double cannot overflow.
    cs.AcceptableDelay = float(ReadSettingDouble(QStringLiteral("IntfAD"), 0, 0, kMostSeconds));
    // Colours are 24-bit; anything else edited by hand is the default.
    cs.InterferenceColor = ReadSettingInt(QStringLiteral("IntfColor"), 255, 0, 0xFFFFFF);
    cs.DelayColor = ReadSettingInt(QStringLiteral("IntfADcol"), 65535, 0, 0xFFFFFF);
    cs.WantedTakeOffTime = float(ReadSettingDouble(QStringLiteral("IntfTO1"), 0, 0, kMostSeconds));
    cs.InterfererTakeOffTime = float(ReadSettingDouble(QStringLiteral("IntfTO2"), 0, 0, kMostSeconds));

    // Handlers.
    for (int i = 0; i < 4; ++i)
        connect(Option1[std::size_t(i)], &QRadioButton::clicked, this, [this, i] { showMinimumSignal(i); });
    // Only the range is checked while typing; the threshold itself is stored by draw().
    connect(Text1, &QLineEdit::textChanged, this, [this] { checkMinimumSignal(); });
    connect(Text2, &QLineEdit::textChanged, this,
            [this] { coverageState().MinimumSI = float(ClampTextValue(kMinimumSILow, kMinimumSIHigh, Text2)); });
    connect(Text3, &QLineEdit::textChanged, this, [this] {
        NumberBox::attach(Text3, 1, 50)->takeWholeNumbers();   // a block size in pixels
        // Rounded to the nearest whole pixel and not cut off. The value is stored with each change
        // of the text, without waiting for Draw.
        programSettings().coverage.CombSize_px = std::int16_t(std::nearbyint(ClampTextValue(1, 50, Text3)));
    });
    for (int k = 0; k < 3; ++k) {
        // The three unit lists share one handler because the common nets depend on all of them
        // together.
        connect(Combo1[std::size_t(k)], &QComboBox::activated, this, [this] { chooseUnits(); });
        connect(Command1[std::size_t(k)], &QPushButton::clicked, this, [this, k] { chooseColour(k); });
    }
    connect(Combo6, &QComboBox::activated, this, [this] { chooseNet(); });
    connect(Combo4, &QComboBox::activated, this, [this] { choosePattern(0); });
    connect(Combo5, &QComboBox::activated, this, [this] { choosePattern(1); });
    // Writes an angle to the unit chosen in the frame, not to the frame itself, so it follows the
    // unit when another frame shows it. The handler also runs when showAntennaSettings() fills the
    // boxes. Azimuth ends at 359.999, since 360 would be the same direction as 0.
    const auto storeAngle = [this](QLineEdit* box, int frame, bool azimuth) {
        const double v = azimuth ? ClampTextValue(0, 359.999, box) : ClampTextValue(-90, 90, box);
        const int u = unitOfFrame(frame);
        if (!network::state().unitExtras.contains(u)) return;
        network::UnitExtra& extra = network::state().unitExtras[u];
        (azimuth ? extra.coverageAntennaAzimuth_deg : extra.coverageAntennaTilt_deg) = float(v);
    };
    connect(Text4, &QLineEdit::textChanged, this, [=, this] { storeAngle(Text4, 0, true); });
    connect(Text10, &QLineEdit::textChanged, this, [=, this] { storeAngle(Text10, 0, false); });
    connect(Text5, &QLineEdit::textChanged, this, [=, this] { storeAngle(Text5, 1, true); });
    connect(Text9, &QLineEdit::textChanged, this, [=, this] { storeAngle(Text9, 1, false); });
    for (QLineEdit* box : {Text4, Text10, Text5, Text9}) InstallConversionShortcut(box, kAngleConversion);
    // Changes one bit and keeps the others: a value of 5 becomes 7 when switched on and 5 again
    // when switched off.
    const auto drawPattern = [this](int frame, bool on) {
        const int u = unitOfFrame(frame);
        if (!network::state().unitExtras.contains(u)) return;
        float& bits = network::state().unitExtras[u].coverageBits;
        const int value = int(bits);
        bits = float(on ? (value | kDrawPatternBit) : (value & ~kDrawPatternBit));
    };
    // clicked() is not emitted by setChecked(), so chooseUnits() can show a unit's state in these
    // boxes without writing it back.
    connect(Check1, &QCheckBox::clicked, this, [=, this](bool on) { drawPattern(0, on); });
    connect(Check2, &QCheckBox::clicked, this, [=, this](bool on) { drawPattern(1, on); });
    connect(Check8, &QCheckBox::clicked, this, [this] { useNetworkAntennas(); });
    // The option says "no background" while the box says "draw background", hence the negation
    // here and in step 10.
    connect(Check6, &QCheckBox::clicked, this,
            [](bool on) { SetCoverageOption(CoverageOption::NoPatternBackground, !on); });
    connect(Check7, &QCheckBox::clicked, this, [](bool on) { SetCoverageOption(CoverageOption::SmallPatterns, on); });
    connect(Check4, &QCheckBox::clicked, this, [](bool on) { SetCoverageOption(CoverageOption::SolidBlocks, on); });
    connect(Check3, &QCheckBox::clicked, this, [this] { showTimeDelay(); });
    for (QRadioButton* o : Option3)
        connect(o, &QRadioButton::clicked, this, [this] { coverageState().PlotInSelection = Option3[1]->isChecked(); });
    connect(Command2, &QPushButton::clicked, this, [this] { draw(); });
    connect(Command3, &QPushButton::clicked, this, [this] { reject(); });
    connect(Command6, &QPushButton::clicked, this, [this] { swap(); });

    // Step 3: the unit of the minimum signal.
    const int mode0 = ClampVar(0, 3, int(network::state().coverage.ThresholdMode));
    // setChecked() does not emit clicked(), so the text and range of the minimum signal are set by
    // the call below.
    Option1[std::size_t(mode0)]->setChecked(true);
    showMinimumSignal(mode0);

    // Step 4: the lists.
    const network::NetworkState& nw = network::state();
    // Entry n of each list is unit n + 1; chooseUnits() converts back on that basis.
    for (int u = 1; u <= nw.units.count(); ++u)
        for (QComboBox* list : Combo1) list->addItem(nw.units[u].name.trimmed());
    for (int j = 1; j <= nw.nets.count(); ++j) Combo6->addItem(nw.nets[j].name.trimmed());
    // The pattern lists must be filled before step 5, because showAntennaSettings() skips a frame
    // whose list is empty.
    FillAntennaCombo(Combo4);
    FillAntennaCombo(Combo5);

    // Step 5: the chosen units.
    const radiolink::LinkPair& pair = radiolink::state().linkPair;
    // Unit 3 gives position 2, and an unset unit 0 gives the first entry. In the loop below a
    // position past the end of the list becomes -1, meaning no unit.
    const int positions[3] = {MaxVar(0, pair.CentreUnit - 1), MaxVar(0, cs.InterfererUnit - 1),
                              MaxVar(0, pair.MobileUnit - 1)};
    for (int k = 0; k < 3; ++k) {
        QComboBox* list = Combo1[std::size_t(k)];
        list->setCurrentIndex(positions[k] < list->count() ? positions[k] : -1);
        // Called by hand because setCurrentIndex() does not emit activated(). The result that
        // counts is that of the last pass, when all three lists stand at their opening units.
        chooseUnits();
    }

    // Step 6: S/I and draw size, through their change handlers.
    // Opened within the range the box takes as it is typed, so an S/I
    // typed and drawn with reopens as typed.
    SetTextSelectAll(numberText(ClampVar(double(kMinimumSILow), double(kMinimumSIHigh), double(cs.MinimumSI))), Text2);
    // The change handler stores this number as the block size, so showing it also clamps the
    // stored value to 1 to 50.
    SetTextSelectAll(QString::number(CoverageBlockSize_px()), Text3);

    // Step 7: the swatches.
    setSwatchColour(0, nw.coverage.ColorArea);
    // The swatches hold these colours until Draw, so Cancel leaves the stored ones as they were.
    setSwatchColour(1, cs.InterferenceColor);
    setSwatchColour(2, cs.DelayColor);

    // Step 8: the selection of the current picture.
    const frmPic* picture = pictures::state().CurrentPicture.data();
    // A visible Shape2 is taken as a selection and makes "Selection" the opening mode.
    // PlotInSelection is set directly in both branches, since setChecked() does not run the click
    // handler.
    if (picture && picture->Shape2.Visible()) {
        Option3[1]->setEnabled(true);
        Option3[1]->setChecked(true);
        cs.PlotInSelection = true;
    } else {
        cs.PlotInSelection = false;
    }

    // Step 9: the delay values.
    Text6->setText(numberText(cs.AcceptableDelay));
    Text7->setText(numberText(cs.WantedTakeOffTime));
    Text8->setText(numberText(cs.InterfererTakeOffTime));

    // Step 10: the tick boxes and what they show.
    Check3->setChecked(cs.AcceptableDelay > 0);
    // Needed because setChecked() above does not emit clicked(). A stored delay of 0 means that
    // the delay test is off.
    showTimeDelay();
    Check6->setChecked(!HasCoverageOption(CoverageOption::NoPatternBackground));
    Check7->setChecked(HasCoverageOption(CoverageOption::SmallPatterns));
    Check8->setChecked(HasCoverageOption(CoverageOption::NetworkAntennas));
    Check4->setChecked(HasCoverageOption(CoverageOption::SolidBlocks));
    // Comes after step 5 because with the box ticked it loads antennas for the chosen net, which
    // it looks up in m_netMap.
    useNetworkAntennas();
    m_filling = false;
}

// Frame 0 is the wanted transmitter and 1 the interferer. The number counts from 1; 0 means that
// no unit is chosen.
int frmInterference::unitOfFrame(int frame) const { return m_units[std::size_t(frame)]; }

// Keeps the packed colour beside the painted one, so draw() can store it without reading the
// palette.
void frmInterference::setSwatchColour(int k, std::int32_t colour) {
    m_colours[std::size_t(k)] = colour;
    QFrame* swatch = Shape1[std::size_t(k)];
    QPalette p = swatch->palette();
    p.setColor(QPalette::Window, colourOf(colour));
    swatch->setPalette(p);
}

void frmInterference::chooseColour(int k) {
    const QColor c = ChooseColorDialog(this, colourOf(m_colours[std::size_t(k)]));
    // A cancelled dialog returns an invalid colour and changes nothing.
    if (c.isValid()) setSwatchColour(k, c.red() | (c.green() << 8) | (c.blue() << 16));
}

// Reads the three unit lists, rebuilds the list of common nets with its parallel m_netMap, and
// sets the Draw button. It ends by refreshing the antenna boxes, which belong to the units just
// chosen.
void frmInterference::chooseUnits() {
    network::NetworkState& nw = network::state();
    Combo6->clear();
    m_netMap.clear();
    // An empty choice has index -1 and so becomes unit 0, which fails the tests below.
    for (int k = 0; k < 3; ++k) m_units[std::size_t(k)] = Combo1[std::size_t(k)]->currentIndex() + 1;
    const int w = m_units[0], i = m_units[1], m = m_units[2];
    int remembered = 0;
    // The three units must differ from one another and exist in the network. Otherwise no net is
    // listed and the two "Draw pattern" boxes keep their state.
    if (w > 0 && i > 0 && m > 0 && w != i && w != m && i != m && nw.units.contains(w) && nw.units.contains(i) &&
        nw.units.contains(m)) {
        if (unitEnabled(w) && unitEnabled(i) && unitEnabled(m)) {
            for (int j = 1; j <= nw.nets.count(); ++j) {
                if (!isMember(j, w) || !isMember(j, i) || !isMember(j, m)) continue;
                // The size before the push_back is the position this net will get. If the stored
                // net is not among the common ones, the first entry is chosen.
                if (j == radiolink::state().linkPair.Net) remembered = int(m_netMap.size());
                Combo6->addItem(nw.nets[j].name.trimmed());
                m_netMap.push_back(j);
            }
        }
        Check1->setChecked((int(nw.unitExtras[w].coverageBits) & kDrawPatternBit) != 0);
        Check2->setChecked((int(nw.unitExtras[i].coverageBits) & kDrawPatternBit) != 0);
    }
    // Without a common net Combo6 stays empty, with no placeholder entry; draw() depends on that
    // when it tests the count.
    if (!m_netMap.empty()) {
        Label1->setText(QString::number(m_netMap.size()) + QStringLiteral(" common net(s)"));
        Combo6->setCurrentIndex(remembered);
        Command2->setEnabled(true);
    } else {
        Label1->setText(QStringLiteral("No common net"));
        Command2->setEnabled(false);
    }
    showAntennaSettings();
}

// The net matters to the antennas just while the network's settings are in use; otherwise each
// unit keeps its own values.
void frmInterference::chooseNet() {
    if (Check8->isChecked()) loadAntennaSettings();
}

// Copies pattern, azimuth and tilt from the chosen net to the coverage settings of the units,
// replacing what was there. Unticking "Use network antenna settings" later does not bring the
// former values back.
void frmInterference::loadAntennaSettings() {
    const int entry = Combo6->currentIndex();
    // Falls back to net 0, which skips the copying, when the list is empty or the index does not
    // fit the map.
    const int net = entry >= 0 && entry < int(m_netMap.size()) ? m_netMap[std::size_t(entry)] : 0;
    if (net > 0) {
        network::NetworkState& nw = network::state();
        // Runs over every unit of the network, not just the two transmitters, so a unit chosen
        // later already has the net's values.
        for (int u = 1; u <= nw.units.count(); ++u) {
            network::UnitExtra& extra = nw.unitExtras[u];
            const int system = nw.systemNumber(net, u);
            // A system without an extras entry gives an empty pattern name.
            extra.coverageAntennaFile = nw.systemExtras.contains(system) ? nw.systemExtras[system].antennaType : QString();
            const AntennaAim aim = GetUnitAntennaAim(std::int16_t(net), std::int16_t(u));
            extra.coverageAntennaAzimuth_deg = float(aim.azimuth_deg);
            extra.coverageAntennaTilt_deg = float(aim.tilt_deg);
        }
    }
    showAntennaSettings();
}

void frmInterference::showAntennaSettings() {
    const network::NetworkState& nw = network::state();
    const auto show = [&](int frame, QComboBox* patterns, QLineEdit* az, QLineEdit* el) {
        const int u = unitOfFrame(frame);
        // A frame without a unit, without extras for it or without any patterns is left as it is.
        if (u < 1 || !nw.unitExtras.contains(u) || patterns->count() == 0) return;
        patterns->setCurrentIndex(0);
        choosePattern(frame);
        const network::UnitExtra& extra = nw.unitExtras[u];
        const QString file = extra.coverageAntennaFile.toLower();
        for (int e = 0; e < patterns->count(); ++e) {
            if (patterns->itemText(e).toLower() != file) continue;
            patterns->setCurrentIndex(e);
            choosePattern(frame);
            // Both angles are copied before the boxes change, because setting a box runs
            // storeAngle(), which writes to the same unit extra.
            const float azimuth = extra.coverageAntennaAzimuth_deg;
            const float tilt = extra.coverageAntennaTilt_deg;
            SetTextSelectAll(numberText(azimuth), az);
            SetTextSelectAll(numberText(tilt), el);
            break;
        }
    };
    show(0, Combo4, Text4, Text10);
    show(1, Combo5, Text5, Text9);
}

// Stores the list's current text as the pattern of the frame's unit and shows or hides the angle
// boxes to match. Called for the user's choice and also from showAntennaSettings(), so both paths
// write to the unit.
void frmInterference::choosePattern(int frame) {
    QComboBox* patterns = frame == 0 ? Combo4 : Combo5;
    const int u = unitOfFrame(frame);
    network::NetworkState& nw = network::state();
    if (nw.unitExtras.contains(u)) nw.unitExtras[u].coverageAntennaFile = patterns->currentText();
    // An isotropic antenna radiates alike in all directions, so azimuth and elevation have no
    // meaning for it and their boxes are hidden.
    const bool directional = patterns->currentText() != QLatin1String(kIsotropicAntennaName);
    // The outer index is the frame, in the same order as in unitOfFrame().
    QWidget* const boxes[2][4] = {{Label5, Text4, Label22, Text10}, {Label12, Text5, Label21, Text9}};
    for (QWidget* w : boxes[frame]) w->setVisible(directional);
}

// Shows the stored threshold in the given unit. It starts from CoverageLowThreshold and not from
// the box, so a number typed but not yet drawn with is replaced when a unit button is clicked.
void frmInterference::showMinimumSignal(int unit) {
    // Must be set before the text changes: the change handler calls checkMinimumSignal(), which
    // picks the range by this unit.
    m_signalUnit = unit;
    const double L = coverageState().CoverageLowThreshold;
    double v = L;
    // Units 1 and 2 share a threshold in dBm. A stored value of 0 or more cannot be in that range
    // and is replaced by -107; a negative one is clamped to -200 to -10.
    if (unit > 0) v = L >= 0 ? -107.0 : ClampVar(-200.0, -10.0, L);
    QString text;
    switch (unit) {
    // S-units are positive, so a stored -107 does not fit and opens as 1, while 9 stays 9.
    case 0: text = minimumSignalText(L > 0 ? ClampVar(1.0, 60.0, L) : 1.0, QStringLiteral("0")); break;
    case 1: text = minimumSignalText(v, QStringLiteral("0.0")); break;
    // Microvolts are derived from the dBm value, with -107 dBm as 1 microvolt and 20 dB for each
    // factor of ten: -87 gives 10 to the power 20/20, which is 10. draw() applies the inverse, so
    // both must use the same 107.
    case 2: text = FormatSigned(std::pow(10.0, (v + 107) / 20), QStringLiteral("0.0000")); break;
    // A stored value of -10 or less is taken as not belonging to this unit and opens as 50; -107
    // is such a case.
    default: text = minimumSignalText(L > -10 ? ClampVar(-9.0, 200.0, L) : 50.0, QStringLiteral("0")); break;
    }
    SetTextSelectAll(text, Text1);
}

// Uses the range of the unit now shown. The clamped number is not stored here; draw() reads the
// box again.
void frmInterference::checkMinimumSignal() {
    const SignalRange& r = kSignalRanges[ClampVar(0, 3, m_signalUnit)];
    ClampTextValue(r.low, r.high, Text1);
}

// Switches between two readings of the dialog. With delays the transmitters are equal partners,
// "Tx #1" and "Tx #2", each with a take-off time; without them they are wanted and interferer, and
// can be swapped. The hidden time boxes keep their text.
void frmInterference::showTimeDelay() {
    const bool delay = Check3->isChecked();
    Command6->setVisible(!delay);
    for (QWidget* w : {static_cast<QWidget*>(Label8), static_cast<QWidget*>(Text6), static_cast<QWidget*>(Label18),
                       static_cast<QWidget*>(Text7), static_cast<QWidget*>(Label20), static_cast<QWidget*>(Text8),
                       static_cast<QWidget*>(Label3), static_cast<QWidget*>(Shape1[2]),
                       static_cast<QWidget*>(Command1[2])})
        w->setVisible(delay);
    Frame2->setTitle(delay ? QStringLiteral("Tx #1") : QStringLiteral("Wanted"));
    Frame5->setTitle(delay ? QStringLiteral("Tx #2") : QStringLiteral("Interferer"));
}

// The antenna boxes are disabled, not hidden, so the network's values can still be seen. The
// option is stored before chooseNet(), which loads those values if the box is ticked.
void frmInterference::useNetworkAntennas() {
    const bool network = Check8->isChecked();
    for (QWidget* w : {static_cast<QWidget*>(Combo4), static_cast<QWidget*>(Combo5), static_cast<QWidget*>(Text4),
                       static_cast<QWidget*>(Text10), static_cast<QWidget*>(Text5), static_cast<QWidget*>(Text9)})
        w->setEnabled(!network);
    SetCoverageOption(CoverageOption::NetworkAntennas, network);
    chooseNet();
}

// Exchanges the two transmitters by their list positions. With units 2 and 3 the lists pass
// through 3 and 3 before reaching 3 and 2. In that middle state the units are not distinct, so the
// first call finds no net and the second rebuilds the list, choosing the net of the stored link
// pair if it is common.
void frmInterference::swap() {
    const int wanted = Combo1[0]->currentIndex();
    Combo1[0]->setCurrentIndex(Combo1[1]->currentIndex());
    chooseUnits();
    Combo1[1]->setCurrentIndex(wanted);
    chooseUnits();
}

// Moves what the dialog holds into the shared states, saves it, closes and plots. The plot is
// called without arguments, so everything has to be stored before it starts.
void frmInterference::draw() {
    // An empty net list means that there is no common net, so nothing is stored or drawn.
    if (Combo6->count() == 0) return;
    network::NetworkState& nw = network::state();
    CoverageState& cs = coverageState();
    const int mode = ClampVar(0, 3, m_signalUnit);
    // The mode is stored together with the threshold because the number means nothing without its
    // unit.
    nw.coverage.ThresholdMode = std::int16_t(mode);
    if (const auto x = numberIn(Text1)) {
        double low = *x;
        switch (mode) {
        case 0: low = ClampVar(1.0, 60.0, low); break;
        case 1: low = ClampVar(-200.0, -10.0, low); break;
        // Converts microvolts to dBm: 1 gives 20 * 0 - 107 = -107, and 10 gives -87. The inner
        // clamp keeps the logarithm away from zero and negative input. The smallest value, 1e-20,
        // would give -507, which the outer clamp raises to -200.
        case 2: low = ClampVar(-200.0, -10.0, 20 * std::log10(ClampVar(1e-20, 1e20, low)) - 107); break;
        default: low = ClampVar(-9.0, 200.0, low); break;
        }
        cs.CoverageLowThreshold = float(low);
    }
    // Index 0 goes to the network's coverage settings, whose area colour the Fresnel dialog also
    // uses; the other two belong to the interference plot.
    nw.coverage.ColorArea = m_colours[0];
    cs.InterferenceColor = m_colours[1];
    cs.DelayColor = m_colours[2];
    radiolink::LinkPair& pair = radiolink::state().linkPair;
    pair.CentreUnit = std::int16_t(m_units[0]);
    pair.MobileUnit = std::int16_t(m_units[2]);
    cs.InterfererUnit = m_units[1];
    const int entry = Combo6->currentIndex();
    // The list position is turned back into a net number through m_netMap, since nets that are not
    // common to the three units are left out of the list.
    pair.Net = std::int16_t(entry >= 0 && entry < int(m_netMap.size()) ? m_netMap[std::size_t(entry)] : 0);
    if (!Check3->isChecked()) {
        // Zero records that the test is off, and the dialog then reopens with the box unticked.
        // The take-off times are not reset.
        cs.AcceptableDelay = 0;
    } else {
        // A box without a number leaves its stored value as it is; negative times become 0.
        if (const auto x = numberIn(Text6)) cs.AcceptableDelay = float(MaxVar(0.0, *x));
        if (const auto x = numberIn(Text7)) cs.WantedTakeOffTime = float(MaxVar(0.0, *x));
        if (const auto x = numberIn(Text8)) cs.InterfererTakeOffTime = float(MaxVar(0.0, *x));
    }
    // The saved threshold carries no unit; its mode is kept in the network's coverage settings. On
    // opening, showMinimumSignal() replaces or clamps a number that does not fit the mode.
    WriteSetting(QStringLiteral("CovLow"), settingText(cs.CoverageLowThreshold));
    WriteSetting(QStringLiteral("IntfUnit"), QString::number(cs.InterfererUnit));
    WriteSetting(QStringLiteral("IntfColor"), QString::number(cs.InterferenceColor));
    WriteSetting(QStringLiteral("IntfSI"), settingText(cs.MinimumSI));
    WriteSetting(QStringLiteral("IntfAD"), settingText(cs.AcceptableDelay));
    WriteSetting(QStringLiteral("IntfADcol"), QString::number(cs.DelayColor));
    WriteSetting(QStringLiteral("IntfTO1"), settingText(cs.WantedTakeOffTime));
    WriteSetting(QStringLiteral("IntfTO2"), settingText(cs.InterfererTakeOffTime));
    // accept() hides the window and lets exec() end after this handler returns, so the dialog
    // object still exists while the plot runs.
    accept();
    if (runPlot) runPlot();
}

void ShowInterferenceDialog(QWidget* owner) {
    frmInterference dialog(owner);
    dialog.exec();
}

void OpenInterferenceCoverage(QWidget* owner) {
    // Anything but a picture window gives null here, and the command then does nothing.
    frmPic* window = pictures::AsPictureWindow(pictures::MainActiveChild());
    if (!window || (window->Pictype != PicType::NorthUpMap && window->Pictype != PicType::Calibrated)) return;
    // Set before the dialog is built, because the constructor looks at CurrentPicture for a
    // visible selection.
    pictures::state().CurrentPicture = window;
    ShowInterferenceDialog(owner);
}

} // namespace coverage
