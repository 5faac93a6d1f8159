/*
 * Builds the route's tab-separated report in memory and hands it to a pending file in one piece at
 * the end. The caller runs begin, writeHeader, then writeRecord in route order, and last finish.
 * Order matters because the writer carries the odometer, the previous record and its link from one
 * line to the next. The link figures come from a callback, so this code formats them without
 * knowing how they are computed.
 */
#include "coverage/RouteDataFile.h"

#include "core/Language.h"
#include "core/NumberText.h"
#include "platform/Cp1252.h"

#include <QFile>
#include <QLocale>

#include <charconv>
#include <cmath>

namespace coverage {

namespace {

constexpr double kDegToRad = 0.017453292519943278;
constexpr double kEarthRadius_km = 6367.0;
constexpr double kMetresToKm = 0.001;
constexpr char kLineEnd[] = "\r\n";
// The link's columns of a line: distance, azimuth, level, dBm, U, F.
constexpr int kLinkFields = 6;
// What they read where the mobile unit stood on no ground.
const QString kNoGroundField = QStringLiteral("NODATA");

QString Tabbed(const QStringList& fields) { return fields.join(QLatin1Char('\t')); }

} // namespace

// Treats the step as flat, with longitude shrunk by the cosine of the mean latitude, and adds the
// climb as a third side. From 60, 10 to 60, 10.01 with a 100 m rise, east is about 0.556 km and up
// is 0.1 km, giving about 0.565 km.
double RouteOdometerStep_km(double lat1_deg, double lon1_deg, double elev1_m, double lat2_deg, double lon2_deg,
                            double elev2_m) {
    const double phi_rad = (lat1_deg + lat2_deg) / 2 * kDegToRad;
    const double north_km = (lat2_deg - lat1_deg) * kDegToRad * kEarthRadius_km;
    const double east_km = (lon2_deg - lon1_deg) * std::cos(phi_rad) * kDegToRad * kEarthRadius_km;
    const double up_km = (elev2_m - elev1_m) * kMetresToKm;
    return std::sqrt(north_km * north_km + east_km * east_km + up_km * up_km);
}

QString ShortestDecimalText(float value) {
    // The float's own shortest form (45.1 stays 45.1, not the double's
    // 45.09999847).
    char buffer[64];
    const auto end = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed).ptr;
    QString text = QString::fromLatin1(buffer, end - buffer);
    // std::to_chars writes a point whatever the locale, so the user's decimal sign is put in
    // afterwards.
    return text.replace(QLatin1Char('.'), QLocale().decimalPoint());
}

// Clears everything a previous run left, so one writer can serve several files in turn.
bool RouteDataWriter::begin(const QString& path, QString* error) {
    m_path = path;
    m_text.clear();
    m_count = 0;
    m_havePrevious = false;
    m_odometer_km = 0;
    m_link = RouteDataLink{};
    m_pending = std::make_unique<platform::PendingFile>(path);
    if (m_pending->tempPath().isEmpty()) {
        if (error) *error = m_pending->error().isEmpty() ? QStringLiteral("%1: cannot be written").arg(path)
                                                         : m_pending->error();
        // Without a pending file, a later finish does nothing and reports success.
        m_pending.reset();
        return false;
    }
    return true;
}

void RouteDataWriter::line(const QString& text) { m_text += text + QLatin1String(kLineEnd); }

void RouteDataWriter::writeHeader(const QString& routeFile, const QString& centreName, float centreLat_deg,
                                  float centreLon_deg, const QString& mobileName, const QString& netName) {
    line(QStringLiteral("Route file"));
    line(routeFile);
    line(QStringLiteral("Centre unit"));
    line(Tabbed({centreName, ShortestDecimalText(centreLat_deg), ShortestDecimalText(centreLon_deg)}));
    line(QStringLiteral("Mobile unit"));
    line(mobileName);
    line(QStringLiteral("Network"));
    line(netName);
    // These ten titles follow the field order in writeRecord: four for the position and odometer,
    // then the link's columns.
    line(Tabbed({QStringLiteral("Latitude"), QStringLiteral("Longitude"), QStringLiteral("Elevation(m)"),
                 QStringLiteral("Odometer(km)"), QStringLiteral("Distance(km)"),
                 QStringLiteral("Azimuth(") + DegreeSign() + QLatin1Char(')'), QStringLiteral("Relative Signal(dB)"),
                 QStringLiteral("dBm"), QStringLiteral("U(dB)"), QStringLiteral("F(dB)")}));
}

// Returns false for a record that is no route position, leaving the count, odometer and previous
// record untouched.
bool RouteDataWriter::writeRecord(const RouteRecord& r, const std::function<RouteDataLink()>& computeLink) {
    if (!IsRoutePosition(r)) return false;
    ++m_count;
    const bool same = m_havePrevious && r.latitude_deg == m_previous.latitude_deg &&
                      r.longitude_deg == m_previous.longitude_deg && r.elevation_m == m_previous.elevation_m;
    // A repeat of the previous record still gets a counted line, but reuses the stored link and
    // odometer and spares another link computation. The first record has no predecessor, so its
    // odometer stays 0.
    if (!same) {
        m_link = computeLink ? computeLink() : RouteDataLink{};
        if (m_havePrevious)
            m_odometer_km += RouteOdometerStep_km(m_previous.latitude_deg, m_previous.longitude_deg,
                                                  m_previous.elevation_m, r.latitude_deg, r.longitude_deg,
                                                  r.elevation_m);
    }
    QStringList fields{FormatSigned(r.latitude_deg, QStringLiteral("00.00000")),
                       FormatSigned(r.longitude_deg, QStringLiteral("000.00000")),
                       FormatSigned(r.elevation_m, QStringLiteral("0000.0")),
                       FormatSigned(m_odometer_km, QStringLiteral("000.000"))};
    if (m_link.noGround) {
        for (int k = 0; k < kLinkFields; ++k) fields << kNoGroundField;
    } else {
        // The dBm column is the relative level plus the receiver threshold: 12.5 dB over a
        // threshold of -100 dBm reads -87.5.
        fields << FormatSigned(m_link.distance_km, QStringLiteral("000.000"))
               << FormatSigned(m_link.azimuth_deg, QStringLiteral("000.0"))
               << FormatSigned(m_link.relativeLevel_dB, QStringLiteral("0.0"))
               << FormatSigned(m_link.relativeLevel_dB + m_link.threshold_dBm, QStringLiteral("0.0"))
               << FormatSigned(m_link.cityLoss_dB, QStringLiteral("0.0"))
               << FormatSigned(m_link.forestLoss_dB, QStringLiteral("0.0"));
    }
    line(Tabbed(fields));
    m_previous = r;
    m_havePrevious = true;
    return true;
}

bool RouteDataWriter::finish(QString* error) {
    if (!m_pending) return true;
    // The count includes repeated positions, so it matches the record lines above it.
    line(QStringLiteral("Number of records\t%1").arg(m_count));
    const QByteArray bytes = platform::toCp1252(m_text);
    QString reason;
    bool ok = m_pending->write(bytes, &reason);
    // Commit is tried only after a successful write, and is given the encoded byte count.
    if (ok) ok = m_pending->commit(bytes.size(), &reason);
    // Dropped on success and failure alike, so a second finish cannot write again.
    m_pending.reset();
    if (!ok && error) *error = reason;
    return ok;
}

} // namespace coverage
