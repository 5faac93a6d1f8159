// Antenna aiming geometry between the units of a net.
//
// Sources:
//  [HAV] R. W. Sinnott, "Virtues of the Haversine", Sky and Telescope 68(2),
//        1984: central angle of two points on a sphere.
//  [AZ]  initial course of a great circle from the spherical law of
//        cosines: cos A = (sin phiB - sin phiA cos d) / (cos phiA sin d),
//        sin A = cos phiB sin(lambdaB - lambdaA) / sin d.
//  [ECEF] geodetic to earth-centred coordinates: N = a / sqrt(1 - e^2 sin^2 phi),
//        X = (N + h) cos phi cos lambda, Y = (N + h) cos phi sin lambda,
//        Z = (N (1 - e^2) + h) sin phi.
//  [CURV] radii of curvature of the ellipsoid at latitude phi: meridian
//        M = a (1 - e^2) / W^3, prime vertical N = a / W, W = sqrt(1 - e^2 sin^2 phi);
//        along azimuth alpha (Euler): R = M N / (N cos^2 alpha + M sin^2 alpha).
//  [K]   effective earth radius factor from the surface refractivity N:
//        k = 1 / (1 - 0.04665 exp(N / 179.3)) (the exponential reference
//        atmosphere; N = 301 gives k = 4/3).
//  [TRI] the triangle of the earth's centre and the two antennas at radii
//        rA, rB and central angle theta: elevation at A =
//        atan2(rB cos theta - rA, rB sin theta).
#include "antenna/AntennaAiming.h"

#include "antenna/AntennaPattern.h"
#include "coordinates/CoordinateState.h"
#include "coordinates/SphereGeometry.h"
#include "network/NetworkModel.h"
#include "network/UnitQueries.h"

#include <algorithm>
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

// [K]
constexpr double kRefractivityFactor = 0.04665;
constexpr double kRefractivityScale_N = 179.3;

struct Cartesian {
    double x_m, y_m, z_m;
};

// [ECEF] a point on the ellipsoid's surface.
Cartesian surfacePoint(double lat_rad, double lon_rad, double a_m, double e2) {
    const double n_m = a_m / std::sqrt(1 - e2 * std::sin(lat_rad) * std::sin(lat_rad));
    return {n_m * std::cos(lat_rad) * std::cos(lon_rad), n_m * std::cos(lat_rad) * std::sin(lon_rad),
            n_m * (1 - e2) * std::sin(lat_rad)};
}

} // namespace

double EffectiveEarthFactor(double refractivity_N) {
    return 1.0 / (1.0 - kRefractivityFactor * std::exp(refractivity_N / kRefractivityScale_N));
}

namespace {

// The path on the sphere of the ellipsoid's radius along it at its middle:
// that radius and the distance along that sphere.
struct PathOnEarth {
    double radius_m = 0;
    double distance_m = 0;
};

PathOnEarth pathOnEarth(const PathEnd& from, const PathEnd& to, const EarthShape& earth) {
    const double a_m = earth.semiMajorAxis_m;
    const double e2 = 1 - (earth.semiMinorAxis_m / a_m) * (earth.semiMinorAxis_m / a_m);
    const Cartesian p = surfacePoint(from.lat_deg * kRadPerDeg, from.lon_deg * kRadPerDeg, a_m, e2);
    const Cartesian q = surfacePoint(to.lat_deg * kRadPerDeg, to.lon_deg * kRadPerDeg, a_m, e2);
    const double dx = q.x_m - p.x_m, dy = q.y_m - p.y_m, dz = q.z_m - p.z_m;
    const double chord_m = std::sqrt(dx * dx + dy * dy + dz * dz);

    // The path's middle: the normal of the chord's mid-point, and the
    // chord's direction there (east and north parts). Both are the same
    // seen from either end, so A toward B and B toward A share one earth.
    const double mx = (p.x_m + q.x_m) / 2, my = (p.y_m + q.y_m) / 2, mz = (p.z_m + q.z_m) / 2;
    const double midLon_rad = std::atan2(my, mx);
    const double midLat_rad = std::atan2(mz, (1 - e2) * std::hypot(mx, my));
    const double sinLat = std::sin(midLat_rad), cosLat = std::cos(midLat_rad);
    const double east = -std::sin(midLon_rad) * dx + std::cos(midLon_rad) * dy;
    const double north = -sinLat * (std::cos(midLon_rad) * dx + std::sin(midLon_rad) * dy) + cosLat * dz;
    const double along2 = east * east + north * north;
    const double cos2Az = along2 > 0 ? north * north / along2 : 1;
    const double sin2Az = along2 > 0 ? east * east / along2 : 0;

    // [CURV] the ellipsoid's radius along the path at its middle.
    const double w = std::sqrt(1 - e2 * sinLat * sinLat);
    const double meridian_m = a_m * (1 - e2) / (w * w * w);
    const double primeVertical_m = a_m / w;
    PathOnEarth out;
    out.radius_m = meridian_m * primeVertical_m / (primeVertical_m * cos2Az + meridian_m * sin2Az);
    // The distance along that sphere from the exact chord.
    out.distance_m = 2 * out.radius_m * std::asin(std::min(1.0, chord_m / (2 * out.radius_m)));
    return out;
}

} // namespace

double ElevationAngleOverEarth_deg(double distance_m, double fromHeight_m, double toHeight_m,
                                   double effectiveRadius_m) {
    const double theta_rad = distance_m / effectiveRadius_m;
    const double rA_m = effectiveRadius_m + fromHeight_m;
    const double rB_m = effectiveRadius_m + toHeight_m;
    // [TRI]
    return std::atan2(rB_m * std::cos(theta_rad) - rA_m, rB_m * std::sin(theta_rad)) / kRadPerDeg;
}

double PathEffectiveRadius_m(const PathEnd& a, const PathEnd& b, const EarthShape& earth) {
    return pathOnEarth(a, b, earth).radius_m * earth.radiusFactor;
}

double PathLength_m(const PathEnd& a, const PathEnd& b, const EarthShape& earth) {
    return pathOnEarth(a, b, earth).distance_m;
}

double PathElevationAngle_deg(const PathEnd& from, const PathEnd& to, const EarthShape& earth) {
    const PathOnEarth path = pathOnEarth(from, to, earth);
    return ElevationAngleOverEarth_deg(path.distance_m, from.height_m, to.height_m, path.radius_m * earth.radiusFactor);
}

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
    const network::NetworkState& s = network::state();
    if (!s.units.contains(fromUnit) || !s.units.contains(toUnit) || !s.nets.contains(net)) return 0;
    const network::UnitRecord& a = s.units[fromUnit];
    const network::UnitRecord& b = s.units[toUnit];
    const GridParameters& grid = coordinateState().grid;
    const EarthShape earth{grid.SemiMajorAxis, grid.SemiMinorAxis, EffectiveEarthFactor(s.nets[net].refractivity_N)};
    const double elevation_deg = PathElevationAngle_deg(
        {a.latitude_deg, a.longitude_deg, double(a.elevation_m) + network::UnitAntennaHeight(net, fromUnit)},
        {b.latitude_deg, b.longitude_deg, double(b.elevation_m) + network::UnitAntennaHeight(net, toUnit)}, earth);
    return std::isfinite(elevation_deg) ? elevation_deg : 0;
}

double UnitPathEffectiveRadius_m(std::int16_t net, std::int16_t unitA, std::int16_t unitB) {
    const network::NetworkState& s = network::state();
    if (!s.units.contains(unitA) || !s.units.contains(unitB) || !s.nets.contains(net)) return 0;
    const network::UnitRecord& a = s.units[unitA];
    const network::UnitRecord& b = s.units[unitB];
    const GridParameters& grid = coordinateState().grid;
    const double radius_m =
        PathEffectiveRadius_m({a.latitude_deg, a.longitude_deg, 0}, {b.latitude_deg, b.longitude_deg, 0},
                              {grid.SemiMajorAxis, grid.SemiMinorAxis, EffectiveEarthFactor(s.nets[net].refractivity_N)});
    return std::isfinite(radius_m) && radius_m > 0 ? radius_m : 0;
}

double UnitPathLength_m(std::int16_t unitA, std::int16_t unitB) {
    const network::NetworkState& s = network::state();
    if (!s.units.contains(unitA) || !s.units.contains(unitB)) return 0;
    const network::UnitRecord& a = s.units[unitA];
    const network::UnitRecord& b = s.units[unitB];
    const GridParameters& grid = coordinateState().grid;
    const double length_m = PathLength_m({a.latitude_deg, a.longitude_deg, 0}, {b.latitude_deg, b.longitude_deg, 0},
                                         {grid.SemiMajorAxis, grid.SemiMinorAxis, 1.0});
    return std::isfinite(length_m) && length_m > 0 ? length_m : 0;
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
