#pragma once
// The viewer's dialogs and the clipboard copy of its picture.
#include <QColor>
#include <QImage>
#include <QString>

class QWidget;

namespace pathviewer {

// The file chosen to open, or "" when the user cancels. The dialog starts
// with `initialPath` as its file name.
QString ShowPathOpenDialog(QWidget* owner, const QString& initialPath, const QString& filterDescription,
                           const QString& filterPattern, const QString& title);

// The 16 greys offered as custom colours by every colour dialog: 15, 31, ... 255.
void ResetCustomColorsToGreys();

// The chosen colour, or `color` when the user cancels.
QColor ChooseViewerColor(QWidget* owner, const QColor& color);

// Puts the whole picture (also what is scrolled out of view) on the
// clipboard. False, with the reason in *error, when the clipboard did not
// take it.
bool CopyPictureToClipboard(const QImage& picture, QString* error);

} // namespace pathviewer
