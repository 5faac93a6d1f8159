#pragma once
// Zip archives: downloaded elevation tiles, land-cover tiles and map sheets
// arrive zipped. UnzipFile writes the entries of one archive flat into one
// folder under the entry's bare file name, replacing files of the same name
// without asking. An archive with an entry name that climbs out of its
// folder (".."), or one that would write more than any tile archive holds,
// is refused whole, before anything is written. The folders extracted into
// are the program's own (tile caches, temporary folders): a link standing
// under an entry's name is replaced by the entry, never written through, and
// an entry that is itself a link (or a device, a pipe) is not extracted: its
// bytes are the link's target text, no tile.
#include <QString>

#include <functional>
#include <optional>

#include <QtGlobal>

namespace internet {

// The largest entry extracted. What is unzipped here is an elevation tile, a
// land-cover tile or a map sheet: a 1-arc-second SRTM tile is 25 MB, the
// largest sheets a few hundred MB. An entry that declares or produces more is
// no tile but a decompression bomb (a 1 MB archive of zeros expands to
// 1 GiB) that would fill the disk; it is refused and nothing of it stays.
// Callers that know their file's size pass a tighter bound.
inline constexpr qint64 kLargestUnzippedEntry_bytes = qint64(512) << 20;
// The most one archive may write in all: a few entries each below the bound
// above add up to a bomb as well (four entries of 500 MB of zeros fit in
// 2 MB).
inline constexpr qint64 kLargestUnzippedArchive_bytes = qint64(1) << 30;
// The most entries an archive may list. The archives read here hold a tile,
// its sub-tiles or a map sheet with its side files; many thousand entries are
// a bomb made of count rather than size.
inline constexpr int kMostZipEntries = 1000;
// Passwords asked for one encrypted entry before it fails.
inline constexpr int kPasswordAsks = 3;

// How the bytes of an extraction are coming out: written so far, of the
// total the archive declares for the entries extracted. Answers false to
// stop: the entry being written is not left behind.
using UnzipProgress = std::function<bool(qint64 done_bytes, qint64 total_bytes)>;

struct UnzipOptions {
    // The entries the caller needs, by their bare file name; unset: every
    // entry. Other entries are neither written nor decompressed.
    std::function<bool(const QString& bareName)> wanted;
    qint64 largestEntry_bytes = kLargestUnzippedEntry_bytes;
    qint64 largestArchive_bytes = kLargestUnzippedArchive_bytes;
    int mostEntries = kMostZipEntries;
    UnzipProgress progress;
};

// The progress of an extraction run inside the running long task: the
// window system runs (pause and slow mode included) about ten times a
// second, the status line shows how far the unpacking is, and the user's
// Stop ends the extraction. Outside a task nothing stops it.
UnzipProgress UnzipProgressOfTask();

} // namespace internet

// Extracts the entries of the archive into the folder (which must exist),
// flat, under their bare file names. True when every entry wanted was
// written; an entry that is a symbolic link, a folder, a pipe or a device is
// not wanted: it is passed over, and UnzipMessages() names it.
//
// The archive is refused whole, before anything is written, when an entry
// name climbs out of the folder, when it lists more than mostEntries
// entries, when an entry wanted declares more than largestEntry_bytes, or
// when the entries wanted declare more than largestArchive_bytes in all.
// The bytes that actually come out are held to the same bounds (a header may
// lie): the entry that passes one is not left behind, and the extraction
// stops.
//
// The password of an encrypted archive is asked for again when it is wrong.
// An AES entry proves its password (a verification value, then an
// authentication code over its bytes): once the archive has accepted the
// password, a CRC complaint, a failed inflate or a code that does not match
// is a damaged entry, never a wrong password. The classic zip encryption
// checks a password against one byte only, so about one wrong password in
// 256 passes and then garbles the entry: there a CRC or inflate failure is
// asked again like a wrong password, kPasswordAsks passwords at most for an
// entry, then the entry fails as having a wrong password (or being damaged);
// an entry that fails with the password that extracted another entry whole
// is named as damaged.
//
// On failure *error names the archive (or the file) and the problem; entries
// already written stay.
bool UnzipFile(const QString& zipPath, const QString& folder, const internet::UnzipOptions& options,
               QString* error = nullptr);

// Every entry, with the default bounds except for the largest entry.
bool UnzipFile(const QString& zipPath, const QString& folder, QString* error = nullptr,
               qint64 largestEntry_bytes = internet::kLargestUnzippedEntry_bytes);

// True when the zip library can be used.
bool CheckUnzipDll();

namespace internet {

// The texts the last extraction left (one line per problem); cleared by
// every UnzipFile.
QString UnzipMessages();

// Asks for the password of an encrypted entry; lastWasWrong when a password
// was given for it and was wrong. nullopt or an empty text means the user
// declined. The default asks with an input box.
using UnzipPasswordPrompt = std::function<std::optional<QString>(const QString& entryName, bool lastWasWrong)>;
void SetUnzipPasswordPrompt(UnzipPasswordPrompt prompt);

// Set once the user has declined a password: no password is asked for again
// while the program runs, and encrypted entries fail at once.
bool& UnzipPasswordRefused();

} // namespace internet
