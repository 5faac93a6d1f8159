#pragma once
// The rows of blocks of an interference plot, without windows: both
// transmitters' links to a mobile standing on each block, judged by
// JudgeInterferenceBlock. A row depends on its index alone and writes only
// the worker's workspace, so rows may be computed on every core
// (OrderedRows) and still give the picture of one thread.
#include "coordinates/GeoTransforms.h"
#include "coverage/BlockLink.h"
#include "coverage/InterferenceJudgement.h"
#include "coverage/PixelBounds.h"

#include <array>
#include <optional>
#include <vector>

namespace coverage {

// One transmitter: its link set-up (own propagation record and coverage
// antenna) and what the delay test adds.
struct InterferenceTransmitter {
    UnitLinkSetup link;
    float nominalGain_dB = 0;   // the system gains toward the mobile, patterns aside
    double radius_m = 0;        // antenna from the earth's centre
    float takeOffTime_s = 0;
};

struct InterferenceBlocks {
    std::array<InterferenceTransmitter, 2> transmitters;   // wanted, interferer
    InterferenceTest test;
    double earthRadius_m = 0;
    PictureGeoRef picture;          // where the block centres lie
    int blockSize_px = 5;
    int lastColumn = 0;             // blocks 0..lastColumn of a row
    std::optional<PixelBounds> selection;
};

using VerdictRow = std::vector<BlockVerdict>;

// Row r's verdicts; blocks outside the selection or the picture's geography
// stay Unpainted.
VerdictRow ComputeInterferenceRow(const InterferenceBlocks& in, int r, BlockWorkspace& workspace);

// An antenna height as the propagation record holds it, above sea level:
// values flagged as tops above sea level carry kAntennaAboveSeaLevelFlag_m.
double AntennaAboveSeaLevel_m(double recordHeight_m, double ground_m);

} // namespace coverage
