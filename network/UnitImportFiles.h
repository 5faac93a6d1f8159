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
#include <functional>
#include <optional>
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
    // Notes on single lines are kept up to kLineNotesKept (core/LineNotes.h),
    // the others counted in notesMore; the notes on the whole file follow.
    QStringList notes;
    qint64 notesMore = 0;
};

// The ground elevation at a position where there is elevation data, as a
// unit placed there by hand gets it; nothing where there is none.
using GroundElevationLookup = std::function<std::optional<float>(float lon_deg, float lat_deg)>;

// A units text file, or a labels file when the path ends in "dat" (any
// letter case). Labels hold no elevation: a unit read from one takes the
// ground elevation at its position where `ground` has data, else 0.
UnitFileContent ReadUnitsTextFile(const QString& path, const GroundElevationLookup& ground = {});
// Any KML file of placemarks; a name may be a CDATA section. A placemark
// whose altitude is absent or 0, or whose altitude mode is anything but
// "absolute" (clampToGround, the default, ignores the altitude;
// relativeToGround counts it above the ground) takes the ground elevation at
// its position where `ground` has data; elsewhere, and with an absolute
// altitude, the altitude is the elevation. The notes say how many took the
// ground.
UnitFileContent ReadUnitsKmlFile(const QString& path, const GroundElevationLookup& ground = {});

// The same readers over the bytes of a file (the path only names it in
// messages).
UnitFileContent ParseUnitsText(const QByteArray& bytes, bool labels, const QString& path,
                               const GroundElevationLookup& ground = {});
UnitFileContent ParseUnitsKml(const QByteArray& bytes, const QString& path = QString(),
                              const GroundElevationLookup& ground = {});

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
