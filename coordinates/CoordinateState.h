#pragma once
// The program-wide coordinate state, reached through coordinateState():
// - the selected second coordinate system and its ellipsoid (written only by
//   SetGridSystem; the terrain profile also reads SemiMajorAxis as its local
//   earth radius),
// - the results of the last GeoToUtm (written only by GeoToUtm; callers read
//   them right after their own call),
// - the tenth-of-second texts of the last FormatLatDms / FormatLonDms,
// - the cursor values (written only by ShowCursorPosition),
// - the read-out fields CursLabel (start-up and the coordinate options dialog)
//   and the hemisphere letters (start-up).
#include <QString>

#include <array>
#include <cstdint>

// An ellipsoid with the offsets of a transverse Mercator grid on it, and the
// values derived from its axes.
struct GridParameters {
    double SemiMajorAxis = 6378137.0;   // a, metres
    double SemiMinorAxis = 6356752.314; // b, metres
    // Shift of the 100-kilometre row letters of grid references.
    std::int16_t GridRowOffset = 10;
    double FalseEasting = 0;  // metres, added to every easting
    double FalseNorthing = 0; // metres, added to every northing

    // Derived from the axes by ComputeDerivedValues.
    double e2 = 0;   // first eccentricity squared
    double ep2 = 0;  // second eccentricity squared
    double n = 0;    // third flattening (a - b) / (a + b)
    // Meridian-arc coefficients A'..E' (metres):
    // S(phi) = A' phi - B' sin 2phi + C' sin 4phi - D' sin 6phi + E' sin 8phi
    double arcA = 0, arcB = 0, arcC = 0, arcD = 0, arcE = 0;
};

// Recomputes the derived values from the axes. A value whose computation
// cannot be done (an axis of 0) keeps its previous value; the others are
// still computed.
void ComputeDerivedValues(GridParameters& grid);

// The reset values (the WGS 84 axes, row offset 10, no false offsets) with
// their derived values.
GridParameters ResetGridParameters();

// Meridian arc from the equator to the latitude (radians), metres.
double MeridianArc_m(const GridParameters& grid, double lat_rad);

// Indices into HemisphereLetters.
enum Hemisphere : int { kSouth = 0, kNorth = 1, kEast = 2, kWest = 3 };

// Default read-out fields: latitude-longitude, X Y, elevation, land cover and
// the marker bit 32.
inline constexpr std::int16_t kCursLabelDefault = 61;

struct CoordinateState {
    // "QRA", "UTM", "MGRS" or the display name of a grid definition file.
    QString GridSystem = QStringLiteral("QRA");
    GridParameters grid = ResetGridParameters();

    // Results of the last GeoToUtm.
    std::int32_t UtmZone = 0;
    std::int32_t UtmEasting = 0;  // metres
    std::int32_t UtmNorthing = 0; // metres, negative south of the equator

    // The tenth-of-second form of the last value FormatLatDms / FormatLonDms
    // formatted.
    QString LatDmsTenths;
    QString LonDmsTenths;

    // "S", "N", "E", "W".
    std::array<QString, 4> HemisphereLetters{QStringLiteral("S"), QStringLiteral("N"),
                                             QStringLiteral("E"), QStringLiteral("W")};

    // Fields of the cursor read-out (bits 1, 2, 4, 8, 16; 32 a marker).
    std::int16_t CursLabel = kCursLabelDefault;

    // The cursor: the last position ShowCursorPosition took.
    float CursorLon = 0;          // degrees, within -180..180
    float CursorLat = 0;          // degrees
    std::int32_t CursorGridX = 0; // elevation grid column of the last on-map position
    std::int32_t CursorGridY = 0; // its row, 0 on the south edge
    float CursorElevation = 0;    // map elevation there, metres
};

CoordinateState& coordinateState();

// Bits of CursLabel, the fields of the read-out.
namespace CursorField {
inline constexpr std::int16_t LatLon = 1;
inline constexpr std::int16_t GridReference = 2;
inline constexpr std::int16_t GridXY = 4;
inline constexpr std::int16_t Elevation = 8;
inline constexpr std::int16_t LandCover = 16;
inline constexpr std::int16_t Marker = 32;   // kept set by every value the options write
} // namespace CursorField
