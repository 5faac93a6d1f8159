#include "mainwindow/PictureSaveCommands.h"

#include "core/CommonDialogs.h"
#include "core/Settings.h"
#include "core/UserMessages.h"
#include "core/WorkFiles.h"
#include "mainwindow/frmMain.h"
#include "mainwindow/PictureSaveOffer.h"
#include "pictures/frmPic.h"
#include "pictures/PictureSaving.h"

namespace mainwindow {
namespace {

// The picture type SavePicMain proposed last; SavePicGo asks nothing when the
// user kept it.
QString& offeredPictureType() {
    static QString type;
    return type;
}

} // namespace

QString SavePicMain(frmPic* window, const QString& file) {
    if (!window) return QString();
    const PictureSaveOffer offer = PictureFileSaveOffer(file, window->filename);
    offeredPictureType() = offer.offeredType;
    return ShowSaveFileDialog(MainForm(), offer.initialName, offer.filterName, offer.filterPattern,
                              QStringLiteral("Save picture"), offer.defaultExt);
}

bool SavePicGo(frmPic* window, const QString& path) {
    if (!window || path.isEmpty()) return false;
    if (!pictures::SavePictureFile(window, path, false)) return false;
    NoteWorkFile(path);
    const QString type = ChosenPictureType(path);
    if (type.isEmpty() || type == offeredPictureType()) return true;
    if (type == ReadSetting(QStringLiteral("PicExt"), QStringLiteral("bmp")).toLower()) return true;
    const QString question =
        QStringLiteral("Do you want to set type ") + type.toUpper() + QStringLiteral(" as default type for new picture?");
    if (ShowMessage(question, MsgStyle::YesNo) == MsgResult::Yes) WriteSetting(QStringLiteral("PicExt"), type);
    return true;
}

} // namespace mainwindow
