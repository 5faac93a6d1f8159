#pragma once
// Pictures for the warp tests: a source of 64 x 48 pixels, 1/64 degree a
// pixel, its upper-left pixel centre on 10 E, 50 N, and destinations whose
// pixel centres map onto the source by an affine map P(i, j) = A + i u + j v
// in source pixels (corners chosen on whole source pixels).
#include "pictures/OpenPicture.h"
#include "pictures/PictureVariables.h"
#include "pictures/frmPic.h"
#include "tests/pictures/PictureFixtures.h"

#include <QImage>
#include <QPointF>

namespace warptest {

inline constexpr int kSourceWidth = 64;
inline constexpr int kSourceHeight = 48;
inline constexpr double kStep_deg = 1.0 / 64;
inline constexpr QRgb kFill = 0xFF0AC81E;   // the destination's colour before the warp

struct Affine {
    double ax, ay, ux, uy, vx, vy;
    QPointF at(double i, double j) const { return {ax + i * ux + j * vx, ay + i * uy + j * vy}; }
};

inline double lonOf(double x) { return 10 + x * kStep_deg; }
inline double latOf(double y) { return 50 - y * kStep_deg; }

inline void setCorners(PictureVariables& v, const Affine& a, int w, int h) {
    const QPointF p[4] = {a.at(0, 0), a.at(w - 1, 0), a.at(w - 1, h - 1), a.at(0, h - 1)};
    v.lon1 = float(lonOf(p[0].x())), v.lat1 = float(latOf(p[0].y()));
    v.lon2 = float(lonOf(p[1].x())), v.lat2 = float(latOf(p[1].y()));
    v.lon3 = float(lonOf(p[2].x())), v.lat3 = float(latOf(p[2].y()));
    v.lon4 = float(lonOf(p[3].x())), v.lat4 = float(latOf(p[3].y()));
}

inline const Affine kIdentity{0, 0, 1, 0, 0, 1};

// A picture window showing `image` with the geo-reference of `a`.
inline frmPic* pictureWindow(const QImage& image, const Affine& a, std::int16_t pictype) {
    frmPic* w = pictures::LoadPictureFile(QString(), -1);
    if (!w) return nullptr;
    w->Picture1->setAutoSize(true);
    w->Picture1->setPicture(image);
    w->Picture1->setAutoSize(false);
    w->Pictype = pictype;
    setCorners(*w, a, image.width(), image.height());
    w->PicIsNew = false;
    return w;
}

inline QImage filled(int w, int h) {
    QImage i(w, h, QImage::Format_RGB32);
    i.fill(kFill);
    return i;
}

inline QImage source() { return picturetest::pattern(kSourceWidth, kSourceHeight); }

} // namespace warptest
