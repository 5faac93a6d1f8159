#include "core/FrameMargins.h"

#include <QApplication>
#include <QGuiApplication>
#include <qguiapplication_platform.h>
#include <QEvent>
#include <QPointer>
#include <QScreen>
#include <QTimer>

#include <memory>
#include <optional>

#include <xcb/xcb.h>

#include <cstdint>
#include <cstdlib>

namespace {

xcb_connection_t* XConnection() {
    const auto* x11 = qApp ? qApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->connection() : nullptr;
}

// A window's size on the X server, in the server's pixels, inside its
// border, and that border.
struct XGeometry {
    int width = 0, height = 0, border = 0;
};

std::optional<XGeometry> XGeometryOf(xcb_connection_t* connection, xcb_window_t window) {
    xcb_get_geometry_reply_t* g = xcb_get_geometry_reply(connection, xcb_get_geometry(connection, window), nullptr);
    if (!g) return std::nullopt;
    const XGeometry out{g->width, g->height, g->border_width};
    std::free(g);
    return out;
}

// The frame a manager that follows the desktop conventions says it puts
// round the window (_NET_FRAME_EXTENTS: left, right, top, bottom), read
// from the server each time; null when it says none. Such a manager's
// frame window may hold more than the frame (an invisible grip or shadow
// round it), so its word goes before the frame window's size.
QMargins XFrameExtentsOf(xcb_connection_t* connection, xcb_window_t window) {
    static const xcb_atom_t extents = [connection] {
        static const char kName[] = "_NET_FRAME_EXTENTS";
        xcb_intern_atom_reply_t* atom = xcb_intern_atom_reply(
            connection, xcb_intern_atom(connection, 1, sizeof kName - 1, kName), nullptr);
        const xcb_atom_t found = atom ? atom->atom : xcb_atom_t(XCB_NONE);
        std::free(atom);
        return found;
    }();
    if (extents == XCB_NONE) return {};
    xcb_get_property_reply_t* property = xcb_get_property_reply(
        connection, xcb_get_property(connection, 0, window, extents, XCB_ATOM_CARDINAL, 0, 4), nullptr);
    if (!property) return {};
    QMargins found;
    if (property->format == 32 && xcb_get_property_value_length(property) == 4 * 4) {
        const auto* v = static_cast<const std::uint32_t*>(xcb_get_property_value(property));
        if (v[0] < 10000 && v[1] < 10000 && v[2] < 10000 && v[3] < 10000)
            found = QMargins(int(v[0]), int(v[2]), int(v[1]), int(v[3]));
    }
    std::free(property);
    return found;
}

QMargins InLogicalPixels(const QMargins& native, const QWidget* window) {
    const qreal ratio = window->devicePixelRatioF();
    if (ratio == 1.0) return native;
    return QMargins(qRound(native.left() / ratio), qRound(native.top() / ratio), qRound(native.right() / ratio),
                    qRound(native.bottom() / ratio));
}

// The frame round the window as the X server has it now, in logical
// pixels: the extents its manager states, else the manager's frame window
// (the client's ancestor just below the root) with its border, against the
// client's own area. Null when the
// window was not put in a frame (not yet, or by no manager), or when the
// server cannot be asked.
// Qt's own frameGeometry keeps the margins it last worked out until the
// window is next configured: read between the window's mapping and the
// manager's reparenting, they stay 0 while the frame has a title bar, and a
// window placed with them lands with its title bar above the screen.
QMargins XFrameMarginsOf(const QWidget* window) {
    const WId id = window->internalWinId();
    xcb_connection_t* connection = XConnection();
    if (id == 0 || !connection) return {};
    if (const QMargins stated = XFrameExtentsOf(connection, xcb_window_t(id)); !stated.isNull())
        return InLogicalPixels(stated, window);
    xcb_window_t top = xcb_window_t(id);
    for (int depth = 0; depth < 16; ++depth) {
        xcb_query_tree_reply_t* tree = xcb_query_tree_reply(connection, xcb_query_tree(connection, top), nullptr);
        if (!tree) return {};
        const xcb_window_t parent = tree->parent, root = tree->root;
        std::free(tree);
        if (parent == root || parent == XCB_NONE) break;
        top = parent;
    }
    if (top == xcb_window_t(id)) return {};
    const std::optional<XGeometry> frame = XGeometryOf(connection, top);
    const std::optional<XGeometry> client = XGeometryOf(connection, xcb_window_t(id));
    if (!frame || !client) return {};
    // The client's corner inside the frame window, whose own origin lies
    // inside the frame's border.
    xcb_translate_coordinates_reply_t* at = xcb_translate_coordinates_reply(
        connection, xcb_translate_coordinates(connection, xcb_window_t(id), top, 0, 0), nullptr);
    if (!at) return {};
    const int left = at->dst_x + frame->border, top_px = at->dst_y + frame->border;
    std::free(at);
    const QMargins native(left, top_px, frame->width + 2 * frame->border - left - client->width,
                          frame->height + 2 * frame->border - top_px - client->height);
    if (native.left() < 0 || native.top() < 0 || native.right() < 0 || native.bottom() < 0) return {};
    return InLogicalPixels(native, window);
}

} // namespace

QMargins FrameMarginsOf(const QWidget* window) {
    if (!window->testAttribute(Qt::WA_WState_Created)) return {};
    if (const QMargins framed = XFrameMarginsOf(window); !framed.isNull()) return framed;
    // Not on X, or no frame there yet: the frame the platform reports.
    const QRect frame = window->frameGeometry();
    const QRect client = window->geometry();
    const QMargins margins{client.left() - frame.left(), client.top() - frame.top(), frame.right() - client.right(),
                           frame.bottom() - client.bottom()};
    if (margins.left() < 0 || margins.top() < 0 || margins.right() < 0 || margins.bottom() < 0) return {};
    return margins;
}

QRect OuterFrameOf(const QWidget* window) {
    const QMargins frame = FrameMarginsOf(window);
    return frame.isNull() ? window->frameGeometry() : window->geometry().marginsAdded(frame);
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

// Where a window's frame is asked to go once it is framed: its corner at a
// point, its middle on the middle of the free part of the screen (worked out
// from the frame as the manager made it, not from a guess made before), or
// nowhere (left where it is, only kept on the screen).
struct FrameGoal {
    enum class Kind { Stay, Corner, Centre } kind = Kind::Stay;
    QPoint corner;
    static FrameGoal stay() { return {}; }
    static FrameGoal at(QPoint corner) { return {Kind::Corner, corner}; }
    static FrameGoal centred() { return {Kind::Centre, {}}; }
};

// Moves the framed window the least that puts its frame where `goal` asks,
// with the whole frame on the free part of the screen. True when it moved.
bool PlaceFramed(QWidget* window, const FrameGoal& goal) {
    const QScreen* screen = window->screen();
    if (!screen) return false;
    const QRect frame = OuterFrameOf(window);
    const QRect free = screen->availableGeometry();
    QRect wanted(frame);
    if (goal.kind == FrameGoal::Kind::Corner) wanted.moveTopLeft(goal.corner);
    if (goal.kind == FrameGoal::Kind::Centre)
        wanted.moveTopLeft(free.topLeft() + QPoint((free.width() - frame.width()) / 2,
                                                    (free.height() - frame.height()) / 2));
    wanted.translate(ShiftInto(wanted, free));
    const QPoint shift = wanted.topLeft() - frame.topLeft();
    if (shift.isNull()) return false;
    // The client area is moved, not the frame's corner: every manager places
    // a client where it is asked to.
    window->setGeometry(window->geometry().translated(shift));
    return true;
}

// Once the window is framed: its frame put where `goal` asks, as near as
// keeps the whole frame on the free part of the screen. Looks again a moment later while no frame is
// known, and a few times after placing it, keeping the frame on the screen.
void PlaceOnceFramed(QPointer<QWidget> window, FrameGoal goal, int polls_left) {
    if (!window || !window->isVisible()) return;
    if (FrameMarginsOf(window).isNull()) {
        if (polls_left > 0)
            QTimer::singleShot(kFramePoll_ms, window, [window, goal, polls_left] {
                PlaceOnceFramed(window, goal, polls_left - 1);
            });
        return;
    }
    // The frame a window is first seen in can still be growing: a manager
    // may put the client in its frame window before it adds the title bar,
    // and a frame of a border alone reads as framed. A later look that finds
    // the frame grew places the asked corner again with the frame as it is
    // now; one that finds the same frame follows the manager's own moves.
    auto placedWith = std::make_shared<QRect>(OuterFrameOf(window));
    PlaceFramed(window, goal);
    for (const int after_ms : kSecondLooks_ms)
        QTimer::singleShot(after_ms, window, [window, goal, placedWith] {
            if (!window || !window->isVisible()) return;
            if (FrameMarginsOf(window).isNull()) return;
            const QRect now = OuterFrameOf(window);
            const bool frameChanged = now.size() != placedWith->size();
            *placedWith = now;
            PlaceFramed(window, frameChanged ? goal : FrameGoal::stay());
        });
}

// Waits for the window's next showing, then for its frame.
class FirstShowWatcher : public QObject {
public:
    FirstShowWatcher(QWidget* window, FrameGoal goal) : QObject(window), m_goal(goal) {
        window->installEventFilter(this);
    }

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Show && watched == parent()) {
            QWidget* window = static_cast<QWidget*>(watched);
            window->removeEventFilter(this);
            // Some platforms frame the window as it shows: placed at once.
            PlaceOnceFramed(window, m_goal, kFramePolls);
            deleteLater();
        }
        return false;
    }

private:
    FrameGoal m_goal;
};

} // namespace

void PlaceFrameCornerOnceFramed(QWidget* window, QPoint frame_corner) {
    if (!window) return;
    if (window->isVisible()) {
        PlaceOnceFramed(window, FrameGoal::at(frame_corner), kFramePolls);
        return;
    }
    new FirstShowWatcher(window, FrameGoal::at(frame_corner));
}

void CentreFrameOnScreen(QWidget* window) {
    if (!window) return;
    const QScreen* screen = window->screen();
    if (!screen) return;
    // A first place from the size the window has now and the frame it is
    // expected to get, so that it maps near its place; the frame it gets
    // settles it.
    QRect frame(QPoint(), window->size().grownBy(ExpectedFrameMargins(window)));
    frame.moveCenter(screen->availableGeometry().center());
    const QMargins margins = KnownFrameMargins(window);
    window->setGeometry(QRect(frame.topLeft() + QPoint(margins.left(), margins.top()), window->size()));
    if (window->isVisible()) PlaceOnceFramed(window, FrameGoal::centred(), kFramePolls);
    else new FirstShowWatcher(window, FrameGoal::centred());
}

void KeepFrameOnScreenOnceFramed(QWidget* window) {
    if (window) PlaceOnceFramed(window, FrameGoal::stay(), kFramePolls);
}

void MoveFrameTo(QWidget* window, QPoint frame_corner) {
    if (!window) return;
    // A frameless window is its own frame: no manager frame to wait for.
    if (window->windowFlags() & Qt::FramelessWindowHint) {
        window->move(frame_corner);
        return;
    }
    const QMargins frame = KnownFrameMargins(window);
    window->setGeometry(QRect(frame_corner + QPoint(frame.left(), frame.top()), window->size()));
    if (!window->isVisible()) PlaceFrameCornerOnceFramed(window, frame_corner);
    else PlaceOnceFramed(window, FrameGoal::at(frame_corner), kFramePolls);
}
