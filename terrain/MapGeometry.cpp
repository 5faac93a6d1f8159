#include "terrain/MapGeometry.h"

#include "core/TaskControl.h"
#include "terrain/ElevationSampler.h"
#include "terrain/MapState.h"
#include "terrain/RawCellReaders.h"

#include <cmath>
#include <limits>

namespace terrain {

namespace {

bool fitsFloat(double v) {
    return std::isfinite(v) && std::fabs(v) <= double(std::numeric_limits<float>::max());
}

} // namespace

MapCorners CornersForGrid(MapHeader& header, int columns, int rows, const MapCorners& keep) {
    if (!(header.size >= kMinMapSize_km)) header.size = kMinMapSize_km;
    const double dLat_deg = double(header.size) / kMapEarthRadius_km / kRadPerDeg;
    double dLon_deg = 0;
    if (rows > 1) {
        // One cell as long east-west as north-south at the centre latitude.
        dLon_deg = dLat_deg / double(rows - 1) * double(columns - 1) /
                   std::cos(double(header.lat) * kRadPerDeg);
        if (!fitsFloat(double(header.lon) + dLon_deg)) dLon_deg = 0;
    }
    MapCorners c = keep;
    c.lat3 = c.lat4 = float(double(header.lat) - dLat_deg / 2);
    c.lat1 = c.lat2 = float(double(header.lat) + dLat_deg / 2);
    c.lon1 = c.lon4 = float(double(header.lon) - dLon_deg / 2);
    c.lon2 = c.lon3 = float(double(header.lon) + dLon_deg / 2);
    return c;
}

void ComputeMapCorners(MapHeader& header) {
    MapState& s = state();
    s.mapCorners = CornersForGrid(header, s.elevationGrid.columns(), s.elevationGrid.rows(),
                                  s.mapCorners);
}

GeoPosition GridPointPosition(const MapCorners& corners, int columns, int rows, double column,
                              double row) {
    GeoPosition p;
    p.lon_deg = columns > 1
                    ? double(corners.lon1) + column * (double(corners.lon2) - corners.lon1) / (columns - 1)
                    : double(corners.lon1);
    p.lat_deg = rows > 1 ? double(corners.lat3) + row * (double(corners.lat1) - corners.lat3) / (rows - 1)
                         : double(corners.lat3);
    return p;
}

bool InterpolateElevation(float x, float y, float& elevation, std::uint8_t& landCoverClass) {
    return ElevationSampler().sample(x, y, elevation, landCoverClass);
}

bool FillElevationGrid(std::int16_t value) {
    BeginTask(Task::MapStatistics);
    ElevationGrid& g = state().elevationGrid.raw(RawCellReaders::Key());
    constexpr int kBand = 8;   // columns between two stop checks
    for (int band = 0; band < g.columns() && TaskGoesOn(); band += kBand) {
        const int end = std::min(band + kBand, g.columns());
        for (int row = 0; row < g.rows(); ++row)
            for (int column = band; column < end; ++column) g(column, row) = value;
        ProgressCallback(band);
    }
    const bool finished = TaskGoesOn();
    EndTask();
    return finished;
}

} // namespace terrain
