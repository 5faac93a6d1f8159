/*
 * Fetches one image from a map service and merges it into the picture of a window. The three entry
 * points share a frame: acceptedTarget, startRun, a request, PictureToPixels, fetchImage into a
 * temporary file, beginMerge, the merge, the keep question and endRun. MapPoint's image is warped
 * in blocks through the shared projection, while the other two place theirs by four corners in one
 * merge. A failure travels as text from fetchImage to endRun, which puts it on the status line.
 * Once startRun has locked the picture, each way out must pass through endRun.
 */
#include "imagery/MapImagePictures.h"

#include "coordinates/CoordinateState.h"
#include "core/ComputationLibrary.h"
#include "core/ProgramSettings.h"
#include "core/TaskControl.h"
#include "core/TempFiles.h"
#include "core/UserMessages.h"
#include "internet/DownloadEngine.h"
#include "pictures/ImageLibrary.h"
#include "pictures/KeepPicture.h"
#include "imagery/MapImageRequests.h"
#include "pictures/MergePixels.h"
#include "pictures/PictureBox.h"
#include "vltdecode/PictureDecoder.h"
#include "pictures/PictureGeoRef.h"
#include "pictures/PictureState.h"
#include "pictures/RasterHelpers.h"
#include "pictures/frmPic.h"

#include <QFile>
#include <QFileInfo>

#include <functional>

namespace imagery {

namespace {

// The range test relies on NorthUpMap and Calibrated being neighbouring values; a picture type
// numbered between them would be accepted too.
bool acceptedTarget(const frmPic* window) {
    // An uncalibrated picture gives no positions to place the image by.
    return window && window->Picture1 && window->Pictype >= PicType::NorthUpMap &&
           window->Pictype <= PicType::Calibrated;
}

// The picture is locked while the image comes; the cursor lines and the
// selection would otherwise be merged into it.
void startRun(frmPic* window) {
    pictures::state().CurrentPicture = window;
    // Undone in endRun, which is why even a run that finds no request to send has to call it.
    window->Picture1->setEnabled(false);
    for (OverlayItem* item : {static_cast<OverlayItem*>(&window->Line1), static_cast<OverlayItem*>(&window->Line2),
                              static_cast<OverlayItem*>(&window->Line3), static_cast<OverlayItem*>(&window->Line5),
                              static_cast<OverlayItem*>(&window->Shape2)})
        item->setVisible(false);
    BeginTask(Task::Draw2DMap);
    LetWindowsCatchUp();
}

// The picture's pixels and the service's image, or why there are none.
struct Fetched {
    // The reason is filled when ok is false. An empty one would leave endRun with nothing to say.
    bool ok = false;
    QString why;
};

// Downloads to the file and decodes it into image. The file is left in place on success and
// failure alike, because endRun removes it.
Fetched fetchImage(const QString& url, const QString& label, const QString& file, PixelArray& image) {
    Fetched out;
    if (file.isEmpty()) {
        out.why = QStringLiteral("no temporary file could be made");
        return out;
    }
    const std::int16_t result = DownloadFile(url, file, label, true, true, false);
    // Notes name the service's image, never the temporary file it arrived in.
    const QString shownName = label + QStringLiteral(" image");
    // A finished download counts only if the file is really there.
    if (result != DownloadResult::Done || !QFileInfo::exists(file)) {
        out.why = NameTempFileAs(LastDownloadError(), file, shownName);
        // endRun takes an empty text for success, so a failure without an error text needs one of
        // its own.
        if (out.why.isEmpty()) out.why = QStringLiteral("the service sent no image");
        return out;
    }
    QString problem;
    pictures::DecodeWatch watch;
    if (!pictures::LoadImageToPixelsQuietly(file, image, &problem)) {
        // Set even when the user stopped the decoding. The message box is held back here, and
        // endRun leaves the text off the status line after a stop.
        out.why = NameTempFileAs(problem, file, shownName);
        // Stopped by the user: the task's end says so.
        if (watch.end() != pictures::DecodeEnd::Stopped) ShowMessage(out.why, MsgStyle::Critical);
        return out;
    }
    out.ok = true;
    return out;
}

// The end of every run, whatever happened: the library's progress back, the
// temporary image removed, the picture unlocked, and the status line saying
// why nothing was drawn when the service gave nothing usable.
void endRun(frmPic* window, const QString& tempFile, const QString& label, const QString& failure) {
    // Puts back the callback that beginMerge took away. A run that never reached the merge sets it
    // as well, so this function need not know how far the run came.
    complib::Callback(reinterpret_cast<std::intptr_t>(&ProgressCallback));
    // The name is empty when no temporary file could be made or the run ended before asking for
    // one.
    if (!tempFile.isEmpty()) QFile::remove(tempFile);
    if (window && window->Picture1) window->Picture1->setEnabled(true);
    // Read while the task is still open, then used after EndTask, so that the reason is the last
    // text written to the status line.
    const bool stopped = StopAsked();
    EndTask();
    if (!failure.isEmpty() && !stopped) SetStatusText(label + QStringLiteral(" picture not drawn: ") + failure);
}

// Starts the merging stage, with progress counted in picture rows. The computation library's
// callback is switched off until endRun restores it.
void beginMerge(float total) {
    BeginTask(Task::MergePictures);
    taskState().ProgressTotal = total;
    complib::Callback(0);
}

// Keeps the corner order and narrows the values to single precision, as the merge takes them.
pictures::SourceQuad quadOf(const ImageCorners& c) {
    return pictures::SourceQuad{float(c.x[0]), float(c.y[0]), float(c.x[1]), float(c.y[1]),
                                float(c.x[2]), float(c.y[2]), float(c.x[3]), float(c.y[3])};
}

// Shows the merged pixels and asks whether to keep them.
void showAndKeep(PictureBox* box, const PixelArray& picture, const QString& label) {
    std::int32_t rop = 0;
    pictures::PixelsToPicture(box, picture, rop);
    box->update();
    LetWindowsCatchUp();
    // Asked after the windows have caught up, so a stop that arrives while the pixels are shown
    // still prevents the question.
    if (TaskGoesOn()) pictures::KeepPictureChange(box, label);
}

// The MapPoint warp: each block's corners are projected into the image and
// the block is filled from the quadrilateral between them. False when stopped.
bool warpMapPointBlocks(PixelArray& picture, const PixelArray& image, const PictureGeoRef& geo,
                        std::int16_t mode, const ImagerySettings& imagery) {
    // The projection must have been completed by MapPointProjectionFor for the image received; the
    // span that sets the block size and the sines and cosines used for each corner are filled in
    // there.
    const MapPointProjection& projection = mapPointProjection();
    const std::int32_t b = MapPointBlockSize(projection.spanLon_deg);
    const auto place = [&](float px, float py, float& ix, float& iy) {
        float lon = 0, lat = 0;
        PictureToGeo(geo, px, py, lon, lat);
        // For a corner on the far side the projection writes y but leaves x alone, so it is the
        // preset x that keeps the corner outside. The returned bool is not used: a corner just
        // beyond the image's edge keeps its true position, and a block across that edge gets an
        // undistorted quadrilateral.
        ix = -1e9f;   // a corner on the far side of the earth falls outside the image
        iy = -1e9f;
        OrthoProjectMapPoint(lat, lon, ix, iy);
    };
    const std::int32_t width = picture.width(), height = picture.height();
    // The last blocks may reach past the picture: with 100 columns and blocks of 32 they start at
    // 0, 32, 64 and 96, the last one spanning 96 to 127.
    for (std::int32_t y = 0; y <= height; y += b) {
        for (std::int32_t x = 0; x <= width; x += b) {
            pictures::SourceQuad q;
            // The corners go round the block from top left over top right and bottom right to
            // bottom left, the order in which the quadrilateral is read. The far side is b - 1
            // because it is the block's own last pixel; at x = 64 with b = 32 that is 95, and the
            // next block starts at 96.
            place(float(x), float(y), q.x1, q.y1);
            place(float(x + b - 1), float(y), q.x2, q.y2);
            place(float(x + b - 1), float(y + b - 1), q.x3, q.y3);
            place(float(x), float(y + b - 1), q.x4, q.y4);
            pictures::MergePixels(picture, x, y, b, b, image, q, mode, imagery.MergeContrast, imagery.MergeBrightness,
                                  true, false);
            JobYield(false);
            // Tested after each block, so a stop waits for one block at most. The caller then
            // drops the half-merged pixels, and the picture box keeps its old content.
            if (StopAsked()) return false;
        }
        SetProgress(y + b);
    }
    return true;
}

} // namespace

// Warps an orthographic view into the picture. The shared projection is set twice, first from the
// request and then again for the image that came.
void DownloadMapPointPicture(std::int16_t mergeMode, frmPic* window, const QString& region) {
    LetWindowsCatchUp();
    if (!acceptedTarget(window)) return;
    const QString label = QStringLiteral("MapPoint");
    startRun(window);
    PictureBox* box = window->Picture1;
    const ImagerySettings& imagery = programSettings().imagery;
    const PictureGeoRef geo = GeoRefOf(*window);
    const GridParameters& grid = coordinateState().grid;
    const MapPointRequest request =
        MapPointRequestFor(geo, imagery.MapLinkHosts[1], region, grid.SemiMajorAxis, grid.SemiMinorAxis);
    mapPointProjection() = request.projection;

    const QString tempFile = TempFileName(QStringLiteral("gif"));
    PixelArray picture, image;
    // Read before the download, and the download goes ahead even if this fails. When both go
    // wrong, the fetch's reason is the one reported.
    const bool pictureRead = pictures::PictureToPixels(box, picture, false);
    const Fetched fetched = fetchImage(request.url, label, tempFile, image);
    QString failure = fetched.why;
    if (!pictureRead && failure.isEmpty()) failure = QStringLiteral("the picture could not be read");
    if (pictureRead && fetched.ok) {
        beginMerge(float(picture.height()));
        // The service may send another size than was asked, so pixel radius and centre are worked
        // out from the image itself. This has to come before the warp, which reads the shared
        // projection.
        mapPointProjection() = MapPointProjectionFor(request, image.width(), image.height());
        if (warpMapPointBlocks(picture, image, geo, mergeMode, imagery)) {
            std::int32_t rop = 0;
            pictures::PixelsToPicture(box, picture, rop);
            box->update();
            pictures::KeepPictureChange(box, label);
        }
    }
    endRun(window, tempFile, label, failure);
}

// Merges a street map in one pass. The request already holds the picture's corners as pixels of
// the image asked for.
void DownloadMapQuestPicture(std::int16_t mergeMode, frmPic* window) {
    LetWindowsCatchUp();
    if (!acceptedTarget(window)) return;
    const QString label = QStringLiteral("MapQuest");
    startRun(window);
    PictureBox* box = window->Picture1;
    const ImagerySettings& imagery = programSettings().imagery;
    const auto request =
        MapQuestRequestFor(GeoRefOf(*window), imagery.MapLinkHosts[3], MapQuestCredentialsFromSettings());
    // The picture is already locked and a task open, so this exit goes through endRun too, with an
    // empty name as there is no temporary file yet.
    if (!request) {
        endRun(window, QString(), label, QStringLiteral("no map scale fits a picture centred there"));
        return;
    }
    const QString tempFile = TempFileName(QStringLiteral("gif"));
    PixelArray picture, image;
    const bool pictureRead = pictures::PictureToPixels(box, picture, false);
    const Fetched fetched = fetchImage(request->url, label, tempFile, image);
    // The request carries the service's credentials: never on screen.
    QString failure = MaskMapQuestCredentials(fetched.why);
    if (!pictureRead && failure.isEmpty()) failure = QStringLiteral("the picture could not be read");
    if (pictureRead && fetched.ok) {
        beginMerge(float(picture.height()));
        // These corners belong to the size asked for; unlike Tiger's, they are not worked out
        // again from the image received.
        pictures::MergePixels(picture, 0, 0, picture.width(), picture.height(), image, quadOf(request->corners),
                              mergeMode, imagery.MergeContrast, imagery.MergeBrightness, false, false);
        showAndKeep(box, picture, label);
    }
    endRun(window, tempFile, label, failure);
}

// Merges a street map whose corners are worked out after the download. The picture is read first
// here, and if that fails nothing is fetched.
void DownloadTigerPicture(std::int16_t mergeMode, frmPic* window) {
    LetWindowsCatchUp();
    if (!acceptedTarget(window)) return;
    const QString label = QStringLiteral("Tiger");
    startRun(window);
    PictureBox* box = window->Picture1;
    const ImagerySettings& imagery = programSettings().imagery;
    const PictureGeoRef geo = GeoRefOf(*window);
    const QString url = TigerRequestFor(geo, TigerHost());
    const QString tempFile = TempFileName(QStringLiteral("gif"));
    PixelArray picture, image;
    QString failure;
    if (!pictures::PictureToPixels(box, picture, false)) {
        failure = QStringLiteral("the picture could not be read");
    } else {
        const Fetched fetched = fetchImage(url, label, tempFile, image);
        failure = fetched.why;
        if (fetched.ok) {
            beginMerge(float(picture.height()));
            pictures::MergePixels(picture, 0, 0, picture.width(), picture.height(), image,
                                  quadOf(TigerCorners(geo, image.width(), image.height())), mergeMode,
                                  imagery.MergeContrast, imagery.MergeBrightness, false, false);
            LetWindowsCatchUp();
            // A stopped merge draws nothing.
            if (TaskGoesOn()) showAndKeep(box, picture, label);
        }
    }
    endRun(window, tempFile, label, failure);
}

} // namespace imagery
