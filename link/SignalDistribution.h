#pragma once
// The statistics of the signal unit B receives from unit A, for the
// "Distribution" view of the radio link window: the path loss at the net's
// own percentages, at 50 % (the median) and at 84.1 % (one standard
// deviation further) of time, locations and situations, and the plot made
// of them. SignalStatistics.h draws the plot into a picture box.
//
// The plot's horizontal axis is path loss in dB, large losses ("Weak") at
// the left edge, small ones ("Strong") at the right; its vertical axis runs
// from -0.1 at the bottom to 2 at the top, the bell curve of the received
// signal being 1 high at its peak. Values of one plot are held in single
// precision, as the view always has, except the loss at the net's
// percentages.
#include <QString>

#include <cstdint>
#include <vector>

namespace radiolink {

// Percentages (of time, locations and situations alike) of the median loss
// and of the loss one standard deviation of a normal spread above it.
inline constexpr double kMedianPercent = 50.0;
inline constexpr double kOneSigmaPercent = 84.1;

struct DistributionLosses {
    double atNetPercentages_dB = 0;   // L0: what the last link computation left in the record
    float median_dB = 0;              // L50
    float oneSigma_dB = 0;            // L84
};

// L0 from the record, then L50 and L84 from ComputeLinkLoss with all three
// percentages at 50 and at 84.1 (with the loss of every point). Ends with
// the net's own percentages back in the record and ComputeLinkLoss called
// once more with them, so that the record's outputs and the per-point
// losses of the profile are again those of the link at its own
// percentages. Call it after the link was computed (SetLinkParameters and
// ComputeLinkLoss for the pair); a propagation call that fails is kept for
// the command to report (ReportPropagationFailure) and reads as 1000 dB.
DistributionLosses ComputeDistributionLosses(std::int16_t unitA, std::int16_t unitB, std::int16_t net);

struct DistributionInput {
    float systemGain_dB = 0;   // G: the largest loss at which B still hears A at its threshold
    DistributionLosses losses;
};

struct DistributionPlot {
    float systemGain_dB = 0;        // G
    double loss_dB = 0;             // L0
    float median_dB = 0;            // L50
    float sigma_dB = 1;             // one standard deviation, never below 1 dB
    float lowest_dB = 0;            // lo: the least of G, L0, L50, L84
    float highest_dB = 0;           // hi: the largest of them
    // The axis: hi' at the left edge, lo' at the right edge. The range is
    // widened by the loss L84 itself (twice, then once), not by sigma; the
    // curve therefore fills only a small part of a wide axis, which is how
    // the view has always looked.
    float leftEdge_dB = 0;          // hi'
    float rightEdge_dB = 0;         // lo'
    float margin_dB = 0;            // M = G - L0
    bool success = false;           // M >= 0
    // The margin line, drawn at y = 1.45 from marginFrom_dB to marginTo_dB;
    // the verdict is printed from its end (the smaller of L0 and G).
    float marginFrom_dB = 0;
    float marginTo_dB = 0;
    QString verdict;                // " Success (Margin = 10.00 dB)" or " Failure (...)"
};

DistributionPlot PlanSignalDistribution(const DistributionInput& in);

// Height of the bell curve at a loss: exp(-(x - L50)^2 / (2 sigma^2)).
double DistributionCurve(const DistributionPlot& plot, double loss_dB);

// One bar under the curve, 1 dB wide around its loss: green from the right
// edge up to G (the loss the systems can bear), red beyond G up to the left
// edge.
struct DistributionBar {
    float loss_dB = 0;
    double height = 0;
    bool withinGain = false;
};
std::vector<DistributionBar> DistributionBars(const DistributionPlot& plot);

// Losses of the vertical grid lines: 1 dB inside the left edge, then every
// 10 dB towards the right edge as long as they stay on the axis.
std::vector<float> DistributionGridLines(const DistributionPlot& plot);

} // namespace radiolink
