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
//  - The session's end is an exit. The session manager's request to save
//    runs this exit, questions and all, where the manager lets the program
//    ask (a refusal or a cancelled save cancels the session's end);
//    otherwise it writes the settings and keeps a changed network in the
//    recovery copy (RecoveryCopy.h) without a question. SIGTERM and SIGHUP
//    end the program the same way without a question, from the event loop,
//    whatever it was doing: asking "Are you sure", showing "Save Networks",
//    playing a flight or running a task.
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

// The program ends without a question: a running task and a flight stop,
// the settings are written, a changed network is kept in the recovery copy,
// the files and links close and every event loop ends (the dialog's that
// was asking included). Run by SIGTERM and SIGHUP (`signal`, for the
// record). Before the start-up has finished nothing has changed yet and
// nothing is written: the program only ends.
void EndWithoutQuestions(int signal);

// The program was ended so: every later close, question or loop of the
// ending run gives way.
bool SessionEnded();

// The session manager's request to save: with mayAsk the exit of File >
// Exit runs (true: the user said No or cancelled the save, and the session
// is to go on); without, the settings are written and a changed network
// kept in the recovery copy, and the program goes on until it is ended.
bool AnswerSessionSave(bool mayAsk);

// Installs both answers: the session manager's request and the signals.
// Called once by the program's start, before anything is shown.
void EndSessionsAsExits();

} // namespace mainwindow
