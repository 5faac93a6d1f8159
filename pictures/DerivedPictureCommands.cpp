#include "pictures/DerivedPictureCommands.h"

#include "core/UserMessages.h"
#include "pictures/DerivedPictures.h"
#include "pictures/MergePixels.h"
#include "pictures/NeighbourLinks.h"
#include "pictures/OpenPicture.h"
#include "pictures/PictureGeoRef.h"
#include "pictures/PictureState.h"
#include "pictures/PictureWindows.h"
#include "pictures/WarpPicture.h"
#include "pictures/frmPic.h"

#include <QColor>

namespace pictures {

namespace {

// The picture box's own back colour, kept where the source does not reach.
const QColor kUncoveredGrey(128, 128, 128);

frmPic* activePicture() { return AsPictureWindow(MainActiveChild()); }

// The new window the geometry describes, or nullptr after telling the user
// that the picture would be too large.
frmPic* newPictureWindow(const NewPictureGeometry& g, std::int16_t pictype, bool withCorners) {
    if (const QString problem = PictureSizeProblem(g.width_px, g.height_px); !problem.isEmpty()) {
        ShowMessage(problem, MsgStyle::Exclamation);
        return nullptr;
    }
    frmPic* w = LoadPictureFile(QString(), PicType::Calibrated);
    if (!w) return nullptr;
    w->Pictype = pictype;
    PictureVariables corners;
    if (withCorners) {
        corners.lon1 = g.geo.lon1, corners.lat1 = g.geo.lat1, corners.lon2 = g.geo.lon2, corners.lat2 = g.geo.lat2;
        corners.lon3 = g.geo.lon3, corners.lat3 = g.geo.lat3, corners.lon4 = g.geo.lon4, corners.lat4 = g.geo.lat4;
    }
    CopyCorners(corners, *w);
    w->Picture1->setPictureSize(int(g.width_px), int(g.height_px));
    return w;
}

void warpInto(frmPic* source, const PictureGeoRef& sourceGeo, frmPic* target, const PictureGeoRef& targetGeo) {
    ArrangePictureForm(target);
    state().SilentKeep = true;
    detail::WarpPictureInto(source, sourceGeo, target, targetGeo, MergeMode::Copy, 1.0f, 1.0f);
}

} // namespace

void RotateStretchPicture(float angle_deg, float stretch) {
    frmPic* source = activePicture();
    if (!source || source->Pictype > PicType::Calibrated || source->Pictype < PicType::Uncalibrated) return;
    PictureGeoRef sourceGeo = GeoRefOf(*source);
    // A bare picture is turned through the unit square; neither it nor the
    // new picture is given that square as a calibration.
    const bool bare = source->Pictype == PicType::Uncalibrated || HasNoCalibration(sourceGeo);
    if (bare) sourceGeo = UnitSquareGeoRef(sourceGeo.ScaleWidth, sourceGeo.ScaleHeight);
    const NewPictureGeometry g = RotateStretchGeometry(sourceGeo, angle_deg, stretch);
    frmPic* target = newPictureWindow(g, bare ? PicType::Uncalibrated : PicType::Calibrated, !bare);
    if (!target) return;
    target->Picture1->setBackColor(QColor(255, 255, 255));   // the corners the turned picture leaves
    warpInto(source, sourceGeo, target, g.geo);
}

void FitPictureToWindow() {
    frmPic* source = activePicture();
    if (!source) return;
    RotateStretchPicture(0, FitToWindowFactor(source->innerWidth(), source->innerHeight(),
                                              source->Picture1->ScaleWidth(), source->Picture1->ScaleHeight()));
}

void ProjectPicture() {
    frmPic* source = activePicture();
    if (!source) return;
    const PictureGeoRef sourceGeo = GeoRefOf(*source);
    const std::optional<NewPictureGeometry> g = ProjectionGeometry(sourceGeo);
    if (!g) return;
    frmPic* target = newPictureWindow(*g, PicType::Calibrated, true);
    if (!target) return;
    target->Picture1->setBackColor(kUncoveredGrey);   // shows where the trapezoid leaves the rectangle
    warpInto(source, sourceGeo, target, g->geo);
}

void OrthorectifyPicture() {
    frmPic* source = activePicture();
    if (!source) return;
    const PictureGeoRef sourceGeo = GeoRefOf(*source);
    const std::optional<NewPictureGeometry> g = OrthorectifyGeometry(sourceGeo);
    if (!g) return;
    frmPic* target = newPictureWindow(*g, PicType::NorthUpMap, true);
    if (!target) return;
    target->Picture1->setBackColor(kUncoveredGrey);
    target->Source = source->Source + QStringLiteral(" (Orthorectified)");
    warpInto(source, sourceGeo, target, g->geo);
}

} // namespace pictures
