#pragma once
// Drawing of the radio link window's Range view (the numbers are in
// LinkViewFrames.h).
#include "link/LinkViewFrames.h"

class PictureBox;

namespace radiolink {

// Draws the plot into the picture as it stands, in pixels of the plot's
// frame: the grey band between the two thresholds, the yellow receiver
// threshold at 0 dB with its caption, then the margin curve 2 pixels wide.
void DrawRangePlot(PictureBox* picture, const RangePlot& plot, const RangeInput& in);

} // namespace radiolink
