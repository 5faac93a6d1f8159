#pragma once
// The minimum signal of an interference plot as a margin over the mobile's
// receiver threshold, from the link the wanted transmitter makes with it.
// Kept apart from the dialog state: both headers name their signal units.
#include <cstdint>

namespace coverage {

// GetCoverageThresholds' low margin for the wanted transmitter and the mobile
// in the net, the dialog's threshold in `signalUnit`, at the frequency the
// last SetLinkParameters left. Throws CoverageFailure as it does.
float InterferenceLowMargin_dB(std::int16_t wanted, std::int16_t mobile, std::int16_t net, std::int16_t signalUnit,
                               float low, float high);

} // namespace coverage
