#include "core/LevelToSUnits.h"

#include "core/ProgramSettings.h"

#include <cmath>

namespace {

// S1 sits this many S-units below S9 on a scale relative to the threshold.
constexpr float kThresholdBelowS9_SUnits = 8.0f;
// Readings over S9 are shown in whole tens of dB from S9 + 5 dB on.
constexpr float kOverS9InTens_dB = 5.0f;
constexpr double kHighestOverS9_dB = 60.0;
constexpr double kHighestSUnit = 9.0;
// dBm to dBµV across 50 ohms: 1 µV is -107 dBm.
constexpr double kDbuvOverDbm_dB = 107.0;

} // namespace

std::int16_t LevelToSUnits(float level_dBm, float relative_dB, float frequency_MHz) {
    LinkToolSettings& scale = programSettings().link;
    const bool high = frequency_MHz >= kSUnitBandEdge_MHz;
    float& step_dB = high ? scale.SU4_dB : scale.SU2_dB;
    if (step_dB == 0) step_dB = high ? kSUnitStepFrom30Default_dB : kSUnitStepBelow30Default_dB;
    const float s9_uV = high ? scale.SU3_uV : scale.SU1_uV;

    // Level over S9 in dB, held in single precision: with an S9 level, the
    // level in dBµV minus the S9 level in dBµV; without one the receiver
    // threshold counts as S1.
    const float overS9_dB = s9_uV != 0
                                ? static_cast<float>(level_dBm - 20.0 * std::log10(s9_uV) + kDbuvOverDbm_dB)
                                : relative_dB - kThresholdBelowS9_SUnits * step_dB;

    // nearbyint rounds halves to the even neighbour: 25 dB over S9 reads S9+20.
    if (overS9_dB >= kOverS9InTens_dB) {
        const double tens_dB = 10.0 * std::nearbyint(overS9_dB / 10.0);
        return static_cast<std::int16_t>(std::fmax(10.0, std::fmin(kHighestOverS9_dB, tens_dB)));
    }
    const double units = std::nearbyint(overS9_dB / step_dB + kHighestSUnit);
    return static_cast<std::int16_t>(std::fmax(0.0, std::fmin(kHighestSUnit, units)));
}
