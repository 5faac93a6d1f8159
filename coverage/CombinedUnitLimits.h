#pragma once
// The limits of one fixed unit of a combined plot: its link budget toward
// the mobile turned into the From and To losses in level codes, and the
// signal layer header values of the unit. Call after SetLinkParameters for
// the unit and the mobile.
#include "coverage/CombinedGrids.h"
#include "pictures/SignalLayer.h"

#include <array>
#include <cstdint>

namespace coverage {

struct UnitLimitsRequest {
    std::int16_t unit = 0;
    std::int16_t mobile = 0;
    std::int16_t net = 0;
    int signalUnit = 1;   // 0 S-units, 1 dBm, 2 microvolts, 3 dB microvolts per metre
    float from = 0;       // the signal range in the signal unit
    float to = 0;
    bool mobileTransmits = false;
    // With the network style the range is its yellow and green thresholds.
    bool networkStyle = false;
    std::array<std::uint8_t, 3> style{175, 181, 129};
    int cols = 1, rows = 1, blockSize = 1;
};

struct UnitLimitsResult {
    UnitLimits limits;
    // The level record: EIRP, receive gain and line loss, threshold (dBm).
    float txEirp_dBm = 0, rxGain_dBi = 0, rxLoss_dB = 0, rxThreshold_dBm = 0;
    pictures::SignalLayerHeader header;   // magic left at 0
};

// Throws CoverageFailure naming what is missing from the tables.
UnitLimitsResult CombinedUnitLimits(const UnitLimitsRequest& request);

} // namespace coverage
