/*
 * Merges satellite images into the pixels of a calibrated picture, either one image for the whole
 * box or cell by cell through a disk cache. DownloadLandsatWms takes the corners and merge
 * settings, copies the picture into a PixelArray and hands both to singleRequest or tiledCache.
 * Those merge into that array, write it back to the picture box and return a RunEnd, while
 * refusals and successes gather in the run's outcome. The RunEnd then decides whether the keep
 * question is asked and whether the outcome is reported.
 */
#include "imagery/LandsatWms.h"

#include "core/ProgramSettings.h"
#include "core/TaskControl.h"
#include "core/TempFiles.h"
#include "core/UserMessages.h"
#include "internet/DownloadEngine.h"
#include "pictures/ImageLibrary.h"
#include "imagery/ImageryRun.h"
#include "pictures/KeepPicture.h"
#include "imagery/LandsatCells.h"
#include "pictures/MergePixels.h"
#include "pictures/PictureBox.h"
#include "vltdecode/PictureDecoder.h"
#include "pictures/PictureGeoRef.h"
#include "pictures/PictureState.h"
#include "pictures/RasterHelpers.h"
#include "pictures/frmPic.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cmath>

namespace imagery {

namespace {

const QString kLabel = QStringLiteral("LANDSAT");

// How a run ended decides what follows: Finished leads to the keep question and the report,
// NothingDrawn to the report alone. NoConnection has shown its own message by then, and Stopped
// ends without either.
enum class RunEnd { Finished, NoConnection, Stopped, NothingDrawn };

// The extremes of the picture's corners in degrees. Longitudes stay as the picture has them,
// possibly below -180; they are shifted for the request alone.
struct Box {
    float latMin = 0, latMax = 0, lonMin = 0, lonMax = 0;
};

// What both ways of running share. lats[i] and lons[i] belong to the same corner, and that index
// is also the order in which SourceQuad takes its points.
struct LandsatRun {
    std::int16_t mode = 0;
    float contrast = 1, brightness = 1;
    float lats[4]{}, lons[4]{};
    ImageryOutcome outcome;
};

// Fetches one image of the whole box and merges it in one pass. The caller has checked that both
// spans are above zero, because the corner positions are divided by them.
RunEnd singleRequest(PictureBox* box, PixelArray& picture, const Box& b, LandsatRun& run) {
    double west = b.lonMin;
    // A box across the date line keeps its width: -190 to -170 becomes west 170, and east -170,
    // now below west, becomes 190. The corner positions further down still use the unshifted box.
    if (west < -180) west += 360;
    double east = b.lonMax;
    if (east < west) east += 360;
    const QString url = LandsatRequest(QLatin1String(kLandsatWmsHost), box->ScaleWidth(), box->ScaleHeight(), west,
                                       b.latMin, east, b.latMax);
    const QString file = TempFileName(QStringLiteral("jpg"));
    if (file.isEmpty()) return RunEnd::NothingDrawn;
    const std::int16_t result = DownloadFile(url, file, kLabel, false, true, false);
    // A failed connection has its own message and end. Other results that brought no file go on to
    // be noted as a refusal.
    if (result == DownloadResult::Failed) {
        QFile::remove(file);
        ShowMapDownloadError();
        return RunEnd::NoConnection;
    }
    PixelArray image;
    bool read = false;
    // Notes name the service's image, never the temporary file it arrived in.
    const QString shownName = kLabel + QStringLiteral(" image");
    if (result == DownloadResult::Done && QFileInfo::exists(file)) {
        QString problem;
        pictures::DecodeWatch watch;
        read = pictures::LoadImageToPixelsQuietly(file, image, &problem);
        if (!read) {
            problem = NameTempFileAs(problem, file, shownName);
            // Stopped by the user: the task's end says so.
            if (watch.end() != pictures::DecodeEnd::Stopped) ShowMessage(problem, MsgStyle::Critical);
            run.outcome.refused(problem);
        }
    } else {
        run.outcome.refused(NameTempFileAs(LastDownloadError(), file, shownName));
    }
    // Removed before the result is tested, so that an unreadable image leaves no temporary file
    // behind either.
    QFile::remove(file);
    if (!read) return RunEnd::NothingDrawn;
    // Width and height less one, so that the east and south edges fall on the last pixel. In an
    // image 513 pixels wide of the box 10 to 12, a corner at longitude 11 lies at 0.5 * 512 = 256.
    const float wt = float(image.width() - 1), ht = float(image.height() - 1);
    const auto px = [&](int i) { return (run.lons[i] - b.lonMin) / (b.lonMax - b.lonMin) * wt; };
    const auto py = [&](int i) { return (b.latMax - run.lats[i]) / (b.latMax - b.latMin) * ht; };
    taskState().ProgressTotal = float(picture.height());
    pictures::MergePixels(picture, 0, 0, picture.width(), picture.height(), image,
                          pictures::SourceQuad{px(0), py(0), px(1), py(1), px(2), py(2), px(3), py(3)}, run.mode,
                          run.contrast, run.brightness, false, false);
    run.outcome.drew();
    std::int32_t rop = 0;
    pictures::PixelsToPicture(box, picture, rop);
    box->update();
    LetWindowsCatchUp();
    // Asked after the pixels are shown, so a merge stopped halfway stays on screen but brings no
    // keep question.
    return StopAsked() ? RunEnd::Stopped : RunEnd::Finished;
}

// Covers the box with cells from south to north and west to east, merging each into the same
// pixels. The box is passed by value because its edges are moved onto the cell grid here.
RunEnd tiledCache(frmPic* window, PixelArray& picture, Box b, const QString& folder, std::int16_t cacheMode,
                  LandsatRun& run) {
    PictureBox* box = window->Picture1;
    const float latC = (b.latMin + b.latMax) / 2, lonC = (b.lonMin + b.lonMax) / 2;
    float x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    if (!GeoToPicture(*window, lonC, latC, x1, y1) || !GeoToPicture(*window, lonC, latC + 0.0625f, x2, y2))
        return RunEnd::NothingDrawn;
    // Both coordinate differences count, since north may run at a slant in the picture. If 0.0625
    // degree is drawn 40 pixels long, s is 40 / 512 = 0.078; such a cell falls short of 128
    // pixels, while one of 0.25 degree covers 160.
    const double s = std::hypot(double(x2) - x1, double(y2) - y1) / 512;
    const LandsatLevel level = LandsatLevelFor(s);
    const float size = float(level.size_deg);
    // Gives the south or west edge of the cell holding the value. Rounding down matters for
    // negative degrees: with cells of 0.25, -73.6 becomes floor(-294.4) * 0.25 = -73.75, where
    // cutting off the fraction would give -73.5 and miss the cell.
    const auto snap = [size](float v) { return float(std::floor(v / size)) * size; };
    // 88 is a multiple of the cell sides 4, 1, 0.25 and 0.0625, so a clamped edge still lies on
    // the grid.
    b.latMin = std::clamp(snap(b.latMin), -88.0f, 88.0f);
    b.latMax = std::clamp(snap(b.latMax), -88.0f, 88.0f);
    b.lonMin = snap(b.lonMin);
    b.lonMax = snap(b.lonMax);
    // One more than the distance in cells, because both snapped edges start a cell that is needed:
    // 45 to 45.5 in steps of 0.25 makes three rows. The loops below include their last index for
    // the same reason.
    const std::int64_t n = std::int64_t(std::floor((b.latMax - b.latMin) / size + 1)) *
                           std::int64_t(std::floor((b.lonMax - b.lonMin) / size + 1));
    TaskState& task = taskState();
    task.ProgressTotal = float(n);
    // Taken before the first count is written, so that each cell's count follows the same text.
    const QString prefix = task.StatusText;
    std::int64_t counter = 0;
    // The picture shows every cell merged so far: at the end of each row,
    // and when the run ends inside one.
    const auto show = [&] {
        std::int32_t rop = 0;
        pictures::PixelsToPicture(box, picture, rop);
        box->update();
    };
    // Loop counters count cells, so the single-precision edges never drift.
    const int rows = int(std::lround((b.latMax - b.latMin) / size));
    const int cols = int(std::lround((b.lonMax - b.lonMin) / size));
    for (int row = 0; row <= rows; ++row) {
        const float lat = b.latMin + float(row) * size;
        for (int col = 0; col <= cols; ++col) {
            const float lon = b.lonMin + float(col) * size;
            ++counter;
            const QString count = QString::number(counter) + QLatin1Char('/') + QString::number(n);
            SetStatusText(prefix + count);
            const QString cell = LandsatCellFile(folder, lat, lon, level);
            // Mode 1 alone downloads. In the other modes that reach this point a missing cell is
            // passed over without a note, and its part of the picture stays as it was.
            if (!QFileInfo::exists(cell) && cacheMode == 1) {
                QDir().mkpath(QFileInfo(cell).absolutePath());
                // Only the request gets the wrapped longitude. The file name and the corner
                // positions keep the picture's own, so a cell at -184 is asked for at 176 but
                // still placed beside its neighbours.
                const double west = LandsatWrappedLongitude(lon);
                const QString url = LandsatRequest(QLatin1String(kLandsatWmsHost), LandsatCellWidth(lat),
                                                   kLandsatCellHeight_px, west, lat, west + size, lat + size);
                const std::int16_t result =
                    DownloadFile(url, cell, kLabel + QLatin1Char(' ') + count, false, true, false);
                if (result == DownloadResult::Failed) {
                    // Shows the cells of the unfinished row before the run ends.
                    show();
                    ShowMapDownloadError();
                    return RunEnd::NoConnection;
                }
                // Noted without ending the run; the next cells may still come.
                if (result != DownloadResult::Done) run.outcome.refused(LastDownloadError());
            }
            PixelArray image;
            QString problem;
            // Looked for again after the download, so a cell just fetched and one kept from an
            // earlier run take the same path.
            if (QFileInfo::exists(cell)) {
                // A note on the status line rather than a box per cell.
                if (pictures::LoadImageToPixelsQuietly(cell, image, &problem)) {
                    const float wt = float(image.width() - 1), ht = float(image.height() - 1);
                    // Corners of the whole picture in this cell's pixels, so they mostly lie
                    // outside its image. In a cell starting at -74, 1 degree wide with 512
                    // columns, a corner at -72 lies at 2 * 511 = 1022.
                    const auto px = [&](int i) { return (run.lons[i] - lon) / size * wt; };
                    const auto py = [&](int i) { return (lat + size - run.lats[i]) / size * ht; };
                    pictures::MergePixels(picture, 0, 0, picture.width(), picture.height(), image,
                                          pictures::SourceQuad{px(0), py(0), px(1), py(1), px(2), py(2), px(3), py(3)},
                                          run.mode, run.contrast, run.brightness, true, false);
                    run.outcome.drew();
                    JobYield(false);
                    if (StopAsked()) {
                        show();
                        return RunEnd::Stopped;
                    }
                    SetProgress(double(counter));
                } else {
                    SetStatusText(QStringLiteral("%1 cell %2 skipped: %3")
                                      .arg(kLabel, QFileInfo(cell).fileName(), problem));
                    run.outcome.refused(problem);
                    // An unreadable cell would be taken from the cache at every later run.
                    QFile::remove(cell);
                }
            }
            // Catches a stop during a cell that was missing or unreadable, which does not pass the
            // test after the merge.
            if (StopAsked()) {
                show();
                return RunEnd::Stopped;
            }
        }
        show();
    }
    LetWindowsCatchUp();
    return RunEnd::Finished;
}

} // namespace

// Runs the whole job for one window. The target is tested before BeginTask, so the early return
// leaves no task open; later paths all reach EndTask.
void DownloadLandsatWms(std::int16_t mergeMode, frmPic* window) {
    LetWindowsCatchUp();
    if (!TakesImagery(window)) return;
    pictures::state().CurrentPicture = window;
    PictureBox* box = window->Picture1;
    BeginTask(Task::MergePictures);
    LetWindowsCatchUp();

    LandsatRun run;
    run.mode = mergeMode;
    const ImagerySettings& imagery = programSettings().imagery;
    run.contrast = imagery.MergeContrast;
    run.brightness = imagery.MergeBrightness;
    run.lats[0] = window->lat1, run.lats[1] = window->lat2, run.lats[2] = window->lat3, run.lats[3] = window->lat4;
    run.lons[0] = window->lon1, run.lons[1] = window->lon2, run.lons[2] = window->lon3, run.lons[3] = window->lon4;
    Box b;
    b.latMin = *std::min_element(run.lats, run.lats + 4);
    b.latMax = *std::max_element(run.lats, run.lats + 4);
    b.lonMin = *std::min_element(run.lons, run.lons + 4);
    b.lonMax = *std::max_element(run.lons, run.lons + 4);

    RunEnd end = RunEnd::NothingDrawn;
    PixelArray picture;
    // A box without height or width is turned away before the pixels are read, since the merge
    // divides by both spans. The end then stays NothingDrawn.
    if (b.latMax > b.latMin && b.lonMax > b.lonMin && pictures::PictureToPixels(box, picture, false)) {
        const QString folder = imagery.cachePath[ImagerySource::Landsat];
        const std::int16_t cacheMode = imagery.saveMode[ImagerySource::Landsat];
        // The cache needs an existing folder and a mode other than 0. Without the folder, mode 1
        // falls back to the single request, while mode 2 and above refuse.
        if (!folder.isEmpty() && QFileInfo(folder).isDir() && cacheMode != 0) {
            end = tiledCache(window, picture, b, folder, cacheMode, run);
        } else if (cacheMode >= 2) {
            // "Use local files only" downloads nothing, whatever the folder.
            run.outcome.refused(QStringLiteral("only local files are used, and the cache folder \"%1\" does not "
                                               "exist")
                                    .arg(folder));
        } else {
            end = singleRequest(box, picture, b, run);
        }
    }
    if (end == RunEnd::Finished) pictures::KeepPictureChange(box, kLabel);
    EndTask();
    if (end == RunEnd::Finished || end == RunEnd::NothingDrawn) run.outcome.report(kLabel);
}

} // namespace imagery
