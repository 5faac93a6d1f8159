#pragma once
// Closing windows through the loop gate (core/LoopGate.h): a window is never
// closed, and so never deleted, while a nested loop runs anywhere in the
// program.
#include <QString>

#include <functional>

class QWidget;

// Closes `window` as a click on its close button would (its own close
// handler may still ask, or refuse) when no nested loop runs. Otherwise the
// close is held until the program is back in its main loop; it then runs
// only when the window is still shown and `stillWanted` (empty: always)
// still says so. True when the close was asked at once.
bool CloseWindowWhenFree(QWidget* window, std::function<bool()> stillWanted = {});

// Closes `window` at once when no nested loop runs and returns whether it
// closed; false, and nothing held, while a loop runs. For callers that go
// on only once every window is gone (a new network): they say why they
// stop (WindowsBusyText).
bool CloseWindowIfFree(QWidget* window);

// True while the gate holds every close: a nested loop runs.
bool WindowClosesWait();

// What the status line says when a command stops because windows cannot
// close now.
QString WindowsBusyText();

// Tells the gate of the window system's own loops (a modal window or a
// popup up). The close functions above do it on their first call.
void WatchWindowLoops();

// From now on no window of the program is deleted while a nested loop runs
// (a dialog, a menu, a task's or a flight's yield): a window closed meanwhile
// (by the user too, from its own close button) is hidden at once and freed
// once the program is back in its main loop, for the loop's own frame may
// still belong to it. Installed once, at start-up.
void KeepWindowsWhileLoopsRun();
