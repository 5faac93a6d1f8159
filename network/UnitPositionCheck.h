#pragma once
// The one check of a unit's position, used by every way a position or an
// elevation enters a unit: typed or pasted in the units window, the unit
// import files, a move on a map, live positions and the network files. A
// value outside these limits once came in from a paste with longitude and
// latitude swapped (-122.4 as latitude) and was saved into a network that
// the program then refused to open.
#include <QString>

#include <optional>

namespace network {

inline constexpr double kMinUnitLatitude_deg = -90;
inline constexpr double kMaxUnitLatitude_deg = 90;
inline constexpr double kMinUnitLongitude_deg = -180;
inline constexpr double kMaxUnitLongitude_deg = 180;
// Below the shore of the Dead Sea (-430 m) and above the highest summit
// (8849 m), with a margin; anything beyond is a typing or unit error.
inline constexpr double kMinUnitElevation_m = -500;
inline constexpr double kMaxUnitElevation_m = 9000;

enum class PositionField { Latitude, Longitude, Elevation };

// The first field of a position that is not finite or lies outside its
// limits, with the value found.
struct PositionFault {
    PositionField field;
    double value;
};

// Fields not given (nullopt) are not checked: a move that keeps the
// elevation checks latitude and longitude only.
std::optional<PositionFault> CheckUnitPosition(std::optional<double> latitude_deg,
                                               std::optional<double> longitude_deg,
                                               std::optional<double> elevation_m);
inline std::optional<PositionFault> CheckUnitPosition(double latitude_deg, double longitude_deg,
                                                      double elevation_m) {
    return CheckUnitPosition(std::optional<double>(latitude_deg), std::optional<double>(longitude_deg),
                             std::optional<double>(elevation_m));
}
inline bool IsValidUnitPosition(double latitude_deg, double longitude_deg) {
    return !CheckUnitPosition(latitude_deg, longitude_deg, std::nullopt);
}
inline bool IsValidUnitElevation(double elevation_m) {
    return !CheckUnitPosition(std::nullopt, std::nullopt, elevation_m);
}

// "latitude -122.4 lies outside -90..90 degrees" (a NaN or an infinity is
// "not a number" / "infinite").
QString PositionFaultText(const PositionFault& fault);

} // namespace network
