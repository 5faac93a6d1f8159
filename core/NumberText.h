#pragma once
// Numbers as text: decimal points, hexadecimal values and the program's
// number format patterns.
#include <QString>

// Every "," becomes ".".
void FixDecimalPoint(QString& text);

// Value of up to 8 hexadecimal digits in either letter case. Characters that
// are not digits are not rejected: each counts as (code - 48), less 7 more when
// that is above 9, as the program always has.
qint32 HexToInt(const QString& text);

// A number in a format pattern of "0" placeholders with an optional "." and
// literal text after the digits ("0.0", "000.00000", "0.0dBm"): at least as
// many digits before the point as placeholders, exactly as many after, the
// last rounded to nearest, in the user's decimal point.
QString FormatNumber(double x, const QString& pattern);

// "-" when x < 0, then |x| in the pattern: the sign follows the value, so
// FormatSigned(-0.04, "0.0") is "-0.0".
QString FormatSigned(double x, const QString& pattern);
