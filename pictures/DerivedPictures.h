#pragma once
// The geometry of the pictures made from a picture: turned and stretched,
// fitted to its window, projected with converging meridians, orthorectified
// into a north-up picture. Each gives the new picture's size and corners; the
// window commands (DerivedPictureCommands.h) make the window and warp the
// source into it.
//
// Pixel convention throughout: a picture's corners lie on the centres of its
// corner pixels (GeoTransforms.h).
#include "coordinates/GeoTransforms.h"

#include <QLocale>
#include <QString>
#include <cstdint>
#include <optional>

namespace pictures {

// Largest picture the program makes: 16-bit sides (the picture files' and
// side files' sizes) and at most 256 MiB of 32-bit pixels.
inline constexpr std::int64_t kMaxPictureSide_px = 32767;
inline constexpr std::int64_t kMaxPicturePixels = std::int64_t(1) << 26;

// "" when a picture of width x height pixels can be made; otherwise the
// message that refuses it, giving the size.
QString PictureSizeProblem(std::int64_t width_px, std::int64_t height_px);

// A picture to be made: its size and geo-reference.
struct NewPictureGeometry {
    std::int64_t width_px = 0;
    std::int64_t height_px = 0;
    PictureGeoRef geo;   // Pictype and corners; ScaleWidth and ScaleHeight = the size
};

// The unit square an uncalibrated picture is placed on for a warp: upper
// left (0, 1), upper right (1, 1), lower right (1, 0), lower left (0, 0).
PictureGeoRef UnitSquareGeoRef(float width_px, float height_px);

// True when all four corner longitudes are 0: the picture has no calibration.
bool HasNoCalibration(const PictureGeoRef& picture);

// The source turned clockwise by angle_deg about its centre and its size in
// pixels multiplied by `stretch`; the new picture is the bounding box of the
// turned source and covers the same ground whatever the stretch. The source
// must be placeable (Pictype 1 or 2). Angle 0 with stretch 1 gives the
// source's own size and corners.
NewPictureGeometry RotateStretchGeometry(const PictureGeoRef& source, float angle_deg, float stretch);

// The factor "Fit to a window" stretches a picture by: the smaller of
// (innerWidth - 1) / pictureWidth and (innerHeight - 1) / pictureHeight, the
// width ratio on a tie.
float FitToWindowFactor(int innerWidth_px, int innerHeight_px, int pictureWidth_px, int pictureHeight_px);

// The projection of a calibrated picture whose meridians converge toward the
// pole: its polar edge widened by the cosine term of the edge latitudes.
// Nothing for a picture that is not Pictype 1 or 2, has no calibration, or
// spans more than 180 degrees of longitude.
std::optional<NewPictureGeometry> ProjectionGeometry(const PictureGeoRef& source);

// The north-up picture with square ground pixels at its mean latitude over
// the bounding box of a calibrated quadrilateral, never narrower than the
// source. Nothing for a picture that is not Pictype 2, has no calibration or
// spans more than 180 degrees of longitude. Sizes are computed without limit;
// PictureSizeProblem tells whether they can be made.
std::optional<NewPictureGeometry> OrthorectifyGeometry(const PictureGeoRef& source);

// The values of the rotate and stretch dialog: the angle clamped to
// -360..360 and the stretch factor to 0.05..20; a text that is no number (in
// `locale`) counts as 0. draw is false for angle 0 with factor 1.
struct RotateStretchRequest {
    float angle_deg = 0;
    float stretch = 1;
    bool draw = false;
};
RotateStretchRequest ReadRotateStretch(const QString& angleText, const QString& stretchText,
                                       const QLocale& locale);

} // namespace pictures
