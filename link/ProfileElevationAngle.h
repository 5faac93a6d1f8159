#pragma once
// The elevation angle between the two ends of a ray over the current terrain
// profile: from the transmitter end (point 0) toward a profile point, or back.
// The profile cursor, the pattern gains toward a profile point and the route
// and coverage engines read it; it is coverage::ElevationAngleOverEarth_deg
// (antenna/AntennaAiming.h), the angle the antennas are aimed with, on the
// earth of the path, so the angle at the far end of a profile is the aim
// toward the far unit.
#include "link/LinkRecords.h"

#include <cstdint>

namespace radiolink {

// Elevation angle in degrees above the local horizontal between the
// transmitter's antenna (ground of point 0 plus the record's Tx antenna
// height) and an antenna at point i (ground of point i plus the record's Rx
// antenna height) of state().pathProfile, with state().propagationRecord's
// heights, on the effective earth of state().pathEarthRadius_m
// (ProfileEarthRadius_m), point i at i x its angleSpacing_m:
//   atPoint false: seen from the transmitter toward point i;
//   atPoint true:  seen from point i toward the transmitter.
// 0 for i <= 0, i beyond the profile's interval count, or a step that gives
// no number.
double GetProfileElevationAngle(std::int16_t i, bool atPoint);

// The effective earth radius GetProfileElevationAngle measures on: the
// current pair's (LinkState::pathEarthRadius_m), else the standard
// atmosphere (refractivity 301, k = 4/3) over the profile's 6367 km sphere.
double ProfileEarthRadius_m();

// The same on any profile with the given antenna heights above ground and
// effective earth radius (thread-safe: reads nothing else). Point i lies i
// times the profile's angleSpacing_m from the transmitter, or i spacings
// when that is 0.
double ProfileElevationAngle(const PathProfile& profile, double txHeight_m, double rxHeight_m, int i, bool atPoint,
                             double effectiveRadius_m);

} // namespace radiolink
