#pragma once
// Land cover as profiles and the propagation model see it: the class of a
// place, the clutter (height and density) of each class, the class names and
// display colours.
//
// The class of a place comes from the land-cover files (LandCoverFiles.h);
// the clutter table starts from built-in values that the user's override
// file (landheight.dat, LandHeightFile.h) may replace.
#include "terrain/ClutterTable.h"

#include <QString>

#include <array>
#include <cstdint>

namespace terrain {

inline constexpr int kNamedLandCoverClasses = 14; // classes 0..13 have names

ClutterTable& clutterTable();

// With class >= 0: the clutter height of the class (clamped to 0..15), the
// built-in values and LandHeightFile applied first when the table was never
// loaded. -1 writes the built-in values of classes 0..13 again (14 and 15
// keep theirs) and answers the height of class 0. -2 (and any other negative
// value) does the same and then reads LandHeightFile when it exists and its
// name ends in "dat" (any case).
float GetLandHeight(std::int16_t landCoverClass);

// Display colours of the classes as program colours (red + 256 green +
// 65536 blue): classes 0..13 their own, every other entry 0.
std::array<std::int32_t, kLandCoverClassCount>& landCoverPalette();
void InitLandCoverColors();

// Display colour of a land-cover class: classes 0..13 their palette colour,
// 14 black, 15 and above white. An empty palette is filled first.
std::int32_t GetLandCoverColor(std::uint8_t landCoverClass);

// The colour with its red and blue bytes exchanged: program colours
// (0x00BBGGRR) become picture pixels (0x00RRGGBB) and back.
constexpr std::uint32_t SwapRedBlueBytes(std::uint32_t colour) {
    return (colour & 0xFF00FF00u) | ((colour & 0xFFu) << 16) | ((colour >> 16) & 0xFFu);
}

// Labels on a class colour are white when each of red, green and blue is at
// most 160, else black.
bool LandCoverLabelIsWhite(std::int32_t colour);

// The name of classes 0..13 ("Water" .. "Urban and Built-up"), "" for any
// other value.
QString LandCoverClassName(std::int16_t landCoverClass);

// The land-cover class at a place; 15 when no class is known (no file, a
// position outside the file, a read error). Defined with the file readers.
std::uint8_t GetLandCover(float lat_deg, float lon_deg);

} // namespace terrain
