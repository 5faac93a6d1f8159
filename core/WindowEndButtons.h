#pragma once
// The buttons that end a window or start its work (OK, Cancel, Close,
// Apply, Draw, Extract, a button box, the default button) wherever its
// layout puts them: what a window too large for the screen must keep in
// sight when the rest of it scrolls.
#include <vector>

class QLayout;
class QPushButton;
class QWidget;

// True for the window's default button and for a push button whose caption
// says it ends the window or its work.
bool EndsItsWindow(const QPushButton* button);

// The button boxes and the end buttons `layout` holds, at any depth (group
// boxes and frames included, the pages of tabs and stacks left out), in the
// order the layout holds them. A push button standing in one run with an end
// button (next to it in a grid's column or row, or in a row of nothing but
// buttons) comes with it: Draw and Cancel one above the other go together.
std::vector<QWidget*> EndButtonsLaidOutIn(QLayout* layout);

// The same for controls placed by hand on `holder` (and on the frames it
// holds).
std::vector<QWidget*> EndButtonsPlacedOn(QWidget* holder);
