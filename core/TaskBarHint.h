#pragma once
// Which windows of the program have a button in the desktop's task bar.
//
// Only a program's main window has one: the main window of vlteng and the
// window of the radio path viewer. Every other window and dialog (tool
// windows, the flight's animation window, the full-screen view, message
// boxes, file dialogs) belongs to a window that has a button, and is left
// out. Under X a window left out carries _NET_WM_STATE_SKIP_TASKBAR, which
// every task bar that follows the window manager conventions honours. Qt
// has no flag for it: a dialog that names its owner is still listed by some
// task bars, and a tool window's type also changes how the manager frames it.
#include <QWidget>

// From now on every top-level window of the program gets its mark from
// ShownInTaskBar at every showing (the first, again after it was hidden,
// after a minimise and restore), before it maps: a window added later is
// covered without a line of its own. Called once by each program's start.
void KeepTaskBarToTheRule();

// The rule: the window is a program's main window, listed in the task bar.
bool ShownInTaskBar(const QWidget* window);

// Marks the top-level window to be listed in the task bar or left out.
// Call it before each showing (a window manager forgets the window's state
// when it is hidden): KeepTaskBarToTheRule does so from the window's show
// event, which comes before the window is mapped. On platforms other than X
// it does nothing.
void SetShownInTaskBar(QWidget* window, bool shown);

// The window is marked to be left out (tests look, as a task bar does).
bool IsKeptOutOfTaskBar(const QWidget* window);
