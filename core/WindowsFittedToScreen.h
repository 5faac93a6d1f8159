#pragma once
// A window larger than the free part of the screen it opens on, made to fit
// it: a small laptop's screen (1024 x 600, or 1366 x 768 at 125 %) is
// smaller than the windows laid out for a desktop's.
//
// A window whose layout can be squeezed is made as small as the room there
// is. A window that cannot (its controls need more room than the screen has)
// gets its content put in a scrolling area; the buttons at either end of its
// layout (a row or a column of push buttons, a button box: page buttons
// above, OK and Cancel below) stay outside it, so that they stay on the
// screen. The buttons that end the window found elsewhere (in a grid's
// cells, among controls placed by hand, inside a group) are lifted out of
// the scrolling area into a row of their own under it. A main window's
// central widget scrolls, its menus and status bar stay. Called as the
// window shows; a window fitted once keeps its scrolling area.
#include <QSize>

class QWidget;

// The room for the window's client area on its screen: the free part of
// the screen less the frame the manager adds (or is expected to add).
QSize ClientRoomOnScreen(const QWidget* window);

// Fits the top-level `window` to the room on its screen; returns true when
// it changed the window (size or scrolling area).
bool FitWindowToScreen(QWidget* window);

// True when FitWindowToScreen put the window's content in a scrolling area.
bool ContentScrolls(const QWidget* window);
