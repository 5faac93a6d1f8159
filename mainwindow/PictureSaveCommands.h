#pragma once
// Saving a picture window's picture under a name, for File > Save picture as
// and the save dialog of the network (frmSaveNet):
//   SavePicMain  asks for the name to save a picture under;
//   SavePicGo    saves the picture and offers its type as the default.
#include <QString>

class frmPic;

namespace mainwindow {

// The path to save the picture window's picture under ("" when cancelled),
// starting from `file`.
QString SavePicMain(frmPic* window, const QString& file);

// Saves the picture under `path`; when its type is neither the one proposed
// nor the default type of new pictures (PicExt), offers to make it the
// default. True when the picture was saved.
bool SavePicGo(frmPic* window, const QString& path);

} // namespace mainwindow
