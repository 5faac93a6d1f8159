// The 2D map renderer: colours, relief and contours of every cell.
#include "vltdlx32/MapRender.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstddef>
#include <limits>
#include <mutex>
#include <new>
#include <system_error>
#include <thread>

namespace vltdlx32 {

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kRadPerDeg = kPi / 180.0;
constexpr int kLutSize = 65536;
constexpr int kLutOffset = 32768;   // elevation -32768 sits at index 0

// Brightness: percent to the factor the elevation legend uses as well.
constexpr double kBrightnessPerPercent = 1.2 / 100.0;
constexpr double kLowestBrightness = 0.4;
constexpr double kHighestBrightness = 1.0;

// Contour intervals of the contour bits and how dark their lines are.
constexpr int kContourBit10m = 1;
constexpr int kContourBit100m = 2;
constexpr int kContourBit500m = 4;
constexpr int kContourBitInterval = 8;
constexpr float kMinorContourFactor = 0.75f;
constexpr float kMajorContourFactor = 0.55f;
constexpr float kIndexContourFactor = 0.4f;
constexpr float kChosenContourFactor = 0.5f;

// Hypsometric tints of the coloured slope modes: elevation and colour. The
// relative mode spreads the same stops over minx..maxx.
struct TintStop {
    double elevation_m;
    Rgb8 colour;
};
constexpr std::array<TintStop, 7> kTints{{
    {0, {88, 150, 80}},        // lowland green
    {200, {140, 185, 95}},
    {500, {215, 210, 130}},    // hills, straw
    {1000, {205, 165, 100}},
    {2000, {160, 110, 70}},    // mountains, brown
    {3000, {140, 120, 110}},   // rock
    {4500, {245, 245, 245}},   // snow
}};
constexpr Rgb8 kWaterTint{100, 150, 205};

// X-ray: contrast (percent) that leaves the elevation ramp as it is.
constexpr double kXrayNeutralContrast = 30.0;

Rgb8 mix(const Rgb8& a, const Rgb8& b, double t) {
    auto one = [t](std::uint8_t x, std::uint8_t y) {
        return static_cast<std::uint8_t>(std::lround(x + (double(y) - x) * t));
    };
    return {one(a.r, b.r), one(a.g, b.g), one(a.b, b.b)};
}

Rgb8 tintAt(double elevation_m) {
    if (elevation_m <= kTints.front().elevation_m) return kTints.front().colour;
    for (std::size_t i = 1; i < kTints.size(); ++i) {
        if (elevation_m < kTints[i].elevation_m) {
            const double t = (elevation_m - kTints[i - 1].elevation_m) /
                             (kTints[i].elevation_m - kTints[i - 1].elevation_m);
            return mix(kTints[i - 1].colour, kTints[i].colour, t);
        }
    }
    return kTints.back().colour;
}

std::uint8_t clampByte(float v) {
    if (!(v > 0.0f)) return 0;
    if (v >= 255.0f) return 255;
    return static_cast<std::uint8_t>(v + 0.5f);
}

// Floor division: the band of an elevation for a contour interval.
int band(int elevation_m, int interval_m) {
    const int q = elevation_m / interval_m;
    return (elevation_m % interval_m != 0 && elevation_m < 0) ? q - 1 : q;
}

} // namespace

MapRenderer::MapRenderer(const MapRenderInput& in) : m_in(in) {
    const vlt_map_header& h = in.header;
    const double brightness =
        std::clamp(double(h.bri) * kBrightnessPerPercent, kLowestBrightness, kHighestBrightness);
    m_brightness = float(brightness);
    m_relief = !(h.Mapmode == 3 || h.Mapmode == 4);
    m_gain = float(std::max(0.0, double(h.con)) / kContrastPerGain);

    // Lamp: L = (cos z - sin z (sin az p + cos az q)) / sqrt(1 + p^2 + q^2),
    // z the lamp's zenith angle, p and q the slopes up to the east and north.
    // Dividing by L_flat = cos z leaves a0 = 1.
    const double zenith_rad = (90.0 - kLightElevation_deg) * kRadPerDeg;
    const double azimuth_rad = double(h.light) * kRadPerDeg;
    const double tanZenith = std::tan(zenith_rad);
    m_lightEast = float(tanZenith * std::sin(azimuth_rad));
    m_lightNorth = float(tanZenith * std::cos(azimuth_rad));

    const double size_m = double(h.size) * 1000.0;
    double cell_m = in.rows > 1 && size_m > 0 ? size_m / (in.rows - 1) : kFallbackCellSize_m;
    if (!(cell_m > 0) || !std::isfinite(cell_m)) cell_m = kFallbackCellSize_m;
    m_inv8CellSize = float(1.0 / (8.0 * cell_m));

    if (h.c1 & kContourBit10m) m_contours.push_back({10, kMinorContourFactor});
    if (h.c1 & kContourBit100m) m_contours.push_back({100, kMajorContourFactor});
    if (h.c1 & kContourBit500m) m_contours.push_back({500, kIndexContourFactor});
    if ((h.c1 & kContourBitInterval) && in.contourInterval_m >= 1.0f)
        m_contours.push_back({int(std::lround(in.contourInterval_m)), kChosenContourFactor});

    m_lut.resize(kLutSize);
    for (int i = 0; i < kLutSize; ++i) {
        const Rgb8 c = baseColour(i - kLutOffset);
        m_lut[std::size_t(i)] = {float(c.r * brightness), float(c.g * brightness), float(c.b * brightness)};
    }
}

Rgb8 MapRenderer::baseColour(int e) const {
    const vlt_map_header& h = m_in.header;
    const double lo = h.minx;
    const double hi = h.maxx > h.minx ? double(h.maxx) : lo + 1.0;
    switch (h.Mapmode) {
    case 1: return e <= 0 ? kWaterTint : tintAt(e);
    case 2: return tintAt((e - lo) / (hi - lo) * kTints.back().elevation_m);
    case 3:
    case 4: {
        double t = std::clamp((e - lo) / (hi - lo), 0.0, 1.0);
        if (h.Mapmode == 4) t = 1.0 - t;
        const double stretch = std::max(0.0, double(h.con)) / kXrayNeutralContrast;
        t = std::clamp(0.5 + (t - 0.5) * stretch, 0.0, 1.0);
        const auto v = static_cast<std::uint8_t>(std::lround(255.0 * t));
        return {v, v, v};
    }
    case 5: {
        const auto& th = m_in.thresholds;
        const auto& c = m_in.colours;
        if (e < th[0]) return c[0];
        for (int i = 1; i < kElevationThresholds; ++i) {
            if (e < th[i]) {
                if (!m_in.smooth || th[i] <= th[i - 1]) return c[i];
                return mix(c[i], c[i + 1], double(e - th[i - 1]) / double(th[i] - th[i - 1]));
            }
        }
        return c[kElevationColours - 1];
    }
    default: return {255, 255, 255};
    }
}

int MapRenderer::cell(int column, int row, int centre_m) const {
    column = std::clamp(column, 0, m_in.columns - 1);
    row = std::clamp(row, 0, m_in.rows - 1);
    const int v = m_in.cells[std::size_t(row) * std::size_t(m_in.columns) + std::size_t(column)];
    return v < kLowestValidElevation_m ? centre_m : v;
}

float MapRenderer::shadeAt(int x, int y, int e) const {
    // Row y + 1 lies north of row y.
    return shadeFrom({cell(x - 1, y + 1, e), cell(x, y + 1, e), cell(x + 1, y + 1, e), cell(x - 1, y, e),
                      cell(x + 1, y, e), cell(x - 1, y - 1, e), cell(x, y - 1, e), cell(x + 1, y - 1, e)});
}

float MapRenderer::shadeFrom(const Neighbours& c) const {
    // Horn's estimate.
    const int dEast = (c.ne + 2 * c.e + c.se) - (c.nw + 2 * c.w + c.sw);
    const int dNorth = (c.nw + 2 * c.n + c.ne) - (c.sw + 2 * c.s + c.se);
    if (dEast == 0 && dNorth == 0) return 1.0f;   // level ground: exactly its base colour
    const float p = float(dEast) * m_inv8CellSize;
    const float q = float(dNorth) * m_inv8CellSize;
    float light = (1.0f - m_lightEast * p - m_lightNorth * q) / std::sqrt(1.0f + p * p + q * q);
    light = std::max(light, 0.0f);   // facing away from the lamp: in shadow
    return 1.0f + m_gain * (light - 1.0f);
}

float MapRenderer::contourFactor(int x, int y, int e) const {
    if (m_contours.empty()) return 1.0f;
    return contourFrom(std::min({cell(x - 1, y, e), cell(x + 1, y, e), cell(x, y - 1, e), cell(x, y + 1, e)}), e);
}

float MapRenderer::contourFrom(int lowest, int e) const {
    float factor = 1.0f;
    if (lowest >= e) return factor;
    for (const Contour& c : m_contours)
        if (band(lowest, c.interval_m) < band(e, c.interval_m)) factor = std::min(factor, c.factor);
    return factor;
}

void MapRenderer::renderRow(int pictureRow, std::uint8_t* bgr) const {
    const int y = gridRow(pictureRow);
    const int columns = m_in.columns;
    const std::int16_t* line = m_in.cells + std::size_t(y) * std::size_t(columns);
    // Inside the grid the eight neighbours are read straight from the rows
    // north and south; on its edges cell() clamps to the grid. Both give the
    // same values, a no-data neighbour counting as the centre.
    const bool insideRow = y > 0 && y < m_in.rows - 1;
    const std::int16_t* north = insideRow ? line + columns : nullptr;
    const std::int16_t* south = insideRow ? line - columns : nullptr;
    const bool contours = !m_contours.empty();
    for (int x = 0; x < columns; ++x, bgr += 3) {
        const int e = line[x];
        if (e < kLowestValidElevation_m) {
            bgr[0] = kNoDataColour.b;
            bgr[1] = kNoDataColour.g;
            bgr[2] = kNoDataColour.r;
            continue;
        }
        const std::array<float, 3>& base = m_lut[std::size_t(e + kLutOffset)];
        float f = 1.0f;
        if (insideRow && x > 0 && x < columns - 1) {
            const auto at = [e](int v) { return v < kLowestValidElevation_m ? e : v; };
            const Neighbours c{at(north[x - 1]), at(north[x]),     at(north[x + 1]), at(line[x - 1]),
                               at(line[x + 1]),  at(south[x - 1]), at(south[x]),     at(south[x + 1])};
            if (m_relief) f = shadeFrom(c);
            if (contours) f *= contourFrom(std::min({c.w, c.e, c.s, c.n}), e);
        } else {
            if (m_relief) f = shadeAt(x, y, e);
            f *= contourFactor(x, y, e);
        }
        bgr[0] = clampByte(base[2] * f);
        bgr[1] = clampByte(base[1] * f);
        bgr[2] = clampByte(base[0] * f);
    }
}

namespace {

// Rows of work handed out a chunk at a time; a chunk is also the unit of
// progress reports.
struct SharedWork {
    const MapRenderer* renderer = nullptr;
    std::uint8_t* pixels = nullptr;
    std::size_t stride = 0;
    int rows = 0;
    std::atomic<int> nextRow{0};
    std::atomic<int> rowsDone{0};
    std::atomic<bool> stop{false};
    std::mutex mutex;
    std::condition_variable progressed;
};

void work(SharedWork& w) {
    for (;;) {
        if (w.stop.load(std::memory_order_relaxed)) return;
        const int first = w.nextRow.fetch_add(kRowsPerReport);
        if (first >= w.rows) return;
        const int last = std::min(first + kRowsPerReport, w.rows);
        // Picture row r goes to BMP row rows - 1 - r (the BMP is bottom-up).
        for (int r = first; r < last; ++r)
            w.renderer->renderRow(r, w.pixels + std::size_t(w.rows - 1 - r) * w.stride);
        w.rowsDone.fetch_add(last - first);
        std::lock_guard<std::mutex> lock(w.mutex);
        w.progressed.notify_one();
    }
}

} // namespace

bool RenderMapPixels(const MapRenderInput& in, std::vector<std::uint8_t>& bmpRows,
                     bool (*rowsDone)(void* context, int rows), void* context, unsigned threads) {
    const MapRenderer renderer(in);
    SharedWork w;
    w.renderer = &renderer;
    w.stride = (std::size_t(in.columns) * 3 + 3) & ~std::size_t(3);
    w.rows = in.rows;
    bmpRows.assign(w.stride * std::size_t(in.rows), 0);
    w.pixels = bmpRows.data();

    if (threads == 0) threads = std::max(1u, std::thread::hardware_concurrency());
    // One chunk per worker at least; the calling thread only reports.
    threads = std::min<unsigned>(threads, unsigned((in.rows + kRowsPerReport - 1) / kRowsPerReport));
    std::vector<std::thread> workers;
    if (threads > 1) {
        try {
            for (unsigned i = 0; i < threads; ++i) workers.emplace_back(work, std::ref(w));
        } catch (const std::system_error&) {
            // Fewer threads than asked (or none): the ones started carry on,
            // and the loop below works on the calling thread when none did.
        }
    }

    bool stopped = false;
    int reported = -1;
    while (true) {
        int done = w.rowsDone.load();
        if (workers.empty() && done < w.rows) {
            // Single-threaded: one chunk at a time on this thread.
            const int first = w.nextRow.fetch_add(kRowsPerReport);
            const int last = std::min(first + kRowsPerReport, w.rows);
            for (int r = first; r < last; ++r)
                renderer.renderRow(r, w.pixels + std::size_t(w.rows - 1 - r) * w.stride);
            done = w.rowsDone.fetch_add(last - first) + (last - first);
        } else if (done < w.rows) {
            std::unique_lock<std::mutex> lock(w.mutex);
            w.progressed.wait_for(lock, std::chrono::milliseconds(20),
                                  [&] { return w.rowsDone.load() != done; });
            done = w.rowsDone.load();
        }
        if (rowsDone && done != reported) {
            reported = done;
            if (!rowsDone(context, done)) {
                stopped = true;
                break;
            }
        }
        if (done >= w.rows) break;
    }
    w.stop = true;
    for (std::thread& t : workers) t.join();
    return !stopped;
}

} // namespace vltdlx32
