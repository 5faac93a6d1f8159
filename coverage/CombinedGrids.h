#pragma once
// The grids of a combined cartesian coverage plot and the rules that turn
// their level codes into grid updates, colours and the covered count.
//
// Level codes are tenths of a dB of path loss, relative to the From level of
// the plot (0 at From, negative above it, positive below it); 20000 = block
// not computed, 19999 = no terrain profile (CombineLevels.h). A block (c, r)
// covers the picture pixels from (c b, r b) to (c b + b, r b + b).
#include "coverage/CombineLevels.h"
#include "pictures/ColorScales.h"
#include "pictures/SignalLayer.h"

#include <array>
#include <cstdint>
#include <functional>
#include <optional>

namespace coverage {

// Block layout of a picture: cols = nearest(width / b), rows = nearest(height
// / b), halves to even.
struct BlockLayout {
    int size = 1;   // b, pixels
    int cols = 0;
    int rows = 0;
    // Where a block's level is computed: its centre, or the pixel (c, r)
    // itself for blocks of one pixel.
    float pointX(int c) const { return size == 1 ? float(c) : float(c * size) + float(size) / 2.0f; }
    float pointY(int r) const { return size == 1 ? float(r) : float(r * size) + float(size) / 2.0f; }
};
BlockLayout LayoutBlocks(int pictureWidth, int pictureHeight, int blockSize);

// The four grids, (0..cols - 1, 0..rows - 1), in the signal-layer grid type
// so that they can be attached to a picture and saved as they are.
struct CombinedGrids {
    pictures::SignalGrid combined;    // best level, or amplitude sum; 19999 no profile
    pictures::SignalGrid bestLevel;   // smallest level so far
    pictures::SignalGrid bestUnit;    // the unit leading by MinimumSI, 0 for none
    pictures::SignalGrid unitLevel;   // the levels of the unit being computed

    // Sized for the layout: combined, best level and unit level 20000, best unit 0.
    void reset(const BlockLayout& layout);
    void resetUnitLevels();
};

// Record unit u's level v at block (c, r): the best-unit rule with si10 =
// MinimumSI x 10, then the combined code (amplitude sum or best level). A
// block some unit could not reach (19999) takes the level as if no unit had
// given one.
void RecordUnitLevel(CombinedGrids& grids, int c, int r, std::int16_t v, std::int16_t unit, float si10,
                     bool amplitudeSum);
// A unit found no profile to the block: marked 19999 while no unit gave it a
// level, so that a level given earlier or later is never lost.
void RecordNoProfile(CombinedGrids& grids, int c, int r);

// The limits of one fixed unit, in level codes and dB.
struct UnitLimits {
    float FromLoss = 0;       // tenths of a dB of path loss at the From level
    float ToLoss = 0;         // at the To level
    float SystemGain = 0;     // dB, the system gain of the plotted direction without patterns (S-units)
    float RxThreshold = 0;    // dBm
    float Frequency = 0;      // MHz
};

// How a plot colours its blocks: the option word and the colours.
struct CombinedStyle {
    std::uint16_t options = 0;
    bool rainbow = false;     // ColorScaleKind 1
    int signalUnit = 1;       // 0 S-units
    float fromS = 1;          // the S-unit range (CombinedSignalRange[0])
    float toS = 40;
    std::array<std::uint8_t, 3> networkStyle{175, 181, 129};
    std::int32_t coverageColor = 0x00FFFF;
    pictures::ColorTable signalColors{};
    // The back colour of a unit (best-unit plot).
    std::function<std::int32_t(int unit)> unitColour;
    // The bounds of the units table, for the best unit's colour.
    int firstUnit = 1;
    int lastUnit = 1;
};

// The rainbow index 0..11 of relative level a: the From level falls on 1,
// the To level on 11, weaker levels on 0. Throws CoverageFailure when the
// range has no width.
int RainbowIndex(int a, const UnitLimits& limits, const CombinedStyle& style);

// The colour of a block in a unit's own plot, or none.
std::optional<pictures::ScaleColor> UnitBlockColour(int netLoss, int v, const UnitLimits& limits,
                                                    const CombinedStyle& style);

// A block of the combined plot.
struct CombinedBlock {
    bool noProfile = false;   // drawn as a red diagonal, neither covered nor counted
    bool covered = false;
    std::optional<pictures::ScaleColor> colour;
};
CombinedBlock ClassifyCombinedBlock(std::int16_t a, std::int16_t bestUnit, const UnitLimits& limits,
                                    const CombinedStyle& style);

inline constexpr pictures::ScaleColor kLightGreen = 0x00FF00;
inline constexpr pictures::ScaleColor kYellow = 0x00FFFF;
inline constexpr pictures::ScaleColor kLightRed = 0x0000FF;

// The yellow and green thresholds of the network style, dB over the receiver
// threshold.
int YellowThreshold(const std::array<std::uint8_t, 3>& style);
int GreenThreshold(const std::array<std::uint8_t, 3>& style);

// The nearest whole number, halves to even, kept within the 16-bit level
// codes below 19999 (a level can never read as "not computed").
std::int16_t LevelCode(double value);

} // namespace coverage
