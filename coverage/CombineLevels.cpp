#include "coverage/CombineLevels.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace coverage {

namespace {

// Codes are tenths of a dB and amplitudes add: 20 log10 in tenths.
constexpr double kTenthsPerDecadeOfAmplitude = 200.0;

} // namespace

std::int16_t CombineLevels(std::int16_t a, std::int16_t b) {
    const double sum = std::pow(10.0, -a / kTenthsPerDecadeOfAmplitude) +
                       std::pow(10.0, -b / kTenthsPerDecadeOfAmplitude);
    const double combined = -std::nearbyint(kTenthsPerDecadeOfAmplitude * std::log10(sum));
    // Two very strong signals (codes near -32768) sum beyond the code's range;
    // the strongest code says so, where 0 (a middling level) would not.
    return static_cast<std::int16_t>(std::clamp(combined, double(std::numeric_limits<std::int16_t>::min()),
                                                double(std::numeric_limits<std::int16_t>::max())));
}

} // namespace coverage
