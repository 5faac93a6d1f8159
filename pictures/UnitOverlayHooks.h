#pragma once
// What the unit markers and the network drawing need from the parts above
// the picture windows: the main window's unit icons and its automatic
// redraw item, the live positions, the link matrix of the radio link
// analysis and the projection onto 3D pictures of the terrain views. The
// program's start-up sets them (app/SubsystemConnections.cpp); an unset
// entry falls back as its comment says, which is what a program without
// that part would do.
#include "pictures/Project3D.h"

#include <QImage>

#include <cstdint>
#include <functional>
#include <vector>

namespace pictures {

struct UnitOverlayHooks {
    // Main window: the unit icon table (ImgIcons). Unset: no icons, every
    // unit shows a cross.
    std::function<const std::vector<QImage>&()> unitIcons;
    // Main window: unchecks "Networks autoRedraw" after a slow drawing.
    std::function<void()> uncheckAutoRedraw;

    // Live positions: the GPSstatus flag word (unset: 0), APRS display mode
    // (the APRS link on and "Record all"; unset: off), the unit moved
    // (PositionsChanged := True) and sending a unit's position on the UDP
    // position channel (SendUnitPosition).
    std::function<std::int32_t()> gpsStatus;
    std::function<bool()> aprsDisplayMode;
    std::function<void()> markPositionsChanged;
    std::function<void(std::int16_t unit)> sendUnitPosition;

    // Radio link analysis: fills the link matrix as long task 20, left
    // running (ComputeNetworkLinks; forced: every net, else the visible ones);
    // reads an entry (net, unit1, unit2), 0 outside the matrix; and shrinks
    // the matrix to one entry when the drawing is done. Unset: the drawing
    // starts task 20 itself and draws no link lines.
    std::function<void(bool forced)> computeNetworkLinks;
    std::function<std::uint8_t(int net, int unit1, int unit2)> linkEntry;
    std::function<void()> shrinkLinkMatrix;
    // Reports the propagation calls that failed during the computation, once.
    std::function<void()> reportLinkFailures;

    // Radio link analysis: a Ctrl+click with the left (false) or right
    // (true) button on a unit's name label on a picture. Unset: nothing.
    std::function<void(int unit, bool rightButton)> unitLabelCtrlClick;

    // Terrain views: where a position (degrees) at a height (m above sea
    // level) shows on a 3D picture window (ProjectGeoTo3DPicture); false when
    // it does not. Unset: nothing shows on 3D pictures.
    Project3DFunction project3D;
};

UnitOverlayHooks& unitOverlayHooks();

} // namespace pictures
