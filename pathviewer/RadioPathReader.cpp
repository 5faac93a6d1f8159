// The radio path file reader (see RadioPathReader.h).
//
// Tolerated, because files from other tools and other machines do it: lines
// ended by LF alone (the exporter writes CR LF; an editor on this system may
// save LF), numbers written with the decimal comma of the writer's locale,
// and 2001 records (2000 intervals plus the receiver's end).
#include "pathviewer/RadioPathReader.h"

#include "core/ArgText.h"

#include "core/CodePage.h"
#include "platform/OpenForReading.h"
#include "core/Language.h"
#include "platform/OutsideText.h"

#include <QBuffer>
#include <QFile>
#include <QLocale>
#include <QStringDecoder>

#include <algorithm>
#include <array>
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
// What is kept of one line. An exported record is about 130 bytes; a line
// longer than this holds no value the viewer can use, and keeping it whole
// would let one line of a damaged file fill the memory.
inline constexpr qsizetype kMaxKeptLine = 64 * 1024;
// What the reader reads of a file at most: a full export of 2001 long
// records is about 300 kB. A file that has not given its records by then
// (a preamble without end, lines of megabytes) is no radio path file, and
// reading on would cost time in proportion to any size it has.
inline constexpr qint64 kMaxBytesRead = 64LL * 1024 * 1024;
inline constexpr qint64 kReadChunk = 64 * 1024;

// Lines of a device, read in chunks as they are asked for: a line ends at
// CR, CR LF or LF alone, and a last line without an end counts. Nothing
// after the last line asked for is read beyond the current chunk.
class LineSource {
public:
    enum class Status { Line, End, Failed, TooMuch };

    explicit LineSource(QIODevice& device) : m_device(device) {}

    // The next line without its end; `cut` when it was longer than what is
    // kept (the rest was passed over, or is left unread when `stopAtCut`).
    Status next(QByteArray& line, bool& cut, bool stopAtCut = false) {
        line.clear();
        cut = false;
        bool any = false;
        for (;;) {
            const int c = get();
            if (c == kFailed) return Status::Failed;
            if (c == kTooMuch) return Status::TooMuch;
            if (c == kEnd) return any ? Status::Line : Status::End;
            any = true;
            if (c == '\n') return Status::Line;
            if (c == '\r') {
                const int after = get();
                if (after == kFailed) return Status::Failed;
                if (after >= 0 && after != '\n') --m_pos;   // not part of this line end
                return Status::Line;
            }
            if (line.size() < kMaxKeptLine) {
                line.append(char(c));
            } else {
                cut = true;
                if (stopAtCut) return Status::Line;
            }
        }
    }

    // 1-based number of the line `next` handed out last.
    qsizetype lineNumber() const { return m_lineNumber; }
    void countLine() { ++m_lineNumber; }
    QString errorString() const { return m_device.errorString(); }

private:
    static constexpr int kEnd = -1;
    static constexpr int kFailed = -2;
    static constexpr int kTooMuch = -3;

    int get() {
        if (m_pos >= m_size) {
            if (m_atEnd) return kEnd;
            if (m_total >= kMaxBytesRead) return kTooMuch;
            const qint64 got = m_device.read(m_buffer, std::min(kReadChunk, kMaxBytesRead - m_total));
            if (got < 0) return kFailed;
            if (got == 0) {
                m_atEnd = true;
                return kEnd;
            }
            m_total += got;
            m_size = got;
            m_pos = 0;
        }
        return static_cast<unsigned char>(m_buffer[m_pos++]);
    }

    QIODevice& m_device;
    char m_buffer[kReadChunk];
    qint64 m_pos = 0;
    qint64 m_size = 0;
    qint64 m_total = 0;
    bool m_atEnd = false;
    qsizetype m_lineNumber = 0;
};

bool isStartLine(const QByteArray& line) {
    return line.left(5).trimmed().toLower() == "start";
}

QString shown(const QString& text) {
    return text.size() <= kShownTextMax ? text : text.left(kShownTextMax) + QStringLiteral("...");
}

// The first four TAB-separated fields; missing ones are empty. `complete`
// tells for each whether it ended within the text (a TAB after it, or the
// end of a line that was kept whole).
std::array<QString, 4> recordFields(const QString& line, bool lineCut, std::array<bool, 4>& complete) {
    std::array<QString, 4> f;
    complete.fill(true);
    qsizetype start = 0;
    for (int k = 0; k < 4; ++k) {
        if (start > line.size()) break;
        qsizetype tab = line.indexOf(QLatin1Char('\t'), start);
        if (tab < 0) {
            tab = line.size();
            complete[std::size_t(k)] = !lineCut;
        }
        f[std::size_t(k)] = line.mid(start, tab - start);
        start = tab + 1;
    }
    return f;
}

QString heightLimitText() { return QStringLiteral("\u00B1%1").arg(kMaxHeight_m); }

// Round half to even, as the class conversion does.
double roundHalfEven(double x) { return std::nearbyint(x); }

// Text written as a decimal number with an exponent or not, with `point`
// as the decimal point: what the conversion refuses only for its size.
bool looksLikeNumber(const QString& t, QChar point) {
    qsizetype i = 0;
    const qsizetype n = t.size();
    auto digits = [&] {
        const qsizetype from = i;
        while (i < n && t[i] >= QLatin1Char('0') && t[i] <= QLatin1Char('9')) ++i;
        return i - from;
    };
    if (i < n && (t[i] == QLatin1Char('+') || t[i] == QLatin1Char('-'))) ++i;
    qsizetype mantissa = digits();
    if (i < n && t[i] == point) {
        ++i;
        mantissa += digits();
    }
    if (mantissa == 0) return false;
    if (i < n && (t[i] == QLatin1Char('e') || t[i] == QLatin1Char('E'))) {
        ++i;
        if (i < n && (t[i] == QLatin1Char('+') || t[i] == QLatin1Char('-'))) ++i;
        if (digits() == 0) return false;
    }
    return i == n;
}

} // namespace

std::optional<double> ReadPathNumber(const QString& text) {
    const QString t = text.trimmed();
    if (t.isEmpty()) return std::nullopt;
    QLocale c = QLocale::c();
    c.setNumberOptions(QLocale::RejectGroupSeparator);
    QLocale user;
    user.setNumberOptions(QLocale::RejectGroupSeparator);
    for (const QLocale& locale : {c, user}) {
        bool ok = false;
        const double v = locale.toDouble(t, &ok);
        if (ok) {
            // "inf" and "nan" are words, not numbers a writer of paths gives.
            if (!std::isfinite(v)) return std::nullopt;
            return v;
        }
        // A number too large for a double comes back as infinity and one
        // too small as 0: still numbers, which the range checks then name.
        if (looksLikeNumber(t, locale.decimalPoint().isEmpty() ? QLatin1Char('.') : locale.decimalPoint().at(0)))
            return v;
    }
    return std::nullopt;
}

QString PathFromCommandTail(const QString& tail) {
    if (tail.size() >= 2 && tail.startsWith(QLatin1Char('"')) && tail.endsWith(QLatin1Char('"')))
        return tail.mid(1, tail.size() - 2);
    return tail;
}

int PathFileCodePage() {
    const int language = languageState().CodePage;
    if (language != 0 && language != SystemCodePage()) return language;
    return platform::RegionalAnsiCodePage();
}

RadioPathReadResult ReadRadioPath(QIODevice& device, const QString& fileName, const PathViewerProfile& current) {
    // A file an editor saved as UTF-16 ("Unicode") is read as the same text in
    // UTF-8: within the same bound on what is read.
    const platform::TextStart start = platform::DetectTextStart(device.peek(3));
    if (start.form == platform::TextForm::Utf16LE || start.form == platform::TextForm::Utf16BE) {
        const QByteArray wide = device.read(kMaxBytesRead);
        QByteArray utf8 = "\xEF\xBB\xBF" + platform::DecodeUtf16(wide.mid(start.markBytes),
                                                             start.form == platform::TextForm::Utf16BE)
                                              .toUtf8();
        QBuffer buffer(&utf8);
        buffer.open(QIODevice::ReadOnly);
        return ReadRadioPath(buffer, fileName, current);
    }
    RadioPathReadResult r;
    r.profile = current;
    auto fail = [&](const QString& why) {
        r.ok = false;
        r.profile = current;
        r.hasLandCover = false;
        r.error = QStringLiteral("%1: %2").arg(fileName, why);
        return r;
    };
    LineSource source(device);
    QByteArray raw;
    bool cut = false;
    auto readFailed = [&](LineSource::Status status) {
        if (status == LineSource::Status::TooMuch)
            return fail(QStringLiteral("%1 MB were read before the path ended; this is no radio path file")
                            .arg(kMaxBytesRead / (1024 * 1024)));
        return fail(QStringLiteral("the file cannot be read: %1").arg(source.errorString()));
    };

    // Each line by itself: a file of UTF-8 names stays readable when a later
    // line was typed in another code page, and so does a file an editor
    // marked as UTF-8 whose site name was typed in Latin-1 ("Montr\xE9al").
    const int codePage = PathFileCodePage();
    auto text = [&](const QByteArray& bytes) { return platform::DecodeOutsideLine(bytes, codePage); };

    // Up to the first line that begins with "start".
    for (bool first = true;; first = false) {
        const LineSource::Status status = source.next(raw, cut);
        if (status == LineSource::Status::End) return fail(QStringLiteral("no line begins with \"start\""));
        if (status != LineSource::Status::Line) return readFailed(status);
        source.countLine();
        static const QByteArray kUtf8Mark("\xEF\xBB\xBF");
        if (first && raw.startsWith(kUtf8Mark)) raw.remove(0, kUtf8Mark.size());
        if (isStartLine(raw)) break;
    }

    PathViewerProfile& p = r.profile;
    p.clearPoints();
    p.LastPathFile = fileName;
    static const char* const kHeaderNames[kHeaderLines] = {"left site name", "left antenna height",
                                                           "right site name", "right antenna height",
                                                           "frequency", "earth curvature factor"};
    for (int k = 0; k < kHeaderLines; ++k) {
        const LineSource::Status status = source.next(raw, cut, true);
        if (status == LineSource::Status::End)
            return fail(QStringLiteral("line %1: the %2 is missing")
                            .arg(ArgText(source.lineNumber() + 1), ArgText(QLatin1String(kHeaderNames[k]))));
        if (status != LineSource::Status::Line) return readFailed(status);
        source.countLine();
        const qsizetype at = source.lineNumber();
        if (k == 0 || k == 2) {
            if (cut)
                return fail(QStringLiteral("line %1: the %2 is longer than %3 bytes")
                                .arg(ArgText(at), ArgText(QLatin1String(kHeaderNames[k])), ArgText(kMaxKeptLine)));
            p.SiteName[std::size_t(k / 2)] = text(raw);
            continue;
        }
        const QString line = text(raw);
        const std::optional<double> v = cut ? std::nullopt : ReadPathNumber(line);
        if (!v)
            return fail(QStringLiteral("line %1: the %2 \"%3\" is not a number")
                            .arg(ArgText(at), QLatin1String(kHeaderNames[k]), shown(line)));
        if ((k == 1 || k == 3) && !(std::fabs(*v) <= kMaxHeight_m))
            return fail(QStringLiteral("line %1: the %2 \"%3\" is beyond %4 m")
                            .arg(ArgText(at), QLatin1String(kHeaderNames[k]), shown(line.trimmed()), heightLimitText()));
        // 0 is the export's "no frequency" (a link outside any net): the
        // path is drawn without a Fresnel zone, never with the frequency of
        // the file shown before.
        if (k == 4 && *v != 0 && !(*v >= kMinFrequency_GHz && *v <= kMaxFrequency_GHz))
            return fail(QStringLiteral("line %1: the frequency \"%2\" GHz is not within 1 MHz to 300 GHz")
                            .arg(ArgText(at), ArgText(shown(line.trimmed()))));
        if (k == 5 && !(*v >= kMinKFactor && *v <= kMaxKFactor))
            return fail(QStringLiteral("line %1: the earth curvature factor \"%4\" is not within %2 to %3")
                            .arg(ArgText(at), ArgText(kMinKFactor), ArgText(kMaxKFactor), ArgText(shown(line.trimmed()))));
        if (k == 1 || k == 3) p.AntennaHeight[std::size_t(k / 2)] = float(*v);
        if (k == 4) p.FrequencyGHz = *v == 0 ? kNoFrequency : double(float(*v));
        if (k == 5) p.KFactor = float(*v);
    }

    // Records: reading ends at the end of the file, at an empty line or after
    // the last point the viewer keeps; nothing after that is read. Any
    // record with a value no path has refuses the whole file: drawing the
    // records before it would show a shorter path, or a point the file never
    // held, as if it were the file.
    int n = 0;
    qsizetype stopLine = 0;   // the line that ended the records
    while (n < kMaxPathPoints) {
        const LineSource::Status status = source.next(raw, cut, true);
        if (status == LineSource::Status::End) {
            stopLine = source.lineNumber() + 1;
            break;
        }
        if (status != LineSource::Status::Line) return readFailed(status);
        source.countLine();
        const QString line = text(raw);
        if (!cut && line.trimmed().isEmpty()) {
            stopLine = source.lineNumber();
            break;
        }
        std::array<bool, 4> complete{};
        const std::array<QString, 4> f = recordFields(line, cut, complete);
        const auto idx = std::size_t(n + 1);
        const QString where = QStringLiteral("line %1: ").arg(source.lineNumber());
        auto notNumber = [&](const char* what, const QString& value) {
            return fail(where + QStringLiteral("the %1 \"%2\" is not a number").arg(QLatin1String(what), shown(value)));
        };
        auto beyondHeight = [&](const char* what, const QString& value) {
            return fail(where + QStringLiteral("the %1 \"%2\" is beyond %3 m")
                                    .arg(QLatin1String(what), shown(value.trimmed()), heightLimitText()));
        };
        // A field that runs past what is kept of its line is no number.
        auto number = [&](int k) { return complete[std::size_t(k)] ? ReadPathNumber(f[std::size_t(k)]) : std::nullopt; };
        const std::optional<double> d = number(0);
        if (!d) return notNumber("distance", f[0]);
        if (!(*d >= 0 && *d <= kMaxDistance_km))
            return fail(where + QStringLiteral("the distance \"%2\" is not within 0 to %1 km")
                                    .arg(ArgText(kMaxDistance_km), ArgText(shown(f[0].trimmed()))));
        // Stored in single precision, so compared as stored: two distances
        // that differ only beyond it would draw as one point.
        const float d_km = float(*d);
        if (n >= 1 && !(d_km > p.PointDistance[idx - 1]))
            return fail(where + QStringLiteral("the distance \"%2\" km does not go beyond the one before it (%1 km)")
                                    .arg(ArgText(double(p.PointDistance[idx - 1])), ArgText(shown(f[0].trimmed()))));
        p.PointDistance[idx] = d_km;
        // No ground was found there: bridged once every record is read.
        p.PointNoData[idx] = f[1] == QLatin1String("NODATA") && complete[1];
        if (!p.PointNoData[idx]) {
            const std::optional<double> e = number(1);
            if (!e) return notNumber("elevation", f[1]);
            if (!(std::fabs(*e) <= kMaxHeight_m)) return beyondHeight("elevation", f[1]);
            p.PointElevation[idx] = float(*e);
        }
        const std::optional<double> c = number(2);
        if (!c) return notNumber("land-cover class", f[2]);
        const double cls = roundHalfEven(*c);
        if (!(cls >= 0 && cls <= kMaxLandClass))
            return fail(where + QStringLiteral("the land-cover class \"%2\" is not in 0 to %1")
                                    .arg(ArgText(kMaxLandClass), ArgText(shown(f[2].trimmed()))));
        p.PointLandClass[idx] = std::uint8_t(cls);
        const std::optional<double> h = number(3);
        if (!h) return notNumber("land-cover height", f[3]);
        if (!(std::fabs(*h) <= kMaxHeight_m)) return beyondHeight("land-cover height", f[3]);
        p.PointLandHeight[idx] = float(*h);
        if (*h > 0) r.hasLandCover = true;
        ++n;
        // Text after the fourth field is not used: passed over to the line's end.
        if (cut) {
            QByteArray rest;
            bool restCut = false;
            const LineSource::Status skipped = source.next(rest, restCut);
            if (skipped == LineSource::Status::Failed || skipped == LineSource::Status::TooMuch)
                return readFailed(skipped);
        }
    }
    r.recordsRead = n;
    if (n < kMinRecords)
        return fail(QStringLiteral("line %1: %2 record%3 read, at least 2 are needed")
                        .arg(ArgText(stopLine), ArgText(n), ArgText(n == 1 ? QString() : QStringLiteral("s"))));
    // Points without data get the ground either side of them, never 0 m:
    // a canyon drawn there would be measured as the path's worst clearance.
    BridgeNoDataRuns(p, n);
    r.ok = true;
    return r;
}

RadioPathReadResult ParseRadioPath(const QByteArray& bytes, const QString& fileName,
                                   const PathViewerProfile& current) {
    QByteArray copy = bytes;
    QBuffer buffer(&copy);
    buffer.open(QIODevice::ReadOnly);
    return ReadRadioPath(buffer, fileName, current);
}

RadioPathReadResult ReadRadioPathFile(const QString& path, const PathViewerProfile& current) {
    QFile file;
    if (const QString refused = platform::OpenForReading(path, file); !refused.isEmpty()) {
        RadioPathReadResult r;
        r.profile = current;
        r.error = QStringLiteral("%1: %2").arg(path, refused);
        return r;
    }
    return ReadRadioPath(file, path, current);
}

} // namespace pathviewer
