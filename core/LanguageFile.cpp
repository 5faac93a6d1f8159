#include "core/LanguageFile.h"

#include "core/ArgText.h"
#include "core/DelimitedText.h"
#include "platform/OpenForReading.h"
#include "platform/OutsideText.h"
#include "platform/SafeFileWrite.h"

#include <QBuffer>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>

#include <algorithm>

namespace langfile {
namespace {

// Scrambling: rotate left by 3, then flip with a fixed mask. It only keeps
// the cache from being edited by hand by mistake.
constexpr unsigned char kScrambleMask = 0xA5;

char scrambleByte(char c) {
    const auto b = static_cast<unsigned char>(c);
    return static_cast<char>(static_cast<unsigned char>((b << 3) | (b >> 5)) ^ kScrambleMask);
}

char unscrambleByte(char c) {
    const auto b = static_cast<unsigned char>(static_cast<unsigned char>(c) ^ kScrambleMask);
    return static_cast<char>(static_cast<unsigned char>((b >> 3) | (b << 5)));
}

// Field numbers (1-based as the file describes them) to table indices.
constexpr int kReferenceField = 2;

// Line 2's entry of a column that holds texts but is no language to select.
constexpr char kNoLanguage[] = "mul";

// The selected language (a column number), from the names of line 1 and the
// entries of line 2 (both from field 2 on). The texts of language k are read
// from field k + 1, so the languages are the columns 1, 2, ... from the first
// on that have a name and an entry; where the two lines disagree, the shorter
// run wins and the disagreement is reported.
std::int16_t selectableLanguage(const QStringList& names, const QStringList& entries, std::int16_t wanted,
                                const QString& fileName, QStringList& problems) {
    const auto isLanguage = [](const QString& entry) { return !entry.isEmpty() && entry != QLatin1String(kNoLanguage); };
    std::int16_t count = 0;
    while (count < entries.size() && isLanguage(entries[count]) && count < names.size() && !names[count].isEmpty())
        ++count;
    // Columns past the run that still claim to be languages, or are named
    // without saying what they are.
    for (qsizetype k = 0; k < std::max(names.size(), entries.size()); ++k) {
        const QString name = k < names.size() ? names[k] : QString();
        const QString entry = k < entries.size() ? entries[k] : QString();
        const int field = int(k) + 2;
        if (isLanguage(entry) && name.isEmpty())
            problems << QStringLiteral("%1: line 1, field %2: expected the name of language \"%3\" of line 2, "
                                       "found none; it cannot be selected")
                            .arg(ArgText(fileName), ArgText(field), ArgText(entry));
        else if (!name.isEmpty() && entry.isEmpty())
            problems << QStringLiteral("%1: line 2, field %2: expected a language entry (or \"mul\") for "
                                       "\"%3\" of line 1, found none; it cannot be selected")
                            .arg(ArgText(fileName), ArgText(field), ArgText(name));
        else if (isLanguage(entry) && k > count)
            problems << QStringLiteral("%1: line 2, field %2: language \"%3\" follows a column that is no "
                                       "language; it cannot be selected")
                            .arg(ArgText(fileName), ArgText(field), ArgText(name));
    }
    if (wanted < 1) wanted = 1;
    return std::min(wanted, count);
}

} // namespace

QByteArray Scramble(const QByteArray& bytes) {
    QByteArray out(bytes.size(), Qt::Uninitialized);
    for (qsizetype i = 0; i < bytes.size(); ++i) out[i] = scrambleByte(bytes[i]);
    return out;
}

QByteArray Unscramble(const QByteArray& bytes) {
    QByteArray out(bytes.size(), Qt::Uninitialized);
    for (qsizetype i = 0; i < bytes.size(); ++i) out[i] = unscrambleByte(bytes[i]);
    return out;
}

QString CacheStamp(const QString& languagePath) {
    const QFileInfo info(languagePath);
    if (!info.exists()) return QString();
    // Milliseconds: an edit within the same second still rebuilds the cache.
    return info.lastModified().toString(Qt::ISODateWithMs) + QLatin1String("\r\n");
}

QByteArray StampBytes(const QString& stamp) {
    QByteArray bytes(stamp.size(), Qt::Uninitialized);
    for (qsizetype i = 0; i < stamp.size(); ++i) bytes[i] = static_cast<char>(stamp[i].unicode() & 0xFF);
    return bytes;
}

bool CacheMatches(const QString& cachePath, const QString& stamp) {
    QFile cache;
    if (const QString refused = platform::OpenForReading(cachePath, cache); !refused.isEmpty()) return false;
    const QByteArray head = Unscramble(cache.read(stamp.size()));
    return head == StampBytes(stamp);
}

bool WriteCache(const QString& cachePath, const QString& stamp, const QByteArray& languageBytes,
                QString* error) {
    return platform::WriteFileSafely(cachePath, Scramble(StampBytes(stamp) + languageBytes), error);
}

std::optional<QByteArray> ReadCache(const QString& cachePath) {
    QFile cache;
    if (const QString refused = platform::OpenForReading(cachePath, cache); !refused.isEmpty()) return std::nullopt;
    const QByteArray bytes = cache.readAll();
    if (cache.error() != QFileDevice::NoError) return std::nullopt;
    return Unscramble(bytes);
}

QString AdjustToReference(const QString& text, const QString& reference) {
    static const QString kEllipsis = QStringLiteral("...");
    QString out = text;
    if (reference.startsWith(QLatin1Char(' ')) && !out.startsWith(QLatin1Char(' ')))
        out.prepend(QLatin1Char(' '));
    if (reference.endsWith(QLatin1Char(' ')) && !out.endsWith(QLatin1Char(' ')))
        out.append(QLatin1Char(' '));
    if (reference.endsWith(kEllipsis) && !out.contains(kEllipsis)) out.append(kEllipsis);
    return out;
}

LanguageTable ParseLanguageLines(const QByteArray& workingCopy, std::int16_t langueIndex, const QString& fileName) {
    LanguageTable table;
    // The language file follows the stamp line, so a byte-order mark an
    // editor put before it stands at the start of line 1, where the line
    // reader does not look for one: a marked file is decoded as a file of
    // its own (a UTF-8 mark makes a line that is no UTF-8 read in the code
    // page, as every reader of marked text reads it; a UTF-16 one makes it
    // UTF-16) and its lines read from that.
    qsizetype stampEnd = 0;
    while (stampEnd < workingCopy.size() && workingCopy[stampEnd] != '\n' && workingCopy[stampEnd] != '\r') ++stampEnd;
    if (stampEnd < workingCopy.size() && workingCopy[stampEnd] == '\r') ++stampEnd;
    if (stampEnd < workingCopy.size() && workingCopy[stampEnd] == '\n') ++stampEnd;
    QByteArray bytes = workingCopy;
    if (platform::DetectTextStart(QByteArrayView(workingCopy).sliced(stampEnd)).form != platform::TextForm::Bytes)
        bytes = workingCopy.left(stampEnd) + DecodeTextFile(workingCopy.mid(stampEnd), TextEncoding::Utf8).toUtf8();
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    QStringList fields(kLanguageMaxFields);
    QStringList nameFields;   // line 1, fields 2..20 as they stand
    int linesRead = -1;       // of the language file (line 0 is the stamp)
    // Line 0 is the stamp; lines 1..5000 are those of the language file.
    for (int n = 0; n <= kLanguageMaxLines && TextLinesLeft(buffer); ++n) {
        ReadDelimitedLine(buffer, fields, kDelimTab, TextEncoding::Utf8);
        linesRead = n;
        if (n == 1) {
            nameFields = fields.mid(1);
            for (const QString& name : std::as_const(nameFields))
                if (!name.isEmpty()) table.names.append(name);
        } else if (n == 2) {
            table.langueIndex = selectableLanguage(nameFields, fields.mid(1), langueIndex, fileName, table.problems);
        } else if (n >= 3) {
            while (table.texts.size() <= n) table.texts.append(QString());
            // Field LangueIndex + 1 holds the selected language's text.
            const int field = table.langueIndex;
            const QString text = (field >= 0 && field < kLanguageMaxFields) ? fields[field] : QString();
            table.texts[n] = AdjustToReference(text, fields[kReferenceField - 1]);
        }
    }
    if (linesRead < 2) {
        // No language entries: nothing can be selected; field 1 it is.
        table.langueIndex = 0;
        table.problems << QStringLiteral("%1: line %2: expected the language names on line 1 and the "
                                         "language entries on line 2, found the end of the file")
                              .arg(ArgText(fileName), ArgText(linesRead + 1));
    }
    return table;
}

} // namespace langfile
