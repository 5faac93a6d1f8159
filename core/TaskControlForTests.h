#pragma once
// Tests only: puts the task control in the state a task, a stoppable loop or
// a stop leaves it in (1..22 running, 0 stopped), without the task's
// windows. The program itself begins and ends work through BeginTask,
// EndTask, StoppableLoop and StopTask.
#include <cstdint>

void SetTaskCodeForTests(std::int16_t code);
