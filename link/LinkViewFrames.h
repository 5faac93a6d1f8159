#pragma once
// The numbers behind the Details and Range views of the radio link window:
// the frame each view gives its picture, and the margin curve of the Range
// view as coloured segments, so that both can be checked without a window.
//
// A frame maps view units onto the picture: x from `left` to left + width,
// y from `top` (first row) to `bottom` (last row).
#include <QRgb>
#include <QStringList>

#include <array>
#include <functional>
#include <vector>

namespace radiolink {

struct ViewFrame {
    double left = 0, width = 1;
    double top = 1, bottom = 0;
    // Pixel column and row of a view point in a picture of the given size.
    double xPixel(double x, int width_px) const { return (x - left) / width * width_px; }
    double yPixel(double y, int height_px) const { return (top - y) / (top - bottom) * height_px; }
};

// The Details view: framed as the Range view for max(n, 100) points, so that
// a short profile's text is not printed with a scale of a few points.
ViewFrame DetailsFrame(int intervals);

// The rows the Details view prints, top to bottom: each of the detail texts
// broken at its own line breaks (CR LF, CR or LF), a text without one giving
// one row. A row wider than width_px (as textWidth_px measures it) is wrapped
// at its last blank that fits, the rest continuing on the next row after a
// blank; a word that alone is wider is cut where it reaches the edge. So
// every row stands inside the picture.
QStringList DetailRows(const std::array<QString, 4>& texts, int width_px,
                       const std::function<double(const QString&)>& textWidth_px);

// Colours of the Range view.
inline constexpr QRgb kRangeBandColour = qRgb(128, 128, 128);
inline constexpr QRgb kRangeGreen = qRgb(0, 255, 0);
inline constexpr QRgb kRangeYellow = qRgb(255, 255, 0);
inline constexpr QRgb kRangeRed = qRgb(255, 0, 0);

// The level the pen starts from before point 1, dB above the threshold.
inline constexpr double kRangeStartLevel_dB = 50;

struct RangeSegment {
    double x1 = 0, y1 = 0, x2 = 0, y2 = 0;   // profile points, dB of margin
    QRgb colour = 0;
};

struct RangeInput {
    double systemGain_dB = 0;            // G0: budget without antenna patterns
    double yellow_dB = 0;                // Y, the yellow threshold
    double green_dB = 0;                 // G, the green threshold
    std::vector<double> level_dB;        // index j = 1..n; index 0 unused
};

struct RangePlot {
    ViewFrame frame;
    std::vector<RangeSegment> segments;  // in drawing order
    int firstDrop = 0;                   // first point below Y, n when none
};

// The Range view of n = level_dB.size() - 1 points (n >= 1): the frame (x
// from -0.05 n to 1.05 n; y from G0 at the top to -0.25 G0 at the bottom),
// and the margin curve from (0, G0) through every point's level, each
// threshold crossing drawn to the half point j - 0.5 in the colour of the
// side it leaves (falling through G green, falling through Y yellow, rising
// through Y red, rising through G yellow), each point's segment in its own
// colour (green from G on, yellow from Y on, red below). The level before
// point 1 counts as kRangeStartLevel_dB.
//
// A budget G0 of 0 dB or less would give a frame without height or upside
// down: the frame then runs from the highest to the lowest of 0, Y, G, G0 and
// every level, with a tenth of that span (at least 1 dB) above and below.
RangePlot ComputeRangePlot(const RangeInput& in);

} // namespace radiolink
