#include "pictures/PictureProperties.h"

#include "core/ArgText.h"
#include "core/NumberText.h"
#include "pictures/PictureCalibration.h"

#include <algorithm>
#include <cmath>

namespace pictures {

std::array<std::int16_t, 11> RainbowThresholds(float minx_m, float maxx_m) {
    std::array<std::int16_t, 11> t{};
    for (int i = 0; i < 11; ++i) {
        const float v = minx_m + (maxx_m - minx_m) * float(i) / 10.0f;
        const float clamped = std::clamp(std::isfinite(v) ? v : 0.0f, -32768.0f, 32767.0f);
        t[std::size_t(i)] = static_cast<std::int16_t>(std::nearbyint(clamped));
    }
    return t;
}

QString StatisticsText(const PictureStatistics& s) {
    const QString crlf = QStringLiteral("\r\n");
    const QString m = QStringLiteral("0.0 m");
    return QStringLiteral("Elevation data source: ") + s.source + crlf + QStringLiteral("Map statistics: Minimum ") +
           FormatSigned(s.hmin, m) + QStringLiteral(" - Maximum ") + FormatSigned(s.hmax, m) +
           QStringLiteral(" - Average ") + FormatSigned(s.hmoy, m) + crlf +
           (s.fits ? QStringLiteral("Fits") : QStringLiteral("Does not fit")) +
           QStringLiteral(" elevation data in memory") + crlf +
           QStringLiteral("Width=%1 Pixels  Height=%2 Pixels").arg(ArgText(s.width_px), ArgText(s.height_px)) + crlf +
           QStringLiteral("Path: ") + s.path;
}

double BoxValue(const QString& text, double low, double high, bool* outside) {
    double v = 0;
    if (!ReadNumberText(text, v)) v = 0;
    if (outside) *outside = v < low || v > high;
    return std::clamp(v, low, high);
}

} // namespace pictures
