#include "mainwindow/ToolbarStrip.h"

#include "core/ReadableText.h"
#include "core/CommandsWait.h"
#include "core/TaskControl.h"
#include "mainwindow/ToolbarIcons.h"

#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOption>
#include <QToolTip>

namespace mainwindow {

namespace {

inline const QColor kLandCoverOnColor(160, 255, 160);
inline const QColor kLandCoverOffColor(255, 160, 140);
inline constexpr int kFrameGap_px = 3;   // the hot frame stands 3 pixels round the image

// The mouse-button state as the toolbar handlers take it: 1 left, 2 right,
// 4 middle, added.
int buttonState(const QMouseEvent* e) {
    return static_cast<int>(e->buttons() & (Qt::LeftButton | Qt::RightButton | Qt::MiddleButton));
}

} // namespace

ToolbarStrip::ToolbarStrip(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("Picture1"));
    setMouseTracking(true);
    setAttribute(Qt::WA_OpaquePaintEvent);
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
}

QSize ToolbarStrip::landCoverLabelSize() const {
    const QFontMetrics fm(font());
    return QSize(fm.horizontalAdvance(tr("Land cover")) + 8, fm.height() + 2);
}

void ToolbarStrip::layOut(int innerWidth_px, const ToolbarFlags& shown, bool taskRunning) {
    ToolbarLayoutInput in;
    in.innerWidth_px = innerWidth_px;
    in.shown = shown;
    in.taskRunning = taskRunning;
    in.labelSize = landCoverLabelSize();
    LayOutToolbar(m_layout, in);
    if (m_hotIndex >= 0 && !m_layout.visible[m_hotIndex]) m_hotIndex = -1;
    setFixedHeight(m_layout.height_px);
    update();
}

void ToolbarStrip::setLandCoverOn(bool on) {
    if (m_landCoverOn == on) return;
    m_landCoverOn = on;
    update();
}

void ToolbarStrip::setCommandAvailable(std::function<bool(int)> available) {
    m_available = std::move(available);
    update();
}

int ToolbarStrip::imageAt(QPoint p) const {
    for (int k = kToolbarButtonCount - 1; k >= 0; --k)
        if (m_layout.visible[k] && m_layout.imageRect(k).contains(p)) return k;
    return -1;
}

QPoint ToolbarStrip::relativeTo(int button, QPoint p) const {
    return p - QPoint(m_layout.left[button], m_layout.top[button]);
}

void ToolbarStrip::hotDraw(int k, int state, QPoint rel) {
    if (k >= 0 && (rel.x() < -2 || rel.x() > kButtonImage_px + 1 || rel.y() < -2 || rel.y() > kButtonImage_px + 1))
        k = -1;   // a pressed button that holds the mouse, with the pointer gone elsewhere
    const bool alreadyDrawn = k == m_hotIndex && state == m_hotState;
    if ((k != -1 && m_layout.visible[k] && !alreadyDrawn) || (k == -1 && m_hotIndex >= 0)) update();
    m_hotIndex = k;
    m_hotState = state;
}

void ToolbarStrip::dispatch(int k, QPoint rel) {
    hotDraw(k, 0, rel);
    int i = m_hotIndex;
    if (CommandsWait() && i != kStopButton) i = -1;
    if (i < 0) return;
    hotDraw(-1, 0, QPoint());
    emit buttonClicked(i);
}

void ToolbarStrip::mousePressEvent(QMouseEvent* e) {
    const QPoint pos = e->position().toPoint();
    if (m_layout.labelVisible && m_layout.labelRect.contains(pos) && e->button() == Qt::LeftButton) {
        m_labelPressed = true;
        return;
    }
    const int k = imageAt(pos);
    if (k >= 0) {
        m_capture = k;
        hotDraw(k, buttonState(e), relativeTo(k, pos));
        return;
    }
    if (e->button() == Qt::RightButton && !CommandsWait()) {
        m_capture = -2;
        emit chooserRequested();
        return;
    }
    m_capture = -1;
    hotDraw(HitTestToolbar(m_layout, pos), buttonState(e), QPoint());
}

void ToolbarStrip::mouseMoveEvent(QMouseEvent* e) {
    const QPoint pos = e->position().toPoint();
    if (m_capture >= 0) {
        hotDraw(m_capture, buttonState(e), relativeTo(m_capture, pos));
    } else if (m_capture == -1) {
        hotDraw(HitTestToolbar(m_layout, pos), buttonState(e), QPoint());
    } else {
        const int k = imageAt(pos);
        if (k >= 0)
            hotDraw(k, 0, relativeTo(k, pos));
        else
            hotDraw(HitTestToolbar(m_layout, pos), 0, QPoint());
    }
}

void ToolbarStrip::mouseReleaseEvent(QMouseEvent* e) {
    const QPoint pos = e->position().toPoint();
    if (m_labelPressed) {
        m_labelPressed = false;
        if (m_layout.labelVisible && m_layout.labelRect.contains(pos)) emit landCoverClicked();
        return;
    }
    const int capture = m_capture;
    m_capture = -2;
    if (capture >= 0) {
        dispatch(capture, relativeTo(capture, pos));
    } else if (capture == -1) {
        hotDraw(HitTestToolbar(m_layout, pos), 0, QPoint());
        if (m_hotIndex >= 0) dispatch(m_hotIndex, QPoint());
    }
}

void ToolbarStrip::leaveEvent(QEvent* event) {
    if (m_capture == -2) hotDraw(-1, 0, QPoint());
    QWidget::leaveEvent(event);
}

bool ToolbarStrip::event(QEvent* event) {
    if (event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        int k = imageAt(help->pos());
        if (k < 0) k = HitTestToolbar(m_layout, help->pos());
        if (k >= 0)
            QToolTip::showText(help->globalPos(), tr(ToolbarButtons()[k].toolTip), this,
                               m_layout.imageRect(k).adjusted(-4, -3, 4, 3));
        else
            QToolTip::hideText();
        return true;
    }
    return QWidget::event(event);
}

void ToolbarStrip::changeEvent(QEvent* event) {
    // The pictures are drawn for the strip's background: a new palette
    // draws them again.
    if (event->type() == QEvent::PaletteChange) m_pixmaps.fill(QPixmap());
    if (event->type() == QEvent::FontChange || event->type() == QEvent::PaletteChange ||
        event->type() == QEvent::StyleChange)
        update();
    QWidget::changeEvent(event);
}

const QPixmap& ToolbarStrip::pixmap(int button) {
    const qreal ratio = devicePixelRatioF();
    if (ratio != m_pixmapRatio) {
        m_pixmaps.fill(QPixmap());
        m_pixmapRatio = ratio;
    }
    if (m_pixmaps[button].isNull())
        m_pixmaps[button] = ToolbarIconPixmap(button, ratio, palette().color(QPalette::Window));
    return m_pixmaps[button];
}

void ToolbarStrip::paintButtons(QPainter& p) {
    QStyleOption opt;
    opt.initFrom(this);
    for (int k = 0; k < kToolbarButtonCount; ++k) {
        if (!m_layout.visible[k]) continue;
        QPoint at(m_layout.left[k], m_layout.top[k]);
        if (k == m_hotIndex && m_hotState > 0) at += QPoint(1, 1);
        const bool available = !m_available || m_available(k);
        if (available)
            p.drawPixmap(at, pixmap(k));
        else
            p.drawPixmap(at, style()->generatedIconPixmap(QIcon::Disabled, pixmap(k), &opt));
    }
}

void ToolbarStrip::paintHotFrame(QPainter& p) {
    if (m_hotIndex < 0 || !m_layout.visible[m_hotIndex]) return;
    const int l = m_layout.left[m_hotIndex] - kFrameGap_px;
    const int t = m_layout.top[m_hotIndex] - kFrameGap_px;
    const int r = m_layout.left[m_hotIndex] + kButtonImage_px + kFrameGap_px;
    const int b = m_layout.top[m_hotIndex] + kButtonImage_px + kFrameGap_px;
    const bool pressed = m_hotState > 0;
    const QColor light = palette().color(QPalette::Light);
    const QColor shadow = palette().color(QPalette::Dark);
    // Raised: light above and left, shadow below and right; pressed: swapped.
    p.setPen(pressed ? shadow : light);
    p.drawLine(l, t, r, t);
    p.drawLine(l, t, l, b);
    p.setPen(pressed ? light : shadow);
    p.drawLine(r, t, r, b);
    p.drawLine(l, b, r, b);
}

void ToolbarStrip::paintLandCover(QPainter& p) {
    if (!m_layout.labelVisible) return;
    const QRect r = m_layout.labelRect;
    const QColor back = m_landCoverOn ? kLandCoverOnColor : kLandCoverOffColor;
    p.fillRect(r, back);
    // The label's colour is its own: so is the text on it (the palette's is
    // white under a dark theme).
    p.setPen(TextColourOn(back));
    p.drawRect(r.adjusted(0, 0, -1, -1));
    p.drawText(r, Qt::AlignCenter, tr("Land cover"));
}

void ToolbarStrip::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), palette().color(QPalette::Window));
    const QColor shadow = palette().color(QPalette::Dark);
    const QColor light = palette().color(QPalette::Light);
    p.setPen(shadow);
    p.drawLine(0, 0, width(), 0);   // the strip's top edge
    for (const QLine& line : m_layout.separators) {
        p.setPen(shadow);
        p.drawLine(line);
        p.setPen(light);
        p.drawLine(line.translated(1, 0));
    }
    paintButtons(p);
    paintHotFrame(p);
    paintLandCover(p);
}

} // namespace mainwindow
