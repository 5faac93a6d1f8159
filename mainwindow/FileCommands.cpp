#include "mainwindow/FileCommands.h"

#include "core/CommonDialogs.h"
#include "core/Settings.h"
#include "core/TaskControl.h"
#include "core/CommandsWait.h"
#include "core/UserMessages.h"
#include "core/WindowCloseGate.h"
#include "core/WorkFiles.h"
#include "mainwindow/frmMain.h"
#include "mainwindow/frmSaveNet.h"
#include "mainwindow/PictureSaveCommands.h"
#include "mainwindow/RecentFiles.h"
#include "network/frmNewNet.h"
#include "network/NetworkModel.h"
#include "network/NewNetwork.h"
#include "network/SaveBeforeContinuing.h"
#include "pictures/frmPic.h"
#include "pictures/NeighbourLinks.h"
#include "pictures/OpenPicture.h"
#include "pictures/PictureSaving.h"
#include "pictures/PictureWindows.h"
#include "terrain/MapFile.h"
#include "terrain/MapState.h"

#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>

namespace mainwindow {
namespace {

const QString kCrLf = QStringLiteral("\r\n");

frmPic* activePicture() {
    const frmMain* main = MainForm();
    return main ? pictures::AsPictureWindow(main->activeChild()) : nullptr;
}

// Every window but the main window, picture windows first in the order they
// were opened, then the other windows of the program (dialogs left open,
// viewers), each once.
QList<QWidget*> windowsButMain(frmMain* main) {
    QList<QWidget*> windows;
    if (main)
        for (QMdiSubWindow* child : main->mdiArea()->subWindowList(QMdiArea::CreationOrder)) windows << child;
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (w == main || !w->isVisible() || qobject_cast<QMenu*>(w)) continue;
        const Qt::WindowType type = w->windowType();
        if (type == Qt::Window || type == Qt::Dialog || type == Qt::Tool) windows << w;
    }
    return windows;
}

// Closes the object editor the way its own close asks.
void closeObjectEditor() {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == QLatin1String("frmObject") && w->isVisible()) CloseWindowIfFree(w);
}

// The network's unsaved work includes pictures drawn and not saved, the
// world map apart.
void countUnsavedPictures() {
    const QString worldMap = pictures::WorldMapCaptionText();
    for (const frmPic* w : pictures::PictureWindows())
        if (w->PicIsNew && w->windowTitle() != worldMap) network::state().NetworkModified = true;
}

void noteMapFile() {
    const terrain::MapState& map = terrain::state();
    if (!map.MapModified) NoteWorkFile(map.MapFile);
}

void notePictureFiles() {
    for (const frmPic* w : pictures::PictureWindows())
        if (!w->PicIsNew) NoteWorkFile(w->filename);
}

} // namespace

bool CleanNet() {
    // A flight playing or paused ends here: its pictures and windows go.
    StopFlight();
    frmMain* main = MainForm();
    // While a dialog, a menu or a task's loop runs no window can close: the
    // network stays, and the status line says why.
    if (WindowClosesWait()) {
        SetStatusText(WindowsBusyText());
        return true;
    }
    if (main) main->CloseToolWindows();
    closeObjectEditor();
    countUnsavedPictures();
    if (network::state().NetworkModified || terrain::state().MapModified) {
        frmSaveNet dialog(main);
        dialog.exec();
        if (!dialog.goOn()) return true;
    }

    // Each window is asked once: one that refuses to close (its own question
    // answered No) stops here, and the caller does not go on.
    for (const QPointer<QWidget> w : windowsButMain(main)) {
        if (!w) continue;
        // A window is not closed under a loop that still runs: it counts as
        // refusing, and the status line says why.
        if (!CloseWindowIfFree(w)) {
            if (w && WindowClosesWait()) SetStatusText(WindowsBusyText());
            return true;
        }
        LetWindowsCatchUp();
    }
    return false;
}

void LoadNetworkAndNoteFiles(const QString& path, network::MissingFile missing,
                             const std::function<bool()>& makeRoom) {
    const int mapsBefore = terrain::state().mapHistory.count();
    network::LoadNetwork(path, missing, makeRoom);
    // The map opened with the network (an entry added to the history) and
    // the pictures it reopened are the files that hold them.
    if (terrain::state().mapHistory.count() > mapsBefore) noteMapFile();
    notePictureFiles();
}

void loadprevious(int i) {
    if (i < 0 || i >= kRecentFileCount) return;
    const QString entry = RecentFiles::instance().opens(i);
    if (entry.isEmpty() || entry == network::state().ProjectFile) return;
    LoadNetworkAndNoteFiles(entry, network::MissingFile::Report, [] { return !CleanNet(); });
}

void NewNetworks() {
    const QString question =
        QStringLiteral("Erase all data in memory for network ") + kCrLf + network::state().ProjectFile + QLatin1Char('?');
    if (ShowMessage(question, MsgStyle::Question | MsgStyle::YesNo) != MsgResult::Yes) return;
    if (CleanNet()) return;
    frmNewNet counts(MainForm());
    counts.exec();
    network::NewNetwork(true);
}

void OpenNetworks() {
    const QString path =
        ShowOpenFileDialog(MainForm(), QString(), QStringLiteral("Network File (NET") + QStringLiteral(" CSV)"),
                           QStringLiteral("*.net;*.csv"), QStringLiteral("Open networks"), QStringLiteral("net"));
    if (path.isEmpty()) return;
    // The file is chosen and read first, the windows closed after: a file
    // that cannot be read leaves the open pictures open, and cancelling the
    // save dialog keeps the network.
    LoadNetworkAndNoteFiles(path, network::MissingFile::Report, [] { return !CleanNet(); });
}

void SaveNetworks() {
    frmSaveNet dialog(MainForm());
    dialog.exec();
}

void SaveNetworksAs() {
    const network::SaveDialogOffer offer = network::NetworkFileSaveOffer(network::state().ProjectFile);
    const QString path = ShowSaveFileDialog(MainForm(), offer.initialName, offer.filterName, offer.filterPattern,
                                            QStringLiteral("Save networks"), offer.defaultExt);
    if (!path.isEmpty()) network::SaveNetwork(path);
}

void OpenMap() {
    QString& mapFile = network::CurrentMapFile();
    if (mapFile.right(3).toLower() != QLatin1String("map")) mapFile.clear();
    const QString path = ShowOpenFileDialog(MainForm(), QString(), QStringLiteral("Map File (MAP)"),
                                            QStringLiteral("*.map"), QStringLiteral("Open a map"), QStringLiteral("map"));
    if (path.isEmpty()) return;
    QString error;
    if (!terrain::OpenMapFile(path, &error)) {
        ShowMessage(QStringLiteral("Failure in loading ") + kCrLf + error, MsgStyle::Exclamation);
        return;
    }
    noteMapFile();
    const terrain::MapElevationGrid& grid = terrain::state().elevationGrid;
    ShowMessage(path + kCrLf + QStringLiteral("Width= ") + QString::number(grid.columns()) + kCrLf +
                    QStringLiteral("Height= ") + QString::number(grid.rows()) + kCrLf +
                    QStringLiteral("Elevation data was successfully loaded"),
                MsgStyle::Information);
}

void SaveMapAs() {
    const QString path = ShowSaveFileDialog(MainForm(), network::CurrentMapFile(), QStringLiteral("Map File (MAP)"),
                                            QStringLiteral("*.map"), QStringLiteral("Save map"), QStringLiteral("map"));
    if (!path.isEmpty() && terrain::SaveMapFile(path)) NoteWorkFile(path);
}

void OpenPicture() {
    const QString path = ShowOpenFileDialog(
        MainForm(), QString(), QStringLiteral("Picture file (BMP JPEG GIF PNG TIFF)"),
        QStringLiteral("*.bmp;*.jpg;*.jpeg;*.gif;*.png;*.tif;*.tiff"), QStringLiteral("Open a picture"),
        QStringLiteral("bmp"));
    if (path.isEmpty()) return;
    if (const frmPic* window = pictures::LoadPictureFile(path, 2)) NoteWorkFile(window->filename);
}

void SavePictureAs() {
    frmPic* window = activePicture();
    if (!window) return;
    const QString path = SavePicMain(window, window->filename);
    if (path.isEmpty()) return;
    SavePicGo(window, path);
    pictures::ArrangePictureForm(window);
}

namespace {

// A command that replaces the network closes every window: a flight
// playing or paused ends first, and the command runs at once (the flight
// plays from the main loop, nothing of it runs beneath the command).
void afterFlight(const std::function<void()>& command) {
    StopFlight();
    command();
}

} // namespace

void ConnectFileCommands(frmMain* main) {
    main->connectCommand(QStringLiteral("mnuFileNewNet"), [] { afterFlight(NewNetworks); });
    main->connectCommand(QStringLiteral("mnuFileOpenNet"), [] { afterFlight(OpenNetworks); });
    main->connectCommand(QStringLiteral("mnuFileSaveAll"), SaveNetworks);
    main->connectCommand(QStringLiteral("mnuFileSaveNet"), SaveNetworksAs);
    main->connectCommand(QStringLiteral("mnuFileOpenMap"), OpenMap);
    main->connectCommand(QStringLiteral("mnuFileSaveMap"), SaveMapAs);
    main->connectCommand(QStringLiteral("mnuFileOpenPic"), OpenPicture);
    main->connectCommand(QStringLiteral("mnuFileSavePic"), SavePictureAs);
    main->connectCommand(QStringLiteral("mnuFileMRU"),
                         std::function<void(int)>([](int i) { afterFlight([i] { loadprevious(i); }); }));
}

} // namespace mainwindow
