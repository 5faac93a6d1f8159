// The merge dialog's rules: the saved source, option ranges, the fitting
// zoom and the tile type each tile source draws.
#include "imagery/MergeDialogRules.h"
#include "pictures/PictureVariables.h"
#include "imagery/TileGrid.h"

#include <gtest/gtest.h>

namespace {

using namespace imagery;

// The setting holds the source times 100 plus its option, so 1201 is source 12 with option 1. A
// source past the last is held at 12, negative numbers and text that is no number give 0, and a
// fraction is dropped: 801.4 gives 8.
TEST(MergeDialogRules, SavedSource) {
    struct Case {
        const char* text;
        int source;
    };
    for (const Case& c : {Case{"1201", 12}, Case{"1500", 12}, Case{"-100", 0}, Case{"500", 5}, Case{"", 0},
                          Case{"abc", 0}, Case{"801.4", 8}, Case{"99", 0}})
        EXPECT_EQ(MergeSourceFromSetting(c.text), c.source) << c.text;
}

// An option outside its source's range is pulled to the nearer end: 0 rises to 1 for YahooMap, 35
// falls to 25 for Terraserver. For LandCover the 3 falls to 0.
TEST(MergeDialogRules, OptionsInRange) {
    EXPECT_EQ(NormaliseMergeOption(MergeSource::YahooMap, 0), 1);
    EXPECT_EQ(NormaliseMergeOption(MergeSource::VirtualEarth, 7), 3);
    EXPECT_EQ(NormaliseMergeOption(MergeSource::Terraserver, 35), 25);
    EXPECT_EQ(NormaliseMergeOption(MergeSource::Toporama, 9), 4);
    EXPECT_EQ(NormaliseMergeOption(MergeSource::LandCover, 3), 0);
}

// The corners run clockwise from the north-west: 1 and 2 share the north edge, 3 and 4 the south
// edge.
PictureGeoRef northUp(float west, float east, float south, float north, float width, float height) {
    PictureGeoRef g;
    g.Pictype = PicType::NorthUpMap;
    g.lon1 = west, g.lat1 = north, g.lon2 = east, g.lat2 = north;
    g.lon3 = east, g.lat3 = south, g.lon4 = west, g.lat4 = south;
    g.ScaleWidth = width, g.ScaleHeight = height;
    return g;
}

TEST(MergeDialogRules, FittingZoom) {
    // 0.5 degree over 512 pixels: 0.25 degree per tile, log2(1440) = 10.5 -> 10.
    EXPECT_EQ(FittingTileZoom(northUp(-73.5f, -73.0f, 45.0f, 45.5f, 512, 512)), 10);
    // The whole world over 512 pixels gives 1, shown as the bar's least, 2.
    EXPECT_EQ(FittingTileZoom(northUp(-180, 180, -80, 80, 512, 256)), 2);
    // 0.001 degree over 4000 pixels is 0.000064 degree per tile; log2(360 / 0.000064) = 22.4 is
    // held at the bar's highest zoom, 20.
    EXPECT_EQ(FittingTileZoom(northUp(10.0f, 10.001f, 45.0f, 45.001f, 4000, 4000)), 20);
}

// A source and option that stand for no tiles give type 0, for which TileTypeInfoOf has no entry.
TEST(MergeDialogRules, TileTypes) {
    EXPECT_EQ(MergeTileType(MergeSource::YahooMap, 1), TileType::YahooRoads);
    EXPECT_EQ(MergeTileType(MergeSource::YahooMap, 2), TileType::YahooAerial);
    EXPECT_EQ(MergeTileType(MergeSource::GoogleMap, 1), TileType::GoogleRoads);
    EXPECT_EQ(MergeTileType(MergeSource::GoogleMap, 2), TileType::GoogleAerial);
    EXPECT_EQ(MergeTileType(MergeSource::VirtualEarth, 2), TileType::VirtualEarthHybrid);
    EXPECT_EQ(MergeTileType(MergeSource::Toporama, 3), TileType::CanadaWmsOrtho);
    EXPECT_EQ(MergeTileType(MergeSource::Toporama, 4), TileType::CanadaWmsTopo);
    EXPECT_EQ(MergeTileType(MergeSource::Toporama, 0), 0);
    EXPECT_EQ(MergeTileType(MergeSource::OpenStreetMap, 1), TileType::OpenStreetMap);
    EXPECT_EQ(MergeTileType(MergeSource::LandCover, 0), 0);
}

} // namespace
