#include "views/HaatReport.h"

#include "coordinates/CoordinateText.h"
#include "core/CodePage.h"
#include "core/Language.h"
#include "core/NumberText.h"
#include "link/LinkWindowText.h"
#include "platform/ProgramFolder.h"
#include "platform/OutsideText.h"
#include "platform/SafeFileWrite.h"
#include "terrain/MapGridLookup.h"
#include "terrain/MapState.h"
#include "terrain/PointElevation.h"

#include <QLocale>

#include <cmath>

namespace views {

namespace {

constexpr double kDegToRad = M_PI / 180.0;
constexpr float kLastAzimuth_deg = 359.9f;
constexpr double kPoleLatitude_deg = 90.0;

QString rule() { return QString(60, QLatin1Char('-')); }

// The general text of a value in the user's decimal separator.
QString numberText(float x) { return radiolink::ShortNumberText(x); }
QString numberText(double x) { return radiolink::ShortNumberText(x); }

} // namespace

QString HaatReportText(const HaatParameters& p, const HaatElevation& elevationAt, const QDateTime& generated) {
    const QString crlf = QStringLiteral("\r\n"), tab = QStringLiteral("\t"), unknown = QStringLiteral("?");
    const float antennaElevation_m = p.ground_m + p.antennaHeight_m;
    // A step that would never move on is taken as one degree.
    const float aztStep = p.aztStep_deg > 0 && std::isfinite(p.aztStep_deg) ? p.aztStep_deg : 1.0f;
    const QLocale locale;

    QString t;
    const auto line = [&t, &crlf](const QString& s) { t += s + crlf; };
    line(QStringLiteral("Height Above Average Terrain"));
    line(QStringLiteral("Report generated at ") + locale.toString(generated.time(), QLocale::ShortFormat) +
         QStringLiteral(", ") + locale.toString(generated.date(), QLocale::ShortFormat));
    line(rule());
    line(QStringLiteral("Antenna geographic coordinates"));
    line(FormatLatDms(p.latitude_deg) + QStringLiteral(",") + FormatLonDms(p.longitude_deg));
    line(FormatGridRef(p.longitude_deg, p.latitude_deg));
    line(QStringLiteral("Ground elevation: ") + numberText(p.ground_m) + QStringLiteral("m"));
    line(rule());
    line(QStringLiteral("Antenna height above ground: ") + numberText(p.antennaHeight_m) + QStringLiteral("m"));
    line(rule());
    line(QStringLiteral("Azt(") + DegreeSign() + QStringLiteral(")") + tab + QStringLiteral("D(km)") + tab +
         QStringLiteral("Ground elevation(m)"));

    double overallSum = 0;
    int overallCount = 0;
    const double cosCentre = std::cos(double(p.latitude_deg) * kDegToRad);
    for (float a = 0; a <= kLastAzimuth_deg; a += aztStep) {
        const QString azt = FormatSigned(a, QStringLiteral("000"));
        double radialSum = 0;
        int radialCount = 0;
        for (int k = 0; k < p.points; ++k) {
            const float d_km = float(k) * p.distanceStep_km + p.start_km;
            const double lat = p.latitude_deg + d_km / kHaatKmPerDegree * std::cos(a * kDegToRad);
            const double lon = p.longitude_deg + d_km / kHaatKmPerDegree / cosCentre * std::sin(a * kDegToRad);
            std::optional<float> e;
            if (std::fabs(lat) <= kPoleLatitude_deg && std::isfinite(lon)) e = elevationAt(lat, lon);
            if (e) {
                radialSum += *e;
                overallSum += *e;
                ++radialCount;
                ++overallCount;
            }
            line(azt + tab + FormatNumber(d_km, QStringLiteral("00.00")) + tab +
                 (e ? FormatSigned(*e, QStringLiteral("0000.0")) : unknown));
        }
        if (radialCount > 0) {
            const double average = radiolink::RoundHalfEven(radialSum / radialCount, 2);
            line(azt + tab + QStringLiteral("Average") + tab + numberText(average) + QStringLiteral("m"));
            line(azt + tab + QStringLiteral("HAAT") + tab + numberText(double(antennaElevation_m) - average) +
                 QStringLiteral("m"));
        } else {
            line(azt + tab + QStringLiteral("Average") + tab + unknown);
            line(azt + tab + QStringLiteral("HAAT") + tab + unknown);
        }
    }

    line(rule());
    line(QStringLiteral("Antenna elevation above sea level       : ") + numberText(antennaElevation_m) +
         QStringLiteral("m"));
    std::optional<double> overall;
    if (overallCount >= kHaatMinimumPoints) overall = radiolink::RoundHalfEven(overallSum / overallCount, 2);
    line(QStringLiteral("Average ground elevation above sea level: ") +
         (overall ? numberText(*overall) + QStringLiteral("m") : unknown));
    line(rule());
    line(QStringLiteral("HAAT: ") +
         (overall ? numberText(double(antennaElevation_m) - *overall) + QStringLiteral("m") : unknown));
    return t;
}

std::optional<float> HaatGroundElevation(double lat_deg, double lon_deg) {
    return GroundElevationAt(float(lon_deg), float(lat_deg));
}

QString HaatReportPath() { return platform::ProgramFile(QStringLiteral("Haat.txt")); }

std::optional<QString> WriteHaatReport(const HaatParameters& p, const QDateTime& generated) {
    const QString text = HaatReportText(p, HaatGroundElevation, generated);
    QString error;
    if (!platform::WriteFileSafely(HaatReportPath(), platform::TextFileForPeople(text), &error)) return error;
    return std::nullopt;
}

} // namespace views
