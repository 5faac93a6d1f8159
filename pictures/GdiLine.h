#pragma once
// Straight lines on a picture as the window system's line calls draw them
// (move to the start, line to the end): the coordinates rounded to whole
// pixels with halves going to the even neighbour, every pixel of the
// Bresenham line from the start up to the end, the end pixel itself left
// alone. Lines joined end to start thus set every pixel exactly once.
//
// Drawing state of a picture box's line drawings (its pen): colour, width and
// style. A pen wider than one pixel stamps a square of its width on each
// pixel of the thin line; a dotted pen wider than one pixel draws solid, as
// styled pens of the window system do.
#include <QImage>
#include <QPoint>
#include <QRgb>

#include <cstdint>
#include <vector>

namespace pictures {

enum class GdiLineStyle {
    Solid,
    Dotted,   // 3 pixels set, 3 left, counted along the line from its start
};

// Pixels of a dotted pen that are set, then left, in turn.
inline constexpr int kDotRun_px = 3;

struct GdiPen {
    QRgb colour = qRgb(0, 0, 0);
    int width_px = 1;
    GdiLineStyle style = GdiLineStyle::Solid;
};

// A colour of the program (red in the low byte, green, blue) as a pixel value.
constexpr QRgb RgbOfProgramColour(std::int32_t colour) {
    return qRgb(colour & 0xFF, (colour >> 8) & 0xFF, (colour >> 16) & 0xFF);
}

// A coordinate rounded to the nearest whole pixel, halves to the even one
// (10.5 -> 10, 11.5 -> 12). Values beyond the int range are clamped.
int RoundPixel(double coordinate);

// The pixels of the thin line from `from` to `to` in drawing order, the end
// pixel excluded (empty when both are the same pixel).
std::vector<QPoint> GdiLinePixels(QPoint from, QPoint to);

// Draws the line from (x1, y1) to (x2, y2) (picture pixels, rounded by
// RoundPixel) into the image with the pen. Pixels off the image are skipped.
void DrawGdiLine(QImage& image, const GdiPen& pen, double x1, double y1, double x2, double y2);

// A dot of radius 2 centred on (x, y): the 3 x 3 pixels around the centre
// in the fill colour, the ring of pixels around them up to a distance of
// sqrt 5 (a 5 x 5 square without its corners) in the outline colour.
void DrawDot(QImage& image, int x, int y, QRgb outline, QRgb fill);

} // namespace pictures
