#pragma once
// Finding and creating picture windows. Every open picture window is listed
// in the order it was made (load order); other windows never are.
#include "pictures/PictureWindowRegistry.h"

class QMdiArea;
class QObject;
class frmPic;

namespace pictures {

// The picture window `object` is (or nullptr when it is another window).
frmPic* AsPictureWindow(QObject* object);

// The main window's area for child windows; nullptr while there is no main
// window (picture windows then stand on their own).
QMdiArea* PictureHostArea();

// A new picture window in the main window, loaded and laid out: maximised
// when the main window's ChildState says so. Hidden until the caller shows it.
frmPic* CreatePictureWindow();

} // namespace pictures
