#pragma once
// Writing units out: the units KML file (always written whole), the
// tab-separated units text file and rows of a labels file (both appended
// to, or started with their first line). The units text file and the
// labels rows are in the program's code page; the KML is UTF-8.
#include <QByteArray>
#include <QString>
#include <QStringList>

#include <vector>

namespace network {

// First line of a labels file (compared trimmed and in any letter case).
inline constexpr const char* kLabelsFileTitle = "Velatra Labels";
// The setting that remembers the last unit exchange file, and its default.
inline constexpr const char* kUnitFileSetting = "UnitFile";
inline constexpr const char* kUnitFileDefault = "Units";

enum class UnitFileKind { Kml, Text, Labels };
// By the path's last three characters in any letter case: "kml", "txt",
// anything else a labels file.
UnitFileKind UnitFileKindOf(const QString& path);

// The bytes of a units text or labels file as UTF-8: a byte-order mark
// removed, valid UTF-8 taken as it is, anything else read as code page 1252.
QByteArray UnitsTextToUtf8(const QByteArray& bytes);

// The header row of a units text file, without its line end.
QString UnitsTextHeader();
// One row of a units text file for a unit of the network, without line end.
QString UnitsTextRow(int unit);
// One labels-file row for a unit of the network, without line end.
QString LabelsRow(int unit);
// The whole KML document of the units.
QByteArray UnitsKmlDocument(const std::vector<int>& units);

// The units of the list that an export writes: every unit of the table
// except those at exactly 0, 0, in the list's order.
std::vector<int> ExportableUnits(const std::vector<int>& selected);

struct ExportOutcome {
    enum Status { Written, InvalidFile, Failed } status = Failed;
    QString error;   // for Failed: "<path>: <reason>"
    int written = 0; // units written (for Written)
};

// Writes the units into the file of that kind: a KML file is replaced; a
// text or labels file is appended to (created with its first line when it
// does not exist or is empty) after its first line has been checked. Every
// file is written through a temporary file beside it, so that a failure
// leaves it exactly as it was.
ExportOutcome ExportUnitsToFile(const QString& path, const std::vector<int>& selected);

// True for an existing text or labels file whose first line is not that of
// its kind: rows are never added to it ("Invalid unit file"). Checked
// before the export asks anything.
bool RefusesUnitRows(const QString& path);

// The question asked before an export into a file that exists, saying
// what will happen to it: "Add 1 unit to the end of club_units.txt?" for a
// text or labels file (rows are appended), "Replace club_units.kml?" for a
// KML file (written whole).
QString ExportQuestion(const QString& path, int units);

// What an export wrote: how many units, into which file, and that they are
// the units selected in the list (of how many), with the selected units
// left out for having no position.
QString ExportDoneText(const QString& path, int written, int selected, int total);

// What the export's save dialog offers: the last file's path without its
// extension, the extension (lower case; "kml" when the name has none) and
// the three filter pairs, the one of the extension first. Only the file
// name part is split, so that dotted folders stay whole.
struct UnitFileDialogStart {
    QString basePath;
    QString extension;
    QStringList filterNames;
    QStringList filterPatterns;
};
// Order of the filters: kml: KML, text, labels; dat: labels, KML, text;
// any other: text, KML, labels. The export and the import offer the same.
UnitFileDialogStart UnitDialogStart(const QString& lastFile);

} // namespace network
