#pragma once
// The radio link window's refresh of a link: the profile drawn into its
// picture, the picture's horizontal scale in profile points, and the four
// lines describing the link (state().linkDetailLines, state().lossParts).
#include "link/ProfileVoids.h"   // LinkEndsWithoutGround

#include <QString>

#include <cstdint>

class PictureBox;

namespace radiolink {

// Draws the link from unit A to unit B in the net (0 or less: no common net)
// into the picture (DrawLinkProfile), gives it the horizontal user scale of
// the profile points (state().linkProfileState.UserScaleLeft/Width) and
// writes the detail lines and loss parts (FillLinkDetailTexts), with the
// magnetic azimuth when the declination model answers for unit A's place.
// Without a profile the texts keep their previous contents. Returns the
// number of profile intervals, 0 or less when there is no profile.
std::int16_t ComputeLinkDetails(PictureBox* picture, std::int16_t unitA, std::int16_t unitB, std::int16_t net);

} // namespace radiolink
