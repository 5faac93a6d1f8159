// Must not compile: a window sets the task code as a guard of its own.
#include "core/TaskControl.h"

void Guard() {
    TaskState& st = taskState();
    st.TaskCode = 1;
}
