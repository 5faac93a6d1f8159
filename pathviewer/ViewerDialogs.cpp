/*
 * Wraps Qt's file and colour dialogs and the clipboard, so that a cancelled or failed action comes
 * back as an empty path, the old colour or false with a reason.
 */
#include "pathviewer/ViewerDialogs.h"

#include "core/CommonDialogs.h"

#include <QApplication>
#include <QClipboard>
#include <QColorDialog>
#include <QFileDialog>
#include <QDir>
#include <QFileInfo>

namespace pathviewer {

namespace {
inline constexpr int kCustomColors = 16;
}

QString ShowPathOpenDialog(QWidget* owner, const QString& initialPath, const QString& filterDescription,
                           const QString& filterPattern, const QString& title) {
    QFileDialog dialog(owner, title);
    dialog.setNameFilter(QStringLiteral("%1 (%2)").arg(filterDescription, filterPattern));
    dialog.setFileMode(QFileDialog::ExistingFile);
    const QFileInfo initial(initialPath);
    // An empty path starts in the working directory, a folder in itself, a file in its parent;
    // only a file also fills the name box.
    const QString folder = initialPath.isEmpty() ? QDir::currentPath()
                           : initial.isDir()     ? initial.absoluteFilePath()
                                                 : initial.absolutePath();
    ShowNamesThatAreNotUtf8(dialog, folder);
    if (!initialPath.isEmpty() && !initial.isDir()) dialog.selectFile(initial.fileName());
    TakeTheNameInTheBox(dialog);
    if (dialog.exec() != QDialog::Accepted) return QString();
    // value(0) answers an empty string for an empty list, the same as a cancel.
    return dialog.selectedFiles().value(0);
}

void ResetCustomColorsToGreys() {
    for (int i = 1; i <= kCustomColors; ++i) {
        const int g = 16 * i - 1;
        QColorDialog::setCustomColor(i - 1, QColor(g, g, g));
    }
}

QColor ChooseViewerColor(QWidget* owner, const QColor& color) {
    // Colours defined in one dialog do not carry over to the next.
    ResetCustomColorsToGreys();
    const QColor chosen = QColorDialog::getColor(color, owner);
    // Qt hands back an invalid colour on cancel.
    return chosen.isValid() ? chosen : color;
}

bool CopyPictureToClipboard(const QImage& picture, QString* error) {
    QClipboard* clipboard = QApplication::clipboard();
    if (picture.isNull()) {
        // `error` may be null; the reason is then dropped.
        if (error) *error = QStringLiteral("There is no picture to copy.");
        return false;
    }
    if (!clipboard) {
        if (error) *error = QStringLiteral("The clipboard is not available.");
        return false;
    }
    clipboard->clear();
    clipboard->setImage(picture);
    // setImage reports no failure, so the picture is read back; only its size is compared, not its
    // pixels.
    if (clipboard->image().size() != picture.size()) {
        if (error) *error = QStringLiteral("The clipboard did not take the picture.");
        return false;
    }
    return true;
}

} // namespace pathviewer
