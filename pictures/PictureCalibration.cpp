#include "pictures/PictureCalibration.h"

#include "core/NumberText.h"

#include <algorithm>
#include <cmath>

namespace pictures {

namespace {
constexpr double kPi = 3.14159265358979;
constexpr double kDegToRad = kPi / 180;
// Tolerance of the north-up test: 1/200 of the latitude extent, at least
// this many degrees.
constexpr double kMinRectangleTolerance_deg = 0.00002;
} // namespace

CalibrationOpening OpenCalibration(const PictureCorners& c) {
    CalibrationOpening open;
    double lonSum = 0, latSum = 0;
    for (int i = 0; i < 4; ++i) {
        lonSum += c.lon[i];
        latSum += c.lat[i];
    }
    open.centreLon = lonSum / 4;
    open.centreLat = latSum / 4;
    const auto [lo, hi] = std::minmax_element(c.lat.begin(), c.lat.end());
    const double t = std::max(kMinRectangleTolerance_deg, (double(*hi) - *lo) / 200);
    open.rectangle = std::abs(double(c.lat[1]) - c.lat[0]) <= t && std::abs(double(c.lat[3]) - c.lat[2]) <= t &&
                     std::abs(double(c.lon[3]) - c.lon[0]) <= t && std::abs(double(c.lon[2]) - c.lon[1]) <= t;
    if (open.rectangle) open.size_km = (double(c.lat[0]) - c.lat[3]) * kDegToRad * kCalibrationEarthRadius_km;
    return open;
}

CentreSizeResult CentreSizeCorners(double lon_deg, double lat_deg, double size_km, int width_px, int height_px) {
    CentreSizeResult result;
    const float lon = float(std::clamp(std::isfinite(lon_deg) ? lon_deg : 0.0, -180.0, 180.0));
    const float lat = float(std::clamp(std::isfinite(lat_deg) ? lat_deg : 0.0, -90.0, 90.0));
    // A size that is no number is as good as none.
    const double s = std::isfinite(size_km) || size_km > 0 ? std::min(kMaxCalibrationSize_km, size_km) : 0.0;
    const double dLat = s / kCalibrationEarthRadius_km / kDegToRad;
    if (!(dLat >= kMinCalibrationExtent_deg)) {
        result.refusal = CentreSizeRefusal::TooSmall;
        return result;
    }
    if (width_px < 2 || height_px < 2) {
        result.refusal = CentreSizeRefusal::OnePixel;
        return result;
    }
    const double cosLat = std::cos(lat * kDegToRad);
    const double dLon = (width_px - 1) * (dLat / (height_px - 1)) / std::max(cosLat, 1e-9);
    PictureCorners& c = result.corners;
    c.lat[0] = c.lat[1] = float(lat + dLat / 2);
    c.lat[2] = c.lat[3] = float(lat - dLat / 2);
    c.lon[0] = c.lon[3] = float(lon - dLon / 2);
    c.lon[1] = c.lon[2] = float(lon + dLon / 2);
    return result;
}

QString CalibrationFileNameFor(const QString& pictureFile) {
    const qsizetype n = pictureFile.size();
    if (n >= 4 && pictureFile.at(n - 4) == QLatin1Char('.')) return pictureFile.left(n - 3) + QStringLiteral("dat");
    if (n >= 4) return pictureFile.left(n - 4) + QStringLiteral("dat");
    return pictureFile + QStringLiteral(".dat");
}

} // namespace pictures

#include <QLocale>
#include <limits>

namespace pictures {

bool ReadNumberText(const QString& text, double& value) {
    QString t = text;
    t.remove(QLatin1Char(' ')).remove(QLatin1Char('\t'));
    if (t.isEmpty()) return false;
    // Group separators are refused: "10,500" is ten and a half in half the
    // world, never ten thousand five hundred here.
    QLocale user;
    user.setNumberOptions(QLocale::RejectGroupSeparator);
    QLocale c = QLocale::c();
    c.setNumberOptions(QLocale::RejectGroupSeparator);
    bool ok = false;
    double v = user.toDouble(t, &ok);
    if (!ok) v = c.toDouble(QString(t).replace(QLatin1Char(','), QLatin1Char('.')), &ok);
    // The language's own signs and mark, as the program's boxes show them
    // under Arabic or Persian ("\u061C-73\u066B5"), which its locale does not read.
    if (!ok) {
        const std::optional<double> own = ParseUserNumber(t);
        ok = own.has_value();
        v = own.value_or(0);
    }
    // The values end up in single precision: beyond its range they are no number.
    if (!ok || !std::isfinite(v) || std::abs(v) > double(std::numeric_limits<float>::max())) return false;
    value = v;
    return true;
}

} // namespace pictures
