#include "link/LinkViewFrames.h"

#include <QRegularExpression>

#include <algorithm>

namespace radiolink {

namespace {

// The views leave 5 % of the width free on each side of the path.
constexpr double kSideMargin = 0.05;
// The Details view frames at least this many points.
constexpr int kDetailsMinimumPoints = 100;
// Below the threshold line the Range view shows a quarter of G0.
constexpr double kRangeBelowFraction = 0.25;
// Space above and below a frame fitted to its levels, as part of the span.
constexpr double kFittedMargin = 0.1;
constexpr double kFittedMinimumMargin_dB = 1;

ViewFrame pointFrame(double points) {
    ViewFrame f;
    f.left = -kSideMargin * points;
    f.width = (1 + 2 * kSideMargin) * points;
    return f;
}

} // namespace

ViewFrame DetailsFrame(int intervals) {
    return pointFrame(std::max(intervals, kDetailsMinimumPoints));
}

namespace {

// The longest start of `row` that fits, ending before a blank when one lets
// it; at least one character that is not a blank, so that wrapping always
// moves on.
int fittingLength(const QString& row, int width_px, const std::function<double(const QString&)>& textWidth_px) {
    int fits = 1;
    while (fits < row.size() && row[fits - 1] == QLatin1Char(' ')) ++fits;
    while (fits < row.size() && textWidth_px(row.left(fits + 1)) <= width_px) ++fits;
    if (fits >= row.size()) return fits;
    const int blank = row.lastIndexOf(QLatin1Char(' '), fits);
    return blank > 0 ? blank : fits;
}

} // namespace

QStringList DetailRows(const std::array<QString, 4>& texts, int width_px,
                       const std::function<double(const QString&)>& textWidth_px) {
    static const QRegularExpression kLineBreak(QStringLiteral("\r\n|\r|\n"));
    QStringList rows;
    for (const QString& text : texts)
        for (QString row : text.split(kLineBreak)) {
            while (textWidth_px(row) > width_px && row.size() > 1) {
                const int length = fittingLength(row, width_px, textWidth_px);
                rows.append(row.left(length));
                // The continuation keeps the indent of the detail lines.
                row = QLatin1Char(' ') + row.mid(length).trimmed();
            }
            rows.append(row);
        }
    return rows;
}

RangePlot ComputeRangePlot(const RangeInput& in) {
    RangePlot plot;
    const int n = int(in.level_dB.size()) - 1;
    const double g0 = in.systemGain_dB, yellow = in.yellow_dB, green = in.green_dB;
    plot.frame = pointFrame(n);
    if (g0 > 0) {
        plot.frame.top = g0;
        plot.frame.bottom = -kRangeBelowFraction * g0;
    } else {
        double high = std::max({0.0, yellow, green, g0});
        double low = std::min({0.0, yellow, green, g0});
        for (int j = 1; j <= n; ++j) {
            high = std::max(high, in.level_dB[std::size_t(j)]);
            low = std::min(low, in.level_dB[std::size_t(j)]);
        }
        const double margin = std::max(kFittedMinimumMargin_dB, kFittedMargin * (high - low));
        plot.frame.top = high + margin;
        plot.frame.bottom = low - margin;
    }

    plot.firstDrop = n;
    bool dropped = false;
    double penX = 0, penY = g0;
    auto to = [&](double x, double y, QRgb colour) {
        plot.segments.push_back({penX, penY, x, y, colour});
        penX = x;
        penY = y;
    };
    double previous = kRangeStartLevel_dB;
    for (int j = 1; j <= n; ++j) {
        const double level = in.level_dB[std::size_t(j)];
        const QRgb colour = level >= green ? kRangeGreen : level >= yellow ? kRangeYellow : kRangeRed;
        const double half = j - 0.5;
        if (previous >= green && level < green) to(half, green, kRangeGreen);
        if (previous >= yellow && level < yellow) {
            to(half, yellow, kRangeYellow);
            if (!dropped) plot.firstDrop = j;
            dropped = true;
        }
        if (previous < yellow && level >= yellow) to(half, yellow, kRangeRed);
        if (previous < green && level >= green) to(half, green, kRangeYellow);
        to(j, level, colour);
        previous = level;
    }
    return plot;
}

} // namespace radiolink
