#pragma once
// Warping one geo-referenced image into another without windows: where the
// destination's corners fall in the source, and the resampling of the source
// onto the whole destination. WarpPictureInto (WarpPicture.h) does the same
// on picture windows through the computation library; both share one loop,
// so they give the same pixels.
#include "coordinates/GeoTransforms.h"
#include "pictures/MergePixels.h"

#include <QImage>
#include <cstdint>

namespace pictures {

// How the warped source meets the destination (MergeMode), and the contrast
// and brightness applied to the source. Copy with 1.0 and 1.0 gives the
// source's pixels unchanged.
struct WarpSettings {
    std::int16_t mode = MergeMode::Copy;
    float contrast = 1.0f;
    float brightness = 1.0f;
};

// Where the centres of the destination's corner pixels (upper left, upper
// right, lower right, lower left) fall in the source's pixels, as whole pixels
// the way GeoToPicture gives them. Corners off the source keep their positions
// (negative or beyond its size). Pictures of a type GeoToPicture cannot place
// give -1 for every coordinate.
SourceQuad WarpSourceQuad(const PictureGeoRef& source, const PictureGeoRef& destination);

// Fills `destination` (Format_RGB32, its size the one in destinationGeo) from
// `source` through the two geo-references: every destination pixel whose place
// lies inside the source takes the bilinear sample there, merged by the
// settings; every other pixel keeps its colour. False when an image is empty
// or not 32-bit.
bool WarpImage(const QImage& source, const PictureGeoRef& sourceGeo, QImage& destination,
               const PictureGeoRef& destinationGeo, const WarpSettings& settings = {});

} // namespace pictures
