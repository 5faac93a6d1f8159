#pragma once
// The end of the desktop session, and the signals that ask a program to
// end, reach the program as its own exit, run from its event loop.
//
// The session manager asks each program to save before the session ends
// (a logout, a shutdown); a program that does not answer is ended later
// with whatever it held unsaved. SIGTERM (the session's or the system's
// end, `kill`) and SIGHUP (the terminal or the session gone) end a program
// at once by default, without its settings written or its changes kept.
// Here a signal's handler only writes a byte into a pipe that the event
// loop watches: the program's end runs there, on the main thread, where
// every window and file may be touched.
#include <functional>

// The session manager's request to save calls `save(mayAsk)`: with mayAsk
// the manager lets the program ask the user (the exit's questions); the
// answer true asks the manager to cancel the session's end (heard only when
// asking was allowed). Installed once by each program's start.
void AnswerSessionSaveRequests(std::function<bool(bool mayAsk)> save);

// SIGTERM and SIGHUP call `end(signal)` from the event loop (the next one
// that runs: a dialog's loop or a loop of a long task too). Installed once,
// before the program shows anything; later signals while `end` runs are
// ignored.
void EndOnTerminationSignals(std::function<void(int signal)> end);
