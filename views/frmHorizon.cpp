/*
 * Computes the horizon seen from a unit or the cursor, paints it as a plot and lets the user step
 * through its azimuths. DrawVisualHorizon fills m_horizon and m_observer, which ShowHorizonAzimuth
 * and ExportVisualHorizon then read, so both depend on a finished Draw. PlotOriginX is 0 while
 * there is no plot and holds the plot's left edge afterwards. HorizonPlotBox knows nothing of
 * azimuths: it reports presses and arrow keys as signals, and the window answers by setting its
 * line. The observer and both heights go into the shared network state with Draw, the angle scale
 * into the settings on closing.
 */
#include "views/frmHorizon.h"

#include "coordinates/CoordinateState.h"
#include "core/CodePage.h"
#include "core/CommonDialogs.h"
#include "core/FormTranslation.h"
#include "core/TaskControl.h"
#include "core/Language.h"
#include "core/ListItems.h"
#include "core/RangeBoxPair.h"
#include "core/ReadableText.h"
#include "core/Settings.h"
#include "core/TextBoxHelpers.h"
#include "core/UserMessages.h"
#include "core/ValueHelpers.h"
#include "core/frmConversion.h"
#include "link/LinkWindowText.h"
#include "network/NetworkModel.h"
#include "pictures/CursorReadout.h"
#include "pictures/MapOverlays.h"
#include "overlays/UnitMarkers.h"
#include "platform/ProgramFolder.h"
#include "platform/OutsideText.h"
#include "platform/SafeFileWrite.h"
#include "terrain/MapGridLookup.h"
#include "terrain/MapState.h"
#include "views/BoxNumber.h"
#include "views/LineOfSight.h"
#include "views/TextViewer.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

#include <utility>

namespace views {

namespace {
const QColor kPlotBackground(192, 255, 192);
}

// The widget has exactly the image's size, so a mouse position is also an image column. Strong
// focus lets the box take the arrow keys after a click or a Tab.
HorizonPlotBox::HorizonPlotBox(QWidget* parent)
    : QWidget(parent), m_image(kPlotImageWidth, kPlotImageHeight, QImage::Format_RGB32) {
    setObjectName(QStringLiteral("Picture1"));
    setFixedSize(m_image.size());
    setFocusPolicy(Qt::StrongFocus);
    m_image.fill(kPlotBackground);
}

// A line position of -1 means no line, as paintEvent draws from 0 upward.
void HorizonPlotBox::clear() {
    m_image.fill(kPlotBackground);
    m_lineX = -1;
    update();
}

void HorizonPlotBox::setLineX(int x) {
    m_lineX = x;
    update();
}

// The azimuth line is drawn over the image and not into it. Moving it therefore leaves no trace in
// the plot, and a copied picture does not contain it.
void HorizonPlotBox::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.drawImage(0, 0, m_image);
    if (m_lineX >= 0) {
        p.setPen(QPen(QColor(255, 0, 0), 1, Qt::DotLine));
        p.drawLine(m_lineX, kPlotOriginY, m_lineX, kPlotOriginY + kPlotHeight_px);
    }
}

void HorizonPlotBox::mousePressEvent(QMouseEvent* e) { emit pressedAt(int(e->position().x())); }

// Sends just the direction, as the window holds the rule for how far the line may go. Other keys
// go on to the base class, so Escape still reaches the dialog.
void HorizonPlotBox::keyPressEvent(QKeyEvent* e) {
    if (e->key() == Qt::Key_Left) emit arrowKey(-1);
    else if (e->key() == Qt::Key_Right) emit arrowKey(1);
    else QWidget::keyPressEvent(e);
}

} // namespace views

namespace {

constexpr int kKindHeight = 1, kKindAngle = 2;
constexpr float kHeightMin_m = 0.5f, kHeightMax_m = 99999;
constexpr double kDefaultAngleMin_deg = -10, kDefaultAngleMax_deg = 10;
// The manual scale spans at least this, inside these limits.
constexpr std::pair<double, double> kAngleLimit_deg{-90, 90};
constexpr double kLeastAngleSpan_deg = 0.001;

// Qt keeps override cursors on a stack, so each set needs exactly one restore. The destructor
// gives it on every way out of the scope, and copying is barred because a copy would restore
// twice.
class WaitCursor {
public:
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;
};

QString withDegrees(const QString& caption) { return caption + QStringLiteral(" (") + DegreeSign() + QStringLiteral(")"); }

} // namespace

frmHorizon::frmHorizon(QWidget* owner) : QDialog(owner) {
    setObjectName(QStringLiteral("frmHorizon"));
    setWindowTitle(QStringLiteral("Visual Horizon"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    Combo1 = new QComboBox(this);
    Label3 = new QLabel(this);
    Label3->setFrameShape(QFrame::Box);
    ShowStateBackground(Label3, views::kPlotBackground);
    Text1 = new QLineEdit(this);
    Check1 = new QCheckBox(QStringLiteral("Automatic"), this);
    Check1->setChecked(true);
    Text2 = new QLineEdit(this);
    Text3 = new QLineEdit(this);
    // Disabled by hand to match the ticked box: the toggled handler that does this later is
    // connected only at the end of the constructor.
    Text2->setEnabled(false);
    Text3->setEnabled(false);
    Text4 = new QLineEdit(this);
    // The heights turn red outside the range Draw applies; the manual scale's
    // ends bound each other.
    BindClampedNumberBox(Text1, kHeightMin_m, kHeightMax_m);
    BindClampedNumberBox(Text4, kHeightMin_m, kHeightMax_m);
    new RangeBoxPair(Text2, Text3, kAngleLimit_deg.first, kAngleLimit_deg.second, kLeastAngleSpan_deg);
    Command1 = new QPushButton(QStringLiteral("Draw"), this);
    Command1->setDefault(true);
    Command2 = new QPushButton(QStringLiteral("Copy"), this);
    Command3 = new QPushButton(QStringLiteral("Export"), this);
    Picture1 = new views::HorizonPlotBox(this);
    Label5 = new QLabel(this);
    Label5->setFrameShape(QFrame::Box);
    auto* label6 = new QLabel(QStringLiteral("Minimum"), this);
    auto* label7 = new QLabel(QStringLiteral("Maximum"), this);

    auto* layout = new QGridLayout(this);
    auto* observer = new QGroupBox(QStringLiteral("Unit to observe from"), this);
    auto* og = new QGridLayout(observer);
    og->addWidget(Combo1, 0, 0, 1, 2);
    og->addWidget(new QLabel(QStringLiteral("Elevation (m)"), this), 1, 0);
    og->addWidget(Label3, 1, 1);
    og->addWidget(new QLabel(QStringLiteral("Height (m)"), this), 2, 0);
    og->addWidget(Text1, 2, 1);
    auto* scale = new QGroupBox(QStringLiteral("Elevation angle scale"), this);
    auto* sg = new QGridLayout(scale);
    sg->addWidget(Check1, 0, 0, 1, 2);
    sg->addWidget(label6, 1, 0);
    sg->addWidget(Text2, 1, 1);
    sg->addWidget(label7, 2, 0);
    sg->addWidget(Text3, 2, 1);
    auto* target = new QGroupBox(QStringLiteral("Target (m)"), this);
    auto* tg = new QGridLayout(target);
    tg->addWidget(Text4, 0, 0);
    layout->addWidget(observer, 0, 0);
    layout->addWidget(scale, 0, 1);
    layout->addWidget(target, 0, 2);
    auto* buttons = new QVBoxLayout;
    buttons->addWidget(Command1);
    buttons->addWidget(Command2);
    buttons->addWidget(Command3);
    buttons->addStretch();
    layout->addLayout(buttons, 0, 3);
    layout->addWidget(Picture1, 1, 0, 1, 4);
    layout->addWidget(Label5, 2, 0, 1, 4);

    // Load
    TranslateForm(this);
    network::NetworkState& net = network::state();
    for (int u = 1; u <= net.units.count(); ++u) ListAddItem(Combo1, net.units[u].name.text().trimmed());
    ListAddItem(Combo1, QStringLiteral("Cursor"));
    // Forces the number into 1 .. count + 1, the last being "Cursor". With 3 units, 0 becomes 1
    // and 9 becomes 4.
    net.CurrentUnit = std::int16_t(MinVar(net.units.count() + 1, MaxVar(1, int(net.CurrentUnit))));
    connect(Combo1, &QComboBox::currentIndexChanged, this, &frmHorizon::showObserverElevation);
    Combo1->setCurrentIndex(net.CurrentUnit - 1);
    // Needed although the signal is connected: the list selects row 0 by itself when its first
    // item arrives, so choosing unit 1 changes no index and sends nothing.
    showObserverElevation();
    SetTextSelectAll(radiolink::ShortNumberText(net.coverage.SensorH), Text1);
    LoadNumberBox(Text2, QStringLiteral("AngleMin"), kDefaultAngleMin_deg);
    LoadNumberBox(Text3, QStringLiteral("AngleMax"), kDefaultAngleMax_deg);
    SetTextSelectAll(radiolink::ShortNumberText(net.coverage.TargetH), Text4);
    // The sign is added after TranslateForm, so the translation works on the plain caption.
    label6->setText(withDegrees(label6->text()));
    label7->setText(withDegrees(label7->text()));
    PlotOriginX = 0;

    connect(Check1, &QCheckBox::toggled, this, [this](bool automatic) {
        Text2->setEnabled(!automatic);
        Text3->setEnabled(Text2->isEnabled());
    });
    InstallConversionShortcut(Text1, kKindHeight);
    InstallConversionShortcut(Text4, kKindHeight);
    InstallConversionShortcut(Text2, kKindAngle);
    InstallConversionShortcut(Text3, kKindAngle);
    connect(Command1, &QPushButton::clicked, this, &frmHorizon::DrawVisualHorizon);
    connect(Command2, &QPushButton::clicked, this, &frmHorizon::CopyVisualHorizon);
    // The lambda lets the default argument apply, which a direct connection to the method could
    // not supply.
    connect(Command3, &QPushButton::clicked, this, [this] { ExportVisualHorizon(); });
    connect(Picture1, &views::HorizonPlotBox::pressedAt, this, &frmHorizon::ShowHorizonAzimuth);
    // Without a line lineX() is -1, so the first arrow key on a fresh plot gives a column left of
    // the plot and ShowHorizonAzimuth lands on azimuth 0.
    connect(Picture1, &views::HorizonPlotBox::arrowKey, this, [this](int step) {
        if (!m_busy) ShowHorizonAzimuth(Picture1->lineX() + step);
    });
}

// For display only: a unit shows its stored elevation, the cursor the one last read out. Draw
// looks up the ground again before it computes.
void frmHorizon::showObserverElevation() {
    const network::NetworkState& net = network::state();
    const int unit = Combo1->currentIndex() + 1;
    const float ground_m = net.units.contains(unit) ? net.units[unit].elevation_m : coordinateState().CursorElevation;
    Label3->setText(radiolink::ShortNumberText(ground_m));
}

bool frmHorizon::observerIsUnit() const { return network::state().units.contains(network::state().CurrentUnit); }

void frmHorizon::DrawVisualHorizon() {
    // The old result goes first, so that a refusal further down leaves an empty plot and nothing
    // to export, and a click handled in LetWindowsCatchUp finds no horizon.
    Picture1->clear();
    PlotOriginX = 0;
    m_horizon.reset();
    LetWindowsCatchUp();

    network::NetworkState& net = network::state();
    net.CurrentUnit = std::int16_t(Combo1->currentIndex() + 1);
    // The heights the boxes hold are kept with Draw, an observer off the
    // map included: the user pressed Draw with them.
    network::CoverageSettings& cov = net.coverage;
    // A box without a number leaves the stored height in place. The clamp then covers both cases:
    // 0.2 becomes 0.5, and a stored height outside the range is corrected too.
    if (const auto v = views::BoxNumber(Text1)) cov.SensorH = float(*v);
    if (const auto v = views::BoxNumber(Text4)) cov.TargetH = float(*v);
    cov.SensorH = ClampVar(kHeightMin_m, kHeightMax_m, cov.SensorH);
    cov.TargetH = ClampVar(kHeightMin_m, kHeightMax_m, cov.TargetH);
    views::HorizonObserver o;
    if (net.units.contains(net.CurrentUnit)) {
        const network::UnitRecord& u = net.units[net.CurrentUnit];
        // The two zeros are the sensor and target heights, filled in below once the observer is
        // accepted.
        o = {u.name.text().trimmed(), u.longitude_deg, u.latitude_deg, u.elevation_m, 0, 0};
        m_observerUnit = net.CurrentUnit;
    } else {
        const CoordinateState& c = coordinateState();
        o = {QStringLiteral("Cursor"), c.CursorLon, c.CursorLat, c.CursorElevation, 0, 0};
        m_observerUnit = 0;
    }
    // An eye with no map ground under it (a cell without data, or off the
    // map) has nothing to look from: refused with the reason, as the radio
    // link window refuses a unit standing there.
    const GroundAnswer under = MapGroundWithReason(o.lon_deg, o.lat_deg);
    // The test is for a missing value, so ground at 0 m is accepted.
    if (!under.elevation_m) {
        ShowMessage(views::ObserverWithoutGroundText(o.name, under.noGroundReason), MsgStyle::Exclamation);
        return;
    }
    float column = 0, row = 0, elevation = 0;
    if (!GeoToGrid(o.lon_deg, o.lat_deg, column, row, elevation, 1)) return;

    // Begins after the refusals, so their messages appear under the normal cursor, and lasts to
    // the end of the method.
    WaitCursor wait;
    o.sensorH_m = cov.SensorH;
    o.targetH_m = cov.TargetH;

    const terrain::MapState& map = terrain::state();
    views::HorizonInput in;
    // The cast drops the fraction: column 12.7 becomes 12.
    in.c0 = int(column);
    in.r0 = int(row);
    in.lastColumn = map.elevationGrid.lastColumn();
    in.lastRow = map.elevationGrid.lastRow();
    in.mapSize_km = map.mapHeader.size;
    // The eye stands on the observer's own elevation, while the map's ground is passed separately.
    // A unit stored at 120 m with a 2 m sensor has its eye at 122 m even where the map says 118 m.
    in.eye_m = cov.SensorH + o.ground_m;
    in.observerGround_m = *under.elevation_m;
    in.targetH_m = cov.TargetH;
    in.corners = map.mapCorners;
    m_horizon = views::ComputeVisualHorizon(in);
    m_observer = o;

    // The scale is used for this painting and not kept, so a changed tick or angle shows at the
    // next Draw.
    const views::HorizonScale scale = Check1->isChecked()
                                          ? views::AutomaticHorizonScale(*m_horizon)
                                          : views::ManualHorizonScale(*m_horizon, NumberBoxValue(Text2),
                                                                      NumberBoxValue(Text3));
    // Marks the plot as present; from here on presses, arrow keys and Export find something to
    // work with.
    PlotOriginX = views::kPlotOriginX;
    views::PaintHorizonPlot(Picture1->image(), *m_horizon, scale);
    Picture1->update();
    // Gives the plot the keyboard, so the arrow keys move the line without a click first.
    Picture1->setFocus();
}

// Takes a column of the plot box, from a press or from the line's place plus one step. m_busy
// drops calls that arrive while one is still at work, for example from input handled in
// LetWindowsCatchUp.
void frmHorizon::ShowHorizonAzimuth(int x) {
    if (m_busy) return;
    m_busy = true;
    const bool unit = observerIsUnit();
    const int observer = network::state().CurrentUnit;
    if (PlotOriginX <= 0 || !m_horizon) {
        Picture1->setLineX(-1);
        if (unit) pictures::ClearMapOverlays();
        Label5->clear();
    } else {
        // One column is one azimuth index. A press 90 columns right of the origin gives 90, a
        // press left of it gives 0, and one beyond the right end gives the last azimuth. The line
        // is placed from the limited index, so it stays inside the plot.
        const int a = MaxVar(0, MinVar(views::kHorizonLastAzimuth, views::Near(x - PlotOriginX)));
        Picture1->setLineX(PlotOriginX + a);
        // The observer's cursor stays put: only a unit's horizon point moves it.
        if (unit && m_horizon->hasPoint[std::size_t(a)])
            ShowCursorPosition(m_horizon->lon_deg[std::size_t(a)], m_horizon->lat_deg[std::size_t(a)], 0);
        Label5->setText(views::HorizonReadout(*m_horizon, a));
    }
    if (unit) overlays::DrawUnits(observer, 0);
    LetWindowsCatchUp();
    // The flag is cleared only here, so a return added above would have to clear it too, or the
    // plot would stop answering.
    m_busy = false;
}

void frmHorizon::CopyVisualHorizon() { QApplication::clipboard()->setImage(Picture1->image()); }

// A path given by the caller skips the file dialog. Without a drawn horizon nothing is asked or
// written.
void frmHorizon::ExportVisualHorizon(const QString& chosen) {
    if (PlotOriginX <= 0 || !m_horizon) return;
    QString path = chosen;
    if (path.isEmpty())
        path = ShowSaveFileDialog(this, platform::ProgramFile(QStringLiteral("horizon")), QStringLiteral("Text file (TXT)"),
                                  QStringLiteral("*.txt"), QStringLiteral("Export horizon to file"),
                                  QStringLiteral("txt"));
    if (path.isEmpty()) return;
    // The map's ground at the horizon point, "?" where it holds none.
    const QString text = views::HorizonExportText(m_observer, *m_horizon, [](float lon, float lat) {
        // Looked up while exporting, not while drawing, so the heights come from the map as it is
        // now.
        return MapGroundWithReason(lon, lat).elevation_m;
    });
    QString error;
    if (!platform::WriteFileSafely(path, platform::TextFileForPeople(text), &error)) {
        ShowMessage(QStringLiteral("Unable to export the horizon:\r\n") + error, MsgStyle::Exclamation);
        return;
    }
    if (const auto problem = views::OpenInTextViewer(path)) ShowMessage(*problem, MsgStyle::Exclamation);
}

// The flag makes this write once. Closing a visible window by its button comes here twice, first
// from closeEvent and then from done, which QDialog::closeEvent reaches through reject. The angles
// are saved even when the scale is automatic or nothing was drawn.
void frmHorizon::saveAngles() {
    if (m_settingsWritten) return;
    // The numbers the boxes hold: a refused text leaves the one before it.
    SaveNumberBox(QStringLiteral("AngleMin"), Text2);
    SaveNumberBox(QStringLiteral("AngleMax"), Text3);
    m_settingsWritten = true;
}

// Escape ends the dialog through here without a close event, so the angles have to be saved at
// this point as well.
void frmHorizon::done(int result) {
    saveAngles();
    QDialog::done(result);
}

void frmHorizon::closeEvent(QCloseEvent* e) {
    saveAngles();
    QDialog::closeEvent(e);
}

// exec blocks until the window closes, and the horizon is destroyed with it. The chosen observer
// and the heights of the last Draw remain in the network state for the next opening.
void OpenVisualHorizon(QWidget* owner) {
    frmHorizon window(owner);
    window.exec();
}
