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
#include <QMap>

#include <algorithm>
#include <cmath>
#include <limits>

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

std::function<QDateTime()>& ObjectRowsClock() {
    static std::function<QDateTime()> now = [] { return QDateTime::currentDateTime(); };
    return now;
}

QStringList NewLabelsRows() { return {QString::fromLatin1(kLabelsHeader)}; }

namespace {

bool nameEndsWith(const QString& path, const char* tail) {
    return path.endsWith(QLatin1String(tail), Qt::CaseInsensitive);
}

// One note for every line whose fields after the kept ones are dropped,
// rather than one a line: a track from a GPS can have thousands.
void noteDroppedFields(ObjectLoadResult& r, const QString& name, qint64 firstLine, qint64 lines, const QString& kept) {
    if (lines == 0) return;
    const QString where = lines == 1 ? QString() : QStringLiteral(" (on this line and %1 more)").arg(lines - 1);
    r.notes << ObjectLineProblem(name, firstLine,
                                 QStringLiteral("fields after the %1 are not read%2; Save keeps them until the row "
                                                "is edited")
                                     .arg(kept, where));
}

bool beyondAscii(const QString& text) {
    for (const QChar c : text)
        if (c.unicode() > 0x7F) return true;
    return false;
}

// The lines of a file as read: their text and, for each, the bytes it was
// read from, its line end and whether they were read in the code page; and
// the line each row was kept from (-1 for a row the load made).
struct ReadLines {
    QStringList text;
    std::vector<QByteArray> bytes;
    std::vector<QByteArray> ends;
    std::vector<bool> codePage;
    std::vector<qsizetype> rowLines;
    // The load's progress (LoadObjectRows), and whether it stopped the load.
    std::function<bool(double)> progress;
    bool stopped = false;
};

// What a load says of a line it cannot read, after why: the line is no
// row of the editor, and no edit reaches it.
const QLatin1String kNotLoadedButKept("; the line is not loaded as a row, and Save writes it back as it stands "
                                      "whatever is edited");

// Lines between two progress reports of a load: a report costs a round of
// the window's events, a few hundred lines of tens of kilobytes each (a
// file of tens of megabytes) take a moment.
constexpr qsizetype kLinesPerProgress = 256;

// Tells the progress `done` at every kLinesPerProgress-th line (or when
// `now` is set); false once the load was stopped.
bool loadGoesOn(ReadLines& read, qsizetype line, double done, bool now = false) {
    if (read.stopped) return false;
    if (!read.progress || (!now && line % kLinesPerProgress != 0)) return true;
    if (!read.progress(done)) read.stopped = true;
    return !read.stopped;
}

// Shares of a load's progress: the reading of the lines, then their parsing.
constexpr double kLoadReadingShare = 0.6;

// The line's bytes, blanks at its ends included, when without those blanks
// they read as the line's text so trimmed: nothing otherwise. The blanks
// are kept so that a row left alone is written back as the file had it:
// a no-break space at a line's end too, in whatever bytes the file holds it.
std::optional<QByteArray> lineBytesOf(const ReadLines& lines, qsizetype i, platform::TextForm form) {
    const QString wanted = TrimObjectBlanks(lines.text[i]);
    const QByteArray& bytes = lines.bytes[std::size_t(i)];
    const bool utf16 = form == platform::TextForm::Utf16LE || form == platform::TextForm::Utf16BE;
    const bool bigEndian = form == platform::TextForm::Utf16BE;
    const qsizetype unit = utf16 ? 2 : 1;
    // Byte blanks here; the blanks of the text (a no-break space, C2 A0 in
    // UTF-8 or A0 in a code page) once the bytes are read.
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
    if (TrimObjectBlanks(read) != wanted) return std::nullopt;
    return bytes;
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
// same as the row. A point or label is the reading of its line by the one
// reader the map draws with (`readFromLine`): its line says what it says,
// a completed label, fields after the kept ones and a value read otherwise
// than written included, so an untouched row is written back byte for byte
// and the map draws the same.
void keepRow(ObjectLoadResult& r, const QString& row, ReadLines& lines, qsizetype i, bool readFromLine = false) {
    if (i < qsizetype(lines.codePage.size()) && !lines.codePage[std::size_t(i)] && beyondAscii(row))
        r.text.utf8Rows.insert(TrimObjectBlanks(row));
    r.rows << row;
    std::optional<QByteArray> bytes;
    if (i >= 0 && i < lines.text.size() && (readFromLine || sameAsLine(row, lines.text[i])))
        bytes = lineBytesOf(lines, i, r.text.form);
    r.rowBytes.push_back(std::move(bytes));
    lines.rowLines.push_back(i);
}

// A row the load made itself: it has no bytes of the file.
void addMadeRow(ObjectLoadResult& r, const QString& row, ReadLines& lines) {
    r.rows << row;
    r.rowBytes.emplace_back();
    lines.rowLines.push_back(-1);
}

// What follows each row's line in the file: its line end, then every line
// up to the next line that holds a row: blank lines, which carry nothing,
// and lines the load could not read, which are not rows the editor shows
// but are the user's all the same. They go with the row before them and are
// written back with it, byte for byte.
void keepRowEnds(ObjectLoadResult& r, const ReadLines& read) {
    r.rowEnds.assign(std::size_t(r.rows.size()), QByteArray());
    const qsizetype lineCount = read.text.size();
    qsizetype nextRowLine = lineCount;
    for (qsizetype k = qsizetype(read.rowLines.size()) - 1; k >= 0; --k) {
        const qsizetype line = read.rowLines[std::size_t(k)];
        if (line < 0 || line >= lineCount) continue;
        QByteArray end = read.ends[std::size_t(line)];
        for (qsizetype j = line + 1; j < nextRowLine; ++j)
            end += read.bytes[std::size_t(j)] + read.ends[std::size_t(j)];
        r.rowEnds[std::size_t(k)] = std::move(end);
        nextRowLine = line;
    }
}

// The line end most lines of the file have; CR LF when none has one or on
// a tie with it.
QByteArray usualLineEnd(const ReadLines& read, platform::TextForm form) {
    QByteArray crlf("\r\n");
    if (form == platform::TextForm::Utf16LE) crlf = QByteArray("\r\0\n\0", 4);
    else if (form == platform::TextForm::Utf16BE) crlf = QByteArray("\0\r\0\n", 4);
    QMap<QByteArray, qsizetype> counts;
    for (const QByteArray& end : read.ends)
        if (!end.isEmpty()) ++counts[end];
    QByteArray usual = crlf;
    qsizetype most = counts.value(crlf);
    for (auto it = counts.cbegin(); it != counts.cend(); ++it)
        if (it.value() > most) {
            usual = it.key();
            most = it.value();
        }
    return usual;
}

void loadLabels(ReadLines& read, const QString& name, const QString& header, ObjectLoadResult& r) {
    const QStringList& lines = read.text;
    keepRow(r, header, read, 0);
    // A header a spreadsheet wrote (quoted, followed by empty fields) says
    // the same as the bare one: its bytes stay, as the map reads it alike.
    if (!r.rowBytes.back() && !read.bytes.empty()) r.rowBytes.back() = read.bytes.front();
    LabelRow label;
    qint64 firstExtra = 0, extra = 0;
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const qint64 lineNumber = i + 1;
        if (!loadGoesOn(read, i, kLoadReadingShare + (1 - kLoadReadingShare) * double(i) / double(lines.size()))) return;
        if (IsBlankObjectLine(lines[i])) continue;
        // The drawing's own reading: a line it places is kept, one it
        // passes over is named here and written back as it stands. A row of
        // colour and position alone, which the map passes over for want of
        // a text, is a label without text here, as the editor always took
        // it, and said so.
        const QString why = ParseLabelLine(lines[i], label, kShortestLabelRow);
        if (!why.isEmpty()) {
            AddLineNote(r.notes, r.notesMore, ObjectLineProblem(name, lineNumber, why + kNotLoadedButKept));
            continue;
        }
        // A row without its back field is completed as having none ("-1"):
        // the editor shows it transparent, and an edit of any other field
        // writes no box the user did not choose.
        if (label.fields < kLabelFields) {
            QStringList completed;
            SplitObjectFields(label.row, completed);
            if (completed.size() == kLabelFields) {
                completed[kLabelFields - 1] = QStringLiteral("-1");
                label.row = JoinObjectFields(completed);
            }
        }
        if (label.fields < kDrawnLabelFields)
            AddLineNote(r.notes, r.notesMore,
                        ObjectLineProblem(name, lineNumber,
                                          QStringLiteral("a row of %1 fields (colour, latitude, longitude) has no "
                                                         "text, and a map draws no label for it; it is loaded as "
                                                         "\"%2\" and Save keeps the line as it stands until the "
                                                         "row is edited, which writes all six fields")
                                              .arg(ArgText(label.fields), ArgText(label.row))));
        for (const QString& remark : label.remarks)
            AddLineNote(r.notes, r.notesMore, ObjectLineProblem(name, lineNumber, remark));
        keepRow(r, label.row, read, i, true);
        if (label.fields > kLabelFields && extra++ == 0) firstExtra = lineNumber;
    }
    noteDroppedFields(r, name, firstExtra, extra, QStringLiteral("sixth (colour, latitude, longitude, text, style, back)"));
}

// False when the file is no track file (r.problem says why).
bool loadTrack(ReadLines& read, const QString& name, ObjectLoadResult& r) {
    const QStringList& lines = read.text;
    TrackHeader h;
    int badLine = 0;
    const QString headerProblem = CheckTrackHeader(lines.mid(0, kTrackHeaderLines), true, h, &badLine);
    QStringList header = lines.mid(0, kTrackHeaderLines);
    qsizetype firstPoint = kTrackHeaderLines;
    bool countAsRead = true;
    // A count line that is no count (text, negative, past any count) is no
    // reason to turn the file away: the header is taken by position, and
    // Save writes the count of the points the file holds.
    const bool countUnread = !headerProblem.isEmpty() && badLine == kTrackHeaderLines && lines.size() >= kTrackHeaderLines;
    TrackPoint point;
    if (!headerProblem.isEmpty() && !countUnread) {
        const QStringList fresh = defaultTrackHeader(ObjectRowsClock()());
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
            // Named by the lines it has: an empty file has none.
            r.notes << (lines.isEmpty()
                            ? QStringLiteral("%1: the file is empty; it is loaded with the header lines of a new "
                                             "file").arg(name)
                            : ObjectLineProblem(name, lines.size(),
                                                QStringLiteral("the file ends here, before its header is complete; "
                                                               "the missing header lines are those of a new file")));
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
        for (const QString& line : header) addMadeRow(r, line, read);
    qint64 firstExtra = 0, extra = 0, points = 0;
    for (qsizetype i = firstPoint; i < lines.size(); ++i) {
        const qint64 lineNumber = i + 1;
        if (!loadGoesOn(read, i, kLoadReadingShare + (1 - kLoadReadingShare) * double(i) / double(lines.size())))
            return true;
        if (IsBlankObjectLine(lines[i])) continue;
        const QString why = ParseTrackPoint(lines[i], point);
        if (!why.isEmpty()) {
            AddLineNote(r.notes, r.notesMore, ObjectLineProblem(name, lineNumber, why + kNotLoadedButKept));
            continue;
        }
        if (!point.remark.isEmpty())
            AddLineNote(r.notes, r.notesMore, ObjectLineProblem(name, lineNumber, point.remark));
        keepRow(r, point.row, read, i, true);
        ++points;
        if (point.fields > kTrackFields && extra++ == 0) firstExtra = lineNumber;
    }
    noteDroppedFields(r, name, firstExtra, extra, QStringLiteral("fourth (latitude, longitude, code, altitude)"));
    if (countUnread) {
        r.notes << ObjectLineProblem(name, kTrackHeaderLines,
                                     QStringLiteral("the point count \"%1\" is not a count of points (a whole number "
                                                    "from 0 to %2); the lines after it are loaded as points, and "
                                                    "Save writes their count, %3")
                                         .arg(ArgText(TrimObjectBlanks(lines[kTrackHeaderLines - 1]).left(40)),
                                              ArgText(std::numeric_limits<std::int32_t>::max()), ArgText(points)));
        return true;
    }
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

ObjectLoadResult LoadObjectRows(const QString& path, const std::function<bool(double done)>& progress) {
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
    read.progress = progress;
    QStringList& lines = read.text;
    bool anyCodePage = false, anyUtf8 = false;
    const double size = double(std::max<qint64>(1, file.size()));
    qint64 reported = 0;
    auto stoppedLoad = [&r, &name] {
        ObjectLoadResult none;
        none.kind = r.kind;
        none.stopped = true;
        none.problem = QStringLiteral("%1: the load was stopped; nothing of the file was loaded").arg(name);
        return none;
    };
    while (TextLinesLeft(file)) {
        // Every few hundred lines, and every megabyte however long the lines.
        const bool megabyte = file.pos() - reported >= (1 << 20);
        if (megabyte) reported = file.pos();
        if (!loadGoesOn(read, lines.size(), kLoadReadingShare * double(file.pos()) / size, megabyte))
            return stoppedLoad();
        if (lines.size() >= kMaxObjectFileLines) {
            r.truncated = true;
            r.problem = QStringLiteral("%1: the file has more than %2 lines; only the first %2 were loaded")
                            .arg(ArgText(name), ArgText(kMaxObjectFileLines));
            break;
        }
        bool inCodePage = false;
        QByteArray bytes, end;
        lines << ReadTextLine(file, TextEncoding::Outside, &inCodePage, &bytes, &end);
        read.bytes.push_back(std::move(bytes));
        read.ends.push_back(std::move(end));
        read.codePage.push_back(inCodePage);
        anyCodePage = anyCodePage || inCodePage;
        anyUtf8 = anyUtf8 || (!inCodePage && beyondAscii(lines.back()));
    }
    // The code page this reading took: the one the user's language has now.
    r.text.codePage = platform::RegionalAnsiCodePage();
    r.text.utf8 = anyUtf8 && !anyCodePage;
    r.text.codePageLines = anyCodePage;
    r.text.lineEnd = usualLineEnd(read, r.text.form);
    r.text.finalLineEnd = read.ends.empty() || !read.ends.back().isEmpty();

    // The file's kind is its own, whatever its name: a labels list saved
    // under a track's name stays a labels list.
    QString headerText;
    const bool labelsHeader = !lines.isEmpty() && IsLabelsHeaderLine(lines[0], &headerText);
    TrackHeader probe;
    int probeLine = 0;
    // A track's header whose count line alone is no count is still a track's.
    const bool trackHeader = CheckTrackHeader(lines.mid(0, kTrackHeaderLines), true, probe, &probeLine).isEmpty() ||
                             (probeLine == kTrackHeaderLines && lines.size() >= kTrackHeaderLines);
    // A .plt whose first line happens to read "Velatra Labels" but that the
    // map draws as a track stays a track.
    if (labelsHeader && !(pltName && trackHeader)) {
        r.kind = ObjectKind::Labels;
        loadLabels(read, name, JoinObjectFields({headerText}), r);
        if (read.stopped) return stoppedLoad();
        if (!datName)
            r.notes << ObjectLineProblem(name, 1, QStringLiteral("the file holds labels; a map draws it as labels "
                                                                 "only under a name ending in .dat"));
    } else if (pltName || trackHeader) {
        r.kind = ObjectKind::Track;
        const bool track = loadTrack(read, name, r);
        if (read.stopped) return stoppedLoad();
        if (!track) {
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
    // A UTF-16 file cut inside its last character ends in a lone byte no
    // reader takes: it is named rather than left out without a word.
    const bool utf16 = r.text.form == platform::TextForm::Utf16LE || r.text.form == platform::TextForm::Utf16BE;
    if (utf16 && !r.truncated && file.size() % 2 != 0)
        r.notes << ObjectLineProblem(name, lines.size(),
                                     QStringLiteral("the file ends inside a character (a lone byte after the last "
                                                    "whole one); that byte is not loaded and Save does not write it"));
    keepRowEnds(r, read);
    r.loaded = true;
    return r;
}

QByteArray LinesAfterLineEnd(const QByteArray& end, platform::TextForm form) {
    const bool utf16 = form == platform::TextForm::Utf16LE || form == platform::TextForm::Utf16BE;
    const bool bigEndian = form == platform::TextForm::Utf16BE;
    const qsizetype unit = utf16 ? 2 : 1;
    auto unitAt = [&](qsizetype k) -> char16_t {
        const qsizetype at = k * unit;
        if (at + unit > end.size()) return 0;
        if (!utf16) return static_cast<unsigned char>(end[at]);
        const auto hi = static_cast<unsigned char>(end[at + (bigEndian ? 0 : 1)]);
        const auto lo = static_cast<unsigned char>(end[at + (bigEndian ? 1 : 0)]);
        return char16_t(hi << 8 | lo);
    };
    qsizetype own = 0;
    if (unitAt(0) == u'\r') own = unitAt(1) == u'\n' ? 2 : 1;
    else if (unitAt(0) == u'\n') own = 1;
    return end.mid(own * unit);
}

std::vector<ObjectRowOrigin> ObjectLoadResult::origins() const {
    std::vector<ObjectRowOrigin> out(std::size_t(rows.size()));
    for (std::size_t i = 0; i < out.size(); ++i) {
        out[i].row = rows[qsizetype(i)];
        if (i < rowBytes.size()) out[i].bytes = rowBytes[i];
        if (i < rowEnds.size()) out[i].end = rowEnds[i];
    }
    return out;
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

namespace {

bool isUtf16(platform::TextForm form) {
    return form == platform::TextForm::Utf16LE || form == platform::TextForm::Utf16BE;
}

// How a row's text becomes bytes: the file's UTF-16, or, for the 8-bit
// forms, ASCII, the file's code page or UTF-8.
enum class RowCoding { Utf16, Ascii, CodePage, Utf8 };

class RowWriter {
public:
    RowWriter(const ObjectTextForm& form, const QStringList& rows)
        : m_form(form), m_utf16(isUtf16(form.form)), m_bigEndian(form.form == platform::TextForm::Utf16BE),
          m_codePage(form.codePage == platform::kUserCodePage ? platform::RegionalAnsiCodePage() : form.codePage) {
        // A file with no line in a code page yet (new, or ASCII) takes one
        // encoding for all its new text: when one row needs UTF-8, every
        // row beyond ASCII is UTF-8, not some in the code page beside it.
        if (!m_utf16 && !form.codePageLines && !form.utf8)
            for (const QString& row : rows)
                if (beyondAscii(row) && !holds(TrimObjectBlanks(row))) {
                    m_newTextUtf8 = true;
                    break;
                }
        m_end = form.lineEnd.isEmpty() ? QByteArray("\r\n") : form.lineEnd;
        // An 8-bit line end given for a UTF-16 file is written in its units.
        if (m_utf16 && !m_end.contains('\0')) m_end = units(QString::fromLatin1(m_end));
    }

    bool utf16() const { return m_utf16; }
    const QByteArray& usualEnd() const { return m_end; }
    int unitSize() const { return m_utf16 ? 2 : 1; }

    QByteArray units(QStringView text) const {
        QByteArray out;
        out.reserve(text.size() * 2);
        for (const QChar c : text) {
            const char hi = char(c.unicode() >> 8), lo = char(c.unicode() & 0xFF);
            out += m_bigEndian ? hi : lo;
            out += m_bigEndian ? lo : hi;
        }
        return out;
    }

    char16_t unitAt(const QByteArray& bytes, qsizetype at) const {
        if (!m_utf16) return static_cast<unsigned char>(bytes[at]);
        const auto hi = static_cast<unsigned char>(bytes[at + (m_bigEndian ? 0 : 1)]);
        const auto lo = static_cast<unsigned char>(bytes[at + (m_bigEndian ? 1 : 0)]);
        return char16_t(hi << 8 | lo);
    }

    // The coding a row written whole gets: in the file's code page, as it
    // was read (the bytes of an untouched name come out as they were),
    // unless the row was UTF-8 or the code page cannot give it back: then
    // as UTF-8, which every reader takes line by line whatever the user's
    // language.
    RowCoding codingOf(const QString& row) const {
        if (m_utf16) return RowCoding::Utf16;
        if (!beyondAscii(row)) return RowCoding::Ascii;
        if (!m_form.utf8 && !m_newTextUtf8 && !m_form.utf8Rows.contains(row) && holds(row))
            return RowCoding::CodePage;
        return RowCoding::Utf8;
    }

    // The file's code page gives the row back as the readers read it.
    bool holds(const QString& row) const {
        return platform::DecodeOutsideLine(platform::EncodeCodePage(row, m_codePage), m_codePage) == row;
    }

    // A row written whole that the file's code page cannot hold, in a file
    // whose lines are in that code page: "" when there is none, else what
    // it lacks and what to do.
    QString refusal(const QString& text) const {
        const QString row = TrimObjectBlanks(text);
        if (m_utf16 || !m_form.codePageLines || m_form.utf8Rows.contains(row) || codingOf(row) != RowCoding::Utf8)
            return QString();
        QString lacking;
        for (qsizetype i = 0; i < row.size(); ++i) {
            const qsizetype n = row[i].isHighSurrogate() && i + 1 < row.size() ? 2 : 1;
            const QString c = row.mid(i, n);
            if (c.front().unicode() > 0x7F && !holds(c) && !lacking.contains(c)) lacking += c;
            i += n - 1;
        }
        return QStringLiteral("\"%1\" holds characters (%2) that the file's code page (%3) cannot hold, and the "
                              "file's other lines are written in that code page. Type the text in characters of "
                              "that code page, or keep such labels in a labels file of their own (File > New > "
                              "Labels), which holds any characters")
            .arg(ArgText(row), ArgText(lacking), ArgText(m_codePage));
    }

    QByteArray encode(QStringView text, RowCoding coding) const {
        switch (coding) {
        case RowCoding::Utf16: return units(text);
        case RowCoding::Ascii: return text.toLatin1();
        case RowCoding::CodePage: return platform::EncodeCodePage(text, m_codePage);
        case RowCoding::Utf8: break;
        }
        return text.toUtf8();
    }

    QByteArray wholeRow(const QString& text) const {
        const QString row = TrimObjectBlanks(text);
        return encode(row, codingOf(row));
    }

    // A line's bytes as the readers read them.
    QString decode(const QByteArray& bytes) const {
        return m_utf16 ? platform::DecodeUtf16(bytes, m_bigEndian) : platform::DecodeOutsideLine(bytes, m_codePage);
    }

    bool endsWithLineEnd(const QByteArray& bytes) const {
        if (bytes.size() < unitSize()) return false;
        const char16_t last = unitAt(bytes, bytes.size() - unitSize());
        return last == u'\n' || last == u'\r';
    }

    // The bytes without their last line end.
    QByteArray withoutLastEnd(QByteArray bytes) const {
        const qsizetype unit = unitSize();
        if (endsWithLineEnd(bytes) && unitAt(bytes, bytes.size() - unit) == u'\n') bytes.chop(unit);
        if (endsWithLineEnd(bytes) && unitAt(bytes, bytes.size() - unit) == u'\r') bytes.chop(unit);
        return bytes;
    }

    // The line split into its fields as the readers split its text
    // (ObjectFieldSpans), every byte kept: blanks, quotes. A comma or quote
    // byte is never part of a character in the code pages read here (their
    // second bytes lie above them), and the check in editedRow stands
    // behind that.
    QList<QByteArray> rawFields(const QByteArray& bytes) const {
        const qsizetype unit = unitSize();
        QList<QByteArray> fields;
        for (const ObjectFieldSpan& span :
             ObjectFieldSpans(bytes.size() / unit, [&](qsizetype i) { return unitAt(bytes, i * unit); }))
            fields << bytes.mid(span.begin * unit, (span.end - span.begin) * unit);
        return fields;
    }

    // The edited row written with the bytes of the fields that still say
    // what the line said (`origin`), and only its changed fields encoded.
    // Nothing when the line's bytes are not known or cannot hold the
    // changed fields in their encoding.
    std::optional<QByteArray> editedRow(const QString& text, const ObjectRowOrigin& origin, int kind,
                                        qsizetype rowIndex) const {
        if (!origin.bytes) return std::nullopt;
        const QByteArray& lineBytes = *origin.bytes;
        QList<QByteArray> raw = rawFields(lineBytes);
        QStringList loaded, now, piece;
        SplitObjectFields(origin.row, loaded);
        if (rowIndex >= FirstDataRow(kind)) {
            // Fields after the kept ones go once the row is edited; a label
            // the load completed takes its completing fields as written.
            if (raw.size() > loaded.size()) raw.resize(loaded.size());
            if (kind == ObjectKind::Labels && raw.size() >= kShortestLabelRow)
                for (qsizetype i = raw.size(); i < loaded.size(); ++i)
                    raw << encode(loaded[i], m_utf16 ? RowCoding::Utf16 : RowCoding::Ascii);
        }
        if (raw.size() != loaded.size()) return std::nullopt;
        // Each field read alone as the whole line was read: its own text.
        const bool lineUtf8 = !m_utf16 && platform::IsValidUtf8(lineBytes);
        for (qsizetype i = 0; i < raw.size(); ++i) {
            const QString alone = m_utf16 ? platform::DecodeUtf16(raw[i], m_bigEndian)
                                  : lineUtf8 ? QString::fromUtf8(raw[i])
                                             : platform::DecodeCodePage(raw[i], m_codePage);
            SplitObjectFields(alone, piece);
            if (piece.size() != 1 || piece[0] != loaded[i]) return std::nullopt;
        }
        const QString row = TrimObjectBlanks(text);
        SplitObjectFields(row, now);
        const QStringList written = splitKeepingText(row);
        if (written.size() != now.size()) return std::nullopt;

        std::vector<bool> keep(std::size_t(now.size()), false);
        bool keptBeyondAscii = false;
        for (qsizetype i = 0; i < now.size(); ++i) {
            keep[std::size_t(i)] = i < loaded.size() && sameField(kind, rowIndex, i, loaded[i], now[i]);
            if (keep[std::size_t(i)])
                for (const char b : raw[i])
                    if (static_cast<unsigned char>(b) > 0x7F) keptBeyondAscii = true;
        }
        // The changed fields take the line's own encoding; beside kept
        // fields of plain ASCII the rule for a whole row decides.
        RowCoding coding = codingOf(row);
        if (!m_utf16 && keptBeyondAscii) coding = lineUtf8 ? RowCoding::Utf8 : RowCoding::CodePage;
        // New text the code page of the file's lines cannot hold is not
        // slipped in as UTF-8 beside them: the row goes the way of a row
        // written whole, where Save refuses it. A line that was UTF-8 stays so.
        bool lineWasUtf8 = false;
        for (const char b : lineBytes)
            if (static_cast<unsigned char>(b) > 0x7F) lineWasUtf8 = lineUtf8;
        if (!m_utf16 && m_form.codePageLines && coding == RowCoding::Utf8 && !lineWasUtf8)
            for (qsizetype i = 0; i < now.size(); ++i)
                if (!keep[std::size_t(i)] && beyondAscii(written[i])) return std::nullopt;
        QByteArray out;
        QStringList expected;
        for (qsizetype i = 0; i < now.size(); ++i) {
            if (i > 0) out += m_utf16 ? units(u",") : QByteArray(",");
            if (keep[std::size_t(i)]) {
                out += raw[i];
                expected << loaded[i];
            } else {
                out += encode(written[i], coding);
                expected << now[i];
            }
        }
        // The line must read back with every field as meant; a changed
        // field the line's code page lacks cannot share the line with
        // bytes in that code page.
        QStringList back;
        SplitObjectFields(decode(out), back);
        if (back != expected) return std::nullopt;
        return out;
    }

private:
    static QStringList splitKeepingText(const QString& row) { return SplitObjectFieldsAsWritten(row); }

    // A field the user did not change: the same text, or, for a number or
    // a colour of a data row, the same value (the editor writes the row
    // anew from its boxes: "45.5" comes back as "45.50000", "ff" as "FF",
    // "45.123456" as "45.12346").
    static bool sameField(int kind, qsizetype rowIndex, qsizetype field, const QString& was, const QString& now) {
        if (was == now) return true;
        if (rowIndex < FirstDataRow(kind)) return false;
        if (kind == ObjectKind::Labels) {
            constexpr qsizetype kColour = 0, kText = 3, kBack = 5;
            if (field == kText) return false;
            if (field == kColour || field == kBack)
                return IsHexColourText(was) && IsHexColourText(now) && was.compare(now, Qt::CaseInsensitive) == 0;
        }
        bool wasNumber = false, nowNumber = false;
        const double a = QLocale::c().toDouble(was, &wasNumber);
        const double b = QLocale::c().toDouble(now, &nowNumber);
        if (!wasNumber || !nowNumber) return false;
        // A position is written back with five decimals: one the file gives
        // with more, left alone while another box was typed into, comes
        // back rounded and keeps its own digits.
        return a == b || now == FixNbr(a);
    }

    const ObjectTextForm& m_form;
    bool m_newTextUtf8 = false;
    bool m_utf16;
    bool m_bigEndian;
    int m_codePage;
    QByteArray m_end;
};

} // namespace

QByteArray ObjectFileBytes(const QStringList& rows, int kind, const ObjectTextForm& form,
                           const std::vector<ObjectRowOrigin>& origins, QStringList* refused) {
    // Each line: its text, where it came from and its index among the rows
    // (-1 for a line Save makes).
    struct Line {
        QString text;
        const ObjectRowOrigin* origin = nullptr;
        qsizetype index = -1;
    };
    auto originOf = [&](qsizetype i) -> const ObjectRowOrigin* {
        return i >= 0 && i < qsizetype(origins.size()) ? &origins[std::size_t(i)] : nullptr;
    };
    std::vector<Line> lines;
    if (kind == ObjectKind::Track) {
        const QStringList header = defaultTrackHeader(ObjectRowsClock()());
        for (int i = 0; i < kTrackHeaderRows - 1; ++i)
            lines.push_back(i < rows.size() ? Line{rows[i], originOf(i), i} : Line{header[i]});
        // The count as it stands now, with the count line's own end.
        const qsizetype countRow = kTrackHeaderRows - 1;
        lines.push_back({QString::number(std::max<qsizetype>(0, rows.size() - kTrackHeaderRows)),
                         rows.size() > countRow ? originOf(countRow) : nullptr, countRow});
        for (qsizetype i = kTrackHeaderRows; i < rows.size(); ++i) lines.push_back({rows[i], originOf(i), i});
    } else {
        // A labels file is known by its first line: without it the file
        // would be read back with negated longitudes, or not at all.
        if (rows.isEmpty() || !IsLabelsHeaderLine(rows.front()))
            lines.push_back({QString::fromLatin1(kLabelsHeader)});
        for (qsizetype i = 0; i < rows.size(); ++i) lines.push_back({rows[i], originOf(i), i});
    }
    const RowWriter writer(form, rows);
    QByteArray out;
    if (form.form == platform::TextForm::Utf16LE) out = QByteArray("\xFF\xFE");
    else if (form.form == platform::TextForm::Utf16BE) out = QByteArray("\xFE\xFF");
    else if (form.form == platform::TextForm::Utf8Marked) out = QByteArray("\xEF\xBB\xBF");
    for (std::size_t k = 0; k < lines.size(); ++k) {
        const Line& line = lines[k];
        const ObjectRowOrigin* origin = line.origin;
        // A row as it was read keeps its bytes, which this machine's code
        // page might not give back (another language's file); an edited
        // one the bytes of the fields the user left alone.
        if (origin && origin->bytes && origin->row == line.text) {
            out += *origin->bytes;
        } else if (const std::optional<QByteArray> edited =
                       origin ? writer.editedRow(line.text, *origin, kind, line.index) : std::nullopt) {
            out += *edited;
        } else {
            if (refused)
                if (const QString why = writer.refusal(line.text); !why.isEmpty())
                    *refused << QStringLiteral("line %1: %2").arg(ArgText(qint64(k) + 1), why);
            out += writer.wholeRow(line.text);
        }
        // Its own line end and the blank lines after it; the file's usual
        // end for a row that had none. The last line ends as the file did.
        QByteArray end = origin ? origin->end : QByteArray();
        if (k + 1 < lines.size()) {
            // A line the load could not read, kept after the row, may have
            // been the file's last and have no end of its own: the next row
            // starts a line of its own, not the end of that one.
            if (!writer.endsWithLineEnd(end)) end += writer.usualEnd();
        } else if (form.finalLineEnd) {
            if (end.isEmpty()) end = writer.usualEnd();
        } else {
            end = writer.withoutLastEnd(end);
        }
        out += end;
    }
    return out;
}

QByteArray ObjectFileBytes(const QStringList& rows, int kind, const ObjectTextForm& form,
                           const std::vector<std::optional<QByteArray>>& rowBytes) {
    std::vector<ObjectRowOrigin> origins(std::min<std::size_t>(rowBytes.size(), std::size_t(rows.size())));
    for (std::size_t i = 0; i < origins.size(); ++i) {
        if (!rowBytes[i]) continue;
        origins[i].row = rows[qsizetype(i)];
        origins[i].bytes = rowBytes[i];
    }
    return ObjectFileBytes(rows, kind, form, origins);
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
