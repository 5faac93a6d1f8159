#include "pictures/PictureConnections.h"

#include "core/TaskControl.h"
#include "network/NetworkNeighbours.h"
#include "pictures/CursorReadout.h"
#include "pictures/frmPic.h"
#include "pictures/GrayScale.h"
#include "pictures/KeepPicture.h"
#include "pictures/Legend.h"
#include "pictures/MapOverlays.h"
#include "pictures/MapPicture.h"
#include "pictures/NeighbourLinks.h"
#include "pictures/OpenPicture.h"
#include "pictures/PictureHelpers.h"
#include "pictures/PictureState.h"
#include "pictures/PictureWindows.h"
#include "terrain/MapNeighbours.h"

#include <QMdiArea>

namespace pictures {

namespace {

// The active child window as a picture window, or nullptr.
frmPic* activePicture() { return AsPictureWindow(MainActiveChild()); }

} // namespace

void RedrawLastLegend() {
    frmPic* w = activePicture();
    PictureState& st = state();
    if (!w || st.LastLegendKind <= 0) return;
    if (w->Pictype != PicType::NorthUpMap && w->Pictype != PicType::Calibrated) return;
    st.ColorScaleKind = static_cast<std::int16_t>(st.LastLegendKind - 1);
    DrawLegend(w);
    // The keep question comes as after a task's drawing.
    const StoppableLoop drawing;
    KeepPictureChange(w->Picture1, QStringLiteral("legend"));
}

void GrayActivePicture() {
    frmPic* w = activePicture();
    if (!w) return;
    state().CurrentPicture = w;
    ForceGrayScale();
}

void ConnectPicturesToNetwork() {
    network::Neighbours& net = network::neighbours();
    net.mapAreaPixels = [] { return QSize(GetMapAreaWidth(), GetMapAreaHeight()); };
    net.openPicture = [](const QString& path) { LoadPictureFile(path, 2); };
    net.findPictureFile = [](const QString& path) { return LocatePictureFile(path); };
    net.networkPictureFiles = [] {
        QStringList names;
        const QString worldMap = WorldMapCaptionText();
        for (const frmPic* window : PictureWindows()) {
            if (window->windowTitle() == worldMap) continue;
            // A new picture that was not saved (unticked at Exit) has no
            // file yet; naming it would make the next opening fail on it.
            if (window->filename.trimmed().isEmpty() || LocatePictureFile(window->filename).isEmpty()) continue;
            names << window->filename;
        }
        return names;
    };
    net.focusFirstPicture = [] {
        const std::vector<frmPic*> windows = PictureWindows();
        if (windows.empty()) return;
        frmPic* first = windows.front();
        if (QMdiArea* area = first->mdiArea()) area->setActiveSubWindow(first);
        first->setFocus();
    };
}

// Every main window sets the hooks again (a program state reset between two
// runs in one process clears them); the signal is connected once.
void ConnectPicturesToProgram() {
    terrain::MapNeighbours& map = terrain::neighbours();
    map.buildColorTables = [] { BuildColorTables(); };
    map.showMapPicture = ShowMapPicture;
    // The picture an extraction ends with is the active one.
    map.forceGrayScale = GrayActivePicture;
    // The map's "Merge pictures" (imagery/ImageryConnections.h) and the
    // network drawing (overlays/OverlayConnections.h) are set by the folders
    // that hold them.
    ConnectPicturesToNetwork();

    cursorReadoutHooks().centreAllPictures = [] { RedrawMarkersAllForms(QString()); };

    // Every task but coverage starts on pictures without overlays.
    static bool connected = false;
    if (connected) return;
    connected = true;
    QObject::connect(&TaskNotifier::instance(), &TaskNotifier::overlaysClearRequested, &TaskNotifier::instance(),
                     ClearMapOverlays);
}

} // namespace pictures
