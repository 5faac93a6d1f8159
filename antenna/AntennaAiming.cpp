// Antenna aiming geometry between the units of a net.
//
// Sources:
//  [HAV] R. W. Sinnott, "Virtues of the Haversine", Sky and Telescope 68(2),
//        1984: central angle of two points on a sphere.
//  [AZ]  initial course of a great circle from the spherical law of
//        cosines: cos A = (sin phiB - sin phiA cos d) / (cos phiA sin d),
//        sin A = cos phiB sin(lambdaB - lambdaA) / sin d.
//  [ELL] radius of an ellipse at geodetic latitude phi:
//        r = 1 / sqrt((sin phi / b)^2 + (cos phi / a)^2).
#include "antenna/AntennaAiming.h"

#include "antenna/AntennaPattern.h"
#include "coordinates/CoordinateState.h"
#include "coordinates/LinkGeometry.h"
#include "coordinates/SphereGeometry.h"
#include "network/NetworkModel.h"
#include "network/UnitQueries.h"

#include <cmath>
#include <numbers>

namespace coverage {

namespace {

constexpr double kRadPerDeg = std::numbers::pi / 180.0;
constexpr double kNoBearing_deg = -1;
// The aim tables hold tenths of a degree.
constexpr double kAimTenthsPerDegree = 10.0;

struct UnitPosition {
    double lat_rad = 0;
    double lon_rad = 0;
    double ground_m = 0;
};

bool positionOf(std::int16_t unit, UnitPosition& p) {
    const network::NetworkState& s = network::state();
    if (!s.units.contains(unit)) return false;
    const network::UnitRecord& r = s.units[unit];
    p = {double(r.latitude_deg) * kRadPerDeg, double(r.longitude_deg) * kRadPerDeg, double(r.elevation_m)};
    return true;
}

// [HAV] central angle between the two positions, radians.
double centralAngle_rad(const UnitPosition& a, const UnitPosition& b) {
    const double sinHalfLat = std::sin((a.lat_rad - b.lat_rad) / 2);
    const double sinHalfLon = std::sin((a.lon_rad - b.lon_rad) / 2);
    return 2 * ArcSin(std::sqrt(sinHalfLat * sinHalfLat +
                                std::cos(b.lat_rad) * std::cos(a.lat_rad) * sinHalfLon * sinHalfLon));
}

// [AZ] bearing from `from` toward `to`, degrees; not finite when there is none.
double bearing_deg(const UnitPosition& from, const UnitPosition& to, double d_rad) {
    const double north = (std::sin(to.lat_rad) - std::cos(d_rad) * std::sin(from.lat_rad)) /
                         std::cos(from.lat_rad) / std::sin(d_rad);
    const double east = std::cos(to.lat_rad) * std::sin(to.lon_rad - from.lon_rad) / std::sin(d_rad);
    if (!std::isfinite(north) || !std::isfinite(east)) return std::nan("");
    return Atan2Deg(north, east);
}

// [ELL]
double ellipsoidRadius_m(double lat_rad) {
    const GridParameters& grid = coordinateState().grid;
    const double s = std::sin(lat_rad) / grid.SemiMinorAxis;
    const double c = std::cos(lat_rad) / grid.SemiMajorAxis;
    return 1.0 / std::sqrt(s * s + c * c);
}

} // namespace

void GetUnitBearings(std::int16_t unitA, std::int16_t unitB, double& bearingAB_deg, double& bearingBA_deg) {
    bearingAB_deg = kNoBearing_deg;
    bearingBA_deg = kNoBearing_deg;
    UnitPosition a, b;
    if (!positionOf(unitA, a) || !positionOf(unitB, b)) return;
    const double d = centralAngle_rad(a, b);
    const double ab = bearing_deg(a, b, d);
    const double ba = bearing_deg(b, a, d);
    // Two units at one place (sin d = 0) or on a pole have no bearings.
    if (!std::isfinite(ab) || !std::isfinite(ba)) return;
    bearingAB_deg = ab;
    bearingBA_deg = ba;
}

double GetUnitElevationAngle(std::int16_t net, std::int16_t fromUnit, std::int16_t toUnit) {
    UnitPosition a, b;
    if (!positionOf(fromUnit, a) || !positionOf(toUnit, b)) return 0;
    const network::NetworkState& s = network::state();
    if (!s.nets.contains(net)) return 0;
    const double d = centralAngle_rad(a, b);
    // Distances of the two antennas from the earth's centre.
    const double rA = a.ground_m + ellipsoidRadius_m(a.lat_rad) + network::UnitAntennaHeight(net, fromUnit);
    const double rB = b.ground_m + ellipsoidRadius_m(b.lat_rad) + network::UnitAntennaHeight(net, toUnit);
    // The chord between them (law of cosines) and the angle at A between the
    // downward vertical and the chord; 90 degrees less is the elevation.
    const double chord = std::sqrt(rB * rB + rA * rA - 2 * rA * rB * std::cos(d));
    if (!(chord > 0)) return 0;
    const double angle_rad = radiolink::AzimuthFromXY((rA * rA + chord * chord - rB * rB) / 2 / rA / chord,
                                                      rB * std::sin(d) / chord);
    const double elevation_deg = angle_rad / kRadPerDeg - 90;
    return std::isfinite(elevation_deg) ? elevation_deg : 0;
}

AntennaAim GetUnitAntennaAim(std::int16_t net, std::int16_t unit) {
    const network::NetworkState& s = network::state();
    AntennaAim aim;
    if (!s.nets.contains(net) || !s.units.contains(unit)) return aim;
    const std::int16_t aimCode = s.antennaAzimuth(net, unit);
    if (aimCode >= network::kAimedAtUnit) {
        // Aimed at unit n: its bearing and the elevation angle toward its
        // antenna. A unit aimed at itself or at a unit that does not exist
        // has no bearing (-1) and no tilt (0).
        const auto target = std::int16_t(aimCode - network::kAimedAtUnit);
        double bearingBack_deg = 0;
        GetUnitBearings(unit, target, aim.azimuth_deg, bearingBack_deg);
        aim.tilt_deg = GetUnitElevationAngle(net, unit, target);
    } else {
        aim.azimuth_deg = aimCode / kAimTenthsPerDegree;
        aim.tilt_deg = s.antennaElevation(net, unit) / kAimTenthsPerDegree;
    }
    return aim;
}

QString UnitAntennaPatternName(std::int16_t net, std::int16_t unit) {
    const network::NetworkState& s = network::state();
    if (!s.nets.contains(net) || !s.units.contains(unit)) return {};
    const int system = s.systemNumber(net, unit);
    // A system outside its table has no antenna file: isotropic.
    if (!s.systemExtras.contains(system)) return {};
    return s.systemExtras[system].antennaType.toLower().trimmed();
}

double GetUnitAntennaGain(std::int16_t net, std::int16_t unit, float azimuth_deg, float elevation_deg) {
    const QString name = UnitAntennaPatternName(net, unit);
    const AntennaAim aim = GetUnitAntennaAim(net, unit);
    const AntennaSlot slot = LoadAntennaPattern(name);
    return GetAntennaGain(azimuth_deg, elevation_deg, float(aim.azimuth_deg), float(aim.tilt_deg), slot);
}

} // namespace coverage
