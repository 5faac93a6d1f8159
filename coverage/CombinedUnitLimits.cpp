// CombinedUnitLimits: the thresholds of the coverage dialogs applied to one
// fixed unit's link budget.
#include "coverage/CombinedUnitLimits.h"

#include "coverage/CoverageThresholds.h"

#include <cmath>

namespace coverage {

namespace {
constexpr int kMicrovoltUnit = 2;
// 20 log10(1 microvolt across 50 ohms) in dBm.
constexpr double kDbmAtOneMicrovolt = -107.0;
} // namespace

UnitLimitsResult CombinedUnitLimits(const UnitLimitsRequest& request) {
    float from = request.from, to = request.to;
    if (request.signalUnit == kMicrovoltUnit) {
        from = float(20.0 * std::log10(double(from)) + kDbmAtOneMicrovolt);
        to = float(20.0 * std::log10(double(to)) + kDbmAtOneMicrovolt);
    }
    ThresholdRequest t;
    t.centre = request.unit;
    t.mobile = request.mobile;
    t.net = request.net;
    t.signalUnit = std::int16_t(request.signalUnit);
    t.upperBound = 1;
    t.centreReceives = request.mobileTransmits;
    t.low = from;
    t.high = to;
    t.frequency_MHz = PropagationFrequency_MHz();
    const CoverageLevels levels = GetCoverageThresholds(t);

    UnitLimitsResult r;
    r.txEirp_dBm = levels.TxEirp_dBm;
    r.rxGain_dBi = levels.RxGain_dBi;
    r.rxLoss_dB = levels.RxLoss_dB;
    r.rxThreshold_dBm = levels.RxThreshold_dBm;
    const float systemGain = levels.TxEirp_dBm + levels.RxGain_dBi - levels.RxLoss_dB - levels.RxThreshold_dBm;
    float fromMargin = levels.LowMargin_dB, toMargin = levels.HighMargin_dB;
    if (request.networkStyle) {
        fromMargin = float(YellowThreshold(request.style));
        toMargin = float(GreenThreshold(request.style));
    }
    r.limits.FromLoss = float(std::nearbyint(double(systemGain - fromMargin) * 10.0));
    r.limits.ToLoss = float(std::nearbyint(double(systemGain - toMargin) * 10.0));
    // Every level of the plot is this gain less a block's loss net of the
    // coverage antenna's pattern, in the direction the plot was asked for:
    // the S-units of the rainbow and the level a kept picture reads back
    // must start from the same gain. The link summary's gain would not do:
    // it runs from the unit to the mobile whatever the direction, and holds
    // the net's antenna patterns toward wherever the mobile happens to stand.
    r.limits.SystemGain = systemGain;
    r.limits.RxThreshold = levels.RxThreshold_dBm;
    r.limits.Frequency = PropagationFrequency_MHz();

    pictures::SignalLayerHeader& h = r.header;
    h.unit = std::int16_t(request.signalUnit);
    h.refLevel = systemGain;
    h.fieldOffset = float(double(levels.RxThreshold_dBm) + levels.RxLoss_dB - levels.RxGain_dBi + 77.21 +
                          20.0 * std::log10(double(r.limits.Frequency)));
    h.frequency = r.limits.Frequency;
    h.threshold = levels.RxThreshold_dBm;
    h.cellOffset = r.limits.FromLoss;
    h.w = std::int16_t(request.cols - 1);
    h.h = std::int16_t(request.rows - 1);
    h.pix = std::int16_t(request.blockSize);
    return r;
}

} // namespace coverage
