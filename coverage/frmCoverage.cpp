// frmCoverage: the controls, their loading and storing, and "Draw".
#include "coverage/frmCoverage.h"

#include "core/ShownNumber.h"
#include "coverage/ViewPatternButtons.h"

#include "antenna/AntennaAiming.h"
#include "antenna/AntennaCombo.h"
#include "core/CommonDialogs.h"
#include "core/FormTranslation.h"
#include "core/KeepPlaceWhenHidden.h"
#include "core/Language.h"
#include "core/NumberText.h"
#include "core/RangeBoxPair.h"
#include "core/Settings.h"
#include "core/TextBoxHelpers.h"
#include "core/UserMessages.h"
#include "core/frmConversion.h"
#include "coverage/CoverageOptions.h"
#include "coverage/CoverageState.h"
#include "coverage/PolarCoverage.h"
#include "link/LinkParameters.h"
#include "link/LinkState.h"
#include "link/PathProfile.h"
#include "network/NetworkModel.h"
#include "pictures/ColorScales.h"
#include "pictures/frmColors.h"
#include "pictures/GrayScale.h"
#include "pictures/Legend.h"
#include "pictures/PictureBox.h"
#include "pictures/PictureState.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <optional>

using namespace coverage;

namespace {

constexpr int kPreviewSide_px = 73;
// Written in lower case because each comparison with it lowers the other side first, so a list
// entry spelled "Omni.ant" matches as well.
constexpr char kIsotropic[] = "omni.ant";

// Settings of the dialog and their defaults.
constexpr float kCovLowDefault = -107;
constexpr float kCovHighDefault = -67;
// Index into Option2: 0 centre transmits, 1 centre receives, 2 worst case. The two threshold
// defaults above are in dBm; through the conversion in unitChosen they show as 10^((-107 + 107) /
// 20) = 1 and 10^((-67 + 107) / 20) = 100 microvolts.
constexpr int kCovDirDefault = 2;
constexpr int kCovAntDrawDefault = 0;
constexpr int kCovIndexDefault = 0;
constexpr int kCovAutosetDefault = 1;

// Area bits of the network's coverage settings.
constexpr std::int16_t kAreaFill = 1;
// The three bits share one field: fill with blur is 1 | 4 = 5. drawClicked puts the sum together
// from the check boxes and load takes it apart again with the same masks.
constexpr std::int16_t kAreaSolid = 2;
constexpr std::int16_t kAreaBlur = 4;

// Conversion tool kinds.
constexpr int kConvertDistance = 0;
constexpr int kConvertAngle = 2;

// Reads a number stored as text. A text that does not parse gives the fallback, and so does one
// that parses to infinity or NaN, since such a value would pass into the threshold arithmetic. The
// parsing uses the C locale, which matches the QString::number calls in done.
float settingFloat(const char* key, float fallback) {
    bool ok = false;
    const float v = ReadSetting(QLatin1String(key), QString::number(fallback)).trimmed().toFloat(&ok);
    return ok && std::isfinite(v) ? v : fallback;
}

// The number the box holds (a refused text leaves the one before it).
std::optional<double> boxNumber(const QLineEdit* box) { return HeldBoxNumber(box); }

void setRed(QLineEdit* box) { ShowRefusedText(box, true); }

// Colours are kept as one integer with red in the lowest byte, then green, then blue: 255 is pure
// red and 0xFF0000 is pure blue. This is the reverse of QRgb, so the integer must not be handed to
// QColor directly.
QColor qColour(std::int32_t c) { return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF); }
// The inverse of qColour; alpha is dropped. Red 255 with green 128 and blue 0 gives 255 + 128 *
// 256 = 33023.
std::int32_t programColour(const QColor& c) { return c.red() | c.green() << 8 | c.blue() << 16; }

QGroupBox* frame(const QString& title) { return new QGroupBox(title); }

// A single-precision value as the user typed it (0.01, not 0.0099999998),
// with the locale's decimal mark and no grouping, so that the box reads its
// own text back: "49.999" under a locale that groups with "." is refused as
// 49.999-or-49999 and the box would hold nothing.
QString floatText(float v) {
    return ShownNumber(double(v), 'g', 7);
}

} // namespace

// ---------------------------------------------------------------- controls

frmCoverage::frmCoverage(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmCoverage"));
    setWindowTitle(QStringLiteral("Single polar Radio coverage"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
    setModal(true);
    m_random.seed(QRandomGenerator::global()->generate());
    buildControls();
    // The order matters: the controls must exist before they can be translated, and load appends
    // the degree suffix to captions that should already be in the user's language.
    TranslateForm(this);
    load();
    // Taken last, because load still lengthens captions and fills the unit and pattern lists, and
    // all of these affect the size hint.
    setFixedSize(sizeHint());
}

// Creates the controls, lays them out and then connects the handlers. As the connections exist
// before load runs, the values load puts into the controls already trigger them; m_loading holds
// back only unitsChanged and the handler of Combo3.
void frmCoverage::buildControls() {
    auto* top = new QGridLayout;
    const QStringList unitLabels{QStringLiteral("Centre unit"), QStringLiteral("Mobile unit")};
    for (int i = 0; i < 2; ++i) {
        Combo2[std::size_t(i)] = new QComboBox;
        Combo2[std::size_t(i)]->setObjectName(QStringLiteral("Combo2_%1").arg(i));
        top->addWidget(new QLabel(unitLabels[i]), i, 0);
        top->addWidget(Combo2[std::size_t(i)], i, 1);
    }
    Combo3 = new QComboBox;
    Combo3->setObjectName(QStringLiteral("Combo3"));
    top->addWidget(new QLabel(QStringLiteral("Network")), 2, 0);
    top->addWidget(Combo3, 2, 1);
    Command1 = new QPushButton(QStringLiteral("Draw"));
    Command1->setDefault(true);
    Command3 = new QPushButton(QStringLiteral("Cancel"));
    top->addWidget(Command1, 0, 2);
    top->addWidget(Command3, 1, 2);
    top->setColumnStretch(1, 1);

    // Left column.
    QGroupBox* direction = frame(QStringLiteral("Link Direction"));
    auto* dl = new QVBoxLayout(direction);
    const QStringList directions{QStringLiteral("Centre Tx - Mobile Rx"), QStringLiteral("Centre Rx - Mobile Tx"),
                                 QStringLiteral("Worst case")};
    // The position in Option2 is the direction number that selectedDirection returns, CovDir
    // stores and drawClicked tests, so the order of the captions must not change.
    for (int i = 0; i < 3; ++i) dl->addWidget(Option2[std::size_t(i)] = new QRadioButton(directions[i]));

    QGroupBox* plot = frame(QStringLiteral("Plot"));
    auto* pl = new QGridLayout(plot);
    const QStringList plotBoxes{QString(), QStringLiteral("Contour line"), QStringLiteral("Fill area"),
                                QStringLiteral("Solid"), QStringLiteral("Blur")};
    // Check1 is used from index 1; the empty first caption keeps the list in step with it.
    // Command2 likewise uses 1 for the contour and 2 for the fill, the same numbers as the check
    // boxes beside its buttons.
    for (int i = 1; i <= 4; ++i) Check1[std::size_t(i)] = new QCheckBox(plotBoxes[i]);
    Check10 = new QCheckBox(QStringLiteral("Network style"));
    Check3 = new QCheckBox(QStringLiteral("Rainbow"));
    Check9 = new QCheckBox(QStringLiteral("Complete.wav"));
    Command2[1] = new QPushButton(QStringLiteral("Color"));
    Command2[2] = new QPushButton(QStringLiteral("Color"));
    Picture1 = new PictureBox;
    Picture1->setObjectName(QStringLiteral("Picture1"));
    Picture1->setBackColor(QColor(255, 255, 255));
    Picture1->setPictureSize(kPreviewSide_px, kPreviewSide_px);
    Picture1->setFixedSize(kPreviewSide_px, kPreviewSide_px);
    pl->addWidget(Check1[1], 0, 0);
    pl->addWidget(Command2[1], 0, 1);
    pl->addWidget(Check1[2], 1, 0);
    pl->addWidget(Command2[2], 1, 1);
    pl->addWidget(Check1[3], 2, 0);
    pl->addWidget(Check10, 3, 0);
    pl->addWidget(Check3, 4, 0);
    pl->addWidget(Check1[4], 5, 0);
    pl->addWidget(Check9, 6, 0);
    pl->addWidget(Picture1, 2, 1, 4, 1, Qt::AlignCenter);

    FrameThreshold = frame(QStringLiteral("Threshold"));
    KeepPlaceWhenHidden({FrameThreshold});
    auto* tl = new QGridLayout(FrameThreshold);
    const QStringList units{QStringLiteral("S-Unit"), QStringLiteral("dBm"), MicrovoltUnit(),
                            QStringLiteral("dB") + MicrovoltUnit() + QStringLiteral("/m")};
    // Fills a grid of two by two: option 2 lands in row 1, column 0. The position is also the unit
    // number that selectedUnit returns and that is kept in ThresholdMode, so a new order would
    // change the meaning of stored networks.
    for (int i = 0; i < 4; ++i) tl->addWidget(Option1[std::size_t(i)] = new QRadioButton(units[i]), i / 2, i % 2);
    Check5 = new QCheckBox(QStringLiteral("Auto set"));
    tl->addWidget(Check5, 2, 0, 1, 2);
    Text6 = new QLineEdit(QStringLiteral("-"));
    Text7 = new QLineEdit(QStringLiteral("-"));
    Text7->setEnabled(false);
    // Starts with the dBm limits and a gap of 0.1; setThresholdLimits replaces them whenever a
    // unit is chosen.
    m_thresholds = new RangeBoxPair(Text6, Text7, -200, -10, 0.1);
    Check2 = new QCheckBox;
    tl->addWidget(new QLabel(QStringLiteral("From")), 3, 0);
    tl->addWidget(Text6, 3, 1);
    tl->addWidget(new QLabel(QStringLiteral("To")), 4, 0);
    tl->addWidget(Text7, 4, 1);
    tl->addWidget(Check2, 4, 2);

    // Right column.
    QGroupBox* radial = frame(QStringLiteral("Radial range (km)"));
    auto* rl = new QGridLayout(radial);
    Text8 = new QLineEdit(QStringLiteral("-"));
    Text5 = new QLineEdit(QStringLiteral("-"));
    rl->addWidget(new QLabel(QStringLiteral("Minimum")), 0, 0);
    rl->addWidget(Text8, 0, 1);
    rl->addWidget(new QLabel(QStringLiteral("Maximum")), 1, 0);
    rl->addWidget(Text5, 1, 1);
    m_radial = new RangeBoxPair(Text8, Text5, 0.001, 1000, 0.001);

    FrameAzimuth = frame(QStringLiteral("Azimuth range"));
    auto* al = new QGridLayout(FrameAzimuth);
    Text1 = new QLineEdit(QStringLiteral("-"));
    Text2 = new QLineEdit(QStringLiteral("-"));
    Text3 = new QLineEdit(QStringLiteral("-"));
    al->addWidget(new QLabel(QStringLiteral("Minimum")), 0, 0);
    al->addWidget(Text1, 0, 1);
    al->addWidget(new QLabel(QStringLiteral("Maximum")), 1, 0);
    al->addWidget(Text2, 1, 1);
    al->addWidget(new QLabel(QStringLiteral("Step")), 2, 0);
    al->addWidget(Text3, 2, 1);

    QGroupBox* antenna = frame(QStringLiteral("Antenna pattern"));
    auto* nl = new QGridLayout(antenna);
    Check8 = new QCheckBox(QStringLiteral("Use network antenna settings"));
    Combo1 = new QComboBox;
    Combo1->setObjectName(QStringLiteral("Combo1"));
    Text4 = new QLineEdit(QStringLiteral("0"));
    Text9 = new QLineEdit(QStringLiteral("0"));
    LabelAzimuth = new QLabel(QStringLiteral("Azimuth"));
    LabelElevation = new QLabel(QStringLiteral("Elevation angle"));
    Command5 = new QPushButton(QStringLiteral("View pattern"));
    // The viewer shows the antenna the plot uses: the list's file, the
    // network's coverage azimuth and the tilt, with the centre's system gain.
    connect(Command5, &QPushButton::clicked, this, [this] {
        // Pattern, azimuth and tilt come from the shared state and not from the controls. The
        // handlers of Combo1, Text4 and Text9 write each change there at once, so a click shows
        // the present choice without Draw having been pressed.
        const CoverageState& cs = coverageState();
        AntennaViewerRequest r;
        r.PatternFile = cs.antennaView.file.toLower();
        r.ViewMode = kFixedAntennaNoCursor;
        r.AntennaAzimuth = network::state().coverage.AntennaAzimuth;
        r.AntennaElevation = cs.antennaView.elevation_deg;
        r.AntennaGain = UnitSystemAntennaGain(radiolink::state().linkPair.Net,
                                              std::int16_t(Combo2[0]->currentIndex() + 1));
        ShowAntennaViewer(this, r);
    });
    Check4 = new QCheckBox(QStringLiteral("Draw"));
    Check6 = new QCheckBox(QStringLiteral("Draw background"));
    Check7 = new QCheckBox(QStringLiteral("Small"));
    KeepPlaceWhenHidden({Text4, Text9, LabelAzimuth, LabelElevation});
    nl->addWidget(Check8, 0, 0, 1, 2);
    nl->addWidget(Combo1, 1, 0, 1, 2);
    nl->addWidget(LabelAzimuth, 2, 0);
    nl->addWidget(Text4, 2, 1);
    nl->addWidget(LabelElevation, 3, 0);
    nl->addWidget(Text9, 3, 1);
    nl->addWidget(Command5, 4, 0, 1, 2);
    nl->addWidget(Check4, 5, 0);
    nl->addWidget(Check6, 5, 1);
    nl->addWidget(Check7, 6, 1);

    auto* left = new QVBoxLayout;
    left->addWidget(direction);
    left->addWidget(plot);
    left->addWidget(FrameThreshold);
    left->addStretch();
    auto* right = new QVBoxLayout;
    right->addWidget(radial);
    right->addWidget(FrameAzimuth);
    right->addWidget(antenna);
    right->addStretch();
    auto* columns = new QHBoxLayout;
    columns->addLayout(left);
    columns->addLayout(right);
    auto* all = new QVBoxLayout(this);
    all->addLayout(top);
    all->addLayout(columns);

    // Shift and a mouse release on a number of an angle or a distance opens
    // the conversion tool for it.
    for (QLineEdit* box : {Text1, Text2, Text3, Text4, Text9, Text5, Text8}) box->installEventFilter(this);

    // Handlers.
    for (QComboBox* list : Combo2)
        connect(list, &QComboBox::currentIndexChanged, this, &frmCoverage::unitsChanged);
    // Serves a change of net by the user. unitsChanged blocks this signal while it rebuilds the
    // list and calls LoadCentreAntenna itself afterwards.
    connect(Combo3, &QComboBox::currentIndexChanged, this, [this] {
        if (!m_loading) LoadCentreAntenna();
    });
    connect(Combo1, &QComboBox::currentIndexChanged, this, &frmCoverage::patternChosen);
    connect(Check8, &QCheckBox::toggled, this, &frmCoverage::networkAntennaToggled);
    connect(Text4, &QLineEdit::textChanged, this, [this] {
        // The upper limit stays just below 360 because a full turn is the same direction as 0. The
        // value goes straight into the network state, so it remains there even if the dialog is
        // cancelled.
        network::state().coverage.AntennaAzimuth = float(ClampTextValue(0, 359.999, Text4));
    });
    connect(Text9, &QLineEdit::textChanged, this, [this] {
        coverageState().antennaView.elevation_deg = float(ClampTextValue(-90, 90, Text9));
    });
    const auto optionBox = [this](QCheckBox* box, std::uint16_t bit, bool setWhenChecked, bool update) {
        // setWhenChecked turns the sense of a box round. Check6 passes false: ticking "Draw
        // background" gives true == false, so the NoPatternBackground bit is cleared, and
        // unticking it sets the bit. The inner lambda must capture the arguments by value, since
        // they are gone when the signal arrives.
        connect(box, &QCheckBox::toggled, this, [this, bit, setWhenChecked, update](bool checked) {
            setOptionBit(bit, checked == setWhenChecked);
            if (update) UpdateCoverageControls();
        });
    };
    optionBox(Check6, CoverageOption::NoPatternBackground, false, false);
    optionBox(Check7, CoverageOption::SmallPatterns, true, false);
    optionBox(Check9, CoverageOption::CompleteSound, true, false);
    optionBox(Check2, CoverageOption::UpperBound, true, true);
    optionBox(Check10, CoverageOption::NetworkStyle, true, true);
    connect(Check5, &QCheckBox::toggled, this, [this](bool checked) {
        coverageState().CoverageAutoset = checked ? 1 : 0;
        UpdateCoverageControls();
    });
    for (QCheckBox* box : {Check1[1], Check1[2], Check1[3], Check1[4], Check3, Check4})
        connect(box, &QCheckBox::toggled, this, [this] { UpdateCoverageControls(); });
    // A change of unit emits toggled twice, once for the button that goes off and once for the one
    // that goes on. Acting only on the latter runs unitChosen once, at a time when selectedUnit
    // finds the new button.
    for (QRadioButton* option : Option1)
        connect(option, &QRadioButton::toggled, this, [this](bool on) {
            if (on) unitChosen();
        });
    for (QLineEdit* box : {Text1, Text2}) connect(box, &QLineEdit::textChanged, this, &frmCoverage::validateAzimuthRange);
    // The result is dropped here, as in validateAzimuthRange: these boxes are only held to their
    // limits while typing, and their numbers reach the network settings in drawClicked.
    connect(Text3, &QLineEdit::textChanged, this, [this] { ClampTextValue(0.01, 10, Text3); });
    connect(Command2[1], &QPushButton::clicked, this, &frmCoverage::contourColourClicked);
    connect(Command2[2], &QPushButton::clicked, this, &frmCoverage::fillColourClicked);
    connect(Command1, &QPushButton::clicked, this, [this] { drawClicked(); });
    connect(Command3, &QPushButton::clicked, this, &QDialog::reject);
}

// -------------------------------------------------------------------- load

void frmCoverage::load() {
    // Adding the first item to an empty combo box selects it and emits currentIndexChanged. The
    // flag keeps that from running unitsChanged while the lists and the remembered link pair are
    // not yet in place.
    m_loading = true;
    network::NetworkState& net = network::state();
    network::CoverageSettings& cov = net.coverage;
    CoverageState& cs = coverageState();

    // 1. Captions with the degree sign.
    const QString degrees = QStringLiteral(" (") + DegreeSign() + QStringLiteral(")");
    // The suffix is appended to whatever caption is there, so load must run just once for a
    // dialog; a second run would add it again.
    FrameAzimuth->setTitle(FrameAzimuth->title() + degrees);
    LabelAzimuth->setText(LabelAzimuth->text() + degrees);
    LabelElevation->setText(LabelElevation->text() + degrees);

    // 2. Units in table order: position + 1 is the unit number.
    for (QComboBox* list : Combo2)
        for (int u = 1; u <= net.units.count(); ++u) list->addItem(net.units[u].name.trimmed());

    // 3. The pattern list; the lowest item naming the remembered file ends selected.
    const QString remembered = cs.antennaView.file.toLower();
    // Filling and selecting can run patternChosen, which overwrites antennaView.file with the
    // current item. The remembered name therefore has to be copied before this point.
    FillAntennaCombo(Combo1);
    Combo1->setCurrentIndex(0);
    for (int i = Combo1->count() - 1; i >= 0; --i)
        if (Combo1->itemText(i).toLower() == remembered) Combo1->setCurrentIndex(i);
    // The isotropic pattern has no direction, so an azimuth or tilt left from an earlier antenna
    // is cleared before the boxes are filled from these fields.
    if (remembered == QLatin1String(kIsotropic)) {
        cs.antennaView.elevation_deg = 0;
        cov.AntennaAzimuth = 0;
    }
    const float azimuth = cov.AntennaAzimuth;
    const float tilt = cs.antennaView.elevation_deg;
    Text4->setText(floatText(azimuth));
    Text9->setText(floatText(tilt));
    // Called directly because no signal comes when the selected item was already current; the
    // angle boxes would then keep the wrong visibility.
    patternChosen();

    // 4. The dialog's settings.
    cs.CoverageLowThreshold = settingFloat("CovLow", kCovLowDefault);
    cs.CoverageHighThreshold = settingFloat("CovHigh", kCovHighDefault);
    cs.CoverageDirection = std::int16_t(ReadSettingInt(QStringLiteral("CovDir"), kCovDirDefault, 0, 2));
    cs.CoverageAntennaDraw = std::int16_t(ReadSettingInt(QStringLiteral("CovAntDraw"), kCovAntDrawDefault, 0, 1));
    cs.CoverageAntennaIndex = std::int16_t(ReadSettingInt(QStringLiteral("CovIndex"), kCovIndexDefault, 0, 32767));
    cs.CoverageAutoset = std::int16_t(ReadSettingInt(QStringLiteral("CovAutoset"), kCovAutosetDefault, 0, 1));
    Check5->setChecked(cs.CoverageAutoset != 0);
    // CoverageDirection indexes an array here, so it is clamped at the point of use.
    Option2[std::size_t(std::clamp<int>(cs.CoverageDirection, 0, 2))]->setChecked(true);
    Check4->setChecked(cs.CoverageAntennaDraw != 0);
    Check6->setChecked(!HasCoverageOption(CoverageOption::NoPatternBackground));
    Check7->setChecked(HasCoverageOption(CoverageOption::SmallPatterns));
    Check2->setChecked(HasCoverageOption(CoverageOption::UpperBound));
    Check10->setChecked(HasCoverageOption(CoverageOption::NetworkStyle));

    // 5. The unit option fills "From" and "To".
    const int mode = std::clamp<int>(cov.ThresholdMode, 0, 3);
    // setChecked emits nothing when the button is already on, so that case calls unitChosen
    // directly and the other reaches it through the toggled signal. Either way it runs after step
    // 4, whose thresholds it needs.
    if (Option1[std::size_t(mode)]->isChecked()) unitChosen();
    else Option1[std::size_t(mode)]->setChecked(true);

    // 6. Plot style.
    Check1[1]->setChecked(cov.Contour != 0);
    Check1[2]->setChecked((cov.Area & kAreaFill) != 0);
    Check1[3]->setChecked((cov.Area & kAreaSolid) != 0);
    Check1[4]->setChecked((cov.Area & kAreaBlur) != 0);

    // 7. Ranges.
    SetTextSelectAll(floatText(std::min(360.0f, std::max(0.0f, cov.AztMin))), Text1);
    SetTextSelectAll(floatText(std::min(360.0f, std::max(0.0f, cov.AztMax))), Text2);
    // With the constant as the first argument of std::max, a NaN in the stored value comes out as
    // the lower limit: max(0.01, NaN) is 0.01, as the comparison is false. A stored step of 0 also
    // shows as 0.01, so the azimuth can advance.
    SetTextSelectAll(floatText(std::min(10.0f, std::max(0.01f, cov.AztInc))), Text3);
    m_radial->show(floatText(cov.DMin), floatText(cov.DMax));

    // 8. Colours.
    ContourColor = cov.ColorContour;
    // ContourColor and AreaColor are working copies that drawClicked writes back, so cancelling
    // leaves the stored colours alone. The fill colour comes from CoverageColor because ColorArea
    // may hold 0, which stands for the rainbow scale.
    AreaColor = cs.CoverageColor;
    Check3->setChecked(cov.ColorArea == 0);

    // 9. The link pair's units; their handler fills the net list.
    m_loading = false;
    // The flag is already down, so selecting the units below runs unitsChanged as a user's choice
    // would. Unit numbers start at 1 and list positions at 0; a stored unit 0 selects the first
    // item instead of nothing.
    const radiolink::LinkPair pair = radiolink::state().linkPair;
    Combo2[0]->setCurrentIndex(std::max(0, pair.CentreUnit - 1));
    Combo2[1]->setCurrentIndex(std::max(0, pair.MobileUnit - 1));
    // Needed when both units were already selected by filling the lists: setCurrentIndex then
    // emits nothing, and Combo3 and NetList would stay empty.
    unitsChanged();

    // 10. The option boxes of the antenna and the sound.
    const bool networkAntennas = HasCoverageOption(CoverageOption::NetworkAntennas);
    // As with the unit option, the handler must run once even if the box does not change, since it
    // also enables or disables the antenna controls. It comes after step 9 because
    // LoadCentreAntenna looks up the net in NetList.
    if (Check8->isChecked() == networkAntennas) networkAntennaToggled();
    else Check8->setChecked(networkAntennas);
    Check9->setChecked(HasCoverageOption(CoverageOption::CompleteSound));

    // 11.
    UpdateCoverageControls();
}

// QDialog sends both accept and reject through here, so Draw and Cancel each save. drawClicked
// assigns the thresholds only on its way to accept, so values typed before a Cancel are not taken
// from the boxes.
void frmCoverage::done(int result) {
    // Unload: the dialog's settings, whatever closed it.
    const CoverageState& cs = coverageState();
    WriteSetting(QStringLiteral("CovLow"), QString::number(double(cs.CoverageLowThreshold), 'g', 7));
    WriteSetting(QStringLiteral("CovHigh"), QString::number(double(cs.CoverageHighThreshold), 'g', 7));
    WriteSetting(QStringLiteral("CovDir"), QString::number(cs.CoverageDirection));
    WriteSetting(QStringLiteral("CovAntDraw"), QString::number(cs.CoverageAntennaDraw));
    WriteSetting(QStringLiteral("CovIndex"), QString::number(cs.CoverageAntennaIndex));
    WriteSetting(QStringLiteral("CovAutoset"), QString::number(Check5->isChecked() ? 1 : 0));
    QDialog::done(result);
}

bool frmCoverage::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::MouseButtonRelease) {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        // Shift must be the only one of the three modifiers held; Ctrl+Shift does not open the
        // tool. The event still goes on to the base class afterwards, so the text box gets its
        // mouse release.
        if ((mouse->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier)) == Qt::ShiftModifier) {
            auto* box = qobject_cast<QLineEdit*>(watched);
            if (box) {
                const bool distance = box == Text5 || box == Text8;
                // The kind is set first, as the call below passes only the box. Text5 and Text8
                // hold kilometres; the other five boxes with this filter hold angles.
                ConversionKind() = std::int16_t(distance ? kConvertDistance : kConvertAngle);
                ShowConversionTool(box);
            }
        }
    }
    return QDialog::eventFilter(watched, event);
}

// ---------------------------------------------------------------- handlers

void frmCoverage::setOptionBit(std::uint16_t bit, bool on) { SetCoverageOption(bit, on); }

// Rebuilds the list of nets that both units belong to. NetList runs parallel to Combo3 and maps a
// row to its net number: common nets 2 and 5 give {2, 5, 0, ...}. It starts as zeros, so the row
// "No common net" maps to 0, which LoadCentreAntenna and drawClicked both turn away. If the two
// units are the same, Combo3 stays empty and its index is -1.
void frmCoverage::unitsChanged() {
    if (m_loading) return;
    const network::NetworkState& net = network::state();
    const int centre = Combo2[0]->currentIndex() + 1;
    const int mobile = Combo2[1]->currentIndex() + 1;
    NetList.assign(std::size_t(std::max(0, net.nets.count())) + 1, 0);
    // Without the block, clear and the first addItem would each call LoadCentreAntenna on a list
    // that is half built. It is called once at the end instead, when list and NetList agree.
    const QSignalBlocker block(Combo3);
    Combo3->clear();
    bool common = false;
    int remembered = 0;
    if (centre >= 1 && mobile >= 1 && centre != mobile && net.units.contains(centre) && net.units.contains(mobile)) {
        const bool enabled = (net.units[centre].flags & network::kUnitEnabled) && (net.units[mobile].flags & network::kUnitEnabled);
        if (enabled) {
            for (int k = 1; k <= net.nets.count(); ++k) {
                const std::uint8_t* a = net.membership.at(k, centre);
                const std::uint8_t* b = net.membership.at(k, mobile);
                // A missing table entry counts as not being a member, and one unit outside the net
                // is enough to leave it out.
                if (!a || !b || !(*a & network::kMemberBit) || !(*b & network::kMemberBit)) continue;
                // Taken before addItem, when the count is still the position the new row will get.
                // If the remembered net is not common to the two units, the value stays 0 and the
                // first row is selected.
                if (k == radiolink::state().linkPair.Net) remembered = Combo3->count();
                NetList[std::size_t(Combo3->count())] = std::int16_t(k);
                Combo3->addItem(net.nets[k].name.trimmed());
                common = true;
            }
        }
        if (!common) Combo3->addItem(QStringLiteral("No common net"));
        Combo3->setCurrentIndex(remembered);
    }
    Command1->setEnabled(common);
    LoadCentreAntenna();
}

// Brings the antenna controls and the shared state into line, in a direction that depends on
// Check8. Ticked, the network's data for the centre unit go into both the state and the boxes;
// unticked, what the user entered goes into the state. Without a valid net nothing changes.
void frmCoverage::LoadCentreAntenna() {
    const int centre = Combo2[0]->currentIndex() + 1;
    const int position = Combo3->currentIndex();
    // An empty Combo3 has position -1, which must not reach the array; it is treated as net 0.
    const int net = position >= 0 && position < int(NetList.size()) ? NetList[std::size_t(position)] : 0;
    if (centre <= 0 || net <= 0) return;
    network::NetworkState& state = network::state();
    CoverageState& cs = coverageState();
    if (Check8->isChecked()) {
        const std::int16_t* system = state.systemNumber.at(net, centre);
        QString file;
        if (system && state.systems.contains(*system)) {
            file = state.systemExtras[*system].antennaType;
            // The viewer's gain is the link summary's antenna gain of A.
            radiolink::state().linkSummary.AntennaGainForward = state.systems[*system].antennaGain_dBi;
        }
        const std::int16_t* code = state.antennaAzimuth.at(net, centre);
        const std::int16_t* elevation = state.antennaElevation.at(net, centre);
        float azimuth = 0, tilt = 0;
        // The azimuth table holds two kinds of value. From kAimedAtUnit upwards it names the unit
        // the antenna points at, and the angles are worked out from the positions of both units.
        // Below that it is tenths of a degree: 1234 means 123.4. Missing entries count as 0.
        if (code && *code > network::kAimedAtUnit - 1) {
            const int target = *code - network::kAimedAtUnit;
            double ab = 0, ba = 0;
            GetUnitBearings(std::int16_t(centre), std::int16_t(target), ab, ba);
            // Rounded to a tenth of a degree, the resolution of the table: 123.46 becomes 1234.6,
            // then 1235, then 123.5. Only the bearing from the centre to the target is used.
            azimuth = float(std::nearbyint(ab * 10) / 10);
            tilt = float(GetUnitElevationAngle(std::int16_t(net), std::int16_t(centre), std::int16_t(target)));
        } else {
            azimuth = code ? float(*code) / 10 : 0;
            tilt = elevation ? float(*elevation) / 10 : 0;
        }
        state.coverage.AntennaAzimuth = azimuth;
        cs.antennaView.elevation_deg = tilt;
        {
            // The handlers of these boxes would write the clamped and shortened text back over the
            // two fields just set, so they are silenced while the numbers are shown.
            const QSignalBlocker a(Text4), b(Text9);
            Text4->setText(floatText(azimuth));
            Text9->setText(floatText(tilt));
        }
        const QString lower = file.trimmed().toLower();
        if (!lower.isEmpty() && lower != QLatin1String(kIsotropic)) {
            // The first item with this name is taken. A name that the list does not hold leaves
            // the selection as it was, and patternChosen below then stores the file that is
            // selected.
            for (int i = 0; i < Combo1->count(); ++i)
                if (Combo1->itemText(i).toLower() == lower) {
                    Combo1->setCurrentIndex(i);
                    break;
                }
        } else {
            Combo1->setCurrentIndex(0);
        }
        // Runs even when the selection did not move, so that the stored file and the visibility of
        // the angle boxes match Combo1.
        patternChosen();
    } else {
        if (Combo1->currentIndex() < 0) Combo1->setCurrentIndex(0);
        cs.antennaView.file = Combo1->currentText();
        cs.antennaView.elevation_deg = float(ClampTextValue(-90, 90, Text9));
        state.coverage.AntennaAzimuth = float(ClampTextValue(0, 359.999, Text4));
    }
}

// Stores the chosen file and hides the angle controls for the isotropic pattern, where they have
// no effect. It only hides them: the numbers in the boxes stay and reappear with a directional
// pattern.
void frmCoverage::patternChosen() {
    const QString file = Combo1->currentText().toLower();
    coverageState().antennaView.file = file;
    const bool directional = file != QLatin1String(kIsotropic);
    for (QWidget* w : std::initializer_list<QWidget*>{Text4, Text9, LabelAzimuth, LabelElevation})
        w->setVisible(directional);
}

// While the network supplies the antenna, its controls are locked. On unticking, the boxes still
// hold the network's values, so LoadCentreAntenna takes those into the state and the user edits
// from there.
void frmCoverage::networkAntennaToggled() {
    const bool on = Check8->isChecked();
    Combo1->setEnabled(!on);
    Text4->setEnabled(!on);
    Text9->setEnabled(!on);
    setOptionBit(CoverageOption::NetworkAntennas, on);
    LoadCentreAntenna();
}

int frmCoverage::selectedUnit() const {
    for (int i = 0; i < 4; ++i)
        if (Option1[std::size_t(i)]->isChecked()) return i;
    return kDbm;
}

int frmCoverage::selectedDirection() const {
    for (int i = 0; i < 3; ++i)
        if (Option2[std::size_t(i)]->isChecked()) return i;
    return 2;
}

// Shows the stored thresholds in the newly chosen unit. One pair of numbers serves all units, so
// its value tells which scale it was stored in: dBm and microvolts are both stored as dBm, from
// -200 to -10, while S-units and field strength are stored as they are. A pair that does not suit
// the new unit is replaced by a default range.
void frmCoverage::unitChosen() {
    UpdateCoverageControls();
    const CoverageState& cs = coverageState();
    const double lo = cs.CoverageLowThreshold;
    const double hi = cs.CoverageHighThreshold;
    double a = -107, b = -67;
    if (lo < 0) {
        a = std::max(-200.0, std::min(-10.0, lo));
        // The upper number is held at or above the lower one, so clamping cannot turn the range
        // upside down: -5 and -3 both become -10.
        b = std::max(a, std::min(-10.0, hi));
    }
    QString pattern = QStringLiteral("0.0");
    switch (selectedUnit()) {
    case kSUnits:
        if (lo > 0) {
            a = std::max(1.0, std::min(60.0, lo));
            b = std::max(a, std::min(60.0, hi));
        } else {
            a = 1;
            b = 40;
        }
        pattern = QStringLiteral("0");
        break;
    case kMicrovolt:
        // At this point a and b are in dBm, either the stored pair or the default. -87 gives
        // 10^(20 / 20) = 10 microvolts and -47 gives 10^(60 / 20) = 1000.
        a = std::pow(10.0, (a + 107) / 20);
        b = std::pow(10.0, (b + 107) / 20);
        pattern = QStringLiteral("0.0000");
        break;
    case kDbMicrovoltPerMetre:
        // dBm thresholds end at -10 and field strengths begin at -9, so anything above -10 is
        // taken as a field strength.
        if (lo > -10) {
            a = std::max(-9.0, std::min(200.0, lo));
            b = std::max(a, std::min(200.0, hi));
        } else {
            a = 50;
            b = 200;
        }
        pattern = QStringLiteral("0");
        break;
    default: break;
    }
    // The limits must change before the numbers are shown: 40 S-units would lie outside the range
    // of -200 to -10 that applies to dBm.
    setThresholdLimits();
    m_thresholds->show(FormatSigned(a, pattern), FormatSigned(b, pattern));
}

double frmCoverage::number(QLineEdit* box, double fallback) const { return boxNumber(box).value_or(fallback); }

void frmCoverage::validateAzimuthRange() {
    ClampTextValue(0, 360, Text1);
    ClampTextValue(0, 360, Text2);
}

void frmCoverage::setThresholdLimits() {
    double low = -200, high = -10, gap = 0.1;
    switch (selectedUnit()) {
    case kSUnits: low = 1, high = 60; break;
    // The lower limit is above 0 because drawClicked takes the logarithm of this number; it clamps
    // to the same two bounds. The smaller gap fits the four decimals with which microvolts are
    // shown.
    case kMicrovolt: low = 1e-20, high = 1e20, gap = 0.0001; break;
    case kDbMicrovoltPerMetre: low = -9, high = 200; break;
    default: break;
    }
    m_thresholds->setLimits(low, high, gap);
}

void frmCoverage::contourColourClicked() {
    ContourColor = programColour(ChooseColorDialog(this, qColour(ContourColor)));
    DrawCov();
}

// With the network style or the rainbow on, the button opens the colour scale and first spreads
// its eleven thresholds over the present range. Otherwise it picks the single fill colour, which
// stays in AreaColor until Draw.
void frmCoverage::fillColourClicked() {
    if (Check10->isChecked() || Check3->isChecked()) {
        const double f = number(Text6, 0);
        const double t = number(Text7, 0);
        const bool microvolt = selectedUnit() == kMicrovolt;
        auto& thresholds = pictures::colorScales().SignalThresholds;
        for (int k = 0; k <= 10; ++k) {
            // Microvolts are spaced by equal ratios, the other units by equal differences. From 1
            // to 100 microvolts, k = 5 gives 10^(5 * 2 / 10) = 10; from -107 to -67 dBm it gives
            // -107 + 5 * 40 / 10 = -87.
            const double v = microvolt ? std::nearbyint(f * std::pow(10.0, k * std::log10(t / f) / 10) * 100) / 100
                                       : f + k * (t - f) / 10;
            // A "From" of 0 microvolts makes t / f infinite and the product NaN; such a step keeps
            // the threshold it had.
            if (std::isfinite(v)) thresholds[std::size_t(k)] = float(v);
        }
        pictures::state().ColorScaleKind =
            Check10->isChecked() ? pictures::ScaleKind::NetworkStyle : pictures::ScaleKind::Signal;
        pictures::ShowColorScaleDialog();
    } else {
        AreaColor = programColour(ChooseColorDialog(this, qColour(AreaColor)));
    }
    DrawCov();
}

// -------------------------------------------------------------------- Draw

bool frmCoverage::drawClicked() {
    // Checks the input and moves it from the controls into the shared state that the plot reads.
    // It returns false, with the dialog still open, when a check fails; what earlier steps stored
    // stays stored. The plot itself starts in OpenSinglePolarCoverage once the dialog is gone.
    network::NetworkState& net = network::state();
    network::CoverageSettings& cov = net.coverage;
    CoverageState& cs = coverageState();
    const int centre = Combo2[0]->currentIndex() + 1;
    const int mobile = Combo2[1]->currentIndex() + 1;
    const int position = Combo3->currentIndex();
    // 1.
    if (position < 0 || centre < 1 || mobile < 1 || centre == mobile) return false;
    const int netNumber = position < int(NetList.size()) ? NetList[std::size_t(position)] : 0;
    // 2.
    radiolink::state().linkPair = {std::int16_t(centre), std::int16_t(mobile), std::int16_t(netNumber)};
    if (netNumber <= 0) return false;

    // 3. A "From" or "To" that is not a number counts as 0.
    double f = number(Text6, 0);
    double t = number(Text7, 0);
    const int mode = selectedUnit();
    // The colour scale divides by To - From and the upper bound compares
    // with To: refuse a range that is empty or upside down here rather than
    // fail in the middle of the plot. (The network style has its own.)
    const bool usesRange = Check1[2]->isChecked() && !Check10->isChecked() && (Check3->isChecked() || Check2->isChecked());
    // Written as !(f < t) so that equal numbers are refused too, which f > t would let through.
    if (usesRange && (!(f < t) || m_thresholds->crossed())) {
        setRed(Text6);
        setRed(Text7);
        ShowMessage(QStringLiteral("\"From\" must be below \"To\"."), MsgStyle::Exclamation);
        return false;
    }
    // A radial minimum typed above the maximum leaves both boxes red: no
    // range they show could be drawn.
    if (m_radial->crossed()) {
        ShowMessage(QStringLiteral("\"Minimum\" must be below \"Maximum\"."), MsgStyle::Exclamation);
        return false;
    }
    cs.CoverageDirection = std::int16_t(selectedDirection());

    // 4. The receiving unit for the automatic thresholds.
    radiolink::BuildLinkProfile(std::int16_t(centre), std::int16_t(mobile), std::int16_t(netNumber));
    radiolink::SetLinkParameters(std::int16_t(centre), std::int16_t(mobile), std::int16_t(netNumber));
    const radiolink::LinkSummary& summary = radiolink::state().linkSummary;
    // Direction 1 makes the centre the receiver and 0 the mobile. In the worst case the centre
    // receives unless the reverse system gain is the larger: 150 forward and 145 reverse choose
    // the centre, and so does a tie.
    const bool centreReceives =
        cs.CoverageDirection == 1 ||
        (cs.CoverageDirection == 2 && !(summary.SystemGainReverse > summary.SystemGainForward));
    const int receiver = centreReceives ? centre : mobile;
    float thr = 0;
    if (const std::int16_t* system = net.systemNumber.at(netNumber, receiver); system && net.systems.contains(*system))
        thr = net.systems[*system].rxThreshold_dBm;
    cs.CentreReceives = centreReceives;

    // 5.
    cs.CoverageAntennaDraw = Check4->isChecked() ? 1 : 0;
    cs.CoverageAntennaIndex = std::int16_t(std::max(0, Combo1->currentIndex()));
    // Stored as -1 for on; load accepts any value other than 0.
    cov.Contour = Check1[1]->isChecked() ? -1 : 0;
    cov.ColorContour = ContourColor;
    cov.Area = std::int16_t((Check1[2]->isChecked() ? kAreaFill : 0) | (Check1[3]->isChecked() ? kAreaSolid : 0) |
                            (Check1[4]->isChecked() ? kAreaBlur : 0));
    cov.ThresholdMode = std::int16_t(mode);

    // 6.
    if (!Check3->isChecked()) {
        cov.ColorArea = AreaColor;
        cs.CoverageColor = AreaColor;
        pictures::state().ColorScaleKind = pictures::ScaleKind::Elevation;
    } else {
        // 0 is the mark for the rainbow scale, tested by step 10 and by load. CoverageColor is
        // left alone here, so the plain fill colour is still known when the rainbow is switched
        // off again.
        cov.ColorArea = 0;
        pictures::state().ColorScaleKind = pictures::ScaleKind::Signal;
    }

    // 7.
    if (!Check1[2]->isChecked() && !Check1[1]->isChecked()) return false;

    // 8. A box that is not a number leaves its field as it was.
    if (auto v = boxNumber(Text1)) cov.AztMin = float(std::max(0.0, std::min(360.0, *v)));
    if (auto v = boxNumber(Text2)) cov.AztMax = float(std::max(0.0, std::min(360.0, *v)));
    if (auto v = boxNumber(Text3)) cov.AztInc = float(std::max(0.01, std::min(10.0, *v)));
    // The maximum goes first because the next line uses the new DMax as the upper bound of DMin.
    // In the opposite order the minimum would be held to the range of the previous plot.
    if (auto v = boxNumber(Text5)) cov.DMax = float(std::max(0.01, std::min(1000.0, *v)));
    if (auto v = boxNumber(Text8)) cov.DMin = float(std::max(0.001, std::min(double(cov.DMax), *v)));

    // 9.
    const auto dbm = [](double x) { return std::max(-200.0, std::min(-10.0, x)); };
    switch (mode) {
    case kDbm:
    case kMicrovolt: {
        // Both units end up in dBm: 10 microvolts is 20 * 1 - 107 = -87. The inner clamp keeps the
        // logarithm finite: 0 becomes 1e-20, which is -507 dBm, and the outer clamp lifts that to
        // -200.
        double low = mode == kDbm ? dbm(f) : dbm(20 * std::log10(std::max(1e-20, std::min(1e20, f))) - 107);
        double high = mode == kDbm ? dbm(t) : dbm(20 * std::log10(std::max(1e-20, std::min(1e20, t))) - 107);
        // Moves the range so that it starts at the receiver's threshold and keeps its width: -107
        // to -67 with a threshold of -110 becomes -110 to -70. f and t are converted back to the
        // chosen unit because step 10 builds the colour scale from them.
        if (Check5->isChecked()) {
            const double span = high - low;
            low = thr;
            high = thr + span;
            f = mode == kDbm ? low : std::pow(10.0, (low + 107) / 20);
            t = mode == kDbm ? high : std::pow(10.0, (high + 107) / 20);
        }
        cs.CoverageLowThreshold = float(low);
        cs.CoverageHighThreshold = float(high);
        break;
    }
    case kDbMicrovoltPerMetre:
        // Stored without conversion, and "Auto set" does not apply: the receiver threshold is in
        // dBm. The same holds for S-units below.
        cs.CoverageLowThreshold = float(std::max(-9.0, std::min(200.0, f)));
        cs.CoverageHighThreshold = float(std::max(-9.0, std::min(200.0, t)));
        break;
    default:
        cs.CoverageLowThreshold = float(std::max(1.0, std::min(60.0, f)));
        cs.CoverageHighThreshold = float(std::max(1.0, std::min(60.0, t)));
        break;
    }

    // 10. The colour scale's thresholds.
    if (cov.ColorArea == 0) {
        auto& thresholds = pictures::colorScales().SignalThresholds;
        for (int k = 0; k <= 10; ++k) {
            // Worked out again here because "Auto set" may have moved f and t since the colour
            // dialog was used. Linear steps are rounded to a tenth: from -110.3 to -70, k = 1
            // gives -106.27, stored as -106.3.
            const double v = mode == kMicrovolt
                                 ? std::nearbyint(f * std::pow(10.0, k * std::log10(t / f) / 10) * 100) / 100
                                 : std::nearbyint((f + (t - f) * k / 10) * 10) / 10;
            if (std::isfinite(v)) thresholds[std::size_t(k)] = float(v);
        }
    }

    // 11. The centre's coverage antenna.
    cs.antennaView.file = Combo1->currentText().toLower();
    // Remembers the antenna with the centre unit; a unit without such a record is skipped. Azimuth
    // and tilt are already in the shared state, put there by the box handlers or by
    // LoadCentreAntenna.
    if (network::UnitExtra* extra = net.unitExtras.at(centre)) {
        extra->coverageAntennaFile = cs.antennaView.file.trimmed();
        extra->coverageAntennaAzimuth_deg = cov.AntennaAzimuth;
        extra->coverageAntennaTilt_deg = cs.antennaView.elevation_deg;
    }

    // 12.
    accept();
    // By now accept has run done, so the saved settings are those of this plot.
    return true;
}

// Without a source picture there is nothing to plot on, so the dialog is not even opened.
void OpenSinglePolarCoverage(QWidget* owner) {
    if (!pictures::FindSource2DPicture()) return;
    bool draw = false;
    {
        // The inner scope destroys the dialog before the plot begins; only the answer outlives it.
        // The plot gets no arguments, since drawClicked has left all its choices in the shared
        // state.
        frmCoverage dialog(owner);
        draw = dialog.exec() == QDialog::Accepted;
    }
    if (draw) DrawPolarCoverage();
}
