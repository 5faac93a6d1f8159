// The radio path file reader (see RadioPathReader.h).
//
// Tolerated, because files from other tools and other machines do it: lines
// ended by LF alone (the exporter writes CR LF; an editor on this system may
// save LF), numbers written with the decimal comma of the writer's locale,
// and 2001 records (2000 intervals plus the receiver's end).
#include "pathviewer/RadioPathReader.h"

#include "core/ArgText.h"
#include "core/CodePage.h"

#include <QFile>
#include <QLocale>

#include <cfloat>
#include <cmath>

namespace pathviewer {

namespace {

inline constexpr int kHeaderLines = 6;
inline constexpr int kMinRecords = 2;
// Classes 0..13 are land covers, 15 is "no class known": the export writes
// nothing else, and the drawing has no colour for anything above.
inline constexpr int kMaxLandClass = 15;
// Values no radio path has: heights (antennas, ground, clutter) beyond the
// highest summit and the deepest trench with margin, distances beyond half
// the earth's circumference, frequencies outside the radio spectrum the
// propagation model is used for. A file holding such values is damaged, not
// a path to draw.
inline constexpr double kMaxHeight_m = 20000;
inline constexpr double kMaxDistance_km = 20000;
inline constexpr double kMinFrequency_GHz = 0.001;   // 1 MHz
inline constexpr double kMaxFrequency_GHz = 300;
// Effective earth-radius factors: from strong sub-refraction (0.1, a bulge
// ten times the true one) to a practically flat earth (100).
inline constexpr double kMinKFactor = 0.1;
inline constexpr double kMaxKFactor = 100;
// Text shown of a bad value: enough to recognise it, not a megabyte line.
inline constexpr int kShownTextMax = 60;

// Splits at CR, CR LF or LF alone. A last line without an end counts.
QStringList splitLines(const QString& text) {
    QStringList lines;
    qsizetype start = 0;
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text[i];
        if (c != QLatin1Char('\r') && c != QLatin1Char('\n')) continue;
        lines << text.mid(start, i - start);
        if (c == QLatin1Char('\r') && i + 1 < n && text[i + 1] == QLatin1Char('\n')) ++i;
        start = i + 1;
    }
    if (start < n) lines << text.mid(start);
    return lines;
}

bool isStartLine(const QString& line) {
    return line.left(5).trimmed().toLower() == QLatin1String("start");
}

QString shown(const QString& text) {
    return text.size() <= kShownTextMax ? text : text.left(kShownTextMax) + QStringLiteral("...");
}

// The first four TAB-separated fields; missing ones are empty.
std::array<QString, 4> recordFields(const QString& line) {
    std::array<QString, 4> f;
    qsizetype start = 0;
    for (int k = 0; k < 4; ++k) {
        if (start > line.size()) break;
        qsizetype tab = line.indexOf(QLatin1Char('\t'), start);
        if (tab < 0) tab = line.size();
        f[std::size_t(k)] = line.mid(start, tab - start);
        start = tab + 1;
    }
    return f;
}

QString heightLimitText() { return QStringLiteral("\u00B1%1").arg(kMaxHeight_m); }

// Round half to even, as the class conversion does.
double roundHalfEven(double x) { return std::nearbyint(x); }

} // namespace

std::optional<double> ReadPathNumber(const QString& text) {
    const QString t = text.trimmed();
    if (t.isEmpty()) return std::nullopt;
    bool ok = false;
    QLocale c = QLocale::c();
    c.setNumberOptions(QLocale::RejectGroupSeparator);
    double v = c.toDouble(t, &ok);
    if (!ok) {
        QLocale user;
        user.setNumberOptions(QLocale::RejectGroupSeparator);
        v = user.toDouble(t, &ok);
    }
    if (!ok || !std::isfinite(v) || std::fabs(v) > double(FLT_MAX)) return std::nullopt;
    return v;
}

QString PathFromCommandTail(const QString& tail) {
    if (tail.size() >= 2 && tail.startsWith(QLatin1Char('"')) && tail.endsWith(QLatin1Char('"')))
        return tail.mid(1, tail.size() - 2);
    return tail;
}

RadioPathReadResult ParseRadioPath(const QByteArray& bytes, const QString& fileName,
                                   const PathViewerProfile& current) {
    RadioPathReadResult r;
    r.profile = current;
    auto fail = [&](const QString& why) {
        r.ok = false;
        r.profile = current;
        r.hasLandCover = false;
        r.error = QStringLiteral("%1: %2").arg(fileName, why);
        return r;
    };

    // A path file an editor saved as UTF-8 begins with its byte-order mark.
    static const QByteArray kUtf8Mark("\xEF\xBB\xBF");
    const QStringList lines =
        splitLines(bytes.startsWith(kUtf8Mark) ? QString::fromUtf8(bytes.mid(kUtf8Mark.size())) : CodePageToWide(bytes));
    qsizetype i = 0;
    while (i < lines.size() && !isStartLine(lines[i])) ++i;
    if (i >= lines.size()) return fail(QStringLiteral("no line begins with \"start\""));
    const qsizetype startLine = i;

    PathViewerProfile& p = r.profile;
    p.clearPoints();
    p.LastPathFile = fileName;
    static const char* const kHeaderNames[kHeaderLines] = {"left site name", "left antenna height",
                                                           "right site name", "right antenna height",
                                                           "frequency", "earth curvature factor"};
    for (int k = 0; k < kHeaderLines; ++k) {
        const qsizetype at = startLine + 1 + k;
        if (at >= lines.size())
            return fail(QStringLiteral("line %1: the %2 is missing")
                .arg(ArgText(at + 1), QLatin1String(kHeaderNames[k])));
        const QString& line = lines[at];
        if (k == 0 || k == 2) {
            p.SiteName[std::size_t(k / 2)] = line;
            continue;
        }
        const std::optional<double> v = ReadPathNumber(line);
        if (!v)
            return fail(QStringLiteral("line %1: the %2 \"%3\" is not a number")
                            .arg(ArgText(at + 1), QLatin1String(kHeaderNames[k]), shown(line)));
        if ((k == 1 || k == 3) && !(std::fabs(*v) <= kMaxHeight_m))
            return fail(QStringLiteral("line %1: the %2 \"%3\" is beyond %4 m")
                            .arg(ArgText(at + 1), QLatin1String(kHeaderNames[k]), shown(line.trimmed()),
                                 heightLimitText()));
        // 0 gives no frequency at all: drawing the Fresnel zone of the one
        // shown before would present a frequency the file never held.
        if (k == 4 && *v == 0)
            return fail(QStringLiteral("line %1: the frequency is 0 GHz: the file gives no frequency to draw the "
                                       "Fresnel zone with (a link exported outside any net has none)")
                            .arg(at + 1));
        if (k == 4 && !(*v >= kMinFrequency_GHz && *v <= kMaxFrequency_GHz))
            return fail(QStringLiteral("line %1: the frequency \"%2\" GHz is not within 1 MHz to 300 GHz")
                            .arg(ArgText(at + 1), ArgText(shown(line.trimmed()))));
        if (k == 5 && !(*v >= kMinKFactor && *v <= kMaxKFactor))
            return fail(QStringLiteral("line %1: the earth curvature factor \"%2\" is not within %3 to %4")
                            .arg(ArgText(at + 1), ArgText(shown(line.trimmed())), ArgText(kMinKFactor),
                                 ArgText(kMaxKFactor)));
        if (k == 1 || k == 3) p.AntennaHeight[std::size_t(k / 2)] = float(*v);
        if (k == 4 && *v > 0) p.FrequencyGHz = double(float(*v));
        if (k == 5) p.KFactor = float(*v);
    }

    // Records: reading ends at the end of the file, at an empty line or after
    // the last point the viewer keeps. Any record with a value no path has
    // refuses the whole file: drawing the records before it would show a
    // shorter path, or a point the file never held, as if it were the file.
    qsizetype at = startLine + 1 + kHeaderLines;
    int n = 0;
    for (; n < kMaxPathPoints && at < lines.size(); ++at) {
        const QString& line = lines[at];
        if (line.trimmed().isEmpty()) break;
        const std::array<QString, 4> f = recordFields(line);
        const auto idx = std::size_t(n + 1);
        auto lineText = [&] { return QStringLiteral("line %1: ").arg(at + 1); };
        auto notNumber = [&](const char* what, const QString& text) {
            return fail(lineText() + QStringLiteral("the %1 \"%2\" is not a number").arg(QLatin1String(what), shown(text)));
        };
        auto beyondHeight = [&](const char* what, const QString& text) {
            return fail(lineText() + QStringLiteral("the %1 \"%2\" is beyond %3 m")
                                         .arg(QLatin1String(what), shown(text.trimmed()), heightLimitText()));
        };
        const std::optional<double> d = ReadPathNumber(f[0]);
        if (!d) return notNumber("distance", f[0]);
        if (!(*d >= 0 && *d <= kMaxDistance_km))
            return fail(lineText() + QStringLiteral("the distance \"%1\" is not within 0 to %2 km")
                                         .arg(ArgText(shown(f[0].trimmed())), ArgText(kMaxDistance_km)));
        // Stored in single precision, so compared as stored: two distances
        // that differ only beyond it would draw as one point.
        const float d_km = float(*d);
        if (n >= 1 && !(d_km > p.PointDistance[idx - 1]))
            return fail(lineText() + QStringLiteral("the distance \"%1\" km does not go beyond the one before it (%2 km)")
                                         .arg(ArgText(shown(f[0].trimmed())),
                                              ArgText(double(p.PointDistance[idx - 1]))));
        p.PointDistance[idx] = d_km;
        if (f[1] != QLatin1String("NODATA")) {
            const std::optional<double> e = ReadPathNumber(f[1]);
            if (!e) return notNumber("elevation", f[1]);
            if (!(std::fabs(*e) <= kMaxHeight_m)) return beyondHeight("elevation", f[1]);
            p.PointElevation[idx] = float(*e);
        }
        const std::optional<double> c = ReadPathNumber(f[2]);
        if (!c) return notNumber("land-cover class", f[2]);
        const double cls = roundHalfEven(*c);
        if (cls < 0 || cls > kMaxLandClass)
            return fail(lineText() + QStringLiteral("the land-cover class \"%1\" is not in 0 to %2")
                                         .arg(ArgText(shown(f[2].trimmed())), ArgText(kMaxLandClass)));
        p.PointLandClass[idx] = std::uint8_t(cls);
        const std::optional<double> h = ReadPathNumber(f[3]);
        if (!h) return notNumber("land-cover height", f[3]);
        if (!(std::fabs(*h) <= kMaxHeight_m)) return beyondHeight("land-cover height", f[3]);
        p.PointLandHeight[idx] = float(*h);
        if (*h > 0) r.hasLandCover = true;
        ++n;
    }
    r.recordsRead = n;
    if (n < kMinRecords)
        return fail(QStringLiteral("line %1: %2 record%3 read, at least 2 are needed")
                        .arg(ArgText(at + 1), ArgText(n), ArgText(n == 1 ? QString() : QStringLiteral("s"))));
    r.ok = true;
    return r;
}

RadioPathReadResult ReadRadioPathFile(const QString& path, const PathViewerProfile& current) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        RadioPathReadResult r;
        r.profile = current;
        r.error = QStringLiteral("%1: %2").arg(path, file.errorString());
        return r;
    }
    return ParseRadioPath(file.readAll(), path, current);
}

} // namespace pathviewer
