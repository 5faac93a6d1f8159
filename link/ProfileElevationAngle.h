#pragma once
// The elevation angle between the two ends of a ray over the current terrain
// profile: from the transmitter end (point 0) toward a profile point, or back.
// The coverage engines use it to read the antenna pattern toward each point
// of a radial; GetUnitElevationAngle (antenna/AntennaAiming.h) is the same
// angle between two units of a net.
#include "link/LinkRecords.h"

#include <cstdint>

namespace radiolink {

// Elevation angle in degrees above the local horizontal, on the 6367 km
// sphere, between the transmitter's antenna (ground of point 0 plus the
// record's Tx antenna height) and an antenna at point i (ground of point i
// plus the record's Rx antenna height) of state().pathProfile, with
// state().propagationRecord's heights:
//   atPoint false: seen from the transmitter toward point i;
//   atPoint true:  seen from point i toward the transmitter.
// 0 for i <= 0, i beyond the profile's interval count, or a step that gives
// no number.
double GetProfileElevationAngle(std::int16_t i, bool atPoint);

// The same on any profile with the given antenna heights above ground
// (thread-safe: reads nothing else).
double ProfileElevationAngle(const PathProfile& profile, double txHeight_m, double rxHeight_m, int i, bool atPoint);

} // namespace radiolink
