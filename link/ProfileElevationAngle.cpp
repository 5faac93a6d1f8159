// GetProfileElevationAngle: the angle between the two antennas of a profile
// on the effective earth of the path, by the one formula every elevation
// angle of the program takes.
#include "link/ProfileElevationAngle.h"

#include "antenna/AntennaAiming.h"
#include "coordinates/GeoPoint.h"
#include "link/LinkState.h"

#include <cmath>

namespace radiolink {

namespace {

// Every distance along a profile is measured on this sphere.
constexpr double kEarthRadius_m = kEarthRadius_km * 1000.0;
// The standard atmosphere, for a pair outside any net.
constexpr double kStandardRefractivity_N = 301;

} // namespace

double ProfileEarthRadius_m() {
    const double radius_m = state().pathEarthRadius_m;
    if (std::isfinite(radius_m) && radius_m > 0) return radius_m;
    return kEarthRadius_m * coverage::EffectiveEarthFactor(kStandardRefractivity_N);
}

double GetProfileElevationAngle(std::int16_t i, bool atPoint) {
    const LinkState& link = state();
    return ProfileElevationAngle(link.pathProfile, vltdlx32::getField(link.propagationRecord, vltdlx32::field::txHeight_m),
                                 vltdlx32::getField(link.propagationRecord, vltdlx32::field::rxHeight_m), i, atPoint,
                                 ProfileEarthRadius_m());
}

double ProfileElevationAngle(const PathProfile& profile, double txHeight_m, double rxHeight_m, int i, bool atPoint,
                             double effectiveRadius_m) {
    if (i <= 0 || i > profile.intervals()) return 0;
    // On the aim's length where the builder gave it: the angle toward the
    // last point is then the aim itself.
    const double spacing_m =
        std::isfinite(profile.angleSpacing_m) && profile.angleSpacing_m > 0 ? profile.angleSpacing_m : profile.spacing_m();
    const double distance_m = i * spacing_m;
    const double tx_m = profile.elevation_m(0) + txHeight_m;
    const double point_m = profile.elevation_m(i) + rxHeight_m;
    // Two antennas at one place have no angle between them.
    if (!(distance_m != 0 || tx_m != point_m)) return 0;
    const double elevation_deg = atPoint ? coverage::ElevationAngleOverEarth_deg(distance_m, point_m, tx_m, effectiveRadius_m)
                                         : coverage::ElevationAngleOverEarth_deg(distance_m, tx_m, point_m, effectiveRadius_m);
    return std::isfinite(elevation_deg) ? elevation_deg : 0;
}

} // namespace radiolink
