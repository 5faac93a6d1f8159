#include "network/RadioSystemLibrary.h"

#include "core/NumberText.h"
#include "network/CsvQuote.h"
#include "network/NameText.h"
#include "platform/Cp1252.h"
#include "platform/OpenForReading.h"
#include "platform/ProgramFolder.h"
#include "platform/SafeFileWrite.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <tuple>

namespace network {
namespace {

// Six short lines a radio system: thousands of systems fit many times over.
constexpr qint64 kMaxLibraryFile_bytes = 64 << 20;

const QString kLibraryToken = QStringLiteral("radiosys.dat");
constexpr int kRecordLines = 6;
const QString kLineEnd = QStringLiteral("\r\n");
const QChar kTab = QLatin1Char('\t');

// One record as the library holds it: its lines, six unless the file ends
// inside it, and the line number in the file of each.
struct StoredRecord {
    QStringList lines;
    std::vector<qsizetype> lineNumbers;   // 1-based

    QString name() const { return lines.value(0).trimmed(); }
    bool whole() const { return lines.size() == kRecordLines; }
};

// A line of white space alone belongs to no record, wherever it stands.
bool isBlank(const QString& line) { return line.trimmed().isEmpty(); }

// The one record layout every procedure reads the library with:
//   - lines end at CR LF, LF or CR, mixed as they come (an LF CR pair, which
//     some converters write, reads as an end, a blank line and an end);
//   - blank lines are passed over: hand edits and converters leave them
//     between records or at the end, and a blank line taken as a name place
//     would shift every record after it;
//   - six lines make a record; only the last may hold fewer, when the file
//     ends inside it.
// The adding and the removal write the records back as read, so a library
// listed, loaded, added to and removed from is one list of systems
// throughout. False when the file exists but cannot be read; a missing
// library holds no records.
bool readRecords(const QString& path, std::vector<StoredRecord>& records, QString& error) {
    records.clear();
    if (!QFileInfo::exists(path) && !QFileInfo(path).isSymLink()) return true;
    QByteArray bytes;
    if (const QString refused = platform::ReadWholeFile(path, kMaxLibraryFile_bytes, bytes); !refused.isEmpty()) {
        error = QStringLiteral("%1: %2").arg(path, refused);
        return false;
    }
    const QString text = platform::fromCp1252(bytes);
    qsizetype lineNumber = 0;
    const auto take = [&](const QString& line) {
        ++lineNumber;
        if (isBlank(line)) return;
        if (records.empty() || records.back().whole()) records.emplace_back();
        records.back().lines << line;
        records.back().lineNumbers.push_back(lineNumber);
    };
    qsizetype start = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c != QLatin1Char('\r') && c != QLatin1Char('\n')) continue;
        take(text.mid(start, i - start));
        if (c == QLatin1Char('\r') && i + 1 < text.size() && text[i + 1] == QLatin1Char('\n')) ++i;
        start = i + 1;
    }
    if (start < text.size()) take(text.mid(start));
    return true;
}

LibraryResult write(const QString& path, const QStringList& lines) {
    QString text;
    for (const QString& l : lines) text += l + kLineEnd;
    LibraryResult result;
    QString error;
    // Through a temporary beside it, renamed over it: a failed write keeps
    // the library as it was.
    if (platform::WriteFileSafely(path, platform::toCp1252(text), &error)) {
        result.change = LibraryChange::Changed;
    } else {
        result.change = LibraryChange::Failed;
        result.message = error;
    }
    return result;
}

// The first and second values of a line: before the first TAB, and between
// the first and the second.
std::pair<QString, QString> tabValues(const QString& line) {
    const QStringList parts = line.split(kTab);
    return {parts.value(0), parts.value(1)};
}

} // namespace

int ClampRadioSysIndex(int n) { return std::max(0, std::min(kMaxRadioSysIndex, n)); }

QString RadioSystemLibraryFileName(int n) {
    n = ClampRadioSysIndex(n);
    return QStringLiteral("Radiosys") + (n > 0 ? QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0')) : QString()) +
           QStringLiteral(".dat");
}

QString RadioSystemLibraryPath(int n, const QString& folder) {
    return QDir(folder.isEmpty() ? platform::ProgramFolder() : folder).filePath(RadioSystemLibraryFileName(n));
}

QString LibraryCaption(const QString& captionTemplate, const QString& fileName) {
    const qsizetype at = captionTemplate.indexOf(kLibraryToken, 0, Qt::CaseInsensitive);
    if (at < 0) return captionTemplate + QStringLiteral(" (") + fileName + QLatin1Char(')');
    return captionTemplate.left(at) + fileName + captionTemplate.mid(at + kLibraryToken.size());
}

QStringList LibrarySystemNames(const QString& path) {
    std::vector<StoredRecord> records;
    QString error;
    QStringList names;
    if (!readRecords(path, records, error)) return names;
    for (const StoredRecord& r : records) names << r.name();
    return names;
}

QString LibrarySelectorSummary(const QString& selectTemplate, const QString& fileName, const QStringList& names) {
    if (names.isEmpty()) return LibraryCaption(selectTemplate, fileName);
    const qsizetype at = selectTemplate.indexOf(kLibraryToken, 0, Qt::CaseInsensitive);
    const QString before = at < 0 ? selectTemplate + QLatin1Char(' ') : selectTemplate.left(at);
    const QString after = at < 0 ? QString() : selectTemplate.mid(at + kLibraryToken.size());
    QString summary = before + names[0] + QStringLiteral(" ... ");
    if (names.size() > 1) summary += names[1] + QStringLiteral(" ... ");
    return summary + after;
}

std::optional<LibraryRecord> LoadLibrarySystem(const QString& path, const QString& name) {
    std::vector<StoredRecord> records;
    QString error;
    if (!readRecords(path, records, error)) return std::nullopt;
    const QString wanted = name.trimmed();
    std::optional<LibraryRecord> found;
    for (const StoredRecord& stored : records) {
        if (stored.name() != wanted) continue;
        LibraryRecord r;
        r.lines = int(stored.lines.size());
        auto line = [&](int k) { return stored.lines.value(k); };
        r.fields.name = wanted;
        r.fields.txPower_W = line(1);
        r.fields.rxThreshold_uV = line(2);
        r.fields.lineLoss_dB = line(3);
        std::tie(r.fields.antennaGain_dBi, r.fields.antennaType) = tabValues(line(4));
        std::tie(r.fields.antennaHeight_m, r.fields.supplementalLoss_dBpm) = tabValues(line(5));
        // The values are texts typed in the user's number format; one that
        // is no number is named here rather than read as 0 in its box.
        struct NumberField {
            QString LibrarySystemFields::*field;
            int line, column;
            const char* what;
        };
        const NumberField numbers[] = {
            {&LibrarySystemFields::txPower_W, 1, 1, "transmit power"},
            {&LibrarySystemFields::rxThreshold_uV, 2, 1, "receiver threshold"},
            {&LibrarySystemFields::lineLoss_dB, 3, 1, "line loss"},
            {&LibrarySystemFields::antennaGain_dBi, 4, 1, "antenna gain"},
            {&LibrarySystemFields::antennaHeight_m, 5, 1, "antenna height"},
            {&LibrarySystemFields::supplementalLoss_dBpm, 5, 2, "supplemental line loss"},
        };
        for (const NumberField& n : numbers) {
            if (n.line >= r.lines) continue;
            const QString text = (r.fields.*n.field).trimmed();
            if (text.isEmpty() || ParseUserNumber(text)) continue;
            r.unset.push_back(n.field);
            r.notes << QStringLiteral("%1: line %2, column %3: \"%4\" is not a number; the %5 was left as it was")
                           .arg(path, QString::number(stored.lineNumbers[std::size_t(n.line)]),
                                QString::number(n.column), text, QLatin1String(n.what));
        }
        found = r;   // the last record of that name wins
    }
    return found;
}

LibraryResult AddSystemToLibrary(const QString& path, const LibrarySystemFields& s) {
    const std::pair<const char*, const QString*> required[] = {
        {"name", &s.name},
        {"transmit power", &s.txPower_W},
        {"receiver threshold", &s.rxThreshold_uV},
        {"line loss", &s.lineLoss_dB},
        {"antenna gain", &s.antennaGain_dBi},
        {"antenna height", &s.antennaHeight_m},
        {"supplemental line loss", &s.supplementalLoss_dBpm},
    };
    // A field of white space alone would make a blank line, which the
    // reader passes over; a line break would split one: either shifts
    // every record after it.
    const auto hasLineBreak = [](const QString& text) {
        return text.contains(QLatin1Char('\r')) || text.contains(QLatin1Char('\n'));
    };
    for (const auto& [what, text] : required) {
        if (text->trimmed().isEmpty())
            return {LibraryChange::Refused, QStringLiteral("The %1 of the system is empty: nothing was added to %2")
                                                .arg(QLatin1String(what), path)};
        if (hasLineBreak(*text))
            return {LibraryChange::Refused,
                    QStringLiteral("The %1 of the system holds a line break: nothing was added to %2")
                        .arg(QLatin1String(what), path)};
    }
    if (hasLineBreak(s.antennaType))
        return {LibraryChange::Refused,
                QStringLiteral("The antenna type of the system holds a line break: nothing was added to %1").arg(path)};
    // The library is written in code page 1252: a character it lacks would
    // be stored as "?" without a word, and the name shown would then find
    // no record to load or remove. Said before anything is written.
    const std::pair<const char*, const QString*> texts[] = {
        {"name", &s.name},
        {"transmit power", &s.txPower_W},
        {"receiver threshold", &s.rxThreshold_uV},
        {"line loss", &s.lineLoss_dB},
        {"antenna gain", &s.antennaGain_dBi},
        {"antenna type", &s.antennaType},
        {"antenna height", &s.antennaHeight_m},
        {"supplemental line loss", &s.supplementalLoss_dBpm},
    };
    for (const auto& [what, text] : texts) {
        const QString missing = CharactersOutsideCodePage(*text);
        if (missing.isEmpty()) continue;
        return {LibraryChange::Refused,
                QStringLiteral("The %1 of the system, \"%2\", holds %3, which a library file cannot hold (it is "
                               "written in code page 1252): nothing was added to %4")
                    .arg(QLatin1String(what), text->trimmed(), QuotedCharacters(missing), path)};
    }

    std::vector<StoredRecord> records;
    QString error;
    if (!readRecords(path, records, error)) return {LibraryChange::Failed, error};
    // Names compare as the selector lists them: white space around them
    // (a TAB too) is no part of the name.
    const QString name = s.name.trimmed();
    QStringList kept;
    for (const StoredRecord& r : records) {
        if (r.name().toLower() == name.toLower())
            return {LibraryChange::Refused,
                    QStringLiteral("System ") + r.name() + QStringLiteral(" already exists!") + kLineEnd +
                        QStringLiteral("Remove it first!")};
        // A record cut short by the end of the file would take the new
        // system's first lines as its own: the new record would be lost in
        // it. Removing that system, or completing it, comes first.
        if (!r.whole())
            return {LibraryChange::Refused,
                    QStringLiteral("%1: line %2: the system %3 ends after %4 of its %5 lines; nothing was added. "
                                   "Remove %3 or complete its lines first.")
                        .arg(path, QString::number(r.lineNumbers.back()), r.name(),
                             QString::number(r.lines.size()), QString::number(kRecordLines))};
        kept << r.name();
        for (qsizetype k = 1; k < r.lines.size(); ++k) kept << TrimBlanks(r.lines[k]);
    }
    // In lines 5 and 6 a TAB separates the values: one around a value would
    // move it to the other's place, so there all white space is trimmed.
    kept << name << TrimBlanks(s.txPower_W) << TrimBlanks(s.rxThreshold_uV) << TrimBlanks(s.lineLoss_dB)
         << s.antennaGain_dBi.trimmed() + kTab + s.antennaType
         << s.antennaHeight_m.trimmed() + kTab + s.supplementalLoss_dBpm.trimmed();
    return write(path, kept);
}

LibraryResult RemoveSystemFromLibrary(const QString& path, const QString& name) {
    // Compared as the file would hold it: a record that an earlier version
    // stored with "?" for the characters the code page lacks is the one the
    // name shown means.
    const QString wanted = platform::fromCp1252(platform::toCp1252(name.trimmed())).toLower();
    if (wanted.isEmpty())
        return {LibraryChange::Refused, QStringLiteral("The name of the system is empty: nothing was removed from %1").arg(path)};
    if (!QFileInfo::exists(path)) return {LibraryChange::Unchanged, {}};
    std::vector<StoredRecord> records;
    QString error;
    if (!readRecords(path, records, error)) return {LibraryChange::Failed, error};
    // The other records are copied as they were read, a last one cut short
    // included; only the blank lines between them go.
    QStringList kept;
    bool changed = false;
    for (const StoredRecord& r : records) {
        if (r.name().toLower() == wanted) changed = true;
        else kept << r.lines;
    }
    if (!changed) return {LibraryChange::Unchanged, {}};
    return write(path, kept);
}

} // namespace network
