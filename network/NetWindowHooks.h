#pragma once
// What the networks window needs of the parts above the network: the
// antenna list, the aiming geometry between units and the antenna pattern
// viewer. The program's start-up sets them. An unset entry is skipped: the
// antenna list holds only "omni.ant", bearings count as not computable, and
// "View pattern" and "View" stay greyed.
#include "network/NetWindowValues.h"

#include <functional>

class QComboBox;
class QWidget;

namespace network {

struct NetWindowHooks {
    // Adds "omni.ant" and the pattern files of the antenna folder.
    std::function<void(QComboBox* list)> fillAntennaCombo;
    // Bearing in degrees from unit a to unit b; negative when there is none.
    std::function<double(int a, int b)> unitBearing;
    // Elevation angle in degrees from unit a toward unit b in the net.
    std::function<double(int net, int a, int b)> unitElevationAngle;
    // Shows the antenna pattern viewer modally over `owner` on the values.
    std::function<void(const AntennaViewValues& view, QWidget* owner)> viewAntennaPattern;
};

NetWindowHooks& netWindowHooks();

// Where the window was left, kept for the whole program run (CurrentNet
// lives in the network state, since new networks and the report set it).
struct NetWindowPlace {
    std::int16_t CurrentMemberUnit = 0;   // unit selected on the Membership page
    std::int16_t CurrentSystem = 0;       // system selected on the Systems page
    std::int16_t NetWindowTab = 0;        // 0 Parameters .. 4 Style
};

NetWindowPlace& netWindowPlace();

} // namespace network
