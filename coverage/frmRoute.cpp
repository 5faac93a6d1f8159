// The route window: its controls, the options view and its handlers, and
// closing. The job, the drawing and the result view are in
// frmRouteResults.cpp.
#include "coverage/frmRoute.h"

#include "antenna/AntennaAiming.h"
#include "antenna/AntennaCombo.h"
#include "antenna/frmAntenna.h"
#include "core/CommonDialogs.h"
#include "core/FormTranslation.h"
#include "core/KeepPlaceWhenHidden.h"
#include "core/Language.h"
#include "core/NumberText.h"
#include "core/PathText.h"
#include "core/Settings.h"
#include "core/ShownNumber.h"
#include "core/TaskControl.h"
#include "core/CommandsWait.h"
#include "core/TextBoxHelpers.h"
#include "coverage/CoverageOptions.h"
#include "coverage/CoverageState.h"
#include "coverage/RouteCoverage.h"
#include "coverage/ViewPatternButtons.h"
#include "link/LinkLineOnMaps.h"
#include "link/LinkState.h"
#include "network/NetworkModel.h"
#include "pictures/KeepPicture.h"
#include "pictures/MapOverlays.h"
#include "pictures/NeighbourLinks.h"
#include "pictures/PictureBox.h"
#include "pictures/PictureState.h"
#include "pictures/PictureWindows.h"
#include "pictures/VirtualKeys.h"
#include "pictures/frmPic.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <optional>

namespace coverage {

namespace {

// Builds the route coverage dialog, restores its last choices and turns each control change into
// shared state. The constructor creates controls, then menus, then loads settings, and fits the
// window last because its size depends on the finished captions. A change of unit rebuilds the net
// list, which reloads the antenna file and angles from coverageState() and network::state(). Draw
// and Save data both end in ProcessJob(). The m_state and m_loading flags silence handlers during
// closing and loading, and closeEvent() saves the settings and holds the window open while a job
// runs.
constexpr int kWindowWidth = 640;
constexpr int kWindowHeight = 470;
// Kept in lower case because the comparisons lower the file name first. This entry means no
// direction, so the azimuth and elevation boxes are hidden for it.
constexpr const char* kIsotropic = "omni.ant";
constexpr const char* kNoCommonNetwork = "No common network";

// Settings of the window and their defaults.
constexpr int kCovDirDefault = 2;
constexpr int kCovAntDrawDefault = 0;
constexpr int kCovIndexDefault = 0;
constexpr double kRouteStepDefault_m = 100;
// These limits apply both to the stored step in load() and to each edit of the step box.
constexpr float kRouteStepMin_m = 1;
constexpr float kRouteStepMax_m = 10000;

QString FloatText(double v) { return QString::number(v, 'g', 7); }

} // namespace

frmRoute::frmRoute(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmRoute"));
    setWindowTitle(QStringLiteral("Route radio coverage"));
    // A fixed single border without minimise and maximise buttons.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    // buildMenus() needs the layout made here, and load() fills controls from both. The signals
    // are already connected when load() runs, which is why it has to guard its handlers.
    buildControls();
    buildMenus();
    load();
    fitToContents();
}

// The window keeps its designed size unless its options or the read-out
// strip need more at the user's font; then it grows with its arrangement
// kept, rather than squeezing boxes and captions.
void frmRoute::fitToContents() {
    // The menu bar belongs to the layout, so it counts in this hint. The result widgets are
    // outside the layout and do not.
    const QSize options = sizeHint();
    const int readout = ReadoutWidthNeeded();
    // Each side takes the largest need. With options of 700 by 450 and a read-out of 600, the
    // window becomes 700 by 470.
    setFixedSize(std::max({kWindowWidth, options.width(), readout}), std::max(kWindowHeight, options.height()));
}

// The cursor line is no widget: the window owns it.
frmRoute::~frmRoute() { delete Line1; }

void frmRoute::buildControls() {
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(4, 4, 4, 4);
    Frame1 = new QGroupBox(QStringLiteral("Options"), this);
    outer->addWidget(Frame1);
    auto* grid = new QGridLayout(Frame1);

    // Units and net.
    auto* units = new QGroupBox(Frame1);
    auto* ul = new QGridLayout(units);
    ul->addWidget(new QLabel(QStringLiteral("Centre unit"), units), 0, 0);
    ul->addWidget(new QLabel(QStringLiteral("Mobile unit"), units), 0, 1);
    // Index 0 is the centre unit and index 1 the mobile unit, in the same order as the captions
    // above them. The handlers rely on this.
    for (int k = 0; k < 2; ++k) {
        Combo2[std::size_t(k)] = new QComboBox(units);
        ul->addWidget(Combo2[std::size_t(k)], 1, k);
    }
    ul->addWidget(new QLabel(QStringLiteral("Network"), units), 2, 0);
    Combo3 = new QComboBox(units);
    ul->addWidget(Combo3, 3, 0, 1, 2);
    grid->addWidget(units, 0, 0);

    auto* direction = new QGroupBox(QStringLiteral("Link Direction"), Frame1);
    auto* dl = new QVBoxLayout(direction);
    // The position in this array is the stored CoverageDirection value, 0 to 2. Reordering the
    // captions would change the meaning of saved settings.
    const char* directions[] = {"Centre Tx - Mobile Rx", "Centre Rx - Mobile Tx", "Worst case"};
    for (int k = 0; k < 3; ++k) {
        Option2[std::size_t(k)] = new QRadioButton(QString::fromLatin1(directions[k]), direction);
        dl->addWidget(Option2[std::size_t(k)]);
    }
    grid->addWidget(direction, 0, 1);

    // Antenna pattern.
    auto* antenna = new QGroupBox(QStringLiteral("Antenna pattern"), Frame1);
    auto* al = new QGridLayout(antenna);
    Check8 = new QCheckBox(QStringLiteral("Use network antenna settings"), antenna);
    al->addWidget(Check8, 0, 0, 1, 3);
    al->addWidget(new QLabel(QStringLiteral("Filename"), antenna), 1, 0);
    Combo1 = new QComboBox(antenna);
    al->addWidget(Combo1, 2, 0);
    LabelAzimuth = new QLabel(QStringLiteral("Azimuth"), antenna);
    al->addWidget(LabelAzimuth, 1, 1);
    Text4 = new QLineEdit(antenna);
    al->addWidget(Text4, 2, 1);
    LabelElevation = new QLabel(QStringLiteral("Elevation angle"), antenna);
    al->addWidget(LabelElevation, 1, 2);
    Text3 = new QLineEdit(antenna);
    BindNumberBox(Text4, 0, 360);   // azimuth, read when the pattern is shown or drawn
    BindNumberBox(Text3, -90, 90);   // elevation angle
    al->addWidget(Text3, 2, 2);
    Command5 = new QPushButton(QStringLiteral("View pattern"), antenna);
    al->addWidget(Command5, 3, 0);
    Check4 = new QCheckBox(QStringLiteral("Draw pattern"), antenna);
    // patternChosen() and RouteLoadAntennaSettings() hide these four together whenever "omni.ant"
    // is selected.
    KeepPlaceWhenHidden({Text4, Text3, LabelAzimuth, LabelElevation});
    al->addWidget(Check4, 3, 1);
    grid->addWidget(antenna, 1, 0, 1, 2);

    // Route.
    auto* route = new QGroupBox(QStringLiteral("Route"), Frame1);
    auto* rl = new QGridLayout(route);
    rl->addWidget(new QLabel(QStringLiteral("Route file"), route), 0, 0);
    Text1 = new QLineEdit(route);
    MarkTextBox(Text1);
    rl->addWidget(Text1, 1, 0, 1, 2);
    Command2 = new QPushButton(QStringLiteral("Browse..."), route);
    rl->addWidget(Command2, 1, 2);
    rl->addWidget(new QLabel(QStringLiteral("Maximum step (m)"), route), 2, 0);
    Text2 = new QLineEdit(route);
    rl->addWidget(Text2, 3, 0);
    Check1 = new QCheckBox(QStringLiteral("Use elevation in file"), route);
    rl->addWidget(Check1, 3, 1);
    grid->addWidget(route, 2, 0, 1, 2);

    auto* display = new QGroupBox(Frame1);
    auto* bl = new QHBoxLayout(display);
    Check2 = new QCheckBox(QStringLiteral("Black outline"), display);
    Check3 = new QCheckBox(QStringLiteral("Show waypoints"), display);
    Check5 = new QCheckBox(QStringLiteral("Show elevation"), display);
    Check6 = new QCheckBox(QStringLiteral("Complete.wav"), display);
    for (QCheckBox* b : {Check2, Check3, Check5, Check6}) bl->addWidget(b);
    grid->addWidget(display, 3, 0, 1, 2);

    auto* buttons = new QHBoxLayout;
    Command1 = new QPushButton(QStringLiteral("Draw"), Frame1);
    Command1->setDefault(true);
    Command3 = new QPushButton(QStringLiteral("Cancel"), Frame1);
    buttons->addStretch();
    buttons->addWidget(Command1);
    buttons->addWidget(Command3);
    grid->addLayout(buttons, 4, 0, 1, 2);

    // Result view, placed by the job.
    Picture2 = new PictureBox(this);
    // ChartFrame acts as a viewport: Picture1 is its child, may be wider than it, and is clipped
    // to it. Scrolling moves the child and leaves the frame where it is.
    ChartFrame = new QWidget(this);
    Picture1 = new PictureBox(ChartFrame);
    Line1 = new OverlayLine(Picture1);
    Line1->setBorderColor(Qt::red);
    Line1->setBorderStyle(Qt::DotLine);
    Picture1->addOverlay(Line1);
    HScroll1 = new QScrollBar(Qt::Horizontal, this);
    HScroll1->setPageStep(10);
    Picture3 = new PictureBox(this);
    // An explicit hide also sets the flag that resultsShown() reads, so a dialog closed without a
    // drawing does not count as showing results.
    for (QWidget* w : std::initializer_list<QWidget*>{Picture2, ChartFrame, HScroll1, Picture3}) w->hide();
    // Events for these three widgets pass through this window's event filter before the widgets
    // handle them.
    Picture1->installEventFilter(this);
    Picture2->installEventFilter(this);
    HScroll1->installEventFilter(this);

    connect(Combo2[0], &QComboBox::currentIndexChanged, this, &frmRoute::unitsChanged);
    connect(Combo2[1], &QComboBox::currentIndexChanged, this, &frmRoute::unitsChanged);
    // Only the antenna values depend on the net, so a new choice reloads those and leaves the list
    // itself alone.
    connect(Combo3, &QComboBox::currentIndexChanged, this, [this] {
        if (m_state != Closing) RouteLoadAntennaSettings();
    });
    connect(Combo1, &QComboBox::currentIndexChanged, this, &frmRoute::patternChosen);
    connect(Check8, &QCheckBox::toggled, this, &frmRoute::networkAntennaToggled);
    connect(Check6, &QCheckBox::toggled, this,
            [](bool on) { SetCoverageOption(CoverageOption::CompleteSound, on); });
    // The step follows the text at each edit and is held to 1 to 10000 m, so m_step_m stays in
    // range even while the box is half typed.
    connect(Text2, &QLineEdit::textChanged, this, [this] {
        if (m_state != Closing) m_step_m = float(ClampTextValue(kRouteStepMin_m, kRouteStepMax_m, Text2));
    });
    connect(Command2, &QPushButton::clicked, this, &frmRoute::browse);
    connect(Command5, &QPushButton::clicked, this, &frmRoute::viewPattern);
    // An empty path marks a plain drawing; saveData() passes the chosen file name to the same job.
    connect(Command1, &QPushButton::clicked, this, [this] { ProcessJob(QString()); });
    connect(Command3, &QPushButton::clicked, this, &QWidget::close);
    // The chart moves left as the bar moves right: at value 120 its x is -120, so chart column 120
    // stands at the left edge of the frame.
    connect(HScroll1, &QScrollBar::valueChanged, this, [this](int v) { Picture1->move(-v, 0); });
}

void frmRoute::buildMenus() {
    auto* bar = new QMenuBar(this);
    // Handing the bar to the layout reserves its height above the options. This needs the layout
    // that buildControls() installed.
    layout()->setMenuBar(bar);
    mnuEdit = bar->addMenu(QStringLiteral("&Edit"));
    mnuCopy = mnuEdit->addAction(QStringLiteral("&Copy"));
    mnuSave = mnuEdit->addAction(QStringLiteral("&Save data"));
    mnuEdit->addSeparator();
    mnuOptions = mnuEdit->addAction(QStringLiteral("&Options"));
    mnuSwap = bar->addAction(QStringLiteral("S&wap"));
    mnuLink = bar->addAction(QStringLiteral("&Radio Link"));
    mnuStop = bar->addAction(QStringLiteral("&Stop"));
    // These commands start disabled because there is no result or running job yet. Save data stays
    // enabled since it starts a job of its own.
    for (QAction* a : {mnuCopy, mnuSwap, mnuLink, mnuStop}) a->setEnabled(false);
    connect(mnuCopy, &QAction::triggered, this, &frmRoute::copyChart);
    connect(mnuSave, &QAction::triggered, this, &frmRoute::saveData);
    connect(mnuOptions, &QAction::triggered, this, &frmRoute::showOptions);
    connect(mnuSwap, &QAction::triggered, this, &frmRoute::swap);
    connect(mnuLink, &QAction::triggered, this, &frmRoute::radioLink);
    connect(mnuStop, &QAction::triggered, this, &frmRoute::stop);
}

// ------------------------------------------------------------------ load

void frmRoute::load() {
    TranslateForm(this);
    m_state = Idle;
    // Adding the first entry to an empty combo box changes its index and fires its signal. Without
    // this flag the handlers would run on half-filled lists and overwrite the remembered pattern
    // file.
    m_loading = true;
    const QString degrees = QStringLiteral(" (") + DegreeSign() + QStringLiteral(")");
    // The unit is appended after TranslateForm(), so the translation sees the plain caption.
    LabelAzimuth->setText(LabelAzimuth->text() + degrees);
    LabelElevation->setText(LabelElevation->text() + degrees);

    CoverageState& cs = coverageState();
    network::NetworkState& net = network::state();
    // The range 0 to 2 is needed below, where the value indexes Option2 directly.
    cs.CoverageDirection = std::int16_t(ReadSettingInt(QStringLiteral("CovDir"), kCovDirDefault, 0, 2));
    cs.CoverageAntennaDraw = std::int16_t(ReadSettingInt(QStringLiteral("CovAntDraw"), kCovAntDrawDefault, 0, 1));
    cs.CoverageAntennaIndex = std::int16_t(ReadSettingInt(QStringLiteral("CovIndex"), kCovIndexDefault, 0, 32767));
    m_routeFile = ReadSetting(QStringLiteral("RouteFile"), QString());
    bool ok = false;
    double step = ReadSetting(QStringLiteral("RouteStep"), FloatText(kRouteStepDefault_m)).toDouble(&ok);
    // Text that is not a number, and values such as infinity or NaN, fall back to 100 m. The clamp
    // alone would let a NaN through.
    if (!ok || !std::isfinite(step)) step = kRouteStepDefault_m;
    m_step_m = float(std::clamp(step, double(kRouteStepMin_m), double(kRouteStepMax_m)));

    // Units are added in order from 1 without gaps, so list position plus 1 is the unit number.
    // Every handler that reads these lists depends on that.
    for (QComboBox* list : Combo2)
        for (int u = 1; u <= net.units.count(); ++u) list->addItem(net.units[u].name.trimmed());

    Option2[std::size_t(cs.CoverageDirection)]->setChecked(true);
    Check4->setChecked(cs.CoverageAntennaDraw != 0);
    Check1->setChecked(ReadSettingInt(QStringLiteral("RouteHeight"), 0) != 0);
    Check2->setChecked(ReadSettingInt(QStringLiteral("RouteOutLine"), 1) != 0);
    Check3->setChecked(ReadSettingInt(QStringLiteral("RouteWaypoints"), 0) != 0);
    Check5->setChecked(ReadSettingInt(QStringLiteral("RouteElevation"), 0) != 0);

    // The pattern list; the first entry naming the remembered file ends
    // selected. A name not in the list leaves "omni.ant".
    const QString remembered = cs.antennaView.file.toLower();
    FillAntennaCombo(Combo1);
    m_loading = false;
    Combo1->setCurrentIndex(0);
    // Called directly because setCurrentIndex(0) sends no signal when entry 0 is already current.
    patternChosen();
    if (!remembered.isEmpty()) {
        // Walking down from the end means the lowest matching index is set last and stays. Each
        // match also runs patternChosen() through the signal, which stores the file and shows or
        // hides the angle boxes.
        for (int i = Combo1->count() - 1; i >= 0; --i)
            if (Combo1->itemText(i).toLower() == remembered) Combo1->setCurrentIndex(i);
        // Angles have no meaning for this pattern, so both are reset before the boxes are filled
        // from them.
        if (remembered == QLatin1String(kIsotropic)) {
            net.coverage.AntennaAzimuth = 0;
            cs.antennaView.elevation_deg = 0;
        }
    }
    SetTextSelectAll(FloatText(net.coverage.AntennaAzimuth), Text4);
    SetTextSelectAll(FloatText(cs.antennaView.elevation_deg), Text3);

    const radiolink::LinkPair pair = radiolink::state().linkPair;
    {
        // Both lists are set silently, so the net list is built once, by the call below, and not
        // from a mix of a new centre and an old mobile unit.
        const QSignalBlocker a(Combo2[0]), b(Combo2[1]);
        // Unit numbers start at 1 and list positions at 0. With five units, a stored unit 7 gives
        // min(6, 4) = 4, the last entry; a stored 0 gives the first; an empty list gives -1, no
        // selection.
        Combo2[0]->setCurrentIndex(std::min(std::max(0, pair.CentreUnit - 1), Combo2[0]->count() - 1));
        Combo2[1]->setCurrentIndex(std::min(std::max(0, pair.MobileUnit - 1), Combo2[1]->count() - 1));
    }
    unitsChanged();

    Text1->setText(m_routeFile);
    Text2->setText(ShownNumberText(FloatText(m_step_m)));   // the language's decimal mark, as typed

    // The box starts unchecked, so checking it fires the handler. When the option is off no signal
    // comes, and the handler is called by hand to enable the antenna fields.
    if (HasCoverageOption(CoverageOption::NetworkAntennas)) Check8->setChecked(true);
    else networkAntennaToggled();
    Check6->setChecked(HasCoverageOption(CoverageOption::CompleteSound));
}

// -------------------------------------------------------------- handlers

void frmRoute::unitsChanged() {
    if (m_state == Closing || m_loading) return;
    const network::NetworkState& net = network::state();
    // One slot more than there are nets, all zero, where 0 means no net. If the units share nets 1
    // and 3 of three, the map becomes 1, 3, 0, 0.
    m_netMap.assign(std::size_t(std::max(0, net.nets.count())) + 1, 0);
    // Clearing and refilling would otherwise reload the antenna settings at each step; the one
    // reload needed is made at the end.
    const QSignalBlocker block(Combo3);
    Combo3->clear();
    const int centre = Combo2[0]->currentIndex() + 1;
    const int mobile = Combo2[1]->currentIndex() + 1;
    // With a missing unit, or the same unit on both sides, the net list stays empty and the
    // antenna values are left as they are.
    if (centre < 1 || mobile < 1 || centre == mobile || !net.units.contains(centre) || !net.units.contains(mobile))
        return;
    int remembered = 0;
    // A disabled unit has no usable net, so either one being disabled leads to the "No common
    // network" entry.
    const bool enabled =
        (net.units[centre].flags & network::kUnitEnabled) && (net.units[mobile].flags & network::kUnitEnabled);
    if (enabled) {
        for (int k = 1; k <= net.nets.count(); ++k) {
            const std::uint8_t* a = net.membership.at(k, centre);
            const std::uint8_t* b = net.membership.at(k, mobile);
            if (!a || !b || !(*a & network::kMemberBit) || !(*b & network::kMemberBit)) continue;
            // The count before adding is the position this net is about to get, and the map entry
            // below uses the same position.
            if (k == radiolink::state().linkPair.Net) remembered = Combo3->count();
            m_netMap[std::size_t(Combo3->count())] = std::int16_t(k);
            Combo3->addItem(net.nets[k].name.text());
        }
    }
    // This entry sits at position 0, where the map still holds 0, so RouteLoadAntennaSettings()
    // sees no net and returns.
    if (Combo3->count() == 0) Combo3->addItem(QString::fromLatin1(kNoCommonNetwork));
    Combo3->setCurrentIndex(remembered);
    RouteLoadAntennaSettings();
}

// Brings the antenna controls in line with the shared state. With network settings on, it first
// takes file, gain and angles from the centre unit's entry in the chosen net; with them off, it
// only shows the values already held.
void frmRoute::RouteLoadAntennaSettings() {
    if (m_state == Closing || m_loading) return;
    const int centre = Combo2[0]->currentIndex() + 1;
    const int position = Combo3->currentIndex();
    // A position of -1, from an empty list, becomes net 0 and ends the method on the next line.
    const int net = position >= 0 && position < int(m_netMap.size()) ? m_netMap[std::size_t(position)] : 0;
    if (centre <= 0 || net <= 0) return;
    network::NetworkState& state = network::state();
    CoverageState& cs = coverageState();
    if (Check8->isChecked()) {
        const std::int16_t* system = state.systemNumber.at(net, centre);
        // A net member without a known system keeps the previous file and gain; the angles are
        // still updated below.
        if (system && state.systems.contains(*system)) {
            cs.antennaView.file = state.systemExtras[*system].antennaType;
            radiolink::state().linkSummary.AntennaGainForward = state.systems[*system].antennaGain_dBi;
        }
        const std::int16_t* code = state.antennaAzimuth.at(net, centre);
        const std::int16_t* elevation = state.antennaElevation.at(net, centre);
        // One field holds two kinds of value. From kAimedAtUnit upwards it names the unit aimed
        // at, as the offset from that constant; below it, it is a fixed azimuth in tenths of a
        // degree.
        if (code && *code > network::kAimedAtUnit - 1) {
            const int target = *code - network::kAimedAtUnit;
            double ab = 0, ba = 0;
            GetUnitBearings(std::int16_t(centre), std::int16_t(target), ab, ba);
            // Rounded to a tenth of a degree, the resolution of the fixed azimuths: 123.456
            // becomes 1234.56, then 1235, then 123.5.
            state.coverage.AntennaAzimuth = float(std::nearbyint(ab * 10) / 10);
            cs.antennaView.elevation_deg =
                float(GetUnitElevationAngle(std::int16_t(net), std::int16_t(centre), std::int16_t(target)));
        } else {
            // Tenths become degrees, so 1234 gives 123.4. A missing entry counts as 0.
            state.coverage.AntennaAzimuth = code ? float(*code) / 10 : 0;
            cs.antennaView.elevation_deg = elevation ? float(*elevation) / 10 : 0;
        }
    }
    SetTextSelectAll(FloatText(state.coverage.AntennaAzimuth), Text4);
    SetTextSelectAll(FloatText(cs.antennaView.elevation_deg), Text3);
    // The list shows the file; one that is not in it leaves "omni.ant"
    // selected, the boxes hidden and their values kept.
    const QString file = cs.antennaView.file.trimmed();
    const QString lower = file.toLower();
    int found = 0;
    if (!lower.isEmpty() && lower != QLatin1String(kIsotropic))
        for (int i = Combo1->count() - 1; i >= 0; --i)
            if (Combo1->itemText(i).toLower() == lower) found = i;
    // Blocked so that patternChosen() does not run. It would replace a file that is not in the
    // list with "omni.ant" in the shared state. The visibility it normally sets is therefore set
    // here.
    const QSignalBlocker block(Combo1);
    Combo1->setCurrentIndex(found);
    const bool directional = found > 0;
    for (QWidget* w : std::initializer_list<QWidget*>{Text4, Text3, LabelAzimuth, LabelElevation})
        w->setVisible(directional);
}

// Takes the list's entry as the shared pattern file, in lower case so that later comparisons need
// no care about case.
void frmRoute::patternChosen() {
    if (m_state == Closing || m_loading) return;
    const QString file = Combo1->currentText().toLower();
    coverageState().antennaView.file = file;
    const bool directional = file != QLatin1String(kIsotropic);
    for (QWidget* w : std::initializer_list<QWidget*>{Text4, Text3, LabelAzimuth, LabelElevation})
        w->setVisible(directional);
}

// While network settings are on, the fields are locked because their values come from the net.
// Switching off unlocks them and leaves the last network values in place as a starting point.
void frmRoute::networkAntennaToggled() {
    const bool on = Check8->isChecked();
    Combo1->setEnabled(!on);
    Text4->setEnabled(!on);
    Text3->setEnabled(!on);
    SetCoverageOption(CoverageOption::NetworkAntennas, on);
    RouteLoadAntennaSettings();
}

void frmRoute::browse() {
    if (m_state == Closing) return;
    QString p = Text1->text().trimmed();
    // When the path does not exist, the dialog starts from the same file name in the project's
    // folder, which helps after a project has been moved.
    if (!QFileInfo::exists(p)) p = DirectoryOf(network::state().ProjectFile) + FileNameOf(p);
    const QString chosen = ShowOpenFileDialog(this, p, QStringLiteral("Route file (PLT) GPS log (TXT)"),
                                              QStringLiteral("*.plt;*.txt"), QStringLiteral("Load a route file"),
                                              QStringLiteral("PLT"));
    if (chosen.isEmpty()) return;
    // closeEvent() saves this member, so the choice is remembered even if nothing is drawn.
    // Cancelling the file dialog leaves both it and the box unchanged.
    m_routeFile = chosen;
    Text1->setText(chosen);
}

void frmRoute::viewPattern() {
    if (m_state == Closing) return;
    CoverageState& cs = coverageState();
    network::NetworkState& state = network::state();
    // The boxes are read only now, not while typing. A box without a number leaves the held angle
    // in force, and an azimuth of 400 is taken as 360.
    if (const std::optional<double> az = HeldBoxNumber(Text4))
        state.coverage.AntennaAzimuth = float(std::clamp(*az, 0.0, 360.0));
    if (const std::optional<double> el = HeldBoxNumber(Text3))
        cs.antennaView.elevation_deg = float(std::clamp(*el, -90.0, 90.0));
    cs.antennaView.file = Combo1->currentText().toLower();
    AntennaViewerRequest r;
    r.PatternFile = cs.antennaView.file;
    r.ViewMode = kFixedAntennaNoCursor;
    r.AntennaAzimuth = state.coverage.AntennaAzimuth;
    r.AntennaElevation = cs.antennaView.elevation_deg;
    // The gain comes from the link pair's net but from the centre unit chosen in this window,
    // whose number is the list position plus 1.
    r.AntennaGain = UnitSystemAntennaGain(radiolink::state().linkPair.Net, std::int16_t(Combo2[0]->currentIndex() + 1));
    ShowAntennaViewer(this, r);
}

void frmRoute::stop() { StopTask(); }

void frmRoute::saveData() {
    // Saving runs the whole job, so it is refused while another is running or the window is
    // closing.
    if (m_state != Idle) return;
    const QString path = ShowSaveFileDialog(this, QStringLiteral("Route.txt"), QStringLiteral("Route data (txt)"),
                                            QStringLiteral("*.txt"), QStringLiteral("Save route data"),
                                            QStringLiteral("TXT"));
    if (!path.isEmpty()) ProcessJob(path);
}

// Returns from the result view to the options. Hiding ChartFrame also makes resultsShown() false,
// so closing from here clears the overlays at once and offers no keep question.
void frmRoute::showOptions() {
    for (QAction* a : {mnuCopy, mnuSwap, mnuLink}) a->setEnabled(false);
    for (QWidget* w : std::initializer_list<QWidget*>{Picture2, ChartFrame, HScroll1, Picture3}) w->hide();
    Frame1->show();
}

// ----------------------------------------------------------------- closing

void frmRoute::reject() { close(); }

// The first request saves the settings, removes the link lines and closes if nothing is running.
// If a job is running it is asked to stop and the window stays, now in the Closing state; a later
// request takes the short branch at the top and does not save again.
void frmRoute::closeEvent(QCloseEvent* event) {
    if (m_state == Closing) {
        // A second request: the window goes, but never while the job is
        // still on the stack below this handler; it then goes when the job
        // has returned.
        if (m_jobRunning) {
            m_closeAfterJob = true;
            event->ignore();
            return;
        }
        event->accept();
        // done() ends the exec() loop of the caller. The inherited close handler is not called,
        // since it would go through reject() and so back into close().
        QDialog::done(QDialog::Rejected);
        return;
    }
    // Set before anything else so that handlers fired during the rest of the closing return
    // without touching the state being saved.
    m_state = Closing;
    CoverageState& cs = coverageState();
    WriteSetting(QStringLiteral("CovDir"), QString::number(cs.CoverageDirection));
    WriteSetting(QStringLiteral("CovAntDraw"), QString::number(cs.CoverageAntennaDraw));
    WriteSetting(QStringLiteral("CovIndex"), QString::number(cs.CoverageAntennaIndex));
    WriteSetting(QStringLiteral("RouteFile"), m_routeFile);
    WriteSetting(QStringLiteral("RouteStep"), FloatText(m_step_m));
    WriteSetting(QStringLiteral("RouteHeight"), QString::number(Check1->isChecked() ? 1 : 0));
    WriteSetting(QStringLiteral("Routeoutline"), QString::number(Check2->isChecked() ? 1 : 0));
    WriteSetting(QStringLiteral("RouteWaypoints"), QString::number(Check3->isChecked() ? 1 : 0));
    WriteSetting(QStringLiteral("RouteElevation"), QString::number(Check5->isChecked() ? 1 : 0));

    // Picture windows can be children inside another window and not top-level themselves, so both
    // levels are searched.
    for (QWidget* w : QApplication::topLevelWidgets()) {
        radiolink::HideLinkLine(w);
        for (frmPic* pic : w->findChildren<frmPic*>()) radiolink::HideLinkLine(pic);
    }
    LetWindowsCatchUp();

    if (CommandsWait() || m_jobRunning) {
        // The job stops at its next look at StopAsked; the window stays.
        StopTask();
        event->ignore();
        return;
    }
    // With a chart on display, the overlays are left on the map for OpenRouteCoverage() to ask
    // about. Otherwise there is nothing to keep and they go now.
    m_offersKeep = resultsShown();
    if (!m_offersKeep) {
        pictures::ClearMapOverlays();
        LetWindowsCatchUp();
    }
    event->accept();
    QDialog::done(QDialog::Rejected);
}

// isHidden() looks at the frame's own hide flag. isVisible() would also turn false once the dialog
// itself is hidden, whatever the frame's state.
bool frmRoute::resultsShown() const { return !ChartFrame->isHidden(); }

// ------------------------------------------------------------------- opener

bool ActiveMapPictureForRoute() {
    const frmPic* window = pictures::AsPictureWindow(pictures::MainActiveChild());
    // No active child, or one that is not a picture window, gives null and so false. Only the two
    // map types pass.
    return window && (window->Pictype == PicType::NorthUpMap || window->Pictype == PicType::Calibrated);
}

void OpenRouteCoverage(QWidget* owner) {
    if (!ActiveMapPictureForRoute()) return;
    frmPic* window = pictures::AsPictureWindow(pictures::MainActiveChild());
    pictures::state().CurrentPicture = window;
    // The modal dialog runs its own event loop, in which the picture may be destroyed. The guarded
    // pointer then turns null, and the keep question is skipped.
    const QPointer<frmPic> picture(window);
    bool offersKeep = false;
    {
        frmRoute dialog(owner);
        dialog.exec();
        // Read while the dialog still exists. The block then destroys the dialog before the keep
        // question appears.
        offersKeep = dialog.offersKeep();
    }
    // The keep question comes as after a task's drawing.
    std::optional<StoppableLoop> asking;
    // The optional lets the object outlive this if, so that it still exists during the question
    // below and ends with the function.
    if (offersKeep) asking.emplace();
    // A true answer from KeepPictureChange() is what removes the overlays; on false they stay on
    // the map.
    if (picture && pictures::KeepPictureChange(picture->Picture1, QStringLiteral("route"))) pictures::ClearMapOverlays();
}

} // namespace coverage
