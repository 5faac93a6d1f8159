#pragma once
// What a new or loaded network resets in the combined-coverage state.
#include <cstdint>

namespace coverage {

// A new network: the antenna view's elevation angle 0, blocks of 5 pixels,
// the plot colour from the network's area colour and the signal ranges of
// a fresh program (S-units 1..40, dBm -107..-67, microvolts 1..100,
// dB microvolts per metre 50..200).
void ResetCombinedCoverageForNewNetwork(std::int32_t areaColor);
// A loaded network whose area colour is above 0 gives the plot colour.
void SetCombinedCoverageColor(std::int32_t areaColor);

// Sets the network's hooks to the two above. Called once at start-up.
void ConnectCombinedCoverageToNetwork();

} // namespace coverage
