#pragma once
// The room a window manager's frame takes around a top-level window: known
// once the window has been framed, else taken from its owner's frame or, for
// want of one, from the title bar and borders the style gives a frame. A
// window that places itself counts them, or its bottom opens under the
// screen's edge.
#include <QMargins>
#include <QStyle>
#include <QWidget>

inline QMargins FrameMarginsOf(const QWidget* window) {
    const QRect frame = window->frameGeometry();
    const QRect client = window->geometry();
    return {client.left() - frame.left(), client.top() - frame.top(), frame.right() - client.right(),
            frame.bottom() - client.bottom()};
}

// The window's own frame once it has one, else that of its owner's window
// (framed by the same manager), else the style's guess.
inline QMargins ExpectedFrameMargins(const QWidget* window) {
    if (!FrameMarginsOf(window).isNull()) return FrameMarginsOf(window);
    if (const QWidget* owner = window->parentWidget(); owner && !FrameMarginsOf(owner->window()).isNull())
        return FrameMarginsOf(owner->window());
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

// Once the shown window is framed, it is moved the few pixels that bring
// its whole frame onto the free part of the screen, if it lies partly off
// it (at once when it is framed already).
void KeepFrameOnScreenOnceFramed(QWidget* window);
