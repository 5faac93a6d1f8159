#pragma once
// Magnetic declination from a spherical-harmonic main-field model (the World
// Magnetic Model's coefficient file, shipped in the program's data folder).
//
// Declination is the angle from true north to magnetic north, east positive:
// a magnetic azimuth is the true azimuth minus the declination.
#include <QDate>
#include <QString>
#include <optional>

namespace coords {

// Declination in degrees at geodetic latitude and longitude (degrees) and
// height above the ellipsoid (metres) on the given date. None when the model
// file is missing or unreadable, or the position is not a number.
std::optional<double> MagneticDeclination(double latitude_deg, double longitude_deg, double height_m,
                                          const QDate& date);

// The same for today's date (the system clock, UTC).
std::optional<double> MagneticDeclinationNow(double latitude_deg, double longitude_deg, double height_m);

} // namespace coords
