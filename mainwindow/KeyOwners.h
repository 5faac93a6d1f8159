#pragma once
// One owner for every key.
//
// A key pressed anywhere in the program runs one command, found here and
// nowhere else, in this order:
//  1. a key the window with the keyboard keeps for itself (declared with
//     DeclareWindowKeys by the window or a window around the control that
//     has the keyboard) reaches that window as a key press;
//  2. a key of the window's own menu bar (an item's shortcut, or the access
//     key of one of its menu titles) runs that item or opens that menu, and
//     a shortcut the window made for itself runs;
//  3. a text box that has the keyboard keeps the standard editing keys
//     (copy, cut, paste, undo, redo, select all) for its text;
//  4. a key of a main window menu item runs that item, from the main
//     window, its picture windows and every window it owns (the radio link
//     window, the animation, the tool windows) while no modal window
//     stands, greyed or not: a greyed item's key does nothing.
// A key none of these holds is left to the toolkit. So the toolkit's own
// commands that hold a key of ours (a picture window's built-in close on
// Ctrl+W, a text box's delete-line on Ctrl+U) never see it, and no key is
// claimed by two commands at once.
#include <QKeySequence>

#include <functional>

class QAction;
class QKeyEvent;
class QMainWindow;
class QMenuBar;
class QShortcut;
class QWidget;

namespace mainwindow {

struct KeyOwner {
    enum Kind { Nobody, WindowHandler, WindowItem, MainItem };
    Kind kind = Nobody;
    QAction* item = nullptr;   // the item it runs (WindowItem, MainItem)
    QMenuBar* bar = nullptr;   // a menu title's bar, when the key opens the title's menu
    QShortcut* shortcut = nullptr;   // a window's own shortcut (WindowItem without an item)
};

// The key of a key event, as menus write their shortcuts (the keypad flag
// dropped); empty for a modifier alone.
QKeySequence KeyOfEvent(const QKeyEvent& event);

// The owner of `key` pressed while `target` has the keyboard; `main` is
// the main window, whose menu bar holds the program's commands.
KeyOwner FindKeyOwner(const QKeySequence& key, QWidget* target, QMainWindow& main);

// Gives every key pressed in the program to its owner from now on, for as
// long as `main` lives. `refreshItems` brings the enabled state of the main
// window's items up to date before a key runs one.
void RouteKeysToTheirOwners(QMainWindow& main, std::function<void()> refreshItems);

} // namespace mainwindow
