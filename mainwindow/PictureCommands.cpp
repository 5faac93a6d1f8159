#include "mainwindow/PictureCommands.h"

#include "core/WindowCloseGate.h"
#include "link/frmLink.h"
#include "mainwindow/frmMain.h"
#include "mainwindow/MainWindowHooks.h"
#include "mainwindow/PictureToolCommands.h"
#include "mainwindow/PollTimer.h"
#include "mainwindow/UnitIcons.h"
#include "overlays/AnnotationDrawing.h"
#include "pictures/MapOverlays.h"
#include "overlays/NetworkDrawing.h"
#include "overlays/OverlayConnections.h"
#include "pictures/PictureConnections.h"
#include "pictures/PictureHelpers.h"
#include "overlays/UnitMarkers.h"
#include "pictures/UnitOverlayHooks.h"
#include "overlays/frmCircle.h"
#include "overlays/frmContour.h"
#include "overlays/frmDrawGrid.h"
#include "pictures/frmCustom.h"
#include "overlays/frmFlood.h"
#include "pictures/frmPic.h"
#include "pictures/frmFull.h"
#include "imagery/frmMerge.h"
#include "imagery/ImageryConnections.h"
#include "pictures/frmPicPro.h"
#include "pictures/frmPrint.h"
#include "overlays/frmShadow.h"
#include "overlays/frmStrat.h"
#include "pictures/PictureClipboard.h"
#include "pictures/PictureMouse.h"
#include "pictures/PictureWindows.h"
#include "views/frm3Dpic.h"

#include <QAction>

namespace mainwindow {

void ConnectPictureCommands(frmMain* main) {
    pictures::ConnectPicturesToProgram();
    overlays::ConnectOverlaysToProgram();
    imagery::ConnectImageryToProgram();
    MainWindowHooks& h = hooks();
    h.redrawMarkersAllForms = pictures::RedrawMarkersAllForms;
    h.clearMapOverlays = pictures::ClearMapOverlays;
    h.showFullScreen = [](QWidget* picture) { pictures::ShowFullScreen(picture); };
    // View > Show networks (All, Units, Lines) and its toolbar buttons.
    h.drawNetwork = [](int mode) { overlays::DrawNetwork(mode); };
    // The timer: my GPS unit's markers and the periodic network redraw.
    PollHooks& poll = pollHooks();
    poll.drawUnits = [](int unit, int mode) { overlays::DrawUnits(unit, mode); };
    poll.drawNetwork = [](int mode) { overlays::DrawNetwork(mode); };
    // Live positions moved: the radio link window shows the link again.
    poll.refreshLinkProfile = [] {
        if (frmLink* link = frmLink::current(); link && link->isVisible()) link->menu2_Click(1);
    };

    pictures::UnitOverlayHooks& overlay = pictures::unitOverlayHooks();
    overlay.unitIcons = []() -> const std::vector<QImage>& { return UnitIcons(); };
    overlay.uncheckAutoRedraw = [] {
        if (frmMain* form = MainForm())
            if (QAction* item = form->menuItem(QStringLiteral("mnuViewAutoRedraw"))) item->setChecked(false);
    };
    // Ctrl+clicks on unit labels choose the radio link's two units.
    overlay.unitLabelCtrlClick = [](int unit, bool rightButton) {
        RadioLinkUnitLabelClick(MainForm(), unit, rightButton);
    };
    // The pointer of picture windows: the mouse read-out option, the tool-tip
    // timer, the windows a unit press closes and the owner of the map dialog.
    pictures::PictureMouseHooks& mouse = pictures::pictureMouseHooks();
    mouse.mouseCoordinatesShown = [] {
        frmMain* form = MainForm();
        QAction* item = form ? form->menuItem(QStringLiteral("mnuMouseCoor")) : nullptr;
        return !item || item->isChecked();
    };
    mouse.toolTipShown = [] { pollState().PicTooltipTime = PollClock(); };
    mouse.closeRadioLinkWindow = [] {
        if (frmLink* link = frmLink::current()) CloseWindowWhenFree(link);
    };
    mouse.mainWindow = []() -> QWidget* { return MainForm(); };
    poll.hidePictureTooltips = [] {
        for (frmPic* w : pictures::PictureWindows()) w->Label1->hide();
        pictures::unitMarkerState().PictureTipTime = 0;
    };
    ConnectPictureToolCommands(main);
    if (!main) return;
    main->connectCommand(QStringLiteral("mnuGrey"), pictures::GrayActivePicture);
    main->connectCommand(QStringLiteral("mnuEditCopy"), [main] { pictures::CopyPicture(main->activeChild()); });
    main->connectCommand(QStringLiteral("mnuEditPaste"), [main] { pictures::PastePicture(main->activeChild()); });
    main->connectCommand(QStringLiteral("mnuEditPasteNew"), [] { pictures::PasteAsNewPicture(); });
    main->connectCommand(QStringLiteral("mnuFileNewPic"),
                         [main] { pictures::ShowPictureProperties(main->activeChild(), main, true); });
    // Map pictures (and no picture) get the render values; other pictures the
    // calibration, which stays open beside them.
    main->connectCommand(QStringLiteral("mnuFilePic"), [main] {
        QWidget* active = main->activeChild();
        frmPic* picture = pictures::AsPictureWindow(active);
        if (picture && picture->Pictype == PicType::View3D) {
            views::Show3DPictureDialog(picture, main);
            return;
        }
        if (picture && picture->Pictype == PicType::PathPicture) return;   // the observation views have none
        if (picture && picture->Pictype != PicType::NorthUpMap) {
            pictures::ShowCalibrationDialog(picture, main);
            return;
        }
        pictures::ShowPictureProperties(active, main, false);
    });
    main->connectCommand(QStringLiteral("mnuLegend"), pictures::RedrawLastLegend);
    main->connectCommand(QStringLiteral("mnuFilePrint"),
                         [main] { pictures::ShowPrintDialog(main->activeChild(), main); });
    // Terrain colourings of the map picture.
    main->connectCommand(QStringLiteral("mnuStrat"), [main] { overlays::OpenStratification(main); });
    main->connectCommand(QStringLiteral("mnuFlood"), [main] { overlays::OpenFlood(main); });
    main->connectCommand(QStringLiteral("mnuContour"), [main] { overlays::OpenContours(main); });
    main->connectCommand(QStringLiteral("mnuShadow"), [main] { overlays::OpenShadow(main); });
    // Rings, grids, corner coordinates and the distance scale on the active picture.
    auto activePicture = [main] { return pictures::AsPictureWindow(main->activeChild()); };
    main->connectCommand(QStringLiteral("mnuEditMerge"), [main, activePicture] { imagery::OpenMergeDialog(main, activePicture()); });
    main->connectCommand(QStringLiteral("mnuCircle"), [main, activePicture] { overlays::OpenRingDialog(main, activePicture()); });
    main->connectCommand(QStringLiteral("mnuGRll"), [main, activePicture] { overlays::OpenGridDialog(main, activePicture()); });
    main->connectCommand(QStringLiteral("mnuCorners"), [activePicture] { overlays::DrawCornerCoordinates(activePicture()); });
    main->connectCommand(QStringLiteral("mnuDisScale"),
                         [activePicture](int corner) { overlays::DrawDistanceScale(activePicture(), corner); });
}

} // namespace mainwindow
