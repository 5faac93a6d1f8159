#include "overlays/ObjectEditorRows.h"

#include "core/ArgText.h"
#include "core/DelimitedText.h"
#include "core/LineNotes.h"
#include "core/NumberText.h"
#include "core/Settings.h"
#include "overlays/ObjectFileReader.h"
#include "overlays/ObjectFiles.h"
#include "platform/OpenForReading.h"

#include <QFile>
#include <QFileInfo>
#include <QLocale>

#include <cmath>

namespace overlays {

namespace {

constexpr double kFeetPerMetre = 1.0 / 0.3048;
// Significant digits of the single-precision values the edit boxes hold.
constexpr int kSingleDigits = 7;
constexpr int kTrackFields = 4;
constexpr int kLabelFields = 6;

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
    QStringList fields;
    SplitObjectFields(row, fields);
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

namespace {

bool nameEndsWith(const QString& path, const char* tail) {
    return path.endsWith(QLatin1String(tail), Qt::CaseInsensitive);
}

// One note for every line whose fields after the kept ones are dropped,
// rather than one a line: a track from a GPS can have thousands.
void noteDroppedFields(ObjectLoadResult& r, const QString& name, qint64 firstLine, qint64 lines, const QString& kept) {
    if (lines == 0) return;
    const QString where = lines == 1 ? QString() : QStringLiteral(" and %1 more line(s)").arg(lines - 1);
    r.notes << ObjectLineProblem(name, firstLine, QStringLiteral("fields after the %1 are not kept%2").arg(kept, where));
}

bool beyondAscii(const QString& text) {
    for (const QChar c : text)
        if (c.unicode() > 0x7F) return true;
    return false;
}

// The lines of a file as read: their text and, for each, the bytes it was
// read from and whether they were read in the code page.
struct ReadLines {
    QStringList text;
    std::vector<QByteArray> bytes;
    std::vector<bool> codePage;
};

// The line's bytes without the blanks at its ends, when they read as the
// line's text so trimmed: nothing otherwise.
std::optional<QByteArray> trimmedLineBytes(const ReadLines& lines, qsizetype i, platform::TextForm form) {
    const QString wanted = TrimObjectBlanks(lines.text[i]);
    const QByteArray& bytes = lines.bytes[std::size_t(i)];
    const bool utf16 = form == platform::TextForm::Utf16LE || form == platform::TextForm::Utf16BE;
    const bool bigEndian = form == platform::TextForm::Utf16BE;
    const qsizetype unit = utf16 ? 2 : 1;
    // Byte blanks only: a no-break space in the file's own bytes stays (the
    // check below then finds the text differs and the bytes are not kept).
    auto blankAt = [&](qsizetype at) {
        if (!utf16) return static_cast<unsigned char>(bytes[at]) <= ' ';
        const auto hi = static_cast<unsigned char>(bytes[at + (bigEndian ? 0 : 1)]);
        const auto lo = static_cast<unsigned char>(bytes[at + (bigEndian ? 1 : 0)]);
        return hi == 0 && lo <= ' ';
    };
    qsizetype first = 0, last = bytes.size() - bytes.size() % unit;
    while (first < last && blankAt(first)) first += unit;
    while (last > first && blankAt(last - unit)) last -= unit;
    const QByteArray kept = bytes.sliced(first, last - first);
    QString read;
    if (utf16) read = platform::DecodeUtf16(kept, bigEndian);
    else if (lines.codePage[std::size_t(i)]) read = platform::DecodeOutsideLine(kept);
    else read = QString::fromUtf8(kept);
    if (read != wanted) return std::nullopt;
    return kept;
}

// The row says what its line says: the same text, or the same fields
// written with other blanks or quotes.
bool sameAsLine(const QString& row, const QString& line) {
    const QString trimmedLine = TrimObjectBlanks(line);
    if (TrimObjectBlanks(row) == trimmedLine) return true;
    QStringList rowFields, lineFields;
    SplitObjectFields(row, rowFields);
    SplitObjectFields(trimmedLine, lineFields);
    return rowFields == lineFields;
}

// A row kept from line `i`: remembered as UTF-8 when the line was, so that
// Save writes it as it was, and with the line's bytes when they say the
// same as the row.
void keepRow(ObjectLoadResult& r, const QString& row, const ReadLines& lines, qsizetype i) {
    if (i < qsizetype(lines.codePage.size()) && !lines.codePage[std::size_t(i)] && beyondAscii(row))
        r.text.utf8Rows.insert(TrimObjectBlanks(row));
    r.rows << row;
    std::optional<QByteArray> bytes;
    if (i >= 0 && i < lines.text.size() && sameAsLine(row, lines.text[i]))
        bytes = trimmedLineBytes(lines, i, r.text.form);
    r.rowBytes.push_back(std::move(bytes));
}

// A row the load made itself: it has no bytes of the file.
void addMadeRow(ObjectLoadResult& r, const QString& row) {
    r.rows << row;
    r.rowBytes.emplace_back();
}

void loadLabels(const ReadLines& read, const QString& name, const QString& header, ObjectLoadResult& r) {
    const QStringList& lines = read.text;
    keepRow(r, header, read, 0);
    LabelRow label;
    qint64 firstExtra = 0, extra = 0;
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const qint64 lineNumber = i + 1;
        if (IsBlankObjectLine(lines[i])) continue;
        // The drawing's own reading: a line it places is kept, one it
        // passes over is named here.
        const QString why = ParseLabelLine(lines[i], label);
        if (!why.isEmpty()) {
            AddLineNote(r.notes, r.notesMore,
                        ObjectLineProblem(name, lineNumber, why + QStringLiteral("; the line is not loaded")));
            continue;
        }
        for (const QString& remark : label.remarks)
            AddLineNote(r.notes, r.notesMore, ObjectLineProblem(name, lineNumber, remark));
        keepRow(r, label.row, read, i);
        if (label.fields > kLabelFields && extra++ == 0) firstExtra = lineNumber;
    }
    noteDroppedFields(r, name, firstExtra, extra, QStringLiteral("sixth (colour, latitude, longitude, text, style, back)"));
}

// False when the file is no track file (r.problem says why).
bool loadTrack(const ReadLines& read, const QString& name, ObjectLoadResult& r) {
    const QStringList& lines = read.text;
    TrackHeader h;
    int badLine = 0;
    const QString headerProblem = CheckTrackHeader(lines.mid(0, kTrackHeaderLines), true, h, &badLine);
    QStringList header = lines.mid(0, kTrackHeaderLines);
    qsizetype firstPoint = kTrackHeaderLines;
    bool countAsRead = true;
    TrackPoint point;
    if (!headerProblem.isEmpty()) {
        const QStringList fresh = defaultTrackHeader(QDateTime::currentDateTime());
        if (!lines.isEmpty() && ParseTrackPoint(lines[0], point).isEmpty()) {
            // Points alone, as some programs write them: every line is a
            // point, the header is that of a new file.
            header = fresh;
            firstPoint = 0;
            r.notes << ObjectLineProblem(name, 1, QStringLiteral("the file has no track header (its first line is a "
                                                                 "point); its points are loaded under the header of "
                                                                 "a new file, which Save writes"));
        } else if (badLine > lines.size()) {
            // The file ends inside its header: the lines it lacks are
            // those of a new file.
            while (header.size() < kTrackHeaderLines) header << fresh[header.size()];
            const QString still = CheckTrackHeader(header, true, h, &badLine);
            if (!still.isEmpty()) {
                r.problem = name + QStringLiteral(": ") + still;
                return false;
            }
            r.notes << ObjectLineProblem(name, lines.size() + 1,
                                         QStringLiteral("the file ends before its header is complete; the missing "
                                                        "header lines are those of a new file"));
        } else {
            r.problem = name + QStringLiteral(": ") + headerProblem;
            return false;
        }
        r.headerPadded = true;
        countAsRead = false;
    }
    r.metric = h.metric;
    for (QString& line : header) line = TrimObjectBlanks(line);
    if (countAsRead)
        for (qsizetype i = 0; i < header.size(); ++i) keepRow(r, header[i], read, i);
    else
        for (const QString& line : header) addMadeRow(r, line);
    qint64 firstExtra = 0, extra = 0, points = 0;
    for (qsizetype i = firstPoint; i < lines.size(); ++i) {
        const qint64 lineNumber = i + 1;
        if (IsBlankObjectLine(lines[i])) continue;
        const QString why = ParseTrackPoint(lines[i], point);
        if (!why.isEmpty()) {
            AddLineNote(r.notes, r.notesMore,
                        ObjectLineProblem(name, lineNumber, why + QStringLiteral("; the line is not loaded")));
            continue;
        }
        if (!point.remark.isEmpty())
            AddLineNote(r.notes, r.notesMore, ObjectLineProblem(name, lineNumber, point.remark));
        keepRow(r, point.row, read, i);
        ++points;
        if (point.fields > kTrackFields && extra++ == 0) firstExtra = lineNumber;
    }
    noteDroppedFields(r, name, firstExtra, extra, QStringLiteral("fourth (latitude, longitude, code, altitude)"));
    const bool countFits = h.count == points || (h.count == 0 && points <= kTrackCountForZero);
    if (countAsRead && !countFits && !r.truncated)
        r.notes << ObjectLineProblem(name, kTrackHeaderLines,
                                     QStringLiteral("the point count %1 differs from the %2 points the file holds "
                                                    "(a map draws at most %3); Save writes %2")
                                         .arg(ArgText(h.count), ArgText(points),
                                              ArgText(h.count == 0 ? kTrackCountForZero : h.count)));
    return true;
}

} // namespace

ObjectLoadResult LoadObjectRows(const QString& path) {
    ObjectLoadResult r;
    const QString name = QFileInfo(path).fileName();
    const bool pltName = nameEndsWith(path, "plt");
    const bool datName = nameEndsWith(path, "dat");
    r.kind = pltName ? ObjectKind::Track : ObjectKind::Labels;
    QFile file;
    if (const QString refused = platform::OpenForReading(path, file); !refused.isEmpty()) {
        r.problem = QStringLiteral("%1: %2").arg(name, refused);
        return r;
    }
    r.text.form = platform::DetectTextStart(file.peek(3)).form;
    ReadLines read;
    QStringList& lines = read.text;
    bool anyCodePage = false, anyUtf8 = false;
    while (!file.atEnd()) {
        if (lines.size() >= kMaxObjectFileLines) {
            r.truncated = true;
            r.problem = QStringLiteral("%1: the file has more than %2 lines; only the first %2 were loaded")
                            .arg(ArgText(name), ArgText(kMaxObjectFileLines));
            break;
        }
        bool inCodePage = false;
        QByteArray bytes;
        lines << ReadTextLine(file, TextEncoding::Outside, &inCodePage, &bytes);
        read.bytes.push_back(std::move(bytes));
        read.codePage.push_back(inCodePage);
        anyCodePage = anyCodePage || inCodePage;
        anyUtf8 = anyUtf8 || (!inCodePage && beyondAscii(lines.back()));
    }
    // The code page this reading took: the one the user's language has now.
    r.text.codePage = platform::RegionalAnsiCodePage();
    r.text.utf8 = anyUtf8 && !anyCodePage;

    // The file's kind is its own, whatever its name: a labels list saved
    // under a track's name stays a labels list.
    QString headerText;
    const bool labelsHeader = !lines.isEmpty() && IsLabelsHeaderLine(lines[0], &headerText);
    TrackHeader probe;
    const bool trackHeader = CheckTrackHeader(lines.mid(0, kTrackHeaderLines), true, probe).isEmpty();
    // A .plt whose first line happens to read "Velatra Labels" but that the
    // map draws as a track stays a track.
    if (labelsHeader && !(pltName && trackHeader)) {
        r.kind = ObjectKind::Labels;
        loadLabels(read, name, JoinObjectFields({headerText}), r);
        if (!datName)
            r.notes << ObjectLineProblem(name, 1, QStringLiteral("the file holds labels; a map draws it as labels "
                                                                 "only under a name ending in .dat"));
    } else if (pltName || trackHeader) {
        r.kind = ObjectKind::Track;
        if (!loadTrack(read, name, r)) {
            r.truncated = false;
            return r;
        }
        if (datName)
            r.notes << ObjectLineProblem(name, 1, QStringLiteral("the file holds a track; a map draws it as a "
                                                                 "track only under a name not ending in .dat"));
    } else {
        r.problem = QStringLiteral("%1: line 1: expected \"%2\" alone, this is not a labels file")
                        .arg(name, QLatin1String(kLabelsHeader));
        r.truncated = false;
        return r;
    }
    r.loaded = true;
    return r;
}

QString SaveNameProblem(const QString& path, int kind) {
    const QString name = QFileInfo(path).fileName();
    const bool datName = nameEndsWith(path, "dat");
    if (kind == ObjectKind::Labels && !datName)
        return QStringLiteral("%1: labels are saved under a name ending in .dat; a map draws a file of any other "
                              "name as a track").arg(name);
    if (kind == ObjectKind::Track && datName)
        return QStringLiteral("%1: a track is not saved under a name ending in .dat; a map draws such a file as "
                              "labels. Track files end in .plt").arg(name);
    return QString();
}

QByteArray ObjectFileBytes(const QStringList& rows, int kind, const ObjectTextForm& form,
                           const std::vector<std::optional<QByteArray>>& rowBytes) {
    // Each line: its text, and the bytes it was read as when it is as read.
    struct Line {
        QString text;
        const QByteArray* bytes = nullptr;
    };
    auto bytesOf = [&](qsizetype i) -> const QByteArray* {
        if (i < 0 || i >= qsizetype(rowBytes.size()) || !rowBytes[std::size_t(i)]) return nullptr;
        return &*rowBytes[std::size_t(i)];
    };
    std::vector<Line> lines;
    if (kind == ObjectKind::Track) {
        const QStringList header = defaultTrackHeader(QDateTime::currentDateTime());
        for (int i = 0; i < kTrackHeaderRows - 1; ++i)
            lines.push_back(i < rows.size() ? Line{rows[i], bytesOf(i)} : Line{header[i]});
        lines.push_back({QString::number(std::max<qsizetype>(0, rows.size() - kTrackHeaderRows))});
        for (qsizetype i = kTrackHeaderRows; i < rows.size(); ++i) lines.push_back({rows[i], bytesOf(i)});
    } else {
        // A labels file is known by its first line: without it the file
        // would be read back with negated longitudes, or not at all.
        if (rows.isEmpty() || !IsLabelsHeaderLine(rows.front()))
            lines.push_back({QString::fromLatin1(kLabelsHeader)});
        for (qsizetype i = 0; i < rows.size(); ++i) lines.push_back({rows[i], bytesOf(i)});
    }
    const QByteArray end("\r\n");
    if (form.form == platform::TextForm::Utf16LE || form.form == platform::TextForm::Utf16BE) {
        const bool bigEndian = form.form == platform::TextForm::Utf16BE;
        QByteArray out = bigEndian ? QByteArray("\xFE\xFF") : QByteArray("\xFF\xFE");
        auto put = [&](char16_t unit) {
            const char hi = char(unit >> 8), lo = char(unit & 0xFF);
            out += bigEndian ? hi : lo;
            out += bigEndian ? lo : hi;
        };
        for (const Line& line : lines) {
            if (line.bytes) out += *line.bytes;
            else
                for (const QChar c : TrimObjectBlanks(line.text)) put(c.unicode());
            put(u'\r');
            put(u'\n');
        }
        return out;
    }
    // Each row in the file's code page, as it was read (the bytes of an
    // untouched name come out as they were), unless the row was UTF-8 or
    // the code page cannot give it back: then as UTF-8, which every reader
    // takes line by line whatever the user's language.
    const int codePage = form.codePage == platform::kUserCodePage ? platform::RegionalAnsiCodePage() : form.codePage;
    QByteArray out = form.form == platform::TextForm::Utf8Marked ? QByteArray("\xEF\xBB\xBF") : QByteArray();
    for (const Line& line : lines) {
        // A row as it was read keeps its bytes, which this machine's code
        // page might not give back (another language's file).
        if (line.bytes) {
            out += *line.bytes + end;
            continue;
        }
        const QString row = TrimObjectBlanks(line.text);
        if (!beyondAscii(row)) {
            out += row.toLatin1() + end;
            continue;
        }
        if (!form.utf8 && !form.utf8Rows.contains(row)) {
            const QByteArray inCodePage = platform::EncodeCodePage(row, codePage);
            if (platform::DecodeOutsideLine(inCodePage, codePage) == row) {
                out += inCodePage + end;
                continue;
            }
        }
        out += row.toUtf8() + end;
    }
    return out;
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
    QStringList fields;
    SplitObjectFields(rows[1], fields);
    while (fields.size() < 3) fields << QString();
    fields[1] = FixNbr(lat_deg);
    fields[2] = FixNbr(lon_deg);
    return JoinObjectFields(fields);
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
    // A comma typed into a text becomes a full stop; a double quote stays,
    // written so that the row reads back with it.
    QString clean = TrimObjectBlanks(text);
    clean.replace(QLatin1Char(','), QLatin1Char('.'));
    return JoinObjectFields({HexColourText(colour), FixNbr(lat_deg), FixNbr(lon_deg), clean, QString::number(style),
                             transparent ? QStringLiteral("-1") : HexColourText(backColour)});
}

QString WithStyleField(const QString& style, int n, const QString& value) {
    QStringList fields = style.split(QLatin1Char(','));
    while (fields.size() < n) fields << QString();
    fields[n - 1] = value;
    return fields.join(QLatin1Char(','));
}

int NextSequenceRow(const QStringList& rows, int from) {
    for (int i = std::max(from, kTrackHeaderRows); i < rows.size(); ++i) {
        const QString code = getprm(rows[i], 3).trimmed();
        if (!code.isEmpty() && LeadingNumber(code) == 1) return i;
    }
    return -1;
}

} // namespace overlays
