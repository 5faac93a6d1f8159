// Must not compile: the task code is compared outside the task control.
#include "core/TaskControl.h"

bool Busy() { return TaskCode() != 0; }
