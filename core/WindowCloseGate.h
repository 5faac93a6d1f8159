#pragma once
// Closing windows through the loop gate (core/LoopGate.h): a window is never
// closed, and so never deleted, while a loop it owns runs.
#include <functional>

class QWidget;

// Closes `window` as a click on its close button would (its own close
// handler may still ask, or refuse) when no loop it owns runs. Otherwise the
// close is held until the loops have ended and their code has returned; it
// then runs only when the window is still shown and `stillWanted` (empty:
// always) still says so. True when the close was asked at once.
bool CloseWindowWhenFree(QWidget* window, std::function<bool()> stillWanted = {});

// Closes `window` at once when no loop it owns runs and returns whether it
// closed; false, and nothing held, while a loop of it runs. For callers that
// go on only once every window is gone (a new network).
bool CloseWindowIfFree(QWidget* window);
