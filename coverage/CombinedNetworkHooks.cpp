// The network's hooks into the combined-coverage state.
#include "coverage/CombinedNetworkHooks.h"

#include "core/ProgramSettings.h"
#include "coverage/CoverageState.h"
#include "network/NetworkNeighbours.h"

namespace coverage {

namespace {
constexpr std::int16_t kNewNetworkBlockSize_px = 5;
} // namespace

void ResetCombinedCoverageForNewNetwork(std::int32_t areaColor) {
    CoverageState& cs = coverageState();
    cs.antennaView.elevation_deg = 0;
    programSettings().coverage.CombSize_px = kNewNetworkBlockSize_px;
    cs.CoverageColor = areaColor;
    // Copied from a freshly constructed state, so the default ranges are defined in one place
    // only.
    cs.CombinedSignalRange = CoverageState{}.CombinedSignalRange;
}

void SetCombinedCoverageColor(std::int32_t areaColor) {
    // Zero or a negative value leaves the current plot colour as it is.
    if (areaColor > 0) coverageState().CoverageColor = areaColor;
}

void ConnectCombinedCoverageToNetwork() {
    network::Neighbours& hooks = network::neighbours();
    // Both hooks are plain assignments, so connecting again replaces them with the same functions
    // and adds no second call.
    hooks.resetCoverageForNewNetwork = ResetCombinedCoverageForNewNetwork;
    hooks.setCombinedCoverageColor = SetCombinedCoverageColor;
}

} // namespace coverage
