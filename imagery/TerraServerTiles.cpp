/*
 * Fills a picture window with tiles of the UTM grid. The entry function converts the picture's
 * centre and corners to one UTM zone, works out how many tiles span the picture, copies it to a
 * pixel array and walks the tiles from south to north. A tile that touches the picture is read
 * from the cache or downloaded, decoded and merged into that array, which is shown again after
 * each row. The settings and corners travel in one run record; only its outcome changes while
 * tiles are drawn.
 */
#include "imagery/TerraServerTiles.h"

#include "coordinates/CoordinateState.h"
#include "coordinates/UtmMgrs.h"
#include "core/ArgText.h"
#include "core/ProgramSettings.h"
#include "core/TaskControl.h"
#include "core/TempFiles.h"
#include "internet/DownloadEngine.h"
#include "pictures/ImageLibrary.h"
#include "imagery/ImageryRun.h"
#include "pictures/KeepPicture.h"
#include "pictures/MergePixels.h"
#include "pictures/PictureBox.h"
#include "vltdecode/PictureDecoder.h"
#include "pictures/PictureGeoRef.h"
#include "pictures/RasterHelpers.h"
#include "imagery/TerraServerGrid.h"
#include "pictures/frmPic.h"
#include "core/ComputationLibrary.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cmath>
#include <optional>

namespace imagery {

namespace {

const QString kLabel = QStringLiteral("TerraServerUSA");

// Finished tells the loops to go on, also after a skipped tile; the other two end the run.
enum class RunEnd { Finished, NoConnection, Stopped };

struct TerraRun {
    std::int16_t mode = 0;
    TerraServerTheme theme;
    int zone = 0;
    QString cacheFolder;   // "" when TerraserverPath is no folder
    std::int16_t cacheMode = 0;
    float contrast = 1, brightness = 1;
    double cornerE[4]{}, cornerN[4]{};   // picture corners in the centre's zone
    ImageryOutcome outcome;
};

// The picture's corners on the tile's pixels (0 at its west and north edges,
// 199 at its east and south edges); nothing when the tile misses the picture.
std::optional<pictures::SourceQuad> tileQuad(const TerraRun& run, std::int64_t x, std::int64_t y) {
    const double side = run.theme.tileSide_m();
    // Scaled so that the tile's far edge falls on its last pixel: at 2 m per pixel a tile is 400 m
    // wide, and 400 x 199 / 200 / 2 = 199.
    const double f = 199.0 / 200.0 / run.theme.metresPerPixel;
    float px[4], py[4];
    for (int i = 0; i < 4; ++i) {
        px[i] = float((run.cornerE[i] - double(x) * side) * f);
        // Northing grows upwards and pixel rows downwards, so the distance is taken from the north
        // edge, where tile y + 1 begins.
        py[i] = float((double(y + 1) * side - run.cornerN[i]) * f);
    }
    const auto [xMin, xMax] = std::minmax_element(px, px + 4);
    const auto [yMin, yMax] = std::minmax_element(py, py + 4);
    // This tests the bounding box of the corners, so a rotated picture can let through a tile that
    // only the box touches.
    if (!(*xMin < 200 && *xMax >= 0 && *yMin < 200 && *yMax >= 0)) return std::nullopt;
    return pictures::SourceQuad{px[0], py[0], px[1], py[1], px[2], py[2], px[3], py[3]};
}

// One tile: from the cache or the service, merged into the picture.
RunEnd drawTile(PixelArray& picture, TerraRun& run, std::int64_t x, std::int64_t y) {
    const auto quad = tileQuad(run, x, y);
    if (!quad) return RunEnd::Finished;
    const QString temp = TempFileName(QStringLiteral("jpg"));
    if (temp.isEmpty()) return RunEnd::NoConnection;
    QString path = temp;
    if (!run.cacheFolder.isEmpty()) path = TerraServerCacheFile(run.cacheFolder, run.theme, x, y, run.zone);
    // Notes name the tile, never the temporary file it arrived in.
    const QString tileName = QFileInfo(TerraServerCacheFile(QString(), run.theme, x, y, run.zone)).fileName();
    // Without a cache folder the path is still the temporary file, which must not pass for a
    // cached tile.
    bool have = QFileInfo::exists(path) && path != temp;
    if (!have) {
        // Mode 0 uses a tile already in the cache but downloads a new one to the temporary file;
        // mode 1 downloads straight to the cache name.
        if (run.cacheMode == 0) path = temp;
        if (run.cacheMode < 2) {
            const QString url = TerraServerTileRequest(QLatin1String(kTerraServerHost), run.theme, x, y, run.zone);
            const std::int16_t result = DownloadFile(url, path, kLabel, false, false, false);
            if (result == DownloadResult::Failed) {
                QFile::remove(temp);
                return RunEnd::NoConnection;
            }
            if (result == DownloadResult::Done) have = QFileInfo::exists(path);
            else run.outcome.refused(NameTempFileAs(LastDownloadError(), temp, tileName));
        } else {
            run.outcome.refused(QStringLiteral("not in the cache (local files only)"));
        }
    }
    PixelArray tile;
    bool read = false;
    if (have) {
        QString problem;
        // A note on the status line rather than a box per tile: a service
        // that sends broken tiles would otherwise stop the user at each one.
        pictures::DecodeWatch watch;
        read = pictures::LoadImageToPixelsQuietly(path, tile, &problem);
        // A stop during decoding says nothing about the file, so a cached tile stays.
        if (!read && watch.end() == pictures::DecodeEnd::Stopped) {
            QFile::remove(temp);
            return RunEnd::Stopped;
        }
        if (!read) {
            problem = NameTempFileAs(problem, temp, tileName);
            SetStatusText(QStringLiteral("%1 tile %2 skipped: %3").arg(kLabel, tileName, problem));
            run.outcome.refused(problem);
            // A tile that cannot be read would be taken from the cache at
            // every later run; one the decoder failed on (or none could be
            // started for) is kept.
            if (path != temp && !watch.decoderAtFault()) QFile::remove(path);
        }
    }
    QFile::remove(temp);
    // A stop asked for during the download takes effect here, before the merge changes the pixels.
    JobYield(false);
    if (StopAsked()) return RunEnd::Stopped;
    if (read) {
        taskState().ProgressTotal = float(picture.height());
        pictures::MergePixels(picture, 0, 0, picture.width(), picture.height(), tile, *quad, run.mode, run.contrast,
                              run.brightness, false, false);
        run.outcome.drew();
        JobYield(false);
        if (StopAsked()) return RunEnd::Stopped;
    }
    return RunEnd::Finished;
}

} // namespace

void DownloadTerraServerTiles(std::int16_t mergeMode, frmPic* window, std::int16_t dialogCode) {
    LetWindowsCatchUp();
    if (!TakesImagery(window)) return;
    ReadyPictureForImagery(window);
    PictureBox* box = window->Picture1;
    BeginTask(Task::MergePictures);
    LetWindowsCatchUp();

    TerraRun run;
    run.mode = mergeMode;
    run.theme = TerraServerThemeOf(std::clamp<int>(dialogCode, 0, 99));
    const ImagerySettings& imagery = programSettings().imagery;
    const QString folder = imagery.cachePath[ImagerySource::Terraserver];
    // A setting that names no existing folder counts as no cache; in mode 2 each tile that touches
    // the picture is then refused.
    run.cacheFolder = !folder.isEmpty() && QFileInfo(folder).isDir() ? folder : QString();
    run.cacheMode = imagery.saveMode[ImagerySource::Terraserver];
    run.contrast = imagery.MergeContrast;
    run.brightness = imagery.MergeBrightness;

    PixelArray picture;
    bool finished = false;
    const std::int64_t cx = std::llrint(box->ScaleWidth() / 2.0), cy = std::llrint(box->ScaleHeight() / 2.0);
    float lonC = 0, latC = 0, xN = 0, yN = 0;
    constexpr double kDeg = 3.14159265358979 / 180;
    // Measures a tile side in picture pixels by projecting a point one side north of the centre.
    // The side is metresPerPixel / 5 km, and dividing by the earth radius gives the angle: at 1 m
    // per pixel 0.2 / 6367 rad, about 0.0018 degrees.
    if (PictureToGeo(*window, float(cx), float(cy), lonC, latC) &&
        GeoToPicture(*window, lonC, float(latC + (run.theme.metresPerPixel / 5.0) / 6367 / kDeg), xN, yN)) {
        const double d = std::hypot(double(xN) - double(cx), double(yN) - double(cy));
        if (d < 150) complib::Callback(0);
        // Corners that coincide give no tile size: nothing can be placed.
        if (d > 0.01 && std::isfinite(d) && GeoToUtm(lonC, latC, -1)) {
            // Tiles across the picture plus a margin, since the centre may lie anywhere in its
            // tile. A 1000-pixel width with d = 200 gives 5 + 2 = 7; the loop includes both ends,
            // so it visits 8 columns, starting 3 west of the centre's.
            const std::int64_t nx = std::int64_t(std::floor(2 * double(cx) / d)) + 2;
            const std::int64_t ny = std::int64_t(std::floor(2 * double(cy) / d)) + 2;
            const CoordinateState& cs = coordinateState();
            // GeoToUtm leaves its result in the shared coordinate state, so the zone and start
            // tile are taken before the corner conversions overwrite it.
            run.zone = cs.UtmZone;
            const std::int64_t x0 = TerraServerTileIndex(cs.UtmEasting, run.theme) - nx / 2;
            const std::int64_t y0 = TerraServerTileIndex(cs.UtmNorthing, run.theme) - ny / 2;
            const float lats[4] = {window->lat1, window->lat2, window->lat3, window->lat4};
            const float lons[4] = {window->lon1, window->lon2, window->lon3, window->lon4};
            bool placed = true;
            for (int i = 0; i < 4 && placed; ++i) {
                // The centre's zone is used for each corner, even one across a zone boundary,
                // because eastings of different zones cannot be compared. If a corner fails to
                // convert, nothing is drawn.
                placed = GeoToUtm(lons[i], lats[i], run.zone);
                run.cornerE[i] = coordinateState().UtmEasting;
                run.cornerN[i] = coordinateState().UtmNorthing;
            }
            if (placed && pictures::PictureToPixels(box, picture, false)) {
                const std::int64_t total = (nx + 1) * (ny + 1);
                std::int64_t counter = 0;
                RunEnd end = RunEnd::Finished;
                for (std::int64_t r = 0; r <= ny && end == RunEnd::Finished; ++r) {
                    for (std::int64_t c = 0; c <= nx && end == RunEnd::Finished; ++c) {
                        ++counter;
                        SetStatusText(kLabel + QStringLiteral(" Tile %1 of %2").arg(ArgText(counter), ArgText(total)));
                        end = drawTile(picture, run, x0 + c, y0 + r);
                        // drawTile returns early for a tile outside the picture, without asking
                        // about a stop.
                        if (end == RunEnd::Finished && StopAsked()) end = RunEnd::Stopped;
                    }
                    // Also a row the run ended in: every tile merged shows.
                    std::int32_t rop = 0;
                    pictures::PixelsToPicture(box, picture, rop);
                    box->update();
                }
                if (end == RunEnd::NoConnection) ShowMapDownloadError();
                finished = end == RunEnd::Finished;
            }
        }
    }
    // A run in which no tile arrived left the picture as it was.
    if (finished && !run.outcome.drewNothing()) pictures::KeepPictureChange(box, kLabel);
    // No return lies between BeginTask and here, so this cleanup follows however the run ended.
    complib::Callback(reinterpret_cast<std::intptr_t>(&ProgressCallback));
    box->setEnabled(true);
    EndTask();
    if (finished) run.outcome.report(kLabel);
}

} // namespace imagery
