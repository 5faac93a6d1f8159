// Must not compile: the task state's code is read outside the task control.
#include "core/TaskControl.h"

bool Busy() { return taskState().TaskCode > 0; }
