#pragma once
// Windows that stand in front of their owner and come back there, with the
// keyboard, when the owner is restored from a minimise.
//
// The window manager hides the windows a window owns when it is minimised
// and shows them again when it is restored, but gives the keyboard to the
// window restored: a window the user watches over it (the flight's
// animation window, the full-screen view of a picture) was left behind it,
// or in front of it while its keys went to the owner underneath. After a
// restore each such window that is shown is raised again, and the one
// shown last gets the keyboard.
class QWidget;

// Marks the window (one with an owner) to come back in front of its owner,
// with the keyboard, whenever the owner is restored.
void KeepInFrontAfterRestore(QWidget* window);
