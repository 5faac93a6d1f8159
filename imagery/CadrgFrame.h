#pragma once
// Reading one CADRG frame: a NITF file whose single image is a 1536 x 1536
// pixel frame of 6 x 6 subframes, each 256 x 256 pixels coded by vector
// quantisation (4 x 4 pixel kernels, 12-bit codes, a 4096-entry codebook)
// into a colour table. The reader takes its data from fixed offsets and the
// simple layout of such frames; it does not walk the NITF extensions.
#include "pictures/PixelArray.h"

#include <QIODevice>
#include <QString>

#include <cstdint>
#include <functional>
#include <optional>

namespace imagery {

inline constexpr int kCadrgFrameSide_px = 1536;
inline constexpr int kCadrgSubframeSide_px = 256;
inline constexpr int kCadrgSubframesPerSide = 6;

// A latitude/longitude box in degrees.
struct GeoBox {
    float minLat_deg = 90, minLon_deg = 180, maxLat_deg = -90, maxLon_deg = -180;   // empty
    void include(float lat_deg, float lon_deg);
};

// The next `count` (1..4) bytes of the device as a big-endian number;
// nothing when they cannot be read or the value is 2^31 or more.
std::optional<std::int32_t> ReadBigEndianInt(int count, QIODevice& file);

// The frame's four IGEOLO corners ("ddmmssNdddmmssE" x 4) folded into a box;
// the empty box when the field is not 60 characters.
GeoBox CadrgCornerBox(const QByteArray& igeolo);

// Reads the frame at `path` into `frame` (1536 x 1536, white where no
// subframe is decoded) when it overlaps `box` (strictly: touching an edge is
// no overlap). *frameBox receives the frame's box from its corners. False
// for a file that is not such a frame, lies outside the box, cannot be read,
// or when keepGoing() answers false after a subframe; *problem then says
// why, naming the file ("" for a frame that merely lies outside the box or
// was stopped). Numbers from the headers are checked against the file:
// nothing is read past the image data or the file's end.
bool ReadCadrgFrame(const QString& path, const GeoBox& box, PixelArray& frame, GeoBox* frameBox = nullptr,
                    QString* problem = nullptr, const std::function<bool()>& keepGoing = {});

// The box of the frame read last by ReadCadrgFrame.
GeoBox& CadrgFrameBox();

} // namespace imagery
