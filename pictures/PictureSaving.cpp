#include "pictures/PictureSaving.h"

#include "core/FormTranslation.h"
#include "core/PathText.h"
#include "core/TaskControl.h"
#include "core/UserMessages.h"
#include "pictures/BmpFile.h"
#include "pictures/BusyPointer.h"
#include "pictures/CalibrationFile.h"
#include "pictures/ExportSideFiles.h"
#include "pictures/frmPic.h"
#include "pictures/frmPng.h"
#include "pictures/ImageLibrary.h"
#include "pictures/SideFileText.h"

#include <QFileInfo>

namespace pictures {

namespace {

bool isLibraryType(const QString& path) {
    int format = 0;
    int flags = 0;
    return SaveFormatForPath(path, format, flags);
}

// The image of the window into the file; false with the reason in *error.
bool writeImage(frmPic* w, const QString& path, const QString& ext, bool quiet, QString* error) {
    BusyPointer busy;
    PictureBox* box = w->Picture1;
    if (ext == QLatin1String("bmp"))
        return WriteBmp24(quiet ? box->image() : box->persistentImage(), path, error);
    return SavePictureToFile(box, path, quiet, error);
}

// .sig, .dat, and as the picture asks .inf, .geo, .kml; false at the first
// file that cannot be written (*error names it).
bool writeSideFiles(frmPic* w, const QString& path, const PictureVariables& vars, QString* error) {
    BusyPointer busy;
    if (!w->SigSavePic(SideFilePath(path, QStringLiteral("sig")), error)) return false;
    if (!WriteCalibrationFile(SideFilePath(path, QStringLiteral("dat")), vars, error)) return false;
    if (vars.Pictype == PicType::NorthUpMap) {
        if (!WriteCornerInfoFile(SideFilePath(path, QStringLiteral("inf")), vars, error)) return false;
        if (!WriteTiePointFile(SideFilePath(path, QStringLiteral("geo")), vars, w->Picture1->ScaleWidth(),
                               w->Picture1->ScaleHeight(), error))
            return false;
    }
    if (WantsGroundOverlay(vars) &&
        !WriteGroundOverlay(SideFilePath(path, QStringLiteral("kml")), vars, error))
        return false;
    return true;
}

SaveStatus failed(const QString& error) {
    ShowMessage(error, MsgStyle::Critical);
    return SaveStatus::Failed;
}

} // namespace

QString HasBeenSavedText(const QString& fileName) { return fileName + QStringLiteral(" has been saved"); }

SaveStatus SavePictureFileWithStatus(frmPic* w, const QString& path, bool quiet) {
    if (!w || path.trimmed().isEmpty()) return SaveStatus::Declined;
    const QString name = FileNameOf(path);
    const QString ext = PictureExtension(path).toLower();
    const bool datOnly = ext == QLatin1String("dat");
    QString error;

    bool imageWritten = false;
    if (!datOnly) {
        if (ext != QLatin1String("bmp") && !isLibraryType(path)) {
            const int answer = ShowMessage(path + QStringLiteral(" picture is not recognized\r\nSave .dat file anyway?"),
                                           MsgStyle::YesNo + MsgStyle::Question);
            if (answer != MsgResult::Yes) return SaveStatus::Declined;
            SetStatusText(QString());
        } else {
            if (!quiet && (ext == QLatin1String("png") || ext == QLatin1String("gif"))) ShowPngOptions();
            if (!writeImage(w, path, ext, quiet, &error)) return failed(error);
            imageWritten = true;
            SetStatusText(HasBeenSavedText(name));
            if (!quiet) {
                w->filename = path;
                SetControlCaption(w, PictureCaption(path));
            }
        }
    }

    // The side files describe the picture file: their names and links name it.
    PictureVariables vars = *w;
    vars.filename = datOnly ? w->filename : path;
    const QString dat = SideFilePath(path, QStringLiteral("dat"));
    if (QFileInfo::exists(dat)) {
        const int answer = ShowMessage(QStringLiteral("Overwrite ") + dat + QStringLiteral("?"),
                                       MsgStyle::YesNo + MsgStyle::Question);
        if (answer != MsgResult::Yes) {
            // The side files stay together as they were.
            if (!imageWritten) return SaveStatus::Declined;
            w->PicIsNew = false;
            return SaveStatus::SideFilesKept;
        }
    }
    if (!writeSideFiles(w, path, vars, &error)) return failed(error);
    SetStatusText(HasBeenSavedText(imageWritten ? name : FileNameOf(dat)));
    if (imageWritten) {
        w->PicIsNew = false;
        return SaveStatus::Saved;
    }
    return datOnly ? SaveStatus::Saved : SaveStatus::DatOnly;
}

bool SavePictureFile(frmPic* window, const QString& path, bool quiet) {
    const SaveStatus status = SavePictureFileWithStatus(window, path, quiet);
    return status == SaveStatus::Saved || status == SaveStatus::SideFilesKept;
}

} // namespace pictures
