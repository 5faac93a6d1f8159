/*
 * Stores callables in the hook objects through which the network, picture and radio link code
 * reach the views. Each hook gets a plain function or a small lambda that adapts the arguments,
 * such as widening ints to floats or adding a trailing 0. Nothing is drawn while connecting; the
 * work happens when a hook is called.
 */
#include "views/ViewConnections.h"

#include "core/LoopGate.h"
#include "core/WindowCloseGate.h"
#include "network/NetworkNeighbours.h"
#include "pictures/CursorReadout.h"
#include "pictures/frmPic.h"
#include "pictures/PictureHelpers.h"
#include "pictures/frmPicPro.h"
#include "pictures/PictureMouse.h"
#include "views/StereoPicture.h"
#include "views/ObservationView.h"
#include "views/Observation.h"
#include "views/frm3Dpic.h"
#include "views/frmAnimate.h"
#include "views/frmObs.h"
#include "link/ObservationHooks.h"
#include "views/View3D.h"

namespace views {

void ConnectViewsToProgram() {
    neighbours().mapAreaPixels = [] { return QSize(pictures::GetMapAreaWidth(), pictures::GetMapAreaHeight()); };
    cursorReadoutHooks().projectTo3D = [](const frmPic& picture, float lon_deg, float lat_deg, float elevation_m,
                                          float& x, float& y) {
        return ProjectGeoTo3DPicture(picture, lon_deg, lat_deg, elevation_m, x, y);
    };
    network::neighbours().resetViewsForNewNetwork = ResetViewsForNewNetwork;
    pictures::picProHooks().show3DPictureDialog = [] {
        QWidget* owner = nullptr;
        // The main window hook is looked up when the dialog is asked for, so it may be set after
        // this function has run. While it is empty the dialog gets a null owner.
        if (const auto& main = pictures::pictureMouseHooks().mainWindow) owner = main();
        Show3DPictureDialog(nullptr, owner);
    };
    pictures::picProHooks().drawStereoPicture = [] { DrawStereoPicture(); };
    pictures::pictureMouseHooks().updateStereoMarker = [](frmPic* window, int x, int y, int depthStep,
                                                           bool relative) {
        UpdateStereoMarker(window, float(x), float(y), float(depthStep), relative);
    };
    radiolink::ObservationHooks& observe = radiolink::observationHooks();
    observe.drawObservationView = [](PictureBox* picture, std::int16_t net, std::int16_t observer,
                                     std::int16_t target, float fieldOfView_deg, bool stereo) {
        // Set before the drawing call, and on every call, so that true from an earlier null
        // picture does not linger when a real picture box follows.
        observationState().ObserveLargeWindow = picture == nullptr;
        DrawObservationView(picture, net, observer, target, fieldOfView_deg, stereo, 0);
    };
    observe.createFlight = [](float fieldOfView_deg, std::int16_t observer, std::int16_t target, std::int16_t net,
                              bool stereo) {
        CreateFlight(fieldOfView_deg, observer, target, net, stereo);
        // The flight's window is fetched through current(), which may be null; then there is
        // nothing to close.
        if (frmAnimate* w = frmAnimate::current()) CloseWindowWhenFree(w);
    };
    observe.playFlight = [](int framesPerSecond) { PlayFlight(framesPerSecond); };
    observe.showOptions = [](QWidget* owner) {
        const OwnedLoop running(owner);   // the owner is not closed under its dialog
        frmObs dialog(owner);
        dialog.exec();
    };
}

} // namespace views
