#pragma once
// Facts about the machine that the desktop platform of the original design
// answered directly.
#include <QString>
#include <cstdint>

namespace platform {

// A 32-bit identifier of the file system holding the current folder, the
// stand-in for a volume serial number; 0 when it cannot be read.
std::uint32_t VolumeSerialNumber();

// The system's message text for an errno value; "" when it has none.
QString SystemErrorText(int code);

// Seconds since local midnight, with fraction: a time of day, for what
// wants one. No schedule or wait uses it: it goes back at midnight.
double SecondsSinceMidnight();

// Seconds on the monotonic clock (std::chrono::steady_clock), with fraction:
// the clock every schedule, time-out, wait and progress redraw of the program
// uses. It never goes back, neither at midnight nor when the system time is
// set. Counted from the program's first call and starting at 1 s, so that
// times stay small (exact in a float to well below a millisecond for the
// first hours) and the 0 that schedules use for "none" is never a time.
double MonotonicSeconds();

// The cores this process may run on, at least 1. A container or a taskset
// can allow fewer than the machine has; workers beyond them only take turns
// and leave the last piece of work waiting on a descheduled thread.
unsigned UsableCores();

} // namespace platform
