#include "mainwindow/PictureToolCommands.h"

#include "mainwindow/frmMain.h"
#include "mainwindow/MainWindowHooks.h"
#include "pictures/DerivedPictureCommands.h"
#include "pictures/frmRotate.h"
#include "pictures/MapAreaCommands.h"
#include "pictures/WorldMap.h"
#include "terrain/MapNeighbours.h"

#include <QAction>

namespace mainwindow {

void ConnectPictureToolCommands(frmMain* main) {
    MainWindowHooks& h = hooks();
    h.findPeakElevation = [](QWidget* window, bool lowest) { pictures::FindPeakElevation(window, lowest); };
    // Every opening of the world map tells whether there is a world picture
    // file to swap to.
    h.showWorldMap = [](bool swap) {
        const bool haveFile = pictures::ShowWorldMap(swap);
        if (frmMain* form = MainForm())
            if (QAction* item = form->menuItem(QStringLiteral("mnuSwapWmap"))) item->setEnabled(haveFile);
    };
    terrain::neighbours().showWorldMap = [] { hooks().showWorldMap(false); };
    if (!main) return;
    main->connectCommand(QStringLiteral("mnuRot"), [main] { pictures::OpenRotateStretch(main); });
    main->connectCommand(QStringLiteral("mnuFitpic"), pictures::FitPictureToWindow);
    main->connectCommand(QStringLiteral("mnuProject"), pictures::ProjectPicture);
    main->connectCommand(QStringLiteral("mnuOrtho"), pictures::OrthorectifyPicture);
    main->connectCommand(QStringLiteral("mnuFixmap"),
                         [main] { pictures::FixMapFromSelection(main->activeChild(), main); });
}

} // namespace mainwindow
