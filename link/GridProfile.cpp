// ExtractGridProfile: a straight line across the current map's elevation
// grid between two units, sampled by bilinear interpolation.
#include "antenna/AntennaAiming.h"
#include "core/ValueHelpers.h"
#include "link/LinkState.h"
#include "link/PathProfile.h"
#include "link/ProfileVoids.h"
#include "network/NetworkModel.h"
#include "terrain/LandCover.h"
#include "terrain/MapGeometry.h"
#include "terrain/MapGridLookup.h"
#include "terrain/MapState.h"

#include <cmath>

namespace radiolink {

namespace {

struct GridPoint {
    float x = 0;   // column from the west edge
    float y = 0;   // row from the south edge
};

// The unit's place on the grid with the scales of the map; a map reaching
// past 180 degrees keeps its longitudes, so the unit's longitude is moved by
// a whole turn to meet it.
GridPoint gridPointOf(const network::UnitRecord& unit, const terrain::MapCorners& corners, float sx,
                      float sy) {
    float x = unit.longitude_deg - corners.lon1;
    if (x > 180) x -= 360;
    if (x < -180) x += 360;
    return {x * sx, (unit.latitude_deg - corners.lat3) * sy};
}

bool onGrid(const GridPoint& p, int lastColumn, int lastRow) {
    // Written so that a scale that is not a number (a map of no width)
    // counts as off the map.
    return p.x >= 0 && p.x <= float(lastColumn) && p.y >= 0 && p.y <= float(lastRow);
}

} // namespace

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
    profile.angleSpacing_m = 0;

    coverage::GetUnitBearings(unitA, unitB, summary.ForwardAzimuth, summary.ReverseAzimuth);

    const network::NetworkState& net = network::state();
    const network::UnitRecord* a = net.units.contains(unitA) ? &net.units[unitA] : nullptr;
    const network::UnitRecord* b = net.units.contains(unitB) ? &net.units[unitB] : nullptr;
    const terrain::MapState& map = terrain::state();
    // A grid of zeros (no map loaded, a new network) is no terrain.
    if (!a || !b || !(map.mapHeader.size > 0) || !map.holdsGround) return 0;

    const terrain::MapCorners& corners = map.mapCorners;
    const int lastColumn = map.elevationGrid.lastColumn();
    const int lastRow = map.elevationGrid.lastRow();
    const float sx = float(lastColumn) / (corners.lon2 - corners.lon1);
    const float sy = float(lastRow) / (corners.lat2 - corners.lat3);
    const GridPoint pa = gridPointOf(*a, corners, sx, sy);
    const GridPoint pb = gridPointOf(*b, corners, sx, sy);
    if (!onGrid(pa, lastColumn, lastRow) || !onGrid(pb, lastColumn, lastRow)) return 0;

    summary.TerrainMaximum = kTerrainMaximumStart_m;
    summary.TerrainMinimum = kTerrainMinimumStart_m;

    const float dx = pb.x - pa.x;
    const float dy = pb.y - pa.y;
    const double d = std::sqrt(double(dx) * dx + double(dy) * dy);   // grid cells
    // The map extraction makes cells square on the ground, so the
    // north-south scale serves both directions.
    summary.Distance = d / lastRow * map.mapHeader.size;

    // One interval per grid cell, at most the profile limit; halves to even.
    const int n = int(std::nearbyint(MinVar(d, double(ProfileIntervalLimit()))));
    if (n <= 1) return 0;
    profile.elevations[2] = summary.Distance / n * 1000.0;
    // The elevation angles measure on the length the aim is taken over.
    profile.angleSpacing_m = coverage::UnitPathLength_m(unitA, unitB) / n;

    const float stepX = dx / float(n);
    const float stepY = dy / float(n);
    VoidMarks voids{};
    for (int i = 0; i <= n; ++i) {
        float e = 0;
        std::uint8_t landCoverClass = 0;
        const float x = pa.x + float(i) * stepX, y = pa.y + float(i) * stepY;
        terrain::InterpolateElevation(x, y, e, landCoverClass);
        profile.elevation_m(i) = e;
        profile.landCover(i) = landCoverClass;
        // A point next to a void cell blends no ground into its value.
        voids[std::size_t(i)] = !GridCellsHoldGround(x, y);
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
