// ExtractProfile: the profile along the great circle between two points on
// the ellipsoid of the current coordinate system, with elevations from the
// map in memory or straight from the elevation tiles, and its resampling for
// the exports with the radio beam and the first Fresnel zone.
//
// Sources:
//  [HAV] R. W. Sinnott, "Virtues of the Haversine", Sky and Telescope 68(2),
//        1984: central angle of two points on a sphere.
//  [SLERP] spherical linear interpolation between two unit vectors
//        (K. Shoemake, SIGGRAPH 1985): the point at fraction f of the arc.
//  [ELL] radius of an ellipse at geodetic latitude phi:
//        r = 1 / sqrt((cos phi / a)^2 + (sin phi / b)^2).
//  [ITM] G. A. Hufford, "The ITS Irregular Terrain Model, version 1.2.2:
//        The Algorithm", NTIA/ITS 1995: effective earth curvature
//        gamma_e = gamma_a (1 - 0.04665 exp(N_s / 179.3)).
#include "antenna/AntennaAiming.h"
#include "coordinates/CoordinateState.h"
#include "coordinates/GeoTransforms.h"
#include "coordinates/SphereGeometry.h"
#include "core/ValueHelpers.h"
#include "link/LinkState.h"
#include "link/PathProfile.h"
#include "link/ProfileVoids.h"
#include "terrain/LandCover.h"
#include "terrain/MapGridLookup.h"
#include "terrain/MapState.h"
#include "terrain/PointElevation.h"

#include <cmath>
#include <numbers>

namespace radiolink {

namespace {

constexpr double kRadPerDeg = std::numbers::pi / 180.0;
// Spacing the builder aims at, m; fewer points only beyond the interval limit.
constexpr double kTargetSpacing_m = 30.0;
// A built profile has at least this many intervals.
constexpr int kMinGreatCircleIntervals = 5;
// Shorter paths cannot be divided into intervals.
constexpr double kMinPathLength_m = 1.0;
// Earth bulge: the beam at fraction f of a path of D km lies
// (f D)((1 - f) D) kappa metres below the straight line between the two ray
// heights, kappa = 1 / (12.75 k) for the effective earth-radius factor k
// (12.75 = 2 R / 1000 with R = 6375 km). With the surface refractivity N,
// k = 1 / (1 - 0.04665 exp(N / 179.3)) [ITM]; without a net, k = 1.
constexpr double kBulgeDenominator = 12.75;
constexpr double kRefractivityCoefficient = 0.04665;
constexpr double kRefractivityScale_N = 179.3;
// First Fresnel radius in m: F1 = sqrt(D f (1 - f) / F) / 0.001827906 with D in
// km and F in MHz, i.e. 17.32 sqrt(d1 d2 / (D F)) with d1, d2 in km.
constexpr double kFresnelDivisor = 0.001827906;

struct Vector3 {
    double x = 0, y = 0, z = 0;
};

Vector3 unitVector(double lat_rad, double lon_rad) {
    return {std::cos(lat_rad) * std::cos(lon_rad), std::cos(lat_rad) * std::sin(lon_rad), std::sin(lat_rad)};
}

// [ELL]
double localRadius_m(double lat_rad) {
    const GridParameters& grid = coordinateState().grid;
    const double c = std::cos(lat_rad) / grid.SemiMajorAxis;
    const double s = std::sin(lat_rad) / grid.SemiMinorAxis;
    return 1.0 / std::sqrt(c * c + s * s);
}

// The elevation of a resampled point and where it came from.
struct PointSample {
    bool found = false;
    bool noGround = false;   // a void, or the fill elevation standing for one
    float elevation_m = 0;
    float column = 0, row = 0;   // grid position; 0 when read from the tiles
};

// A point is without ground wherever the elevation data hold none, whatever
// the fill elevation: no tile layer answers there, or a map cell it reads is
// a void or one no source covered, which extraction filled (IsNoDataCell).
// The fill elevation the answer then carries is never taken for ground.
PointSample samplePoint(double lat_deg, double lon_deg) {
    PointSample s;
    if (terrain::state().SRTMuse != 0) {
        s.found = terrain::GetSourceElevation(lat_deg, lon_deg, s.elevation_m) >= 0;
        s.noGround = !s.found;
    } else {
        s.found = GeoToGrid(float(lon_deg), float(lat_deg), s.column, s.row, s.elevation_m, 0);
        // A point beside a void cell blends no ground into its value.
        s.noGround = s.found && !GridCellsHoldGround(s.column, s.row);
    }
    if (IsVoidElevation(s.elevation_m)) s.noGround = true;
    return s;
}

// kappa of the earth bulge for the current link.
double bulgeFactor() {
    const LinkState& link = state();
    if (link.linkPair.Net < 1) return 1.0 / kBulgeDenominator;
    const double n = vltdlx32::getField(link.propagationRecord, vltdlx32::field::refractivity_N);
    return (1.0 - kRefractivityCoefficient * std::exp(n / kRefractivityScale_N)) / kBulgeDenominator;
}

} // namespace

bool ExtractProfile(const ProfileEnd& a, const ProfileEnd& b, std::int32_t count, ProfileMode mode,
                    const ProfileRecordSink& sink) {
    LinkState& link = state();
    PathProfile& profile = link.pathProfile;
    LinkSummary& summary = link.linkSummary;
    profile.landCoverClasses.fill(0);
    profile.pathLosses.fill(0);
    if (mode == ProfileMode::Build) {
        link.profileVoids = {};
        link.profileUnitA = link.profileUnitB = 0;   // a new profile, no link's yet
    }

    const double phiA = a.lat_deg * kRadPerDeg, lambdaA = a.lon_deg * kRadPerDeg;
    const double phiB = b.lat_deg * kRadPerDeg, lambdaB = b.lon_deg * kRadPerDeg;
    const auto noProfile = [&] {
        if (mode == ProfileMode::Build) {
            profile.elevations[1] = 0;
            profile.angleSpacing_m = 0;
        }
        return false;
    };

    // Antipodal ends have no single great circle between them. (An end at
    // latitude 0, longitude 0 is a real place and gets its profile.)
    if (a.lat_deg + b.lat_deg == 0 && std::fabs(a.lon_deg - b.lon_deg) == 180) return noProfile();

    // [HAV] central angle c
    const double sinHalfLat = std::sin((phiA - phiB) / 2);
    const double sinHalfLon = std::sin((lambdaA - lambdaB) / 2);
    const double c = 2 * ArcSin(std::sqrt(sinHalfLat * sinHalfLat +
                                          std::cos(phiA) * std::cos(phiB) * sinHalfLon * sinHalfLon));
    // Path length on the mean of the two local radii of the ellipsoid.
    double length_m = (localRadius_m(phiA) + localRadius_m(phiB)) / 2 * c;
    const double sinC = std::sin(c);
    if (!(length_m >= kMinPathLength_m) || !(sinC != 0)) return noProfile();

    const Vector3 pA = unitVector(phiA, lambdaA);
    const Vector3 pB = unitVector(phiB, lambdaB);

    const bool useLandCover = terrain::state().UseLandCover;
    double kappa = 0;
    if (mode == ProfileMode::Build) {
        count = std::int32_t(std::nearbyint(length_m / kTargetSpacing_m));
        count = MaxVar(kMinGreatCircleIntervals, MinVar(count, ProfileIntervalLimit()));
        const double northAB = (std::sin(phiB) - std::sin(phiA) * std::cos(c)) / std::cos(phiA) / sinC;
        const double eastAB = std::cos(phiB) / sinC * std::sin(lambdaB - lambdaA);
        const double northBA = (std::sin(phiA) - std::sin(phiB) * std::cos(c)) / std::cos(phiB) / sinC;
        const double eastBA = std::cos(phiA) / sinC * std::sin(lambdaA - lambdaB);
        // An end on a pole has no direction toward the other end.
        if (!std::isfinite(northAB) || !std::isfinite(northBA)) return noProfile();
        profile.elevations[1] = count;
        profile.elevations[2] = length_m / count;
        // The elevation angles measure on the length the aim is taken over.
        const GridParameters& grid = coordinateState().grid;
        const double aimLength_m = coverage::PathLength_m({a.lat_deg, a.lon_deg, 0}, {b.lat_deg, b.lon_deg, 0},
                                                          {grid.SemiMajorAxis, grid.SemiMinorAxis, 1.0});
        profile.angleSpacing_m = std::isfinite(aimLength_m) ? aimLength_m / count : 0;
        summary.Distance = length_m / 1000.0;
        summary.ForwardAzimuth = Atan2Deg(northAB, eastAB);
        summary.ReverseAzimuth = Atan2Deg(northBA, eastBA);
        summary.TerrainMaximum = kTerrainMaximumStart_m;
        summary.TerrainMinimum = kTerrainMinimumStart_m;
    } else {
        if (count < 1) return false;   // no step can be formed
        kappa = bulgeFactor();
    }

    std::vector<KmlPathPoint>& kml = link.kmlPathPoints;
    std::vector<std::uint8_t>& kmlClasses = link.kmlPathClasses;
    const std::size_t kmlSize = mode == ProfileMode::Kml ? std::size_t(count) + 1 : 1;
    kml.assign(kmlSize, KmlPathPoint{});
    kmlClasses.assign(kmlSize, 0);

    const double length_km = length_m / 1000.0;
    const double step = 1.0 / count;
    const bool withNet = link.linkPair.Net >= 1;
    const double frequency_MHz = vltdlx32::getField(link.propagationRecord, vltdlx32::field::frequency_MHz);
    const int lastBuiltPoint = profile.intervals();   // the profile's own end B (resampling modes)
    bool anyFound = false;
    VoidMarks voids{};
    std::vector<bool> kmlVoids(mode == ProfileMode::Kml ? kmlSize : 0, false);
    double f = 0;
    for (int i = 0; i <= count; ++i, f += step) {
        // [SLERP] the point at fraction f of the arc
        const double wA = std::sin((1 - f) * c) / sinC;
        const double wB = std::sin(f * c) / sinC;
        const Vector3 p{wA * pA.x + wB * pB.x, wA * pA.y + wB * pB.y, wA * pA.z + wB * pB.z};
        double lat_deg = Atan2Deg(std::sqrt(p.x * p.x + p.y * p.y), p.z);
        if (lat_deg > 180) lat_deg -= 360;
        double lon_deg = Atan2Deg(p.x, p.y);
        if (lon_deg >= 180) lon_deg -= 360;

        const PointSample sample = samplePoint(lat_deg, lon_deg);
        anyFound = anyFound || sample.found;
        double e = sample.elevation_m;

        if (mode == ProfileMode::Build) {
            profile.elevation_m(i) = e;
            if (useLandCover) profile.landCover(i) = terrain::GetLandCover(float(lat_deg), float(lon_deg));
            voids[std::size_t(i)] = sample.noGround;
            if (sample.noGround) continue;
            summary.TerrainMaximum = MaxVar(float(e), summary.TerrainMaximum);
            summary.TerrainMinimum = MinVar(float(e), summary.TerrainMinimum);
            continue;
        }

        // The two ends carry the profile's own end elevations: the units'
        // ground elevations once the caller has set them.
        if (i == 0) e = profile.elevation_m(0);
        if (i == count) e = profile.elevation_m(lastBuiltPoint);
        const double beam_m = a.rayHeight_m + (b.rayHeight_m - a.rayHeight_m) * f -
                              (f * length_km) * ((1 - f) * length_km) * kappa;
        double fresnel_m = 0;
        if (i > 0 && i < count && withNet)
            fresnel_m = std::sqrt(length_km * f * (1 - f) / frequency_MHz) / kFresnelDivisor;
        if (!std::isfinite(fresnel_m)) fresnel_m = 0;   // a record without a frequency

        if (mode == ProfileMode::Kml) {
            std::uint8_t landCoverClass = 0;
            if (useLandCover) {
                landCoverClass = terrain::GetLandCover(float(lat_deg), float(lon_deg));
                // The class array ends at point kMaxProfileIntervals; every
                // class stays in kmlPathClasses.
                if (i <= kMaxProfileIntervals) profile.landCover(i) = landCoverClass;
            }
            kml[std::size_t(i)] = {lat_deg, lon_deg, beam_m, fresnel_m, e};
            // The ends carry the units' own ground.
            kmlVoids[std::size_t(i)] = sample.noGround && i != 0 && i != count;
            kmlClasses[std::size_t(i)] = landCoverClass;
        } else if (sink) {
            ProfileRecordPoint r;
            r.index = i;
            r.distance_km = f * length_km;
            // The ends carry the units' own ground.
            r.found = sample.found && (!sample.noGround || i == 0 || i == count);
            r.ground_m = e;
            if (useLandCover) {
                r.landCoverClass = terrain::GetLandCover(float(lat_deg), float(lon_deg));
                r.clutterHeight_m = terrain::GetLandHeight(r.landCoverClass);
            }
            r.lat_deg = lat_deg;
            r.lon_deg = lon_deg;
            r.gridColumn = sample.column;
            r.gridRow = sample.row;
            r.beam_m = beam_m;
            r.clearance_m = beam_m - e;
            r.fresnelRadius_m = fresnel_m;
            sink(r);
        }
    }

    if (terrain::state().SRTMuse >= 2 && !anyFound) return noProfile();
    if (mode == ProfileMode::Kml) BridgeKmlVoids(kml, kmlVoids);
    if (mode == ProfileMode::Build) {
        link.profileVoids = BridgeProfileVoids(profile, count, voids);
        if (link.profileVoids.noGroundAtAll) return noProfile();
    }
    return true;
}

} // namespace radiolink
