#pragma once
// DrawVisualCoverage: the line-of-sight coverage of the observer (the unit
// CurrentUnit, or the cursor position past the last unit) painted on the 2D
// map picture CurrentPicture, from the network's line-of-sight settings and
// visualSettings(). It runs in the frame every coverage plot shares
// (coverage/CoverageFrame.h): the map's Mapmode kept, the gray-mode
// question, the task "Computing coverage data...", progress and the stop
// check every tenth radial, and the keep question for "coverage".
// An observer off the picture ends the command before any of that.
#include <cstdint>

namespace views {

struct VisualPlotReport {
    bool started = false;
    int radials = 0;            // N + 1
    int radialsDrawn = 0;       // fewer after a stop
    int steps = 0;              // n
    int firstPaintedStep = 0;   // f
    long long visibleCells = 0;
};

VisualPlotReport DrawVisualCoverage();

} // namespace views
