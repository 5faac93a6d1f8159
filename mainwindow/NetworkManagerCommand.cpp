#include "mainwindow/NetworkManagerCommand.h"

#include "core/TaskControl.h"
#include "core/WindowCloseGate.h"
#include "mainwindow/frmMain.h"
#include "mainwindow/frmSaveNet.h"
#include "network/NetworkModel.h"
#include "network/frmManager.h"
#include "pictures/NeighbourLinks.h"
#include "pictures/PictureWindows.h"
#include "pictures/frmPic.h"
#include "terrain/MapState.h"

#include <QApplication>
#include <QPointer>

namespace mainwindow {
namespace {

// The save dialog before the pictures close: false when it was cancelled.
bool offerToSave(frmMain* main) {
    const QString worldMap = pictures::WorldMapCaptionText();
    bool unsavedPicture = false;
    for (const frmPic* w : pictures::PictureWindows())
        if (w->PicIsNew && w->windowTitle() != worldMap) unsavedPicture = true;
    if (!unsavedPicture && !network::state().NetworkModified && !terrain::state().MapModified) return true;
    // The dialog lists the network first: the network it saves is the one
    // before the enlargement, which loses nothing.
    frmSaveNet dialog(main);
    dialog.exec();
    return dialog.goOn();
}

void closeWindows(frmMain* main) {
    if (main) main->CloseToolWindows();
    // The manager's own dialog runs meanwhile: the windows close once the
    // program is back in its main loop.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == QLatin1String("frmObject") && w->isVisible()) CloseWindowWhenFree(w);
    for (const QPointer<frmPic> w : pictures::PictureWindows())
        if (w) CloseWindowWhenFree(w);
}

} // namespace

void OpenNetworkManager(frmMain* main) {
    network::ManagerHooks& hooks = network::managerHooks();
    hooks.saveBeforeClosingPictures = [main] { return offerToSave(main); };
    hooks.closeIndexWindowsAndPictures = [main] { closeWindows(main); };
    network::ShowNetworkManager(main);
}

} // namespace mainwindow
