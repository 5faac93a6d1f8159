/*
 * Draws the map as a 3D picture in a new window or in the one being edited. Draw3DPicture sizes
 * and shows the window, derives the view terms from the shared view state and the current map,
 * reads the current 2D picture as the source and lets Render3DCells fill the image while a
 * callback keeps the windows responsive. storeView records the view in the window, and the picture
 * is made persistent only when the drawing ran to its end.
 */
#include "views/Picture3D.h"

#include "core/ArgText.h"
#include "core/Settings.h"
#include "core/TaskControl.h"
#include "pictures/PictureState.h"
#include "pictures/PictureWindows.h"
#include "pictures/RasterHelpers.h"
#include "pictures/frmPic.h"
#include "terrain/MapState.h"
#include "views/Picture3DCells.h"
#include "views/View3D.h"
#include "terrain/RawCellReaders.h"

#include <QPainter>

namespace views {

namespace {

const QColor kBackground(128, 128, 128);
// The picture is refreshed and the progress bar moved on every tenth line.
constexpr int kRefreshEveryLines = 10;

QString noSourceText() { return QStringLiteral("No valid 2D source picture"); }

void storeView(frmPic& w, const ViewParameters& v, const ViewTerms& t, int lastColumn, int lastRow) {
    const terrain::MapCorners& k = terrain::state().mapCorners;
    w.lon1 = k.lon1, w.lat1 = k.lat1, w.lon2 = k.lon2, w.lat2 = k.lat2;
    w.lon3 = k.lon3, w.lat3 = k.lat3, w.lon4 = k.lon4, w.lat4 = k.lat4;
    w.amplx = v.amplx, w.phi = v.phi, w.theta = v.theta, w.disto = v.disto, w.aper = v.aper, w.size = v.size;
    w.ofx = v.ofx, w.ofy = v.ofy;
    w.w3 = float(lastColumn), w.h3 = float(lastRow), w.q3 = t.q3, w.hmoy = t.h0;
}

frmPic* targetWindow() {
    // The result is null when no window can be made or, for an edit, when EditedPicture is empty.
    // The counter moves only after a window exists.
    Picture3DState& s = picture3DState();
    if (!s.New3DPictureFlag) return s.EditedPicture.data();
    frmPic* w = pictures::CreatePictureWindow();
    if (!w) return nullptr;
    ++s.Pic3DCounter;
    w->Source = QStringLiteral("3D picture");
    w->filename = QStringLiteral("Pic3D%1.%2")
                      .arg(ArgText(s.Pic3DCounter),
                           ArgText(ReadSetting(QStringLiteral("PicExt"), QStringLiteral("bmp"))));
    w->setWindowTitle(w->filename);
    return w;
}

} // namespace

Picture3DState& picture3DState() {
    static Picture3DState s;
    return s;
}

frmPic* Draw3DPicture() {
    frmPic* w = targetWindow();
    if (!w) return nullptr;
    ViewState& vs = state();
    // The picture window does nothing of its own as it becomes active.
    pictures::state().QuietActivation = true;
    w->Pictype = PicType::View3D;
    w->Picture1->setPictureSize(vs.View3DParameters.PictureWidth, vs.View3DParameters.PictureHeight);
    w->show();
    pictures::ArrangePictureForm(w);
    pictures::state().QuietActivation = false;

    BeginTask(Task::Draw3DMap);
    const terrain::MapState& map = terrain::state();
    vs.View3DParameters.size = map.mapHeader.size;
    vs.View3DParameters.hmoy = map.mapHeader.hmoy;
    // The map's size and hmoy go in first, and the terms are taken from the state only after this
    // call.
    Set3DViewParameters(true);
    // The last column and row index, not the counts: a grid of 1201 columns gives W = 1200.
    const int W = map.elevationGrid.columns() - 1, H = map.elevationGrid.rows() - 1;

    PictureBox* box = w->Picture1;
    box->clearPicture();
    box->image().fill(kBackground);
    box->update();
    LetWindowsCatchUp();
    // Stored before the source check, so the window holds its view even when the drawing fails or
    // is stopped.
    storeView(*w, vs.View3DParameters, vs.terms, W, H);

    PixelArray source;
    frmPic* from = pictures::state().CurrentPicture.data();
    if (!from || !pictures::PictureToPixels(from->Picture1, source, false) || source.width() < 1) {
        // Ending the task here gives the menus and pictures back; the message
        // stays in the status line.
        EndTask();
        SetStatusText(noSourceText());
        return w;
    }

    // Copies, because the callback lets other windows act during the drawing: a change to the
    // shared state then cannot mix two views in one picture.
    const ViewTerms terms = vs.terms;
    const float theta = vs.View3DParameters.theta;
    const bool finished = Render3DCells(box->image(), map.elevationGrid.raw(terrain::RawCellReaders::Key()), source, terms, theta,
                                        [box](int outer, double progress) {
                                            if (outer % kRefreshEveryLines == 0) {
                                                box->update();
                                                SetProgress(progress);
                                            }
                                            LetWindowsCatchUp();
                                            return TaskGoesOn();
                                        });
    box->update();
    if (finished) {
        pictures::MakePicturePersistent(box);
        storeView(*w, vs.View3DParameters, terms, W, H);
    }
    EndTask();
    return w;
}

} // namespace views
