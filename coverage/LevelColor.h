#pragma once
// The colour of a coverage level on the twelve-colour signal scale
// (pictures::colorScales().SignalColorTable).
#include "pictures/ColorScales.h"

namespace coverage {

// Bit of CoverageSettings::Area that blends neighbouring scale colours.
inline constexpr std::int16_t kAreaBlur = 4;

// The colour of `value` (0x00BBGGRR): entry floor(value) of the table, within
// 0..11. With `blur`, a value above 1 blends that entry with the next one
// (within 1..11) by its fraction, channel by channel, rounded to the even
// neighbour on halves.
pictures::ScaleColor LevelColor(float value, const pictures::ColorTable& table, bool blur);

// The same with the signal scale and the network's "Blur" option
// (network::state().coverage.Area bit kAreaBlur).
pictures::ScaleColor GetLevelColor(float value);

} // namespace coverage
