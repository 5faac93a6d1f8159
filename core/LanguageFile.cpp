#include "core/LanguageFile.h"

#include "core/DelimitedText.h"
#include "core/Language.h"
#include "platform/SafeFileWrite.h"

#include <QBuffer>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>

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
    QFile cache(cachePath);
    if (!cache.open(QIODevice::ReadOnly)) return false;
    const QByteArray head = Unscramble(cache.read(stamp.size()));
    return head == StampBytes(stamp);
}

bool WriteCache(const QString& cachePath, const QString& stamp, const QByteArray& languageBytes,
                QString* error) {
    return platform::WriteFileSafely(cachePath, Scramble(StampBytes(stamp) + languageBytes), error);
}

std::optional<QByteArray> ReadCache(const QString& cachePath) {
    QFile cache(cachePath);
    if (!cache.open(QIODevice::ReadOnly)) return std::nullopt;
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

LanguageTable ParseLanguageLines(const QByteArray& workingCopy, std::int16_t langueIndex) {
    LanguageTable table;
    table.langueIndex = langueIndex;
    QByteArray bytes = workingCopy;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    QStringList fields(kLanguageMaxFields);
    // Line 0 is the stamp; lines 1..5000 are those of the language file.
    for (int n = 0; n <= kLanguageMaxLines && !buffer.atEnd(); ++n) {
        ReadDelimitedLine(buffer, fields, kDelimTab, TextEncoding::Utf8);
        if (n == 1) {
            for (int f = 1; f < kLanguageMaxFields; ++f)
                if (!fields[f].isEmpty()) table.names.append(fields[f]);
        } else if (n == 2) {
            std::int16_t count = 0;
            for (int f = 1; f < kLanguageMaxFields; ++f)
                if (!fields[f].isEmpty() && fields[f] != QLatin1String("mul")) ++count;
            if (table.langueIndex < 1) table.langueIndex = 1;
            if (count < table.langueIndex) table.langueIndex = count;
        } else if (n >= 3) {
            while (table.texts.size() <= n) table.texts.append(QString());
            // Field LangueIndex + 1 holds the selected language's text.
            const int field = table.langueIndex;
            const QString text = (field >= 0 && field < kLanguageMaxFields) ? fields[field] : QString();
            table.texts[n] = AdjustToReference(text, fields[kReferenceField - 1]);
        }
    }
    return table;
}

} // namespace langfile
