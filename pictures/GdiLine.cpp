#include "pictures/GdiLine.h"

#include <algorithm>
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

// Sets pixels of one image; the image's pixels are looked up once, so that a
// long line costs one store per pixel.
class PixelWriter {
public:
    explicit PixelWriter(QImage& image)
        : m_image(image), m_width(image.width()), m_height(image.height()),
          m_direct(image.format() == QImage::Format_RGB32 || image.format() == QImage::Format_ARGB32) {
        if (m_direct && m_width > 0 && m_height > 0) {
            m_bits = image.bits();   // detaches a shared image once
            m_stride = image.bytesPerLine();
        }
    }
    // True when every pixel of the rectangle lies on the image and can be
    // set without looking at each.
    bool holds(int left, int top, int right, int bottom) const {
        return m_bits && left >= 0 && top >= 0 && right < m_width && bottom < m_height;
    }
    void setUnchecked(int x, int y, QRgb colour) {
        reinterpret_cast<QRgb*>(m_bits + qsizetype(y) * m_stride)[x] = colour | 0xFF000000u;
    }
    void set(int x, int y, QRgb colour) {
        if (x < 0 || y < 0 || x >= m_width || y >= m_height) return;
        if (m_bits)
            reinterpret_cast<QRgb*>(m_bits + qsizetype(y) * m_stride)[x] = colour | 0xFF000000u;
        else
            m_image.setPixel(x, y, colour);
    }

private:
    QImage& m_image;
    int m_width, m_height;
    bool m_direct;
    uchar* m_bits = nullptr;
    qsizetype m_stride = 0;
};

// The pixels of a line with a pen `width` pixels wide (dotted only when 1
// wide) handed to set(x, y, colour).
template <class Set>
void drawLine(QPoint from, QPoint to, int width, bool dotted, QRgb colour, Set&& set) {
    if (width == 1) {
        walkLine(from, to, [&](int x, int y, int step) {
            if (!dotted || (step / kDotRun_px) % 2 == 0) set(x, y, colour);
        });
        return;
    }
    // The square of a wide pen: from -(w - 1) / 2 to w / 2 around the pixel.
    // Consecutive squares overlap: after the first, each step sets only what
    // its square adds to the previous one, a new column and (on a diagonal
    // step) a new row.
    const int low = -(width - 1) / 2, high = width / 2;
    bool first = true;
    int lastX = 0, lastY = 0;
    walkLine(from, to, [&](int x, int y, int) {
        if (first) {
            for (int oy = low; oy <= high; ++oy)
                for (int ox = low; ox <= high; ++ox) set(x + ox, y + oy, colour);
        } else {
            if (x != lastX) {
                const int column = x + (x > lastX ? high : low);
                for (int oy = low; oy <= high; ++oy) set(column, y + oy, colour);
            }
            if (y != lastY) {
                const int row = y + (y > lastY ? high : low);
                for (int ox = low; ox <= high; ++ox) set(x + ox, row, colour);
            }
        }
        first = false;
        lastX = x;
        lastY = y;
    });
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
        if (p.x() > kFarOff_px || p.x() < -kFarOff_px || p.y() > kFarOff_px || p.y() < -kFarOff_px) return;
    const int width = pen.width_px < 1 ? 1 : pen.width_px;
    const bool dotted = pen.style == GdiLineStyle::Dotted && width == 1;
    // The square of a wide pen: from -(w - 1) / 2 to w / 2 around the pixel.
    const int low = -(width - 1) / 2, high = width / 2;
    PixelWriter pixels(image);
    const bool inside = pixels.holds(std::min(from.x(), to.x()) + low, std::min(from.y(), to.y()) + low,
                                     std::max(from.x(), to.x()) + high, std::max(from.y(), to.y()) + high);
    if (inside)
        drawLine(from, to, width, dotted, pen.colour, [&pixels](int x, int y, QRgb c) { pixels.setUnchecked(x, y, c); });
    else
        drawLine(from, to, width, dotted, pen.colour, [&pixels](int x, int y, QRgb c) { pixels.set(x, y, c); });
}

void DrawDot(QImage& image, int x, int y, QRgb outline, QRgb fill) {
    constexpr int kRadius_px = 2;
    constexpr int kFillDistance2 = 2;    // the centre's eight neighbours
    constexpr int kRingDistance2 = 5;    // (1, 2) and (2, 1) away still belong
    PixelWriter pixels(image);
    for (int dy = -kRadius_px; dy <= kRadius_px; ++dy)
        for (int dx = -kRadius_px; dx <= kRadius_px; ++dx) {
            const int d2 = dx * dx + dy * dy;
            if (d2 <= kRingDistance2) pixels.set(x + dx, y + dy, d2 <= kFillDistance2 ? fill : outline);
        }
}

} // namespace pictures
