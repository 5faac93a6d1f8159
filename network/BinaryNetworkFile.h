#pragma once
// The binary network file (".net"): written in format 4000; formats 4000,
// 3000, 2000 and the oldest one (no marker) read. The reader builds the
// network aside and never touches the network in use, so a file that cannot
// be read leaves the current network whole.
#include "network/NetworkModel.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <cstdint>

namespace network {

// What a network file holds beside its tables.
struct NetworkFileSettings {
    CoverageSettings coverage;
    NetworkStyle style;            // the defaults when the file holds none
    QString mapFile;               // CurrentMapFile
    QStringList pictures;          // picture files, in the order to reopen them
    std::int16_t radioSysIndex = 0;
    QString landHeightFile;        // clutter-height file name, as stored
};

// Oldest format: the network file without a marker.
inline constexpr int kOldestFormat = 0;

struct NetworkFileContent {
    NetworkTables tables;
    NetworkFileSettings settings;
    int format = 4000;              // 4000, 3000, 2000 or kOldestFormat
    bool hasCoverage = true;        // not in the oldest format
    bool hasRadioSysIndex = false;  // library block present
    bool hasLandHeightFile = false; // item present with a non-empty name
    // Units whose stored position could not be (see CheckUnitPosition):
    // each left unplaced at 0, 0, named with its file, place and value
    // ("Demo.net: byte 14: unit 1 \"Hill\": latitude -122.4 lies outside
    // -90..90 degrees"), for one message after opening.
    QStringList unplacedUnits;
    // Values read other than they stand, for the same message: a name whose
    // line breaks and TABs became spaces, a member whose system number is
    // beyond the list (left without a system, number 0, as the text set
    // reader leaves it): "Demo.net: net 1, unit 3 \"Hill\": system 9 is
    // beyond the 4 systems; the unit has no system there".
    QStringList changedValues;
    // The file names as the file holds them, for the paths stored in bytes
    // that code page 1252 does not read as the file system holds them (a
    // folder that is not UTF-8, reached through an alias folder when it was
    // saved): the settings above hold how code page 1252 reads them, and
    // ResolveStoredPaths (on disk) follows the bytes where that reading
    // names nothing.
    struct StoredPaths {
        QByteArray map;
        QList<QByteArray> pictures;   // one per entry of settings.pictures
        QByteArray land;
    } storedPaths;
};

// Reads a whole network file from its bytes. On failure returns false with
// "<path>: byte <offset>: <what is wrong>" in `error`; `out` is then
// unspecified. Counts are checked against the limits of the new-network
// dialog (1..50 nets, 1..2000 units and systems) before anything is sized.
// A unit whose position fails CheckUnitPosition does not refuse the file:
// it is left unplaced and listed in `out.unplacedUnits`.
bool DecodeNetworkFile(const QByteArray& bytes, const QString& path, NetworkFileContent& out,
                       QString& error);

// The bytes of a format 4000 file. Picture entries without a name are left
// out (an empty entry would end the list early). Fails, with the reason in
// `error`, only for a text too long for its 16-bit length.
// A file name goes in code page 1252 when it fits and is no path into an
// alias folder of this run; otherwise as the real path's own bytes
// (platform::NativePath), which a later open follows (ResolveStoredPaths).
// The alias folder names nothing once the run ends, and "?" for a
// character 1252 lacks names no file either.
bool EncodeNetworkFile(const NetworkTables& tables, const NetworkFileSettings& settings,
                       QByteArray& out, QString& error);

// The texts the file cannot hold as they are: one line per name,
// description or antenna type holding characters that code page 1252 lacks
// (the file would store "?" for them), naming the field and the characters:
// "unit 3 name \"Łódź\": \"Ł\", \"ź\"". Empty when every character fits.
// File names are kept whole, by their bytes where 1252 lacks a character.
QStringList TextsOutsideCodePage(const NetworkTables& tables, const NetworkFileSettings& settings);

// Follows the stored bytes of the file names (NetworkFileContent::
// storedPaths) where the settings' reading of them names nothing on disk
// and the bytes name a file: the settings then hold a path Qt opens to it
// (through an alias folder for bytes Qt cannot spell).
void ResolveStoredPaths(NetworkFileContent& content);

} // namespace network
