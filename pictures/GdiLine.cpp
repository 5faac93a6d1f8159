#include "pictures/GdiLine.h"

#include <cmath>
#include <cstdlib>
#include <limits>

namespace pictures {

namespace {

// Calls visit(x, y, step) for every pixel of the Bresenham line from `from`
// up to, not including, `to`; step counts from 0 at the start.
template <class Visit>
void walkLine(QPoint from, QPoint to, Visit&& visit) {
    int x = from.x(), y = from.y();
    const int dx = std::abs(to.x() - x), dy = -std::abs(to.y() - y);
    const int sx = x < to.x() ? 1 : -1, sy = y < to.y() ? 1 : -1;
    int error = dx + dy;
    for (int step = 0; x != to.x() || y != to.y(); ++step) {
        visit(x, y, step);
        const int e2 = 2 * error;
        if (e2 >= dy) {
            error += dy;
            x += sx;
        }
        if (e2 <= dx) {
            error += dx;
            y += sy;
        }
    }
}

void setPixel(QImage& image, int x, int y, QRgb colour) {
    if (x < 0 || y < 0 || x >= image.width() || y >= image.height()) return;
    switch (image.format()) {
    case QImage::Format_RGB32:
    case QImage::Format_ARGB32:
        reinterpret_cast<QRgb*>(image.scanLine(y))[x] = colour | 0xFF000000u;
        break;
    default: image.setPixel(x, y, colour); break;
    }
}

} // namespace

int RoundPixel(double coordinate) {
    // nearbyint rounds halves to even in the default rounding mode.
    const double r = std::nearbyint(coordinate);
    if (!(r > std::numeric_limits<int>::min())) return std::numeric_limits<int>::min();
    if (!(r < std::numeric_limits<int>::max())) return std::numeric_limits<int>::max();
    return static_cast<int>(r);
}

std::vector<QPoint> GdiLinePixels(QPoint from, QPoint to) {
    std::vector<QPoint> pixels;
    walkLine(from, to, [&pixels](int x, int y, int) { pixels.emplace_back(x, y); });
    return pixels;
}

void DrawGdiLine(QImage& image, const GdiPen& pen, double x1, double y1, double x2, double y2) {
    const QPoint from(RoundPixel(x1), RoundPixel(y1));
    const QPoint to(RoundPixel(x2), RoundPixel(y2));
    // A line far off the picture would take long to walk and set nothing.
    constexpr int kFarOff_px = 1 << 20;
    for (const QPoint& p : {from, to})
        if (std::abs(p.x()) > kFarOff_px || std::abs(p.y()) > kFarOff_px) return;
    const int width = pen.width_px < 1 ? 1 : pen.width_px;
    const bool dotted = pen.style == GdiLineStyle::Dotted && width == 1;
    // The square of a wide pen: from -(w - 1) / 2 to w / 2 around the pixel.
    const int low = -(width - 1) / 2, high = width / 2;
    walkLine(from, to, [&](int x, int y, int step) {
        if (dotted && (step / kDotRun_px) % 2 == 1) return;
        for (int oy = low; oy <= high; ++oy)
            for (int ox = low; ox <= high; ++ox) setPixel(image, x + ox, y + oy, pen.colour);
    });
}

void DrawDot(QImage& image, int x, int y, QRgb outline, QRgb fill) {
    constexpr int kRadius_px = 2;
    constexpr int kFillDistance2 = 2;    // the centre's eight neighbours
    constexpr int kRingDistance2 = 5;    // (1, 2) and (2, 1) away still belong
    for (int dy = -kRadius_px; dy <= kRadius_px; ++dy)
        for (int dx = -kRadius_px; dx <= kRadius_px; ++dx) {
            const int d2 = dx * dx + dy * dy;
            if (d2 <= kRingDistance2) setPixel(image, x + dx, y + dy, d2 <= kFillDistance2 ? fill : outline);
        }
}

} // namespace pictures
