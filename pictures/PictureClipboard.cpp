#include "pictures/PictureClipboard.h"

#include "core/TaskControl.h"
#include "core/UserMessages.h"
#include "pictures/frmPic.h"
#include "pictures/MapOverlays.h"
#include "pictures/OpenPicture.h"
#include "vltdecode/PictureDecoder.h"
#include "pictures/PictureClipboardText.h"
#include "pictures/PictureGeoRef.h"
#include "vltdecode/PictureHeader.h"
#include "pictures/PictureWindows.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QPointer>

#include <cmath>
#include <utility>
#include <vector>

namespace pictures {

namespace {

// An image, or the bytes of a picture file of some image/ type.
bool clipboardHasImage() {
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    if (!data) return false;
    if (data->hasImage()) return true;
    for (const QString& format : data->formats())
        if (format.startsWith(QLatin1String("image/"))) return true;
    return false;
}

// A paste that cannot be made says why, in a message and on the status
// line: what the line said before (an earlier task's "Completed.") is no
// word on this paste.
void refusePaste(const QString& why) {
    SetStatusText(why);
    ShowMessage(why, MsgStyle::Critical);
}

// The clipboard's picture, decoded. Another program's picture comes as the
// bytes of a picture file: they are decoded apart from the program (see
// PictureDecoder.h), after their header was read and found within the
// limits. A picture this program copied is an image already. Null, after a
// message naming the type and why, when there is no picture to paste.
QImage clipboardPicture() {
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    if (!data) return {};
    // The window runs while a picture decodes, and the clipboard may change
    // meanwhile: what it holds now is taken first.
    std::vector<std::pair<QString, QByteArray>> offered;
    for (const QString& format : data->formats()) {
        if (!format.startsWith(QLatin1String("image/"))) continue;
        const QByteArray bytes = data->data(format);
        if (!bytes.isEmpty()) offered.emplace_back(format, bytes);
    }
    const bool hasImage = data->hasImage();
    const QImage image = hasImage && offered.empty() ? qvariant_cast<QImage>(data->imageData()) : QImage();
    data = nullptr;
    QString firstProblem;
    for (const auto& [format, bytes] : offered) {
        const PictureHeader header = ReadPictureHeader(bytes);
        QString problem;
        if (header.type.isEmpty()) {
            problem = QStringLiteral("its bytes are of no picture type read here");
        } else if (const QString refused = PictureHeaderRefusal(header); !refused.isEmpty()) {
            refusePaste(QStringLiteral("The picture on the clipboard (%1): %2").arg(format, refused));
            return {};
        } else {
            decoding::Request request;
            request.road = decoding::Road::LoaderBytes;
            request.name = QStringLiteral("the clipboard's %1").arg(format);
            request.payload = bytes;
            QImage decoded;
            DecodeWatch watch;
            if (DecodePicture(request, &header, decoded, &problem)) return decoded;
            // Stopped by the user: the status line says so.
            if (watch.end() == DecodeEnd::Stopped) return {};
        }
        if (firstProblem.isEmpty())
            firstProblem = QStringLiteral("The clipboard holds an %1 the program cannot read: %2").arg(format, problem);
    }
    if (!firstProblem.isEmpty()) {
        refusePaste(firstProblem);
        return {};
    }
    // No picture file's bytes: a picture this program put there.
    return image.isNull() ? image : image.convertToFormat(QImage::Format_RGB32);
}

void finishPaste(frmPic* w) {
    if (!w) return;
    ArrangePictureForm(w);
    w->Picture1->setAutoSize(false);
}

} // namespace

void CopyPicture(QWidget* activeWindow) {
    frmPic* w = AsPictureWindow(activeWindow);
    if (!w) return;   // the clipboard keeps what it held
    ClipboardPicture p;
    QImage image;
    if (w->Shape2.Visible()) {
        w->Shape2.setVisible(false);
        w->Line3.setVisible(false);
        w->Line5.setVisible(false);
        const int left = int(std::nearbyint(w->Shape2.Left())), top = int(std::nearbyint(w->Shape2.Top()));
        const int width = int(std::nearbyint(w->Shape2.Width())), height = int(std::nearbyint(w->Shape2.Height()));
        image = w->Picture1->image().copy(left, top, width, height);
        p.source = QStringLiteral("Selection");
        p.pictype = PicType::Calibrated;
        const float right = float(left + width - 1), bottom = float(top + height - 1);
        PictureToGeo(*w, float(left), float(top), p.corners.lon[0], p.corners.lat[0]);
        PictureToGeo(*w, right, float(top), p.corners.lon[1], p.corners.lat[1]);
        PictureToGeo(*w, right, bottom, p.corners.lon[2], p.corners.lat[2]);
        PictureToGeo(*w, float(left), bottom, p.corners.lon[3], p.corners.lat[3]);
    } else {
        image = w->Picture1->image().copy();
        p.corners.lon = {w->lon1, w->lon2, w->lon3, w->lon4};
        p.corners.lat = {w->lat1, w->lat2, w->lat3, w->lat4};
        p.source = w->Source;
        p.pictype = w->Pictype;
    }
    auto* data = new QMimeData;
    data->setImageData(image);
    data->setText(FormatClipboardText(p));
    QGuiApplication::clipboard()->setMimeData(data);
}

namespace {

void fillFromClipboard(frmPic* w, const QImage& image) {
    if (!w) return;
    w->Picture1->setAutoSize(true);
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    if (!image.isNull()) {
        w->Picture1->setPicture(image);
        w->Picture1->resize(image.size());
    }
    w->Pictype = PicType::Calibrated;
    w->Source = QStringLiteral("Pasted picture");
    w->lon1 = w->lat1 = w->lon2 = w->lat2 = w->lon3 = w->lat3 = w->lon4 = w->lat4 = 0;
    if (!data || !data->hasText()) return;
    const ClipboardPicture p = ParseClipboardText(data->text());
    w->lon1 = p.corners.lon[0];
    w->lat1 = p.corners.lat[0];
    w->lon2 = p.corners.lon[1];
    w->lat2 = p.corners.lat[1];
    w->lon3 = p.corners.lon[2];
    w->lat3 = p.corners.lat[2];
    w->lon4 = p.corners.lon[3];
    w->lat4 = p.corners.lat[3];
    w->Pictype = p.pictype;
    w->Source = p.source;
}

} // namespace

void coor(frmPic* w) {
    if (!w) return;
    QImage image;
    if (clipboardHasImage()) image = clipboardPicture();
    fillFromClipboard(w, image);
}

QString ClipboardPictureRefusal(const QMimeData* data) {
    if (!data) return {};
    for (const QString& format : data->formats()) {
        if (!format.startsWith(QLatin1String("image/"))) continue;
        // A type whose header is not read here has no decoder here either.
        const PictureHeader header = ReadPictureHeader(data->data(format));
        if (header.type.isEmpty()) continue;
        if (const QString refused = PictureHeaderRefusal(header); !refused.isEmpty())
            return QStringLiteral("The picture on the clipboard (%1): %2").arg(format, refused);
    }
    return {};
}

void PastePicture(QWidget* activeWindow) {
    if (!clipboardHasImage()) return;
    // The window runs while the clipboard's picture decodes: the target may
    // be closed meanwhile.
    const QPointer<frmPic> w = AsPictureWindow(activeWindow);
    if (!w) return;
    const QImage image = clipboardPicture();
    if (image.isNull() || !w) return;
    ClearMapOverlays();
    fillFromClipboard(w, image);
    w->DimSig(0, 0, 0);
    finishPaste(w);
}

frmPic* PasteAsNewPicture() {
    if (!clipboardHasImage()) return nullptr;
    // Decoded before a window is made: bytes that hold no picture make none.
    const QImage image = clipboardPicture();
    if (image.isNull()) return nullptr;
    frmPic* w = LoadPictureFile(QString(), PicType::Calibrated);
    if (!w) return nullptr;
    fillFromClipboard(w, image);
    w->DimSig(0, 0, 0);
    finishPaste(w);
    return w;
}

} // namespace pictures
