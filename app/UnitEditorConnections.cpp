/*
 * Fills the hooks through which the units window, the networks window and the mouse handling of
 * the pictures reach drawing, antenna and window code. Apart from connecting the unit renumbering,
 * it only stores functions; their work runs when a hook is called, so they see the state of that
 * moment.
 */
#include "app/UnitEditorConnections.h"

#include "antenna/AntennaAiming.h"
#include "antenna/AntennaCombo.h"
#include "antenna/frmAntenna.h"

#include "live/UnitRenumbering.h"
#include "mainwindow/UnitIcons.h"
#include "network/NetWindowHooks.h"
#include "network/UnitWindowHooks.h"
#include "network/frmUnit.h"
#include "network/NetworkModel.h"
#include "pictures/CursorReadout.h"
#include "pictures/MapOverlays.h"
#include "pictures/PictureBox.h"
#include "pictures/PictureHelpers.h"
#include "pictures/PictureMouse.h"
#include "pictures/PictureWindows.h"
#include "overlays/UnitMarkers.h"
#include "pictures/frmPic.h"

void ConnectUnitEditors() {
    live::ConnectUnitRenumbering();
    network::UnitWindowHooks& h = network::unitWindowHooks();
    h.drawUnits = [](int unit, int mode) { overlays::DrawUnits(unit, mode); };
    h.setUnitPosition = [](float lon_deg, float lat_deg) { overlays::SetUnitPosition(lon_deg, lat_deg); };
    h.clearMapOverlays = [] { pictures::ClearMapOverlays(); };
    h.clearPictureDrawings = [] {
        // A window that has no picture box is passed over.
        for (frmPic* window : pictures::PictureWindows())
            if (window->Picture1) window->Picture1->Cls();
    };
    h.showCursorAt = [](float lon_deg, float lat_deg) {
        // The new position goes to the read-out before the markers are redrawn.
        ShowCursorPosition(lon_deg, lat_deg);
        pictures::RedrawMarkersAllForms(QString());
    };
    // The written return type keeps this a reference; a deduced one would copy the whole vector.
    h.unitIcons = []() -> const std::vector<QImage>& { return mainwindow::UnitIcons(); };

    // The networks window: its antenna list and the aiming geometry of its
    // Membership page, and the pattern viewer behind its "View" buttons.
    network::NetWindowHooks& net = network::netWindowHooks();
    // Repacks the values field by field, which keeps the viewer's request type out of the hook. A
    // field added to either type must be carried over here too.
    net.viewAntennaPattern = [](const network::AntennaViewValues& view, QWidget* owner) {
        coverage::AntennaViewerRequest request;
        request.PatternFile = view.patternFile;
        request.ViewMode = view.viewMode;
        request.CursorElevation = view.cursorElevation_deg;
        request.AntennaAzimuth = view.antennaAzimuth_deg;
        request.AntennaElevation = view.antennaElevation_deg;
        request.AntennaGain = view.antennaGain_dBi;
        coverage::ShowAntennaViewer(owner, request);
    };
    net.fillAntennaCombo = [](QComboBox* list) { coverage::FillAntennaCombo(list); };
    net.unitBearing = [](int a, int b) {
        // Both bearings come from one call, but only the one from a to b is handed back. The -1 is
        // what the caller gets if the call sets nothing.
        double ab_deg = -1;
        double ba_deg = -1;
        coverage::GetUnitBearings(static_cast<std::int16_t>(a), static_cast<std::int16_t>(b), ab_deg, ba_deg);
        return ab_deg;
    };
    net.unitElevationAngle = [](int netIndex, int a, int b) {
        // The indices are narrowed to 16 bits, so they must not exceed 32767.
        return coverage::GetUnitElevationAngle(static_cast<std::int16_t>(netIndex), static_cast<std::int16_t>(a),
                                               static_cast<std::int16_t>(b));
    };

    // A double click on a unit's label opens the units window on that unit.
    pictures::pictureMouseHooks().showUnitEditor = [] {
        // The owner is looked up at the click, so mainWindow may be set after this function has
        // run; while it is unset, the window gets no owner.
        const auto& owner = pictures::pictureMouseHooks().mainWindow;
        ShowUnitsWindow(owner ? owner() : nullptr, network::state().CurrentUnit);
    };
}
