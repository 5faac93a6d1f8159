// The 2D map renderer against the way it drew before its vector loops: one
// cell at a time, every neighbour through bounds and no-data checks. Random
// grids with voids, extreme elevations, edges and rows of every length, in
// every mode, with every contour combination and odd gains, lights and cell
// sizes must come out the same to the byte, on any number of threads.
#include "vltdlx32/MapRender.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <string>
#include <vector>

using namespace vltdlx32;

namespace {

// The renderer as it was: the same constants from the header, and for each
// cell Horn's slope from its clamped, no-data-replaced neighbours, the lamp,
// the contour factor and the rounding of each colour component.
class CellByCell {
public:
    explicit CellByCell(const MapRenderInput& in) : m_in(in), m_colours(in) {
        const vlt_map_header& h = in.header;
        const double brightness = std::clamp(double(h.bri) * 1.2 / 100.0, 0.4, 1.0);
        m_relief = !(h.Mapmode == 3 || h.Mapmode == 4);
        m_gain = float(std::max(0.0, double(h.con)) / 12.0);
        const double pi = 3.14159265358979323846;
        const double zenith_rad = (90.0 - 45.0) * pi / 180.0;
        const double azimuth_rad = double(h.light) * pi / 180.0;
        m_lightEast = float(std::tan(zenith_rad) * std::sin(azimuth_rad));
        m_lightNorth = float(std::tan(zenith_rad) * std::cos(azimuth_rad));
        const double size_m = double(h.size) * 1000.0;
        double cell_m = in.rows > 1 && size_m > 0 ? size_m / (in.rows - 1) : 30.0;
        if (!(cell_m > 0) || !std::isfinite(cell_m)) cell_m = 30.0;
        m_inv8CellSize = float(1.0 / (8.0 * cell_m));
        if (h.c1 & 1) m_contours.push_back({10, 0.75f});
        if (h.c1 & 2) m_contours.push_back({100, 0.55f});
        if (h.c1 & 4) m_contours.push_back({500, 0.4f});
        if ((h.c1 & 8) && in.contourInterval_m >= 1.0f)
            m_contours.push_back({int(std::lround(in.contourInterval_m)), 0.5f});
        m_brightness = brightness;
    }

    // The bottom-up BMP block RenderMapPixels fills.
    std::vector<std::uint8_t> render() const {
        const std::size_t stride = (std::size_t(m_in.columns) * 3 + 3) & ~std::size_t(3);
        std::vector<std::uint8_t> block(stride * std::size_t(m_in.rows), 0);
        for (int y = 0; y < m_in.rows; ++y)   // grid row y is BMP row y
            for (int x = 0; x < m_in.columns; ++x) pixel(x, y, &block[std::size_t(y) * stride + 3 * std::size_t(x)]);
        return block;
    }

private:
    struct Contour {
        int interval_m;
        float factor;
    };

    int cell(int x, int y, int centre) const {
        x = std::clamp(x, 0, m_in.columns - 1);
        y = std::clamp(y, 0, m_in.rows - 1);
        const int v = m_in.cells[std::size_t(y) * std::size_t(m_in.columns) + std::size_t(x)];
        return v < kLowestValidElevation_m ? centre : v;
    }

    static int band(int e, int interval) {
        const int q = e / interval;
        return (e % interval != 0 && e < 0) ? q - 1 : q;
    }

    static std::uint8_t clampByte(float v) {
        if (!(v > 0.0f)) return 0;
        if (v >= 255.0f) return 255;
        return static_cast<std::uint8_t>(v + 0.5f);
    }

    void pixel(int x, int y, std::uint8_t* bgr) const {
        const int e = m_in.cells[std::size_t(y) * std::size_t(m_in.columns) + std::size_t(x)];
        if (e < kLowestValidElevation_m) {
            bgr[0] = kNoDataColour.b;
            bgr[1] = kNoDataColour.g;
            bgr[2] = kNoDataColour.r;
            return;
        }
        float f = 1.0f;
        if (m_relief) {
            const int nw = cell(x - 1, y + 1, e), n = cell(x, y + 1, e), ne = cell(x + 1, y + 1, e);
            const int w = cell(x - 1, y, e), ea = cell(x + 1, y, e);
            const int sw = cell(x - 1, y - 1, e), s = cell(x, y - 1, e), se = cell(x + 1, y - 1, e);
            const int dEast = (ne + 2 * ea + se) - (nw + 2 * w + sw);
            const int dNorth = (nw + 2 * n + ne) - (sw + 2 * s + se);
            if (dEast != 0 || dNorth != 0) {
                const float p = float(dEast) * m_inv8CellSize;
                const float q = float(dNorth) * m_inv8CellSize;
                float light = (1.0f - m_lightEast * p - m_lightNorth * q) / std::sqrt(1.0f + p * p + q * q);
                light = std::max(light, 0.0f);
                f = 1.0f + m_gain * (light - 1.0f);
            }
        }
        if (!m_contours.empty()) {
            const int lowest = std::min({cell(x - 1, y, e), cell(x + 1, y, e), cell(x, y - 1, e), cell(x, y + 1, e)});
            float factor = 1.0f;
            if (lowest < e)
                for (const Contour& c : m_contours)
                    if (band(lowest, c.interval_m) < band(e, c.interval_m)) factor = std::min(factor, c.factor);
            f *= factor;
        }
        const Rgb8 c = m_colours.baseColour(e);
        bgr[0] = clampByte(float(c.b * m_brightness) * f);
        bgr[1] = clampByte(float(c.g * m_brightness) * f);
        bgr[2] = clampByte(float(c.r * m_brightness) * f);
    }

    MapRenderInput m_in;
    MapRenderer m_colours;   // for baseColour alone
    bool m_relief = true;
    float m_gain = 0, m_lightEast = 0, m_lightNorth = 0, m_inv8CellSize = 0;
    std::vector<Contour> m_contours;
    double m_brightness = 1;
};

// Small deterministic choices (the engine's distributions differ between
// standard libraries; plain modulo does not).
struct Dice {
    std::mt19937 rng;
    explicit Dice(unsigned seed) : rng(seed) {}
    int below(int n) { return int(rng() % unsigned(n)); }
    double unit() { return double(rng()) / 4294967296.0; }
};

std::int16_t elevationFor(Dice& d, int style, int x, int y, double amplitude_m) {
    double v = 0;
    switch (style) {
    case 0: v = (d.unit() - 0.3) * amplitude_m; break;   // rough
    case 1: v = amplitude_m * std::sin(x * 0.1) * std::cos(y * 0.13) + 100; break;   // rolling
    case 2: v = double(std::int16_t(d.rng())); break;   // anything a 16-bit cell holds
    case 3: v = d.below(3) == 0 ? 32767 : -999 + d.below(5); break;   // the valid extremes side by side
    default: v = double(int(x * amplitude_m / 50) % 200 + y % 3); break;   // terraces and level ground
    }
    return std::int16_t(std::clamp(v, -32768.0, 32767.0));
}

TEST(MapRenderReference, RandomGridsComeOutAsCellByCell) {
    const float contrasts[] = {0, 1, 12, 30, 40, 100, 1000, 1e30f, std::numeric_limits<float>::infinity(), -5};
    // Map sizes down to ones whose cells are so small that the slopes overflow.
    const float sizes_km[] = {10, 60, 0.001f, 1e-30f, 1e-44f, 0, -3, 1e30f, 500};
    Dice d(20261214);
    std::vector<std::uint8_t> ours;   // reused: a buffer holding another picture
    for (int trial = 0; trial < 400; ++trial) {
        // Rows both shorter and longer than the renderer's runs of cells.
        int columns = 1 + d.below(600);
        if (d.below(3) == 0) columns = 1 + d.below(24);
        const int rows = 1 + d.below(24);
        const int style = d.below(5);
        const double amplitude_m = std::pow(10.0, d.below(50) / 10.0);
        const double voidShare = d.below(3) == 0 ? 0.0 : d.below(100) / 300.0;
        std::vector<std::int16_t> cells(std::size_t(columns) * std::size_t(rows));
        for (int y = 0; y < rows; ++y)
            for (int x = 0; x < columns; ++x) {
                std::int16_t e = elevationFor(d, style, x, y, amplitude_m);
                if (d.unit() < voidShare) e = std::int16_t(d.below(2) ? -32768 : -1000 - d.below(3000));
                cells[std::size_t(y) * std::size_t(columns) + std::size_t(x)] = e;
            }
        MapRenderInput in;
        in.cells = cells.data();
        in.columns = columns;
        in.rows = rows;
        vlt_map_header& h = in.header;
        h.Mapmode = std::int16_t(d.below(7));
        h.con = contrasts[d.below(10)];
        h.bri = float(d.below(120));
        // Now and then a light azimuth without a direction.
        const float lights[] = {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity()};
        h.light = d.below(20) == 0 ? lights[d.below(2)] : float(d.below(721) - 360);
        h.size = sizes_km[d.below(9)];
        h.minx = float(d.below(500) - 100);
        h.maxx = float(d.below(3000));
        h.c1 = std::uint8_t(d.below(16));
        in.contourInterval_m = float(d.below(60)) * 0.7f;
        in.smooth = d.below(2) == 1;
        for (int i = 0; i < kElevationThresholds; ++i) in.thresholds[std::size_t(i)] = std::int16_t(100 * i + d.below(50));
        for (int i = 0; i < kElevationColours; ++i)
            in.colours[std::size_t(i)] = {std::uint8_t(d.below(256)), std::uint8_t(d.below(256)),
                                          std::uint8_t(d.below(256))};
        const unsigned threads = 1 + unsigned(d.below(4));
        if (d.below(2)) std::fill(ours.begin(), ours.end(), std::uint8_t(0xA5));
        ASSERT_TRUE(RenderMapPixels(in, ours, nullptr, nullptr, threads));
        const std::vector<std::uint8_t> reference = CellByCell(in).render();
        ASSERT_EQ(ours.size(), reference.size()) << "trial " << trial;
        const auto differ = std::mismatch(ours.begin(), ours.end(), reference.begin());
        ASSERT_TRUE(differ.first == ours.end())
            << "trial " << trial << ": " << columns << " x " << rows << ", mode " << h.Mapmode << ", contrast "
            << h.con << ", size " << h.size << " km, contours " << int(h.c1) << ", first difference at byte "
            << (differ.first - ours.begin());
    }
}

bool stopAtOnce(void*, int) { return false; }

TEST(MapRenderReference, RowsNotReachedAreBlackInABufferThatHeldAnotherPicture) {
    std::vector<std::int16_t> cells(std::size_t(37) * 64, 500);
    MapRenderInput in;
    in.cells = cells.data();
    in.columns = 37;
    in.rows = 64;
    in.header.Mapmode = 0;
    in.header.bri = 100;
    std::vector<std::uint8_t> pixels(std::size_t(112) * 64, 0x5A);   // 37 * 3 padded to 112
    EXPECT_FALSE(RenderMapPixels(in, pixels, stopAtOnce, nullptr, 1));
    // The first chunk of picture rows (the top, at the end of the block) is
    // drawn white; the rows below it were never reached.
    const std::size_t stride = 112;
    const std::size_t reached = std::size_t(kRowsPerReport);
    for (std::size_t row = 0; row < 64; ++row) {
        const bool drawn = row >= 64 - reached;
        for (std::size_t i = 0; i < stride; ++i) {
            const std::uint8_t expected = drawn && i < 111 ? 255 : 0;
            ASSERT_EQ(pixels[row * stride + i], expected) << "row " << row << " byte " << i;
        }
    }
}

} // namespace
