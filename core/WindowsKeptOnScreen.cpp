#include "core/WindowsKeptOnScreen.h"

#include "core/FrameMargins.h"
#include "core/ToolWindowsKeptClear.h"
#include "core/WindowsFittedToScreen.h"

#include <QApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QLayout>
#include <QResizeEvent>
#include <QPointer>
#include <QScreen>
#include <QTimer>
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
    return area.contains(before.marginsAdded(frame)) && !area.contains(OuterFrameOf(window));
}

// The window grew larger than the room its screen has for it.
bool GrewPastTheRoom(const QWidget* window, const QSize& old_size) {
    if (window->width() <= old_size.width() && window->height() <= old_size.height()) return false;
    const QSize room = ClientRoomOnScreen(window);
    return !room.isEmpty() && (window->width() > room.width() || window->height() > room.height());
}

// A window the user works in over the main window: one that has an owner
// (the main window, which owns the others, is where the tools float).
bool IsOwnedWorkWindow(const QWidget* w) { return w && !IsToolWindow(w) && w->parentWidget(); }

// Once the shown window has its place (at once, and again once a manager
// has framed and perhaps moved it): no tool window covers its buttons, or,
// for a tool window, the buttons of the window the user works in.
void KeepToolWindowsClear(QWidget* shown) {
    constexpr int kAfterFraming_ms = 250;
    QPointer<QWidget> window(shown);
    const auto clear = [window] {
        if (!window || !window->isVisible()) return;
        if (IsOwnedWorkWindow(window)) {
            MoveToolWindowsClearOf(window);
        } else if (const QWidget* worked = QApplication::activeWindow();
                   IsToolWindow(window) && IsOwnedWorkWindow(worked)) {
            MoveToolWindowClearOf(window, worked);
        }
    };
    QTimer::singleShot(0, window, clear);
    QTimer::singleShot(kAfterFraming_ms, window, clear);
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
            if (!IsFramedWindow(window)) return false;
            // Shown before the platform maps it: fitted at once, so that it
            // maps at the size it keeps.
            FitWindowToScreen(window);
            KeepFrameOnScreenOnceFramed(window);
            KeepToolWindowsClear(window);
        } else if (event->type() == QEvent::Resize && window->isWindow() && window->isVisible()) {
            const QSize old_size = static_cast<QResizeEvent*>(event)->oldSize();
            if (!IsFramedWindow(window) || !old_size.isValid()) return false;
            if (GrewPastTheRoom(window, old_size)) {
                // Fitted once this resize is over: not from inside it.
                QPointer<QWidget> grown(window);
                QTimer::singleShot(0, window, [grown] {
                    if (grown && grown->isVisible() && FitWindowToScreen(grown)) KeepFrameOnScreenOnceFramed(grown);
                });
            }
            if (GrewOffTheScreen(window, old_size)) KeepFrameOnScreenOnceFramed(window);
        }
        return false;
    }
};

// The window's frame lies partly off the free part of its screen.
bool LiesOffItsScreen(const QWidget* window) {
    const QScreen* screen = window->screen();
    return screen && !screen->availableGeometry().contains(OuterFrameOf(window));
}

// A window of a fixed size: the manager frames it as one the user cannot
// resize.
bool IsPinned(const QWidget* window) {
    if (const QLayout* layout = window->layout(); layout && layout->sizeConstraint() == QLayout::SetFixedSize)
        return true;
    return window->minimumSize() == window->maximumSize();
}

// A window of a fixed size that is fitted becomes one the user can resize,
// and a manager may frame such a window anew, with more room (openbox adds
// a grip under it): fitted inside the old frame, it then stands a few
// pixels past the screen's edge. Once the manager has framed it anew, a
// window that lies off the screen is fitted inside its new frame.
void FitAgainOnceReframed(QWidget* fitted, QMargins fitted_in) {
    constexpr int kReframed_ms[] = {150, 400, 1000};
    QPointer<QWidget> window(fitted);
    for (const int after_ms : kReframed_ms)
        QTimer::singleShot(after_ms, fitted, [window, fitted_in] {
            if (!window || !window->isVisible() || !IsFramedWindow(window)) return;
            const QMargins frame = FrameMarginsOf(window);
            if (frame.isNull() || frame == fitted_in || !LiesOffItsScreen(window)) return;
            FitWindowToScreen(window);
            KeepFrameOnScreenOnceFramed(window);
        });
}

// A screen that changed its size or its free part (a resolution set
// smaller, a panel added, a monitor unplugged) while windows were shown on
// it: each shown window that no longer lies whole on the free part of its
// screen is fitted to it and brought onto it, as when it is shown. Windows
// that still lie whole on it stay where they are.
void PlaceWindowsOnChangedScreens() {
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (!window->isVisible() || !IsFramedWindow(window) || !LiesOffItsScreen(window)) continue;
        const bool pinned = IsPinned(window);
        const QMargins frame = FrameMarginsOf(window);
        if (FitWindowToScreen(window) && pinned && !frame.isNull()) FitAgainOnceReframed(window, frame);
        KeepFrameOnScreenOnceFramed(window);
    }
}

// Several signals come for one change (the screen's size, then its free
// part once the manager has worked it out): the windows are looked at once
// the window system has settled, and again when a later signal comes.
class ScreenWatcher : public QObject {
public:
    explicit ScreenWatcher(QObject* parent) : QObject(parent) {
        m_settle.setSingleShot(true);
        m_settle.setInterval(kSettle_ms);
        connect(&m_settle, &QTimer::timeout, this, &PlaceWindowsOnChangedScreens);
        for (QScreen* screen : QGuiApplication::screens()) watch(screen);
        connect(qApp, &QGuiApplication::screenAdded, this, [this](QScreen* screen) {
            watch(screen);
            m_settle.start();
        });
        connect(qApp, &QGuiApplication::screenRemoved, this, [this] { m_settle.start(); });
    }

private:
    static constexpr int kSettle_ms = 100;

    void watch(QScreen* screen) {
        connect(screen, &QScreen::geometryChanged, this, [this] { m_settle.start(); });
        connect(screen, &QScreen::availableGeometryChanged, this, [this] { m_settle.start(); });
    }

    QTimer m_settle;
};

} // namespace

void KeepWindowsOnScreen() {
    static WindowKeeper* keeper = nullptr;
    if (keeper || !qApp) return;
    keeper = new WindowKeeper(qApp);
    qApp->installEventFilter(keeper);
    new ScreenWatcher(keeper);
}
