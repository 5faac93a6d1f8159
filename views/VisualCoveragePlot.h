#pragma once
// DrawVisualCoverage: the line-of-sight coverage of the observer (the unit
// CurrentUnit, or the cursor position past the last unit) painted on the 2D
// map picture CurrentPicture, from the network's line-of-sight settings and
// visualSettings(). It runs in the frame every coverage plot shares
// (coverage/CoverageFrame.h): the map's Mapmode kept, the gray-mode
// question, the task "Computing coverage data...", progress and the stop
// check every tenth radial, and the keep question for "coverage".
// An observer off the picture ends the command before any of that; one
// with no ground under it (off the map, on a cell without data) is refused
// with the reason, as the radio link window refuses a unit standing there.
// Cells without ground are bridged along each radial and never painted; the
// plot's note counts them.
#include <QString>

#include <cstdint>

namespace views {

struct VisualPlotReport {
    bool started = false;
    int radials = 0;            // N + 1
    int radialsDrawn = 0;       // fewer after a stop
    int steps = 0;              // n
    int firstPaintedStep = 0;   // f
    long long visibleCells = 0;
    // Cells left unpainted for want of ground under them.
    long long cellsWithoutGround = 0;
    // Why no plot was started for an observer with no ground under it
    // ("" otherwise); the user was told.
    QString refusal;
};

VisualPlotReport DrawVisualCoverage();

} // namespace views
