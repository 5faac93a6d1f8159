#pragma once
// The cells and contour of a polar coverage plot, radial by radial, and the
// area they cover. Runs on the window thread (the S-unit scale and the
// colour scales are read as they stand), in radial order, so that a plot
// computed on many cores paints exactly as one computed on one.
#include "coverage/PolarGeometry.h"
#include "coverage/PolarRadials.h"
#include "pictures/ColorScales.h"

#include <QImage>
#include <QPainter>

#include <array>
#include <cstdint>
#include <vector>

namespace coverage {

struct PolarStyle {
    bool fillArea = true;        // CoverageSettings::Area bit 0
    bool solid = false;          // Area bit 1: colours replace the map
    bool contour = false;
    std::int32_t contourColour = 0;
    // Network style: the three classes of the network's style bytes (bit 7
    // of byte 0, 1, 2: red, yellow, green cells painted).
    bool networkStyle = false;
    std::array<std::uint8_t, 3> networkBytes{175, 181, 129};
    // One colour when not 0, else the colour scale.
    std::int32_t areaColour = 0;
    bool upperBoundLimits = false;   // option UpperBound: one colour only below hi
    std::int16_t thresholdMode = 1;  // 0 S-units: the scale follows the S-meter
    float lowMargin_dB = 0;          // lo
    float highMargin_dB = 0;         // hi
    // S-unit colour scale: the receiver threshold, the frequency, and the
    // dialog's thresholds in S-units.
    float rxThreshold_dBm = 0;
    float frequency_MHz = 0;
    float lowThreshold = 0;
    float highThreshold = 0;
};

// The colour of a cell and whether it counts in the area; painted false
// leaves the cell as it is.
struct CellPaint {
    bool painted = false;
    pictures::ScaleColor colour = 0;
    bool counted = false;
};
CellPaint PolarCellPaint(const PolarStyle& style, float level_dB);

// Network style thresholds replace the record's margins: hi from byte 1,
// lo from byte 0 (each its low 7 bits minus 50 dB).
void ApplyNetworkStyleMargins(PolarStyle& style);

class PolarPainter {
public:
    PolarPainter(const PolarStyle& style, int samples, float x0_px, float y0_px, float step_px, float halfStep_deg);

    // Paints radial `radial` at `azimuth_deg` into `image`: the cells of the
    // samples above `hidden` with the fill mode, then the contour edges with
    // the copy pen. Adds the counted cells to the area sum.
    void paintRadial(QImage& image, QPainter::CompositionMode fillMode, int radial, float azimuth_deg,
                     const RadialLevels& levels, float dMin_km, float size_km, int lastRow);

    // Sum over counted cells of (j - 0.3), the mean radius of a cell's area
    // in sample steps.
    double areaSum() const { return m_areaSum; }
    // Samples past D min (the ones a plot shows) so far, and how many of
    // them stand where the map holds no ground data.
    std::int64_t shownSamples() const { return m_shown; }
    std::int64_t shownSamplesWithoutGround() const { return m_shownWithoutGround; }

private:
    PolarStyle m_style;
    int m_samples;
    float m_x0, m_y0, m_step, m_halfStep;
    std::vector<std::uint8_t> m_covered;   // per sample index 0..n: the previous radial's flags
    double m_areaSum = 0;
    std::int64_t m_shown = 0;
    std::int64_t m_shownWithoutGround = 0;
};

// Square kilometres of an area sum: sum x step x pi / 180 x (spacing / 1000)^2.
double PolarArea_km2(double areaSum, float aztInc_deg, double spacing_m);

} // namespace coverage
