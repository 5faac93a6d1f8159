#include "overlays/CityList.h"

#include "core/DelimitedText.h"
#include "core/NumberText.h"
#include "overlays/ObjectFileReader.h"
#include "platform/OpenForReading.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <numeric>
#include <optional>

namespace overlays {

namespace {
constexpr int kCityFields = 6;
constexpr int kRowPadding = 100;
// Rows between two progress reports: often enough for a Stop to act at
// once, rarely enough to cost nothing.
constexpr int kRowsPerProgress = 4096;
} // namespace

CityList ReadCityList(const QString& path, const CityProgress& progress) {
    CityList list;
    QFile file;
    if (const QString refused = platform::OpenForReading(path, file); !refused.isEmpty()) {
        list.problem = QStringLiteral("%1: %2").arg(QFileInfo(path).fileName(), refused);
        return list;
    }
    // The first line is judged whole, by the rule the map drawing and the
    // object editor use, so that the picker never places a city on the
    // other side of the globe from where the map draws it.
    double lonSign = -1;
    int line = 1;
    if (!file.atEnd()) {
        if (IsLabelsHeaderLine(ReadTextLine(file))) {
            lonSign = 1;
            line = 2;
        } else {
            file.seek(0);
            list.note = LabelsHeaderMissingNote(QFileInfo(path).fileName());
        }
    }
    QStringList f;
    f.resize(kCityFields);
    int skipped = 0;
    const double size = double(std::max<qint64>(1, file.size()));
    for (; !file.atEnd(); ++line) {
        if (progress && line % kRowsPerProgress == 0 && !progress(double(file.pos()) / size)) {
            list.stopped = true;
            break;
        }
        const int n = ReadDelimitedLine(file, f, kDelimComma);
        if (n < 4) continue;
        // A place's position is the whole field: "45.5x" or "N45" is no
        // latitude, and the row is left out with a word rather than placed
        // at its leading digits or at 0.
        const std::optional<double> lat = ParseFileNumber(f[1]);
        const std::optional<double> lon = ParseFileNumber(f[2]);
        if (!lat || !lon) {
            if (skipped++ == 0)
                list.problem = QStringLiteral("%1: line %2: the %3 \"%4\" is not a number; the row is left out")
                                   .arg(QFileInfo(path).fileName(), QString::number(line),
                                        lat ? QStringLiteral("longitude") : QStringLiteral("latitude"),
                                        (lat ? f[2] : f[1]).trimmed());
            continue;
        }
        CityEntry e;
        e.name = f[3].trimmed();
        e.latText = f[1].trimmed();
        e.lat_deg = *lat;
        e.lon_deg = lonSign * *lon;
        if (e.lon_deg == 0) e.lon_deg = 0;   // no "-0" in the list
        list.entries.push_back(e);
    }
    if (skipped > 1) list.problem += QStringLiteral(" (and %1 more rows)").arg(skipped - 1);
    return list;
}

QStringList SortCityRows(std::vector<CityEntry>& entries) {
    QStringList rows;
    rows.reserve(qsizetype(entries.size()));
    for (const CityEntry& e : entries) rows << CityRowText(e);
    std::vector<qsizetype> order(entries.size());
    std::iota(order.begin(), order.end(), qsizetype(0));
    // QString's < compares UTF-16 code units, as the sorted list does.
    std::stable_sort(order.begin(), order.end(), [&rows](qsizetype a, qsizetype b) { return rows[a] < rows[b]; });
    QStringList sortedRows;
    sortedRows.reserve(rows.size());
    std::vector<CityEntry> sortedEntries;
    sortedEntries.reserve(entries.size());
    for (const qsizetype i : order) {
        sortedRows << std::move(rows[i]);
        sortedEntries.push_back(std::move(entries[std::size_t(i)]));
    }
    entries = std::move(sortedEntries);
    return sortedRows;
}

QString CityRowText(const CityEntry& e) {
    const QString lon = QString::number(e.lon_deg, 'g', 7);
    return e.name + QString(kRowPadding, QLatin1Char(' ')) + QLatin1Char('\t') + e.latText + QLatin1Char('\t') +
           (e.lon_deg < 0 ? lon : QLatin1Char(' ') + lon);
}

} // namespace overlays
