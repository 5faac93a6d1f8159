#include "platform/RegistryStore.h"

#include "platform/GuessedLines.h"
#include "platform/KeptFile.h"
#include "platform/OutsideText.h"
#include "platform/SettingsText.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

#include <algorithm>

namespace platform {
namespace {

// A value is stored on one line: backslash, line feed and carriage return
// are written as two-character marks. The same marks serve a value's text
// and a value's own bytes (a path that is not UTF-8, where a trail byte 5C
// of a Shift-JIS name must come back as it went).
template <typename Text>
Text escapeValue(const Text& value) {
    using Char = typename Text::value_type;
    Text out;
    out.reserve(value.size());
    for (const Char c : value) {
        if (c == Char('\\') || c == Char('\n') || c == Char('\r')) {
            out += Char('\\');
            out += c == Char('\n') ? Char('n') : c == Char('\r') ? Char('r') : c;
        } else {
            out += c;
        }
    }
    return out;
}

template <typename Text>
Text unescapeValue(const Text& stored) {
    using Char = typename Text::value_type;
    Text out;
    out.reserve(stored.size());
    for (qsizetype i = 0; i < stored.size(); ++i) {
        const Char c = stored[i];
        if (c != Char('\\') || i + 1 == stored.size()) {
            out += c;
            continue;
        }
        const Char next = stored[++i];
        out += next == Char('n') ? Char('\n') : next == Char('r') ? Char('\r') : next;
    }
    return out;
}

// The file's text by the one rule of settings files (platform/SettingsText.h).
// A line the write does not touch goes back byte for byte: a value typed
// into the file by hand in a code page, decoded and encoded again as UTF-8,
// would no longer be what an older copy of the file holds.
// Its 8-bit lines that are not UTF-8 are read in `codePage`: the regional
// one, unless the caller asks how another would read them.
SettingsText readText(const KeptLines& file, int codePage = kUserCodePage) {
    return ReadSettingsText(file.bytes, codePage == kUserCodePage ? RegionalAnsiCodePage() : codePage);
}

// The section name of a "[Section]" line.
bool sectionOf(const SettingsLine& line, QString& section) {
    if (!line.text.startsWith(QLatin1Char('[')) || !line.text.endsWith(QLatin1Char(']'))) return false;
    section = line.text.mid(1, line.text.size() - 2);
    return true;
}

bool sameName(const QString& a, const QString& b) {
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// The key of a "key<TAB>value" line.
bool keyOf(const SettingsLine& line, QString& key) {
    const qsizetype tab = line.text.indexOf(QLatin1Char('\t'));
    if (tab < 0) return false;
    key = line.text.left(tab);
    return true;
}

QString valueOf(const SettingsLine& line) {
    return unescapeValue(line.text.mid(line.text.indexOf(QLatin1Char('\t')) + 1));
}

} // namespace

QString RegistryFilePath(const QString& application) {
    const QString base = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    return base + QLatin1String("/Velatra/") + application + QLatin1String(".ini");
}

namespace {

// The line of the key in its section, read in `codePage`.
struct FoundKey {
    std::optional<QString> value;
    bool byGuess = false;
    QByteArray ownBytes;   // the value's bytes on an 8-bit line
};

bool isByteForm(const SettingsText& text) {
    return text.form == SettingsForm::Bytes || text.form == SettingsForm::Utf8Marked;
}
FoundKey findKey(const QString& application, const QString& section, const QString& key, int codePage,
                 QString* error, bool remember) {
    const QString path = RegistryFilePath(application);
    KeptLines file = ReadKeptLines(path);
    if (file.status == KeptLines::Status::Failed && error) *error = file.error;
    if (file.status != KeptLines::Status::Ok) return {};
    const SettingsText text = readText(file, codePage);
    bool inSection = false;
    QString name;
    for (const SettingsLine& line : text.lines) {
        if (sectionOf(line, name)) {
            inSection = sameName(name, section);
            continue;
        }
        if (inSection && keyOf(line, name) && sameName(name, key)) {
            const QString value = valueOf(line);
            // A value read by a guessed code page goes back in its bytes
            // when it is written unchanged (platform/GuessedLines.h).
            if (remember) RememberGuessedRead(path, text, line, value);
            QByteArray own;
            if (isByteForm(text)) {
                own = line.bytes;
                if (own.endsWith('\r')) own.chop(1);
                own = unescapeValue(own.mid(own.indexOf('\t') + 1));
            }
            return {value, LineReadByGuess(text, line), own};
        }
    }
    return {};
}

} // namespace

std::optional<QString> RegistryRead(const QString& application, const QString& section,
                                    const QString& key, QString* error, QByteArray* ownBytes) {
    FoundKey found = findKey(application, section, key, kUserCodePage, error, true);
    if (ownBytes) *ownBytes = found.ownBytes;
    return found.value;
}

bool RegistryReadByGuess(const QString& application, const QString& section, const QString& key) {
    return findKey(application, section, key, kUserCodePage, nullptr, false).byGuess;
}

std::optional<QString> RegistryReadAs(const QString& application, const QString& section, const QString& key,
                                      int codePage) {
    return findKey(application, section, key, codePage, nullptr, false).value;
}

bool RegistryWrite(const QString& application, const QString& section, const QString& key,
                   const QString& value, QString* error, const QString& readUnder, const QByteArray& valueBytes) {
    const QString path = RegistryFilePath(application);
    KeptLines file = ReadKeptLines(path);
    // An unreadable store is left alone: rewriting it would lose every value.
    if (file.status == KeptLines::Status::Failed) {
        if (error) *error = file.error;
        return false;
    }
    SettingsText text = readText(file);
    QList<SettingsLine>& lines = text.lines;
    const auto newLine = [&](const QString& line) {
        return NewSettingsLine(text, line, NewLineEncoding::Utf8, RegionalAnsiCodePage());
    };
    const QString keyText = key + QLatin1Char('\t') + escapeValue(value);
    // A value read by a guessed code page and written back unchanged (at
    // exit every setting is written) keeps the bytes it came in, as in
    // vlt.ini: the UTF-8 of what this run took them for would read so under
    // every regional settings from then on.
    SettingsLine keyLine;
    if (!valueBytes.isEmpty() && isByteForm(text)) {
        // A path in its own bytes, which are not UTF-8: the line holds them.
        keyLine.text = keyText;
        keyLine.bytes = key.toUtf8() + '\t' + escapeValue(valueBytes);
        keyLine.added = true;
    } else if (!LineInGuessedBytes(path, text, key, value, keyText, keyLine, readUnder)) {
        keyLine = newLine(keyText);
    }
    bool inSection = false;
    qsizetype sectionEnd = -1;   // where a new key of the section goes
    bool written = false;
    QString name;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (sectionOf(lines[i], name)) {
            inSection = sameName(name, section);
            if (inSection) sectionEnd = i + 1;
            continue;
        }
        if (!inSection) continue;
        sectionEnd = i + 1;
        if (keyOf(lines[i], name) && sameName(name, key)) {
            if (written) {
                lines.removeAt(i--);
            } else {
                lines[i] = keyLine;
                written = true;
            }
        }
    }
    if (!written) {
        if (sectionEnd < 0) {
            lines.append(newLine(QLatin1Char('[') + section + QLatin1Char(']')));
            lines.append(keyLine);
        } else {
            lines.insert(sectionEnd, keyLine);
        }
    }

    if (!QDir().mkpath(QFileInfo(path).absolutePath())) {
        if (error) *error = QFileInfo(path).absolutePath() + QLatin1String(": cannot create folder");
        return false;
    }
    // The store is its owner's alone from its first byte on, whatever it
    // holds.
    return WriteKeptFile(path, SettingsTextBytes(text, false), error,
                         Readers::OwnerOnly);
}

} // namespace platform
