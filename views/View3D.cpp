#include "views/View3D.h"

#include "views/Observation.h"
#include "views/VisualSettings.h"

#include "coordinates/AngleHelpers.h"
#include "core/ValueHelpers.h"
#include "terrain/MapState.h"
#include "terrain/RawCellReaders.h"

#include <cmath>

namespace views {

namespace {

// Pi as the angles of the view have always been converted with.
constexpr double kPi = 3.14159265358979;

// Smallest picture a new map (and a new 3D picture) gets when the main
// window cannot say (the least map area of the picture windows).
constexpr int kLeastMapAreaWidth_px = 400;
constexpr int kLeastMapAreaHeight_px = 200;

// Focal length in pixels for each unit of `aper`: at the depth of the grid
// centre one grid cell then measures 1000 / disto pixels whatever aper is.
constexpr double kFocalPerAper_px = 1000.0;

// Depth (grid cells from the eye along the line of sight) at or below which a
// point counts as behind the eye.
constexpr double kNearestDepth_cells = 1.0;

// Nearest whole number, a half to the even neighbour (the default rounding
// mode), kept as a float: grid centres and halves of them.
float wholeHalfEven(double value) { return float(std::nearbyint(value)); }

bool finite(float value) { return std::isfinite(value); }

} // namespace

void ClampViewParameters(ViewParameters& v) {
    v.aper = ClampVar(kAperMin, kAperMax, v.aper);
    v.amplx = ClampVar(kAmplxMin, kAmplxMax, v.amplx);
    v.disto = ClampVar(kDistoMin, kDistoMax, v.disto);
    v.phi = ClampVar(kPhiMin_deg, kPhiMax_deg, v.phi);
    v.theta = ClampVar(kThetaMin_deg, kThetaMax_deg, v.theta);
    v.size = ClampVar(kSizeMin_km, kSizeMax_km, v.size);
}

void SetDefaultViewParameters(ViewParameters& v, QSize mapArea_px) {
    v.amplx = kAmplxDefault;
    v.phi = kPhiDefault_deg;
    v.theta = kThetaDefault_deg;
    v.disto = kDistoDefault;
    v.aper = kAperDefault;
    v.size = kSizeDefault_km;
    v.PictureWidth = std::int16_t(ClampVar(0, 32767, mapArea_px.width()));
    v.PictureHeight = std::int16_t(ClampVar(0, 32767, mapArea_px.height()));
    // Exact halves: an odd width puts the centre between two pixels.
    v.ofx = float(v.PictureWidth) / 2.0f;
    v.ofy = float(v.PictureHeight) / 2.0f;
}

ViewTerms DeriveViewTerms(const ViewParameters& v, int lastColumn, int lastRow) {
    ViewTerms t;
    const float theta_rad = float(double(v.theta) * kPi / 180.0);
    const float phi_rad = float(double(v.phi) * kPi / 180.0);
    const double cosT = std::cos(double(theta_rad)), sinT = std::sin(double(theta_rad));
    const double cosP = std::cos(double(phi_rad)), sinP = std::sin(double(phi_rad));
    t.ct = float(cosT);
    t.st = float(sinT);
    t.r1 = float(sinT * cosP);
    t.r2 = float(-cosT * cosP);
    t.r3 = float(-sinP);
    t.d1 = float(sinT * sinP);
    t.d2 = float(-cosT * sinP);
    t.d3 = float(cosP);
    t.F_px = float(double(v.aper) * kFocalPerAper_px);
    t.E_cells = float(double(v.aper) * double(v.disto));
    // With amplx 1 a metre of height is as long as a metre of north-south
    // distance: H rows span `size` km.
    t.q3 = float(double(v.amplx) / double(v.size) * double(lastRow) / 1000.0);
    t.cc = wholeHalfEven(double(lastColumn) / 2.0);
    t.cr = wholeHalfEven(double(lastRow) / 2.0);
    t.ox = v.ofx;
    t.oy = v.ofy;
    t.h0 = v.hmoy;
    return t;
}

bool Project3DPoint(const ViewTerms& t, float x, float y, float z_m, QPoint& point) {
    // Centred on the grid centre: x' east, y' south, z' up, in grid cells.
    const float xc = x - t.cc;
    const float yc = t.cr - y;
    const float zc = (z_m - t.h0) * t.q3;
    const double depth = double(t.d1) * xc + double(t.d2) * yc - double(t.d3) * zc + double(t.E_cells);
    // Also false for a depth that is not a number.
    if (!(depth > kNearestDepth_cells)) return false;
    const double scale = double(t.F_px) / depth;
    const double px = double(t.ox) + scale * (double(t.ct) * xc + double(t.st) * yc);
    const double py = double(t.oy) - scale * (double(t.r1) * xc + double(t.r2) * yc - double(t.r3) * zc);
    const std::optional<std::int32_t> X = RoundToInt32(px);
    const std::optional<std::int32_t> Y = RoundToInt32(py);
    if (!X || !Y) return false;
    point = QPoint(*X, *Y);
    return true;
}

bool ViewValuesUsable(const PictureVariables& p) {
    for (float value : {p.amplx, p.phi, p.theta, p.disto, p.aper, p.size, p.ofx, p.ofy, p.w3, p.h3, p.q3,
                        p.hmoy, p.lon1, p.lat1, p.lon2, p.lat4})
        if (!finite(value)) return false;
    // A grid has at least one cell each way, and a drawn view a distance of
    // at least kDistoMin: zeros are lines the side file did not have.
    if (!(p.w3 > 0) || !(p.h3 > 0) || !(p.disto > 0)) return false;
    // The position is a fraction of the corners' span.
    return p.lon2 != p.lon1 && p.lat1 != p.lat4;
}

ViewState& state() {
    static ViewState s;
    return s;
}

ViewNeighbours& neighbours() {
    static ViewNeighbours n;
    return n;
}

void Set3DViewParameters(bool clamp) {
    ViewState& s = state();
    if (clamp) {
        ClampViewParameters(s.View3DParameters);
    } else {
        const auto& area = neighbours().mapAreaPixels;
        SetDefaultViewParameters(s.View3DParameters,
                                 area ? area() : QSize(kLeastMapAreaWidth_px, kLeastMapAreaHeight_px));
    }
    const terrain::ElevationGrid& grid = terrain::state().elevationGrid.raw(terrain::RawCellReaders::Key());
    s.terms = DeriveViewTerms(s.View3DParameters, grid.lastColumn(), grid.lastRow());
}

bool Project3DPoint(float x, float y, float z_m, QPoint& point) {
    return Project3DPoint(state().terms, x, y, z_m, point);
}

bool ProjectGeoTo3DPicture(const PictureVariables& picture, float lon_deg, float lat_deg, float height_m,
                           float& x, float& y) {
    if (picture.Pictype != PicType::View3D) return false;
    if (!ViewValuesUsable(picture)) return false;
    // Fractions across the picture's map, west to east and south to north.
    const double fx = (double(lon_deg) - picture.lon1) / (double(picture.lon2) - picture.lon1);
    const double fy = (double(lat_deg) - picture.lat4) / (double(picture.lat1) - picture.lat4);
    if (!(fx >= 0.0 && fx <= 1.0 && fy >= 0.0 && fy <= 1.0)) return false;

    // The picture's view becomes the program's (its picture size aside).
    ViewState& s = state();
    ViewParameters& v = s.View3DParameters;
    v.amplx = picture.amplx;
    v.aper = picture.aper;
    v.disto = picture.disto;
    v.ofx = picture.ofx;
    v.ofy = picture.ofy;
    v.phi = picture.phi;
    v.size = picture.size;
    v.theta = picture.theta;
    v.hmoy = picture.hmoy;
    Set3DViewParameters(true);
    // The grid the picture was drawn from, not the one in memory.
    s.terms.cc = wholeHalfEven(0.5 * double(picture.w3));
    s.terms.cr = wholeHalfEven(0.5 * double(picture.h3));
    s.terms.q3 = picture.q3;

    QPoint pixel;
    if (!Project3DPoint(s.terms, float(double(picture.w3) * fx), float(double(picture.h3) * fy), height_m, pixel))
        return false;
    x = float(pixel.x());
    y = float(pixel.y());
    return true;
}

VisualSettings& visualSettings() {
    static VisualSettings s;
    return s;
}

void ResetViewsForNewNetwork() {
    Set3DViewParameters(false);
    visualSettings() = VisualSettings{};
    observationState().options = ObserveOptions{};
}

} // namespace views
