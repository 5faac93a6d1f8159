#pragma once
// The start-up of the main program: Main brings the program up in a fixed
// order before the window system's event loop takes over. In that order it
// decides where the settings live, reads the language index, shows the
// splash window, checks the computation library's interface version, creates
// and shows the main window, reads the optional files of the program folder
// and the settings of every part of the program, opens the file named on the
// command line (or the last network), starts the poll timer and the live
// sources, sets the start-up signal colours, closes the splash and marks the
// start-up done. Every later command runs from the windows Main created.
//
// The order matters: the language set-up runs (on the splash's first tick)
// before any setting is read, the home position before the new network, the
// land-cover settings before the land-cover grid, the network before the
// cursor read-out, the live settings before the live sources.
//
// The start-up counts as a running task (TaskCode 1) from the creation of
// the main window until its end: meanwhile the cursor read-out is frozen and
// a close of the main window is refused. After the library check a step
// that fails is passed over and the next one runs.
#include "app/StartupNeighbours.h"
#include "core/StartupState.h"
#include "core/TaskControl.h"

#include <QString>

#include <functional>


// Runs the start-up with the process's command line (everything after the
// program name). False when the program must end at once: the computation
// library did not answer the interface version the program needs (the user
// has been told which file and what is wrong; nothing was written).
bool Main(const QString& commandLine);

// The program's main loop, from the end of the start-up to the program's
// end; its exit code. A start-up that a signal ended runs no loop. The main
// window left by an end without questions goes before the return.
int RunMainLoop();

// The command line of the process: the arguments after the program name,
// joined by blanks.
QString ProcessCommandLine();

// What the start-up opens, from the command line and the last network.
struct StartupFile {
    enum class Kind { Nothing, Network, Picture };
    Kind kind = Kind::Nothing;
    QString path;            // quotes removed, trimmed
    bool fromCommandLine = false;
};
// An empty command line opens projectFile (the last network); any other
// opens exactly that file and empties projectFile. A name ending in "net" or
// "csv" (any letter case) is a network, anything else a picture.
StartupFile ChooseStartupFile(const QString& commandLine, QString& projectFile);


// The waits of the start-up: the splash's second (its first tick runs the
// language set-up) and the main window's second to lay itself out. Tests
// shorten them.
struct StartupWaits {
    double splash_s = 1.0;
    double mainWindow_s = 1.0;
};
StartupWaits& startupWaits();
