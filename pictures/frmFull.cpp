#include "pictures/frmFull.h"

#include "core/InFrontAfterRestore.h"
#include "pictures/PictureBox.h"
#include "pictures/PictureWindows.h"
#include "pictures/frmPic.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScreen>

#include <algorithm>

namespace pictures {
namespace {

const QColor kBackground(100, 100, 100);
constexpr int kStep_px = 10;      // an arrow key's pan
constexpr int kFineStep_px = 1;   // with Shift, Ctrl or Alt held

bool modifierHeld(Qt::KeyboardModifiers m) {
    return (m & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier)) != 0;
}

} // namespace

frmFull::frmFull(const QImage& image, QWidget* owner)
    : QWidget(owner, Qt::Window | Qt::FramelessWindowHint | Qt::Tool) {
    setObjectName(QStringLiteral("frmFull"));
    setAttribute(Qt::WA_DeleteOnClose);
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, kBackground);
    setPalette(p);
    setFocusPolicy(Qt::StrongFocus);
    Picture1 = new PictureBox(this);
    Picture1->setObjectName(QStringLiteral("Picture1"));
    Picture1->setPictureSize(image.width(), image.height());
    Picture1->setPicture(image);
    Picture1->installEventFilter(this);
    Picture1->setMouseTracking(true);
    Picture1->setFocusPolicy(Qt::NoFocus);
    setCursor(Qt::CrossCursor);
    Picture1->setCursor(Qt::CrossCursor);
    fillScreen(owner);
    // Restored after a minimise, the main window comes back under the view,
    // which keeps the keyboard.
    KeepInFrontAfterRestore(this);
}

// The view takes the whole screen itself: without a window manager the
// full-screen request is only a hint nobody answers, and the window would
// keep the picture's size with the picture placed outside it.
void frmFull::fillScreen(const QWidget* owner) {
    QScreen* s = owner && owner->screen() ? owner->screen() : QGuiApplication::primaryScreen();
    if (!s) return;
    setScreen(s);
    setGeometry(s->geometry());
}

QPoint frmFull::pictureOffset() const { return Picture1->pos(); }

void frmFull::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (!m_activated) activate();
    activateWindow();
    setFocus();
}

void frmFull::activate() {
    m_activated = true;
    const QScreen* s = screen() ? screen() : QGuiApplication::primaryScreen();
    if (s && geometry() != s->geometry()) setGeometry(s->geometry());
    m_view = s ? s->geometry().size() : size();
    const int left = (m_view.width() - Picture1->width()) / 2;
    const int top = (m_view.height() - Picture1->height()) / 2;
    m_panH = left < 0;
    m_panV = top < 0;
    movePicture(left, top);
}

void frmFull::movePicture(int left, int top) { Picture1->move(left, top); }

void frmFull::keyPressEvent(QKeyEvent* event) {
    const bool modified = modifierHeld(event->modifiers());
    const int step = modified ? kFineStep_px : kStep_px;
    int left = Picture1->x(), top = Picture1->y();
    const int minLeft = m_view.width() - Picture1->width(), minTop = m_view.height() - Picture1->height();
    switch (event->key()) {
    case Qt::Key_Left:
        if (m_panH) left = std::min(0, left + step);
        break;
    case Qt::Key_Up:
        if (m_panV) top = std::min(0, top + step);
        break;
    case Qt::Key_Right:
        if (m_panH) left = std::max(minLeft, left - step);
        break;
    case Qt::Key_Down:
        if (m_panV) top = std::max(minTop, top - step);
        break;
    case Qt::Key_Shift:
    case Qt::Key_Control:
    case Qt::Key_Alt:
    case Qt::Key_AltGr:
    case Qt::Key_Meta:
        // Shift, Ctrl or Alt alone keeps the view open; its own press does
        // not always carry its modifier flag yet.
        return;
    default:
        if (!modified) close();
        return;
    }
    movePicture(left, top);
}

void frmFull::mouseDoubleClickEvent(QMouseEvent*) { close(); }

bool frmFull::eventFilter(QObject* watched, QEvent* event) {
    if (watched != Picture1) return QWidget::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        const auto* e = static_cast<QMouseEvent*>(event);
        // The last position starts at the press: a click without a move does
        // not pan by a distance left over from moves before it.
        m_press = m_last = e->position().toPoint();
        Picture1->setCursor(Qt::SizeAllCursor);
        return true;
    }
    case QEvent::MouseMove:
        m_last = static_cast<QMouseEvent*>(event)->position().toPoint();
        return true;
    case QEvent::MouseButtonRelease: {
        int left = Picture1->x(), top = Picture1->y();
        if (m_panH) left = std::min(0, std::max(m_view.width() - Picture1->width(), left + (m_last.x() - m_press.x())));
        if (m_panV)
            top = std::min(0, std::max(m_view.height() - Picture1->height(), top + (m_last.y() - m_press.y())));
        movePicture(left, top);
        Picture1->setCursor(Qt::CrossCursor);
        return true;
    }
    case QEvent::MouseButtonDblClick:
        close();
        return true;
    default: return QWidget::eventFilter(watched, event);
    }
}

frmFull* ShowFullScreen(QWidget* pictureWindow) {
    frmPic* picture = AsPictureWindow(pictureWindow);
    if (!picture || !picture->Picture1) return nullptr;
    const PictureBox* box = picture->Picture1;
    const QImage copy = box->image().copy(0, 0, box->ScaleWidth(), box->ScaleHeight());
    auto* view = new frmFull(copy, picture->window());
    view->Source = picture;
    view->showFullScreen();
    return view;
}

} // namespace pictures
