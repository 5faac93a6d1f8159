#pragma once
// The side view of a radio link drawn into a picture box (see
// LinkProfileDrawing.h for what is drawn and what is left behind).
#include <cstdint>

class PictureBox;

namespace radiolink {

// Clears the picture (its persistent image stays), computes the link from
// unit A to unit B in the net (0: no common net) and draws it, then shows
// the picture. Returns n, the number of profile intervals; 0 when no profile
// could be built, the picture then only cleared. A propagation call that
// failed is kept for the command to report once (ReportPropagationFailure).
std::int16_t DrawLinkProfile(PictureBox* picture, std::int16_t unitA, std::int16_t unitB, std::int16_t net);

} // namespace radiolink
