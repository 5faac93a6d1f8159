#pragma once
// Antenna aiming geometry: the bearings and elevation angles between units
// and the pattern gain of a unit's antenna toward a direction.
//
// The gain is isotropic (0 dB) until the antenna patterns exist: every gain
// of the link budget goes through GetUnitAntennaGain, which the antenna
// pattern cache replaces.
#include <cstdint>

namespace coverage {

// Great-circle bearings in degrees (0..360, clockwise from north) from unit
// A to unit B and back. Both are -1 when they cannot be computed (the two
// units at one place, a unit index outside the table).
void GetUnitBearings(std::int16_t unitA, std::int16_t unitB, double& bearingAB_deg, double& bearingBA_deg);

// Elevation angle in degrees at the antenna of `fromUnit` toward the antenna
// of `toUnit` in the net, over the curved earth (ellipsoid radius at each
// unit's latitude, ground elevations plus antenna heights in the net). 0 when
// it cannot be computed (antennas at one place, an index outside the tables).
double GetUnitElevationAngle(std::int16_t net, std::int16_t fromUnit, std::int16_t toUnit);

// Pattern gain in dB of the unit's antenna in the net toward the direction
// (azimuth and elevation angle in degrees), without the system's antenna
// gain; 0 for an isotropic antenna.
double GetUnitAntennaGain(std::int16_t net, std::int16_t unit, float azimuth_deg, float elevation_deg);

} // namespace coverage
