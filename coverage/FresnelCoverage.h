#pragma once
// The Fresnel clearance plot on the 2D map picture of the map in memory:
// where a mobile antenna would see the centre unit's antenna with a worst
// first-Fresnel-zone clearance inside coverageState()'s FresnelMinRatio ..
// FresnelMaxRatio (FresnelRays).
#include "coverage/CoverageFrame.h"

namespace coverage {

// Makes the main window's active child CurrentPicture and plots on it, from
// the link pair (centre, mobile, net), the network's coverage settings
// (azimuth and distance ranges, area colour) and the option word (solid).
// Ends without a message when the net or a unit is not set, the two units
// are the same or the centre lies off the picture. A picture that is not the
// 2D map of the current map is refused with a message: its pixels do not
// match the grid's cells. A stopped plot keeps the rays finished so far.
PlotResult DrawFresnelCoverage();

// The refusal shown for a picture that is not the map's 2D picture.
QString FresnelNeedsMapPictureText(const QString& caption);

} // namespace coverage
