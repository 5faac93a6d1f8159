#pragma once
// Numbers as text: decimal points, hexadecimal values and the program's
// number format patterns.
#include <QLocale>
#include <QString>

#include <optional>

// "num": the leading number of the text with "." as decimal separator and
// blanks ignored; 0 when the text does not begin with a number.
double LeadingNumber(const QString& text);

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

// A number typed or pasted by the user, or read from a file a user edits.
// Either "." or "," is the decimal point: a German user types "9,5", a copy
// from a "." program brings "0.005", and none of the program's boxes takes
// values where a thousands separator would make sense, so reading "0.005"
// as 5 (German grouping) or "1,5" as 0 would silently store another number.
// Accepted: blanks around, an optional sign, digits with at most one
// decimal point, an optional exponent ("1e-3"). Anything else (two points,
// letters, an empty text, a value beyond double) gives no value, except
// a text the given locale reads with its thousands separators in their
// places ("1.234,5" in German): that is what the locale says.
std::optional<double> ParseUserNumber(const QString& text, const QLocale& locale);
std::optional<double> ParseUserNumber(const QString& text);   // the user's locale

// A number read from a file: ParseUserNumber without any locale, "." or ","
// as the decimal point, blanks around. Text, a part of a number ("45°42'N",
// "12abc"), "nan", "inf" and a value beyond double give no value, so that a
// reader names the cell instead of storing its leading digits or 0.
std::optional<double> ParseFileNumber(const QString& text);
