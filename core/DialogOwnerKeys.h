#pragma once
// A window that opened a dialog has the keyboard again once the dialog
// closes.
//
// When a dialog closes, the window manager chooses which window gets the
// keyboard. A manager that passes over tool windows gives it to the window
// under them, or to another window of the program that happens to stand
// open: closing the radio link window's antenna viewer left the keyboard
// with the main window, and with the flight's animation window open it went
// there (the next Page Up was lost, and Escape closed the flight). Once a
// dialog closes, the window that had the keyboard as the dialog came (the
// dialog's own window, or the one whose key opened it over another) gets
// it back, whichever window of the program the manager chose instead. A
// window opened after the close, or one the user clicked meanwhile, keeps
// the keyboard. Keys typed before the manager has answered that request
// (a quick Escape, then Page Up) reach the window they were meant for too.
class QWidget;

// Installed once, at start-up, for every dialog of the program.
void GiveKeysBackToDialogOwners();
