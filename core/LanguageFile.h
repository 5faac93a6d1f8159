#pragma once
// The language file lang_utf8.txt of a multilingual build and its cache
// language.bin.
//
// The language file: UTF-8, lines ending CR LF, fields separated by TAB (no
// quoting), the first 20 fields and the first 5000 lines counting. Line 1
// holds the language names in fields 2..20 (field k+1 belongs to language k),
// line 2 one entry per language column ("mul" or empty: no language), lines 3
// and 4 each language's code page and font character set, lines 5 and on the
// texts; field 2 is the reference wording (language 1).
//
// The cache is the file the program reads: a stamp (the language file's
// modification time as text, then CR LF) followed by the whole language file,
// every byte passed through a fixed one-byte scrambling.
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <optional>

// At most this many text lines and fields per line of the language file count.
inline constexpr int kLanguageMaxLines = 5000;
inline constexpr int kLanguageMaxFields = 20;

namespace langfile {

// The scrambling of the cache, byte by byte, and its inverse.
QByteArray Scramble(const QByteArray& bytes);
QByteArray Unscramble(const QByteArray& bytes);

// The validity stamp of a language file: its modification time, then CR LF;
// "" when the file does not exist.
QString CacheStamp(const QString& languagePath);
// The stamp as the cache stores it before scrambling: one byte per character.
QByteArray StampBytes(const QString& stamp);

// True when the cache exists and begins with this stamp.
bool CacheMatches(const QString& cachePath, const QString& stamp);

// Writes the cache anew (the old one stays whole when the write fails).
bool WriteCache(const QString& cachePath, const QString& stamp, const QByteArray& languageBytes,
                QString* error = nullptr);

// The cache unscrambled: the stamp line followed by the language file;
// nothing when the cache is missing or unreadable.
std::optional<QByteArray> ReadCache(const QString& cachePath);

struct LanguageTable {
    QStringList names;              // the language names, in order
    QStringList texts;              // entry n: text of line n (entries 0..2 empty)
    std::int16_t langueIndex = 0;   // the selected language after clamping
    // What did not fit and how it was settled, one line each, naming the
    // file and the line ("lang_utf8.txt: line 2: ...").
    QStringList problems;
};

// Reads a working copy (stamp line, then the language file) for the selected
// language. The selectable languages are the columns 1, 2, ... from the
// first on that have both a name on line 1 and a language entry on line 2;
// LangueIndex is clamped to 1..their number (0 when there are none, which
// selects field 1). Line 1 and line 2 disagreeing (a language without a
// name, a name whose entry is empty), or a file of fewer than two lines, is
// settled that way and said in problems; fileName names the file there.
LanguageTable ParseLanguageLines(const QByteArray& workingCopy, std::int16_t langueIndex,
                                 const QString& fileName = QStringLiteral("lang_utf8.txt"));

// A translated text shaped like its reference wording: a leading or trailing
// blank of the reference is added when missing, and "..." at the end when
// the reference ends with it and the text holds none.
QString AdjustToReference(const QString& text, const QString& reference);

} // namespace langfile
