#include "core/FrameMargins.h"

#include <QApplication>
#include <QGuiApplication>
#include <qguiapplication_platform.h>
#include <QEvent>
#include <QPointer>
#include <QScreen>
#include <QTimer>

#include <optional>

#include <xcb/xcb.h>

#include <cstdlib>

QMargins FrameMarginsOf(const QWidget* window) {
    if (!window->testAttribute(Qt::WA_WState_Created)) return {};
    const QRect frame = window->frameGeometry();
    const QRect client = window->geometry();
    const QMargins margins{client.left() - frame.left(), client.top() - frame.top(), frame.right() - client.right(),
                           frame.bottom() - client.bottom()};
    if (margins.left() < 0 || margins.top() < 0 || margins.right() < 0 || margins.bottom() < 0) return {};
    // A manager may frame a window with its border alone (twm's dialogs
    // without DecorateTransients): the margins Qt reports are then 0.
    const int border_px = ManagerBorderOf(window);
    return margins + QMargins(border_px, border_px, border_px, border_px);
}

int ManagerBorderOf(const QWidget* window) {
    const WId id = window->internalWinId();
    if (id == 0) return 0;
    const auto* x11 = qApp ? qApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    xcb_connection_t* connection = x11 ? x11->connection() : nullptr;
    if (!connection) return 0;
    // The manager's frame window is the client's ancestor just below the root.
    xcb_window_t top = xcb_window_t(id);
    for (int depth = 0; depth < 16; ++depth) {
        xcb_query_tree_reply_t* tree = xcb_query_tree_reply(connection, xcb_query_tree(connection, top), nullptr);
        if (!tree) return 0;
        const xcb_window_t parent = tree->parent, root = tree->root;
        std::free(tree);
        if (parent == root || parent == XCB_NONE) break;
        top = parent;
    }
    if (top == xcb_window_t(id)) return 0;   // not framed by a manager
    xcb_get_geometry_reply_t* geometry = xcb_get_geometry_reply(connection, xcb_get_geometry(connection, top), nullptr);
    if (!geometry) return 0;
    const int border_px = geometry->border_width;
    std::free(geometry);
    return border_px;
}

QRect OuterFrameOf(const QWidget* window) {
    const int border_px = ManagerBorderOf(window);
    return window->frameGeometry().marginsAdded(QMargins(border_px, border_px, border_px, border_px));
}

namespace {

// How often and how long to look for the frame after the window is shown.
constexpr int kFramePoll_ms = 50;
constexpr int kFramePolls = 40;

// The shift that brings `frame` inside `area` (towards its top-left corner
// when the frame is larger than the area).
QPoint ShiftInto(const QRect& frame, const QRect& area) {
    int dx = 0, dy = 0;
    if (frame.right() > area.right()) dx = area.right() - frame.right();
    if (frame.left() + dx < area.left()) dx = area.left() - frame.left();
    if (frame.bottom() > area.bottom()) dy = area.bottom() - frame.bottom();
    if (frame.top() + dy < area.top()) dy = area.top() - frame.top();
    return {dx, dy};
}

// Second looks once the window was placed: a manager that places the
// window again after framing it (or whose frame the window system learns
// in two steps) is followed for this long.
constexpr int kSecondLooks_ms[] = {150, 400, 1000};

// Moves the framed window the least that puts its frame's corner at
// `frame_corner` (or leaves it where it is when none is asked) with the
// whole frame on the free part of the screen. True when it moved.
bool PlaceFramed(QWidget* window, std::optional<QPoint> frame_corner) {
    const QScreen* screen = window->screen();
    if (!screen) return false;
    const QRect frame = OuterFrameOf(window);
    QRect wanted(frame_corner.value_or(frame.topLeft()), frame.size());
    wanted.translate(ShiftInto(wanted, screen->availableGeometry()));
    const QPoint shift = wanted.topLeft() - frame.topLeft();
    if (shift.isNull()) return false;
    // The client area is moved, not the frame's corner: every manager places
    // a client where it is asked to.
    window->setGeometry(window->geometry().translated(shift));
    return true;
}

// Once the window is framed: its frame's corner put at `frame_corner` (or
// left where it is when none is asked), as near as keeps the whole frame on
// the free part of the screen. Looks again a moment later while no frame is
// known, and a few times after placing it, keeping the frame on the screen.
void PlaceOnceFramed(QPointer<QWidget> window, std::optional<QPoint> frame_corner, int polls_left) {
    if (!window || !window->isVisible()) return;
    if (FrameMarginsOf(window).isNull()) {
        if (polls_left > 0)
            QTimer::singleShot(kFramePoll_ms, window, [window, frame_corner, polls_left] {
                PlaceOnceFramed(window, frame_corner, polls_left - 1);
            });
        return;
    }
    PlaceFramed(window, frame_corner);
    for (const int after_ms : kSecondLooks_ms)
        QTimer::singleShot(after_ms, window, [window] {
            if (window && window->isVisible() && !FrameMarginsOf(window).isNull()) PlaceFramed(window, std::nullopt);
        });
}

// Waits for the window's next showing, then for its frame.
class FirstShowWatcher : public QObject {
public:
    FirstShowWatcher(QWidget* window, QPoint frame_corner) : QObject(window), m_frameCorner(frame_corner) {
        window->installEventFilter(this);
    }

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Show && watched == parent()) {
            QWidget* window = static_cast<QWidget*>(watched);
            window->removeEventFilter(this);
            // Some platforms frame the window as it shows: placed at once.
            PlaceOnceFramed(window, m_frameCorner, kFramePolls);
            deleteLater();
        }
        return false;
    }

private:
    QPoint m_frameCorner;
};

} // namespace

void PlaceFrameCornerOnceFramed(QWidget* window, QPoint frame_corner) {
    if (!window) return;
    if (window->isVisible()) {
        PlaceOnceFramed(window, frame_corner, kFramePolls);
        return;
    }
    new FirstShowWatcher(window, frame_corner);
}

void KeepFrameOnScreenOnceFramed(QWidget* window) {
    if (window) PlaceOnceFramed(window, std::nullopt, kFramePolls);
}

void MoveFrameTo(QWidget* window, QPoint frame_corner) {
    if (!window) return;
    const QMargins frame = KnownFrameMargins(window);
    window->setGeometry(QRect(frame_corner + QPoint(frame.left(), frame.top()), window->size()));
    if (!window->isVisible()) PlaceFrameCornerOnceFramed(window, frame_corner);
    else PlaceOnceFramed(window, frame_corner, kFramePolls);
}
