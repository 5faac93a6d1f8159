/*
 * Fills one ThresholdRequest with the wanted unit as the sending centre and the mobile as the
 * receiver, and hands back just the low margin that GetCoverageThresholds works out.
 */
#include "coverage/InterferenceMinimumSignal.h"

#include "coverage/CoverageThresholds.h"

namespace coverage {

float InterferenceLowMargin_dB(std::int16_t wanted, std::int16_t mobile, std::int16_t net, std::int16_t signalUnit,
                               float low, float high) {
    ThresholdRequest request;
    request.centre = wanted;
    request.mobile = mobile;
    request.net = net;
    request.signalUnit = signalUnit;
    request.upperBound = 1;
    request.centreReceives = false;
    request.low = low;
    request.high = high;
    request.frequency_MHz = PropagationFrequency_MHz();
    return GetCoverageThresholds(request).LowMargin_dB;
}

} // namespace coverage
