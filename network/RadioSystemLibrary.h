#pragma once
// Radio-system libraries: small text files of named radio systems that the
// Systems page of the networks window copies into the system being edited.
// Library 0 is "Radiosys.dat", libraries 1..99 "Radiosys01.dat" ..
// "Radiosys99.dat", all in the program folder. A record is six CR LF lines:
//   1 name
//   2 transmit power, W
//   3 receiver threshold, microvolts
//   4 line loss, dB
//   5 antenna gain, dBi, TAB, antenna type ("omni.ant")
//   6 antenna height, m, TAB, supplemental cable loss, dB/m
// The values are the texts of the window's fields as typed, in the user's
// number format; nothing is converted either way.
//
// Every procedure below reads a library the same way: lines end at CR LF,
// LF or CR alike, lines of white space alone belong to no record, and only
// the last record may be cut short by the end of the file. A name is its
// line without the white space around it, as the selector lists it.
#include <QString>
#include <QStringList>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <vector>

namespace network {

inline constexpr int kMaxRadioSysIndex = 99;

// n within 0..99.
int ClampRadioSysIndex(int n);
// "Radiosys.dat" for 0, "Radiosys07.dat" for 7 (n clamped first).
QString RadioSystemLibraryFileName(int n);
// The library's path in `folder` (the program folder when empty).
QString RadioSystemLibraryPath(int n, const QString& folder = QString());

// The text of a caption template ("Add to radiosys.dat") with its first
// "radiosys.dat", in any letter case, replaced by the library's file name. A
// translated template without it gets the file name in parentheses after it.
QString LibraryCaption(const QString& captionTemplate, const QString& fileName);

// The names of the library's systems (the first line of each record,
// trimmed), in file order; none when the file is missing or unreadable.
QStringList LibrarySystemNames(const QString& path);

// The selector's first entry: the template ("Select from radiosys.dat") with
// the file name, or, when the library holds systems, the template's text
// before "radiosys.dat", the first name and " ... ", the second name and
// " ... " when there are two or more, then the template's text after it.
QString LibrarySelectorSummary(const QString& selectTemplate, const QString& fileName, const QStringList& names);

// The fields of the Systems page that a record holds.
struct LibrarySystemFields {
    QString name;                    // Text10
    QString txPower_W;               // Text12
    QString rxThreshold_uV;          // Text13
    QString lineLoss_dB;             // Text14
    QString antennaGain_dBi;         // Text15
    QString antennaType;             // Combo4 ("" when the line holds none)
    QString antennaHeight_m;         // Text16
    QString supplementalLoss_dBpm;   // Text19

    bool operator==(const LibrarySystemFields&) const = default;
};

// The last record named `name` (trimmed, letter case included). `lines` says
// how many of its six lines the file holds (a file that ends inside the
// record gives fewer): the fields after them are empty and to be left alone.
struct LibraryRecord {
    LibrarySystemFields fields;
    int lines = 0;
    // Number fields whose text is not one number ("nan", "n/a", "37 W"):
    // each named in `notes` ("<path>: line <n>, column <c>: \"nan\" is not a
    // number; the transmit power was left as it was") and to be left alone,
    // never typed into its box as 0 or as its leading digits.
    std::vector<QString LibrarySystemFields::*> unset;
    QStringList notes;
    bool isUnset(QString LibrarySystemFields::*field) const {
        return std::find(unset.begin(), unset.end(), field) != unset.end();
    }
};
std::optional<LibraryRecord> LoadLibrarySystem(const QString& path, const QString& name);

enum class LibraryChange {
    Changed,     // written
    Unchanged,   // nothing to do (a name not in the library)
    Refused,     // a duplicate name or an empty field: `message` says which
    Failed,      // the file could not be read or written: `message` says why
};
struct LibraryResult {
    LibraryChange change = LibraryChange::Failed;
    QString message;
};

// Appends the system after the library's records, which are copied trimmed
// and without empty lines; creates the library when it is missing. A name
// already there in any letter case is refused with "System <stored name>
// already exists!" CR LF "Remove it first!". An empty field, or one holding
// a line break, is refused naming it: its line would shift every later
// record. A library whose last record is cut short is refused naming that
// system: the new record would complete it instead of following it. A field
// holding a character code page 1252 (the file's) lacks is refused naming
// the field and the characters, before anything is written.
LibraryResult AddSystemToLibrary(const QString& path, const LibrarySystemFields& system);

// Removes every record of that name, in any letter case; the others are
// copied as they were read, without the blank lines between them. A library
// without it, or a missing library, stays untouched. The name is compared as
// the file holds it, "?" for each character outside the code page.
LibraryResult RemoveSystemFromLibrary(const QString& path, const QString& name);

} // namespace network
