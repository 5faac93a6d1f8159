// GetSourceElevation: the elevation from the first layer that answers.
#include "terrain/MapRecords.h"
#include "terrain/MapState.h"
#include "terrain/PointElevation.h"
#include "terrain/TileFiles.h"

#include <cmath>

namespace terrain {

std::int16_t GetSourceElevation(double lat_deg, double lon_deg, float& elevation_m) {
    const ElevationSources& sources = state().elevationSources;
    if (std::isfinite(lon_deg)) lon_deg -= 360.0 * std::floor((lon_deg + 180.0) / 360.0);   // into -180..180
    for (int layer = kLayerCount - 1; layer >= 0; --layer) {
        float value = kNoPointElevation_m;
        bool found = false;
        const QString& folder = sources.DRV[std::size_t(layer)];
        if (!LayerFolderSet(folder)) continue;   // a layer without a folder is not used
        switch (sources.DATASOURCE[std::size_t(layer)]) {
        case SourceType::Srtm: found = GetSrtmElevation(lat_deg, lon_deg, value, folder); break;
        case SourceType::Dted: found = GetDtedElevation(lat_deg, lon_deg, value, folder); break;
        case SourceType::Gtopo30: found = GetGtopo30Elevation(lat_deg, lon_deg, value, folder); break;
        case SourceType::Globe: found = GetGlobeElevation(lat_deg, lon_deg, value, folder); break;
        case SourceType::Bil: found = GetBilElevation(lat_deg, lon_deg, value, folder); break;
        default: break;   // a layer of type None
        }
        if (found) {
            elevation_m = float(std::nearbyint(double(value) * 100.0) / 100.0);
            return std::int16_t(layer);
        }
    }
    elevation_m = sources.mapNoData;
    return -1;
}

} // namespace terrain
