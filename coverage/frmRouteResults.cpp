// The route window's job and result view: the read-out strip, the chart
// with its cursor, the profile strip, point selection, swap, the radio link
// window, copy and the keys.
#include "coverage/frmRoute.h"

#include "core/TaskControl.h"
#include "core/UserMessages.h"
#include "coverage/CoverageState.h"
#include "coverage/RouteCoverage.h"
#include "coverage/RouteLinkOverride.h"
#include "coverage/RouteReadout.h"
#include "link/LinkParameters.h"
#include "link/LinkProfilePicture.h"
#include "link/LinkState.h"
#include "link/ProfileVoids.h"
#include "link/frmLink.h"
#include "network/NetworkModel.h"
#include "pictures/CursorReadout.h"
#include "pictures/MapOverlays.h"
#include "pictures/PictureBox.h"
#include "pictures/PictureGeoRef.h"
#include "pictures/PictureHelpers.h"
#include "pictures/PictureState.h"
#include "pictures/RasterHelpers.h"
#include "overlays/UnitMarkers.h"
#include "pictures/VirtualKeys.h"
#include "pictures/frmPic.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QEventLoop>
#include <QFontMetricsF>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPainter>
#include <QRadioButton>
#include <QScrollBar>

#include <algorithm>
#include <cmath>

namespace coverage {

namespace {

constexpr int kReadoutHeight_px = 33;
constexpr int kProfileHeight_px = 120;
// Sets the chart's width from the number of points: 2000 points need 2200 px. Shorter routes fill
// the window's inner width instead.
constexpr double kChartPixelsPerPoint = 1.1;
const QColor kReadoutEven(160, 255, 160);
const QColor kReadoutOdd(220, 255, 160);
constexpr int kReadoutTextIndent_px = 3;
constexpr double kReadoutSmallestFont_pt = 6;

// Ends the wait for the radio link window when it hides or goes.
class HideWatcher : public QObject {
public:
    // Holds the loop by reference, so the loop must outlive the watcher. ShowRadioLinkModally
    // declares the loop first, which makes the watcher go first.
    explicit HideWatcher(QEventLoop& loop) : m_loop(loop) {}
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Hide) m_loop.quit();
        // Returning false lets the window handle its own events as usual; the filter just listens.
        return false;
    }

private:
    QEventLoop& m_loop;
};

// Shows the link window and blocks in a nested event loop until that window hides or is destroyed.
// The caller relies on the blocking: radioLink keeps its route override in place for as long as
// this call lasts.
void ShowRadioLinkModally(QWidget* owner) {
    const radiolink::LinkPair pair = radiolink::state().linkPair;
    frmLink* window = frmLink::current();
    // Unit numbers count from 1 while the choice boxes count from 0, hence the minus one here and
    // on the next line.
    if (window) {
        // An open window takes the route's pair as a user choosing it.
        window->setUnitChoice(0, pair.CentreUnit - 1);
        window->setUnitChoice(1, pair.MobileUnit - 1);
    } else {
        window = frmLink::instance(owner);
    }
    // The window may be deleted while the loop runs, so it is reached through this guard
    // afterwards and not through the raw pointer.
    const QPointer<QWidget> guard(window);
    const Qt::WindowModality before = window->windowModality();
    const bool wasVisible = window->isVisible();
    // Qt applies a changed modality at the next show, so it is set before show() and just for a
    // window that is still hidden. One that is already visible keeps the modality it has.
    if (!wasVisible) window->setWindowModality(Qt::ApplicationModal);
    QEventLoop loop;
    HideWatcher watcher(loop);
    window->installEventFilter(&watcher);
    // Covers a window that is destroyed without a Hide event reaching the watcher; otherwise the
    // loop would go on waiting.
    QObject::connect(window, &QObject::destroyed, &loop, &QEventLoop::quit);
    window->show();
    window->raise();
    window->activateWindow();
    loop.exec();
    if (guard) {
        guard->removeEventFilter(&watcher);
        guard->setWindowModality(before);
    }
}

// Other buttons give 0. With Shift held, chartMouseDown tells 1 from the rest: left goes to the
// first point, any other code to the last.
int ButtonCode(Qt::MouseButton b) {
    switch (b) {
    case Qt::LeftButton: return 1;
    case Qt::RightButton: return 2;
    case Qt::MiddleButton: return 4;
    default: return 0;
    }
}

// The flags are combined, and chartMouseDown compares the result with Shift alone, so Ctrl+Shift
// with a click selects the point under the mouse and does not jump to an end.
int ShiftCode(Qt::KeyboardModifiers m) {
    return (m & Qt::ShiftModifier ? pictures::ShiftState::Shift : 0) |
           (m & Qt::ControlModifier ? pictures::ShiftState::Ctrl : 0) |
           (m & Qt::AltModifier ? pictures::ShiftState::Alt : 0);
}

// The whole number nearest to x, halves to even.
int NearestIndex(double x) { return int(std::nearbyint(x)); }

} // namespace

std::function<void(QWidget*)>& frmRoute::radioLinkShower() {
    // One function object serves all route windows. It is returned by reference, so assigning to
    // the result replaces the shower for later calls.
    static std::function<void(QWidget*)> shower = ShowRadioLinkModally;
    return shower;
}

int frmRoute::innerWidth() const { return contentsRect().width(); }

int frmRoute::ReadoutWidthNeeded() const {
    // Wide but ordinary values: a long route far from the centre.
    RouteReadoutInput sample;
    sample.index = 99999;
    sample.point.odometer = -999.999f;
    sample.point.fileElevation = -9999.99f;
    sample.point.distance = 999.999f;
    sample.point.lineOfSight = 1;
    sample.point.azimuth = 359.9f;
    sample.point.relLevel = -199.9f;
    sample.antennaGain_dBi = -99.9;
    const QFontMetrics m(font());
    int widest_px = 0;
    // Both directions are measured because the texts are built from the direction as well as from
    // the values.
    for (bool receives : {false, true}) {
        sample.centreReceives = receives;
        for (const QString& text : MakeRouteReadout(sample).texts) widest_px = std::max(widest_px, m.horizontalAdvance(text));
    }
    // Each column gets its indent twice, and the last term adds the window's margins back. A
    // widest text of 150 px gives 4 * 156 = 624 px; showReadout then has 624 / 4 - 3 - 1 = 152 px
    // per column, so that text fits without shrinking.
    return 4 * (widest_px + 2 * kReadoutTextIndent_px) + (width() - innerWidth());
}

int frmRoute::selectedIndex() const {
    const int n = int(routeState().RoutePoints.size());
    // The inner max keeps the clamp range valid when there are no points. The result is then 1, so
    // callers must check for an empty list before using it as an index. A cursor at 0, as set
    // after a job, also counts as point 1.
    return std::clamp(NearestIndex(m_cursorX), 1, std::max(1, n));
}

double frmRoute::cursorX() const { return m_cursorX; }

// -------------------------------------------------------------------- job

void frmRoute::layOutResults() {
    const QMenuBar* bar = findChild<QMenuBar*>();
    const int top = bar ? bar->sizeHint().height() : 0;
    const int w = innerWidth();
    const int h = height();
    const int scroll = HScroll1->sizeHint().height();
    Picture2->setPictureSize(w, kReadoutHeight_px);
    Picture2->move(0, top);
    HScroll1->setGeometry(0, h - scroll, w, scroll);
    Picture3->setPictureSize(w, kProfileHeight_px);
    Picture3->move(0, h - scroll - kProfileHeight_px);
    const int chartTop = top + kReadoutHeight_px;
    ChartFrame->setGeometry(0, chartTop, w, std::max(1, h - scroll - kProfileHeight_px - chartTop));
    Picture1->move(0, 0);
    // Only the height is fitted here. The width depends on the number of points, which ProcessJob
    // knows after the job has run.
    Picture1->setPictureSize(Picture1->ScaleWidth(), ChartFrame->height());
}

// Hides the old results, gathers the controls into one input, runs the job, then shows either the
// results or the options again. Controls switched off at the start are switched back on at the
// end, except swap and link, which stay off when there are no results to act on.
void frmRoute::ProcessJob(const QString& dataFile) {
    // Events can arrive while the job is running, so a second start has to be turned away here.
    if (m_state == Closing || m_jobRunning) return;
    m_jobRunning = true;
    mnuStop->setEnabled(true);
    mnuEdit->setEnabled(false);
    mnuSwap->setEnabled(false);
    mnuLink->setEnabled(false);
    Frame1->setEnabled(false);
    for (QWidget* w : std::initializer_list<QWidget*>{Picture2, ChartFrame, HScroll1, Picture3}) w->hide();
    Picture2->Cls();
    pictures::ClearMapOverlays();
    Frame1->hide();
    LetWindowsCatchUp();

    frmPic* picture = pictures::state().CurrentPicture;
    // Remembered for later redraws, so the route stays on the picture it was computed for even if
    // another one becomes current. The pointer turns null if that picture is deleted.
    m_picture = picture;
    RouteJobInput in;
    // List positions count from 0 and units from 1. With nothing chosen the position is -1 and the
    // unit becomes 0.
    in.centreUnit = std::int16_t(Combo2[0]->currentIndex() + 1);
    in.mobileUnit = std::int16_t(Combo2[1]->currentIndex() + 1);
    const int position = Combo3->currentIndex();
    // The list shows just the nets the units share, so the position has to be translated through
    // m_netMap. A position outside the map gives net 0.
    in.net = position >= 0 && position < int(m_netMap.size()) ? m_netMap[std::size_t(position)] : 0;
    // Direction 2 stands if none of the buttons is checked.
    in.direction = 2;
    for (int k = 0; k < 3; ++k)
        if (Option2[std::size_t(k)]->isChecked()) in.direction = k;
    in.patternFile = Combo1->currentText();
    in.patternIndex = Combo1->currentIndex();
    in.drawPattern = Check4->isChecked();
    in.azimuthText = Text4->text();
    in.elevationText = Text3->text();
    in.useFileElevation = Check1->isChecked();
    in.blackOutline = Check2->isChecked();
    in.showWaypoints = Check3->isChecked();
    in.showElevation = Check5->isChecked();
    in.routeFile = Text1->text().trimmed();
    m_routeFile = in.routeFile;
    in.maximumStep_m = m_step_m;
    in.dataFile = dataFile;
    if (picture) in.picture = GeoRefOf(*picture);
    layOutResults();

    const RouteJobResult r = RunRouteJob(in);
    // The state is read again after the job, because the window may have started closing
    // meanwhile; the results are then not shown.
    const bool results = r.outcome == RouteJobOutcome::Results && m_state != Closing;
    if (results) {
        const int n = int(routeState().RoutePoints.size());
        const int width = std::max(innerWidth(), int(std::ceil(kChartPixelsPerPoint * n)));
        Picture1->setPictureSize(width, ChartFrame->height());
        Picture1->move(0, 0);
        // drawRoute ends by placing the cursor at m_cursorX, so a position left from the previous
        // route is dropped first.
        m_cursorX = 0;
        drawRoute();
        mnuEdit->setEnabled(true);
        mnuCopy->setEnabled(true);
        mnuSwap->setEnabled(true);
        mnuLink->setEnabled(true);
        for (QWidget* w : std::initializer_list<QWidget*>{Picture2, ChartFrame, Picture3}) w->show();
        HScroll1->setVisible(width > innerWidth());
        HScroll1->setMinimum(0);
        // The bar's range is the part of the chart that does not fit: a 2200 px chart in an inner
        // width of 800 scrolls from 0 to 1400.
        HScroll1->setMaximum(std::max(1, width - innerWidth()));
        HScroll1->setValue(0);
        setCursor(0);
        // Position 0 is clamped to 1, so this selects the first point and fills the read-out and
        // the profile. It has no effect unless the state is Idle.
        chartMouseDown(1, 0, 0);
    } else {
        Frame1->show();
        mnuEdit->setEnabled(true);
    }
    Frame1->setEnabled(true);
    mnuStop->setEnabled(false);
    // Cleared before the message below, so the window is already usable again when the message
    // appears.
    m_jobRunning = false;
    if (!r.message.isEmpty() && m_state != Closing) ShowMessage(r.message);
    // Points left without a level are said where a plot says what it lacked.
    if (results && !r.note.isEmpty()) SetStatusText(r.note);
    // A close asked for during the job is carried out here, after the controls have been restored.
    if (m_closeAfterJob) QDialog::done(QDialog::Rejected);
}

// ---------------------------------------------------------------- drawing

void frmRoute::drawRoute() {
    if (m_state == Closing) return;
    const RouteState& rs = routeState();
    const std::vector<RoutePoint>& points = rs.RoutePoints;
    // The options come from the stored state of the route and not from the check boxes, so
    // changing a box does not alter the drawing until the job runs again.
    RouteDrawOptions o;
    o.thresholds = RouteThresholdsOf(network::state().style);
    o.blackOutline = rs.BlackOutline;
    o.showWaypoints = rs.ShowWaypoints;
    o.showElevation = rs.ShowElevation;
    o.drawPattern = coverageState().CoverageAntennaDraw != 0;
    o.patternFile = rs.PatternFile;
    o.antennaAzimuth_deg = rs.AntennaAzimuth_deg;
    const PictureGeoRef geo = m_picture ? GeoRefOf(*m_picture) : PictureGeoRef{};

    Picture1->clearPicture();
    Picture1->Cls();
    // The scale is made from the chart's present size, so setPictureSize has to come before
    // drawRoute.
    m_chartScale = MakeRouteChartScale(int(points.size()), Picture1->ScaleWidth(), Picture1->ScaleHeight(),
                                       QFontMetricsF(QFont()));
    DrawRouteChart(Picture1->image(), m_chartScale, points, geo, o);
    Picture1->update();

    if (m_picture) {
        PictureBox* map = m_picture->Picture1;
        map->Cls();
        // Stays at (-1, -1) when the centre unit is 0 or not found.
        QPointF centre(-1, -1);
        const std::int16_t c = radiolink::state().linkPair.CentreUnit;
        if (const network::UnitRecord* u = network::state().units.at(c); u && c > 0) {
            float x = 0, y = 0;
            GeoToPicture(geo, u->longitude_deg, u->latitude_deg, x, y);
            centre = QPointF(x, y);
        }
        DrawRouteOnMap(map->image(), geo, points, centre, o);
        map->update();
    }
    // The scale may have changed, so the same chart position can now lie at another pixel.
    setCursor(m_cursorX);
}

// Draws the profile between the centre and the selected point, with the route's antenna settings
// applied through the override. The point comes from the cursor, so setCursor must have run first.
void frmRoute::DrawP() {
    if (m_state == Closing) return;
    const std::vector<RoutePoint>& points = routeState().RoutePoints;
    if (points.empty()) return;
    const radiolink::LinkPair pair = radiolink::state().linkPair;
    const bool centreReceives = coverageState().CentreReceives;
    const RouteState& rs = routeState();
    // The last field is false whatever the direction; the direction is met below by the order in
    // which the two ends are passed to DrawLinkProfile.
    RouteLinkChoice choice{pair.CentreUnit, pair.MobileUnit, pair.Net, rs.PatternFile, rs.AntennaAzimuth_deg,
                           rs.AntennaTilt_deg, false};
    // Stays in scope to the end of the method, so both the ground check and the profile see the
    // overridden values.
    const RouteLinkOverride override(choice, points[std::size_t(selectedIndex() - 1)]);
    if (!override.applied()) return;
    const network::NetworkState& net = network::state();
    const QString centreName = net.units[pair.CentreUnit].name.trimmed();
    const QString mobileName = net.units[pair.MobileUnit].name.trimmed();
    // A point where the mobile has no ground is the radio link window's
    // refused link: its reason, not a profile over bridged ground.
    const QString refusal = radiolink::LinkEndsWithoutGround(pair.CentreUnit, pair.MobileUnit);
    if (!refusal.isEmpty()) {
        Picture3->Cls();
        QPainter p(&Picture3->image());
        p.setPen(Qt::black);
        const QFontMetricsF m(p.font());
        double top = 0;
        for (const QString& row : refusal.split(QLatin1Char('\n'))) {
            p.drawText(QPointF(4, top + m.ascent()), row);
            top += m.height();
        }
        p.end();
        Picture3->update();
        return;
    }
    QString left = centreName, right = mobileName;
    // The sending end is passed first and named at the left. When the centre receives, that is the
    // mobile, so the two names change places too.
    if (centreReceives) {
        radiolink::DrawLinkProfile(Picture3, pair.MobileUnit, pair.CentreUnit, pair.Net);
        std::swap(left, right);
    } else {
        radiolink::DrawLinkProfile(Picture3, pair.CentreUnit, pair.MobileUnit, pair.Net);
    }
    const int direction = std::clamp<int>(coverageState().CoverageDirection, 0, 2);
    const QString middle = Option2[std::size_t(direction)]->text();
    const int w = Picture3->ScaleWidth();
    // The names go on after the profile, so that they lie on top of it.
    QPainter p(&Picture3->image());
    p.setPen(Qt::black);
    const QFontMetricsF m(p.font());
    const double y = m.ascent();
    p.drawText(QPointF(4, y), left);
    p.drawText(QPointF((w - m.horizontalAdvance(middle)) * 0.5 - 5, y), middle);
    p.drawText(QPointF(w - m.horizontalAdvance(right) - 5, y), right);
    p.end();
    Picture3->update();
}

// --------------------------------------------------------- point selection

void frmRoute::setCursor(double x) {
    m_cursorX = x;
    const double px = m_chartScale.toPixel(x, 0).x();
    Line1->setEnds(px, 0, px, Picture1->ScaleHeight());
    Line1->setVisible(true);
}

// Selects the point nearest to x and refreshes everything that shows it: cursor, position display,
// profile, unit markers and read-out. Mouse clicks, arrow keys, swap and a finished job all come
// through here. An x beyond either end selects the end point.
void frmRoute::chartMouseDown(int button, int shift, double x) {
    if (m_state != Idle) return;
    const std::vector<RoutePoint>& points = routeState().RoutePoints;
    if (points.empty()) return;
    // Blocks the other handlers until the read-out is done, since LetWindowsCatchUp below may
    // deliver further clicks and keys.
    m_state = ReadingOut;
    const int n = int(points.size());
    int i = std::clamp(NearestIndex(x), 1, n);
    if (shift == pictures::ShiftState::Shift) {
        i = button == 1 ? 1 : n;
        if (HScroll1->isVisible() || !HScroll1->isHidden())
            HScroll1->setValue(button == 1 ? HScroll1->minimum() : HScroll1->maximum());
    }
    // Snaps the cursor to the whole point: a click at 3.4 puts it at 3. DrawP reads its point from
    // here, so this must come before it.
    setCursor(i);
    const RoutePoint point = points[std::size_t(i - 1)];
    ShowCursorPosition(point.lon, point.lat);

    const radiolink::LinkPair pair = radiolink::state().linkPair;
    if (network::UnitRecord* mobile = network::state().units.at(pair.MobileUnit); mobile && pair.MobileUnit > 0) {
        const float lon = mobile->longitude_deg, lat = mobile->latitude_deg;
        // The mobile unit is moved to the point just while the profile and the markers are drawn;
        // its own position is put back below.
        mobile->longitude_deg = point.lon;
        mobile->latitude_deg = point.lat;
        DrawP();
        overlays::DrawUnits(pair.CentreUnit, 3);
        overlays::DrawUnits(pair.MobileUnit, 3);
        // Looks the unit up again instead of relying on the pointer obtained before the drawing
        // calls.
        if (network::UnitRecord* back = network::state().units.at(pair.MobileUnit)) {
            back->longitude_deg = lon;
            back->latitude_deg = lat;
        }
    }
    showReadout(i);
    // Needs showReadout to have run, which fills the text passed here.
    pictures::RedrawMarkersAllForms(m_readout[7]);
    LetWindowsCatchUp();
    // A close during the wait may have set Closing, and that must not be overwritten with Idle.
    if (m_state == ReadingOut) m_state = Idle;
}

// Expects i from 1 to the number of points and does not check it.
void frmRoute::showReadout(int i) {
    const RouteState& rs = routeState();
    const RoutePoint& point = rs.RoutePoints[std::size_t(i - 1)];
    const radiolink::LinkPair pair = radiolink::state().linkPair;
    const bool centreReceives = coverageState().CentreReceives;
    RouteReadoutInput in;
    in.index = i;
    in.point = point;
    in.centreReceives = centreReceives;
    in.threshold_dBm = RouteReceiverThreshold_dBm(pair.Net, pair.CentreUnit, pair.MobileUnit, centreReceives);
    in.antennaGain_dBi = RouteCentreGain_dBi(pair.Net, pair.CentreUnit, rs, point.azimuth, point.elevationAngle);
    const RouteReadout r = MakeRouteReadout(in);
    m_readout = r.texts;
    m_readoutRed = r.relativeInRed;

    QImage& img = Picture2->image();
    const int W = img.width(), H = img.height();
    QPainter p(&img);
    // Paints a checkerboard of four by two cells. Dividing after multiplying spreads the odd
    // pixels without gaps: a width of 802 gives columns starting at 0, 200, 401 and 601. The
    // second corner is inclusive, hence the minus one.
    for (int c = 0; c < 4; ++c)
        for (int row = 0; row < 2; ++row)
            p.fillRect(QRect(QPoint(c * W / 4, row * H / 2), QPoint((c + 1) * W / 4 - 1, (row + 1) * H / 2 - 1)),
                       (c + row) % 2 == 0 ? kReadoutEven : kReadoutOdd);
    // A text wider than its column (extreme values at a large font) shrinks
    // the strip's font rather than running into its neighbour.
    QFont font = p.font();
    const double column_px = W / 4.0 - kReadoutTextIndent_px - 1;
    double widest_px = 0;
    for (const QString& text : r.texts) widest_px = std::max(widest_px, QFontMetricsF(font).horizontalAdvance(text));
    // For example, a 9 pt font with a widest text of 180 px in a column of 156 px becomes 9 * 156
    // / 180 = 7.8 pt. It goes no lower than 6 pt, where a very long text can still exceed its
    // column. A font sized in pixels reports no point size and is left alone.
    if (widest_px > column_px && font.pointSizeF() > 0) {
        font.setPointSizeF(std::max(kReadoutSmallestFont_pt, font.pointSizeF() * column_px / widest_px));
        p.setFont(font);
    }
    const QFontMetricsF m(p.font());
    for (int k = 0; k < 8; ++k) {
        // The texts fill the upper row first: text 6 lands in column 2 of the lower row.
        const int c = k % 4, row = k / 4;
        p.setPen(k == 7 && r.relativeInRed ? Qt::red : Qt::black);
        p.drawText(QPointF(c * W / 4 + kReadoutTextIndent_px, (row == 0 ? 1 : H / 2 + 1) + m.ascent()), r.texts[std::size_t(k)]);
    }
    p.end();
    Picture2->update();
}

void frmRoute::centreChart() {
    if (m_state != Idle || HScroll1->isHidden()) return;
    const double span = m_chartScale.right - m_chartScale.left;
    // Finds the cursor's share of the chart width and puts it at the middle of the window. On a
    // 2200 px chart with the cursor halfway and an inner width of 800, the bar goes to 1100 - 400
    // = 700. Near the ends the clamp wins and the cursor is off centre.
    const double v = Picture1->ScaleWidth() * (m_cursorX - m_chartScale.left) / span - innerWidth() / 2.0;
    HScroll1->setValue(std::clamp(int(std::lround(v)), HScroll1->minimum(), HScroll1->maximum()));
}

// ------------------------------------------------------------ commands

void frmRoute::swap() {
    if (m_state != Idle) return;
    // ProcessJob resets the scroll bar and the cursor, so both are saved first and restored after
    // it.
    const int scroll = HScroll1->value();
    const double x = m_cursorX;
    Option2[coverageState().CentreReceives ? 0 : 1]->setChecked(true);
    ProcessJob(QString());
    // The job may have failed or been stopped, and then there is no chart to restore the position
    // on.
    if (routeState().RoutePoints.empty() || !resultsShown()) return;
    HScroll1->setValue(scroll);
    chartMouseDown(1, 0, x);
}

void frmRoute::radioLink() {
    if (m_state != Idle) return;
    const std::vector<RoutePoint>& points = routeState().RoutePoints;
    if (points.empty()) return;
    const radiolink::LinkPair pair = radiolink::state().linkPair;
    const RouteState& rs = routeState();
    const RouteLinkChoice choice{pair.CentreUnit,    pair.MobileUnit,    pair.Net,
                                 rs.PatternFile,     rs.AntennaAzimuth_deg, rs.AntennaTilt_deg,
                                 coverageState().CentreReceives};
    {
        // Lives until the block ends, so the link window works with the point's values while it is
        // open, and the redraw after the block runs once the override has been destroyed.
        const RouteLinkOverride override(choice, points[std::size_t(selectedIndex() - 1)]);
        if (!override.applied()) return;
        radioLinkShower()(this);
    }
    drawRoute();
}

void frmRoute::copyChart() {
    if (m_state != Idle) return;
    QClipboard* clipboard = QGuiApplication::clipboard();
    clipboard->clear();
    pictures::MakePicturePersistent(Picture1);
    clipboard->setImage(Picture1->Picture());
    // Clears the picture made persistent for the copy and paints the chart afresh.
    drawRoute();
}

// ----------------------------------------------------------------- keys

void frmRoute::keyDown(int keyCode, int shift) {
    if (m_state != Idle) return;
    pictures::SwitchPictureWindow(keyCode, shift);
    if (keyCode == pictures::VirtualKey::Escape) {
        close();
        return;
    }
    // While the scroll bar has the focus the arrows belong to it, so they do not move the cursor
    // as well.
    if (m_scrollFocus || !resultsShown()) return;
    if (keyCode == pictures::VirtualKey::Left || keyCode == pictures::VirtualKey::Right) {
        // Passes 0 for shift, so Shift with an arrow still moves one point and does not jump to an
        // end. Any modifier then centres the chart, which works because chartMouseDown has
        // returned the state to Idle.
        chartMouseDown(1, 0, m_cursorX + (keyCode == pictures::VirtualKey::Left ? -1 : 1));
        if (shift > 0) centreChart();
    }
}

void frmRoute::keyPressEvent(QKeyEvent* event) {
    const int code = pictures::VirtualKeyCode(event);
    keyDown(code, pictures::ShiftStateOf(event));
    // Enter still presses the default button (Draw); Esc was handled above.
    if (code != pictures::VirtualKey::Escape) QDialog::keyPressEvent(event);
}

bool frmRoute::eventFilter(QObject* watched, QEvent* event) {
    if (watched == HScroll1) {
        if (event->type() == QEvent::FocusIn) m_scrollFocus = true;
        if (event->type() == QEvent::FocusOut) m_scrollFocus = false;
    }
    if (event->type() == QEvent::MouseButtonPress) {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        if (watched == Picture1) {
            // Turns the pixel into chart units, the inverse of what setCursor does when it places
            // the line.
            chartMouseDown(ButtonCode(mouse->button()), ShiftCode(mouse->modifiers()),
                           m_chartScale.xOfPixel(mouse->position().x()));
            return true;
        }
        if (watched == Picture2) {
            centreChart();
            return true;
        }
    }
    if (event->type() == QEvent::KeyPress && resultsShown()) {
        // The window sees the arrows before the chart's scroll bar only while
        // the bar has no focus; the bar then takes them.
        auto* key = static_cast<QKeyEvent*>(event);
        const int code = pictures::VirtualKeyCode(key);
        if (watched != HScroll1 && (code == pictures::VirtualKey::Left || code == pictures::VirtualKey::Right)) {
            keyDown(code, pictures::ShiftStateOf(key));
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

} // namespace coverage
