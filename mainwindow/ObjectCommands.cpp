#include "mainwindow/ObjectCommands.h"

#include "mainwindow/MainWindowHooks.h"
#include "mainwindow/frmMain.h"
#include "overlays/ObjectDrawing.h"
#include "pictures/ObjectEditorLink.h"
#include "overlays/frmCity.h"
#include "overlays/frmObject.h"
#include "terrain/MapNeighbours.h"

namespace mainwindow {

void ConnectObjectCommands(frmMain* main) {
    overlays::InstallObjectDrawing();
    hooks().objectAddMode = [] { return pictures::ObjectAddMode(); };
    terrain::neighbours().selectCity = [](QWidget* parent) { return overlays::SelectCity(parent); };
    if (!main) return;
    main->connectCommand(QStringLiteral("mnuObjects"), std::function<void(int)>([main](int item) {
                             overlays::DrawObjectsOnActivePicture(main->activeChild(), item);
                         }));
    main->connectCommand(QStringLiteral("mnuImpTxt"), std::function<void()>([main] {
                             overlays::ImportTextObjectsCommand(main, main->activeChild());
                         }));
    main->connectCommand(QStringLiteral("mnuObject"),
                         std::function<void()>([main] { overlays::ShowObjectEditor(main); }));
}

} // namespace mainwindow
