/*
 * Fills a geo-referenced picture from raster maps on disk in two ways. The ADRG import finds the
 * distributions, draws their tiles into one north-up buffer over the picture's latitude/longitude
 * box and merges that buffer once. The CADRG import goes through all files under the folder and
 * merges each overlapping frame directly. Both work on a pixel copy of the picture, written back
 * after a merge, and map the picture's corners into the source with the same linear rule. The
 * drawing runs between BeginTask and EndTask, and the task state tells the loops when to stop.
 */
#include "imagery/RasterMapImport.h"

#include "core/ComputationLibrary.h"
#include "core/PathText.h"
#include "core/ProgramSettings.h"
#include "core/TaskControl.h"
#include "core/UserMessages.h"
#include "internet/FolderListing.h"
#include "pictures/KeepPicture.h"
#include "pictures/MergePixels.h"
#include "pictures/PictureBox.h"
#include "pictures/PictureGeoRef.h"
#include "pictures/PictureState.h"
#include "pictures/RasterHelpers.h"
#include "pictures/frmPic.h"
#include "terrain/TileFiles.h"
#include "vltdlx32/vltdlx32.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <cmath>

namespace imagery {

namespace {

constexpr std::uint32_t kWhite = 0x00FFFFFF;

// Nearest integer, halves to the even one (the default rounding mode).
double roundEven(double v) { return std::nearbyint(v); }

// The smallest box around the four corners; for a turned picture it covers more ground than the
// picture itself. Note that include takes latitude first, while GeoToPicture takes longitude
// first.
GeoBox boxOf(const frmPic& w) {
    GeoBox b;
    b.include(w.lat1, w.lon1);
    b.include(w.lat2, w.lon2);
    b.include(w.lat3, w.lon3);
    b.include(w.lat4, w.lon4);
    return b;
}

// Where the picture's corners fall in a source covering `src` whose last
// column and row are lastX and lastY (pixels from 0).
pictures::SourceQuad cornersIn(const frmPic& w, const GeoBox& src, float lastX, float lastY) {
    // Linear in degrees, with the source's edges on its first and last pixel: in a box from 10 to
    // 12 degrees with lastX = 200, longitude 11 falls on 100. Rows are counted from the north,
    // hence the reversed latitude difference.
    const auto x = [&](float lon) { return (lon - src.minLon_deg) / (src.maxLon_deg - src.minLon_deg) * lastX; };
    const auto y = [&](float lat) { return (src.maxLat_deg - lat) / (src.maxLat_deg - src.minLat_deg) * lastY; };
    return pictures::SourceQuad{x(w.lon1), y(w.lat1), x(w.lon2), y(w.lat2), x(w.lon3), y(w.lat3), x(w.lon4), y(w.lat4)};
}

// A tile position in buffer pixels. A header with a tiny resolution makes
// a tile span more pixels than an int holds; such a tile starts far before
// the buffer anyway.
std::int32_t bufferPosition(double v) {
    constexpr double kFar = 1 << 30;
    return std::int32_t(std::clamp(roundEven(v), -kFar, kFar));
}

// Yields before asking, so that a stop requested during the yield already counts for the answer.
bool taskGoesOn() {
    JobYield(false);
    return TaskGoesOn();
}

} // namespace

QString RasterMapRoot(const QString& adrgDrive, QString* message) {
    if (adrgDrive.trimmed().isEmpty()) {
        if (message)
            *message = QStringLiteral("The ADRG drive/path box is empty; choose the folder that holds the raster maps");
        return {};
    }
    const QString root = terrain::LayerFolderPath(adrgDrive);
    // "/" passes over this test because it does exist as a folder; it is refused further down with
    // a message of its own. On success *message is left as it was.
    if (!root.isEmpty() && root != QLatin1String("/") && !QFileInfo(root).isDir()) {
        if (message)
            *message = QStringLiteral("ADRG drive/path \"%1\": the folder does not exist; choose the folder that "
                                      "holds the raster maps")
                           .arg(adrgDrive);
        return {};
    }
    if (root.isEmpty() || root == QLatin1String("/")) {
        if (message)
            *message = QStringLiteral("ADRG drive/path \"%1\": the file-system root is not searched; choose the folder "
                                      "that holds the raster maps")
                           .arg(adrgDrive);
        return {};
    }
    return root;
}

QStringList FindAdrgDistributions(const QString& folder, QStringList* problems) {
    AdrgDistribution d;
    QString problem;
    // A folder that is itself a distribution ends the search, and its entries are not looked at.
    // Otherwise one level below is tried, no deeper.
    if (!DetectAdrg(folder, d, &problem).isEmpty()) return {folder};
    if (!problem.isEmpty() && problems) *problems << problem;
    QStringList found;
    const QString base = terrain::LayerFolderPath(folder);
    if (base.isEmpty()) return found;
    const QStringList entries =
        QDir(base).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name | QDir::IgnoreCase);
    for (const QString& e : entries) {
        if (e.startsWith(QLatin1Char('.'))) continue;
        // Cleared for each entry, so that the reason for one refusal is not reported again for the
        // next folder.
        problem.clear();
        if (!DetectAdrg(base + e, d, &problem).isEmpty()) found << base + e;
        else if (!problem.isEmpty() && problems) *problems << problem;
    }
    return found;
}

int DrawAdrgTiles(const AdrgDistribution& d, const GeoBox& box, PixelArray& buffer,
                  const std::function<bool()>& keepGoing) {
    // The tile reader is looked up at run time; without it nothing can be drawn and the answer is
    // 0.
    auto* getadrg = complib::Function<decltype(::getadrg)>("getadrg");
    const int width = buffer.width(), height = buffer.height();
    if (!getadrg || width <= 0 || height <= 0 || !(box.maxLon_deg > box.minLon_deg) || !(box.maxLat_deg > box.minLat_deg))
        return 0;
    // Image pixels per buffer pixel, and a tile's size in buffer pixels.
    const double xs = double(box.maxLon_deg - box.minLon_deg) / width * d.pixelsPerDegreeLon;
    // Example in longitude: 1 degree over 500 buffer pixels at 1000 image pixels per degree gives
    // xs = 2, so a tile side of 128 image pixels would span tw = 64 buffer pixels.
    const double ys = double(box.maxLat_deg - box.minLat_deg) / height * d.pixelsPerDegreeLat;
    const double tw = kAdrgTileSide_px / xs, th = kAdrgTileSide_px / ys;
    // The box's offset from the image origin in buffer pixels.
    const double I = roundEven((double(box.minLon_deg) - d.originLon_deg) * d.pixelsPerDegreeLon / xs);
    const double K = roundEven((double(d.originLat_deg) - box.maxLat_deg) * d.pixelsPerDegreeLat / ys);
    const QByteArray path = QFile::encodeName(d.imagePath);
    int drawn = 0;
    double row = std::floor(K / th);
    // Starts at the tile that holds the buffer's first row, so usually a little above it. Across,
    // with I = 150 and tw = 64, the first column is 2 and x starts at -(150 - 128) = -22. The step
    // stays fractional and is rounded for each tile alone, so that errors do not add up over the
    // tiles.
    for (double y = -roundEven((K / th - std::floor(K / th)) * th); y < height; y += th, row += 1) {
        // With a negative offset floor gives rows before 0; they are passed over while y still
        // advances, which leaves that part of the buffer unpainted.
        if (row < 0 || row >= d.tileRows) continue;
        double col = std::floor(I / tw);
        for (double x = -roundEven((I / tw - std::floor(I / tw)) * tw); x < width; x += tw, col += 1) {
            if (col < 0 || col >= d.tileColumns) continue;
            // Tile numbers count from 1 and getadrg from 0, hence n - 1 below; a number of 0 or
            // less means there is no tile to draw here.
            const std::int32_t n = d.tileNumber(int(col), int(row));
            if (n > 0 && getadrg(path.constData(), buffer.row(1), width, height, n - 1, bufferPosition(x),
                                 bufferPosition(y), float(ys), float(xs)) == VLT_TILE_DONE)
                ++drawn;
            // Asked for missing tiles too, so a sparse image can still be stopped.
            if (keepGoing && !keepGoing()) return drawn;
        }
    }
    return drawn;
}

void ImportAdrgPicture(std::int16_t mergeMode, frmPic* window) {
    // Must stay ahead of BeginTask: this return has no EndTask, while the paths after it all run
    // down to the one at the end.
    if (!window || !window->Picture1 || window->Pictype > PicType::Calibrated) return;
    PictureBox* box = window->Picture1;
    pictures::state().CurrentPicture = window;
    BeginTask(Task::MergePictures);
    LetWindowsCatchUp();
    box->setAutoRedraw(true);
    taskState().ProgressTotal = float(box->height());
    const ImagerySettings& imagery = programSettings().imagery;
    QString message;
    const QString root = RasterMapRoot(imagery.AdrgDrive, &message);
    QStringList problems;
    const QStringList list = root.isEmpty() ? QStringList() : FindAdrgDistributions(imagery.AdrgDrive, &problems);
    if (root.isEmpty()) {
        ShowMessage(message, MsgStyle::Exclamation);
    } else if (list.isEmpty()) {
        QString text = QStringLiteral("No ADRG file found in") + QLatin1String("\r\n") + imagery.AdrgDrive;
        for (const QString& p : problems) text += QLatin1String("\r\n") + p;
        ShowMessage(text, MsgStyle::Exclamation);
    } else {
        PixelArray pixels;
        if (pictures::PictureToPixels(box, pixels, false)) {
            const GeoBox geo = boxOf(*window);
            float nwX = 0, nwY = 0, neX = 0, neY = 0, seX = 0, seY = 0, swX = 0, swY = 0;
            GeoToPicture(*window, geo.minLon_deg, geo.maxLat_deg, nwX, nwY);
            GeoToPicture(*window, geo.maxLon_deg, geo.maxLat_deg, neX, neY);
            GeoToPicture(*window, geo.maxLon_deg, geo.minLat_deg, seX, seY);
            GeoToPicture(*window, geo.minLon_deg, geo.minLat_deg, swX, swY);
            const auto len = [](float ax, float ay, float bx, float by) { return std::hypot(double(bx - ax), double(by - ay)); };
            // The buffer gets the size the box has on the picture, each side the mean of two
            // opposite edges (800 and 820 pixels give 810), so its resolution is close to the
            // picture's even when the picture is turned.
            const int width = int(roundEven((len(nwX, nwY, neX, neY) + len(swX, swY, seX, seY)) / 2));
            const int height = int(roundEven((len(nwX, nwY, swX, swY) + len(neX, neY, seX, seY)) / 2));
            PixelArray buffer;
            buffer.redim(width, height);
            // The background has to be laid before any tile is drawn, since the distributions
            // share this one buffer.
            std::fill_n(buffer.row(1), std::size_t(width) * std::size_t(height), kWhite);
            int drawn = 0;
            for (const QString& folder : list) {
                AdrgDistribution& d = LastAdrgDistribution();
                // Detected a second time because the list holds folder names only; each pass
                // overwrites the shared distribution that d refers to.
                if (DetectAdrg(folder, d).isEmpty()) continue;
                drawn += DrawAdrgTiles(d, geo, buffer, taskGoesOn);
                if (StopAsked()) break;
            }
            // A stopped run ends here with the picture unchanged, even if tiles were drawn into
            // the buffer; only a completed one is merged and offered for keeping.
            if (drawn > 0 && TaskGoesOn() && width > 0 && height > 0) {
                pictures::MergePixels(pixels, 0, 0, pixels.width(), pixels.height(), buffer,
                                      cornersIn(*window, geo, float(width - 1), float(height - 1)), mergeMode,
                                      imagery.MergeContrast, imagery.MergeBrightness, false, false);
                std::int32_t rop = 0;
                pictures::PixelsToPicture(box, pixels, rop);
                box->update();
                pictures::KeepPictureChange(box, QStringLiteral("ADRG"));
            }
        }
    }
    // The shared distribution outlives this call, so its tile map is emptied here, also when
    // nothing was found or the run was stopped.
    LastAdrgDistribution().tileMap.clear();
    EndTask();
}

void MergeCadrgFrames(std::int16_t mergeMode, frmPic* window) {
    LetWindowsCatchUp();
    if (!window || !window->Picture1 || window->Pictype > PicType::Calibrated) return;
    PictureBox* box = window->Picture1;
    pictures::state().CurrentPicture = window;
    BeginTask(Task::MergePictures);
    LetWindowsCatchUp();
    box->setAutoRedraw(true);
    TaskState& task = taskState();
    task.ProgressTotal = float(box->height());
    const ImagerySettings& imagery = programSettings().imagery;
    QString message;
    const QString root = RasterMapRoot(imagery.AdrgDrive, &message);
    if (root.isEmpty()) {
        ShowMessage(message, MsgStyle::Exclamation);
        EndTask();
        return;
    }
    const GeoBox geo = boxOf(*window);
    QStringList files;
    internet::ListFilesRecursive(root, files);
    PixelArray pixels;
    if (pictures::PictureToPixels(box, pixels, false)) {
        // Progress now counts files instead of picture rows, as set above.
        task.ProgressTotal = float(files.size());
        // Kept aside so that each file name is added to the original text and not to the previous
        // file's name.
        const QString status = task.StatusText;
        PixelArray frame;
        int merged = 0;
        for (int i = 0; i < files.size(); ++i) {
            GeoBox frameBox;
            // After a stop the remaining files are no longer read and the loop just runs out. A
            // file that yields no frame over the picture is passed over without a message.
            if (TaskGoesOn() && ReadCadrgFrame(files[i], geo, frame, &frameBox, nullptr, taskGoesOn)) {
                ++merged;
                SetStatusText(status + FileNameOf(files[i]));
                // The frames add up in the same pixel array, so where they overlap a later file is
                // merged onto the result of the earlier ones. Unlike ADRG, frames merged before a
                // stop stay in the picture and are still offered for keeping.
                pictures::MergePixels(pixels, 0, 0, pixels.width(), pixels.height(), frame,
                                      cornersIn(*window, frameBox, kCadrgFrameSide_px - 1, kCadrgFrameSide_px - 1),
                                      mergeMode, imagery.MergeContrast, imagery.MergeBrightness, false, false);
                std::int32_t rop = 0;
                pictures::PixelsToPicture(box, pixels, rop);
                box->update();
            }
            SetProgress(i + 1);
            JobYield(false);
        }
        // An unchanged picture has nothing to keep: the user is told why
        // instead of being asked.
        if (merged > 0)
            pictures::KeepPictureChange(box, QStringLiteral("CADRG"));
        else if (TaskGoesOn())
            ShowMessage(QStringLiteral("No CADRG frame over the picture found in") + QLatin1String("\r\n") +
                            imagery.AdrgDrive,
                        MsgStyle::Exclamation);
    }
    EndTask();
}

} // namespace imagery
