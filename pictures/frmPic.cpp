/*
 * Builds the picture window's controls and overlays and keeps them in step with its size, its
 * activation and running tasks. A change of window state or of the inner area's size leads to
 * onResized and on to ArrangePictureForm, which places picture, scroll bars and grip; after that
 * the bars move the picture. The window enters the picture registry in its constructor and leaves
 * it on closing, before it is deleted. Shared picture state holds the current picture, the last
 * window state and the pending signal header.
 */
#include "pictures/frmPic.h"

#include "core/FormTranslation.h"
#include "core/PathText.h"
#include "core/TaskControl.h"
#include "core/CommandsWait.h"
#include "pictures/NeighbourLinks.h"
#include "pictures/ObjectEditorLink.h"
#include "pictures/PictureLayout.h"
#include "pictures/PictureState.h"
#include "pictures/PictureWindowRegistry.h"
#include "pictures/UnitOverlayHooks.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QLabel>
#include <QMdiArea>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QWheelEvent>
#include <cmath>

namespace {

const QColor kPictureBackground(128, 128, 128);
const QColor kToolTipBackground(255, 255, 192);
const QColor kMeasureUnderColour(64, 64, 64);
constexpr double kUnitLabelPointSize = 7.5;
constexpr int kStereoSmall_px = 9;
constexpr int kStereoLarge_px = 11;
constexpr int kLinkLineWidth_px = 2;
// Two pixels wider than the green line over it, which leaves a black edge of one pixel on either
// side.
constexpr int kLinkOutlineWidth_px = 4;
constexpr int kMeasureUnderWidth_px = 3;

// The corner between the two scroll bars: a sizing grip, blank while the
// window is maximised.
class CornerGrip : public QWidget {
public:
    explicit CornerGrip(QWidget* parent) : QWidget(parent) {
        setCursor(Qt::SizeFDiagCursor);
        setAutoFillBackground(true);
    }
    void setBlank(bool blank) {
        m_blank = blank;
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.fillRect(rect(), palette().window());
        if (m_blank) return;
        // Three diagonal ridges toward the lower-right corner.
        const QColor light = palette().light().color();
        const QColor dark = palette().dark().color();
        const int w = width();
        const int h = height();
        // i is the ridge's distance from the corner. On a 16 by 16 grip the first dark line runs
        // from (12, 15) to (15, 12) and the light one beside it from (11, 15) to (15, 11).
        for (int i = 4; i <= 12; i += 4) {
            p.setPen(dark);
            p.drawLine(w - i, h - 1, w - 1, h - i);
            p.setPen(light);
            p.drawLine(w - i - 1, h - 1, w - 1, h - i - 1);
        }
    }

private:
    bool m_blank = false;
};

// The progress scale of some tasks is the size of the current picture; with
// no picture window made yet there is none (the scale is 0 either way).
void setPictureTaskScales() {
    // The static installs the callbacks once, with the first window. They look up CurrentPicture
    // at each call rather than keep a window, so they still work after that first window has gone.
    static const bool scalesSet = [] {
        taskScales().currentPictureWidth = [] {
            const frmPic* w = pictures::state().CurrentPicture.data();
            return w ? w->Picture1->ScaleWidth() : 0;
        };
        taskScales().currentPictureHeight = [] {
            const frmPic* w = pictures::state().CurrentPicture.data();
            return w ? w->Picture1->ScaleHeight() : 0;
        };
        return true;
    }();
    (void)scalesSet;
}

} // namespace

frmPic::frmPic(QWidget* parent) : QMdiSubWindow(parent) {
    setObjectName(QStringLiteral("frmPic"));
    // Closing deletes the window, so a frmPic has to be created with new.
    setAttribute(Qt::WA_DeleteOnClose);
    inner = new QWidget(this);
    inner->setObjectName(QStringLiteral("inner"));
    inner->setAutoFillBackground(true);
    setWidget(inner);

    Picture1 = new PictureBox(inner);
    Picture1->setObjectName(QStringLiteral("Picture1"));
    Picture1->setBackColor(kPictureBackground);
    Picture3 = new PictureBox(inner);
    Picture3->setObjectName(QStringLiteral("Picture3"));
    Picture3->hide();
    HScroll1 = new QScrollBar(Qt::Horizontal, inner);
    HScroll1->setObjectName(QStringLiteral("HScroll1"));
    HScroll1->hide();
    VScroll1 = new QScrollBar(Qt::Vertical, inner);
    VScroll1->setObjectName(QStringLiteral("VScroll1"));
    VScroll1->hide();
    Picture2 = new CornerGrip(inner);
    Picture2->setObjectName(QStringLiteral("Picture2"));
    Picture2->hide();

    Label1 = new QLabel(Picture1);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setFrameShape(QFrame::Box);
    Label1->setAutoFillBackground(true);
    QPalette tipPalette = Label1->palette();
    tipPalette.setColor(QPalette::Window, kToolTipBackground);
    tipPalette.setColor(QPalette::WindowText, Qt::black);
    Label1->setPalette(tipPalette);
    Label1->hide();
    Label1->installEventFilter(this);

    setUpOverlays();

    // A bar's value is the number of pixels scrolled off at the left or top, so the picture sits
    // at its negative: value 120 puts Picture1 at x = -120.
    connect(HScroll1, &QScrollBar::valueChanged, this,
            [this](int value) { Picture1->move(-value, Picture1->y()); });
    connect(VScroll1, &QScrollBar::valueChanged, this,
            [this](int value) { Picture1->move(Picture1->x(), -value); });
    connect(this, &QMdiSubWindow::windowStateChanged, this, &frmPic::onStateChanged);
    // The filter on inner reports its resizes to onResized and catches keys while a task has moved
    // the focus there.
    inner->installEventFilter(this);
    Picture1->installEventFilter(this);
    Picture1->setMouseTracking(true);   // the mouse read-out follows without a button
    Picture2->installEventFilter(this);
    // While a task runs the picture takes no commands, but the window keeps
    // the keys that pause, slow down and stop the task.
    inner->setFocusPolicy(Qt::ClickFocus);
    connect(&TaskNotifier::instance(), &TaskNotifier::commandsLocked, this, &frmPic::onCommandsLocked);
    connect(&TaskNotifier::instance(), &TaskNotifier::currentPictureRepaintRequested, this, [this] {
        // repaint draws at once instead of waiting for the event loop, which a running task may
        // hold up. Windows other than the current one ignore the request.
        if (pictures::state().CurrentPicture == this) Picture1->repaint();
    });

    pictures::detail::RegisterPictureWindow(this);
    setPictureTaskScales();

    // Load steps: captions, an empty signal layer, the unit markers, an empty
    // picture box with persistent drawing.
    TranslateForm(this);
    m_signal.dim(0, 0, 0);
    // Marker item 0 always exists; the others follow the unit table.
    ensureUnitMarker(0);
    for (int i = pictures::UnitTableLowerBound(); i <= pictures::UnitTableUpperBound(); ++i)
        ensureUnitMarker(i);
    Picture1->clearPicture();
    Picture1->setAutoRedraw(true);
}

frmPic::~frmPic() {
    // The sub-window's own destructor still reports a state change; by then
    // this is no frmPic any more, so its handler must not be called.
    disconnect(this, &QMdiSubWindow::windowStateChanged, this, &frmPic::onStateChanged);
    // closeEvent has already done this for a closed window. The call here covers one deleted
    // without being closed, so unregistering twice has to be harmless.
    pictures::detail::UnregisterPictureWindow(this);
}

// Overlays are added lowest first, so the order of the addOverlay calls decides what covers what.
// Picture1 must exist before this runs, as it becomes the owner of the overlays.
void frmPic::setUpOverlays() {
    auto line = [this](OverlayLine& l, const QColor& colour, int width, Qt::PenStyle style) {
        l.setOwner(Picture1);
        l.setBorderColor(colour);
        l.setBorderWidth(width);
        l.setBorderStyle(style);
    };
    // The link line's black outline lies under its green centre.
    for (int i = 3; i < 6; ++i) line(Line4[i], Qt::black, kLinkOutlineWidth_px, Qt::SolidLine);
    for (int i = 0; i < 3; ++i) line(Line4[i], QColor(0, 255, 0), kLinkLineWidth_px, Qt::SolidLine);
    for (int i : {3, 4, 5, 0, 1, 2}) Picture1->addOverlay(&Line4[i]);

    line(Line5, kMeasureUnderColour, kMeasureUnderWidth_px, Qt::SolidLine);
    line(Line3, Qt::yellow, 1, Qt::DotLine);
    line(Line1, Qt::red, 1, Qt::DotLine);
    line(Line2, Qt::red, 1, Qt::DotLine);
    for (OverlayLine* l : {&Line5, &Line3, &Line1, &Line2}) Picture1->addOverlay(l);

    for (int i = 0; i < 4; ++i) {
        OverlayShape& s = Shape1[i];
        s.setOwner(Picture1);
        // Items 0 and 1 form the small pair, 2 and 3 the large one, each with one red and one cyan
        // shape; the two pairs also differ in how they combine with the picture.
        s.setBorderColor(i == 0 || i == 3 ? Qt::red : Qt::cyan);
        s.setDrawMode(i < 2 ? OverlayMode::MergePen : OverlayMode::MaskPen);
        const int side = i < 2 ? kStereoSmall_px : kStereoLarge_px;
        s.setGeometry(0, 0, side, side);
        Picture1->addOverlay(&s);
    }
    Shape2.setOwner(Picture1);
    Shape2.setBorderColor(Qt::white);
    Shape2.setBorderStyle(Qt::DotLine);
    Shape2.setDrawMode(OverlayMode::XorPen);
    Picture1->addOverlay(&Shape2);
}

// Makes items on demand and may be called again for an index that exists. Growing leaves null
// entries between: with item 0 alone present, a call for 5 makes both vectors six long and fills
// slot 5, while 1 to 4 stay null until asked for.
bool frmPic::ensureUnitMarker(int i) {
    if (i < 0) return false;
    if (static_cast<std::size_t>(i) >= Label4.size()) {
        Image1.resize(i + 1, nullptr);
        Label4.resize(i + 1, nullptr);
    }
    if (!Image1[i]) {
        auto* icon = new QLabel(Picture1);
        icon->setObjectName(QStringLiteral("Image1_%1").arg(i));
        icon->hide();
        Image1[i] = icon;
    }
    if (!Label4[i]) {
        auto* label = new QLabel(QStringLiteral("X"), Picture1);
        label->setObjectName(QStringLiteral("Label4_%1").arg(i));
        QFont font = label->font();
        font.setPointSizeF(kUnitLabelPointSize);
        label->setFont(font);
        label->adjustSize();
        label->setEnabled(false);
        label->hide();
        Label4[i] = label;
    }
    return true;
}

void frmPic::DimSig(std::int16_t w, std::int16_t h, std::int16_t pix) { m_signal.dim(w, h, pix); }

QString frmPic::CurSig(std::int16_t x, std::int16_t y) const { return m_signal.reading(x, y); }

// The header comes from shared state and not from the grid, so PendingSignalHeader must describe
// this grid before the call.
void frmPic::CopySig(const pictures::SignalGrid& grid) {
    m_signal.copyFrom(pictures::state().PendingSignalHeader, grid);
}

bool frmPic::SigSavePic(const QString& path, QString* error) {
    return pictures::SaveSigFile(path, m_signal.header, m_signal.grid, error);
}

pictures::SigLoadResult frmPic::SigLoadPic(const QString& path, QString* error) {
    return pictures::LoadSigFile(path, m_signal.header, m_signal.grid, error);
}

int frmPic::innerWidth() const { return inner->width(); }
int frmPic::innerHeight() const { return inner->height(); }

int frmPic::windowStateCode() const {
    if (isMinimized()) return WindowStateCode::Minimised;
    if (isMaximized()) return WindowStateCode::Maximised;
    return WindowStateCode::Normal;
}

void frmPic::setWindowStateCode(int code) {
    // The active flag is the one kept, so changing the size state does not change the activation.
    // Code 0 and unknown codes add no flag and give a normal window.
    Qt::WindowStates states = windowState() & Qt::WindowActive;
    if (code == WindowStateCode::Minimised) states |= Qt::WindowMinimized;
    else if (code == WindowStateCode::Maximised) states |= Qt::WindowMaximized;
    setWindowState(states);
}

void frmPic::putWaypoint() {
    const pictures::ObjectEditorLink& link = pictures::objectEditorLink();
    if (link.putWaypoint) link.putWaypoint();
}

void frmPic::onStateChanged(Qt::WindowStates oldState, Qt::WindowStates newState) {
    // Maximising an active window passes both activation tests and goes straight to the layout,
    // while a mere activation causes no layout.
    if (newState.testFlag(Qt::WindowActive) && !oldState.testFlag(Qt::WindowActive)) onActivated();
    if (!newState.testFlag(Qt::WindowActive) && oldState.testFlag(Qt::WindowActive)) inFocus = false;
    const Qt::WindowStates sizeStates = Qt::WindowMinimized | Qt::WindowMaximized;
    if ((oldState & sizeStates) != (newState & sizeStates)) onResized();
}

void frmPic::onCommandsLocked(bool locked) {
    const bool active = mdiArea() && mdiArea()->activeSubWindow() == this;
    if (locked) {
        // Read before disabling, because a disabled widget loses the focus and the answer would
        // then be false.
        const bool hadFocus = Picture1->hasFocus();
        Picture1->setEnabled(false);
        // inner stays enabled and filtered, so the task keys still reach KeyDown.
        if (hadFocus || active) inner->setFocus();
    } else {
        Picture1->setEnabled(true);
        // Limited to the active window; otherwise every open picture would grab the focus in turn
        // when the task ends.
        if (active) Picture1->setFocus();
    }
}

void frmPic::onActivated() {
    // During a task or a quiet activation the read-out, the status text and the activated signal
    // are all left out.
    if (CommandsWait() || pictures::state().QuietActivation) return;
    QString readout = pictures::MainCursorReadout();
    // Drops a reading left from another picture: "... S=12" loses its last part. A new one is
    // added below if this picture shows its cross-hair, has no visible selection and holds a
    // reading there.
    const qsizetype cut = readout.indexOf(QStringLiteral(" S="));
    if (cut >= 0) readout.truncate(cut);
    if (Line1.Visible() && !Shape2.Visible()) {
        const QString reading = CurSig(static_cast<std::int16_t>(std::lround(Line1.X1())),
                                       static_cast<std::int16_t>(std::lround(Line2.Y1())));
        if (!reading.isEmpty()) readout += QStringLiteral(" S=") + reading;
    }
    pictures::SetMainCursorReadout(readout);
    SetStatusText(Source);
    emit activated(this);
}

void frmPic::onResized() {
    pictures::ArrangePictureForm(this);
    // The next picture window opens maximised when this one is.
    if (windowStateCode() != WindowStateCode::Minimised) pictures::SetMainChildState(windowStateCode());
}

void frmPic::closeEvent(QCloseEvent* event) {
    // The task test is skipped when the main window itself is closing, so a running task cannot
    // keep this window open.
    if (!pictures::MainWindowIsClosing() && CommandsWait()) {
        // Closing a window while a task runs stops the task instead; a
        // flight playing is no task, and the window closes.
        StopTask();
        event->ignore();
        return;
    }
    if (pictures::state().CurrentPicture == this) pictures::state().CurrentPicture = nullptr;
    // Gone for the rest of the program at once, though deleted a little later.
    pictures::detail::UnregisterPictureWindow(this);
    event->accept();
    QMdiSubWindow::closeEvent(event);
}

namespace pictures {

namespace {
// Shows a scroll bar with its range, keeping the picture and the bar's value
// together: a position outside the new range moves back inside it.
void placeBar(QScrollBar* bar, const QRect& geometry, int maximum, int pictureOffset) {
    bar->setGeometry(geometry);
    // Without blocked signals setRange and setValue could move the picture before both coordinates
    // are settled. The caller reads the value back and moves it once.
    bar->blockSignals(true);
    // The range must come before the value, which is clamped to it: a top of -300 with a new
    // maximum of 200 gives value 200, and the caller then uses -200. A negative maximum counts as
    // 0.
    bar->setRange(0, std::max(0, maximum));
    bar->setPageStep(kScrollLargeChange_px);
    bar->setSingleStep(1);
    bar->setValue(-pictureOffset);
    bar->blockSignals(false);
    bar->show();
    bar->raise();
}
} // namespace

void ArrangePictureForm(frmPic* window) {
    if (!window || window->windowStateCode() == WindowStateCode::Minimised) return;
    state().PictureWindowState = static_cast<std::int16_t>(window->windowStateCode());
    PictureBox* picture = window->Picture1;
    PictureLayoutInput in;
    in.innerWidth = window->innerWidth();
    in.innerHeight = window->innerHeight();
    in.pictureWidth = picture->width();
    in.pictureHeight = picture->height();
    in.pictureLeft = picture->x();
    in.pictureTop = picture->y();
    const PictureLayout layout = ComputePictureLayout(in);

    int left = layout.pictureLeft;
    int top = layout.pictureTop;
    if (layout.vBar) {
        placeBar(window->VScroll1, layout.vBarRect, layout.vMax, top);
        // The bar may have pulled the offset back into its range, so its value replaces the
        // layout's top.
        top = -window->VScroll1->value();
    } else {
        window->VScroll1->hide();
    }
    if (layout.hBar) {
        placeBar(window->HScroll1, layout.hBarRect, layout.hMax, left);
        left = -window->HScroll1->value();
    } else {
        window->HScroll1->hide();
    }
    picture->move(left, top);

    // Picture2 is declared as a plain QWidget; the cast holds because the constructor makes it a
    // CornerGrip.
    auto* grip = static_cast<CornerGrip*>(window->Picture2);
    if (layout.grip) {
        grip->setGeometry(layout.gripRect);
        grip->setBlank(window->windowStateCode() == WindowStateCode::Maximised);
        grip->show();
        grip->raise();
    } else {
        grip->hide();
    }
    // A picture disabled by a running task refuses the focus, which then stays where it was.
    picture->setFocus();
}

QString PictureCaption(const QString& path) { return FileNameOf(path); }

} // namespace pictures
