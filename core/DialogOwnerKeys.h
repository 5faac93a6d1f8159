#pragma once
// A window that opened a dialog has the keyboard again once the dialog
// closes.
//
// When a dialog closes, the window manager chooses which window gets the
// keyboard. A manager that passes over tool windows gives it to the window
// under them: closing the radio link window's antenna viewer left the
// keyboard with the main window, and the user's next keys went to the map.
// Once a dialog closes and the next window the keyboard goes to is an owner
// of the window that had the keyboard as the dialog came (the dialog's own
// window, or the one whose key opened it over another), that window gets
// the keyboard back. A window opened meanwhile, or chosen by the user later,
// keeps it.
class QWidget;

// Installed once, at start-up, for every dialog of the program.
void GiveKeysBackToDialogOwners();
