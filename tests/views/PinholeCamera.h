#pragma once
// An independent model of the 3D view's camera, for checking the projection:
// a pinhole camera placed with QMatrix4x4::lookAt.
//
// World space is in grid cells with its origin on the grid centre: X east,
// Y north, Z up, where a height counts q3 cells per metre above the
// reference elevation. The eye looks at the origin from E cells away; its
// line of sight leans `phi` degrees from straight down and its horizontal part
// points `theta` degrees clockwise from north. The top of the screen is the
// way the line of sight leans forward (north on a plan looking straight down
// with theta 0; straight up when the eye looks north horizontally). A point
// at depth d in front of the eye lands F / d pixels per cell from the screen
// centre (ofx, ofy), screen y growing downward.
#include <QMatrix4x4>
#include <QPointF>
#include <QVector3D>

#include <cmath>
#include <numbers>
#include <optional>

namespace viewtest {

struct Camera {
    double theta_deg = 0, phi_deg = 0;
    double eyeDistance_cells = 0;   // E
    double focal_px = 0;            // F
    double centreX_px = 0, centreY_px = 0;
};

// The camera of a view's settings, or of the settings a 3D picture keeps:
// the eye aper x disto cells from the grid centre, focal length aper x 1000
// pixels, the screen centre at (ofx, ofy).
template <class View>
Camera CameraOf(const View& v) {
    Camera cam;
    cam.theta_deg = v.theta;
    cam.phi_deg = v.phi;
    cam.eyeDistance_cells = double(v.aper) * v.disto;
    cam.focal_px = double(v.aper) * 1000.0;
    cam.centreX_px = v.ofx;
    cam.centreY_px = v.ofy;
    return cam;
}

// Where a world point lands, or nothing when its depth is 1 cell or less.
inline std::optional<QPointF> Shoot(const Camera& cam, double east_cells, double north_cells, double up_cells) {
    const double t = cam.theta_deg * std::numbers::pi / 180.0, p = cam.phi_deg * std::numbers::pi / 180.0;
    const QVector3D forward(float(std::sin(p) * std::sin(t)), float(std::sin(p) * std::cos(t)), float(-std::cos(p)));
    const QVector3D up(float(std::cos(p) * std::sin(t)), float(std::cos(p) * std::cos(t)), float(std::sin(p)));
    const QVector3D eye = -float(cam.eyeDistance_cells) * forward;
    QMatrix4x4 view;
    view.lookAt(eye, QVector3D(0, 0, 0), up);
    // Camera space: x right, y up, the eye looking down -z.
    const QVector3D c = view.map(QVector3D(float(east_cells), float(north_cells), float(up_cells)));
    const double depth = -double(c.z());
    if (depth <= 1.0) return std::nullopt;
    const double scale = cam.focal_px / depth;
    return QPointF(cam.centreX_px + scale * c.x(), cam.centreY_px - scale * c.y());
}

} // namespace viewtest
