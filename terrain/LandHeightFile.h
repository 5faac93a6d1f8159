#pragma once
// landheight.dat: the user's clutter values, one text line per land-cover
// class from class 0, "height, density": the height in metres and the
// density in percent, with "." as the decimal separator whatever the locale.
// Lines end with CR LF; the file is small and always written whole.
#include "terrain/ClutterTable.h"

#include <QByteArray>
#include <QString>

#include <vector>

namespace terrain {

// Applies the text of a landheight.dat to the table: up to 16 lines (classes
// 0..15); a line is split at its first ","; each part is trimmed; an empty
// part leaves its value; a line without "," sets only the height; a number
// ends at the first character that cannot continue it (so "abc" reads 0);
// the density is divided by 100. Lines beyond the text leave their classes.
void ApplyLandHeightText(const QByteArray& text, ClutterTable& table);

// Reads the file into the table. False, with *error naming the file and the
// problem, when it cannot be read or is no text (control characters other
// than tab and line ends, or larger than any land height file); the table is
// then unchanged.
bool ReadLandHeightFile(const QString& path, ClutterTable& table, QString* error = nullptr);

// Clutter values of one class row as the user entered them.
struct LandHeightRow {
    double height_m = 0;
    double density_percent = 0;
};

// The lines of the file: per row the height clamped to 0..100, "," and the
// density clamped to 0..500 and rounded to a whole percent (halves to the
// even neighbour); each number with a blank before a non-negative value;
// CR LF after each line. The built-in row of class 1 is " 15, 100".
QByteArray FormatLandHeightText(const std::vector<LandHeightRow>& rows);

// Writes the rows through a temporary file beside `path`, so a failed write
// leaves the old file. False with *error naming the file.
bool WriteLandHeightFile(const QString& path, const std::vector<LandHeightRow>& rows, QString* error = nullptr);

// The leading number of a text the way the file is read: optional blanks
// and sign, digits, a "." and digits, an exponent; 0 when none.
double LeadingNumber(const QByteArray& text);

} // namespace terrain
