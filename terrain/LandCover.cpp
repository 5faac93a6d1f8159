#include "terrain/LandCover.h"

#include "terrain/MapRecords.h"

#include <algorithm>

namespace terrain {

namespace {

// Built-in clutter of classes 0..13: Water, Evergreen Needleleaf Forest,
// Evergreen Broadleaf Forest, Deciduous Needleleaf Forest, Deciduous
// Broadleaf Forest, Mixed Forest, Woodland, Wooded Grassland, Closed
// Shrubland, Open Shrubland, Grassland, Cropland, Bare Ground, Urban and
// Built-up.
constexpr std::array<double, 14> kBuiltInHeight_m{0, 15, 25, 15, 15, 15, 10, 5, 1, 1, 1, 1, 0, 10};
constexpr std::array<double, 14> kBuiltInDensity{0, 1.0, 0.6, 1.0, 0.6, 0.7, 0.7, 0.1, 0.1, 0.1, 0.05, 0, 0, 1.0};

// Display colours of classes 0..13 (red, green, blue), in the order above.
constexpr std::array<std::array<std::int32_t, 3>, 14> kClassColours{{
    {0, 30, 70}, {1, 100, 0}, {1, 130, 0}, {151, 191, 71}, {2, 220, 0}, {0, 255, 0}, {146, 174, 47},
    {220, 206, 0}, {255, 173, 0}, {255, 251, 195}, {140, 72, 9}, {247, 165, 255}, {255, 199, 174}, {0, 255, 255}}};
// Class 14 has no name and shows black; 15 (no class known) and anything
// above show white.
constexpr std::uint8_t kUnnamedClass = 14;
constexpr std::int32_t kBlack = 0;
constexpr std::int32_t kWhite = 0xFFFFFF;

void applyBuiltInClutter(ClutterTable& table) {
    std::copy(kBuiltInHeight_m.begin(), kBuiltInHeight_m.end(), table.height_m.begin());
    std::copy(kBuiltInDensity.begin(), kBuiltInDensity.end(), table.density.begin());
    table.loaded = true;
}

} // namespace

ClutterTable& clutterTable() {
    static ClutterTable table;
    return table;
}

float GetLandHeight(std::int16_t landCoverClass) {
    ClutterTable& table = clutterTable();
    if (!table.loaded || landCoverClass < 0) applyBuiltInClutter(table);
    const int index = std::clamp<int>(landCoverClass, 0, kLandCoverClassCount - 1);
    return float(table.height_m[std::size_t(index)]);
}

std::int32_t GetLandCoverColor(std::uint8_t landCoverClass) {
    if (landCoverClass < kClassColours.size()) {
        const auto& c = kClassColours[landCoverClass];
        return c[0] + 256 * c[1] + 65536 * c[2];
    }
    return landCoverClass == kUnnamedClass ? kBlack : kWhite;
}

std::uint8_t GetLandCover(float, float) { return kNoLandCoverClass; }

} // namespace terrain
