#pragma once
// Edit > Copy, Paste and Paste as new picture: a picture (or its selection)
// and its geo-reference on the system clipboard, as an image and the text of
// PictureClipboardText.h together.
class QWidget;
class frmPic;

namespace pictures {

// Copies the active picture window's selection, or the whole picture. With
// no picture window the clipboard stays as it was.
void CopyPicture(QWidget* activeWindow);
// Fills the window from the clipboard (image, corners, type, source).
void coor(frmPic* window);
// Into the active picture window; nothing without an image on the clipboard.
void PastePicture(QWidget* activeWindow);
// Into a new picture window; nothing without an image on the clipboard.
frmPic* PasteAsNewPicture();

} // namespace pictures
