#include "core/WindowsKeptOnScreen.h"

#include "core/FrameMargins.h"

#include <QApplication>
#include <QEvent>
#include <QResizeEvent>
#include <QScreen>
#include <QWidget>

namespace {

// A window the manager frames and places itself: one that has a frame of
// its own (not a menu, tool-tip or borderless window) and is neither
// maximised nor full-screen.
bool IsFramedWindow(const QWidget* w) {
    if (!w->isWindow()) return false;
    const Qt::WindowType type = w->windowType();
    if (type != Qt::Window && type != Qt::Dialog && type != Qt::Tool && type != Qt::Sheet) return false;
    if (w->windowFlags() & Qt::FramelessWindowHint) return false;
    return !(w->windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen | Qt::WindowMinimized));
}

// The window grew past the free part of the screen, from a place where it
// lay whole before: its frame at the size it had.
bool GrewOffTheScreen(const QWidget* window, const QSize& old_size) {
    if (!old_size.isValid() || (window->width() <= old_size.width() && window->height() <= old_size.height()))
        return false;
    const QScreen* screen = window->screen();
    if (!screen) return false;
    const QRect area = screen->availableGeometry();
    const QMargins frame = FrameMarginsOf(window);
    const QRect before(window->geometry().topLeft(), old_size);
    return area.contains(before.marginsAdded(frame)) && !area.contains(window->frameGeometry());
}

// Every window shown, and every shown window that grows, is watched until
// it is framed and then brought whole onto the screen.
class WindowKeeper : public QObject {
public:
    using QObject::QObject;

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (!watched->isWidgetType()) return false;
        auto* window = static_cast<QWidget*>(watched);
        if (event->type() == QEvent::Show) {
            if (IsFramedWindow(window)) KeepFrameOnScreenOnceFramed(window);
        } else if (event->type() == QEvent::Resize && window->isWindow() && window->isVisible()) {
            const QSize old_size = static_cast<QResizeEvent*>(event)->oldSize();
            if (IsFramedWindow(window) && GrewOffTheScreen(window, old_size)) KeepFrameOnScreenOnceFramed(window);
        }
        return false;
    }
};

} // namespace

void KeepWindowsOnScreen() {
    static WindowKeeper* keeper = nullptr;
    if (keeper || !qApp) return;
    keeper = new WindowKeeper(qApp);
    qApp->installEventFilter(keeper);
}
