#pragma once
// Values a run read from a settings file by a guessed code page, for both
// stores (vlt.ini of the program folder and the per-user file): one rule
// keeps them.
//
// A file of 8-bit lines that does not name its code page (no ";CodePage="
// line, platform/SettingsText.h) was written in the regional code page of
// some earlier run, or by an editor under some regional settings. This run
// reads such a line by its own regional code page, which is only a guess:
// under other regional settings the same bytes may read otherwise. A value
// read so and written back unchanged (at exit every setting is written,
// often under another key: the recent list moves one place down) goes back
// in the bytes it came in, never as the UTF-8 of what this run took them
// for, so that every later run reads it as the file's first reader did.
#include "platform/SettingsText.h"

#include <QList>
#include <QString>

namespace platform {

// True when the line is 8-bit text that is not UTF-8 in a file of 8-bit
// lines that names no code page: it was read by a guess.
bool LineReadByGuess(const SettingsText& file, const SettingsLine& line);

// Remembers that `value` was read from `line` of the file at `path`, when it
// was read by a guess (nothing otherwise). The memory holds for the
// regional code page of this moment; another one forgets it.
void RememberGuessedRead(const QString& path, const SettingsText& file, const SettingsLine& line,
                         const QString& value);

// Whether values read by a guess from the file at `path` are remembered:
// until they are written back, the page of the file is not known.
bool HoldsGuessedReads(const QString& path);

// The line `lineText` (the key `key` and the value `value`) in the bytes
// `value` was read in by a guess from the file at `path`, when it was.
// Lines are known by their key and their bytes, not by how they read: two
// values whose readings coincide stay two. The bytes are those read under
// `readUnder` (the key the caller took the value from, when it moves to
// another key) when that line reads as `value`, else those read under `key`
// when it does, else those of the one line that reads so; lines of different bytes that
// read alike give none. The key goes in ASCII, or in its old bytes when it
// is the key read; a key of other characters has no bytes known to read
// back as itself in such a line. The line stays 8-bit text that is not
// UTF-8, so that it is read by the same page again; otherwise false.
bool LineInGuessedBytes(const QString& path, const SettingsText& file, const QString& key, const QString& value,
                        const QString& lineText, SettingsLine& made, const QString& readUnder = {});

// Forgets every value remembered (a store chosen anew).
void ForgetGuessedReads();

// The code pages Windows regional settings write text files in (their
// "ANSI" code pages), which a guess may have missed: Western European
// first, then the other pages of Latin letters, then the rest.
const QList<int>& CommonAnsiCodePages();

// The regional settings of such a code page in words, for messages:
// "Central European regional settings, code page 1250"; "code page <n>"
// for another one.
QString CodePageInWords(int codePage);

} // namespace platform
