// The picture window's keys and the events of its controls: every key goes
// to the window switcher first, then to the picture's own key handler; the
// mouse on the picture and on the corner grip goes to the pointer handlers
// (pictures/PictureMouse.h); the wheel scrolls the picture.
#include "pictures/frmPic.h"

#include "pictures/PictureHelpers.h"
#include "pictures/PictureMouse.h"
#include "pictures/VirtualKeys.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QScrollBar>
#include <QWheelEvent>

#include <cmath>

bool frmPic::KeyDown(int keyCode, int shift) {
    // Ctrl with a digit, plus or minus, and Page Up or Down switch windows.
    if (pictures::SwitchPictureWindow(keyCode, shift)) return true;
    return pictures::PictureKeyDown(*this, keyCode, shift);
}

void frmPic::keyPressEvent(QKeyEvent* event) {
    if (KeyDown(pictures::VirtualKeyCode(event), pictures::ShiftStateOf(event))) return;
    QMdiSubWindow::keyPressEvent(event);
}

bool frmPic::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
    case QEvent::KeyPress: {
        // The window sees every key before its controls.
        auto* key = static_cast<QKeyEvent*>(event);
        if (KeyDown(pictures::VirtualKeyCode(key), pictures::ShiftStateOf(key))) return true;
        break;
    }
    case QEvent::Resize:
        if (watched == inner) onResized();
        break;
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
        if (watched == Label1 && event->type() == QEvent::MouseButtonPress) Label1->hide();
        if ((watched == Picture1 || watched == Picture2) &&
            pictures::RoutePictureMouse(*this, static_cast<QWidget*>(watched), *static_cast<QMouseEvent*>(event)))
            return true;
        break;
    case QEvent::FocusOut:
        if (watched == Picture1) inFocus = false;
        break;
    case QEvent::Wheel:
        if (watched == Picture1) {
            // The wheel scrolls the picture as it would over its scroll bar.
            auto* wheel = static_cast<QWheelEvent*>(event);
            const bool across = wheel->modifiers().testFlag(Qt::ShiftModifier) ||
                                std::abs(wheel->angleDelta().x()) > std::abs(wheel->angleDelta().y());
            QScrollBar* bar = across ? HScroll1 : VScroll1;
            if (bar->isVisible()) {
                QWheelEvent forwarded(wheel->position(), wheel->globalPosition(), wheel->pixelDelta(),
                                      wheel->angleDelta(), wheel->buttons(),
                                      wheel->modifiers() & ~Qt::ShiftModifier, wheel->phase(),
                                      wheel->inverted());
                QCoreApplication::sendEvent(bar, &forwarded);
                return true;
            }
        }
        break;
    default:
        break;
    }
    return QMdiSubWindow::eventFilter(watched, event);
}
