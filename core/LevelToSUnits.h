#pragma once
// S-meter reading of a received level: S0..S9, then S9 plus 10, 20, ... 60 dB.
//
// The scale is the one of the S-unit options (settings SU1..SU4, kept in
// programSettings().link): per band, below 30 MHz and from 30 MHz up, an S9
// level in microvolts across 50 ohms (0: the scale is relative to the
// receiver threshold, which then counts as S1) and a step in dB per S-unit.
// Every conversion reads the settings as they stand, so a change made in the
// options dialog applies to the next reading everywhere.
#include <cstdint>

// The band edge of the two scales and the steps a band falls back to when its
// setting holds 0 (the values a new installation starts with).
inline constexpr float kSUnitBandEdge_MHz = 30.0f;
inline constexpr float kSUnitStepBelow30Default_dB = 6.0f;
inline constexpr float kSUnitStepFrom30Default_dB = 3.0f;

// level_dBm: received level; relative_dB: level above the receiver threshold;
// frequency_MHz picks the band. A band step of 0 in the settings is replaced
// by that band's default there, for the rest of the run (and is written so at
// exit). Reading: 0..9, or 10, 20, ..., 60 for S9 plus that many dB.
std::int16_t LevelToSUnits(float level_dBm, float relative_dB, float frequency_MHz);
