#pragma once
// The "Distribution" view of the radio link window: how the signal unit B
// receives from unit A spreads statistically, and whether the link meets
// the reliability its net asks for (SignalDistribution.h has the numbers).
//
// The picture shows a bell curve of the received signal around its median,
// cut into green bars (losses the two radio systems can bear) and red bars
// (losses they cannot), the receiver threshold (white, at G), the
// statistical threshold the net's percentages require (white, at L0), the
// median signal (blue, at L50) and the margin between the two thresholds,
// green or red, with " Success" or " Failure" and the margin in dB.
#include "link/SignalDistribution.h"

#include <QRgb>

#include <cstdint>

class PictureBox;

namespace radiolink {

// Colours of the view.
inline constexpr QRgb kDistributionLabelColour = qRgb(0, 160, 0);
inline constexpr QRgb kDistributionBearable = qRgb(0, 255, 0);
inline constexpr QRgb kDistributionUnbearable = qRgb(255, 0, 0);
inline constexpr QRgb kDistributionThresholdColour = qRgb(255, 255, 255);
inline constexpr QRgb kDistributionMedianColour = qRgb(0, 0, 255);

// Draws the view of the link last computed from unit A to unit B in the net
// into the picture: nothing at all (the picture not even cleared) when the
// net is 0 or the link's third detail line is empty (a link computed
// without a net); otherwise clears the picture, computes the losses at 50 %
// and 84.1 % (ComputeDistributionLosses, which puts the net's percentages
// and the link's per-point losses back) and draws the plot with G the
// system gain from A to B of the summary. The picture keeps the plot's
// horizontal scale (state().linkProfileState.UserScaleLeft/Width: hi' at
// the left edge, lo' - hi' wide) and a pen 1 pixel wide. A propagation call
// that failed is reported once, at the end.
void DrawSignalStatistics(PictureBox* picture, std::int16_t net, std::int16_t unitA, std::int16_t unitB);

// Draws a plot into the picture as it stands (no clearing): grid, bars,
// labels, thresholds, median and margin, in the picture's font.
void DrawSignalDistribution(PictureBox* picture, const DistributionPlot& plot);

// Where a loss and a height of the plot fall in a picture of the given size,
// in pixels (fractional).
struct DistributionScale {
    double left_dB = 0, width_dB = 1;   // hi' at x = 0, hi' + width at the right edge
    double width_px = 1, height_px = 1;
    double x(double loss_dB) const { return (loss_dB - left_dB) / width_dB * width_px; }
    double y(double height) const;
};
DistributionScale DistributionScaleOf(const DistributionPlot& plot, int width_px, int height_px);

} // namespace radiolink
