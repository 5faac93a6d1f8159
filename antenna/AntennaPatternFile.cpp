// Reading one antenna pattern file (.ant) into its two gain tables.
#include "antenna/AntennaPatternFile.h"

#include "core/ArgText.h"
#include "core/CodePage.h"
#include "core/NumberText.h"
#include "core/Settings.h"
#include "core/ValueHelpers.h"
#include "platform/OpenForReading.h"

#include <QFile>
#include <QFileInfo>

#include <vector>

namespace coverage {

namespace {

constexpr int kMirrorFirst_deg = 181;      // the vertical cut's back half, mirrored when empty
constexpr int kQuotedTextLength = 40;      // characters of a bad line quoted in a warning
constexpr qint64 kReadChunk_bytes = 64 * 1024;
// No pattern file comes near this; a larger one (a wrong file under a .ant
// name) is read only this far rather than whole into memory.
constexpr qsizetype kMaxRead_bytes = 4 * 1024 * 1024;

// The first kPatternLines lines of the bytes; a line ends at LF, CRLF or CR.
// A last line without its end counts.
std::vector<QByteArray> firstLines(const QByteArray& bytes) {
    std::vector<QByteArray> lines;
    qsizetype start = 0;
    const qsizetype n = bytes.size();
    while (start < n && int(lines.size()) < kPatternLines) {
        qsizetype end = start;
        while (end < n && bytes[end] != '\n' && bytes[end] != '\r') ++end;
        lines.push_back(bytes.mid(start, end - start));
        if (end < n && bytes[end] == '\r' && end + 1 < n && bytes[end + 1] == '\n') ++end;
        start = end + 1;
    }
    return lines;
}

// True when the text starts with a number as LeadingNumber reads one (its
// blanks ignored): a sign, then a digit or a point and a digit.
bool beginsWithNumber(const QString& text) {
    QString compact = text;
    compact.remove(QLatin1Char(' '));
    qsizetype i = 0;
    if (i < compact.size() && (compact[i] == QLatin1Char('+') || compact[i] == QLatin1Char('-'))) ++i;
    if (i < compact.size() && compact[i].isDigit()) return true;
    return i + 1 < compact.size() && compact[i] == QLatin1Char('.') && compact[i + 1].isDigit();
}

QString quoted(const QString& text) {
    if (text.size() <= kQuotedTextLength) return text;
    return text.left(kQuotedTextLength) + QStringLiteral("...");
}

} // namespace

AntennaPatternRead ReadAntennaPatternText(const QByteArray& bytes, const QString& path) {
    AntennaPatternRead read;
    const std::vector<QByteArray> lines = firstLines(bytes);
    std::vector<QString> texts;
    texts.reserve(lines.size());
    for (const QByteArray& line : lines) texts.push_back(CodePageToWide(line).trimmed());

    // Lines up to the last one with text; blank lines after it are as good as
    // missing (an editor's empty last line must not count as a gap).
    int linesWithText = 0;
    for (int k = 0; k < int(texts.size()); ++k)
        if (!texts[std::size_t(k)].isEmpty()) linesWithText = k + 1;
    if (linesWithText == 0) {
        read.error = path + QStringLiteral(": the file holds no gains (it is empty or has only empty lines)");
        return read;
    }

    auto warn = [&](int k, const QString& what) {
        if (read.warning.isEmpty())
            read.warning = path + QStringLiteral(": line %1: %2").arg(ArgText(k + 1), ArgText(what));
    };

    for (int k = 0; k < kPatternLines; ++k) {
        const bool vertical = k >= kPatternAngles;
        const int angle = vertical ? k - kPatternAngles : k;
        PatternTable& table = vertical ? read.tables.verticalGain_dB : read.tables.horizontalGain_dB;
        QString text = k < int(texts.size()) ? texts[std::size_t(k)] : QString();
        if (text.isEmpty()) {
            if (vertical && angle >= kMirrorFirst_deg) {
                // The back half of the vertical cut mirrors the front half.
                table[std::size_t(angle)] = table[std::size_t(kPatternAngles - angle)];
                continue;
            }
            table[std::size_t(angle)] = 0;
            if (k < linesWithText) {
                warn(k, QStringLiteral("expected a gain in dB, found an empty line (read as 0 dB)"));
            } else if (k == linesWithText && !vertical) {
                warn(k, QStringLiteral("the file ends after %1 lines, expected %2 horizontal gains "
                                         "(the missing ones read as 0 dB)")
                            .arg(ArgText(linesWithText), ArgText(kPatternAngles)));
            }
            continue;
        }
        const QString original = text;
        FixDecimalPoint(text);
        if (!beginsWithNumber(text)) {
            table[std::size_t(angle)] = 0;
            warn(k, QStringLiteral("expected a gain in dB, found \"%1\" (read as 0 dB)").arg(quoted(original)));
            continue;
        }
        table[std::size_t(angle)] =
            float(ClampVar(-kPatternGainLimit_dB, kPatternGainLimit_dB, LeadingNumber(text)));
    }
    read.tables.horizontalGain_dB[kPatternAngles] = read.tables.horizontalGain_dB[0];
    read.tables.verticalGain_dB[kPatternAngles] = read.tables.verticalGain_dB[0];
    read.usable = true;
    return read;
}

AntennaPatternRead ReadAntennaPatternFile(const QString& path) {
    AntennaPatternRead read;
    const QFileInfo info(path);
    if (info.isDir()) {
        read.error = path + QStringLiteral(": is a folder, not an antenna pattern file");
        return read;
    }
    if (!info.exists()) {
        read.error = path + QStringLiteral(": the antenna pattern file is missing");
        return read;
    }
    QFile file;
    if (const QString refused = platform::OpenForReading(path, file); !refused.isEmpty()) {
        read.error = path + QStringLiteral(": cannot be opened (%1)").arg(refused);
        return read;
    }
    // Enough bytes for the first 720 lines: each line end is one or two of
    // CR and LF, so 2 x 720 of them certainly close line 720.
    QByteArray bytes;
    qsizetype lineEnds = 0;
    while (lineEnds <= 2 * kPatternLines && bytes.size() < kMaxRead_bytes) {
        const QByteArray chunk = file.read(kReadChunk_bytes);
        if (chunk.isEmpty()) break;
        lineEnds += chunk.count('\n') + chunk.count('\r');
        bytes += chunk;
    }
    if (file.error() != QFileDevice::NoError) {
        read.error = path + QStringLiteral(": cannot be read (%1)").arg(file.errorString());
        return read;
    }
    return ReadAntennaPatternText(bytes, path);
}

} // namespace coverage
