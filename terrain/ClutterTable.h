#pragma once
// The clutter of the land-cover classes: what the land-cover layer
// (terrain/LandCover.h) keeps and the user's landheight.dat
// (terrain/LandHeightFile.h) overrides.
#include <array>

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

} // namespace terrain
