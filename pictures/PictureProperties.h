#pragma once
// The values of the picture properties dialog apart from the dialog: the
// rainbow thresholds of a relative elevation scale, the statistics text and
// how a numeric box is read.
#include <QString>

#include <array>
#include <cstdint>

namespace pictures {

// Thresholds 0..10 spread evenly over minx..maxx, computed in single
// precision and rounded to whole metres (halves to even).
std::array<std::int16_t, 11> RainbowThresholds(float minx_m, float maxx_m);

struct PictureStatistics {
    QString source;
    float hmin = 0, hmax = 0, hmoy = 0;
    bool fits = false;
    int width_px = 0, height_px = 0;
    QString path;   // folder of the picture file
};
// Five lines separated by CR LF: source, statistics, fit, size, path.
QString StatisticsText(const PictureStatistics& s);

// A numeric box's value: its text as a number in the user's format, 0 when it
// is no finite number, clamped to low..high; `outside` tells whether the text
// lay outside the range (the box turns red).
double BoxValue(const QString& text, double low, double high, bool* outside = nullptr);

} // namespace pictures
