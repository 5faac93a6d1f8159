#include "overlays/ObjectEditorRows.h"

#include "core/DelimitedText.h"
#include "core/NumberText.h"
#include "core/Settings.h"
#include "overlays/ObjectFiles.h"
#include "platform/Cp1252.h"

#include <QFile>
#include <QFileInfo>
#include <QLocale>

#include <cmath>

namespace pictures {

namespace {

constexpr double kFeetPerMetre = 1.0 / 0.3048;
// Significant digits of the single-precision values the edit boxes hold.
constexpr int kSingleDigits = 7;
constexpr int kTrackFields = 4;
constexpr int kLabelFields = 6;
// Missing fields of a short label row: before the last, then the last.
constexpr char kPadField[] = " ,0";
constexpr char kPadLastField[] = " ,-1";

QStringList defaultTrackHeader(const QDateTime& created) {
    const QLocale locale;
    return {QString::fromLatin1(kTrackIdentification), QString::fromLatin1(kTrackDatum),
            QString::fromLatin1(kTrackAltitudeMetres), QString::fromLatin1(kTrackReserved),
            QStringLiteral("0,1,0,") + locale.toString(created.date(), QLocale::ShortFormat) + QLatin1Char(' ') +
                locale.toString(created.time(), QLocale::ShortFormat),
            QStringLiteral("0")};
}

} // namespace

int FirstDataRow(int kind) { return kind == ObjectKind::Labels ? 1 : kTrackHeaderRows; }

QString getprm(const QString& row, int n) {
    if (n < 1) return QString();
    QString text = row;
    text.remove(QLatin1Char('"'));
    const QStringList fields = text.split(QLatin1Char(','));
    return n <= fields.size() ? fields[n - 1] : QString();
}

QString FixNbr(double x) {
    QString text = FormatSigned(x, QStringLiteral("0.00000"));
    FixDecimalPoint(text);
    return text;
}

QString BasicNumberText(double x) {
    QString text = QString::number(x, 'g', kSingleDigits);
    if (text.startsWith(QLatin1String("0."))) text.remove(0, 1);
    else if (text.startsWith(QLatin1String("-0."))) text.remove(1, 1);
    return text;
}

QString HexColourText(std::int32_t colour) {
    return QString::number(static_cast<quint32>(colour), 16).toUpper();
}

QStringList NewTrackRows(const QDateTime& created) { return defaultTrackHeader(created); }

QStringList NewLabelsRows() { return {QString::fromLatin1(kLabelsHeader)}; }

ObjectLoadResult LoadObjectRows(const QString& path) {
    ObjectLoadResult r;
    const QString name = QFileInfo(path).fileName();
    r.kind = path.right(3).compare(QLatin1String("plt"), Qt::CaseInsensitive) == 0 ? ObjectKind::Track
                                                                                     : ObjectKind::Labels;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        r.problem = QStringLiteral("%1: %2").arg(name, file.errorString());
        return r;
    }
    const int keep = r.kind == ObjectKind::Track ? kTrackFields : kLabelFields;
    QStringList f;
    f.resize(kMaxObjectRowFields);
    int lines = 0;
    while (!file.atEnd()) {
        if (lines >= kMaxObjectFileLines) {
            r.truncated = true;
            r.problem = QStringLiteral("%1: the file has more than %2 lines; only the first %2 were loaded")
                            .arg(name).arg(kMaxObjectFileLines);
            break;
        }
        const int n = ReadDelimitedLine(file, f, kDelimComma);
        ++lines;
        if (r.kind == ObjectKind::Labels && lines == 1 &&
            !(n == 1 && f[0].trimmed().compare(QLatin1String(kLabelsHeader), Qt::CaseInsensitive) == 0)) {
            r.problem = QStringLiteral("%1: line 1: expected \"%2\" alone, this is not a labels file")
                            .arg(name, QLatin1String(kLabelsHeader));
            r.rows.clear();
            return r;
        }
        if (n < 1 || n > kMaxObjectRowFields) continue;
        if (r.kind == ObjectKind::Track && lines == 3)
            r.metric = !f[0].trimmed().toLower().endsWith(QLatin1String("feet"));
        QStringList parts;
        for (int i = 0; i < std::min(n, keep); ++i) parts << f[i].trimmed();
        QString row = parts.join(QLatin1Char(','));
        if (r.kind == ObjectKind::Labels && n >= 3 && n <= 5) {
            for (int i = n; i < kLabelFields - 1; ++i) row += QLatin1String(kPadField);
            row += QLatin1String(kPadLastField);
        }
        if (row.trimmed().isEmpty()) continue;
        r.rows << row;
    }
    if (r.kind == ObjectKind::Track && r.rows.size() < kTrackHeaderRows) {
        // A short file would leave no room for the count and the points:
        // the missing header rows are those of a new file.
        const QStringList header = defaultTrackHeader(QDateTime::currentDateTime());
        while (r.rows.size() < kTrackHeaderRows) r.rows << header[r.rows.size()];
        r.headerPadded = true;
    }
    r.loaded = true;
    return r;
}

QByteArray ObjectFileBytes(const QStringList& rows, int kind) {
    QStringList lines;
    if (kind == ObjectKind::Track) {
        const QStringList header = defaultTrackHeader(QDateTime::currentDateTime());
        for (int i = 0; i < kTrackHeaderRows - 1; ++i) lines << (i < rows.size() ? rows[i] : header[i]);
        lines << QString::number(std::max<qsizetype>(0, rows.size() - kTrackHeaderRows));
        for (qsizetype i = kTrackHeaderRows; i < rows.size(); ++i) lines << rows[i];
    } else {
        // A labels file is known by its first line: without it the file
        // would be read back with negated longitudes, or not at all.
        if (rows.isEmpty() || !StartsLikeLabelsHeader(rows.front().trimmed()))
            lines << QString::fromLatin1(kLabelsHeader);
        lines << rows;
    }
    QByteArray bytes;
    for (const QString& line : lines) {
        bytes += platform::toCp1252(line.trimmed());
        bytes += "\r\n";
    }
    return bytes;
}

QString TrackPointRow(double lat_deg, double lon_deg, bool startsSegment, double elevation_m, bool metric) {
    const double altitude = metric ? elevation_m : elevation_m * kFeetPerMetre;
    return FixNbr(lat_deg) + QLatin1Char(',') + FixNbr(lon_deg) +
           (startsSegment ? QLatin1String(",1,") : QLatin1String(",0,")) +
           QString::number(static_cast<long long>(std::nearbyint(altitude)));
}

QString NewLabelRow(const QStringList& rows, double lat_deg, double lon_deg) {
    const QString position = FixNbr(lat_deg) + QLatin1Char(',') + FixNbr(lon_deg);
    if (rows.size() < 2) return QStringLiteral("FF,") + position + QStringLiteral(",,0,-1");
    const QString& first = rows[1];
    const qsizetype c1 = first.indexOf(QLatin1Char(','));
    const qsizetype c2 = c1 < 0 ? -1 : first.indexOf(QLatin1Char(','), c1 + 1);
    const qsizetype c3 = c2 < 0 ? -1 : first.indexOf(QLatin1Char(','), c2 + 1);
    if (c1 < 0) return first + QLatin1Char(',') + position;
    return first.left(c1 + 1) + position + (c3 < 0 ? QString() : first.mid(c3));
}

int InsertionRow(const std::vector<int>& selected, int rowCount, int kind) {
    if (selected.size() > 1) return -1;
    const int first = FirstDataRow(kind);
    if (selected.empty() || selected.front() >= rowCount - 1) return std::max(rowCount, first);
    return std::max(selected.front() + 1, first);
}

QString TrackRowFromValues(double lat_deg, double lon_deg, double code, double altitude) {
    return FixNbr(lat_deg) + QLatin1Char(',') + FixNbr(lon_deg) + QLatin1Char(',') + BasicNumberText(code) +
           QLatin1Char(',') + BasicNumberText(altitude);
}

QString LabelRowFromValues(std::int32_t colour, double lat_deg, double lon_deg, const QString& text, int style,
                           bool transparent, std::int32_t backColour) {
    QString clean = text.trimmed();
    clean.replace(QLatin1Char(','), QLatin1Char('.'));
    return QStringList{HexColourText(colour), FixNbr(lat_deg), FixNbr(lon_deg), clean, QString::number(style),
                       transparent ? QStringLiteral("-1") : HexColourText(backColour)}
        .join(QLatin1Char(','));
}

int NextSequenceRow(const QStringList& rows, int from) {
    for (int i = std::max(from, kTrackHeaderRows); i < rows.size(); ++i) {
        const QString code = getprm(rows[i], 3).trimmed();
        if (!code.isEmpty() && LeadingNumber(code) == 1) return i;
    }
    return -1;
}

} // namespace pictures
