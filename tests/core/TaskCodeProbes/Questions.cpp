// Compiles: the named questions are what every window and task asks.
#include "core/CommandsWait.h"
#include "core/TaskControl.h"

bool Busy() { return TaskOpen() || CommandsWait() || TaskGoesOn() || StopAsked() || FlightOpen() || FlightPaused(); }
