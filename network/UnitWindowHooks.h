#pragma once
// What the unit editors (the units window, the import window, the icon
// picker) need of the parts above the network: the unit markers on the map
// pictures, the cursor, and the unit icons of the main window. The
// program's start-up sets them; an unset entry is skipped (no pictures, no
// icons), which is what a program without that part would do.
#include <QImage>

#include <functional>
#include <vector>

namespace network {

struct UnitWindowHooks {
    // DrawUnits(unit, mode): the markers of one unit (0: every unit) on every
    // map picture; mode 1 clears the drawn layers first.
    std::function<void(int unit, int mode)> drawUnits;
    // SetUnitPosition(lon, lat): moves CurrentUnit there with the ground
    // elevation found at that point, and redraws it.
    std::function<void(float lon_deg, float lat_deg)> setUnitPosition;
    // Hides the cursor, selection, markers and link line of every picture
    // window and clears their drawn layers.
    std::function<void()> clearMapOverlays;
    // Clears the drawn layer of every picture window (the pictures stay).
    std::function<void()> clearPictureDrawings;
    // Moves the cursor to the position and centres every scrolled picture
    // window on it.
    std::function<void(float lon_deg, float lat_deg)> showCursorAt;
    // The unit icons: icon number n shows image n - 1.
    std::function<const std::vector<QImage>&()> unitIcons;
};

UnitWindowHooks& unitWindowHooks();

} // namespace network
