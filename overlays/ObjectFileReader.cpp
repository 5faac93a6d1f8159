#include "overlays/ObjectFileReader.h"

#include "core/DelimitedText.h"
#include "core/NumberText.h"

#include <QRegularExpression>

#include <cmath>
#include <limits>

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
    return QStringLiteral("%1: line %2: %3").arg(shownName).arg(line).arg(why);
}

bool IsHexColourText(const QString& text) {
    static const QRegularExpression hex(QStringLiteral("^[0-9A-Fa-f]{1,8}$"));
    return hex.match(text).hasMatch();
}

bool IsBlankObjectLine(const QString& line) { return line.trimmed().isEmpty(); }

QString CheckTrackHeader(const QStringList& lines, bool needWidth, TrackHeader& header, int* problemLine) {
    auto fail = [&](int line, const QString& why) {
        if (problemLine) *problemLine = line;
        return QStringLiteral("line %1: %2").arg(line).arg(why);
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
                                    .arg(shown(f[1])).arg(kMaxTrackPenWidth_px));
    if (!wholeNumberField(f[2], 0, double(kMaxTrackColour), colour))
        return fail(kStyleLine,
                    QStringLiteral("colour \"%1\" is not a number from 0 to %2").arg(shown(f[2])).arg(kMaxTrackColour));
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
    const QString codeText = f[2].trimmed();
    bool ok = codeText.isEmpty();
    const double code = ok ? 0 : fileNumber(codeText, &ok);
    if (!ok || !std::isfinite(code))
        return QStringLiteral("segment code \"%1\" is not a number (1 starts a new segment, 0 goes on)")
            .arg(shown(codeText));
    p.startsSegment = code == 1;
    QStringList kept;
    for (int i = 0; i < std::min(n, kTrackPointFields); ++i) {
        QString field = f[i].trimmed();
        // An altitude written in quotes around a comma stays one field.
        if (field.contains(QLatin1Char(',')) || field.contains(QLatin1Char('"')))
            field = QLatin1Char('"') + field.replace(QLatin1Char('"'), QStringLiteral("\"\"")) + QLatin1Char('"');
        kept << field;
    }
    p.row = kept.join(QLatin1Char(','));
    return QString();
}

int SplitLabelLine(const QString& line, QStringList& fields) {
    QString text = line;
    text.remove(QLatin1Char('"'));
    QStringList all = text.split(QLatin1Char(','));
    const int n = static_cast<int>(all.size());
    all.resize(kLabelRowFields);
    fields = all;
    return n;
}

QString CheckLabelRow(const QStringList& f, int n) {
    if (n < 4)
        return QStringLiteral("expected a label \"colour,latitude,longitude,text,style,back\", found %1 field(s)")
            .arg(n);
    const QString colour = f.value(0).trimmed();
    if (!IsHexColourText(colour)) return QStringLiteral("colour \"%1\" is not hexadecimal").arg(shown(colour));
    double value = 0;
    if (!coordinateField(f.value(1), value))
        return QStringLiteral("latitude \"%1\" is not a number").arg(shown(f.value(1)));
    if (!coordinateField(f.value(2), value))
        return QStringLiteral("longitude \"%1\" is not a number").arg(shown(f.value(2)));
    const QString back = f.value(5).trimmed();
    if (!back.isEmpty() && back != QLatin1String("-1") && !IsHexColourText(back))
        return QStringLiteral("back colour \"%1\" is not hexadecimal").arg(shown(back));
    return QString();
}

} // namespace overlays
