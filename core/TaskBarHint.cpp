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
                if (m_window) KeepOutOfTaskBar(m_window);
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

} // namespace

void KeepOutOfTaskBar(QWidget* window) {
    if (!window) return;
    xcb_connection_t* connection = XConnection();
    if (!connection) return;
    const StateAtoms atoms = stateAtoms(connection);
    if (atoms.state == XCB_NONE || atoms.skipTaskBar == XCB_NONE) return;
    const auto id = xcb_window_t(window->window()->winId());
    // The window is not mapped yet: its own property is what the manager
    // reads when it maps. Qt adds its states to the property and keeps
    // those it finds there.
    std::vector<xcb_atom_t> states = statesOf(connection, id, atoms.state);
    const bool marked = std::find(states.cbegin(), states.cend(), atoms.skipTaskBar) != states.cend();
    if (!window->isVisible() || !window->window()->windowHandle() || !window->window()->windowHandle()->isExposed())
        markAgainWhenExposed(window->window());
    if (marked) return;
    states.push_back(atoms.skipTaskBar);
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, id, atoms.state, XCB_ATOM_ATOM, 32,
                        std::uint32_t(states.size()), states.data());
    // A window already mapped asks the manager, which owns the property then.
    xcb_get_window_attributes_reply_t* attributes =
        xcb_get_window_attributes_reply(connection, xcb_get_window_attributes(connection, id), nullptr);
    const bool mapped = attributes && attributes->map_state != XCB_MAP_STATE_UNMAPPED;
    std::free(attributes);
    if (mapped) {
        xcb_client_message_event_t message{};
        message.response_type = XCB_CLIENT_MESSAGE;
        message.format = 32;
        message.window = id;
        message.type = atoms.state;
        constexpr std::uint32_t kAdd = 1, kFromAnApplication = 1;
        message.data.data32[0] = kAdd;
        message.data.data32[1] = atoms.skipTaskBar;
        message.data.data32[3] = kFromAnApplication;
        const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
        if (screen)
            xcb_send_event(connection, 0, screen->root,
                           XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT,
                           reinterpret_cast<const char*>(&message));
    }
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
