#include "app/UnitEditorConnections.h"

#include "live/UnitRenumbering.h"
#include "mainwindow/UnitIcons.h"
#include "network/UnitWindowHooks.h"
#include "network/frmUnit.h"
#include "network/NetworkModel.h"
#include "pictures/CursorReadout.h"
#include "pictures/MapOverlays.h"
#include "pictures/PictureBox.h"
#include "pictures/PictureHelpers.h"
#include "pictures/PictureMouse.h"
#include "pictures/PictureWindows.h"
#include "pictures/UnitMarkers.h"
#include "pictures/frmPic.h"

void ConnectUnitEditors() {
    live::ConnectUnitRenumbering();
    network::UnitWindowHooks& h = network::unitWindowHooks();
    h.drawUnits = [](int unit, int mode) { pictures::DrawUnits(unit, mode); };
    h.setUnitPosition = [](float lon_deg, float lat_deg) { pictures::SetUnitPosition(lon_deg, lat_deg); };
    h.clearMapOverlays = [] { pictures::ClearMapOverlays(); };
    h.clearPictureDrawings = [] {
        for (frmPic* window : pictures::PictureWindows())
            if (window->Picture1) window->Picture1->Cls();
    };
    h.showCursorAt = [](float lon_deg, float lat_deg) {
        ShowCursorPosition(lon_deg, lat_deg);
        pictures::RedrawMarkersAllForms(QString());
    };
    h.unitIcons = []() -> const std::vector<QImage>& { return mainwindow::UnitIcons(); };

    // A double click on a unit's label opens the units window on that unit.
    pictures::pictureMouseHooks().showUnitEditor = [] {
        const auto& owner = pictures::pictureMouseHooks().mainWindow;
        ShowUnitsWindow(owner ? owner() : nullptr, network::state().CurrentUnit);
    };
}
