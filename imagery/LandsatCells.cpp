/*
 * Works out how Landsat imagery is cut into cells: the level, the pixel width, the request address
 * and the file a cell is stored under. The functions share no state; the level chosen by
 * LandsatLevelFor supplies the letter and cell size that LandsatCellFile needs.
 */
#include "imagery/LandsatCells.h"

#include "core/NumberText.h"

#include <QDir>

#include <algorithm>
#include <cmath>

namespace imagery {

// Bounds are inclusive and tested from the largest down: 0.1 is below 1/4 but not below 1/16, so
// it gets level B.
LandsatLevel LandsatLevelFor(double s) {
    if (s >= 1.0 / 4) return {QLatin1Char('A'), 0.0625};
    if (s >= 1.0 / 16) return {QLatin1Char('B'), 0.25};
    if (s >= 1.0 / 64) return {QLatin1Char('C'), 1.0};
    return {QLatin1Char('D'), 4.0};
}

QString LandsatBoxText(double west, double south, double east, double north) {
    QString text;
    for (const double v : {west, south, east, north}) {
        QString number = FormatSigned(v, QStringLiteral("0.00000"));
        FixDecimalPoint(number);
        // Dots and commas are percent-encoded here, so the text goes into the request as it is.
        number.replace(QLatin1Char('.'), QLatin1String("%2E"));
        if (!text.isEmpty()) text += QLatin1String("%2C");
        text += number;
    }
    return text;
}

QString LandsatRequest(const QString& host, int width_px, int height_px, double west, double south, double east,
                       double north) {
    return QLatin1String("http://") + host + QLatin1String("/wms.cgi?request=GetMap&width=") +
           QString::number(width_px) + QLatin1String("&height=") + QString::number(height_px) +
           QLatin1String("&layers=modis%2Cglobal_mosaic&styles=&srs=EPSG%3A4326&format=image/jpeg&bbox=") +
           LandsatBoxText(west, south, east, north);
}

// Cells narrow with the cosine of latitude, to half the height at 60 degrees, but never below 8
// pixels.
int LandsatCellWidth(double south_deg) {
    constexpr double kDeg = 3.14159265358979 / 180;
    return int(std::nearbyint(std::max(8.0, kLandsatCellHeight_px * std::cos(south_deg * kDeg))));
}

double LandsatWrappedLongitude(double lon_deg) { return lon_deg < -180 ? lon_deg + 360 : lon_deg; }

QString LandsatCellFile(const QString& folder, double south_deg, double west_deg, const LandsatLevel& level) {
    const double lat = south_deg;
    const double lon = LandsatWrappedLongitude(west_deg);
    // Floor keeps the fractions at zero or above on both hemispheres. South 45.25, west -0.5 at
    // level B gives N45, W001 and the digits 0.5/0.25 = 2 and 0.25/0.25 = 1, so
    // N45/W001/N45W001B21.jpg.
    const double latInt = std::floor(lat), lonInt = std::floor(lon);
    const QString ns = QLatin1Char(lat >= 0 ? 'N' : 'S') + QStringLiteral("%1").arg(int(std::fabs(latInt)), 2, 10, QLatin1Char('0'));
    const QString ew = QLatin1Char(lon >= 0 ? 'E' : 'W') + QStringLiteral("%1").arg(int(std::fabs(lonInt)), 3, 10, QLatin1Char('0'));
    const auto hex = [&](double fraction) {
        return QString::number(int(std::nearbyint(fraction / level.size_deg)), 16).toUpper();
    };
    const QString name = ns + ew + level.letter + hex(lon - lonInt) + hex(lat - latInt) + QLatin1String(".jpg");
    return QDir(folder).filePath(ns + QLatin1Char('/') + ew + QLatin1Char('/') + name);
}

} // namespace imagery
