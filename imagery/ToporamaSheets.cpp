/*
 * Merges the topographic sheets that lie over a picture into it, one after another, and can write
 * their names on top. DownloadToporama copies the settings and the picture's four corners into a
 * SheetRun, loads the picture into one pixel array and walks the sheet positions with
 * forEachSheet. For each position that has a sheet, sheetFile returns a file from the cache or
 * through fetchSheet, and drawSheet merges it into that array and shows the result. A failed
 * download or an unreadable image is noted in the run's outcome and the walk goes on. The keep
 * question needs a walk that was not stopped and drew something.
 */
#include "imagery/ToporamaSheets.h"

#include "coordinates/CoordinateState.h"
#include "coordinates/UtmMgrs.h"
#include "core/ProgramSettings.h"
#include "core/TaskControl.h"
#include "core/TempFiles.h"
#include "internet/DownloadEngine.h"
#include "internet/ZipExtraction.h"
#include "pictures/ImageLibrary.h"
#include "imagery/ImageryRun.h"
#include "pictures/KeepPicture.h"
#include "pictures/MergePixels.h"
#include "imagery/NtsSheets.h"
#include "overlays/ObjectFileDrawing.h"
#include "pictures/PictureBox.h"
#include "pictures/PictureGeoRef.h"
#include "pictures/RasterHelpers.h"
#include "pictures/frmPic.h"
#include "platform/SafeFileWrite.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontMetrics>
#include <QPainter>
#include <QTemporaryDir>

#include <algorithm>
#include <cmath>
#include <functional>

namespace imagery {

using overlays::LabelFont;

namespace {

const QString kLabel = QStringLiteral("Toporama");

// Settings and corners are copied once at the start and handed to the helpers together. The same
// index in lats and lons must mean the same corner, since sheetQuad pairs them.
struct SheetRun {
    std::int16_t mode = 0;
    int kind = 0;
    float contrast = 1, brightness = 1;
    QString cacheFolder;
    std::int16_t cacheMode = 0;
    float lats[4]{}, lons[4]{};
    QString prefix;           // the status text when the run began
    QString workFolder;       // the run's private folder for archives and conversions
    ImageryOutcome outcome;
};

// Calls `visit` with the south-west corner and size of every sheet position
// over the picture; stops when it answers false.
void forEachSheet(const SheetRun& run,
                  const std::function<bool(float lat, float lon, float latStep, float lonStep)>& visit) {
    const float latStep = run.kind == NtsKind::Topo250k ? 1.0f : 0.25f;
    // The picture may be turned, so the walk covers the upright box around all four corners; a
    // visited sheet can lie outside the picture itself.
    const float latMin = *std::min_element(run.lats, run.lats + 4), latMax = *std::max_element(run.lats, run.lats + 4);
    const float lonMin = *std::min_element(run.lons, run.lons + 4), lonMax = *std::max_element(run.lons, run.lons + 4);
    // Floor, not truncation, finds the cell that holds an edge, also for negative longitudes. With
    // 0.25 degree rows, latitudes 45.1 to 45.6 give i from 180 to 182, so rows start at 45.0,
    // 45.25 and 45.5. With 0.5 degree columns, longitude -75.8 gives j = -152, the column starting
    // at -76.0.
    for (auto i = std::int64_t(std::floor(latMin / latStep)); i <= std::int64_t(std::floor(latMax / latStep)); ++i) {
        const float lat = float(i) * latStep;
        // Sheets widen toward the pole, so the width is set afresh for each row. At 1:50,000 it is
        // 0.5 degrees, 1 degree from latitude 68 and 2 degrees from 80, where both doublings
        // apply.
        float lonStep = run.kind == NtsKind::Topo250k ? 2.0f : 0.5f;
        if (lat >= 68) lonStep *= 2;
        if (lat >= 80) lonStep *= 2;
        for (auto j = std::int64_t(std::floor(lonMin / lonStep)); j <= std::int64_t(std::floor(lonMax / lonStep));
             ++j)
            if (!visit(lat, float(j) * lonStep, latStep, lonStep)) return;
    }
}

// The first TIFF in the folder (in name order), "" when there is none.
QString firstTiff(const QString& folder) {
    const QFileInfoList files = QDir(folder).entryInfoList(QDir::Files, QDir::Name);
    for (const QFileInfo& f : files)
        if (f.suffix().compare(QLatin1String("tif"), Qt::CaseInsensitive) == 0) return f.absoluteFilePath();
    return {};
}

// Downloads the sheet's archive and turns its GeoTIFF into `jpeg`. True when
// the JPEG was written; otherwise the reason is noted in the outcome.
bool fetchSheet(SheetRun& run, const QString& sheetName, const QString& jpeg) {
    // One archive name serves the whole run; the file is removed below whatever the result.
    const QString zip = QDir(run.workFolder).filePath(QStringLiteral("sheet.zip"));
    const QString url = NtsArchiveUrl(QLatin1String(kNtsArchiveHost), sheetName, run.kind);
    const std::int16_t result = DownloadFile(url, zip, QFileInfo(jpeg).fileName(), false, false, false);
    bool made = false;
    if (result == DownloadResult::Done) {
        // The sheet gets a folder of its own, removed after use, so that firstTiff cannot pick up
        // another sheet's file. sheetFile places the JPEG beside this folder, not in it, so the
        // JPEG outlives the removal.
        const QString unpacked = QDir(run.workFolder).filePath(sheetName.left(6));
        QDir().mkpath(unpacked);
        QString problem;
        // Only the sheet's GeoTIFF is used: nothing else of the archive is unpacked.
        internet::UnzipOptions tiffsOnly;
        tiffsOnly.wanted = [](const QString& name) { return name.endsWith(QLatin1String(".tif"), Qt::CaseInsensitive); };
        tiffsOnly.progress = internet::UnzipProgressOfTask();
        if (UnzipFile(zip, unpacked, tiffsOnly, &problem)) {
            const QString tif = firstTiff(unpacked);
            if (tif.isEmpty()) problem = QStringLiteral("%1 holds no GeoTIFF (.tif) file").arg(QFileInfo(url).fileName());
            else
                made = pictures::ConvertTiffToJpeg(tif, jpeg, &problem);
        }
        // The reason comes from whichever step failed: unpacking, finding the TIFF or converting
        // it.
        if (!made) run.outcome.refused(problem);
        QDir(unpacked).removeRecursively();
    } else {
        run.outcome.refused(LastDownloadError());
    }
    QFile::remove(zip);
    return made;
}

// Where the sheet's picture lies on disk, fetching it when allowed; "" when
// the sheet is not to be had.
QString sheetFile(SheetRun& run, const QString& gifName, const NtsFolders& folders) {
    QString name = gifName;
    QString path = NtsCachePath(run.cacheFolder, folders, name);
    // The name as given is kept only if that file exists and either the kind is 1:250,000 or the
    // run is limited to local files. Otherwise its three-letter extension becomes jpg, the form
    // fetchSheet produces.
    if (!QFileInfo::exists(path) || (run.kind > 0 && run.cacheMode < 2)) {
        name.chop(3);
        name += QLatin1String("jpg");
        path = NtsCachePath(run.cacheFolder, folders, name);
    }
    // Without an existing cache folder a 1:50,000 sheet can still be fetched and drawn from the
    // work folder.
    const bool cacheUsable = !run.cacheFolder.isEmpty() && QFileInfo(run.cacheFolder).isDir();
    if (cacheUsable && QFileInfo::exists(path)) return path;
    const QString columnFolder = QFileInfo(path).absolutePath();
    if (run.cacheMode == 1 && cacheUsable) {
        // One level at a time; the cache folder itself is the user's to make.
        QDir dir(run.cacheFolder);
        // mkdir answers false for a folder that is already there, hence the second test before
        // stepping down.
        for (const QString& level : {folders.kind, folders.scale, folders.column})
            if (dir.mkdir(level) || dir.exists(level)) dir.cd(level);
    }
    if (run.kind == NtsKind::Topo250k || folders.column.isEmpty()) return {};
    SetStatusText(GetFromInternetCaption() + name);
    if (run.cacheMode >= 2) return {};
    const QString jpeg = QDir(run.workFolder).filePath(name);
    if (!fetchSheet(run, gifName, jpeg)) return {};
    // The column folder is tested because making it may have failed. In that case, or when the
    // copy fails, the JPEG in the work folder is returned, so the sheet is still drawn and its
    // file goes away with the run.
    if (cacheUsable && run.cacheMode == 1 && QFileInfo(columnFolder).isDir()) {
        if (platform::CopyFileSafely(jpeg, path, nullptr, platform::WriteMode::OwnFile)) {
            QFile::remove(jpeg);
            return path;
        }
    }
    return jpeg;
}

// The picture's corners on the sheet image.
pictures::SourceQuad sheetQuad(const SheetRun& run, const QString& file, int w, int h, float lat, float lon,
                               float latStep, float lonStep) {
    float px[4], py[4];
    const bool utm = run.kind == NtsKind::Ortho50k && file.endsWith(QLatin1String(".jpg"), Qt::CaseInsensitive);
    // GeoToUtm leaves its result in the shared coordinateState, so the zone is read before the
    // next call and each easting and northing straight after its own call. If the centre cannot be
    // converted, the plain mapping in degrees is used.
    if (utm && GeoToUtm(lon + lonStep / 2, lat + latStep / 2, -1)) {
        // The orthoimage lies on the UTM grid of the sheet centre's zone.
        const int zone = coordinateState().UtmZone;
        // A sheet bounded by meridians and parallels is not a rectangle on the UTM grid, so the
        // image is taken to fill the upright box around its four projected corners. One zone is
        // forced for all points to keep their eastings comparable.
        double eMin = 1e18, eMax = -1e18, nMin = 1e18, nMax = -1e18;
        const float cornerLon[4] = {lon, lon + lonStep, lon + lonStep, lon};
        const float cornerLat[4] = {lat + latStep, lat + latStep, lat, lat};
        for (int k = 0; k < 4; ++k) {
            GeoToUtm(cornerLon[k], cornerLat[k], zone);
            eMin = std::min<double>(eMin, coordinateState().UtmEasting);
            eMax = std::max<double>(eMax, coordinateState().UtmEasting);
            nMin = std::min<double>(nMin, coordinateState().UtmNorthing);
            nMax = std::max<double>(nMax, coordinateState().UtmNorthing);
        }
        for (int i = 0; i < 4; ++i) {
            GeoToUtm(run.lons[i], run.lats[i], zone);
            // Northing grows upward while pixel rows grow downward, so y is measured from nMax.
            // Values outside the image are normal here, because the picture can reach beyond the
            // sheet.
            px[i] = float((coordinateState().UtmEasting - eMin) / (eMax - eMin) * (w - 1));
            py[i] = float((nMax - coordinateState().UtmNorthing) / (nMax - nMin) * (h - 1));
        }
    } else {
        for (int i = 0; i < 4; ++i) {
            // Degrees map linearly. For a sheet at 45, -76 of 0.25 by 0.5 degrees and an image of
            // 1001 by 801 pixels, a corner at 45.0625, -75.75 gives x = 0.5 * 1000 = 500 and y =
            // (1 - 0.25) * 800 = 600.
            px[i] = (run.lons[i] - lon) / lonStep * float(w - 1);
            py[i] = (1 - (run.lats[i] - lat) / latStep) * float(h - 1);
        }
    }
    return pictures::SourceQuad{px[0], py[0], px[1], py[1], px[2], py[2], px[3], py[3]};
}

// The pixel array is carried from sheet to sheet, so each sheet is merged over the result of the
// earlier ones. A file that does not load leaves the array untouched.
void drawSheet(SheetRun& run, PictureBox* box, PixelArray& picture, const QString& file, const QString& sheetName,
               float lat, float lon, float latStep, float lonStep) {
    // Built from the saved prefix each time, so sheet names do not pile up on the status line; the
    // last four characters dropped are the dot and extension.
    SetStatusText(run.prefix + QLatin1Char(' ') + sheetName.left(sheetName.size() - 4).toUpper() + QLatin1Char(' '));
    SetProgress(0.01);
    PixelArray sheet;
    QString problem;
    // A note on the status line rather than a box per sheet.
    if (!pictures::LoadImageToPixelsQuietly(file, sheet, &problem)) {
        SetStatusText(QStringLiteral("%1 sheet %2 skipped: %3").arg(kLabel, sheetName, problem));
        run.outcome.refused(problem);
        return;
    }
    taskState().ProgressTotal = float(picture.height());
    pictures::MergePixels(picture, 0, 0, picture.width(), picture.height(), sheet,
                          sheetQuad(run, file, sheet.width(), sheet.height(), lat, lon, latStep, lonStep), run.mode,
                          run.contrast, run.brightness, true, false);
    run.outcome.drew();
    std::int32_t rop = 0;
    pictures::PixelsToPicture(box, picture, rop);
    box->update();
}

// The label stands with its lower left corner on the sheet's south-west corner; a corner that
// GeoToPicture cannot place gets no label.
void drawIndexLabel(frmPic* window, const QString& label, float lat, float lon) {
    PictureBox* box = window->Picture1;
    float fx = 0, fy = 0;
    if (!GeoToPicture(*window, lon, lat, fx, fy)) return;
    const QFont font = LabelFont(QStringLiteral("Small Fonts"), 7, false, false);
    const QFontMetrics metrics(font);
    const int tw = metrics.horizontalAdvance(label), th = metrics.height();
    const int x = std::max(-1, int(std::lround(fx)));
    // The clamps hold the label in view when the corner lies left of or below the picture. With a
    // box 600 high, a corner at 640 and a text height of 12, y becomes 601 - 12 = 589.
    const int y = std::min(box->ScaleHeight() + 1, int(std::lround(fy))) - th;
    const QColor yellow(255, 255, 0);
    box->draw([&](QPainter& p) {
        p.fillRect(QRect(x, y, tw + 1, th + 1), yellow);
        p.setPen(QPen(yellow, 1, Qt::SolidLine));
        p.drawLine(x + tw, y + th, x + tw + th, y + th);
        p.drawLine(x, y, x, y - th);
        p.setFont(font);
        p.setPen(Qt::black);
        p.drawText(QRect(x, y, tw + 1, th + 1), Qt::AlignLeft | Qt::AlignTop, label);
    });
}

} // namespace

// An unsuitable window is left before the task begins; after BeginTask there is no early return,
// so EndTask is reached on each path.
void DownloadToporama(std::int16_t mergeMode, std::int16_t kind, frmPic* window) {
    LetWindowsCatchUp();
    if (!TakesImagery(window)) return;
    ReadyPictureForImagery(window);
    PictureBox* box = window->Picture1;
    BeginTask(Task::MergePictures);

    SheetRun run;
    run.mode = mergeMode;
    run.kind = std::clamp<int>(kind, NtsKind::Topo250k, NtsKind::Ortho50k);
    const ImagerySettings& imagery = programSettings().imagery;
    run.contrast = imagery.MergeContrast;
    run.brightness = imagery.MergeBrightness;
    run.cacheFolder = imagery.cachePath[ImagerySource::Toporama];
    run.cacheMode = imagery.saveMode[ImagerySource::Toporama];
    run.prefix = taskState().StatusText;
    run.lats[0] = window->lat1, run.lats[1] = window->lat2, run.lats[2] = window->lat3, run.lats[3] = window->lat4;
    run.lons[0] = window->lon1, run.lons[1] = window->lon2, run.lons[2] = window->lon3, run.lons[3] = window->lon4;

    QTemporaryDir work(TempPath() + QStringLiteral("vltsheets-XXXXXX"));
    run.workFolder = work.path();
    PixelArray picture;
    bool finished = false;
    // If the work folder or the picture's pixels are not to be had, finished stays false and
    // neither the question nor the report follows.
    if (work.isValid() && pictures::PictureToPixels(box, picture, false)) {
        bool stopped = false;
        forEachSheet(run, [&](float lat, float lon, float latStep, float lonStep) {
            NtsFolders folders;
            const QString name = NtsSheetName(lat, lon, run.kind, &folders);
            if (!name.isEmpty()) {
                const QString file = sheetFile(run, name, folders);
                if (!file.isEmpty()) drawSheet(run, box, picture, file, name, lat, lon, latStep, lonStep);
            }
            // Positions without a sheet pass through here too, so a stop is noticed between them
            // as well.
            JobYield(false);
            stopped = StopAsked();
            return !stopped;
        });
        // Labels wait until the last sheet is merged: they are painted on the box and not into the
        // pixel array, so the next drawSheet would paint over them.
        if (!stopped && imagery.ToporamaGrid != 0) {
            forEachSheet(run, [&](float lat, float lon, float, float) {
                const QString name = NtsSheetName(lat, lon, run.kind);
                if (!name.isEmpty()) drawIndexLabel(window, name.left(name.size() - 4), lat, lon);
                JobYield(false);
                stopped = StopAsked();
                return !stopped;
            });
        }
        finished = !stopped;
    }
    // A run in which no sheet arrived left the picture as it was.
    if (finished && !run.outcome.drewNothing()) pictures::KeepPictureChange(box, kLabel);
    box->setEnabled(true);
    EndTask();
    if (finished) run.outcome.report(kLabel);
}

} // namespace imagery
