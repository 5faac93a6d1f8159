#pragma once
// Edit > Copy, Paste and Paste as new picture: a picture (or its selection)
// and its geo-reference on the system clipboard, as an image and the text of
// PictureClipboardText.h together.
#include <QString>

class QMimeData;
class QWidget;
class frmPic;

namespace pictures {

// Copies the active picture window's selection, or the whole picture. With
// no picture window the clipboard stays as it was.
void CopyPicture(QWidget* activeWindow);
// Fills the window from the clipboard (image, corners, type, source).
void coor(frmPic* window);
// "" when the clipboard's pictures may be decoded; otherwise "The picture on
// the clipboard: <why not>". Another program's picture comes as the bytes of
// a picture file, whose header is read before the platform decodes it (see
// PictureHeader.h); a picture this program copied needs no decoding.
QString ClipboardPictureRefusal(const QMimeData* data);

// Into the active picture window; nothing without an image on the clipboard.
// A picture over the limits is refused with a message.
void PastePicture(QWidget* activeWindow);
// Into a new picture window; nothing without an image on the clipboard.
frmPic* PasteAsNewPicture();

} // namespace pictures
