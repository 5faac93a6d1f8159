#pragma once
// New picture windows whose corners are calibrated to a box of degrees:
// what the imagery and raster map tests and benchmarks draw into.
// Free of the test framework, so that the benchmarks can use it too.
#include "pictures/OpenPicture.h"
#include "pictures/PictureBox.h"
#include "pictures/PictureVariables.h"
#include "pictures/frmPic.h"

#include <QImage>
#include <QString>

#include <cstdint>

namespace picturetest {

inline constexpr QRgb kBlankPixel = 0xFFFFFFFF;   // opaque white

// The place and size of a picture, corners in degrees.
struct PictureArea {
    float west, south, east, north;
    int width_px, height_px;
};

// The corners, clockwise from the north-west one, are the area's.
inline void SetCorners(frmPic& w, const PictureArea& a) {
    w.lon1 = a.west, w.lat1 = a.north, w.lon2 = a.east, w.lat2 = a.north;
    w.lon3 = a.east, w.lat3 = a.south, w.lon4 = a.west, w.lat4 = a.south;
}

// A white image of the area's size in a new window; null when the window
// could not be opened.
inline frmPic* OpenBlankPicture(const PictureArea& a, std::int16_t pictype = PicType::NorthUpMap) {
    frmPic* w = pictures::LoadPictureFile(QString(), -1);
    if (!w) return nullptr;
    QImage image(a.width_px, a.height_px, QImage::Format_RGB32);
    image.fill(kBlankPixel);
    // Auto size on while the image goes in makes the window take its size.
    w->Picture1->setAutoSize(true);
    w->Picture1->setPicture(image);
    w->Picture1->setAutoSize(false);
    w->Pictype = pictype;
    SetCorners(*w, a);
    w->PicIsNew = false;
    return w;
}

// A new window whose picture box is given the area's size (the image the
// box makes for it) and whose corners are the area's.
inline frmPic* OpenSizedPicture(const PictureArea& a, std::int16_t pictype) {
    frmPic* w = pictures::LoadPictureFile(QString(), -1);
    if (!w) return nullptr;
    w->Picture1->setPictureSize(a.width_px, a.height_px);
    w->Pictype = pictype;
    SetCorners(*w, a);
    return w;
}

} // namespace picturetest
