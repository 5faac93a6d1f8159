#pragma once
// Reading units from the unit exchange files: a units text file (tab
// separated, program code page, numbers with "." or ","), a labels file
// (comma separated, first line "Velatra Labels") or any KML file of
// placemarks. The readers fill a list of their own and never touch the
// network.
#include "network/NetworkModel.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <vector>

namespace network {

// One unit read from a file.
struct ImportedUnit {
    UnitRecord record;
    std::uint8_t iconByte = 0;
    QString description;   // CR LF line breaks
    QString listName;      // the name as read, for the file list
};

struct UnitFileContent {
    enum Status {
        Read,           // every fitting line read
        Missing,        // no file at the path
        Unreadable,     // the file could not be opened or read
        WrongHeader,    // its first line does not fit its kind
    } status = Read;
    std::vector<ImportedUnit> units;
    QString error;      // for Unreadable and WrongHeader: "<path>: <what is wrong>"
    // Entries left out because their position fails CheckUnitPosition
    // ("<path>: line <n>: <name>: latitude 1e+39 lies outside -90..90
    // degrees") or is no number ("<path>: line <n>: column 3 \"Latitude\":
    // \"n/a\" is not a number; the entry was left out"), and names whose
    // line breaks and TABs became spaces: for one message after reading.
    QStringList notes;
};

// A units text file, or a labels file when the path ends in "dat" (any
// letter case).
UnitFileContent ReadUnitsTextFile(const QString& path);
// Any KML file of placemarks; a name may be a CDATA section.
UnitFileContent ReadUnitsKmlFile(const QString& path);

// The same readers over the bytes of a file (the path only names it in
// messages).
UnitFileContent ParseUnitsText(const QByteArray& bytes, bool labels, const QString& path);
UnitFileContent ParseUnitsKml(const QByteArray& bytes, const QString& path = QString());

// The encoding a KML file's XML declaration names ("" when it names none),
// and its text decoded by it: UTF-8 when none is named (XML's rule), the
// code page 1252 for 1252 and Latin-1. `note` tells when the text had to
// be read otherwise (no declaration and bytes that are no UTF-8).
QString KmlText(const QByteArray& bytes, QString* note = nullptr);

// The icon number n packed as a unit stores it: icon byte and icon bank in
// bits 1-2 of the flags, the enabled bit kept. Numbers outside 0..kMaxIcon
// leave both as they were.
void PackUnitIcon(std::int16_t& flags, std::uint8_t& iconByte, int icon);

// "&amp;" (any letter case), "&lt;", "&gt;", "&apos;" and "&quot;" decoded,
// each kind repeated until none is left.
QString DecodeKmlEntities(const QString& text);

// The label of the file list: the file name part, then " ( n entries)".
QString ImportCountText(const QString& path, int count);

} // namespace network
