#pragma once
// The pointer and keys of a picture window: placing the cursor, the
// selection with its measuring line and read-out, the "zoom" picture made
// from a selection, scrolling by dragging with Ctrl, the corner grip, the
// mouse read-out, the map properties by double-click; and the unit markers'
// presses (select, link pair, move to the cursor, tool-tip, unit editor).
//
// Buttons and shift states are counted as the program does: button 1 left,
// 2 right, 4 middle; shift bit 0 Shift, 1 Ctrl, 2 Alt. Positions are pixels
// of Picture1.
#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

#include <QString>

class frmPic;
class QMouseEvent;
class QWidget;

namespace pictures {

// What the picture window's pointer needs from parts above it. Unset entries
// do nothing (the window they would open stays unopened).
struct PictureMouseHooks {
    // Main window: View > Mouse coordinates is checked. Unset: checked.
    std::function<bool()> mouseCoordinatesShown;
    // Terrain views: the stereo marker follows (x, y) (absolute) or its depth
    // changes by `depthStep` (relative) on a stereo picture.
    std::function<void(frmPic* window, int x, int y, int depthStep, bool relative)> updateStereoMarker;
    // Radio link analysis: closes the radio link window when it is open.
    std::function<void()> closeRadioLinkWindow;
    // Editors: the unit editor on CurrentUnit, modal over the main window.
    std::function<void()> showUnitEditor;
    // Live positions: the APRS link is on (AprsMode bit 0), and the stations
    // heard as (call sign, text).
    std::function<bool()> aprsLinkEnabled;
    std::function<std::vector<std::pair<QString, QString>>()> aprsStations;
    // Main window: a unit's tool-tip was shown (its timer hides it 20 s later).
    std::function<void()> toolTipShown;
    // Main window: the owner of modeless tool windows (map properties).
    std::function<QWidget*()> mainWindow;
};
PictureMouseHooks& pictureMouseHooks();

// Module state of the unit markers.
struct UnitMarkerState {
    // The one unit whose selection bit is set, or 0.
    std::int16_t SingleSelectedUnit = 0;
    // Seconds since midnight when a tool-tip was last shown; 0 = none.
    double PictureTipTime = 0;
};
UnitMarkerState& unitMarkerState();

// Handlers of Picture1 (frmPic routes its mouse events here).
void PictureMouseDown(frmPic& w, int button, int shift, double x, double y);
void PictureMouseMove(frmPic& w, int buttons, int shift, double x, double y);
void PictureMouseUp(frmPic& w);
void PictureDblClick(frmPic& w);
// The corner grip (pixels of the grip).
void GripMouseDown(frmPic& w, double x, double y);
void GripMouseUp(frmPic& w, double x, double y);

// The unit markers: a press on unit i's label (x, y relative to the label,
// pixels) and a double-click on it.
void UnitLabelMouseDown(frmPic& w, int unit, int button, int shift, double x, double y);
void UnitLabelDblClick(frmPic& w, int unit);
// The unit whose icon or label lies under (x, y) of Picture1, or 0.
int UnitMarkerAt(const frmPic& w, double x, double y, bool* onIcon = nullptr);

// Recomputes SingleSelectedUnit from the units' selection bits.
void UpdateSingleSelectedUnit();

// Hides the tool-tips shown more than 20 seconds before `now` (seconds since
// midnight), as the main window's timer does.
void HideExpiredPictureTips(double now_s);

// The "zoom" picture of w's selection (`Shape2`): a new picture window with
// the enlarged selection stretched into it, calibrated from w. nullptr when
// it could not be made.
frmPic* MakeZoomPicture(frmPic& w);

// The keys of a picture window after the window switcher: Enter, Escape,
// the arrows, keypad plus and minus, and the task keys. True when used.
bool PictureKeyDown(frmPic& w, int keyCode, int shift);

// Routes a mouse event of Picture1 or the grip; true when it was used.
bool RoutePictureMouse(frmPic& w, QWidget* watched, QMouseEvent& event);

// Button and shift codes of a Qt mouse event.
int ButtonCode(Qt::MouseButton button);
int ShiftCode(Qt::KeyboardModifiers modifiers);

} // namespace pictures
