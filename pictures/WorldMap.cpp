#include "pictures/WorldMap.h"

#include "coordinates/CoordinateState.h"
#include "core/ProgramSettings.h"
#include "core/TaskControl.h"
#include "core/WindowCloseGate.h"
#include "pictures/CursorReadout.h"
#include "pictures/NeighbourLinks.h"
#include "pictures/OpenPicture.h"
#include "pictures/PictureState.h"
#include "pictures/PictureWindows.h"
#include "pictures/frmPic.h"
#include "platform/ProgramFolder.h"

#include <QDir>
#include <QFileInfo>
#include <QMdiArea>

// The resource lives in a static library: it must be registered by name.
static void registerWorldMapResource() { Q_INIT_RESOURCE(worldmap); }

namespace pictures {

namespace {

constexpr std::int16_t kBuiltInMode = 1;
constexpr std::int16_t kFileMode = 2;

frmPic* openWorldMap() {
    const QString caption = WorldMapCaptionText();
    for (frmPic* w : PictureWindows())
        if (w->windowTitle() == caption) return w;
    return nullptr;
}

void bringForward(frmPic* w) {
    if (w->windowStateCode() == WindowStateCode::Minimised) w->setWindowStateCode(WindowStateCode::Normal);
    if (QMdiArea* area = w->mdiArea()) area->setActiveSubWindow(w);
    w->setFocus();
}

void openBuiltIn() {
    frmPic* w = CreatePictureWindow();
    const QString caption = WorldMapCaptionText();
    w->filename = caption;
    w->Source = caption;
    w->setWindowTitle(caption);
    w->Pictype = PicType::NorthUpMap;
    PictureVariables corners;
    corners.lon1 = -180, corners.lat1 = 90;
    corners.lon2 = 180, corners.lat2 = 90;
    corners.lon3 = 180, corners.lat3 = -90;
    corners.lon4 = -180, corners.lat4 = -90;
    CopyCorners(corners, *w);
    w->Picture1->setAutoSize(true);
    w->Picture1->setPicture(BuiltInWorldPicture());
    w->Picture1->setAutoSize(false);
    w->show();
    // The window takes the picture's size where the main window leaves room.
    const QSize frame = w->QWidget::size() - w->inner->size();
    QSize wanted = w->Picture1->QWidget::size() + frame;
    if (QMdiArea* area = PictureHostArea()) wanted = wanted.boundedTo(area->viewport()->size());
    if (w->windowStateCode() == WindowStateCode::Normal) w->resize(wanted);
    ArrangePictureForm(w);
}

} // namespace

QImage BuiltInWorldPicture() {
    registerWorldMapResource();
    return QImage(QStringLiteral(":/worldmap/world-map.gif"));
}

QString WorldPictureFile(const QString& folder) {
    for (const char* name : {"wmap.bmp", "wmap.jpg"}) {
        const QString path = QDir(folder).filePath(QLatin1String(name));
        if (QFileInfo(path).isFile()) return path;
    }
    return {};
}

bool ShowWorldMap(bool swap) {
    std::int16_t& mode = programSettings().overlays.WmapMode;
    const QString file = WorldPictureFile(platform::ProgramFolder());
    if (frmPic* open = openWorldMap()) {
        if (!swap) {
            bringForward(open);
            return !file.isEmpty();
        }
        // Not under a dialog's or a task's loop: the status line says why.
        if (!CloseWindowIfFree(open) && WindowClosesWait()) SetStatusText(WindowsBusyText());
        if (openWorldMap() == open) return !file.isEmpty();   // it would not close
    }
    if (swap) mode = mode == kFileMode ? kBuiltInMode : kFileMode;
    if (file.isEmpty()) mode = kBuiltInMode;

    if (mode == kBuiltInMode) {
        openBuiltIn();
    } else if (frmPic* w = LoadPictureFile(file, PicType::Uncalibrated)) {
        w->setWindowTitle(WorldMapCaptionText());
    } else {
        // LoadPictureFile has named the file and its fault.
        mode = kBuiltInMode;
        openBuiltIn();
    }
    const CoordinateState& cursor = coordinateState();
    ShowCursorPosition(cursor.CursorLon, cursor.CursorLat);
    return !file.isEmpty();
}

} // namespace pictures
