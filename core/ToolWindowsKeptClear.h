#pragma once
// Tool windows kept clear of the buttons of the window the user works in.
//
// A tool window the program opens by itself (the elevation grid, shown as
// the cursor moves) floats above the other windows of the program. Placed
// where it was on a larger screen or at a larger font, it can lie over the
// buttons of a dialog the user works in, which then cannot be clicked. When
// a window is shown, each tool window that covers one of its buttons is
// moved, whole on the screen, beside the window or to a corner of the
// screen where it covers none; a tool window that shows over the active
// window's buttons is moved the same way.
class QWidget;

// Marks `w` as a tool window the program opens by itself (not at the
// user's asking), which gives way to the windows the user works in.
void MarkToolOpenedByItself(QWidget* w);

// A window marked so.
bool IsToolWindow(const QWidget* w);

// Moves every shown tool window that covers a button of `window` (not
// itself a tool window) to where it covers none.
void MoveToolWindowsClearOf(const QWidget* window);

// Moves the shown tool window `tool` off the buttons of `window`; returns
// true when it moved.
bool MoveToolWindowClearOf(QWidget* tool, const QWidget* window);
