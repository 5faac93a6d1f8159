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
    pictures::InstallObjectDrawing();
    hooks().objectAddMode = [] { return pictures::ObjectAddMode(); };
    terrain::neighbours().selectCity = [](QWidget* parent) { return pictures::SelectCity(parent); };
    if (!main) return;
    main->connectCommand(QStringLiteral("mnuObjects"), std::function<void(int)>([main](int item) {
                             pictures::DrawObjectsOnActivePicture(main->activeChild(), item);
                         }));
    main->connectCommand(QStringLiteral("mnuImpTxt"), std::function<void()>([main] {
                             pictures::ImportTextObjectsCommand(main, main->activeChild());
                         }));
    main->connectCommand(QStringLiteral("mnuObject"),
                         std::function<void()>([main] { pictures::ShowObjectEditor(main); }));
}

} // namespace mainwindow
