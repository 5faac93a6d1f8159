// Cells, contour and area of a polar coverage plot.
#include "coverage/PolarPainting.h"

#include "core/ArgText.h"
#include "core/LevelToSUnits.h"
#include "coverage/CoverageFailure.h"
#include "coverage/LevelColor.h"
#include "pictures/GdiLine.h"

#include <QPolygon>

#include <cmath>

namespace coverage {

namespace {

// Paints a plot one radial at a time: each sample's margin is turned into a colour and a counted
// flag, its cell is filled, and the contour is drawn over the finished cells. The painter carries
// the previous radial's coverage flags and the running area sum from call to call, so one painter
// serves one plot and its radials must come in order. The sum becomes square kilometres only at
// the end.
constexpr pictures::ScaleColor kRed = pictures::ScaleRgb(255, 0, 0);
constexpr pictures::ScaleColor kYellow = pictures::ScaleRgb(255, 255, 0);
constexpr pictures::ScaleColor kGreen = pictures::ScaleRgb(0, 255, 0);
constexpr std::uint8_t kDrawClassBit = 0x80;
constexpr std::uint8_t kThresholdMask = 0x7F;
constexpr int kThresholdOffset_dB = 50;
// A cell's area is counted at this fraction of a step inside its centre.
constexpr double kAreaRadiusOffset = 0.3;
constexpr double kRadPerDeg = 3.14159265358979323846 / 180.0;
// The colour scale spreads lo..hi over its colours 1..11.
constexpr float kScaleSpan = 10.0f;

QColor qColour(pictures::ScaleColor c) { return QColor(pictures::RedOf(c), pictures::GreenOf(c), pictures::BlueOf(c)); }

// Linear and not clamped: low gives 1 and high gives 11, so with -3 and 7 a value of 2 gives 6.
float scaleValue(float value, float low, float high) {
    const float v = (value - low) / (high - low) * kScaleSpan + 1.0f;
    // Equal thresholds divide by nothing; the dialog refuses them, so this
    // guards plots started another way.
    if (!std::isfinite(v))
        throw CoverageFailure(QStringLiteral("The upper threshold (%1) must lie above the lower one (%2).")
                                  .arg(ArgText(double(high)), ArgText(double(low))));
    return v;
}

} // namespace

// Must run before cells are painted in network style, since PolarCellPaint reads only the margins.
// The default bytes 175 and 181 have low bits 47 and 53, giving lo = -3 dB and hi = 3 dB.
void ApplyNetworkStyleMargins(PolarStyle& style) {
    style.highMargin_dB = float((style.networkBytes[1] & kThresholdMask) - kThresholdOffset_dB);
    style.lowMargin_dB = float((style.networkBytes[0] & kThresholdMask) - kThresholdOffset_dB);
}

CellPaint PolarCellPaint(const PolarStyle& s, float L) {
    CellPaint c;
    const float lo = s.lowMargin_dB;
    const float hi = s.highMargin_dB;
    if (s.networkStyle) {
        if (L >= hi) {
            // Counting does not depend on the draw bit: a class whose bit is clear stays unpainted
            // yet still adds to the area.
            c = {(s.networkBytes[2] & kDrawClassBit) != 0, kGreen, true};
        } else if (L >= lo) {
            c = {(s.networkBytes[1] & kDrawClassBit) != 0, kYellow, true};
        } else {
            c = {(s.networkBytes[0] & kDrawClassBit) != 0, kRed, false};
        }
        return c;
    }
    if (s.areaColour != 0) {
        // The lower bound is inclusive and the upper exclusive; outside them the cell keeps its
        // defaults, neither painted nor counted.
        if (L >= lo && !(s.upperBoundLimits && L >= hi)) c = {true, s.areaColour, true};
        return c;
    }
    if (s.thresholdMode >= 1 && s.thresholdMode <= 3) {
        const float v = scaleValue(L, lo, hi);
        c.colour = GetLevelColor(v);
        // v is 1 exactly at lo. Below it a solid plot leaves the map showing, while a plot that is
        // not solid paints the cell too.
        c.painted = v >= 1.0f || !s.solid;
        c.counted = v > 0.0f;
        return c;
    }
    // The margin plus the receiver threshold is the received level in dBm. From here the scale
    // runs between the thresholds in S-units, not the dB margins.
    const std::int16_t S = LevelToSUnits(L + s.rxThreshold_dBm, L, s.frequency_MHz);
    if (S == 0) {
        c.colour = pictures::colorScales().SignalColorTable[0];
        c.counted = false;
    } else {
        c.colour = GetLevelColor(scaleValue(float(S), s.lowThreshold, s.highThreshold));
        c.counted = true;
    }
    c.painted = S >= 1 || !s.solid;
    return c;
}

PolarPainter::PolarPainter(const PolarStyle& style, int samples, float x0_px, float y0_px, float step_px,
                           float halfStep_deg)
    : m_style(style), m_samples(samples), m_x0(x0_px), m_y0(y0_px), m_step(step_px), m_halfStep(halfStep_deg),
      m_covered(std::size_t(samples) + 1, 0) {}

void PolarPainter::paintRadial(QImage& image, QPainter::CompositionMode fillMode, int radial, float azimuth_deg,
                               const RadialLevels& levels, float dMin_km, float size_km, int lastRow) {
    // Both bounds matter: levels ends at its own count, and m_covered holds only m_samples + 1
    // flags.
    const int count = std::min(levels.count, m_samples);
    const PolarEdges edges = PolarEdgesFor(azimuth_deg, m_halfStep, m_step);
    const int hidden = PolarFirstHiddenSample(dMin_km, size_km, lastRow, m_step, count);

    struct Line {
        QPoint from, to;
    };
    // Contour edges are collected while the cells are filled and drawn once the QPainter is gone,
    // so this radial's fills cannot cover them.
    std::vector<Line> lines;
    {
        QPainter p(&image);
        p.setCompositionMode(fillMode);
        // Without outline or antialiasing, neighbouring cells do not blend into each other along
        // their shared edges.
        p.setPen(Qt::NoPen);
        p.setRenderHint(QPainter::Antialiasing, false);
        std::uint8_t previous = 0;
        for (int j = 1; j <= count; ++j) {
            const float L = levels.level_dB[std::size_t(j)];
            // A sample where the map holds no ground data has no level: left
            // unpainted, uncovered and outside the contour.
            const bool noGround = levels.withoutGroundAt(j);
            // Worked out for hidden samples as well, so the first drawn sample is compared with
            // its real neighbour and D min itself adds no contour edge.
            const std::uint8_t c = (!noGround && m_style.contour && L > m_style.lowMargin_dB) ? 1 : 0;
            if (j > hidden) {
                ++m_shown;
                if (noGround) ++m_shownWithoutGround;
                const std::array<QPoint, 4> k = PolarCellCorners(edges, j, m_x0, m_y0);
                if (m_style.fillArea && !noGround) {
                    const CellPaint cell = PolarCellPaint(m_style, L);
                    if (cell.painted) {
                        p.setBrush(qColour(cell.colour));
                        p.drawPolygon(k.data(), 4);
                    }
                    if (cell.counted) m_areaSum += j - kAreaRadiusOffset;
                }
                // Coverage changes between samples j - 1 and j: the edge is the cell's inner side,
                // corners 0 and 3.
                if (c != previous) lines.push_back({k[0], k[3]});
                // m_covered[j] still holds the previous radial's flag here, so the edge is the
                // side facing that radial. Radial 0 has no earlier one to compare with.
                if (c != m_covered[std::size_t(j)] && radial > 0) lines.push_back({k[0], k[1]});
            }
            // Overwritten only after the comparison above.
            m_covered[std::size_t(j)] = c;
            previous = c;
        }
    }
    // The samples this radial did not reach count as uncovered for the next.
    for (int j = count + 1; j <= m_samples; ++j) m_covered[std::size_t(j)] = 0;

    if (!lines.empty()) {
        pictures::GdiPen pen;
        pen.colour = pictures::RgbOfProgramColour(m_style.contourColour);
        for (const Line& l : lines) pictures::DrawGdiLine(image, pen, l.from.x(), l.from.y(), l.to.x(), l.to.y());
    }
}

double PolarArea_km2(double areaSum, float aztInc_deg, double spacing_m) {
    const double spacing_km = spacing_m / 1000.0;
    // The sum is in sample steps, so one spacing scales the radius and the other the cell's depth,
    // while the azimuth step in radians gives its width. A sum of 1000 at 1 degree and 100 m is
    // 1000 x 0.01745 x 0.01, about 0.17 square kilometres.
    return areaSum * aztInc_deg * kRadPerDeg * spacing_km * spacing_km;
}

} // namespace coverage
