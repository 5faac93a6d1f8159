/*
 * Turns a level into a table colour: its floor picks the entry, and blur mixes in the following
 * one by the fraction. GetLevelColor supplies LevelColor with the shared signal table and the
 * network's blur bit.
 */
#include "coverage/LevelColor.h"

#include "network/NetworkModel.h"

#include <algorithm>
#include <cmath>

namespace coverage {

namespace {

constexpr int kLastColor = pictures::kScaleColorCount - 1;

// Clamped in floating point first, so that no value (an infinity, a level of
// 1e30) overflows the index; NaN takes colour 0.
int tableIndex(double index, int lowest) {
    if (std::isnan(index)) return lowest;
    return int(std::clamp(index, double(lowest), double(kLastColor)));
}

int blendChannel(int from, int to, double fraction) {
    const double v = std::nearbyint(from * (1.0 - fraction) + to * fraction);
    return int(std::clamp(v, 0.0, 255.0));
}

} // namespace

pictures::ScaleColor LevelColor(float value, const pictures::ColorTable& table, bool blur) {
    const double whole = std::floor(double(value));
    const pictures::ScaleColor c0 = table[std::size_t(tableIndex(whole, 0))];
    // The negated test also catches NaN, which returns colour 0 here, as values below 1 do.
    if (!blur || !(whole > 0)) return c0;
    const double fraction = double(value) - whole;
    // 3.25 mixes 75% of entry 3 with 25% of entry 4; at 11.5 both indices clamp to 11, giving the
    // last colour.
    const pictures::ScaleColor c1 = table[std::size_t(tableIndex(whole + 1, 1))];
    return pictures::ScaleRgb(blendChannel(pictures::RedOf(c0), pictures::RedOf(c1), fraction),
                              blendChannel(pictures::GreenOf(c0), pictures::GreenOf(c1), fraction),
                              blendChannel(pictures::BlueOf(c0), pictures::BlueOf(c1), fraction));
}

pictures::ScaleColor GetLevelColor(float value) {
    const bool blur = (network::state().coverage.Area & kAreaBlur) != 0;
    return LevelColor(value, pictures::colorScales().SignalColorTable, blur);
}

} // namespace coverage
