#include "pictures/PictureWarp.h"

#include "vltdlx32/QuadMerge.h"

namespace pictures {

SourceQuad WarpSourceQuad(const PictureGeoRef& source, const PictureGeoRef& destination) {
    SourceQuad q;
    // The answer "inside" does not matter: a corner off the source still
    // fixes the quadrilateral, and the merge leaves what it does not cover.
    GeoToPicture(source, destination.lon1, destination.lat1, q.x1, q.y1);
    GeoToPicture(source, destination.lon2, destination.lat2, q.x2, q.y2);
    GeoToPicture(source, destination.lon3, destination.lat3, q.x3, q.y3);
    GeoToPicture(source, destination.lon4, destination.lat4, q.x4, q.y4);
    return q;
}

bool WarpImage(const QImage& source, const PictureGeoRef& sourceGeo, QImage& destination,
               const PictureGeoRef& destinationGeo, const WarpSettings& settings) {
    const auto is32 = [](const QImage& i) {
        return i.format() == QImage::Format_RGB32 || i.format() == QImage::Format_ARGB32;
    };
    if (source.isNull() || destination.isNull() || !is32(source) || !is32(destination)) return false;
    const SourceQuad q = WarpSourceQuad(sourceGeo, destinationGeo);
    const vltdlx32::QuadMergeTarget target{reinterpret_cast<std::uint32_t*>(destination.bits()), destination.width(),
                                           destination.height(), destination.bytesPerLine() / 4};
    const vltdlx32::QuadMergeSource from{reinterpret_cast<const std::uint32_t*>(source.constBits()), source.width(),
                                         source.height(), source.bytesPerLine() / 4};
    const vltdlx32::QuadMergeInput in{0,    0,    destination.width(), destination.height(), q.x1, q.y1, q.x2,
                                      q.y2, q.x3, q.y3, q.x4,          q.y4, settings.mode, settings.contrast,
                                      settings.brightness, false};
    vltdlx32::MergeQuad(target, from, in, [](std::int32_t) { return true; });
    return true;
}

} // namespace pictures
