/*
 * Builds the elevation grid window and joins it to the cursor read-out in both directions. A click
 * or arrow key turns into a grid column and row, then a longitude and latitude for
 * ShowCursorPosition; the read-out answers through the hooks set in ConnectGridViewer, which
 * create the window if needed, fill it and show it. The window is deleted at each close, so
 * position and zoom choice live in gridViewerState(), and file-level guarded pointers track the
 * open window. Form_Load must follow construction, and DisconnectGridViewer ends the connection.
 */
#include "pictures/frmGrid.h"
#include "core/FrameMargins.h"
#include "core/ReadableText.h"
#include "core/ToolWindowsKeptClear.h"
#include "pictures/PictureGeoRef.h"

#include "coordinates/CoordinateState.h"
#include "coordinates/GeoTransforms.h"
#include "core/FormTranslation.h"
#include "pictures/frmPic.h"
#include "pictures/PictureHelpers.h"
#include "pictures/PictureWindows.h"
#include "pictures/VirtualKeys.h"
#include "terrain/MapState.h"
#include "terrain/RawCellReaders.h"

#include <QAction>
#include <QCloseEvent>
#include <QFontMetrics>
#include <QFrame>
#include <QGuiApplication>
#include <QLabel>
#include <QMdiArea>
#include <QPainter>
#include <QPushButton>
#include <QScreen>

#include <algorithm>
#include <cmath>

namespace terrain {

namespace {

// Layout in pixels.
constexpr int kMargin = 4;
// The cells are 46 pixels wide, or as wide as the widest text a cell shows
// needs in the window's font (the word for a post without ground; an
// elevation has at most five characters), all alike so that the five
// columns stay aligned.
constexpr int kMinCellWidth = 46;
// The labels are laid out 2 pixels narrower than the column, so 4 of these 6 pixels remain around
// the widest text.
constexpr int kCellPadding = 6;
// The rows are 18 pixels high, or as high as a larger font needs.
constexpr int kMinCellHeight = 18;
// The 25 entries of Label1, kCentreLabel and the offset 2 in Label1_Click all depend on this value
// and must change with it.
constexpr int kGridSide = 5;                      // points per side of the block
// Row 2, column 2 counted from zero: 2 * 5 + 2 = 12.
constexpr int kCentreLabel = 12;                  // the cursor's point
int cellWidth(const QWidget* w) {
    return std::max(kMinCellWidth, w->fontMetrics().horizontalAdvance(GridViewerNoDataText()) + kCellPadding);
}
// With cells at the minimum width this is 5 * 46 + 2 * 4 = 238 pixels.
int frameWidth(const QWidget* w) { return kGridSide * cellWidth(w) + 2 * kMargin; }
int cellHeight(const QWidget* w) { return std::max(kMinCellHeight, w->fontMetrics().height() + 4); }
// Top of the two text lines, 6 pixels below the cells: with 18-pixel rows, 4 + 90 + 6 = 100, which
// makes the frame 100 + 36 + 8 = 144 pixels high.
int textTop(const QWidget* w) { return kMargin + kGridSide * cellHeight(w) + 6; }
int frameHeight(const QWidget* w) { return textTop(w) + 2 * cellHeight(w) + 2 * kMargin; }
constexpr int kButtonWidth = 24, kButtonHeight = 20;
constexpr int kZoomGap = 6;                       // between Frame1 and Picture1
constexpr int kRightSlack = 2;                    // client area ends this far right of Picture1

// The zoom box shows this many picture pixels around the cursor, magnified
// to kZoomShown.
constexpr int kZoomSource = 50, kZoomShown = 150;

// First opening: the window's lower right corner at these parts of the
// screen.
constexpr double kFirstRight = 0.97, kFirstBottom = 0.95;

// Guarded pointers become null by themselves when their object is destroyed. As the window deletes
// itself on closing, a null g_viewer is what tells instance() to build a new one.
QPointer<frmGrid> g_viewer;
QPointer<QWidget> g_mainWindow;
QPointer<QAction> g_viewGridItem;

// With 46-pixel cells the client area is 4 + 238 = 242 pixels wide, or 242 + 6 + 151 + 2 = 401
// with the zoom box.
int clientWidth(const QWidget* w, bool zoomShown) {
    const int frameRight = kMargin + frameWidth(w);
    return zoomShown ? frameRight + kZoomGap + GridZoomBox::kSide + kRightSlack : frameRight;
}

// The taller of frame and zoom box decides, even while the box is hidden, so toggling the zoom
// changes only the width.
int clientHeight(const QWidget* w) { return std::max(frameHeight(w), GridZoomBox::kSide) + 2 * kMargin; }

} // namespace

// One static object for the whole run. It outlives each window, which is how a new window finds
// the last position and zoom choice.
GridViewerState& gridViewerState() {
    static GridViewerState s;
    return s;
}

// ---- Zoom box ----

GridZoomBox::GridZoomBox(QWidget* parent) : QWidget(parent), m_image(kSide, kSide, QImage::Format_RGB32) {
    setFixedSize(kSide, kSide);
    clear();
}

void GridZoomBox::clear() {
    m_image.fill(Qt::white);
    update();
}

// Paints over the stored image without erasing it first: whatever lies outside `target` keeps its
// earlier pixels, so callers clear() beforehand.
void GridZoomBox::drawStretched(const QImage& source, const QSize& target) {
    QPainter p(&m_image);
    p.drawImage(QRect(QPoint(0, 0), target), source.scaled(target, Qt::IgnoreAspectRatio, Qt::FastTransformation));
    update();
}

void GridZoomBox::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.drawImage(0, 0, m_image);
    // The cross is drawn on the widget and not into m_image, so image() returns the picture
    // without it.
    QPen cross(Qt::red);
    cross.setStyle(Qt::DashLine);
    p.setPen(cross);
    p.drawLine(kCrossAt, 0, kCrossAt, kSide - 1);   // Line1
    p.drawLine(0, kCrossAt, kSide - 1, kCrossAt);   // Line2
}

// ---- Window ----

frmGrid* frmGrid::instance(QWidget* owner) {
    if (!g_viewer) {
        // g_viewer is set before Form_Load runs, because Form_Load may call ShowCursorPosition,
        // whose hook calls instance() again. That inner call must find this window, or it would
        // build another.
        g_viewer = new frmGrid(owner);
        g_viewer->Form_Load();
    }
    return g_viewer;
}

frmGrid* frmGrid::current() { return g_viewer; }

frmGrid::frmGrid(QWidget* owner) : QWidget(owner, Qt::Tool) {
    setObjectName(QStringLiteral("frmGrid"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Elevation grid (m)"));
    // Shown as the cursor moves: it gives way to the window the user works in.
    MarkToolOpenedByItself(this);

    Frame1 = new QFrame(this);
    Frame1->setObjectName(QStringLiteral("Frame1"));
    Frame1->setFrameShape(QFrame::Box);
    for (int k = 0; k < int(Label1.size()); ++k) {
        QLabel* cell = new QLabel(QStringLiteral("-"), Frame1);
        cell->setObjectName(QStringLiteral("Label1(%1)").arg(k));
        cell->setAlignment(Qt::AlignCenter);
        if (k == kCentreLabel) ShowStateBackground(cell, Qt::white);
        // Labels do not handle clicks themselves; eventFilter catches the press and finds the cell
        // by its place in Label1.
        cell->installEventFilter(this);
        Label1[std::size_t(k)] = cell;
    }
    Label2 = new QLabel(Frame1);
    Label2->setObjectName(QStringLiteral("Label2"));
    ShowTextInColour(Label2, QColor(0, 128, 0));
    Label4 = new QLabel(Frame1);
    Label4->setObjectName(QStringLiteral("Label4"));
    ShowTextInColour(Label4, QColor(0, 0, 255));
    Command1 = new QPushButton(QStringLiteral(">"), Frame1);
    Command1->setObjectName(QStringLiteral("Command1"));
    // The button never takes the keyboard focus, so the arrow keys keep stepping the cursor after
    // a click on it.
    Command1->setFocusPolicy(Qt::NoFocus);
    connect(Command1, &QPushButton::clicked, this, &frmGrid::Command1_Click);
    Picture1 = new GridZoomBox(this);
    Picture1->setObjectName(QStringLiteral("Picture1"));
    for (QWidget* w : {static_cast<QWidget*>(Frame1), static_cast<QWidget*>(Picture1),
                       static_cast<QWidget*>(Command1)})
        w->installEventFilter(this);
    setFocusPolicy(Qt::StrongFocus);
    layOut();
}

// Places the controls from the same font-based helpers that setZoomShown uses for the window size,
// so both must keep to them. Cell k stands in column k % 5 and row k / 5: cell 7 is in column 2,
// row 1, at x = 4 + 2 * 46 = 96 and y = 4 + 18 = 22 with minimum sizes.
void frmGrid::layOut() {
    const int row = cellHeight(this);
    const int column = cellWidth(this);
    const int frame = frameWidth(this);
    const int top = textTop(this);
    Frame1->setGeometry(kMargin, kMargin, frame, frameHeight(this));
    for (int k = 0; k < int(Label1.size()); ++k)
        Label1[std::size_t(k)]->setGeometry(kMargin + (k % kGridSide) * column, kMargin + (k / kGridSide) * row,
                                            column - 2, row - 2);
    const int textWidth = frame - 2 * kMargin;
    Label2->setGeometry(kMargin, top, textWidth, row);
    Label4->setGeometry(kMargin, top + row, textWidth - kButtonWidth - kMargin, row);
    Command1->setGeometry(frame - kMargin - kButtonWidth, top + row, kButtonWidth,
                          std::max(kButtonHeight, row + 2));
    // Picture1 stands right of the frame, centred vertically.
    Picture1->move(kMargin + frame + kZoomGap, (clientHeight(this) - GridZoomBox::kSide) / 2);
}

void frmGrid::Form_Load() {
    TranslateForm(this);
    const GridViewerState& s = gridViewerState();
    // Applied before the cursor is shown again, so that the box is ready when the read-out fills
    // it.
    setZoomShown(s.GridZoomShown);
    if (s.GridZoomShown) {
        const CoordinateState& c = coordinateState();
        ShowCursorPosition(c.CursorLon, c.CursorLat);
    }
    // The frame's corner where it was left (the window has no frame yet).
    if (s.left != 0) MoveFrameTo(this, QPoint(s.left, s.top));
    // else placed when first shown
}

void frmGrid::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Only the first showing places the window; hiding and showing it again leaves it where the
    // user moved it.
    if (m_placed) return;
    m_placed = true;
    if (gridViewerState().left != 0) return;
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        // The lower right corner of the screen, with the frame the window
        // manager is about to add (a panel there takes it up onto the free
        // part of the screen once the window is framed).
        const QRect all = screen->geometry();
        // The frame margins are added because the outer corner is what gets placed. On a screen
        // 1920 pixels wide the right edge falls at int(0.97 * 1920) = 1862, and the left edge lies
        // the outer width before that.
        const QSize outer = size().grownBy(KnownFrameMargins(this));
        MoveFrameTo(this, QPoint(int(kFirstRight * all.width()) - outer.width(),
                                 int(kFirstBottom * all.height()) - outer.height()));
    }
}

// Keeps the stored flag, the button's sign, the box's visibility and the window's width in step;
// change the zoom through here.
void frmGrid::setZoomShown(bool shown) {
    gridViewerState().GridZoomShown = shown;
    Command1->setText(shown ? QStringLiteral("<") : QStringLiteral(">"));
    Picture1->setVisible(shown);
    setFixedSize(clientWidth(this, shown), clientHeight(this));
}

void frmGrid::showContents(const GridViewerContents& contents) {
    for (std::size_t k = 0; k < Label1.size(); ++k) Label1[k]->setText(contents.cells[k]);
    Label2->setText(contents.position);
    Label4->setText(contents.gridReference);
    if (contents.refreshZoom && gridViewerState().GridZoomShown) refreshZoom(contents.cursor);
}

void frmGrid::refreshZoom(const GeoPoint& cursor) {
    // Cleared first, so that each early return below leaves a white box and not the view of an
    // earlier cursor position.
    Picture1->clear();
    const QMdiArea* area = pictures::PictureHostArea();
    frmPic* picture = area ? pictures::AsPictureWindow(area->activeSubWindow()) : nullptr;
    if (!picture) return;
    float x = 0, y = 0;
    if (!GeoToPicture(*picture, cursor.lon_deg, cursor.lat_deg, x, y)) return;
    // The cursor's pixel gets index 25 of the 50 copied: for x = 100.7 the copy runs from 75 to
    // 124. Magnified three times, that pixel covers 75 to 77, whose middle, 76, is where the cross
    // stands.
    const QRect around(int(std::floor(x)) - kZoomSource / 2, int(std::floor(y)) - kZoomSource / 2, kZoomSource,
                       kZoomSource);
    // Near the picture's edge the copy still measures 50 by 50, with zero pixels outside the
    // picture, so the cursor stays under the cross.
    Picture1->drawStretched(picture->Picture1->image().copy(around), QSize(kZoomShown, kZoomShown));
}

void frmGrid::Command1_Click() {
    const bool show = !gridViewerState().GridZoomShown;
    if (show) {
        // The flag must be on before the read-out runs: the gridZoomOn hook reports it and
        // showContents checks it before refreshing the box. setZoomShown then reveals a box
        // already filled.
        gridViewerState().GridZoomShown = true;
        const CoordinateState& c = coordinateState();
        ShowCursorPosition(c.CursorLon, c.CursorLat);
    }
    setZoomShown(show);
}

void frmGrid::moveCursorTo(int column, int row) {
    const MapState& map = state();
    const ElevationGrid& grid = map.elevationGrid.raw(terrain::RawCellReaders::Key());
    const MapCorners& k = map.mapCorners;
    // A grid with a single column or row has no spacing to interpolate over, and the divisions
    // below would divide by zero.
    if (grid.columns() < 2 || grid.rows() < 2) return;
    column = std::clamp(column, 0, grid.lastColumn());
    row = std::clamp(row, 0, grid.lastRow());
    // Linear between the corners: column 0 lies at lon1 and the last at lon2. With lon1 = 10, lon2
    // = 11 and last column 100, column 25 gives 10.25. Rows run likewise from lat3 to lat2.
    const float lon = float(double(k.lon1) + (double(k.lon2) - k.lon1) * column / grid.lastColumn());
    const float lat = float(double(k.lat3) + (double(k.lat2) - k.lat3) * row / grid.lastRow());
    ShowCursorPosition(lon, lat);
}

// Labels count rows downwards while grid rows count upwards, hence the opposite signs. Label 0
// means two columns left and two rows up, label 12 no offset, and label 8 one column right and one
// row up (3 - 2 and 2 - 1).
void frmGrid::Label1_Click(int k) {
    const CoordinateState& c = coordinateState();
    moveCursorTo(c.CursorGridX + k % kGridSide - 2, c.CursorGridY + 2 - k / kGridSide);
}

bool frmGrid::KeyDown(int keyCode, int shift) {
    using namespace pictures;
    // Window switching comes first, so a key it uses never reaches the cursor steps below.
    if (SwitchPictureWindow(keyCode, shift)) return true;
    const CoordinateState& c = coordinateState();
    const MapState& map = state();
    const ElevationGrid& grid = map.elevationGrid.raw(terrain::RawCellReaders::Key());
    const MapCorners& k = map.mapCorners;
    switch (keyCode) {
    case VirtualKey::Escape: close(); return true;
    case VirtualKey::Left:
    case VirtualKey::Right: {
        // The key counts as used even when there is no grid to step through, so it is not passed
        // on.
        if (grid.columns() < 2) return true;
        const int column = keyCode == VirtualKey::Left ? std::max(0, c.CursorGridX - 1)
                                                       : std::min(grid.lastColumn(), c.CursorGridX + 1);
        // The cursor keeps its latitude.
        ShowCursorPosition(float(double(k.lon1) + (double(k.lon2) - k.lon1) * column / grid.lastColumn()),
                           c.CursorLat);
        return true;
    }
    case VirtualKey::Up:
    case VirtualKey::Down: {
        if (grid.rows() < 2) return true;
        // Up raises the row, as row 0 lies at lat3 and the last row at lat2. At either end the row
        // stays put.
        const int row = keyCode == VirtualKey::Up ? std::min(grid.lastRow(), c.CursorGridY + 1)
                                                  : std::max(0, c.CursorGridY - 1);
        // The cursor keeps its longitude.
        ShowCursorPosition(c.CursorLon,
                           float(double(k.lat3) + (double(k.lat2) - k.lat3) * row / grid.lastRow()));
        return true;
    }
    default: return false;
    }
}

void frmGrid::Form_Unload(bool closedByUser) {
    GridViewerState& s = gridViewerState();
    // The outer frame's corner is stored because Form_Load hands it back to MoveFrameTo, which
    // places that same corner; storing the client area's corner would shift the window at each
    // reopening.
    const QRect frame = OuterFrameOf(this);
    s.left = frame.left();
    s.top = frame.top();
    if (closedByUser && g_viewGridItem) g_viewGridItem->setChecked(false);
}

void frmGrid::closeEvent(QCloseEvent* event) {
    // A close by the window's own close command reaches the window from the
    // window system (spontaneous); the program's own closes do not.
    Form_Unload(event->spontaneous());
    QWidget::closeEvent(event);
}

// Serves the child controls on which the constructor installed it. Keys that KeyDown does not use,
// and presses outside the 25 cells, go on to the control.
bool frmGrid::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        // The window sees keys before its controls.
        const auto* key = static_cast<QKeyEvent*>(event);
        if (KeyDown(pictures::VirtualKeyCode(key), pictures::ShiftStateOf(key))) return true;
    } else if (event->type() == QEvent::MouseButtonPress) {
        const auto it = std::find(Label1.begin(), Label1.end(), watched);
        if (it != Label1.end()) {
            Label1_Click(int(it - Label1.begin()));
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

// Takes the keys that arrive while the window itself has the focus, since the filter is installed
// on its children only.
void frmGrid::keyPressEvent(QKeyEvent* event) {
    if (KeyDown(pictures::VirtualKeyCode(event), pictures::ShiftStateOf(event))) return;
    QWidget::keyPressEvent(event);
}

// ---- Connection to the cursor read-out ----

void ConnectGridViewer(QWidget* mainWindow, QAction* viewGridItem) {
    g_mainWindow = mainWindow;
    g_viewGridItem = viewGridItem;
    CursorReadoutHooks& hooks = cursorReadoutHooks();
    hooks.gridZoomOn = [] { return gridViewerState().GridZoomShown; };
    // Neither hook captures anything; the main window is read from g_mainWindow at each call and
    // matters only when instance() has to create the viewer. The contents are set before show(),
    // so the window does not appear with its placeholder dashes.
    hooks.showGridViewer = [](const GridViewerContents& contents) {
        frmGrid* viewer = frmGrid::instance(g_mainWindow);
        viewer->showContents(contents);
        if (!viewer->isVisible()) viewer->show();
    };
}

void DisconnectGridViewer() {
    CursorReadoutHooks& hooks = cursorReadoutHooks();
    // The hooks are emptied before the viewer is deleted, so that no later cursor read-out can
    // create it again. Deleting is harmless when no viewer is open, as the pointer is then null.
    hooks.gridZoomOn = {};
    hooks.showGridViewer = {};
    delete g_viewer;
    g_mainWindow = nullptr;
    g_viewGridItem = nullptr;
}

} // namespace terrain
