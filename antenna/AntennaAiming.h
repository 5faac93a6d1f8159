#pragma once
// Antenna aiming geometry: the bearings and elevation angles between units
// and the pattern gain of a unit's antenna toward a direction.
//
// Every antenna gain of the link budget goes through GetUnitAntennaGain: the
// pattern of the unit's system in the net (antenna/AntennaPattern.h), turned
// to where the unit's antenna is aimed in that net.
#include <QString>

#include <cstdint>

namespace coverage {

// Great-circle bearings in degrees (0..360, clockwise from north) from unit
// A to unit B and back. Both are -1 when they cannot be computed (the two
// units at one place, a unit index outside the table).
void GetUnitBearings(std::int16_t unitA, std::int16_t unitB, double& bearingAB_deg, double& bearingBA_deg);

// Effective earth radius factor k from the surface refractivity N (N-units)
// of a net, as the link's profile uses it: 4/3 at N = 301.
double EffectiveEarthFactor(double refractivity_N);

// One end of a path: geodetic position and the antenna's height above the
// ellipsoid (ground elevation plus mast), metres.
struct PathEnd {
    double lat_deg = 0;
    double lon_deg = 0;
    double height_m = 0;
};

// The earth a radio ray is drawn over: the ellipsoid's axes and the
// effective earth radius factor (1 for the bare geometry).
struct EarthShape {
    double semiMajorAxis_m = 6378137.0;
    double semiMinorAxis_m = 6356752.314245;
    double radiusFactor = 1.0;
};

// The one elevation angle of the program: in degrees above the local
// horizontal, at an antenna `fromHeight_m` above the surface of a sphere of
// radius `effectiveRadius_m` toward an antenna `toHeight_m` above it,
// `distance_m` away along that surface. The sphere is the earth along the
// path with the ray's bending folded in (its radius times the effective
// earth radius factor), so the ray is drawn straight. Every elevation angle
// (the aim of an antenna, the profile cursor, the pattern gains toward a
// profile point, the coverage and route engines) goes through it, on the
// earth of the path it is measured on. Not a number for a sphere of no size.
double ElevationAngleOverEarth_deg(double distance_m, double fromHeight_m, double toHeight_m,
                                   double effectiveRadius_m);

// Elevation angle in degrees at `from` toward `to`, both ends on one earth:
// the sphere of the ellipsoid's radius of curvature at the path's middle,
// along the path, times the radius factor. Positive above the horizontal.
// Not a number for a position off the earth.
double PathElevationAngle_deg(const PathEnd& from, const PathEnd& to, const EarthShape& earth);

// The radius of the sphere the path from `a` to `b` is drawn on: the
// ellipsoid's radius of curvature at the path's middle along the path, times
// the radius factor (the effective radius ElevationAngleOverEarth_deg takes).
// Heights do not matter. Not a number for a position off the earth.
double PathEffectiveRadius_m(const PathEnd& a, const PathEnd& b, const EarthShape& earth);

// The length of the path from `a` to `b` along the sphere it is drawn on
// (PathEffectiveRadius_m without the radius factor): the distance the aim
// from one end to the other is taken over. Heights and the radius factor do
// not matter. Not a number for a position off the earth.
double PathLength_m(const PathEnd& a, const PathEnd& b, const EarthShape& earth);

// PathLength_m between two units on the program's ellipsoid: what the aim
// of either toward the other measures, and what a profile between them
// measures its elevation angles along. 0 when it cannot be computed (an
// index outside the table).
double UnitPathLength_m(std::int16_t unitA, std::int16_t unitB);

// The effective radius of the earth under the link from unit A to unit B in
// the net (PathEffectiveRadius_m with the program's ellipsoid and the radius
// factor of the net's refractivity): what a profile between the two units
// measures its elevation angles on. 0 when it cannot be computed (an index
// outside the tables).
double UnitPathEffectiveRadius_m(std::int16_t net, std::int16_t unitA, std::int16_t unitB);

// Elevation angle in degrees at the antenna of `fromUnit` toward the antenna
// of `toUnit` in the net (PathElevationAngle_deg: ground elevations plus
// antenna heights in the net, the program's ellipsoid, the radius factor of
// the net's refractivity). 0 when it cannot be computed (an index outside
// the tables); 0 as well for two antennas at one place and height.
double GetUnitElevationAngle(std::int16_t net, std::int16_t fromUnit, std::int16_t toUnit);

// Where a unit's antenna points in a net, degrees.
struct AntennaAim {
    double azimuth_deg = 0;   // compass bearing of the boresight; -1 when aimed at no place
    double tilt_deg = 0;      // elevation of the boresight above the horizontal
};

// The aim of the unit's antenna in the net: with an antenna azimuth of
// network::kAimedAtUnit + n, the bearing toward unit n (GetUnitBearings) and
// the elevation angle toward n's antenna (GetUnitElevationAngle); otherwise
// the stored azimuth and elevation in tenths of a degree. A unit aimed at
// itself or at no unit gets azimuth -1 and tilt 0. {0, 0} for a net or unit
// outside the tables.
AntennaAim GetUnitAntennaAim(std::int16_t net, std::int16_t unit);

// The pattern file of the unit's system in the net, lower-cased and trimmed;
// "" (isotropic) for a net, unit or system outside the tables.
QString UnitAntennaPatternName(std::int16_t net, std::int16_t unit);

// Pattern gain in dB of the unit's antenna in the net toward the direction
// (azimuth and elevation angle in degrees), without the system's antenna
// gain: GetAntennaGain of the system's pattern at the unit's aim. 0 for an
// isotropic antenna. A pattern file that cannot be read counts as isotropic
// and is left for the command to report (ReportAntennaPatternProblems).
// It loads the pattern (LoadAntennaPattern), so it belongs on the main
// thread; loops over many directions of one antenna load its slot once and
// ask GetAntennaGain at the unit's aim (GetUnitAntennaAim).
double GetUnitAntennaGain(std::int16_t net, std::int16_t unit, float azimuth_deg, float elevation_deg);

} // namespace coverage
