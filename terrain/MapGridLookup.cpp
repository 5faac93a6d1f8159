#include "terrain/MapGridLookup.h"

#include "terrain/MapGeometry.h"
#include "terrain/MapNeighbours.h"
#include "terrain/MapState.h"
#include "terrain/PointElevation.h"
#include "terrain/RawCellReaders.h"

#include <algorithm>
#include <cmath>
#include <utility>

std::optional<MapGridGeometry> CurrentMapGridGeometry() {
    const terrain::MapState& map = terrain::state();
    if (map.elevationGrid.empty()) return std::nullopt;
    const terrain::MapCorners& c = map.mapCorners;
    return MapGridGeometry{c.lon1, c.lat1, c.lon3, c.lat3, map.elevationGrid.lastColumn(),
                           map.elevationGrid.lastRow()};
}

std::optional<MapGridSpot> MapGridSpotOf(double lon_deg, double lat_deg) {
    const auto geometry = CurrentMapGridGeometry();
    if (!geometry) return std::nullopt;
    MapGridSpot spot;
    if (!MapGridPositionOnMap(*geometry, lon_deg, lat_deg, spot.column, spot.row)) return std::nullopt;
    return spot;
}

bool GeoToGrid(float lon_deg, float lat_deg, float& column, float& row, float& elevation_m,
               std::int16_t roundFlag) {
    const auto geometry = CurrentMapGridGeometry();
    if (!geometry) return false;
    if (!MapGridPosition(*geometry, lon_deg, lat_deg, roundFlag != 0, column, row)) return false;
    // On the map or not by the one rule, judged before any rounding.
    if (!MapGridSpotOf(lon_deg, lat_deg)) return false;
    std::uint8_t landCoverClass = 0;   // not wanted here
    return terrain::InterpolateElevation(column, row, elevation_m, landCoverClass);
}

bool IsNoDataCell(int column, int row) {
    const terrain::MapState& map = terrain::state();
    if (!map.elevationGrid.contains(column, row)) return true;
    if (map.elevationGrid.raw(terrain::RawCellReaders::Key())(column, row) < kLowestGroundCell_m) return true;
    const terrain::FilledCellGrid& filled = map.filledCells;
    return filled.columns() == map.elevationGrid.columns() && filled.rows() == map.elevationGrid.rows() &&
           filled(column, row) != 0;
}

bool GridCellsHoldGround(float column, float row) {
    const terrain::ElevationGrid& grid = terrain::state().elevationGrid.raw(terrain::RawCellReaders::Key());
    if (grid.empty() || !(column >= 0) || !(row >= 0)) return false;
    // The cells the interpolation uses: the floor and its neighbours east
    // and north, the last column and row standing for themselves.
    const int i = int(std::floor(column));
    const int j = int(std::floor(row));
    const int i1 = std::min(i + 1, grid.lastColumn());
    const int j1 = std::min(j + 1, grid.lastRow());
    for (const auto& [c, r] : {std::pair{i, j}, std::pair{i1, j}, std::pair{i, j1}, std::pair{i1, j1}})
        if (IsNoDataCell(c, r)) return false;
    return true;
}

std::optional<float> MapGroundAtGrid(float column, float row) {
    const terrain::MapState& map = terrain::state();
    if (!map.holdsGround) return std::nullopt;
    float elevation_m = 0;
    std::uint8_t landCoverClass = 0;   // not wanted here
    if (!terrain::InterpolateElevation(column, row, elevation_m, landCoverClass)) return std::nullopt;
    if (!GridCellsHoldGround(column, row)) return std::nullopt;
    return elevation_m;
}

GroundAnswer GroundElevationWithReason(float lon_deg, float lat_deg) {
    GroundAnswer answer;
    const terrain::MapState& map = terrain::state();
    if (map.SRTMuse != 0) {
        float elevation_m = 0;
        if (terrain::GetSourceElevation(lat_deg, lon_deg, elevation_m) >= 0) answer.elevation_m = elevation_m;
        else answer.noGroundReason = QStringLiteral("the elevation tiles have no data there");
        return answer;
    }
    return MapGroundWithReason(lon_deg, lat_deg);
}

GroundAnswer MapGroundWithReason(float lon_deg, float lat_deg) {
    GroundAnswer answer;
    if (!terrain::state().holdsGround) {
        answer.noGroundReason = QStringLiteral("no map holds ground (none is loaded)");
        return answer;
    }
    float column = 0, row = 0, elevation_m = 0;
    if (!GeoToGrid(lon_deg, lat_deg, column, row, elevation_m, 0)) {
        answer.noGroundReason = QStringLiteral("off the map");
        return answer;
    }
    answer.elevation_m = MapGroundAtGrid(column, row);
    if (!answer.elevation_m) answer.noGroundReason = QStringLiteral("the map has no data there");
    return answer;
}

std::optional<float> GroundElevationAt(float lon_deg, float lat_deg) {
    return GroundElevationWithReason(lon_deg, lat_deg).elevation_m;
}

void ConnectMapElevationHook() {
    terrain::neighbours().mapElevationAt = [](float lon_deg, float lat_deg, float& elevation_m) {
        float column = 0, row = 0;
        return GeoToGrid(lon_deg, lat_deg, column, row, elevation_m, 0);
    };
}
