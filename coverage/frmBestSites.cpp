/*
 * Lets the user set up a best-site search, stores the choices and starts the search. The
 * constructor connects the handlers, then loads settings and shared state into the controls, so
 * the handlers bring the dialog's variables in line. Changes of units or mode go through
 * rebuildNetList, which keeps the net list and NetChoiceList in step. Some choices (block size,
 * selection, end sound) reach shared state as they are made, while the link pair, the settings and
 * the frame colour wait for draw. The opener must set CurrentPicture before it builds the dialog,
 * because the constructor looks there for a selection.
 */
#include "coverage/frmBestSites.h"

#include "core/CommonDialogs.h"
#include "core/FormTranslation.h"
#include "core/PathText.h"
#include "core/RangeBoxPair.h"
#include "core/Settings.h"
#include "core/TaskControl.h"
#include "core/TextBoxHelpers.h"
#include "core/UserMessages.h"
#include "core/ValueHelpers.h"
#include "coverage/BestSiteBlocks.h"
#include "coverage/BestSites.h"
#include "coverage/BestSiteWaypoints.h"
#include "coverage/CoverageOptions.h"
#include "coverage/CoverageState.h"
#include "core/ProgramSettings.h"
#include "link/LinkState.h"
#include "network/NetworkModel.h"
#include "pictures/ColorScales.h"
#include "pictures/KeepPicture.h"
#include "pictures/Legend.h"
#include "pictures/MapOverlays.h"
#include "pictures/NeighbourLinks.h"
#include "pictures/PictureState.h"
#include "pictures/PictureWindows.h"
#include "pictures/frmColors.h"
#include "pictures/frmPic.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <cmath>

namespace coverage {

namespace {

// Settings keys and their defaults.
const QString kRouteKey = QStringLiteral("MobileRoute");
const QString kRouteDefault = QStringLiteral("L1.plt");
const QString kMinKey = QStringLiteral("MinCovPer");
constexpr double kMinDefault_pct = 90;
const QString kMaxKey = QStringLiteral("MaxCovPer");
constexpr double kMaxDefault_pct = 100;
const QString kElevationKey = QStringLiteral("UseMobElv");
const QString kFramesKey = QStringLiteral("SavMobPic");
const QString kWaypointsKey = QStringLiteral("WayUseNet");
const QString kDirectionKey = QStringLiteral("CovDir");
// An index into Option2 as well as the stored value, so 2 is "Worst case".
constexpr int kDirectionDefault = 2;

// Red sits in the lowest byte and blue in the third: 0x0080FF gives red 255, green 128, blue 0.
// The colour button packs its answer the same way.
QColor colourOf(std::int32_t c) { return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF); }

// Needs both the membership bit for this net and the unit's own enabled flag. A net or unit
// outside the tables counts as no member.
bool enabledMember(int net, int unit) {
    const network::NetworkState& nw = network::state();
    const std::uint8_t* m = nw.membership.at(net, unit);
    const network::UnitRecord* u = unit >= 1 ? nw.units.at(unit) : nullptr;
    return m && (*m & network::kMemberBit) != 0 && u && (u->flags & network::kUnitEnabled) != 0;
}

// Seven significant digits suit a float: 90 is written as "90", without the noise digits that a
// conversion to double can bring.
QString settingText(float x) { return QString::number(double(x), 'g', 7); }

} // namespace

frmBestSites::frmBestSites(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmBestSites"));
    setWindowTitle(QStringLiteral("Find best potential sites for centre unit"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    // Set before anything else can call draw. A caller may replace it after construction, and an
    // empty function makes draw store and close without searching.
    runSearch = [](const QString& source, float minPercent, float maxPercent, bool frames, bool fileElevation) {
        FindBestSites(source, minPercent, maxPercent, frames, fileElevation);
    };

    Frame2 = new QGroupBox(this);
    // Radio buttons exclude each other among siblings of one parent, so each set needs its own
    // group box; with the dialog as common parent, picking a direction would clear the mode.
    Option1[0] = new QRadioButton(QStringLiteral("Within a network"), Frame2);
    Option1[1] = new QRadioButton(QStringLiteral("With waypoints"), Frame2);
    Label4 = new QLabel(QStringLiteral("Centre unit"), this);
    Combo2[0] = new QComboBox(this);
    Label5 = new QLabel(QStringLiteral("Mobile unit"), this);
    Combo2[1] = new QComboBox(this);
    Label6 = new QLabel(QStringLiteral("Network"), this);
    Combo3 = new QComboBox(this);
    Label3 = new QLabel(QStringLiteral("Minimum coverage (%)"), this);
    Text2 = new QLineEdit(this);
    Label7 = new QLabel(QStringLiteral("Maximum coverage (%)"), this);
    Text4 = new QLineEdit(this);
    Command2 = new QPushButton(QStringLiteral("Color"), this);
    Label2 = new QLabel(QStringLiteral("Draw size (pixels)"), this);
    Text3 = new QLineEdit(this);
    Command5 = new QPushButton(QStringLiteral("Color"), this);
    // The colour button and its sample start in the state that belongs to an unticked Check1. Its
    // toggled signal comes only on a change, so a stored "off" would never set them.
    Command5->setEnabled(false);
    Shape1 = new QFrame(this);
    Shape1->setFrameShape(QFrame::Box);
    Shape1->setFixedSize(97, 13);
    Shape1->setAutoFillBackground(true);
    Shape1->setVisible(false);
    Frame6 = new QGroupBox(QStringLiteral("Link Direction"), this);
    Option2[0] = new QRadioButton(QStringLiteral("Centre Tx"), Frame6);
    Option2[1] = new QRadioButton(QStringLiteral("Centre Rx"), Frame6);
    Option2[2] = new QRadioButton(QStringLiteral("Worst case"), Frame6);
    Frame3 = new QGroupBox(QStringLiteral("Mode"), this);
    Option3[0] = new QRadioButton(QStringLiteral("All picture"), Frame3);
    Option3[1] = new QRadioButton(QStringLiteral("Selection"), Frame3);
    Option3[0]->setChecked(true);
    // Stays disabled unless step 7 finds a visible selection on the current picture.
    Option3[1]->setEnabled(false);
    Check1 = new QCheckBox(QStringLiteral("Save coverage pictures in \"frames\" directory"), this);
    Check6 = new QCheckBox(QStringLiteral("Complete.wav"), this);
    Frame1 = new QGroupBox(QStringLiteral("Mobile route or waypoints file"), this);
    Check2 = new QCheckBox(QStringLiteral("Use elevation provided with route file"), Frame1);
    Command6 = new QPushButton(QStringLiteral("Draw route"), Frame1);
    Command1 = new QPushButton(QStringLiteral("Browse..."), Frame1);
    Label1 = new QLabel(QStringLiteral("File path (PLT line or DAT label or TXT unit)"), Frame1);
    Text1 = new QLineEdit(Frame1);
    MarkTextBox(Text1);
    Command3 = new QPushButton(QStringLiteral("Draw"), this);
    Command4 = new QPushButton(QStringLiteral("Cancel"), this);
    Command3->setDefault(true);
    // Push buttons in a dialog are auto-default, so Enter would press the one that has the focus.
    // Turning that off here leaves Enter to Draw.
    for (QPushButton* b : {Command1, Command2, Command4, Command5, Command6}) b->setAutoDefault(false);

    const std::pair<QObject*, const char*> names[] = {
        {Frame2, "Frame2"}, {Option1[0], "Option1_0"}, {Option1[1], "Option1_1"}, {Label4, "Label4"},
        {Combo2[0], "Combo2_0"}, {Label5, "Label5"}, {Combo2[1], "Combo2_1"}, {Label6, "Label6"}, {Combo3, "Combo3"},
        {Label3, "Label3"}, {Text2, "Text2"}, {Label7, "Label7"}, {Text4, "Text4"}, {Command2, "Command2"},
        {Label2, "Label2"}, {Text3, "Text3"}, {Command5, "Command5"}, {Shape1, "Shape1"}, {Frame6, "Frame6"},
        {Option2[0], "Option2_0"}, {Option2[1], "Option2_1"}, {Option2[2], "Option2_2"}, {Frame3, "Frame3"},
        {Option3[0], "Option3_0"}, {Option3[1], "Option3_1"}, {Check1, "Check1"}, {Check6, "Check6"},
        {Frame1, "Frame1"}, {Check2, "Check2"}, {Command6, "Command6"}, {Command1, "Command1"}, {Label1, "Label1"},
        {Text1, "Text1"}, {Command3, "Command3"}, {Command4, "Command4"}};
    for (const auto& [object, name] : names) object->setObjectName(QLatin1String(name));

    // Layout: the mode and the units on the left, the numbers and buttons on
    // the right, the file frame across the bottom.
    auto* mode = new QHBoxLayout(Frame2);
    mode->addWidget(Option1[0]);
    mode->addWidget(Option1[1]);
    auto* direction = new QVBoxLayout(Frame6);
    for (QRadioButton* o : Option2) direction->addWidget(o);
    auto* area = new QVBoxLayout(Frame3);
    area->addWidget(Option3[0]);
    area->addWidget(Option3[1]);
    auto* left = new QGridLayout;
    // Column 0 holds the captions and column 1 the lists; rows that need the full width span both.
    left->addWidget(Frame2, 0, 0, 1, 2);
    left->addWidget(Label4, 1, 0);
    left->addWidget(Combo2[0], 1, 1);
    left->addWidget(Label5, 2, 0);
    left->addWidget(Combo2[1], 2, 1);
    left->addWidget(Label6, 3, 0);
    left->addWidget(Combo3, 3, 1);
    auto* frames = new QHBoxLayout;
    frames->addWidget(Frame6);
    frames->addWidget(Frame3);
    left->addLayout(frames, 4, 0, 1, 2);
    left->addWidget(Check1, 5, 0, 1, 2);
    left->addWidget(Check6, 6, 0, 1, 2);
    left->setColumnStretch(1, 1);
    auto* right = new QGridLayout;
    right->addWidget(Command3, 0, 1);
    right->addWidget(Command4, 1, 1);
    right->addWidget(Label3, 2, 0);
    right->addWidget(Text2, 3, 0);
    right->addWidget(Label7, 4, 0);
    right->addWidget(Text4, 5, 0);
    right->addWidget(Command2, 5, 1);
    right->addWidget(Label2, 6, 0);
    right->addWidget(Text3, 7, 0);
    right->addWidget(Command5, 7, 1);
    right->addWidget(Shape1, 8, 1);
    right->setRowStretch(9, 1);
    auto* file = new QGridLayout(Frame1);
    file->addWidget(Check2, 0, 0);
    file->addWidget(Command6, 0, 1);
    file->addWidget(Label1, 1, 0);
    file->addWidget(Command1, 1, 1);
    file->addWidget(Text1, 2, 0, 1, 2);
    file->setColumnStretch(0, 1);
    auto* top = new QHBoxLayout;
    top->addLayout(left, 1);
    top->addLayout(right);
    auto* all = new QVBoxLayout(this);
    all->addLayout(top);
    all->addWidget(Frame1);
    // The dialog keeps the size its controls need: when the file frame is
    // hidden again ("Within a network"), the room it held goes with it
    // instead of stretching the mode frame into blank.
    all->setSizeConstraint(QLayout::SetFixedSize);

    // Handlers first: filling the controls runs them, as typing would.
    for (QRadioButton* o : Option1)
        connect(o, &QRadioButton::toggled, this, [this](bool on) {
            // A change of mode toggles both buttons, one off and one on. Acting on the "on" signal
            // alone runs showMode once.
            if (on) showMode();
        });
    // This also runs during the filling below, because the first item added to an empty list
    // becomes current. rebuildNetList therefore has to cope with lists that are only partly
    // filled.
    for (QComboBox* list : Combo2) connect(list, &QComboBox::currentIndexChanged, this, [this] { rebuildNetList(); });
    for (QRadioButton* o : Option3)
        connect(o, &QRadioButton::toggled, this, [this] { coverageState().PlotInSelection = Option3[1]->isChecked(); });
    connect(Check1, &QCheckBox::toggled, this, [this](bool on) {
        FramesChoice = on ? 1 : 0;
        Command5->setEnabled(on);
        Shape1->setVisible(on);
    });
    connect(Check2, &QCheckBox::toggled, this, [this](bool on) { ElevationChoice = on ? 1 : 0; });
    connect(Check6, &QCheckBox::toggled, this, [](bool on) { SetCoverageOption(CoverageOption::CompleteSound, on); });
    connect(Text1, &QLineEdit::textChanged, this, [this] { fileChanged(); });
    // Whole per cent; the minimum and the maximum bound each other.
    m_coverageBoxes = new RangeBoxPair(Text2, Text4, 0, 100);
    NumberBox::of(Text2)->takeWholeNumbers();
    NumberBox::of(Text4)->takeWholeNumbers();
    for (QLineEdit* box : {Text2, Text4})
        connect(box, &QLineEdit::textChanged, this, [this] {
            // A box that gives no number, for instance while it is being retyped, leaves the last
            // good value in place. Otherwise the value is rounded, 49.6 to 50.
            if (const std::optional<double> v = m_coverageBoxes->low()) MinCoverage = float(std::nearbyint(*v));
            if (const std::optional<double> v = m_coverageBoxes->high()) MaxCoverage = float(std::nearbyint(*v));
        });
    connect(Text3, &QLineEdit::textChanged, this, [this] {
        NumberBox::attach(Text3, kMinCoverageBlockSize_px, kMaxCoverageBlockSize_px)->takeWholeNumbers();
        // Written to the program settings as the text changes, so Cancel does not bring the old
        // size back.
        programSettings().coverage.CombSize_px =
            std::int16_t(std::nearbyint(ClampTextValue(kMinCoverageBlockSize_px, kMaxCoverageBlockSize_px, Text3)));
    });
    connect(Command1, &QPushButton::clicked, this, [this] { browse(); });
    connect(Command2, &QPushButton::clicked, this, [this] { chooseScaleColours(); });
    connect(Command5, &QPushButton::clicked, this, [this] {
        // An invalid colour means that none was chosen, and the present one stays.
        const QColor c = ChooseColorDialog(this, colourOf(m_frameColour));
        if (c.isValid()) setFrameColour(c.red() | (c.green() << 8) | (c.blue() << 16));
    });
    connect(Command6, &QPushButton::clicked, this, [this] { drawRoute(); });
    connect(Command3, &QPushButton::clicked, this, [this] { draw(); });
    connect(Command4, &QPushButton::clicked, this, [this] { reject(); });

    // Loading, step 1: captions.
    TranslateForm(this);

    // Step 2: the units.
    const network::NetworkState& nw = network::state();
    // Every unit is listed, whether enabled or not, so that list position plus 1 is the unit
    // number. Leaving one out would shift all units after it; rebuildNetList does the filtering
    // instead.
    for (int u = 1; u <= nw.units.count(); ++u)
        for (QComboBox* list : Combo2) list->addItem(nw.units[u].name.trimmed());

    // Step 3: the settings.
    RouteFilePath = ReadSetting(kRouteKey, kRouteDefault);
    // Percentages; a hand-edited one beyond 0 to 100 is the default.
    MinCoverage = float(ReadSettingDouble(kMinKey, kMinDefault_pct, 0, 100));
    MaxCoverage = float(ReadSettingDouble(kMaxKey, kMaxDefault_pct, 0, 100));
    ElevationChoice = ReadSettingInt(kElevationKey, 0) != 0 ? 1 : 0;
    FramesChoice = ReadSettingInt(kFramesKey, 0) != 0 ? 1 : 0;
    // Reduced to 0 or 1 because it is used as an index into Option1 below; a stored 5 counts as 1.
    WaypointChoice = ReadSettingInt(kWaypointsKey, 0) != 0 ? 1 : 0;
    CoverageState& cs = coverageState();
    // The limits 0 to 2 keep the value a valid index into Option2.
    cs.CoverageDirection = std::int16_t(ReadSettingInt(kDirectionKey, kDirectionDefault, 0, 2));

    // Step 4: the mode and the direction.
    Option1[std::size_t(WaypointChoice)]->setChecked(true);
    showMode();
    Option2[std::size_t(cs.CoverageDirection)]->setChecked(true);

    // Step 5: the tick boxes.
    Check1->setChecked(FramesChoice == 1);
    Check2->setChecked(ElevationChoice == 1);

    // Step 6: the link pair's units.
    const radiolink::LinkPair& pair = radiolink::state().linkPair;
    // Units count from 1 and list positions from 0, so unit 5 is position 4. A unit of 0 would
    // give -1 and is raised to 0, the first unit.
    const int positions[2] = {MaxVar(0, pair.CentreUnit - 1), MaxVar(0, pair.MobileUnit - 1)};
    // A unit beyond the end of the list selects nothing, which rebuildNetList then reads as choice
    // 0.
    for (int k = 0; k < 2; ++k)
        Combo2[std::size_t(k)]->setCurrentIndex(positions[k] < Combo2[std::size_t(k)]->count() ? positions[k] : -1);
    // Called directly because setCurrentIndex sends no signal when the position stays the same,
    // and the net list must reflect both units in any case.
    rebuildNetList();

    // Step 7: the selection of the current picture.
    const frmPic* picture = pictures::state().CurrentPicture.data();
    // The selection rectangle decides the default: when one is shown, the search is limited to it
    // unless the user picks the whole picture.
    if (picture && picture->Shape2.Visible()) {
        Option3[1]->setEnabled(true);
        Option3[1]->setChecked(true);
    }
    // Stored outright, since Option3 sends no signal when nothing changed, and a true left from an
    // earlier dialog would otherwise survive.
    cs.PlotInSelection = Option3[1]->isChecked();

    // Step 8: the boxes, through their change handlers.
    SetTextSelectAll(RouteFilePath, Text1);
    m_coverageBoxes->show(QString::number(double(MinCoverage)), QString::number(double(MaxCoverage)));
    // Read back so that the variables match what the boxes hold; a box without a number keeps the
    // loaded value.
    MinCoverage = float(m_coverageBoxes->low().value_or(MinCoverage));
    MaxCoverage = float(m_coverageBoxes->high().value_or(MaxCoverage));
    SetTextSelectAll(QString::number(CoverageBlockSize_px()), Text3);

    // Steps 9 and 10: the frame colour and the end sound.
    setFrameColour(nw.coverage.ColorArea);
    Check6->setChecked(HasCoverageOption(CoverageOption::CompleteSound));
}

// Keeps the number for draw and paints the sample. The sample shows the palette's Window colour
// because its background is filled automatically.
void frmBestSites::setFrameColour(std::int32_t colour) {
    m_frameColour = colour;
    QPalette p = Shape1->palette();
    p.setColor(QPalette::Window, colourOf(colour));
    Shape1->setPalette(p);
}

// Hides the mobile unit and the file frame in network mode. The net list has to be rebuilt as
// well, because the two modes accept different nets.
void frmBestSites::showMode() {
    const bool waypoints = Option1[1]->isChecked();
    Combo2[1]->setVisible(waypoints);
    Label5->setVisible(waypoints);
    Frame1->setVisible(waypoints);
    rebuildNetList();
}

// Refills Combo3 and NetChoiceList together, so that entry i of one belongs to entry i of the
// other; draw and missingChoice rely on that. It also refreshes CentreChoice and MobileChoice,
// where 0 means nothing is selected.
void frmBestSites::rebuildNetList() {
    const network::NetworkState& nw = network::state();
    NetChoiceList.clear();
    Combo3->clear();
    CentreChoice = Combo2[0]->currentIndex() + 1;
    MobileChoice = Combo2[1]->currentIndex() + 1;
    // Without a centre both lists stay empty, and missingChoice reports the centre before it looks
    // at the net.
    if (CentreChoice <= 0) return;
    const bool network = Option1[0]->isChecked();
    int remembered = 0;
    for (int j = 1; j <= nw.nets.count(); ++j) {
        if (!enabledMember(j, CentreChoice)) continue;
        // With waypoints the net must hold both units, and they must differ. Within a network the
        // centre's membership is enough.
        if (!network && (MobileChoice <= 0 || MobileChoice == CentreChoice || !enabledMember(j, MobileChoice))) continue;
        // Taken before the push, the size is the position this net is about to get. If nets 2 and
        // 5 qualify and the link pair uses 5, remembered becomes 1; if the pair's net does not
        // qualify, it stays 0 and the first entry is chosen.
        if (j == radiolink::state().linkPair.Net) remembered = int(NetChoiceList.size());
        Combo3->addItem(nw.nets[j].name.trimmed());
        NetChoiceList.push_back(j);
    }
    // The placeholder gets an entry of its own, net 0, to keep the two lists the same length.
    // missingChoice refuses that 0.
    if (NetChoiceList.empty()) {
        Combo3->addItem(QStringLiteral("No net"));
        NetChoiceList.push_back(0);
    }
    Combo3->setCurrentIndex(remembered);
}

// Enables what the file type can offer: route drawing for plt and dat, file elevations for plt and
// txt. Another type, such as a half-typed name, leaves both controls as they were. Disabling
// Check2 does not untick it.
void frmBestSites::fileChanged() {
    const QString type = WaypointFileType(Text1->text());
    if (type == QLatin1String("plt")) {
        Command6->setEnabled(true);
        Check2->setEnabled(true);
    } else if (type == QLatin1String("dat")) {
        Command6->setEnabled(true);
        Check2->setEnabled(false);
    } else if (type == QLatin1String("txt")) {
        Command6->setEnabled(false);
        Check2->setEnabled(true);
    }
}

void frmBestSites::browse() {
    QString start = Text1->text().trimmed();
    // When the file in the box does not exist, the dialog starts in the project's directory with
    // the same file name.
    if (!QFileInfo::exists(start)) start = DirectoryOf(network::state().ProjectFile) + FileNameOf(start);
    const QString path =
        ShowOpenFileDialog(this, start, QStringLiteral("File with waypoints (PLT DAT TXT)"),
                           QStringLiteral("*.plt;*.dat;*.txt"), QStringLiteral("Load route"), QStringLiteral("plt"));
    // An empty path leaves the box alone. Otherwise the new text runs fileChanged through the
    // box's signal.
    if (!path.isEmpty()) SetTextSelectAll(path, Text1);
}

void frmBestSites::chooseScaleColours() {
    // The legend steps for the present coverage range are put into the shared colour scales before
    // the colour window opens, so that it works on the scale this search uses. They stay there
    // after it closes, whatever its answer.
    const std::array<float, 11> t = BestSiteLegendThresholds(MinCoverage, MaxCoverage);
    pictures::ColorScales& scales = pictures::colorScales();
    for (std::size_t i = 0; i < t.size(); ++i) scales.SignalThresholds[i] = t[i];
    pictures::state().ColorScaleKind = pictures::ScaleKind::CoveragePercent;
    frmColors colours(this);
    colours.exec();
}

// Tests in the order centre, mobile, net, so the message names the first thing to mend and a
// missing unit is not reported as a missing net. The waypoint file is not looked at here.
QString frmBestSites::missingChoice() const {
    const bool network = Option1[0]->isChecked();
    if (CentreChoice < 1) return QStringLiteral("Choose a centre unit.");
    if (!network && MobileChoice < 1) return QStringLiteral("Choose a mobile unit to stand in for the waypoints.");
    if (!network && MobileChoice == CentreChoice)
        return QStringLiteral("The mobile unit must be another unit than the centre unit.");
    const int entry = Combo3->currentIndex();
    // The current index is -1 while Combo3 is empty; that becomes net 0 and so counts as missing.
    const int net = entry >= 0 && entry < int(NetChoiceList.size()) ? NetChoiceList[std::size_t(entry)] : 0;
    if (net < 1)
        return network ? QStringLiteral("The centre unit is not an enabled member of any net.")
                       : QStringLiteral("No net has both the centre and the mobile unit as enabled members.");
    return {};
}

// Stores the choices, checks them, fills the link pair, closes the dialog and runs the search, in
// that order. A failed check returns before accept, so the dialog stays open for a correction.
void frmBestSites::draw() {
    RouteFilePath = Text1->text().trimmed();
    const bool network = Option1[0]->isChecked();
    // In network mode the search gets the word "net" in place of a file path. RouteFilePath still
    // holds the box's text, so the remembered route is not lost.
    const QString source = network ? QStringLiteral("net") : RouteFilePath;
    WaypointChoice = network ? 0 : 1;
    CoverageState& cs = coverageState();
    for (int i = 0; i < 3; ++i)
        if (Option2[std::size_t(i)]->isChecked()) cs.CoverageDirection = std::int16_t(i);

    // The settings are kept even when the choice turns out incomplete.
    WriteSetting(kRouteKey, RouteFilePath);
    // The limits are saved as they stand here, before the maximum is raised to the minimum further
    // down.
    WriteSetting(kMinKey, settingText(MinCoverage));
    WriteSetting(kMaxKey, settingText(MaxCoverage));
    WriteSettingInt(kElevationKey, ElevationChoice);
    WriteSettingInt(kFramesKey, FramesChoice);
    WriteSettingInt(kWaypointsKey, WaypointChoice);
    WriteSettingInt(kDirectionKey, cs.CoverageDirection);
    network::state().coverage.ColorArea = m_frameColour;

    // An incomplete choice says what is missing and changes no link pair.
    const QString missing = missingChoice();
    if (!missing.isEmpty()) {
        ShowMessage(missing, MsgStyle::Exclamation);
        return;
    }
    radiolink::LinkPair& pair = radiolink::state().linkPair;
    pair.CentreUnit = std::int16_t(CentreChoice);
    pair.MobileUnit = std::int16_t(MobileChoice);
    // Safe to index, because missingChoice has already refused an index outside NetChoiceList.
    pair.Net = std::int16_t(NetChoiceList[std::size_t(Combo3->currentIndex())]);
    // Keeps the range from being reversed: a minimum of 80 with a maximum of 60 is searched as 80
    // to 80.
    MaxCoverage = MaxVar(MinCoverage, MaxCoverage);
    // Hides the dialog before the search starts. The search still runs inside the button's
    // handler, so exec() returns to the opener only when it has finished.
    accept();
    if (runSearch) runSearch(source, MinCoverage, MaxCoverage, FramesChoice == 1, ElevationChoice == 1);
}

// Closes with a result that differs from QDialog's 0 for rejected and 1 for accepted. No settings
// or link pair are written on this way out.
void frmBestSites::drawRoute() { done(DrawRouteResult); }

// Does nothing when there is no current picture. Past that test, BeginTask and EndTask have to
// stay paired around the drawing and the keep question.
void DrawWaypointRoute(const QString& path) {
    frmPic* window = pictures::state().CurrentPicture.data();
    if (!window) return;
    BeginTask(Task::Draw2DMap);
    pictures::DrawObjectFiles(window, path, false);
    pictures::KeepPictureChange(window->Picture1, QStringLiteral("route"));
    EndTask();
}

int RunBestSitesDialog(frmBestSites& dialog) {
    // The same dialog object is shown again after each drawing, so the user's entries survive. The
    // path is read from the box every time, since it may have been edited in between.
    int result = 0;
    // The route is drawn while the dialog is closed; it then comes back
    // modal, so that no other command runs beside it.
    while ((result = dialog.exec()) == frmBestSites::DrawRouteResult) DrawWaypointRoute(dialog.Text1->text().trimmed());
    return result;
}

void OpenBestSites(QWidget* owner) {
    frmPic* window = pictures::AsPictureWindow(pictures::MainActiveChild());
    // Other picture types, or no picture window at all, end the command without a message.
    if (!window || (window->Pictype != PicType::NorthUpMap && window->Pictype != PicType::Calibrated)) return;
    // Has to come before the dialog is built: its constructor reads the selection of
    // CurrentPicture, and DrawWaypointRoute later draws on it.
    pictures::state().CurrentPicture = window;
    frmBestSites dialog(owner);
    RunBestSitesDialog(dialog);
}

} // namespace coverage
