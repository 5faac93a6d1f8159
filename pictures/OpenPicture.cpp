#include "pictures/OpenPicture.h"

#include "core/ArgText.h"
#include "core/PathText.h"
#include "core/Settings.h"
#include "core/TaskControl.h"
#include "core/UserMessages.h"
#include "pictures/BusyPointer.h"
#include "pictures/CalibrationFile.h"
#include "pictures/frmPic.h"
#include "pictures/ImageLibrary.h"
#include "vltdecode/BmpReader.h"
#include "pictures/NeighbourLinks.h"
#include "vltdecode/PictureCompleteness.h"
#include "vltdecode/PictureDecoder.h"
#include "vltdecode/PictureHeader.h"
#include "pictures/PictureState.h"
#include "pictures/PictureWindows.h"
#include "pictures/SideFileText.h"
#include "platform/FileKind.h"
#include "platform/ProgramFolder.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QMdiArea>
#include <QScrollBar>
#include <cmath>

namespace pictures {

namespace {

// The types of the platform's loader, by the type the content shows.
bool isLoaderType(const QString& type) {
    static const QStringList types{QStringLiteral("BMP"), QStringLiteral("PNG"), QStringLiteral("GIF"),
                                   QStringLiteral("JPEG"), QStringLiteral("ICO"), QStringLiteral("PNM"),
                                   QStringLiteral("XBM"), QStringLiteral("XPM")};
    return types.contains(type);
}

bool isPlainPictureType(const QString& path) {
    const QString ext = PictureExtension(path).toLower();
    return ext == QLatin1String("bmp") || ext == QLatin1String("gif") ||
           ext == QLatin1String("jpg") || ext == QLatin1String("jpeg");
}

// Two names of one file: the same text, or the same file on disk (a relative
// and an absolute name, a link). Letter case counts: on this system
// Map.png and map.png are two files.
bool samePicturePath(const QString& a, const QString& b) {
    const QString x = a.trimmed();
    const QString y = b.trimmed();
    if (x == y) return true;
    const QString cx = QFileInfo(x).canonicalFilePath();
    return !cx.isEmpty() && cx == QFileInfo(y).canonicalFilePath();
}

frmPic* windowShowing(const QString& path) {
    const QString worldMap = WorldMapCaptionText();
    for (frmPic* window : PictureWindows()) {
        if (window->windowTitle() == worldMap) continue;
        if (samePicturePath(window->filename, path)) return window;
    }
    return nullptr;
}

// A new window starts as large as its picture, within the main window.
void fitWindowToPicture(frmPic* window) {
    if (window->windowStateCode() != WindowStateCode::Normal) return;
    const QSize frame = window->QWidget::size() - window->inner->size();
    QSize wanted = window->Picture1->QWidget::size() + frame;
    if (QMdiArea* area = PictureHostArea()) wanted = wanted.boundedTo(area->viewport()->size());
    window->resize(wanted);
}

void centreScrollBars(frmPic* window) {
    for (QScrollBar* bar : {window->VScroll1, window->HScroll1}) {
        if (bar->isVisible()) bar->setValue(static_cast<int>(std::nearbyint(bar->maximum() / 2.0)));
    }
}

} // namespace

QString WithoutPath(const QString& reason, const QString& path) {
    if (path.isEmpty()) return reason;
    QString words = reason;
    const QString lead = path + QStringLiteral(": ");
    if (words.startsWith(lead)) words.remove(0, lead.size());
    const QString name = FileNameOf(path);
    if (!name.isEmpty()) words.replace(path, name);
    // The reason starts its own line under the path.
    if (!words.isEmpty()) words[0] = words[0].toUpper();
    return words;
}

QString LocatePictureFile(const QString& path) {
    if (QFileInfo(path).isFile()) return path;
    const QString name = FileNameOf(path);
    if (name.isEmpty()) return {};
    const QString project = CurrentProjectFile();
    if (!project.isEmpty()) {
        const QString besideNetwork = DirectoryOf(project) + name;
        if (QFileInfo(besideNetwork).isFile()) return besideNetwork;
    }
    const QString inProgramFolder = platform::ProgramFile(name);
    if (QFileInfo(inProgramFolder).isFile()) return inProgramFolder;
    return {};
}

bool ReadPictureFile(const QString& path, QImage& image, const QColor& background, QString* error) {
    if (!isPlainPictureType(path)) return ReadImageWithLibrary(path, image, error);
    const FileStamp before = StampOf(path);
    // The size the header asks for, before any decoder allocates it.
    PictureHeader header;
    if (const QString refused = PictureFileRefusal(path, &header); !refused.isEmpty()) {
        if (error) *error = refused;
        return false;
    }
    // BMPs are decoded by our own reader (see BmpReader.h).
    switch (DecodeBmpFile(path, image, error, before)) {
    case BmpRead::Read: return true;
    case BmpRead::Refused: return false;
    case BmpRead::NotBmp: break;
    }
    // A cut file decodes without an error here, its missing rows left as
    // whatever memory the picture was given: refused before it is decoded.
    if (const QString cut = PictureFileCutShort(path); !cut.isEmpty()) {
        if (error) *error = cut;
        return false;
    }
    if (!isLoaderType(header.type)) {
        if (error) *error = QStringLiteral("%1: a picture of type %2, which the picture loader does not read").arg(path, header.type);
        return false;
    }
    // Decoded apart from the program, at the size the header gave.
    decoding::Request request;
    request.road = decoding::Road::Loader;
    request.background = background.rgb();
    request.name = path;
    request.payload = QFile::encodeName(path);
    return DecodePicture(request, &header, image, error, &before);
}

frmPic* LoadPictureFile(const QString& pathAsPassed, std::int16_t pictype) {
    // Quotes around a name (a command line's) go, also with blanks outside them.
    QString path = pathAsPassed.trimmed();
    if (path.endsWith(QLatin1Char('"'))) path.chop(1);
    if (path.startsWith(QLatin1Char('"'))) path.remove(0, 1);
    path = path.trimmed();
    BusyPointer busy;
    // The path, then why. The readers name the file in their reasons
    // ("<path>: ...", "the picture's decoder failed on <path> (...)"): under
    // the path that showed it twice, so their path goes.
    // The status line says it too, in the reader's words as a decode that
    // failed leaves them: what it said before (the start-up's "Completed.")
    // is no word on this picture.
    auto fail = [&pathAsPassed, &path](const QString& reason) -> frmPic* {
        SetStatusText(reason.contains(path) ? reason : QStringLiteral("%1: %2").arg(pathAsPassed, reason));
        ShowMessage(pathAsPassed + QStringLiteral("\r\n") + WithoutPath(reason, path), MsgStyle::Critical);
        return nullptr;
    };

    bool fromFile = false;
    if (!path.isEmpty()) {
        const QString found = LocatePictureFile(path);
        if (!found.isEmpty()) {
            path = found;
            fromFile = pictype >= 0;
        } else if (pictype < 0) {
            path = FileNameOf(path);   // a blank map that will carry this name
        } else {
            // A folder, a pipe or a device under the name is no missing file.
            const QString why = platform::NotARegularFile(path);
            return fail(why.isEmpty() ? QStringLiteral("File not found") : why.left(1).toUpper() + why.mid(1));
        }
    }

    // Everything is read before a window is touched, so that a picture that
    // cannot be opened leaves no half-loaded window behind.
    frmPic* reused = path.isEmpty() ? nullptr : windowShowing(path);
    PictureVariables read;
    read.Pictype = pictype;
    QImage image;
    if (fromFile) {
        QString error;
        DecodeWatch watch;
        const bool decoded =
            ReadPictureFile(path, image, reused ? reused->Picture1->BackColor() : QColor(128, 128, 128), &error);
        // The window runs while a picture decodes: the one found before may
        // have been closed meanwhile.
        reused = windowShowing(path);
        // Stopped by the user: the status line says so, nothing else changes.
        if (!decoded && watch.end() == DecodeEnd::Stopped) return nullptr;
        if (!decoded) return fail(error);
        read.Source = reused ? reused->Source : QStringLiteral("Custom picture");
        if (read.Pictype == PicType::Calibrated) read.Pictype = PicType::Uncalibrated;
        const QString dat = SideFilePath(path, QStringLiteral("dat"));
        const QString adr = SideFilePath(path, QStringLiteral("adr"));
        if (QFileInfo(dat).isFile()) {
            if (!ReadCalibrationFile(dat, read, &error)) return fail(error);
        } else if (QFileInfo(adr).isFile()) {
            if (!ReadCornerFile(adr, read, &error)) return fail(error);
        }
    }

    frmPic* window = reused;
    if (!window) {
        if (path.isEmpty()) {
            ++state().NewPictureNumber;
            path = QStringLiteral("Picture%1.%2")
                       .arg(ArgText(state().NewPictureNumber),
                            ArgText(ReadSetting(QStringLiteral("PicExt"), QStringLiteral("bmp"))));
        }
        window = CreatePictureWindow();
        window->Source = QStringLiteral("Custom picture");
        state().KeepChoice = 0;
    }

    window->hide();
    window->Pictype = read.Pictype;
    window->filename = path;
    window->setWindowTitle(PictureCaption(path));
    PictureBox* box = window->Picture1;
    box->setAutoRedraw(false);
    if (fromFile) {
        box->setAutoSize(true);
        box->setPicture(image);
        box->setAutoSize(false);
        window->Source = read.Source;
    } else {
        box->setAutoSize(false);
        const QSize grid = ElevationGridPictureSize();
        box->clearPicture();
        box->setPictureSize(grid.width(), grid.height());
    }

    if (window->Pictype < 0) window->Pictype = PicType::NorthUpMap;
    state().CurrentPicture = window;
    CopyCorners(read, *window);
    if (window->Pictype == PicType::NorthUpMap) CopyRenderValues(read, *window);
    else if (window->Pictype == PicType::View3D) Copy3DViewValues(read, *window);

    window->show();
    if (!reused) fitWindowToPicture(window);
    ArrangePictureForm(window);
    centreScrollBars(window);
    box->setAutoRedraw(true);

    if (fromFile) {
        // The layer of the picture just read, or none.
        window->DimSig(0, 0, 0);
        QString error;
        if (window->SigLoadPic(SideFilePath(path, QStringLiteral("sig")), &error) == SigLoadResult::Rejected)
            ShowMessage(error, MsgStyle::Exclamation);
    }
    return window;
}

} // namespace pictures
