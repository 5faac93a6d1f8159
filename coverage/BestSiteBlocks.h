#pragma once
// The blocks of a best-site search, without windows: for one target, which
// blocks of the picture would reach it if the centre station stood at the
// block's centre; the colour and legend of the share of targets a block
// reaches.
//
// A block's link runs from the block's centre to the target, as the radio
// link of a centre unit moved onto the block would: the grid profile of the
// map in memory (map elevations at both ends, the target's end optionally
// replaced), the Longley-Rice call prepared once per target, and no antenna
// patterns. The block counts when the target's level minus the loss is above
// 0 dB.
//
// A row depends on its index alone and writes only the worker's workspace
// (own profile and propagation record), so rows may be computed on every
// core (OrderedRows) and still give the counts of one thread.
#include "coordinates/GeoTransforms.h"
#include "coverage/PixelBounds.h"
#include "link/LinkParameters.h"
#include "link/LinkRecords.h"

#include <QString>

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

namespace coverage {

// The blocks of the picture: columns 0..lastColumn, rows 0..lastRow of
// blockSize_px pixels, the last ones reaching past the edge when the picture
// is not a whole number of blocks. Coordinates are whole pixels in 32 bits.
struct BestSiteGrid {
    PictureGeoRef picture;          // where block centres lie
    int blockSize_px = 5;
    int lastColumn = -1;
    int lastRow = -1;
    std::optional<PixelBounds> selection;   // only blocks whose centre lies inside

    int columns() const { return lastColumn + 1; }
    int rows() const { return lastRow + 1; }
    // Block centres, in the single precision the picture transform takes.
    float centreX(int c) const { return float(c * blockSize_px) + float(blockSize_px) / 2.0f; }
    float centreY(int r) const { return float(r * blockSize_px) + float(blockSize_px) / 2.0f; }
    bool rowTaken(int r) const;
    bool blockTaken(int c, int r) const;
};

// The grid over a picture of the given pixel size: round(size / block) - 1
// (halves to even) as last column and row.
BestSiteGrid BestSiteGridFor(const PictureGeoRef& picture, int blockSize_px, std::optional<PixelBounds> selection);

// One target, ready for the workers.
struct BestSiteTarget {
    float longitude_deg = 0;
    float latitude_deg = 0;
    // The elevation the target's end of every profile takes; none keeps the
    // map's.
    std::optional<float> endElevation_m;
    // The elevation came from the waypoint file, not from the ground under
    // the target: the target's end then stands there even where the map
    // holds no ground data. Otherwise a target where the map has none is
    // reached by no block, as the radio link window refuses such a link.
    bool endElevationFromFile = false;
    // The system gain the loss is measured against (CovDir), dB.
    double level_dB = 0;
    // Prepared with PrepareLongleyRiceCall after SetLinkParameters(centre,
    // target, net); without an entry every block's call fails.
    radiolink::LongleyRiceCall call;
    // False when SetLinkParameters could not complete the pair: no block
    // reaches the target, and no library failure is reported.
    bool linkComplete = true;
};

struct BestSiteWorkspace {
    radiolink::PathProfile profile;
    PropagationRecord record{};
    int failures = 0;          // propagation calls that gave no number
    QString failureReason;     // why the first did
};

// Per block of a row: 1 when it reaches the target, 0 when it does not or
// was not computed (outside the selection, the picture or the map),
// kBlockWithoutGround when its centre stands where the map holds no ground
// data (no antenna base for the centre: it reaches nothing).
using CoveredRow = std::vector<std::uint8_t>;
inline constexpr std::uint8_t kBlockWithoutGround = 2;

CoveredRow ComputeBestSiteRow(const BestSiteGrid& grid, const BestSiteTarget& target, int r,
                              BestSiteWorkspace& workspace);

// The counters of one search: (column, row), the column varying fastest.
struct BlockCoverCount {
    int columns = 0;
    int rows = 0;
    std::vector<std::int32_t> count;
    void reset(const BestSiteGrid& grid);
    std::int32_t& at(int c, int r) { return count[std::size_t(r) * std::size_t(columns) + std::size_t(c)]; }
    std::int32_t at(int c, int r) const { return count[std::size_t(r) * std::size_t(columns) + std::size_t(c)]; }
};

// The colour index 0..11 of a block that reaches `count` of `targets`
// targets on the scale from minPercent (colour 1) to maxPercent (colour 11),
// a tenth of the window a step, rounded halves to even. With equal limits
// the scale is a threshold: 11 at or above it, 0 below.
int BestSiteColourIndex(std::int32_t count, std::int32_t targets, float minPercent, float maxPercent);

// The 11 thresholds of the "Coverage (%)" legend: min + (max - min) * i / 10.
std::array<float, 11> BestSiteLegendThresholds(float minPercent, float maxPercent);

} // namespace coverage
