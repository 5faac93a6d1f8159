#pragma once
// The orderly exit. Every way of ending the program (the close box, File >
// Exit, the language switch) reaches QueryUnload, the main window's close
// request. It decides whether the program may end; if so it writes the
// settings of every part of the program, lets the user save a changed
// network, map and new pictures, and closes the live links and the internet
// connection before the windows go away.
//
//  - While a task runs, the close tells the task to stop and is refused.
//  - Before the start-up has finished, the close is refused silently.
//  - Otherwise the user confirms; then the poll timer stops, the settings
//    are written, and the save dialog runs. Cancelling it leaves the
//    program running as it was (poll timer, open files and live sources):
//    only the settings have been written. Accepted, the files and links are
//    closed and the program ends after a short grace time.
//  - A close that arrives while an exit is asking or waiting joins it (the
//    main window ignores it): the user is asked once, and the answer holds.
#include <QString>

#include <utility>
#include <vector>

namespace mainwindow {

// True refuses the close (the main window stays, ExitCancelled).
bool QueryUnload();

// The settings the exit writes, in the order written: key and value text as
// WriteSetting takes it (numbers in the user's format, booleans "True" or
// "False"). The recent files (Previous0..7) and the toolbar (ActBut) follow.
std::vector<std::pair<QString, QString>> ExitSettingValues();

// Writes ExitSettingValues, the recent files and the toolbar choice.
void WriteExitSettings();

// Seconds the accepted exit waits, with the main window hidden, for the
// links it closed to finish (tests shorten it).
double& ExitGraceSeconds();

} // namespace mainwindow
