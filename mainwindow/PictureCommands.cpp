#include "mainwindow/PictureCommands.h"

#include "link/frmLink.h"
#include "mainwindow/frmMain.h"
#include "mainwindow/MainWindowHooks.h"
#include "mainwindow/PollTimer.h"
#include "mainwindow/UnitIcons.h"
#include "pictures/MapOverlays.h"
#include "pictures/NetworkDrawing.h"
#include "pictures/PictureConnections.h"
#include "pictures/PictureHelpers.h"
#include "pictures/UnitMarkers.h"
#include "pictures/UnitOverlayHooks.h"

#include <QAction>

namespace mainwindow {

void ConnectPictureCommands(frmMain* main) {
    pictures::ConnectPicturesToProgram();
    MainWindowHooks& h = hooks();
    h.redrawMarkersAllForms = pictures::RedrawMarkersAllForms;
    h.clearMapOverlays = pictures::ClearMapOverlays;
    // View > Show networks (All, Units, Lines) and its toolbar buttons.
    h.drawNetwork = [](int mode) { pictures::DrawNetwork(mode); };
    // The timer: my GPS unit's markers and the periodic network redraw.
    PollHooks& poll = pollHooks();
    poll.drawUnits = [](int unit, int mode) { pictures::DrawUnits(unit, mode); };
    poll.drawNetwork = [](int mode) { pictures::DrawNetwork(mode); };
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
    if (!main) return;
    main->connectCommand(QStringLiteral("mnuGrey"), pictures::GrayActivePicture);
    main->connectCommand(QStringLiteral("mnuLegend"), pictures::RedrawLastLegend);
}

} // namespace mainwindow
