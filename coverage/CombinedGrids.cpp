// The level rules of the combined cartesian coverage.
#include "coverage/CombinedGrids.h"

#include "core/LevelToSUnits.h"
#include "core/ValueHelpers.h"
#include "coverage/CoverageFailure.h"
#include "coverage/CoverageOptions.h"

#include <cmath>

namespace coverage {

namespace {

// Each network style byte packs two settings: the top bit says whether its class is drawn, and the
// low seven bits hold a threshold stored with 50 added so that it can go below zero.
constexpr std::uint8_t kDrawClass = 0x80;
constexpr std::uint8_t kThresholdBits = 0x7F;
constexpr int kThresholdOffset = 50;

bool has(const CombinedStyle& style, std::uint16_t option) { return (style.options & option) != 0; }

// A smaller loss is a stronger signal, so the tests run from the strongest class down: at or below
// the To loss green, below the From loss yellow, otherwise red. The style bytes run the other way,
// index 2 for green and 0 for red. A class whose draw bit is off gives no colour, and the block
// does not fall through to another class.
std::optional<pictures::ScaleColor> networkClassColour(int loss, const UnitLimits& limits,
                                                       const CombinedStyle& style) {
    if (float(loss) <= limits.ToLoss) {
        if (style.networkStyle[2] & kDrawClass) return kLightGreen;
    } else if (float(loss) < limits.FromLoss) {
        if (style.networkStyle[1] & kDrawClass) return kYellow;
    } else if (style.networkStyle[0] & kDrawClass) {
        return kLightRed;
    }
    return std::nullopt;
}

} // namespace

// A size below 1 becomes 1, which also keeps the divisions valid. Because the counts are rounded,
// the last column may overhang the picture or stop short of it: 807 pixels in blocks of 10 give 81
// columns, 804 give 80.
BlockLayout LayoutBlocks(int pictureWidth, int pictureHeight, int blockSize) {
    BlockLayout layout;
    layout.size = blockSize < 1 ? 1 : blockSize;
    layout.cols = int(std::nearbyint(double(pictureWidth) / layout.size));
    layout.rows = int(std::nearbyint(double(pictureHeight) / layout.size));
    return layout;
}

void CombinedGrids::reset(const BlockLayout& layout) {
    // redim takes the highest index, not the count, hence the minus one.
    const int w = layout.cols - 1, h = layout.rows - 1;
    combined.redim(w, h);
    bestLevel.redim(w, h);
    bestUnit.redim(w, h);
    unitLevel.redim(w, h);
    std::fill(combined.values().begin(), combined.values().end(), kLevelNotComputed);
    std::fill(bestLevel.values().begin(), bestLevel.values().end(), kLevelNotComputed);
    resetUnitLevels();
}

// Called on its own, this clears one unit's levels while the best level, best unit and combined
// grids go on accumulating over the units.
void CombinedGrids::resetUnitLevels() {
    std::fill(unitLevel.values().begin(), unitLevel.values().end(), kLevelNotComputed);
}

// With si10 = 60, unit 1 at -100 beats the initial 20000 and leads. Unit 2 at -130 becomes best
// but is only 30 ahead, so nobody leads. Unit 3 at -200 is 70 ahead of -130 and takes the lead.
// The best level is the smallest so far, so a margin over it is a margin over all earlier units.
void RecordUnitLevel(CombinedGrids& grids, int c, int r, std::int16_t v, std::int16_t unit, float si10,
                     bool amplitudeSum) {
    grids.unitLevel.at(c, r) = v;
    std::int16_t& best = grids.bestLevel.at(c, r);
    std::int16_t& bestUnit = grids.bestUnit.at(c, r);
    if (v < best) {
        bestUnit = float(best - v) >= si10 ? unit : std::int16_t(0);
        // The margin above needs the old best level, so it is replaced only afterwards.
        best = v;
    } else if (bestUnit != 0 && float(v - best) < si10) {
        // The leader keeps its level but loses the lead once a later unit comes within the margin.
        // After that, only a new smallest level with the full margin can set a leader again.
        bestUnit = 0;
    }
    std::int16_t& combined = grids.combined.at(c, r);
    if (amplitudeSum) {
        // The no-profile mark is a code and not a level, so it must not enter the amplitude sum as
        // if it were one.
        const std::int16_t before = combined == kLevelNoProfile ? kLevelNotComputed : combined;
        combined = CombineLevels(before, v);
    } else {
        combined = best;
    }
}

void RecordNoProfile(CombinedGrids& grids, int c, int r) {
    std::int16_t& combined = grids.combined.at(c, r);
    if (combined == kLevelNotComputed) combined = kLevelNoProfile;
}

// The range is negative when To is the stronger end. With From 1400 and To 1000 it is -400: level
// 0 gives 1, -200 gives 6, -400 gives 11, and +10 gives 0.75, floored to 0.
int RainbowIndex(int a, const UnitLimits& limits, const CombinedStyle& style) {
    double x = 0;
    if (style.signalUnit != 0) {
        const double range = double(limits.ToLoss) - double(limits.FromLoss);
        if (range == 0) throw CoverageFailure(QStringLiteral("The From and To levels of the signal range are equal."));
        x = std::floor(double(a) / range * 10.0 + 1.0);
    } else {
        // FromLoss + a is the path loss in tenths of a dB, so m is the margin in dB over the
        // receiver threshold. A gain of 150, FromLoss 1400 and a = -200 give 150 - 120 = 30.
        const float m = limits.SystemGain - (limits.FromLoss + float(a)) / 10.0f;
        const int s = LevelToSUnits(m + limits.RxThreshold, m, limits.Frequency);
        if (s == 0) return 0;
        const double range = double(style.toS) - double(style.fromS);
        if (range == 0) throw CoverageFailure(QStringLiteral("The From and To levels of the signal range are equal."));
        x = (double(s) - style.fromS) / range * 10.0 + 1.0;
    }
    // The clamp keeps the result a valid index into the signal colours, however far the level lies
    // outside the range.
    return int(std::nearbyint(MaxVar(0.0, MinVar(11.0, x))));
}

// netLoss is the absolute loss in tenths of a dB, while v is the same level relative to From; the
// rainbow uses v and the other styles netLoss. Network style takes precedence over the rainbow,
// and the rainbow over the single colour.
std::optional<pictures::ScaleColor> UnitBlockColour(int netLoss, int v, const UnitLimits& limits,
                                                    const CombinedStyle& style) {
    if (has(style, CoverageOption::NetworkStyle)) return networkClassColour(netLoss, limits, style);
    if (style.rainbow) {
        const int index = RainbowIndex(v, limits, style);
        if (has(style, CoverageOption::UpperBound) && float(v) <= limits.ToLoss - limits.FromLoss) return std::nullopt;
        if (index <= 0 && has(style, CoverageOption::SolidBlocks)) return std::nullopt;
        return style.signalColors[std::size_t(index)];
    }
    if (float(netLoss) <= limits.FromLoss && !(has(style, CoverageOption::UpperBound) && float(netLoss) <= limits.ToLoss))
        return style.coverageColor;
    return std::nullopt;
}

CombinedBlock ClassifyCombinedBlock(std::int16_t a, std::int16_t bestUnit, const UnitLimits& limits,
                                    const CombinedStyle& style) {
    CombinedBlock block;
    if (a == kLevelNoProfile) {
        block.noProfile = true;
        return block;
    }
    // Adding FromLoss turns the relative code back into an absolute loss, which the limits can be
    // compared with.
    const int h = int(std::nearbyint(double(a) + double(limits.FromLoss)));
    const bool upper = has(style, CoverageOption::UpperBound);
    if (has(style, CoverageOption::BestUnit)) {
        if (float(h) > limits.FromLoss || bestUnit < 1 || (upper && float(h) <= limits.ToLoss)) return block;
        block.covered = true;
        // The colour lookup gets a number held within the units table.
        const int unit = int(MaxVar(style.firstUnit, MinVar(style.lastUnit, int(bestUnit))));
        if (style.unitColour) block.colour = style.unitColour(unit);
        return block;
    }
    if (has(style, CoverageOption::NetworkStyle)) {
        block.colour = networkClassColour(h, limits, style);
        // Coverage here depends on the level alone, so a block whose class is not drawn can still
        // count as covered.
        block.covered = float(h) < limits.FromLoss;
        return block;
    }
    if (style.rainbow) {
        const int index = RainbowIndex(a, limits, style);
        block.covered = index >= 1;
        if (upper && float(a) <= limits.ToLoss - limits.FromLoss) return block;
        if (index <= 0 && has(style, CoverageOption::SolidBlocks)) return block;
        block.colour = style.signalColors[std::size_t(index)];
        return block;
    }
    if (float(h) > limits.FromLoss || (upper && float(h) <= limits.ToLoss)) return block;
    block.covered = true;
    block.colour = style.coverageColor;
    return block;
}

// Style byte 175 is 47 without its top bit, so the threshold is -3 dB; 181 gives 53 and so 3 dB.
int YellowThreshold(const std::array<std::uint8_t, 3>& style) { return int(style[0] & kThresholdBits) - kThresholdOffset; }
int GreenThreshold(const std::array<std::uint8_t, 3>& style) { return int(style[1] & kThresholdBits) - kThresholdOffset; }

std::int16_t LevelCode(double value) {
    // The limits are applied before the cast, because converting a double outside the 16-bit range
    // is undefined. A value of 25000 becomes 19998.
    const double n = std::nearbyint(value);
    // A level that is no number is the weakest there is, never the strongest.
    if (std::isnan(n) || n > double(kLevelNoProfile - 1)) return std::int16_t(kLevelNoProfile - 1);
    if (n < -32768.0) return -32768;
    return std::int16_t(n);
}

} // namespace coverage
