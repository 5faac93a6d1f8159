/*
 * Makes a stereo picture by handing the 2D map picture and the elevation grid to the library
 * function top3d, which writes into a new window's image. DrawStereoPicture runs as a long task,
 * and each way out passes through EndTask. UpdateStereoMarker works on a window afterwards,
 * telling a stereo picture by its Source text and placing its four Shape1 squares from the shared
 * cursor state.
 */
#include "views/StereoPicture.h"

#include "core/ComputationLibrary.h"
#include "core/TaskControl.h"
#include "core/UserMessages.h"
#include "core/ValueHelpers.h"
#include "pictures/GrayScale.h"
#include "pictures/OpenPicture.h"
#include "pictures/PictureState.h"
#include "pictures/RasterHelpers.h"
#include "overlays/UnitMarkerRules.h"
#include "pictures/frmPic.h"
#include "terrain/MapRecords.h"
#include "terrain/MapState.h"
#include "views/StereoMarker.h"
#include "vltdlx32/vltdlx32.h"
#include "terrain/RawCellReaders.h"

#include <cmath>

namespace views {

namespace {

QString stereoSource() { return QStringLiteral("Stereo - ") + QStringLiteral("Stereoscopic view (Red and Blue)"); }

} // namespace

frmPic* DrawStereoPicture() {
    if (!pictures::FindSource2DPicture()) {
        EndTask();
        return nullptr;
    }
    // The source is held in its own pointer because CurrentPicture is later set to the new window.
    frmPic* source = pictures::state().CurrentPicture.data();
    frmPic* target = source ? pictures::LoadPictureFile(QString(), PicType::NorthUpMap) : nullptr;
    LetWindowsCatchUp();
    BeginTask(Task::DrawStereo);
    if (!source || !target) {
        EndTask();
        return target;
    }
    PictureBox* box = target->Picture1;
    box->clearPicture();
    box->Cls();
    CopyCorners(*source, *target);
    // UpdateStereoMarker passes this text to IsStereoSource, so changing it can make the cursor
    // disappear.
    target->Source = stereoSource();
    const terrain::MapHeader& h = terrain::state().mapHeader;
    const float depthScale = StereoDepthScale(h.minx, h.maxx);
    pictures::state().CurrentPicture = target;

    QString error;
    auto* top3dFn = complib::Function<decltype(top3d)>("top3d", &error);
    if (!top3dFn) ShowMessage(error, MsgStyle::Exclamation);
    if (top3dFn) {
        // The library gets pixels as 32-bit words, so both images must be Format_RGB32 before the
        // casts. This copy has to live until the call returns.
        const QImage from = source->Picture1->image().convertToFormat(QImage::Format_RGB32);
        // A reference, not a copy: top3d writes straight into the window's own image.
        QImage& to = box->image();
        if (to.format() != QImage::Format_RGB32) to = to.convertToFormat(QImage::Format_RGB32);
        const vlt_grid_i16 grid = terrain::LibraryGrid(terrain::state().elevationGrid.raw(terrain::RawCellReaders::Key()));
        top3dFn(&grid, reinterpret_cast<const std::uint32_t*>(from.constBits()), from.width(), from.height(),
                std::int32_t(from.bytesPerLine()), reinterpret_cast<std::uint32_t*>(to.bits()), to.width(),
                to.height(), std::int32_t(to.bytesPerLine()), depthScale, h.minx);
    }
    box->update();
    // The picture is made persistent only when the library was found and the task was not stopped.
    if (top3dFn && TaskGoesOn()) pictures::MakePicturePersistent(box);
    EndTask();
    return target;
}

void UpdateStereoMarker(frmPic* window, float x, float y, float depthStep, bool relative) {
    if (!window) return;
    if (!overlays::IsStereoSource(window->Source)) {
        // Returning here leaves the shared cursor where it was.
        for (OverlayShape& s : window->Shape1) s.setVisible(false);
        return;
    }
    StereoMarkerState& m = stereoMarker();
    MoveStereoMarker(m, x, y, depthStep, relative);
    const StereoMarkerSquares q = StereoMarkerGeometry(m);
    // The order must match the Shape1 indexes: red, cyan, cyan frame, red frame.
    const QRect at[4] = {q.red, q.cyan, q.cyanFrame, q.redFrame};
    for (int i = 0; i < 4; ++i) {
        window->Shape1[std::size_t(i)].setGeometry(at[i].left(), at[i].top(), at[i].width(), at[i].height());
        window->Shape1[std::size_t(i)].setVisible(true);
    }
}

} // namespace views
