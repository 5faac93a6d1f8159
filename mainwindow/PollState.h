#pragma once
// The state the poll timer (mainwindow/PollTimer.h) keeps between its ticks:
// when it ticked last, when each status light goes dim again, when the last
// picture tool-tip was shown, and the times of the periodic live work.
#include <array>

namespace mainwindow {

// Times on the poll clock (seconds, PollClock) of the periodic live work
// (LiveSchedule). The live sources set them (0 = due at the next tick that
// meets its condition); the tick advances them by whole periods.
struct LiveSchedule {
    double nextSend_s = 0;
    double nextRedraw_s = 0;
    double nextPlayback_s = 0;
};

struct PollState {
    double LastTickTime = 0;                       // s on the poll clock
    std::array<double, 3> LedOffTime{};            // GPS, Tx, Rx; 0 = nothing pending
    double PicTooltipTime = 0;                     // when a picture showed its unit tool-tip; 0 none
    LiveSchedule schedule;
};
PollState& pollState();

} // namespace mainwindow
