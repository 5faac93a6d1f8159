// The display colours of the land-cover classes.
#include "terrain/LandCover.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace {

struct ColourCase {
    std::uint8_t landCoverClass;
    int red, green, blue;
};

// Colours are program colours: red + 256 green + 65536 blue. Class 14 has
// no name and is black; 15 (no class known) and anything above are white.
TEST(LandCoverColor, ClassColours) {
    for (const ColourCase c : {ColourCase{0, 0, 30, 70}, {3, 151, 191, 71}, {10, 140, 72, 9}, {13, 0, 255, 255},
                               {14, 0, 0, 0}, {15, 255, 255, 255}, {200, 255, 255, 255}})
        EXPECT_EQ(terrain::GetLandCoverColor(c.landCoverClass), c.red + 256 * c.green + 65536 * c.blue)
            << int(c.landCoverClass);
}

} // namespace
