#include "overlays/ObjectFileReader.h"

#include "core/ArgText.h"
#include "core/DelimitedText.h"
#include "core/NumberText.h"
#include "overlays/ObjectFiles.h"

#include <QRegularExpression>

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>

namespace overlays {

namespace {

// Fields the header check looks at on a line.
constexpr int kHeaderFields = 6;
constexpr int kStyleLine = 5, kCountLine = 6, kUnitLine = 3;

// The whole field as one number, as every file of the program is read.
double fileNumber(const QString& field, bool* ok) {
    const std::optional<double> v = ParseFileNumber(field);
    *ok = v.has_value();
    return v.value_or(0);
}

// A whole number written in a field ("3", " 12 ", "2.6" rounds to 3); false
// for text that is not a number or lies outside [low, high].
bool wholeNumberField(const QString& field, double low, double high, std::int64_t& value) {
    bool ok = false;
    const double v = fileNumber(field, &ok);
    if (!ok || !std::isfinite(v) || v < low - 0.5 || v > high + 0.5) return false;
    value = static_cast<std::int64_t>(std::nearbyint(v));
    return value >= low && value <= high;
}

// A finite number, the whole field (blanks around allowed). Places far off
// the globe are still places: the drawing pulls them to the picture's edge.
bool coordinateField(const QString& field, double& value) {
    bool ok = false;
    value = fileNumber(field, &ok);
    return ok && std::isfinite(value);
}

QString shown(const QString& field) {
    // A line of garbage can be long; the message shows its start.
    constexpr int kShownChars = 40;
    const QString t = field.trimmed();
    return t.size() > kShownChars ? t.left(kShownChars) + QStringLiteral("...") : t;
}

} // namespace

QString ObjectLineProblem(const QString& shownName, qint64 line, const QString& why) {
    return QStringLiteral("%1: line %2: %3").arg(ArgText(shownName), ArgText(line), ArgText(why));
}

bool IsHexColourText(const QString& text) {
    static const QRegularExpression hex(QStringLiteral("^[0-9A-Fa-f]{1,8}$"));
    return hex.match(text).hasMatch();
}

QString TrimObjectBlanks(QStringView text) {
    qsizetype first = 0, last = text.size();
    // The no-break space counts as a blank: editors of the Latin code pages
    // type it for one. So does U+FEFF, the mark of a file joined on after
    // another: a line that begins with it is read without it, so a row
    // written so would not read back as itself.
    auto blank = [](QChar c) { return c.unicode() <= u' ' || c.unicode() == 0x00A0 || c.unicode() == 0xFEFF; };
    while (first < last && blank(text[first])) ++first;
    while (last > first && blank(text[last - 1])) --last;
    return text.sliced(first, last - first).toString();
}

bool IsBlankObjectLine(const QString& line) { return line.trimmed().isEmpty(); }

QString CheckTrackHeader(const QStringList& lines, bool needWidth, TrackHeader& header, int* problemLine) {
    auto fail = [&](int line, const QString& why) {
        if (problemLine) *problemLine = line;
        // A line the file does not have is not named: the file's end is.
        if (line > lines.size())
            return lines.isEmpty()
                       ? QStringLiteral("the file is empty; a track file begins with five header lines and the "
                                        "point count")
                       : QStringLiteral("the file ends after line %1, inside its header; a track file begins "
                                        "with five header lines and the point count")
                             .arg(ArgText(lines.size()));
        return QStringLiteral("line %1: %2").arg(ArgText(line), ArgText(why));
    };
    if (problemLine) *problemLine = 0;
    QStringList f;
    f.resize(kHeaderFields);
    auto split = [&](int lineNumber) {
        return SplitDelimitedLine(lineNumber <= lines.size() ? lines[lineNumber - 1] : QString(), f, kDelimComma);
    };
    int n = split(1);
    if (n != 1) return fail(1, QStringLiteral("expected a track file identification without commas, found %1 fields").arg(n));
    split(kUnitLine);
    header.metric = !f[0].trimmed().toLower().endsWith(QLatin1String("feet"));
    n = split(kStyleLine);
    if (n < 3)
        return fail(kStyleLine, QStringLiteral("expected a style line \"0,width,colour,...\", found %1 field(s)").arg(n));
    std::int64_t width = 1, colour = 0;
    if (needWidth && !wholeNumberField(f[1], 1, kMaxTrackPenWidth_px, width))
        return fail(kStyleLine, QStringLiteral("line width \"%1\" is not a number from 1 to %2")
                                    .arg(ArgText(shown(f[1])), ArgText(kMaxTrackPenWidth_px)));
    if (!wholeNumberField(f[2], 0, double(kMaxTrackColour), colour))
        return fail(kStyleLine,
                    QStringLiteral("colour \"%1\" is not a number from 0 to %2")
                        .arg(ArgText(shown(f[2])), ArgText(kMaxTrackColour)));
    n = split(kCountLine);
    std::int64_t count = 0;
    if (n != 1 || !wholeNumberField(f[0], 0, std::numeric_limits<std::int32_t>::max(), count))
        return fail(kCountLine, QStringLiteral("expected the point count alone, found \"%1\"")
                                    .arg(n != 1 ? QStringLiteral("%1 fields").arg(n) : shown(f[0])));
    header.width_px = static_cast<int>(width);
    header.colour = static_cast<std::int32_t>(colour);
    header.count = count;
    return QString();
}

QString ParseTrackPoint(const QString& line, TrackPoint& p) {
    QStringList f;
    f.resize(kTrackPointFields);
    const int n = SplitDelimitedLine(line, f, kDelimComma);
    p.fields = n;
    if (n < 3)
        return QStringLiteral("expected a point \"latitude,longitude,code,altitude\", found \"%1\"").arg(shown(line));
    if (!coordinateField(f[0], p.lat_deg))
        return QStringLiteral("latitude \"%1\" is not a number").arg(shown(f[0]));
    if (!coordinateField(f[1], p.lon_deg))
        return QStringLiteral("longitude \"%1\" is not a number").arg(shown(f[1]));
    const QString codeText = TrimObjectBlanks(f[2]);
    bool ok = codeText.isEmpty();
    const double code = ok ? 0 : fileNumber(codeText, &ok);
    if (!ok || !std::isfinite(code))
        return QStringLiteral("segment code \"%1\" is not a number (1 starts a new segment, 0 goes on)")
            .arg(shown(codeText));
    p.startsSegment = code == 1;
    p.remark.clear();
    QStringList kept;
    for (int i = 0; i < std::min(n, kTrackPointFields); ++i) {
        QString field = TrimObjectBlanks(f[i]);
        if (i == kTrackPointFields - 1 && !field.isEmpty() && !ParseFileNumber(field)) {
            p.remark = QStringLiteral("altitude \"%1\" is not a number; the point is read without one (an edit of "
                                      "the point writes none)")
                           .arg(shown(field));
            field.clear();
        }
        // An altitude written in quotes around a comma stays one field.
        if (field.contains(QLatin1Char(',')) || field.contains(QLatin1Char('"')))
            field = QLatin1Char('"') + field.replace(QLatin1Char('"'), QStringLiteral("\"\"")) + QLatin1Char('"');
        kept << field;
    }
    p.row = kept.join(QLatin1Char(','));
    return QString();
}

namespace {

// A field as the line holds it, made its text: blanks around dropped; a
// quoted field loses its outer quotes, a doubled quote inside is one and a
// single one is dropped; any other field loses every quote, as labels files
// were always drawn.
QString cleanField(QStringView raw, bool quoted) {
    const QChar quote = QLatin1Char('"');
    QString out;
    if (quoted) {
        // The span finder's blanks lie outside the quotes.
        qsizetype first = 0, last = raw.size();
        while (first < last && raw[first].unicode() <= u' ') ++first;
        while (last > first && raw[last - 1].unicode() <= u' ') --last;
        for (qsizetype i = first + 1; i < last - 1; ++i) {
            if (raw[i] != quote) {
                out += raw[i];
            } else if (i + 1 < last - 1 && raw[i + 1] == quote) {
                out += quote;
                ++i;
            }
        }
    } else {
        out = raw.toString();
        out.remove(quote);
    }
    // Blanks inside the quotes go too: every field is kept trimmed.
    return TrimObjectBlanks(out);
}

// Style 0..4 as a whole number ("2", " 3 "); nothing otherwise.
std::optional<int> styleOf(const QString& text) {
    bool ok = false;
    const int style = text.toInt(&ok);
    if (!ok || style < 0 || style > kLastLabelStyle) return std::nullopt;
    return style;
}

} // namespace

int SplitObjectFields(const QString& line, QStringList& fields) {
    fields.clear();
    const QStringView text(line);
    for (const ObjectFieldSpan& span : ObjectFieldSpans(text.size(), [&](qsizetype i) { return text[i].unicode(); }))
        fields << cleanField(text.sliced(span.begin, span.end - span.begin), span.quoted);
    return static_cast<int>(fields.size());
}

QStringList SplitObjectFieldsAsWritten(const QString& line) {
    QStringList fields;
    const QStringView text(line);
    for (const ObjectFieldSpan& span : ObjectFieldSpans(text.size(), [&](qsizetype i) { return text[i].unicode(); }))
        fields << text.sliced(span.begin, span.end - span.begin).toString();
    return fields;
}

QString JoinObjectFields(const QStringList& fields) {
    QStringList out;
    for (const QString& field : fields) {
        if (field.contains(QLatin1Char(',')) || field.contains(QLatin1Char('"'))) {
            QString quoted = field;
            quoted.replace(QLatin1Char('"'), QStringLiteral("\"\""));
            out << QLatin1Char('"') + quoted + QLatin1Char('"');
        } else {
            out << field;
        }
    }
    return out.join(QLatin1Char(','));
}

bool IsLabelsHeaderLine(const QString& line, QString* header) {
    if (header) header->clear();
    // Field by field as SplitObjectFields splits, stopping at the first
    // field that rules the line out: a line of millions of fields (a file
    // without line ends) is told at its first ones, not split whole.
    const QStringView all(line);
    QString first;
    bool isHeader = true;
    ForEachObjectFieldSpan(all.size(), [&](qsizetype i) { return all[i].unicode(); },
                           [&](const ObjectFieldSpan& span) {
                               const QString text = cleanField(all.sliced(span.begin, span.end - span.begin), span.quoted);
                               if (span.begin == 0) {
                                   first = text;
                                   isHeader = StartsLikeLabelsHeader(first);
                               } else {
                                   isHeader = text.isEmpty();
                               }
                               return isHeader;
                           });
    if (!isHeader) return false;
    if (header) *header = first;
    return true;
}

QString LabelsHeaderMissingNote(const QString& shownName) {
    return shownName + QStringLiteral(": no header on line 1: longitudes read as west-positive");
}

QString ParseLabelLine(const QString& line, LabelRow& label, int fewestFields) {
    label = LabelRow();
    QStringList f;
    const int n = SplitObjectFields(line, f);
    label.fields = n;
    if (n < std::max(fewestFields, kShortestLabelRow))
        return QStringLiteral("expected a label \"colour,latitude,longitude,text,style,back\", found %1 field(s)")
            .arg(n);
    const QString& colour = f[0];
    if (!IsHexColourText(colour)) return QStringLiteral("colour \"%1\" is not hexadecimal").arg(shown(colour));
    if (!coordinateField(f[1], label.lat_deg))
        return QStringLiteral("latitude \"%1\" is not a number (decimal degrees, north positive)").arg(shown(f[1]));
    if (!coordinateField(f[2], label.lon_deg))
        return QStringLiteral("longitude \"%1\" is not a number (decimal degrees)").arg(shown(f[2]));
    label.colour = HexToInt(colour) & std::int32_t(kMaxTrackColour);
    label.text = f.value(3);

    const QString styleText = f.value(4);
    QString styleKept = QStringLiteral("0");
    if (const std::optional<int> style = styleOf(styleText)) {
        label.style = *style;
        styleKept = QString::number(*style);
    } else if (!styleText.isEmpty()) {
        label.remarks << QStringLiteral("style \"%1\" is not a placement from 0 to %2; the label is placed as style 0 "
                                        "(an edit of the row writes 0)")
                             .arg(ArgText(shown(styleText)), ArgText(kLastLabelStyle));
    }

    label.back = f.value(5);
    if (!label.back.isEmpty() && label.back != QLatin1String("-1") && !IsHexColourText(label.back)) {
        label.remarks << QStringLiteral("back colour \"%1\" is neither hexadecimal nor -1; the label is drawn "
                                        "without a box (an edit of the row writes -1)")
                             .arg(shown(label.back));
        label.back = QStringLiteral("-1");
    }
    label.row = JoinObjectFields({colour, f[1], f[2], label.text, styleKept, label.back});
    return QString();
}

} // namespace overlays
