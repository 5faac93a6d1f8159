#include "coverage/RouteFile.h"

#include "core/DelimitedText.h"
#include "core/Settings.h"
#include "platform/OpenForReading.h"
#include "platform/OutsideText.h"

#include <QElapsedTimer>

#include <cmath>
#include <limits>

namespace coverage {

namespace {

// Fields kept per line; more are dropped.
constexpr int kFieldCount = 10;
// Header lines of a track-point file after its first line.
constexpr int kTrackHeaderLines = 5;
// A header line names the altitude unit when its first field is longer than
// this and ends in "feet".
constexpr int kFeetFieldMinimumLength = 7;
// Bytes looked at for a NUL, which no text route holds.
constexpr qint64 kBinaryProbeBytes = 65536;

// The reader's "Val": the leading number of the text, 0 without one.
double Val(const QString& text) { return LeadingNumber(text); }

std::int32_t CountFromHeader(const QString& field) {
    const double v = std::nearbyint(Val(field));   // halves to even
    if (!(v == v)) return 0;
    if (v > double(std::numeric_limits<std::int32_t>::max())) return std::numeric_limits<std::int32_t>::max();
    if (v < double(std::numeric_limits<std::int32_t>::min())) return std::numeric_limits<std::int32_t>::min();
    return std::int32_t(v);
}

} // namespace

bool IsRoutePosition(const RouteRecord& r) {
    if (!std::isfinite(r.latitude_deg) || !std::isfinite(r.longitude_deg) || !std::isfinite(r.elevation_m))
        return false;
    if (std::fabs(r.latitude_deg) > 90 || std::fabs(r.longitude_deg) > 360) return false;
    return !(r.latitude_deg == 0 && r.longitude_deg == 0);
}

RouteFileKind NmeaSentenceKind(const QString& firstField) {
    const QString name = firstField.left(6).toUpper();
    // "GN" is the talker of receivers that combine several satellite
    // systems; their sentences carry the same fields.
    if (name == QLatin1String("$GPRMC") || name == QLatin1String("$GNRMC")) return RouteFileKind::NmeaRmc;
    if (name == QLatin1String("$GPGGA") || name == QLatin1String("$GNGGA")) return RouteFileKind::NmeaGga;
    return RouteFileKind::Text;
}

bool NmeaDegrees(const QString& field, const QString& hemisphere, int degreeDigits, QChar positive, double& degrees) {
    // A receiver without a fix logs the sentence with empty position fields.
    if (field.size() < degreeDigits) return false;
    degrees = Val(field.left(degreeDigits)) + Val(field.mid(degreeDigits)) / 60.0;
    if (hemisphere.toUpper() != QString(positive)) degrees = -degrees;
    return true;
}

bool RouteFileReader::fail(const QString& reason) {
    m_error = QStringLiteral("%1: %2").arg(m_path, reason);
    m_file.close();
    return false;
}

bool RouteFileReader::open(const QString& path, const std::function<bool()>& keepGoing) {
    m_path = path;
    m_error.clear();
    m_kind = RouteFileKind::Text;
    m_feetFactor = 1;
    m_count = 0;
    m_stopped = false;
    m_fields = QStringList(kFieldCount);
    m_file.close();
    m_file.setFileName(path);
    if (path.isEmpty()) return fail(QStringLiteral("no route file was given"));
    if (!m_file.exists()) return fail(QStringLiteral("the file does not exist"));
    if (const QString refused = platform::OpenForReading(path, m_file); !refused.isEmpty()) return fail(refused);
    if (m_file.size() == 0 && !m_file.isSequential()) return fail(QStringLiteral("the file is empty"));
    // A file an editor saved as "Unicode" (UTF-16 after its mark) is text
    // full of zero bytes: the line reader reads it, the binary probe is for
    // the rest.
    const platform::TextForm form = platform::DetectTextStart(m_file.peek(3)).form;
    const bool wide = form == platform::TextForm::Utf16LE || form == platform::TextForm::Utf16BE;
    if (!wide && m_file.peek(kBinaryProbeBytes).contains('\0')) return fail(QStringLiteral("not a text file"));

    ReadDelimitedLine(m_file, m_fields, kDelimComma);
    if (m_fields[0].left(3).toUpper() == QLatin1String("OZI")) {
        m_kind = RouteFileKind::TrackPoints;
        for (int line = 0; line < kTrackHeaderLines; ++line) {
            ReadDelimitedLine(m_file, m_fields, kDelimComma);
            const QString first = m_fields[0];
            if (first.size() >= kFeetFieldMinimumLength && first.trimmed().toLower().endsWith(QLatin1String("feet")))
                m_feetFactor = kFeetToMetres;
        }
        // The sixth line's first field (empty when the file is shorter).
        m_count = CountFromHeader(m_fields[0]);
        if (m_count == 0) m_count = kRouteCountNotGiven;
        return true;
    }

    // Count the record lines from the first one, up to a blank line.
    QElapsedTimer sinceYield;
    sinceYield.start();
    bool decided = false;
    while (!m_fields[0].isEmpty()) {
        if (m_count < std::numeric_limits<std::int32_t>::max()) ++m_count;
        if (!decided) {
            const RouteFileKind k = NmeaSentenceKind(m_fields[0]);
            if (k != RouteFileKind::Text) {
                m_kind = k;
                decided = true;
            }
        }
        if (keepGoing && sinceYield.elapsed() > 1000) {
            if (!keepGoing()) {
                m_stopped = true;
                m_file.close();
                return false;
            }
            sinceYield.restart();
        }
        if (!TextLinesLeft(m_file)) break;
        ReadDelimitedLine(m_file, m_fields, kDelimComma);
    }
    if (!m_file.seek(0)) return fail(m_file.errorString());
    return true;
}

bool RouteFileReader::next(RouteRecord& record) {
    if (!m_file.isOpen()) return false;
    // TAB for text, "," for the others.
    const int mode = m_kind == RouteFileKind::Text ? kDelimTab : kDelimComma;
    ReadDelimitedLine(m_file, m_fields, mode);
    const QStringList& f = m_fields;
    if (f[0].isEmpty()) return false;

    switch (m_kind) {
    case RouteFileKind::TrackPoints:
        record.latitude_deg = float(Val(f[0]));
        record.longitude_deg = float(Val(f[1]));
        record.elevation_m = float(Val(f[3])) * m_feetFactor;
        if (Val(f[2]) > 0) record.segmentStart = true;
        break;
    case RouteFileKind::NmeaRmc:
    case RouteFileKind::NmeaGga: {
        if (NmeaSentenceKind(f[0]) != m_kind) break;   // other sentences keep the position
        // RMC: time, status, latitude, N/S, longitude, E/W; GGA: time,
        // latitude, N/S, longitude, E/W.
        const int latField = m_kind == RouteFileKind::NmeaRmc ? 3 : 2;
        double lat = 0, lon = 0;
        // A sentence without a fix is passed over and the position kept.
        if (!NmeaDegrees(f[latField], f[latField + 1], 2, QLatin1Char('N'), lat)) break;
        if (!NmeaDegrees(f[latField + 2], f[latField + 3], 3, QLatin1Char('E'), lon)) break;
        record.latitude_deg = float(lat);
        record.longitude_deg = float(lon);
        break;
    }
    case RouteFileKind::Text:
        record.latitude_deg = float(Val(f[0]));
        record.longitude_deg = float(Val(f[1]));
        record.elevation_m = float(Val(f[2]));
        break;
    }
    return true;
}

} // namespace coverage
