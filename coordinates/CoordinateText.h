#pragma once
// Positions and directions as the short texts the status line, dialogs,
// reports and exports show: the grid reference in the selected second
// coordinate system (by default the 6-character Maidenhead locator),
// latitude and longitude in degrees, minutes and seconds, and azimuths.
#include "coordinates/GeoPoint.h"

#include <QString>

// The grid reference of the position: the Maidenhead locator when the
// selected system is "QRA", else FormatUtmMgrs.
QString FormatGridRef(float lon_deg, float lat_deg);

// The 6-character Maidenhead locator (field, square, subsquare; upper case).
// The longitude is brought into -180..180 (180 becomes -180) and the latitude
// limited to -89..89. "" for a position that is not a number.
QString FormatLocator(float lon_deg, float lat_deg);

// The centre of the subsquare a locator names. The text is trimmed and read
// in any letter case, the square's digits in any script; missing characters count as 0 (their first value) and
// characters out of range are limited to it, so every text gives a position.
GeoPoint ReadLocator(const QString& locator);

// Latitude as degrees "00", degree sign, minutes "00'", whole seconds "00",
// a double quote and the hemisphere letter, e.g. 45°30'00"N. Also leaves the
// tenth-of-second form (45°30'00.0"N) in coordinateState().LatDmsTenths.
// The total is rounded before it is split, so the seconds never read 60.
// A value that cannot be written (not a number) gives "" and keeps the
// tenth-of-second text.
QString FormatLatDms(float lat_deg);

// Longitude likewise, with three degree digits and "E"/"W"; brought into
// -180..180 first (180 reads 180°00'00"W). Tenths go to LonDmsTenths.
QString FormatLonDms(float lon_deg);

// Azimuth brought into 0..360 with one decimal in the user's locale and the
// degree sign, e.g. 270.0°. A value that rounds to 360.0 reads 0.0. "" for a
// value that is not a number.
QString FormatAzimuth(double azimuth_deg);
