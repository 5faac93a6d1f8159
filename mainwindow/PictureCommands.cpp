#include "mainwindow/PictureCommands.h"

#include "mainwindow/frmMain.h"
#include "mainwindow/MainWindowHooks.h"
#include "pictures/MapOverlays.h"
#include "pictures/PictureConnections.h"
#include "pictures/PictureHelpers.h"

namespace mainwindow {

void ConnectPictureCommands(frmMain* main) {
    pictures::ConnectPicturesToProgram();
    MainWindowHooks& h = hooks();
    h.redrawMarkersAllForms = pictures::RedrawMarkersAllForms;
    h.clearMapOverlays = pictures::ClearMapOverlays;
    if (!main) return;
    main->connectCommand(QStringLiteral("mnuGrey"), pictures::GrayActivePicture);
    main->connectCommand(QStringLiteral("mnuLegend"), pictures::RedrawLastLegend);
}

} // namespace mainwindow
