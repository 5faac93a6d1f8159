#pragma once
// Transverse Mercator grid references: the forward projection onto the
// selected ellipsoid's UTM zones, the UTM and MGRS texts, and their reading
// back into longitude and latitude.
//
// Formulas: the classic UTM power series (the terms I to X of the US Army grid
// manuals) in the longitude difference p, counted in units of 10 000
// arc-seconds, with the meridian arc in the third flattening n, and the
// footpoint-latitude inverse. Accurate to well under a metre inside a zone.
#include "coordinates/CoordinateState.h"
#include "coordinates/GeoPoint.h"

#include <QString>

#include <cstdint>
#include <optional>

inline constexpr double kUtmScaleFactor = 0.9996;      // k0 on the central meridian
inline constexpr double kUtmFalseEasting_m = 500000;   // of every zone's central meridian
inline constexpr double kUtmSouthOffset_m = 10000000;  // northing text south of the equator

struct UtmPosition {
    std::int32_t zone = 0;
    std::int32_t easting_m = 0;
    std::int32_t northing_m = 0; // negative south of the equator
};

namespace coords {

// The position on the grid: zone -1 picks the zone of the longitude (6-degree
// zones from 180 degrees west, no exceptions; the longitude is brought into
// -180..180 first, so 180 lies in zone 1), any other zone is used as given
// (rounded). Includes the grid's false easting and northing. Nothing when the
// position is not a number.
std::optional<UtmPosition> ProjectToGrid(const GridParameters& grid, double lon_deg,
                                         double lat_deg, double zone = -1);

enum class GridTextForm { Utm, Mgrs };

// "18 E617190 N5039591" (UTM) or "18T XR 17190 39591" (MGRS) for the
// position; "" when it cannot be written. `position` receives the projected
// position when given.
QString GridReferenceText(const GridParameters& grid, GridTextForm form, double lon_deg,
                          double lat_deg, UtmPosition* position = nullptr);

// Reads a UTM or MGRS text (letter case, blanks and punctuation do not
// matter). Nothing for a text that cannot be read or a position outside the
// zone it names.
std::optional<GeoPoint> ReadGridReference(const GridParameters& grid, GridTextForm form,
                                          const QString& text);

} // namespace coords

// Projects the position with the selected grid and keeps the result in
// coordinateState() (UtmZone, UtmEasting, UtmNorthing). Zone -1 = automatic.
// A position that is not a number leaves them unchanged and answers false.
bool GeoToUtm(double lon_deg, double lat_deg, double zone = -1);

// The UTM text when GridSystem is "UTM", else the MGRS text (also for grid
// definition files). Sets the GeoToUtm results.
QString FormatUtmMgrs(double lon_deg, double lat_deg);

// Reads a reference in the form of the selected system (UTM for "UTM", MGRS
// for every other). True with the position, or false with lon and lat
// untouched. The selected system is never changed: a grid whose ellipsoid
// has an axis of 0 is read as UTM on the reset ellipsoid.
bool ParseUtmMgrs(const QString& text, float& lon_deg, float& lat_deg);
