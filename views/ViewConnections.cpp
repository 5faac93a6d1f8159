#include "views/ViewConnections.h"

#include "network/NetworkNeighbours.h"
#include "pictures/CursorReadout.h"
#include "pictures/frmPic.h"
#include "pictures/PictureHelpers.h"
#include "pictures/frmPicPro.h"
#include "pictures/PictureMouse.h"
#include "views/StereoPicture.h"
#include "views/frm3Dpic.h"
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
        if (const auto& main = pictures::pictureMouseHooks().mainWindow) owner = main();
        Show3DPictureDialog(nullptr, owner);
    };
    pictures::picProHooks().drawStereoPicture = [] { DrawStereoPicture(); };
    pictures::pictureMouseHooks().updateStereoMarker = [](frmPic* window, int x, int y, int depthStep,
                                                           bool relative) {
        UpdateStereoMarker(window, float(x), float(y), float(depthStep), relative);
    };
}

} // namespace views
