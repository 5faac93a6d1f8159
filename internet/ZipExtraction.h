#pragma once
// Zip archives: downloaded elevation tiles, land-cover tiles and map sheets
// arrive zipped. UnzipFile writes every entry of one archive flat into one
// folder under the entry's bare file name, replacing files of the same name
// without asking. An archive with an entry name that climbs out of its
// folder ("..") is refused whole, before anything is written.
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
inline constexpr qint64 kLargestUnzippedEntry_bytes = qint64(512) << 20;
// Passwords asked for one encrypted entry before it fails.
inline constexpr int kPasswordAsks = 3;

} // namespace internet

// Extracts every entry of the archive into the folder (which must exist).
// True when every entry was written. The password of an encrypted archive is
// asked for again when it is wrong, whether the archive's quick check refuses
// it or it passes the check and the entry then fails its CRC or does not
// inflate: kPasswordAsks passwords at most for an entry, then the entry fails
// as having a wrong password (or being damaged). An entry that fails with
// the password that extracted another entry whole is named as damaged. On
// failure *error names the archive
// (or the file) and the problem; entries already written stay. An entry whose
// size as the archive declares it, or as its bytes actually come out (a
// header may lie), is beyond largestEntry_bytes stops the extraction; the
// file of that entry is not left behind.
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
