#include "terrain/MapGridLookup.h"

#include "terrain/MapGeometry.h"
#include "terrain/MapNeighbours.h"
#include "terrain/MapState.h"
#include "terrain/PointElevation.h"

std::optional<MapGridGeometry> CurrentMapGridGeometry() {
    const terrain::MapState& map = terrain::state();
    if (map.elevationGrid.empty()) return std::nullopt;
    const terrain::MapCorners& c = map.mapCorners;
    return MapGridGeometry{c.lon1, c.lat1, c.lon3, c.lat3, map.elevationGrid.lastColumn(),
                           map.elevationGrid.lastRow()};
}

bool GeoToGrid(float lon_deg, float lat_deg, float& column, float& row, float& elevation_m,
               std::int16_t roundFlag) {
    const auto geometry = CurrentMapGridGeometry();
    if (!geometry) return false;
    if (!MapGridPosition(*geometry, lon_deg, lat_deg, roundFlag != 0, column, row)) return false;
    std::uint8_t landCoverClass = 0;   // not wanted here
    return terrain::InterpolateElevation(column, row, elevation_m, landCoverClass);
}

std::optional<float> GroundElevationAt(float lon_deg, float lat_deg) {
    float elevation_m = 0;
    if (terrain::state().SRTMuse != 0) {
        if (terrain::GetSourceElevation(lat_deg, lon_deg, elevation_m) >= 0) return elevation_m;
        return std::nullopt;
    }
    float column = 0, row = 0;
    if (GeoToGrid(lon_deg, lat_deg, column, row, elevation_m, 0)) return elevation_m;
    return std::nullopt;
}

void ConnectMapElevationHook() {
    terrain::neighbours().mapElevationAt = [](float lon_deg, float lat_deg, float& elevation_m) {
        float column = 0, row = 0;
        return GeoToGrid(lon_deg, lat_deg, column, row, elevation_m, 0);
    };
}
