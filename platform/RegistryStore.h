#pragma once
// Per-user program settings: the stand-in for the per-user registry section of
// an application. Each application keeps one UTF-8 file,
//   $XDG_CONFIG_HOME/Velatra/<application>.ini   (default ~/.config/Velatra)
// made of "[Section]" lines and "key<TAB>value" lines. Key names match in any
// letter case, as registry value names do; a rewritten key keeps its place.
// Line breaks and backslashes inside values are escaped (\n, \r, \\).
// The file's text follows the one rule of settings files
// (platform/SettingsText.h): a file an editor saved with a UTF-8 byte-order
// mark, or as UTF-16 with its mark (little or big endian), reads the same,
// and a write keeps its form, its mark and its CR LF lines. A write
// re-encodes only the line of its own key (as UTF-8, or UTF-16 in a UTF-16
// file): every other line keeps its bytes, and a value typed in by hand in
// the system's code page (no UTF-8) reads in that code page and survives
// unrelated writes byte for byte. Such a value was read by a guess, as in
// vlt.ini (platform/GuessedLines.h): written back unchanged, under its own
// key or another, it keeps its bytes, and it is never turned into the UTF-8
// of what this run took them for. The
// file is read once and kept in memory until it changes (platform/KeptFile.h).
#include <QByteArray>
#include <QString>
#include <optional>

namespace platform {

QString RegistryFilePath(const QString& application);

// The value of the key, or nothing when the key (or the whole file) is absent
// or unreadable; an unreadable file (a FIFO, a device, no permission) also
// sets *error to "<path>: <reason>".
// *ownBytes, when given, gets the value's own bytes on its line (escapes
// undone) where the line is 8-bit text; empty for a UTF-16 file.
std::optional<QString> RegistryRead(const QString& application, const QString& section,
                                    const QString& key, QString* error = nullptr, QByteArray* ownBytes = nullptr);

// True when the key's value is on an 8-bit line that is not UTF-8 (the
// file names no code page): this run read it by its regional code page, a
// guess.
bool RegistryReadByGuess(const QString& application, const QString& section, const QString& key);

// The key's value as it reads when the file's 8-bit lines that are not
// UTF-8 are taken in `codePage` (how a run under other regional settings
// reads it). Remembers nothing.
std::optional<QString> RegistryReadAs(const QString& application, const QString& section, const QString& key,
                                      int codePage);

// Stores the value (an empty value is stored as empty). The file is replaced
// atomically, so a failed write leaves every other value as it was. Returns
// false, with the reason in *error, when nothing was written. A value read
// by a guess goes back in its bytes; `readUnder` names the key it was read
// under when it moves to another (platform/GuessedLines.h).
// `valueBytes`, when not empty, are the value's own bytes (a path that is
// not UTF-8, as the file system holds it): the line holds them as they
// stand, escapes apart, and `value` is only how this run reads them.
bool RegistryWrite(const QString& application, const QString& section, const QString& key,
                   const QString& value, QString* error = nullptr, const QString& readUnder = {},
                   const QByteArray& valueBytes = {});

} // namespace platform
