#include "platform/RegistryStore.h"

#include "platform/Cp1252.h"
#include "platform/KeptFile.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QStringDecoder>

namespace platform {
namespace {

QString escapeValue(const QString& value) {
    QString out;
    out.reserve(value.size());
    for (const QChar c : value) {
        if (c == QLatin1Char('\\')) out += QLatin1String("\\\\");
        else if (c == QLatin1Char('\n')) out += QLatin1String("\\n");
        else if (c == QLatin1Char('\r')) out += QLatin1String("\\r");
        else out += c;
    }
    return out;
}

QString unescapeValue(const QString& stored) {
    QString out;
    out.reserve(stored.size());
    for (qsizetype i = 0; i < stored.size(); ++i) {
        const QChar c = stored[i];
        if (c != QLatin1Char('\\') || i + 1 == stored.size()) {
            out += c;
            continue;
        }
        const QChar next = stored[++i];
        if (next == QLatin1Char('n')) out += QLatin1Char('\n');
        else if (next == QLatin1Char('r')) out += QLatin1Char('\r');
        else out += next;
    }
    return out;
}

// Lines are handled as bytes: only the line of the key being written is encoded anew, every
// other line goes back to the file exactly as it was read. A value typed into the file by
// hand in Latin-1 is no UTF-8; decoded and encoded again it would become U+FFFD for good at
// the next unrelated write.
// A U+FEFF opening a key or a value is part of it (the file's own
// byte-order mark is taken off before): the decoder would drop it, and the
// key or value written would not read back.
QString decodeText(const QByteArray& bytes) {
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
    QString text = utf8(bytes);
    // Not UTF-8: a hand edit in the single-byte code page of the program's other files.
    if (utf8.hasError()) text = fromCp1252(bytes);
    return text;
}

QByteArray withoutCr(const QByteArray& line) { return line.endsWith('\r') ? line.chopped(1) : line; }

// The section name of a "[Section]" line.
bool sectionOf(const QByteArray& rawLine, QString& section) {
    const QByteArray line = withoutCr(rawLine);
    if (!line.startsWith('[') || !line.endsWith(']')) return false;
    section = decodeText(line.mid(1, line.size() - 2));
    return true;
}

bool sameName(const QString& a, const QString& b) {
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// The key of a "key<TAB>value" line.
bool keyOf(const QByteArray& line, QString& key) {
    const qsizetype tab = line.indexOf('\t');
    if (tab < 0) return false;
    key = decodeText(line.left(tab));
    return true;
}

QString valueOf(const QByteArray& line) {
    return unescapeValue(decodeText(withoutCr(line.mid(line.indexOf('\t') + 1))));
}

constexpr char kUtf8Bom[] = "\xEF\xBB\xBF";

// An editor's byte-order mark before the first line hides its "[Settings]":
// the lines are read without it and written back with it.
bool takeByteOrderMark(QList<QByteArray>& lines) {
    if (lines.isEmpty() || !lines.first().startsWith(kUtf8Bom)) return false;
    lines.first().remove(0, 3);
    return true;
}

} // namespace

QString RegistryFilePath(const QString& application) {
    const QString base = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    return base + QLatin1String("/Velatra/") + application + QLatin1String(".ini");
}

std::optional<QString> RegistryRead(const QString& application, const QString& section,
                                    const QString& key, QString* error) {
    KeptLines file = ReadKeptLines(RegistryFilePath(application));
    if (file.status == KeptLines::Status::Failed && error) *error = file.error;
    if (file.status != KeptLines::Status::Ok) return std::nullopt;
    takeByteOrderMark(file.lines);
    bool inSection = false;
    QString name;
    for (const QByteArray& line : file.lines) {
        if (sectionOf(line, name)) {
            inSection = sameName(name, section);
            continue;
        }
        if (inSection && keyOf(line, name) && sameName(name, key)) return valueOf(line);
    }
    return std::nullopt;
}

bool RegistryWrite(const QString& application, const QString& section, const QString& key,
                   const QString& value, QString* error) {
    const QString path = RegistryFilePath(application);
    KeptLines file = ReadKeptLines(path);
    // An unreadable store is left alone: rewriting it would lose every value.
    if (file.status == KeptLines::Status::Failed) {
        if (error) *error = file.error;
        return false;
    }
    QList<QByteArray>& lines = file.lines;
    const bool byteOrderMark = takeByteOrderMark(lines);
    // Lines added to a file of CR LF lines end the same way.
    const QByteArray lineEnd = !lines.isEmpty() && lines.first().endsWith('\r') ? "\r" : "";

    const QByteArray newLine = (key + QLatin1Char('\t') + escapeValue(value)).toUtf8() + lineEnd;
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
                lines[i] = newLine;
                written = true;
            }
        }
    }
    if (!written) {
        if (sectionEnd < 0) {
            lines.append('[' + section.toUtf8() + ']' + lineEnd);
            lines.append(newLine);
        } else {
            lines.insert(sectionEnd, newLine);
        }
    }

    if (!QDir().mkpath(QFileInfo(path).absolutePath())) {
        if (error) *error = QFileInfo(path).absolutePath() + QLatin1String(": cannot create folder");
        return false;
    }
    QByteArray bytes = byteOrderMark ? QByteArray(kUtf8Bom) : QByteArray();
    for (const QByteArray& line : lines) bytes += line + '\n';
    return WriteKeptFile(path, bytes, error);
}

} // namespace platform
