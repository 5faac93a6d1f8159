#include "core/TaskBarHint.h"

#include <QGuiApplication>
#include <qguiapplication_platform.h>

#include <xcb/xcb.h>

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
    for (const xcb_atom_t s : states)
        if (s == atoms.skipTaskBar) return;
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
