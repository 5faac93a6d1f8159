#pragma once
// The radio networks on every picture window: a line between every two
// enabled units that share a visible net, coloured and styled by the class
// of their link (LinkClasses.h), then the unit markers. On 3D pictures the
// network floats at NetHeight: a mast from each unit's ground up to it, the
// lines between the mast tops, and each unit's name in a box on a stick
// above its mast. Stereo pictures get nothing.
//
// Runs as long task 20 and ends it: the link matrix is computed first
// (through unitOverlayHooks().computeNetworkLinks, which starts the task)
// and dropped at the end. Stop ends the drawing at the next progress
// update; what was drawn stays on the drawing layers until the next
// ClearMapOverlays or a keep step. A drawing slower than 15 s switches the
// main window's "Networks autoRedraw" off.
#include <cstdint>
#include <functional>

namespace overlays {

// What DrawNetwork draws: the index of View > Show networks.
namespace NetworkDrawMode {
inline constexpr int All = 0;     // links computed, everything drawn
inline constexpr int Units = 1;   // no links: masts, 3D labels and unit markers
inline constexpr int Lines = 2;   // links computed, link lines only
} // namespace NetworkDrawMode

// Progress and events at most this often in the pair loop.
inline constexpr double kNetworkProgressInterval_s = 0.5;
// A drawing that took longer switches the automatic redraw off.
inline constexpr double kSlowNetworkDrawing_s = 15.0;

void DrawNetwork(int what);

// The clock of the progress interval and the 15 s limit, in seconds
// (platform::MonotonicSeconds); tests replace it, an empty function
// restores it.
void SetNetworkDrawingClock(std::function<double()> clock);

} // namespace overlays
