// The numbers of the signal distribution view: the three losses and the plot.
#include "link/SignalDistribution.h"

#include "core/NumberText.h"
#include "core/ValueHelpers.h"
#include "link/LinkParameters.h"
#include "link/LinkState.h"

#include <cmath>

namespace radiolink {

// The record is packed: its fields are copied in and out (vltdlx32/PropagationCall.h says why).
using vltdlx32::getField;
using vltdlx32::setField;
namespace field = vltdlx32::field;

namespace {

// The loss at every profile point as well: the last call then leaves the
// per-point losses as the link computation had left them.
constexpr std::int16_t kEveryPoint = 0;

constexpr float kGridStep_dB = 10.0f;
// The grid and the labels keep 1 dB inside the edges.
constexpr float kInset_dB = 1.0f;

// Axis edges this far out are no plot any more (the library's losses stay
// near 1000 dB at most); the loops below count in whole dB.
constexpr float kLargestEdge_dB = 1e6f;

struct Percentages {
    double time = 0, locations = 0, situations = 0;
};

Percentages percentagesOf(const PropagationRecord& record) {
    return {getField(record, field::timePercent), getField(record, field::locationPercent),
            getField(record, field::situationPercent)};
}

void setPercentages(PropagationRecord& record, const Percentages& p) {
    setField(record, field::timePercent, p.time);
    setField(record, field::locationPercent, p.locations);
    setField(record, field::situationPercent, p.situations);
}

float lossAt(double percent, std::int16_t unitA, std::int16_t unitB, std::int16_t net) {
    PropagationRecord& record = state().propagationRecord;
    setPercentages(record, {percent, percent, percent});
    ComputeLinkLoss(unitA, unitB, net, kEveryPoint);
    return float(getField(record, field::totalLoss_dB));
}

bool plottable(const DistributionPlot& plot) {
    return std::isfinite(plot.leftEdge_dB) && std::isfinite(plot.rightEdge_dB) &&
           std::fabs(plot.leftEdge_dB) < kLargestEdge_dB && std::fabs(plot.rightEdge_dB) < kLargestEdge_dB;
}

} // namespace

DistributionLosses ComputeDistributionLosses(std::int16_t unitA, std::int16_t unitB, std::int16_t net) {
    PropagationRecord& record = state().propagationRecord;
    DistributionLosses losses;
    losses.atNetPercentages_dB = getField(record, field::totalLoss_dB);
    const Percentages own = percentagesOf(record);
    losses.median_dB = lossAt(kMedianPercent, unitA, unitB, net);
    losses.oneSigma_dB = lossAt(kOneSigmaPercent, unitA, unitB, net);
    setPercentages(record, own);
    ComputeLinkLoss(unitA, unitB, net, kEveryPoint);
    return losses;
}

DistributionPlot PlanSignalDistribution(const DistributionInput& in) {
    DistributionPlot p;
    const float G = in.systemGain_dB;
    const double L0 = in.losses.atNetPercentages_dB;
    const float L50 = in.losses.median_dB;
    const float L84 = in.losses.oneSigma_dB;
    p.systemGain_dB = G;
    p.loss_dB = L0;
    p.median_dB = L50;
    p.sigma_dB = MaxVar(1.0f, L84 - L50);

    p.lowest_dB = float(MinVar(G, MinVar(L0, MinVar(L50, L84))));
    p.highest_dB = float(MaxVar(G, MaxVar(L0, MaxVar(L50, L84))));
    const float w1 = MaxVar(p.highest_dB - p.lowest_dB, 2 * L84);
    p.rightEdge_dB = p.lowest_dB - w1 / 2;
    const float w2 = MaxVar(p.highest_dB - p.rightEdge_dB, L84);
    p.leftEdge_dB = p.highest_dB + w2 / 2;

    p.margin_dB = float(G - L0);
    p.success = p.margin_dB >= 0;
    if (p.success) {
        p.marginFrom_dB = float(MaxVar(L0, double(G)));
        p.marginTo_dB = float(MinVar(L0, double(G)));
    } else {
        p.marginFrom_dB = float(L0);
        p.marginTo_dB = G;
    }
    p.verdict = (p.success ? QStringLiteral(" Success") : QStringLiteral(" Failure")) +
                QStringLiteral(" (Margin = ") + FormatSigned(p.margin_dB, QStringLiteral("0.00 dB")) +
                QStringLiteral(")");
    return p;
}

double DistributionCurve(const DistributionPlot& plot, double loss_dB) {
    const double d = loss_dB - plot.median_dB;
    const double sigma = plot.sigma_dB;
    return std::exp(-d * d / (2 * sigma * sigma));
}

std::vector<DistributionBar> DistributionBars(const DistributionPlot& plot) {
    std::vector<DistributionBar> bars;
    if (!plottable(plot)) return bars;
    // Counted in single precision from the right edge, 1 dB a step, as the
    // view has always counted them.
    for (float x = plot.rightEdge_dB; x <= plot.systemGain_dB; x += 1)
        bars.push_back({x, DistributionCurve(plot, x), true});
    for (float x = plot.systemGain_dB + 1; x <= plot.leftEdge_dB; x += 1)
        bars.push_back({x, DistributionCurve(plot, x), false});
    return bars;
}

std::vector<float> DistributionGridLines(const DistributionPlot& plot) {
    std::vector<float> lines;
    if (!plottable(plot)) return lines;
    for (float x = plot.leftEdge_dB - kInset_dB; x >= plot.rightEdge_dB; x -= kGridStep_dB) lines.push_back(x);
    return lines;
}

} // namespace radiolink
