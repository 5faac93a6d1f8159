#pragma once
// The calibration side file (.dat) of a picture, read and written, and the
// corner file (.adr), read only. Both carry the picture's geo-reference.
//
// .dat, one item a line, CR LF, code page 1252:
//   1      Pictype
//   2..5   lon,lat of corners 1 (upper left) to 4 (lower left)
//   6      Source, raw text
//   Pictype 1: 7..18 Mapmode, maxx, minx, light, con, bri, c1, adjust, city,
//              hmin, hmax, hmoy; 19 ObjDrive in double quotes, a double
//              quote inside it written twice
//   Pictype 3: 7..18 amplx, phi, theta, disto, aper, size, ofx, ofy, w3, h3, q3, hmoy
//
// .adr:
//   1      source text
//   2      longitude, latitude of the upper-left corner, longitude positive west
//   3      the same for the lower-right corner
#include "pictures/PictureVariables.h"

#include <QString>

namespace pictures {

// Reads a .dat into `vars` as far as it can be read. The caller presets
// vars.Pictype (kept when line 1 is missing) and vars.Source (kept when line 6
// is missing); every value left unread keeps what `vars` held, so a caller
// that zeroes them gets 0 for unread values. Reading stops quietly at the
// first item that cannot be read. False, with a message naming the file, the
// line and the value, only when a value does not fit its variable (a byte
// above 255) or a corner lies where no map's corner can (NaN, infinite, a
// latitude beyond 180 or a longitude beyond 1e8 degrees; MapRecords.h);
// `vars` is then unchanged.
bool ReadCalibrationFile(const QString& path, PictureVariables& vars, QString* error = nullptr);

// The .dat text of a picture: lines 1..6 for every picture, 7..19 for
// Pictype 1, 7..18 for Pictype 3.
QStringList CalibrationFileLines(const PictureVariables& vars);
bool WriteCalibrationFile(const QString& path, const PictureVariables& vars, QString* error = nullptr);

// Reads an .adr: Source, and corners completed as a north-up rectangle with
// the longitudes turned east-positive; Pictype becomes 2. False, with a
// message naming the file and the line, when a line is missing, not a number
// or a corner no map's corner can be (as for the .dat, with the value);
// `vars` is then unchanged.
bool ReadCornerFile(const QString& path, PictureVariables& vars, QString* error = nullptr);

} // namespace pictures
