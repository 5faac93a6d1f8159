#pragma once
// The room a window manager's frame takes around a top-level window: known
// once the window has been framed, else taken from its owner's frame or, for
// want of one, from the title bar and borders the style gives a frame. A
// window that places itself counts them, or its bottom opens under the
// screen's edge.
#include <QMargins>
#include <QStyle>
#include <QWidget>

// The frame the window manager put round the window, as the window system
// has it at this moment (on X: the _NET_FRAME_EXTENTS the manager states,
// else the frame window it put the client in, border included). Null while
// the window has none: never shown, not yet framed, or a frame that cannot
// be one (a window not yet made can report a margin of -1 px, which once
// read as "framed" and let a window be placed with no room for its title
// bar).
QMargins FrameMarginsOf(const QWidget* window);

// The window's whole frame on the screen: its client area with the frame
// round it, or QWidget::frameGeometry while it has none. Every read of a
// window's frame goes through here or FrameMarginsOf: Qt's own
// frameGeometry can keep margins worked out before the manager framed the
// window.
QRect OuterFrameOf(const QWidget* window);

// The frame the window has, else the one its owner's window has (framed by
// the same manager); null when neither is framed (a platform or a desktop
// without a window manager frames nothing, and a window placed there with a
// guessed frame would stand off its place by the guess for good).
// (Each look asks the window system: it is asked once a window.)
// A frameless window has none, whatever its owner has.
inline QMargins KnownFrameMargins(const QWidget* window) {
    if (window->windowFlags() & Qt::FramelessWindowHint) return {};
    if (const QMargins own = FrameMarginsOf(window); !own.isNull()) return own;
    if (const QWidget* owner = window->parentWidget()) return FrameMarginsOf(owner->window());
    return {};
}

// The window's own frame once it has one, else that of its owner's window
// (framed by the same manager), else the style's guess.
inline QMargins ExpectedFrameMargins(const QWidget* window) {
    if (window->windowFlags() & Qt::FramelessWindowHint) return {};
    if (const QMargins known = KnownFrameMargins(window); !known.isNull()) return known;
    const int border_px = window->style()->pixelMetric(QStyle::PM_MdiSubWindowFrameWidth, nullptr, window);
    const int title_px = window->style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, window);
    return {border_px, title_px + border_px, border_px, border_px};
}

// A window placed before it was framed was placed with a guess of its frame;
// a manager whose title bar is taller than the guess leaves the frame's top
// above the screen, one with a thinner frame leaves the window lower than
// asked. Once the window is shown and framed (at once on some platforms, a
// moment after the window maps under a window manager, which tells no one),
// the window is moved the few pixels that put its frame's corner at
// `frame_corner`, or as near as keeps the whole frame on the free part of the
// screen. Only the first showing after this call is watched.
void PlaceFrameCornerOnceFramed(QWidget* window, QPoint frame_corner);

// Puts the window in the middle of the free part of the screen, frame and
// all: at once from the frame it is expected to get, and again once it is
// shown and framed, from the frame and size it has then (a window laid out
// as it shows, or framed thicker than guessed, would otherwise stand off the
// middle by the difference). Only the first showing after this call is
// watched.
void CentreFrameOnScreen(QWidget* window);

// Once the shown window is framed, it is moved the few pixels that bring
// its whole frame onto the free part of the screen, if it lies partly off
// it (at once when it is framed already), and looked at again a moment later.
void KeepFrameOnScreenOnceFramed(QWidget* window);

// Moves the window so that its frame's corner lies at `frame_corner` (or as
// near as keeps the frame whole on the free part of the screen). QWidget::move
// does the same only when the window system already knows the frame: before
// that it puts the client area at the corner, and the title bar above it, off
// the screen at its top edge. The client area is placed inside the frame the
// window has, else the one its owner has (KnownFrameMargins), and the place
// is checked again once the window is framed. A frameless window is moved
// there at once.
void MoveFrameTo(QWidget* window, QPoint frame_corner);
