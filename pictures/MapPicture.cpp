#include "pictures/MapPicture.h"

#include "core/ArgText.h"
#include "core/ComputationLibrary.h"
#include "core/Language.h"
#include "core/PathText.h"
#include "core/ProgramSettings.h"
#include "core/TaskControl.h"
#include "core/TempFiles.h"
#include "core/UserMessages.h"
#include "pictures/frmPic.h"
#include "pictures/Legend.h"
#include "pictures/MapOverlays.h"
#include "pictures/OpenPicture.h"
#include "pictures/PictureState.h"
#include "pictures/PictureWindows.h"
#include "pictures/RasterHelpers.h"
#include "terrain/MapState.h"
#include "vltdlx32/vltdlx32.h"
#include "terrain/RawCellReaders.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QMdiArea>

#include <array>

namespace pictures {

namespace {

using FastDrawFunction = std::int32_t(vlt_map_header*, const vlt_grid_i16*, const char*, std::int32_t, std::int32_t,
                                      std::int16_t, std::int16_t, const std::int16_t*, const std::int16_t*,
                                      const std::int16_t*, const std::int16_t*, std::int16_t, float);

// fastdraw's answers (vltdlx32/vltdlx32.h).
constexpr std::int32_t kFastDrawStopped = 0;
constexpr std::int32_t kFastDrawBadArguments = -1;
constexpr std::int32_t kFastDrawWriteFailed = -2;
constexpr std::int32_t kFastDrawNoMemory = -3;
// Our own answer when the library or its fastdraw cannot be bound.
constexpr std::int32_t kLibraryNotBound = -100;

constexpr std::int16_t kVbTrue = -1;
constexpr std::int16_t kRainbowMode = 5;
constexpr int kObjectLayers = 10;
constexpr float kProgressPercentScale = 100;
constexpr double kProgressBeforeLabels = 99;

QString libraryFailureText(std::int32_t answer, const QString& bmpPath) {
    const terrain::ElevationGrid& g = terrain::state().elevationGrid.raw(terrain::RawCellReaders::Key());
    switch (answer) {
    case kFastDrawBadArguments:
        return QStringLiteral("The computation library refused the map grid of %1 x %2 cells.")
            .arg(ArgText(g.columns()), ArgText(g.rows()));
    case kFastDrawWriteFailed:
        return QStringLiteral("%1: the computation library could not write the picture file.").arg(bmpPath);
    case kFastDrawNoMemory:
        return QStringLiteral("Not enough memory to draw a map of %1 x %2 cells.")
            .arg(ArgText(g.columns()), ArgText(g.rows()));
    default:
        return QStringLiteral("%1: the computation library wrote no picture file (answer %2).")
            .arg(ArgText(bmpPath), ArgText(answer));
    }
}

// The map's geo-reference and render values on the window.
void stampWindow(frmPic* w) {
    const terrain::MapState& map = terrain::state();
    const terrain::MapCorners& c = map.mapCorners;
    const terrain::MapHeader& h = map.mapHeader;
    w->lon1 = c.lon1;
    w->lon2 = c.lon2;
    w->lon3 = c.lon3;
    w->lon4 = c.lon4;
    w->lat1 = c.lat1;
    w->lat2 = c.lat2;
    w->lat3 = c.lat3;
    w->lat4 = c.lat4;
    w->Pictype = PicType::NorthUpMap;
    w->Source = map.MapFile;
    w->Mapmode = h.Mapmode;
    w->minx = h.minx;
    w->maxx = h.maxx;
    w->light = h.light;
    w->con = h.con;
    w->bri = h.bri;
    w->c1 = h.c1;
    w->adjust = h.adjust;
    w->city = c.city != 0 ? 1 : 0;
    w->hmin = h.hmin;
    w->hmax = h.hmax;
    w->hmoy = h.hmoy;
}

// Object files, city names and the legend over the new map; kept in the
// picture unless the user stops on the way.
void drawOverlays(frmPic* w) {
    const bool drawObjects = programSettings().overlays.DrawObject;
    const bool legend = w->Mapmode == kRainbowMode && colorScales().LegendPlace > 0;
    if (!(drawObjects || w->city != 0 || legend)) return;
    if (drawObjects) {
        for (int d = 0; d < kObjectLayers && TaskGoesOn(); ++d) {
            DrawObjectFiles(w, QStringLiteral("F%1*.plt").arg(d), true);
            if (TaskGoesOn()) DrawObjectFiles(w, QStringLiteral("L%1*.plt").arg(d), false);
        }
        taskState().ProgressTotal = kProgressPercentScale;
        SetProgress(kProgressBeforeLabels);
        if (TaskGoesOn()) DrawObjectFiles(w, QStringLiteral("*.dat"), false);
    }
    if (TaskGoesOn() && w->city != 0) DrawLabelFile(w, false, QStringLiteral("cities.dat"));
    if (TaskGoesOn() && legend) DrawLegend(w);
    if (TaskGoesOn()) MakePicturePersistent(w->Picture1);
    ReportObjectProblems();
}

bool readRenderedPicture(const QString& path, QImage& image, QString* error) {
    QImageReader reader(path, "bmp");
    image = reader.read();
    if (image.isNull()) {
        if (error) *error = QStringLiteral("%1: %2").arg(path, reader.errorString());
        return false;
    }
    return true;
}

} // namespace

QString MapPictureFailedText() { return EditionText("Map picture not drawn.", "004D00610070007000610020006E006F006E002000640069007300650067006E006100740061002E"); }

std::int32_t CallFastDraw(const QString& bmpPath, QString* error) {
    auto* fastdraw = complib::Function<FastDrawFunction>("fastdraw", error);
    if (!fastdraw) return kLibraryNotBound;
    terrain::MapState& map = terrain::state();
    const ColorScales& scales = colorScales();
    std::array<std::int16_t, kScaleColorCount> red{}, green{}, blue{};
    for (int i = 0; i < kScaleColorCount; ++i) {
        const std::int32_t c = scales.ElevationColorTable[std::size_t(i)];
        red[std::size_t(i)] = static_cast<std::int16_t>(RedOf(c));
        green[std::size_t(i)] = static_cast<std::int16_t>(GreenOf(c));
        blue[std::size_t(i)] = static_cast<std::int16_t>(BlueOf(c));
    }
    std::array<std::int16_t, kScaleThresholdCount> thresholds = scales.ElevationThresholds;
    vlt_map_header header = map.mapHeader;
    const vlt_grid_i16 grid = terrain::LibraryGrid(map.elevationGrid.raw(terrain::RawCellReaders::Key()));
    const QByteArray path = QFile::encodeName(bmpPath);
    const std::int16_t smooth = scales.StratifiedColors > 0 ? 0 : kVbTrue;
    const std::int32_t answer =
        fastdraw(&header, &grid, path.constData(), 0, 0, static_cast<std::int16_t>(grid.columns),
                 static_cast<std::int16_t>(grid.rows), thresholds.data(), red.data(), green.data(), blue.data(),
                 smooth, state().ContourInterval_m);
    map.mapHeader = header;   // whatever the library leaves in it is the header now
    return answer;
}

MapDrawResult DrawMapPictureWithResult(QWidget* given) {
    PictureState& st = state();
    MapDrawResult result;
    BeginTask(Task::Draw2DMap);

    frmPic* target = st.DrawInNewPicture ? nullptr : AsPictureWindow(given);
    const bool created = target == nullptr;
    if (created) target = LoadPictureFile(QString(), -1);
    if (!target) {
        LeaveTask();
        EndTask();
        result.error = QStringLiteral("No picture window could be opened for the map.");
        SetStatusText(MapPictureFailedText());
        ShowMessage(result.error, MsgStyle::Critical);
        return result;
    }
    result.window = target;
    st.CurrentPicture = target;

    // A window that shows a picture keeps it until the new one exists, so a
    // rendering that fails or is stopped takes nothing away from it.
    PictureBox* box = target->Picture1;
    box->setEnabled(false);
    HideCursorAndSelection(target);
    ArrangePictureForm(target);
    BeginTask(Task::Draw2DMap);
    LetWindowsCatchUp();
    ClearMapOverlays();

    // A unique name in the temporary folder; the library creates the file
    // only when the picture is complete.
    const QString bmpPath = TempFileName(QStringLiteral("bmp"));
    QFile::remove(bmpPath);
    QString error;
    const std::int32_t answer = CallFastDraw(bmpPath, &error);
    QImage image;
    if (QFileInfo(bmpPath).isFile()) {
        readRenderedPicture(bmpPath, image, &error);
        QFile::remove(bmpPath);
    } else if (answer == kFastDrawStopped || StopAsked()) {
        StopTask();
    } else if (error.isEmpty()) {
        error = libraryFailureText(answer, bmpPath);
    }
    const bool drawn = !image.isNull();
    if (drawn) {
        box->setAutoSize(true);
        box->setPicture(image);
        box->setAutoSize(false);
        target->DimSig(0, 0, 0);   // the layer belonged to the picture just replaced
        ArrangePictureForm(target);
    } else if (!error.isEmpty()) {
        LeaveTask();
    }
    if (drawn || created) stampWindow(target);
    if (drawn) {
        target->PicIsNew = true;
        if (TaskGoesOn()) drawOverlays(target);
    }

    const bool running = TaskGoesOn();
    box->setEnabled(true);
    EndTask();
    if (!error.isEmpty()) {
        result.outcome = MapDrawOutcome::Failed;
        result.error = error;
        SetStatusText(MapPictureFailedText());
        ShowMessage(QStringLiteral("The map picture could not be drawn.\r\n") + error, MsgStyle::Critical);
    } else {
        result.outcome = running ? MapDrawOutcome::Drawn : MapDrawOutcome::Stopped;
    }
    return result;
}

bool DrawMapPicture(QWidget* window) { return DrawMapPictureWithResult(window).outcome == MapDrawOutcome::Drawn; }

void ShowMapPicture(const QString& pictureName) {
    const QString wanted = FileNameOf(pictureName);
    for (frmPic* w : PictureWindows()) {
        // The window of a picture is found by its name in any letter case,
        // as the open road finds it.
        if (FileNameOf(w->windowTitle()).compare(wanted, Qt::CaseInsensitive) != 0) continue;
        if (w->mdiArea()) w->mdiArea()->setActiveSubWindow(w);
        w->setFocus();
        DrawMapPicture(w);
        return;
    }
    frmPic* blank = LoadPictureFile(pictureName, -1);
    if (blank) DrawMapPicture(blank);
}

} // namespace pictures
