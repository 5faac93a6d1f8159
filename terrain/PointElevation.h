#pragma once
// Point elevation readers: the ground elevation at a latitude and longitude
// straight from the elevation tiles, without the map in memory. They serve
// profiles in direct mode, the cursor read-out, placing a unit and the HAAT
// report. Each format reader interpolates bilinearly between the four posts
// around the point and keeps its tile open between calls
// (ElevationReaderCache.h).
#include <QString>

#include <cstdint>

namespace terrain {

// The answer of a format reader that found no valid value.
inline constexpr float kNoPointElevation_m = -5000.f;

// The elevation from the first layer of elevationSources that answers,
// searching from layer 4 (top) down to layer 0; every layer type has a
// point reader, so a point answers from the layers a map would take it from.
// Returns the layer's index with the elevation rounded to two decimals, or
// -1 with the fill elevation (mapNoData) when no layer answers.
std::int16_t GetSourceElevation(double lat_deg, double lon_deg, float& elevation_m);

// A position the point readers answer for: latitude within -90..90 and
// longitude within -180..180, NaN neither. The readers test it before any
// tile arithmetic, whatever the caller passes: turning 1e30 or NaN degrees
// into a whole tile or post number is undefined.
inline bool IsPointOnEarth(double lat_deg, double lon_deg) {
    return lat_deg >= -90.0 && lat_deg <= 90.0 && lon_deg >= -180.0 && lon_deg <= 180.0;
}

// The format readers. Each sets elevation_m to kNoPointElevation_m first and
// answers true exactly when it found a valid value (a point off the earth as
// IsPointOnEarth sees it, on a void, a missing tile or an unusable file
// answers false). `folder` is a layer folder as the settings hold it
// (LayerFolderPath).
bool GetSrtmElevation(double lat_deg, double lon_deg, float& elevation_m, const QString& folder);
bool GetDtedElevation(double lat_deg, double lon_deg, float& elevation_m, const QString& folder);
bool GetGtopo30Elevation(double lat_deg, double lon_deg, float& elevation_m, const QString& folder);
bool GetGlobeElevation(double lat_deg, double lon_deg, float& elevation_m, const QString& folder);
// BIL: from the last raster of the folder's listing (the one extraction
// lets win) that holds four valid samples around the point.
bool GetBilElevation(double lat_deg, double lon_deg, float& elevation_m, const QString& folder);

} // namespace terrain
