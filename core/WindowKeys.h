#pragma once
// Keys a window keeps for itself.
//
// A key belongs to one command. A window whose own key handler acts on a
// key that a menu of the main window also holds (the radio link window's
// Ctrl+P gives the focus to its profile picture, where the main window's
// Ctrl+P prints) declares that key here; the main window's commands then
// yield it whenever that window, or a control in it, has the keyboard, and
// the key reaches the window as a plain key press. The keys of a window's
// own menu bar need no declaring: they are the window's already.
#include <QKeySequence>
#include <QList>

class QWidget;

// `window` (a top-level window, or a child window such as a picture window)
// keeps `keys` for itself; a later call replaces the list.
void DeclareWindowKeys(QWidget* window, const QList<QKeySequence>& keys);

// The keys `w` itself declared (not its parents').
QList<QKeySequence> DeclaredWindowKeys(const QWidget* w);
