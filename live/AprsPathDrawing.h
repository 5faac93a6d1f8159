#pragma once
// The "o-o-o" drawing of an APRS packet's path on the map pictures: a
// circle at the station and at each digipeater it went through (green when
// it repeated the packet), joined by lines.
#include "live/AprsStations.h"

namespace live {

void DrawAprsPath(const AprsPath& points);

} // namespace live
