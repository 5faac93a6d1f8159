#pragma once
// Land cover as profiles and the propagation model see it: the class of a
// place and the clutter (height and density) of each class.
//
// What is here is what the path profile and the link computation need
// today: the clutter table with its built-in values and the class lookup.
// Land-cover files (the global grid and the one-degree tiles), the override
// file landheight.dat and the filling of the map's land-cover grid come with
// the land-cover loader, which replaces GetLandCover's answer.
#include <array>
#include <cstdint>

namespace terrain {

inline constexpr int kLandCoverClassCount = 16;   // classes 0..15

// Per land-cover class 0..15 the clutter height (m) and density (fraction,
// 0.6 = 60 %), handed whole to the Longley-Rice call. Both start at 0; the
// built-in values cover classes 0..13 only.
struct ClutterTable {
    std::array<double, kLandCoverClassCount> height_m{};
    std::array<double, kLandCoverClassCount> density{};
    bool loaded = false;   // the built-in values were applied at least once
};

ClutterTable& clutterTable();

// With class >= 0: the clutter height of the class (clamped to 0..15), the
// built-in values applied first when the table was never loaded. A negative
// class writes the built-in values of classes 0..13 again (14 and 15 keep
// theirs) and answers the height of class 0.
float GetLandHeight(std::int16_t landCoverClass);

// Display colour of a land-cover class as a program colour (red + 256 green
// + 65536 blue): classes 0..13 their own colour, 14 black, 15 and above
// white.
std::int32_t GetLandCoverColor(std::uint8_t landCoverClass);

// The land-cover class at a place; 15 (no class known) while no land-cover
// source is in use.
std::uint8_t GetLandCover(float lat_deg, float lon_deg);

} // namespace terrain
