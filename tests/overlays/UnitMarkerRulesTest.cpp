// The marker rules that need no window: the tick bit of a coverage option
// value held in a float, icon numbers against the icon table, and which
// pictures carry markers.
#include "overlays/UnitMarkerRules.h"

#include "pictures/PictureVariables.h"

#include <gtest/gtest.h>

#include <limits>

using namespace overlays;

namespace {

TEST(UnitMarkerRules, TheTickIsBitZeroOfTheWholeNumber) {
    struct Case {
        float value;
        bool ticked;
    };
    // The value is rounded to the nearest whole number before bit 0 is read: 1.4 becomes 1 and is
    // ticked, 1.6 becomes 2 and is not. The half in 2.5 goes to the even 2, as rounding up to 3
    // would set the bit. A value too large for an integer, or NaN, counts as not ticked.
    for (const Case c : {Case{0, false}, {1, true}, {2, false}, {3, true}, {1.4f, true}, {1.6f, false},
                         {2.5f, false}, {-1, true}, {1e30f, false}, {std::numeric_limits<float>::quiet_NaN(), false}}) {
        network::UnitExtra extra;
        extra.coverageBits = c.value;
        EXPECT_EQ(UnitTicked(extra), c.ticked) << c.value;
    }
}

TEST(UnitMarkerRules, IconNumbersPastTheTableTakeItsLastIcon) {
    struct Case {
        int number, count, index;
    };
    // Icon numbers start at 1 and indexes at 0, so 89 of 89 gives 88, and 90 is held at 88 too.
    // Zero, a negative number or an empty table gives -1, no icon.
    for (const Case c : {Case{0, 89, -1}, {1, 89, 0}, {89, 89, 88}, {90, 89, 88}, {200, 89, 88}, {200, 300, 199},
                         {-3, 89, -1}, {5, 0, -1}})
        EXPECT_EQ(UnitIconIndex(c.number, c.count), c.index) << c.number << " of " << c.count;
}

TEST(UnitMarkerRules, MapPicturesCarryMarkers) {
    EXPECT_TRUE(CarriesUnitMarkers(PicType::NorthUpMap, QStringLiteral("alps.map")));
    EXPECT_TRUE(CarriesUnitMarkers(PicType::Calibrated, QStringLiteral("scan.jpg")));
    // The word stereo rules a map out only at the start of its source, in any letter case; further
    // in, as here, it does not matter.
    EXPECT_TRUE(CarriesUnitMarkers(PicType::NorthUpMap, QStringLiteral("map of stereo sites")));
    EXPECT_FALSE(CarriesUnitMarkers(PicType::NorthUpMap, QStringLiteral("sTeReO pair")));
    EXPECT_FALSE(CarriesUnitMarkers(PicType::View3D, QStringLiteral("3D")));
    EXPECT_FALSE(CarriesUnitMarkers(PicType::PathPicture, QStringLiteral("path")));
    EXPECT_FALSE(CarriesUnitMarkers(PicType::Uncalibrated, QStringLiteral("photo")));
}

} // namespace
