#pragma once
// The end-of-job sound of coverage plots, best-site searches and routes.
#include <QString>

namespace coverage {

inline constexpr char kCompleteSoundFileName[] = "complete.wav";

// Plays complete.wav of the program folder when the file exists and the
// CompleteSound option is set; returns at once. True when a player was
// started (false also on a system without a sound player).
bool PlayCompleteSound();

} // namespace coverage
