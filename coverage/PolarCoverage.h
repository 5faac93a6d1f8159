#pragma once
// The single polar coverage plot: the radio coverage around one unit, the
// centre, drawn on the 2D map picture of the current map (CurrentPicture)
// from what the polar coverage dialog stored: the link pair, the network's
// coverage settings, the thresholds, direction and centre antenna of
// coverageState(), and the option word.
//
// Radials run from the centre over the azimuth range; each sample of a
// radial is painted as a ring-sector cell coloured by its margin over the
// receiver's threshold (one colour, the colour scale, or the network style
// classes), with the contour of the lower threshold when asked. The plot
// runs in the frame of every coverage plot (CoverageFrame.h): gray-mode
// question, task, progress every tenth radial, the legend, the centre's
// pattern, the end sound and the keep question; its area is reported even
// after a stop.
#include <QString>

#include <cstdint>

namespace coverage {

// Radials are computed on `threads` cores (0: every core); the picture and
// the area are the same whatever the number.
void DrawPolarCoverage(unsigned threads = 0);

// What the last polar plot left, for its callers and tests.
struct PolarPlotReport {
    bool started = false;
    int radials = 0;          // N + 1
    int samples = 0;          // n
    float step_px = 0;        // s
    double spacing_m = 0;
    float gain_dB = 0;        // G
    double area_km2 = 0;
    // Samples left unpainted where the map holds no ground data, and what
    // the plot said at its end: its note, or why it failed.
    std::int64_t samplesWithoutGround = 0;
    // Of them, those beyond D min, where the plot draws: the note's count.
    std::int64_t drawnSamplesWithoutGround = 0;
    QString note;
    QString failure;
};
const PolarPlotReport& LastPolarPlot();

} // namespace coverage
