#pragma once
// The levels of a coverage plot: the link budget of the transmitting and the
// receiving unit of a pair, and the two display thresholds of the dialog
// turned into margins over the receiver's threshold, which is what every
// coverage engine compares its levels with.
//
// S-units follow the S-meter scale of the link tools (settings SU1..SU4):
// below 30 MHz SU1 (S9 level in microvolts, 0 = the scale starts at the
// receiver threshold) and SU2 (dB per S-unit), from 30 MHz SU3 and SU4.
#include "coverage/CoverageState.h"

#include <QString>

#include <cstdint>

namespace coverage {

// Signal units of the coverage dialogs (SignalUnitIndex, CoverageState.h):
// 0 S-units, then the units of the signal layer (pictures::SignalUnit):
// 1 dBm, 2 microvolts (which the dialogs have already turned into dBm),
// 3 dB-microvolts per metre.

// Filled by GetCoverageThresholds.
struct CoverageLevels {
    // Transmit power + 30 - transmit line loss + transmit antenna gain.
    float TxEirp_dBm = 0;
    float RxGain_dBi = 0;        // antenna gain of the receiving unit's system
    float RxLoss_dB = 0;         // line loss of the receiving unit in the net
    float RxThreshold_dBm = 0;   // receiver threshold of the receiving unit's system
    float LowMargin_dB = 0;      // the low display threshold, dB over RxThreshold_dBm
    float HighMargin_dB = 0;     // the high display threshold, dB over RxThreshold_dBm
};

struct ThresholdRequest {
    std::int16_t centre = 0;
    std::int16_t mobile = 0;
    std::int16_t net = 0;
    std::int16_t signalUnit = kSUnits;
    // Non-zero: the high threshold is the dialog's own; 0: it is half an
    // S-unit above the low one (S-units only).
    std::int32_t upperBound = 1;
    // True: the mobile transmits and the centre receives; else the reverse.
    bool centreReceives = false;
    // Display thresholds in the signal unit (S-units: 1..9, above 9 dB over S9).
    float low = 0;
    float high = 0;
    // The link's frequency (PropagationFrequency_MHz after SetLinkParameters):
    // it chooses the S-meter band and converts field strengths.
    float frequency_MHz = 0;
};

// The levels of the pair in the net. Throws CoverageFailure naming what is
// missing when the net, either unit or the system a unit uses in the net is
// not in its table.
CoverageLevels GetCoverageThresholds(const ThresholdRequest& request);

// The frequency SetLinkParameters left in the propagation record, in single
// precision as the engines pass it on.
float PropagationFrequency_MHz();

} // namespace coverage
