#include "imagery/TileMosaic.h"

#include "core/ProgramSettings.h"
#include "core/TaskControl.h"
#include "core/TempFiles.h"
#include "core/UserMessages.h"
#include "internet/DownloadEngine.h"
#include "pictures/ImageLibrary.h"
#include "imagery/ImageryRun.h"
#include "pictures/KeepPicture.h"
#include "pictures/MergePixels.h"
#include "pictures/PictureBox.h"
#include "vltdecode/PictureDecoder.h"
#include "pictures/PictureGeoRef.h"
#include "pictures/PictureState.h"
#include "pictures/RasterHelpers.h"
#include "imagery/TileGrid.h"
#include "pictures/frmPic.h"
#include "platform/SafeFileWrite.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cmath>

namespace imagery {

namespace {

enum class RunEnd { Finished, NoConnection, Stopped, Refused };

struct MosaicRun {
    std::int16_t mode = 0;
    std::int16_t type = 0;
    TileTypeInfo info;
    TileHosts hosts;
    QString cacheFolder;
    std::int16_t cacheMode = 0;
    float contrast = 1, brightness = 1;
    PictureGeoRef geo;
    QString tempFile;
    QString tilePrefix;   // the status text when the run began
    ImageryOutcome outcome;   // a run in which no tile arrived says why
};

// Where the tile is on disk after the cache step, or "" when it must be
// fetched; also whether a fetched tile may be kept in the nested cache.
struct CacheLookup {
    QString name;        // the cache name in use ("" without a cache)
    bool nested = false; // the folder exists: the z/column layout is in use
};

CacheLookup lookUpCache(const MosaicRun& run, const TileCell& cell, const QString& fileName) {
    CacheLookup out;
    const auto names = TileCacheNamesFor(run.cacheFolder, cell, fileName);
    if (!names) return out;
    const QString folder = QFileInfo(names->flat).absolutePath();
    if (!QFileInfo(folder).isDir()) {
        out.name = names->flat;
        return out;
    }
    out.nested = true;
    out.name = names->nested;
    QDir().mkpath(QFileInfo(names->nested).absolutePath());
    // Older caches kept every tile in the folder itself: move it on first use.
    if (QFileInfo::exists(names->flat)) {
        if (!QFileInfo::exists(names->nested)) platform::CopyFileSafely(names->flat, names->nested, nullptr, platform::WriteMode::OwnFile);
        if (QFileInfo::exists(names->nested)) QFile::remove(names->flat);
        else out.name = names->flat;
    }
    return out;
}

void mergeTile(PixelArray& picture, const PixelArray& tile, const TileCell& cell, const MosaicRun& run) {
    const float tileRight = float(tile.width() - 1);
    const float tileBottom = float(tile.height() - 1);
    if (run.geo.Pictype == PicType::NorthUpMap) {
        float xa = 0, ya = 0, xb = 0, yb = 0;
        GeoToPicture(run.geo, float(cell.west_deg), float(cell.bottom_deg + cell.height_deg), xa, ya);
        GeoToPicture(run.geo, float(cell.west_deg + cell.width_deg), float(cell.bottom_deg), xb, yb);
        const auto ia = std::lround(xa), ja = std::lround(ya), ib = std::lround(xb), jb = std::lround(yb);
        pictures::MergePixels(picture, std::int32_t(ia), std::int32_t(ja), std::int32_t(ib - ia + 1),
                              std::int32_t(jb - ja + 1), tile,
                              pictures::SourceQuad{0, 0, tileRight, 0, tileRight, tileBottom, 0, tileBottom}, run.mode,
                              run.contrast, run.brightness, true, false);
        return;
    }
    // A calibrated picture: its corners carried into the tile's pixels; the
    // whole picture is scanned and only what falls on this tile changes.
    const auto tx = [&](float lon) { return float(tileRight * (lon - cell.west_deg) / cell.width_deg); };
    const auto ty = [&](float lat) { return float(tileBottom * (1 - (lat - cell.bottom_deg) / cell.height_deg)); };
    const pictures::SourceQuad quad{tx(run.geo.lon1), ty(run.geo.lat1), tx(run.geo.lon2), ty(run.geo.lat2),
                                    tx(run.geo.lon3), ty(run.geo.lat3), tx(run.geo.lon4), ty(run.geo.lat4)};
    pictures::MergePixels(picture, 0, 0, picture.width(), picture.height(), tile, quad, run.mode, run.contrast,
                          run.brightness, true, false);
}

// A tile that is not merged: one note on the status line, not a box per
// tile (a server that sends error pages would stop the user at every one).
RunEnd skipTile(MosaicRun& run, const QString& shownName, const QString& why) {
    run.outcome.refused(why);
    SetStatusText(QStringLiteral("Tile %1 skipped: %2").arg(shownName, why));
    return RunEnd::Finished;
}

// One tile: from the cache or the internet, merged into the picture.
// Answers how the run goes on.
RunEnd drawTile(PixelArray& picture, const TileCell& cell, MosaicRun& run) {
    const QString fileName = TileFileName(run.type, cell);
    const TileRequest request = TileRequestFor(run.type, cell, run.hosts);
    if (!request.error.isEmpty()) {
        ShowMessage(request.error, MsgStyle::Exclamation);
        return RunEnd::Refused;
    }
    const QString shownName = run.type == TileType::OpenStreetMap
                                  ? QString::number(cell.z) + QLatin1Char('/') +
                                        QString::number(cell.wrappedColumn) + QLatin1Char('/') + fileName
                                  : fileName;
    const CacheLookup cache = lookUpCache(run, cell, fileName);
    PixelArray pixels;
    QString problem;
    if (!cache.name.isEmpty() && QFileInfo::exists(cache.name)) {
        SetStatusText(run.tilePrefix + shownName);
        pictures::DecodeWatch watch;
        if (pictures::LoadImageToPixelsQuietly(cache.name, pixels, &problem)) {
            mergeTile(picture, pixels, cell, run);
            run.outcome.drew();
            return RunEnd::Finished;
        }
        if (watch.end() == pictures::DecodeEnd::Stopped) return RunEnd::Stopped;
        // A tile cached whole once and cut since (a full disk, a run killed
        // while copying, an older version that kept broken tiles): it would
        // be taken from the cache at every run, so it goes and is fetched
        // again. One the decoder failed on, or none could be started for,
        // is no fault of the tile's and stays.
        if (!watch.decoderAtFault()) QFile::remove(cache.name);
    }
    SetStatusText(GetFromInternetCaption() + fileName);
    if (run.cacheMode >= 2) return skipTile(run, shownName, problem.isEmpty() ? QStringLiteral("not in the cache") : problem);
    const std::int16_t result = DownloadFile(request.url, run.tempFile, fileName, false, false, true);
    // Notes name the tile, never the temporary file it arrived in.
    const QString downloadError = NameTempFileAs(LastDownloadError(), run.tempFile, shownName);
    if (result == DownloadResult::Failed) {
        run.outcome.refused(downloadError);
        return RunEnd::NoConnection;
    }
    if (result != DownloadResult::Done) {   // not there, not an image, or stopped
        const QString why = downloadError;
        return skipTile(run, shownName, why.isEmpty() ? QStringLiteral("not sent by the server") : why);
    }
    const bool keepInCache = cache.nested && run.cacheMode == 1 &&
                             TileSizeRuleMet(run.type, QFileInfo(run.tempFile).size(), PngHeaderSeen());
    SetStatusText(run.tilePrefix + shownName);
    pictures::DecodeWatch watch;
    if (!pictures::LoadImageToPixelsQuietly(run.tempFile, pixels, &problem)) {
        if (watch.end() == pictures::DecodeEnd::Stopped) return RunEnd::Stopped;
        return skipTile(run, shownName, NameTempFileAs(problem, run.tempFile, shownName));
    }
    // Only a tile that decodes whole goes to the cache: a broken one would
    // be taken from there at every later run.
    if (keepInCache) {
        // A cache entry that cannot be written is not kept; the tile is drawn all the same.
        platform::CopyFileSafely(run.tempFile, cache.name, nullptr, platform::WriteMode::OwnFile);
    }
    mergeTile(picture, pixels, cell, run);
    run.outcome.drew();
    return RunEnd::Finished;
}

RunEnd drawMosaic(PictureBox* box, PixelArray& picture, const TileRange& range, MosaicRun& run) {
    TaskState& task = taskState();
    task.ProgressTotal = float(range.tileCount());
    task.TilesDone = 0;
    // The picture shows every tile merged so far: at the end of each row,
    // and when the run ends inside one, so that a run cut short shows the
    // tiles its last word counts as drawn.
    const auto show = [&] {
        std::int32_t rop = 0;
        pictures::PixelsToPicture(box, picture, rop);
        box->update();
    };
    for (std::int64_t row = range.topRow; row <= range.bottomRow; ++row) {
        for (std::int64_t column = range.westColumn; column <= range.eastColumn; ++column) {
            if (row < 0 || row >= range.n) continue;
            const RunEnd end = drawTile(picture, TileCellAt(range.z, row, column), run);
            if (end != RunEnd::Finished) {
                show();
                return end;
            }
            JobYield(false);
            if (StopAsked()) {
                show();
                return RunEnd::Stopped;
            }
            ++task.TilesDone;
            SetProgress(task.TilesDone);
            JobYield(false);
        }
        show();
    }
    return RunEnd::Finished;
}

TileHosts configuredHosts() {
    TileHosts hosts;
    const ImagerySettings& imagery = programSettings().imagery;
    hosts.virtualEarth = imagery.MapLinkHosts[2];
    hosts.google = imagery.MapLinkHosts[4];
    hosts.yahoo = imagery.MapLinkHosts[5];
    return hosts;
}

} // namespace

void DownloadTileMosaic(std::int16_t mergeMode, std::int16_t tileType, frmPic* window, std::int16_t zoom) {
    LetWindowsCatchUp();
    if (!window || !window->Picture1 || window->Pictype > PicType::Calibrated) return;
    const auto info = TileTypeInfoOf(tileType);
    if (!info) return;
    pictures::PictureState& st = pictures::state();
    st.CurrentPicture = window;
    window->setFocus();
    PictureBox* box = window->Picture1;
    BeginTask(Task::MergePictures);

    MosaicRun run;
    run.mode = mergeMode;
    run.type = tileType;
    run.info = *info;
    run.hosts = configuredHosts();
    const ImagerySettings& imagery = programSettings().imagery;
    run.cacheFolder = imagery.cachePath[std::size_t(info->cacheSource)];
    run.cacheMode = imagery.saveMode[std::size_t(info->cacheSource)];
    run.contrast = imagery.MergeContrast;
    run.brightness = imagery.MergeBrightness;
    run.geo = GeoRefOf(*window);
    run.tilePrefix = taskState().StatusText;

    box->setEnabled(false);
    for (OverlayItem* item : {static_cast<OverlayItem*>(&window->Line1), static_cast<OverlayItem*>(&window->Line2),
                              static_cast<OverlayItem*>(&window->Line3), static_cast<OverlayItem*>(&window->Line5),
                              static_cast<OverlayItem*>(&window->Shape2)})
        item->setVisible(false);

    run.tempFile = TempFileName(info->extension.mid(1));
    const float lats[4] = {window->lat1, window->lat2, window->lat3, window->lat4};
    const float lons[4] = {window->lon1, window->lon2, window->lon3, window->lon4};
    const TileRange range = TileRangeFor(*std::min_element(lats, lats + 4), *std::max_element(lats, lats + 4),
                                         *std::min_element(lons, lons + 4), *std::max_element(lons, lons + 4), zoom);
    PixelArray picture;
    RunEnd end = RunEnd::Refused;
    if (!run.tempFile.isEmpty() && pictures::PictureToPixels(box, picture, false)) {
        end = drawMosaic(box, picture, range, run);
        // A run in which no tile arrived left the picture as it was: there
        // is nothing to keep.
        if (end == RunEnd::Finished && !run.outcome.drewNothing()) {
            box->update();
            pictures::KeepPictureChange(box, info->keepName);
        }
    }
    if (!run.tempFile.isEmpty()) QFile::remove(run.tempFile);
    box->setEnabled(true);
    // The tile whose download failed is the one the run reached.
    const std::int64_t reached = std::int64_t(taskState().TilesDone) + 1;
    EndTask();
    if (end == RunEnd::Finished) run.outcome.report(info->keepName);
    else if (end == RunEnd::NoConnection) run.outcome.reportCutShort(info->keepName, reached, range.tileCount());
}

} // namespace imagery
