// The block test of the interference plots.
#include "coverage/InterferenceJudgement.h"

#include <cmath>

namespace coverage {

// Tests run in a fixed order: missing link, minimum signal, level difference and, for simulcast,
// delay. The delay therefore counts only where neither level dominates.
BlockVerdict JudgeInterferenceBlock(const InterferenceTest& test, const std::optional<TransmitterAtBlock>& wanted,
                                    const std::optional<TransmitterAtBlock>& interferer) {
    if (!wanted || !interferer) return BlockVerdict::Unpainted;
    const float l1 = wanted->level_dB;
    const float l2 = interferer->level_dB;
    if (test.acceptableDelay_s > 0) {
        // Simulcast: either transmitter may serve the block.
        if (l1 < test.lowMargin_dB && l2 < test.lowMargin_dB) return BlockVerdict::Unpainted;
        // The sign is dropped because either transmitter may dominate: with a minimum of 10 dB,
        // levels of 30 and 18 pass in both orders.
        if (std::fabs(l1 - l2) >= test.minimumSI_dB) return BlockVerdict::SIMet;
        // A delay of 10 microseconds allows a path difference of about 2998 m; exactly the limit
        // is still acceptable.
        const double maxDelayDistance_m = test.acceptableDelay_s * kSpeedOfLight_mps;
        if (std::fabs(wanted->delayDistance_m - interferer->delayDistance_m) > maxDelayDistance_m)
            return BlockVerdict::SINotMet;
        return BlockVerdict::AcceptableDelay;
    }
    if (l1 < test.lowMargin_dB) return BlockVerdict::Unpainted;
    // Here the sign matters: 25 against 15 dB just meets a minimum of 10, while a stronger
    // interferer gives a negative difference.
    if (l1 - l2 >= test.minimumSI_dB) return BlockVerdict::SIMet;
    return BlockVerdict::SINotMet;
}

double DelayDistance_m(double transmitterRadius_m, double mobileRadius_m, double pathLength_m, double earthRadius_m,
                       double takeOffTime_s) {
    const double theta = pathLength_m / earthRadius_m;
    const double q = mobileRadius_m;
    const double r = transmitterRadius_m;
    const double chord2 = q * q + r * r - 2 * r * q * std::cos(theta);
    // Rounding can push the square slightly below 0 when the antennas nearly coincide; the clamp
    // keeps sqrt from returning NaN.
    return std::sqrt(chord2 > 0 ? chord2 : 0) + takeOffTime_s * kSpeedOfLight_mps;
}

int CartesianBlockCount(int pixels, int block) {
    if (block <= 0) return 0;
    // 1000 pixels in blocks of 16 give 62.5, which rounds to 62.
    return int(std::nearbyint(double(pixels) / block));
}

double LocalEarthRadius_m(double latitude_deg, double semiMajor_m, double semiMinor_m) {
    const double phi = latitude_deg * M_PI / 180.0;
    const double s = std::sin(phi) / semiMinor_m;
    const double c = std::cos(phi) / semiMajor_m;
    return 1.0 / std::sqrt(s * s + c * c);
}

} // namespace coverage
