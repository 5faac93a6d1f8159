// ExtractGridProfile: a straight line across the current map's elevation
// grid between two units, sampled by bilinear interpolation.
#include "antenna/AntennaAiming.h"
#include "core/ValueHelpers.h"
#include "link/LinkState.h"
#include "link/PathProfile.h"
#include "link/ProfileVoids.h"
#include "network/NetworkModel.h"
#include "terrain/ElevationSampler.h"
#include "terrain/LandCover.h"
#include "terrain/MapGeometry.h"
#include "terrain/MapGridLookup.h"
#include "terrain/MapState.h"

#include <cmath>
#include <optional>

namespace radiolink {

std::int16_t ExtractGridProfile(std::int16_t unitA, std::int16_t unitB) {
    LinkState& link = state();
    PathProfile& profile = link.pathProfile;
    LinkSummary& summary = link.linkSummary;

    summary.TerrainMinimum = 0;
    summary.TerrainMaximum = 0;
    summary.Distance = 0;
    profile.landCoverClasses.fill(0);
    profile.drawingHeights.fill(0);
    profile.elevations.fill(0);
    link.profileVoids = {};
    link.profileUnitA = link.profileUnitB = 0;   // a new profile, no link's yet
    profile.angleSpacing_m = 0;

    coverage::GetUnitBearings(unitA, unitB, summary.ForwardAzimuth, summary.ReverseAzimuth);

    const network::NetworkState& net = network::state();
    const network::UnitRecord* a = net.units.contains(unitA) ? &net.units[unitA] : nullptr;
    const network::UnitRecord* b = net.units.contains(unitB) ? &net.units[unitB] : nullptr;
    const terrain::MapState& map = terrain::state();
    // A grid of zeros (no map loaded, a new network) is no terrain.
    if (!a || !b || !(map.mapHeader.size > 0) || !map.holdsGround) return 0;

    const int lastRow = map.elevationGrid.lastRow();
    // The map's one on-map rule: a unit GeoToGrid places on the map is on it here.
    const std::optional<MapGridSpot> pa = MapGridSpotOf(a->longitude_deg, a->latitude_deg);
    const std::optional<MapGridSpot> pb = MapGridSpotOf(b->longitude_deg, b->latitude_deg);
    if (!pa || !pb) return 0;

    summary.TerrainMaximum = kTerrainMaximumStart_m;
    summary.TerrainMinimum = kTerrainMinimumStart_m;

    const double dx = pb->column - pa->column;
    const double dy = pb->row - pa->row;
    const double d = std::sqrt(dx * dx + dy * dy);   // grid cells
    // The map extraction makes cells square on the ground, so the
    // north-south scale serves both directions.
    summary.Distance = d / lastRow * map.mapHeader.size;

    // One interval per grid cell, at most the profile limit; halves to even.
    const int n = int(std::nearbyint(MinVar(d, double(ProfileIntervalLimit()))));
    if (n <= 1) return 0;
    profile.elevations[2] = summary.Distance / n * 1000.0;
    // The elevation angles measure on the length the aim is taken over.
    profile.angleSpacing_m = coverage::UnitPathLength_m(unitA, unitB) / n;

    // The one way every grid profile reads the map: the elevation and
    // whether it is ground (the map's record of filled cells included).
    const terrain::ElevationSampler sampler(map);
    VoidMarks voids{};
    for (int i = 0; i <= n; ++i) {
        float e = 0;
        std::uint8_t landCoverClass = 0;
        bool onGround = false;
        // The last point is B's own position, not a sum of n steps that may
        // fall past the edge B stands on.
        const double t = double(i) / n;
        const float x = float(pa->column + t * dx), y = float(pa->row + t * dy);
        sampler.sampleGround(x, y, e, landCoverClass, onGround);
        profile.elevation_m(i) = e;
        profile.landCover(i) = landCoverClass;
        // A point next to a void cell blends no ground into its value.
        voids[std::size_t(i)] = !onGround;
        if (voids[std::size_t(i)]) continue;
        if (e < summary.TerrainMinimum) summary.TerrainMinimum = e;
        const float top_m = e + terrain::GetLandHeight(landCoverClass);
        if (top_m > summary.TerrainMaximum) summary.TerrainMaximum = top_m;
    }
    link.profileVoids = BridgeProfileVoids(profile, n, voids);
    if (link.profileVoids.noGroundAtAll) {
        summary.TerrainMinimum = 0;
        summary.TerrainMaximum = 0;
        return 0;
    }
    profile.elevations[1] = n;
    return std::int16_t(n);
}

} // namespace radiolink
