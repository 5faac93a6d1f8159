#pragma once
// S-meter reading of a received level: S0..S9, then S9 plus 10, 20, ... 60 dB.
// This header is the least the picture windows need (the cursor read-out of a
// signal layer in S-units): the conversion with the program's default scale,
// relative to the receiver threshold (no S9 levels; 6 dB per S-unit below
// 30 MHz, 3 dB from 30 MHz). The S-unit options dialog and its four settings
// belong to the radio link analysis and replace the fixed scale below when
// they arrive.
#include <cmath>
#include <cstdint>

struct SUnitScale {
    float s9Below30_uV = 0;     // 0: readings relative to the receiver threshold
    float stepBelow30_dB = 6;
    float s9From30_uV = 0;
    float stepFrom30_dB = 3;
};

inline SUnitScale& sUnitScale() {
    static SUnitScale scale;
    return scale;
}

// level_dBm: received level; relative_dB: level above the receiver threshold.
inline std::int16_t LevelToSUnits(float level_dBm, float relative_dB, float frequency_MHz) {
    SUnitScale& scale = sUnitScale();
    const bool high = frequency_MHz >= 30.0f;
    float& step_dB = high ? scale.stepFrom30_dB : scale.stepBelow30_dB;
    if (step_dB == 0) step_dB = high ? 3.0f : 6.0f;
    const float s9_uV = high ? scale.s9From30_uV : scale.s9Below30_uV;
    // Level over S9 in dB; without an S9 level the receiver threshold counts as S1.
    const float overS9_dB = s9_uV != 0
                                ? static_cast<float>(level_dBm - 20.0 * std::log10(s9_uV) + 107.0)
                                : relative_dB - 8.0f * step_dB;
    // nearbyint rounds halves to the even neighbour.
    if (overS9_dB >= 5) {
        const double tens = 10.0 * std::nearbyint(overS9_dB / 10.0);
        return static_cast<std::int16_t>(std::fmax(10.0, std::fmin(60.0, tens)));
    }
    const double units = std::nearbyint(overS9_dB / step_dB + 9.0);
    return static_cast<std::int16_t>(std::fmax(0.0, std::fmin(9.0, units)));
}
