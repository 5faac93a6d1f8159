#pragma once
// Keeping a window out of the desktop's task bar. A window that belongs to
// another (a player or a tool window the main window opens) has no button of
// its own there: under X it carries _NET_WM_STATE_SKIP_TASKBAR, which every
// task bar that follows the window manager conventions honours. Qt has no
// flag for it: a dialog that names its owner is still listed by some task
// bars, and a tool window's type also changes how the manager frames it.
#include <QWidget>

// Marks the top-level window to be left out of the task bar. Call it before
// each showing (a window manager forgets the window's state when it is
// hidden): from showEvent, which comes before the window is mapped. On
// platforms other than X it does nothing.
void KeepOutOfTaskBar(QWidget* window);

// The window is marked so (tests look, as a task bar does).
bool IsKeptOutOfTaskBar(const QWidget* window);
