#include "core/TaskBarHint.h"

#include <QEvent>
#include <QGuiApplication>
#include <QPointer>
#include <QWindow>
#include <qguiapplication_platform.h>

#include <xcb/xcb.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <iterator>
#include <vector>

namespace {

xcb_connection_t* XConnection() {
    const auto* x11 = qApp ? qApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->connection() : nullptr;
}

xcb_atom_t atomNamed(xcb_connection_t* connection, const char* name, std::uint16_t length) {
    xcb_intern_atom_reply_t* reply =
        xcb_intern_atom_reply(connection, xcb_intern_atom(connection, 0, length, name), nullptr);
    const xcb_atom_t atom = reply ? reply->atom : xcb_atom_t(XCB_NONE);
    std::free(reply);
    return atom;
}

struct StateAtoms {
    xcb_atom_t state = XCB_NONE;
    xcb_atom_t skipTaskBar = XCB_NONE;
};

StateAtoms stateAtoms(xcb_connection_t* connection) {
    static constexpr char kState[] = "_NET_WM_STATE";
    static constexpr char kSkip[] = "_NET_WM_STATE_SKIP_TASKBAR";
    // One connection for the program's life: asked once.
    static const StateAtoms atoms{atomNamed(connection, kState, sizeof kState - 1),
                                  atomNamed(connection, kSkip, sizeof kSkip - 1)};
    return atoms;
}

// The window's _NET_WM_STATE atoms as the X server has them.
std::vector<xcb_atom_t> statesOf(xcb_connection_t* connection, xcb_window_t window, xcb_atom_t property) {
    constexpr std::uint32_t kMostStates = 64;
    std::vector<xcb_atom_t> states;
    xcb_get_property_reply_t* reply = xcb_get_property_reply(
        connection, xcb_get_property(connection, 0, window, property, XCB_ATOM_ATOM, 0, kMostStates), nullptr);
    if (!reply) return states;
    if (reply->format == 32 && reply->type == XCB_ATOM_ATOM) {
        const auto* values = static_cast<const xcb_atom_t*>(xcb_get_property_value(reply));
        const int count = xcb_get_property_value_length(reply) / int(sizeof(xcb_atom_t));
        states.assign(values, values + count);
    }
    std::free(reply);
    return states;
}

// The program's main windows: the only ones with a button in the task bar.
constexpr const char* kListedInTaskBar[] = {
    "frmMain",   // vlteng's window, holding the pictures
    "frmPath",   // the radio path viewer's window
};

// Looks again once the window is on the screen. A window hidden and shown
// at once can be mapped while the manager is still taking the state off its
// hidden self: the mark written before the map was then taken off with it,
// and the manager framed the window unmarked. By the time the window is
// exposed the manager has done with both; a missing mark is asked for then.
class MarkAgainWhenExposed : public QObject {
public:
    explicit MarkAgainWhenExposed(QWidget* window) : QObject(window), m_window(window) {
        setObjectName(QLatin1String(kName));
    }
    static constexpr char kName[] = "taskBarMarkAgainWhenExposed";

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Expose) {
            const auto* shown = qobject_cast<QWindow*>(watched);
            if (shown && shown->isExposed()) {
                watched->removeEventFilter(this);
                setObjectName(QString());   // the next showing looks for itself
                if (m_window) SetShownInTaskBar(m_window, false);
                deleteLater();
            }
        }
        return false;
    }

private:
    QPointer<QWidget> m_window;
};

void markAgainWhenExposed(QWidget* window) {
    QWindow* handle = window->windowHandle();
    if (!handle || window->findChild<MarkAgainWhenExposed*>(QLatin1String(MarkAgainWhenExposed::kName),
                                                          Qt::FindDirectChildrenOnly))
        return;
    handle->installEventFilter(new MarkAgainWhenExposed(window));
}

// A window of its own that the manager frames and a task bar could list:
// not a menu, tool-tip or a window the manager never sees.
bool IsManagedWindow(const QWidget* w) {
    if (!w->isWindow()) return false;
    switch (w->windowType()) {
    case Qt::Window:
    case Qt::Dialog:
    case Qt::Sheet:
    case Qt::Drawer:
    case Qt::Tool:
    case Qt::SplashScreen: break;
    default: return false;
    }
    return !(w->windowFlags() & Qt::X11BypassWindowManagerHint);
}

// Gives every top-level window its mark as it is shown.
class TaskBarKeeper : public QObject {
public:
    using QObject::QObject;

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::Show || !watched->isWidgetType()) return false;
        auto* window = static_cast<QWidget*>(watched);
        if (IsManagedWindow(window)) SetShownInTaskBar(window, ShownInTaskBar(window));
        return false;
    }
};

// The manager is asked to add or take off the mark of a mapped window (it
// owns the window's state then).
void askManager(xcb_connection_t* connection, xcb_window_t id, const StateAtoms& atoms, bool add) {
    xcb_client_message_event_t message{};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = id;
    message.type = atoms.state;
    constexpr std::uint32_t kRemove = 0, kAdd = 1, kFromAnApplication = 1;
    message.data.data32[0] = add ? kAdd : kRemove;
    message.data.data32[1] = atoms.skipTaskBar;
    message.data.data32[3] = kFromAnApplication;
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
    if (screen)
        xcb_send_event(connection, 0, screen->root,
                       XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT,
                       reinterpret_cast<const char*>(&message));
}

bool isMapped(xcb_connection_t* connection, xcb_window_t id) {
    xcb_get_window_attributes_reply_t* attributes =
        xcb_get_window_attributes_reply(connection, xcb_get_window_attributes(connection, id), nullptr);
    const bool mapped = attributes && attributes->map_state != XCB_MAP_STATE_UNMAPPED;
    std::free(attributes);
    return mapped;
}

} // namespace

void KeepTaskBarToTheRule() {
    static TaskBarKeeper* keeper = nullptr;
    if (keeper || !qApp) return;
    keeper = new TaskBarKeeper(qApp);
    qApp->installEventFilter(keeper);
}

bool ShownInTaskBar(const QWidget* window) {
    if (!window || !window->isWindow()) return false;
    const char* name = window->metaObject()->className();
    return std::any_of(std::begin(kListedInTaskBar), std::end(kListedInTaskBar),
                       [name](const char* listed) { return qstrcmp(name, listed) == 0; });
}

void SetShownInTaskBar(QWidget* window, bool shown) {
    if (!window) return;
    xcb_connection_t* connection = XConnection();
    if (!connection) return;
    const StateAtoms atoms = stateAtoms(connection);
    if (atoms.state == XCB_NONE || atoms.skipTaskBar == XCB_NONE) return;
    QWidget* top = window->window();
    const auto id = xcb_window_t(top->winId());
    // The window is not mapped yet: its own property is what the manager
    // reads when it maps. Qt adds its states to the property and keeps
    // those it finds there.
    std::vector<xcb_atom_t> states = statesOf(connection, id, atoms.state);
    const auto mark = std::find(states.begin(), states.end(), atoms.skipTaskBar);
    const bool marked = mark != states.end();
    if (shown) {
        if (!marked) return;
        states.erase(mark);
    } else {
        if (!top->isVisible() || !top->windowHandle() || !top->windowHandle()->isExposed())
            markAgainWhenExposed(top);
        if (marked) return;
        states.push_back(atoms.skipTaskBar);
    }
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, id, atoms.state, XCB_ATOM_ATOM, 32,
                        std::uint32_t(states.size()), states.data());
    if (isMapped(connection, id)) askManager(connection, id, atoms, !shown);
    xcb_flush(connection);
}

bool IsKeptOutOfTaskBar(const QWidget* window) {
    if (!window) return false;
    xcb_connection_t* connection = XConnection();
    if (!connection) return false;
    const StateAtoms atoms = stateAtoms(connection);
    if (atoms.state == XCB_NONE || atoms.skipTaskBar == XCB_NONE) return false;
    for (const xcb_atom_t s : statesOf(connection, xcb_window_t(window->window()->winId()), atoms.state))
        if (s == atoms.skipTaskBar) return true;
    return false;
}
