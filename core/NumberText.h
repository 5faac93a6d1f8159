#pragma once
// Numbers as text: decimal points, hexadecimal values and the program's
// number format patterns.
#include <QLocale>
#include <QString>

#include <optional>

// "num": the leading number of the text with "." as decimal separator and
// blanks ignored; 0 when the text does not begin with a number (the leading
// number rule below; only for the readers listed there).
double LeadingNumber(const QString& text);

// Every decimal mark a language writes ("," or the Arabic decimal
// separator U+066B) becomes ".".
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

// Every number the program reads from text is read by one of two rules.
//
// The whole text (ParseFileNumber, ParseUserNumber, the typed settings reads,
// every number box, every file the program writes and reads back): blanks
// around; an optional sign, "+", "-" or the minus sign U+2212; decimal digits
// of any script ("\u0663\u0667" is 37); at most one decimal point, "." or ",";
// an optional exponent ("1e-3"). Anything else gives no value: text after the
// number ("25.5x"), blanks inside ("1 000"), two points, "nan", "inf", a value
// beyond double. The reader then names the text, or keeps what it had.
//
// The leading number (LeadingNumber): blanks removed, the longest number at
// the start of the text, 0 when it does not begin with one. Only for texts
// written by other programs or by hand in formats that were always read so,
// where a unit or a comment may follow the number:
//   - track-point files (coverage/RouteFile, coverage/BestSiteWaypoints .plt
//     rows, coverage/CoverageDataFile, coverage/CombinedSettingsFile): GPS
//     programs pad and cut their fields;
//   - NMEA sentences and the position channel's log (live/NmeaSentence,
//     live/ChannelLog, live/LiveSources): receivers pad and truncate fields;
//   - BIL headers, land cover heights and file names (terrain/BilRaster,
//     terrain/LandHeightFile, terrain/LandCoverFiles), antenna patterns
//     (antenna/AntennaPatternFile), colour scales and calibration files
//     (pictures/ColorScales, pictures/CalibrationFile), the grid systems and
//     UTM texts (coordinates/GridSystems, coordinates/UtmMgrs), the elevation
//     threshold file and the viewer's start-up (app/StartupFiles,
//     pathviewer/ViewerStartup): other tools' formats whose lines carry a
//     number and then a comment, a unit letter or a zone;
//   - labels drawn on a picture and the object editor's rows once read
//     (overlays/ObjectFileDrawing, overlays/TextObjectImport,
//     overlays/ObjectEditorRows, overlays/frmObject, network/UnitImportFiles):
//     rows the object file reader has already checked, or text files of other
//     programs imported as they always were;
//   - the language file's code page and character set fields and its "H_X12"
//     references (core/Language): written by translators in a spreadsheet.
// Everything else (settings, number boxes, best-site units text and labels
// files, cities.dat, object files, GPS, proxy) is read by the whole text.
enum class NumberRule { WholeText, LeadingNumber };

// The text read by the given rule: the whole text gives none for anything
// that is not wholly one number; the leading number gives 0 for no number.
std::optional<double> ReadNumber(const QString& text, NumberRule rule);

// A number typed or pasted by the user, or read from a file a user edits:
// the whole text, "." or "," as the decimal point (a German user types "9,5",
// a copy from a "." program brings "0.005"; no box takes values where a
// thousands mark makes sense, so "0.005" is never 5 nor "1,5" 0). A text the
// locale reads with its grouping marks in their places ("1.234,5" in German)
// is what the locale says; one two readings give a thousand times apart is
// no number (AmbiguousNumber). The language's own decimal mark, signs and
// exponent read too ("\u0663\u0667\u066B\u0665" and "\u061C-5" in Arabic),
// and the direction marks around them are read past.
std::optional<double> ParseUserNumber(const QString& text, const QLocale& locale);
std::optional<double> ParseUserNumber(const QString& text);   // the user's locale

// The two readings of a text that could be a number with a decimal point or
// a number with a thousands mark: "1,000" where the locale groups thousands
// with ",", "1.000" where it groups with ".", or digits with blanks between
// them ("1 000", whatever the locale). None for any other text. A box
// refuses such a text and names both readings.
struct NumberReadings {
    double asDecimal;    // "1,000" as 1; "1 000" up to the blank
    double asGrouped;    // "1,000" as 1000; "1 000" without the blanks
};
std::optional<NumberReadings> AmbiguousNumber(const QString& text, const QLocale& locale);

// A number read from a file or a setting: the whole text without any
// locale, "." or "," as the decimal point, blanks around. Text, a part of a
// number ("45°42'N", "12abc"), "nan", "inf" and a value beyond double give no
// value, so that a reader names the cell instead of storing its leading
// digits or 0.
std::optional<double> ParseFileNumber(const QString& text);
