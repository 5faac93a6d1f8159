#pragma once
// The program's windows kept whole on the free part of the screen.
//
// From now on every window the program shows, and every shown window that
// grows, is first fitted to the room on its screen (made smaller, or its
// content scrolls: see WindowsFittedToScreen.h), and no tool window is
// left over its buttons (see ToolWindowsKeptClear.h).
//
// Then every window the program shows (not menus, tool-tips,
// borderless, maximised or full-screen windows) is moved, once the manager
// has framed it, the few pixels that bring its whole frame onto the free
// part of the screen, if it lies partly off it: a dialog centred over an
// owner near the screen's edge, a window placed with a guess of its frame,
// a place stored on a larger screen. A shown window that grows (a page with
// larger controls, a list shown) is moved the same way when it lay whole on
// the screen before it grew. A window the user drags partly off the screen
// is let be until it is shown again or grows.
//
// When a screen changes its size or its free part while the program runs
// (a smaller resolution, a panel added, a monitor unplugged), every shown
// window that no longer lies whole on the free part of its screen is fitted
// and brought onto it the same way; the others stay where they are.
void KeepWindowsOnScreen();
