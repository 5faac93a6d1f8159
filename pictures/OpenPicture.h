#pragma once
// Opening pictures: the one routine through which picture windows are opened
// or created.
#include <QColor>
#include <QImage>
#include <QString>
#include <cstdint>

class frmPic;

namespace pictures {

// Opens a picture file in a picture window, reusing the window that already
// shows that file, or creates a new blank picture; reads the picture's side
// files (.dat, else .adr) and signal layer (.sig); makes the window
// CurrentPicture and shows it.
//
//   path     the file; surrounding double quotes are dropped; "" asks for a new
//            blank picture named "Picture" + number + "." + the PicExt setting.
//            A file missing under the path is looked for in the folder of the
//            current network file, then in the program folder.
//   pictype  the Pictype asked for. Negative: a blank map picture of the
//            elevation grid's size (Pictype 1); no file is read even when one
//            is named. 2 becomes 0 for a file that brings no side file.
//
// Returns the window (also in CurrentPicture), or nullptr when nothing was
// opened; every failure is reported in a message naming the file.
frmPic* LoadPictureFile(const QString& path, std::int16_t pictype);

// A reader's reason without the file's path, for a message that names the
// path above it: a leading "<path>: " goes (the next letter made a capital),
// and the path anywhere else becomes the file's name.
QString WithoutPath(const QString& reason, const QString& path);

// Where LoadPictureFile finds a picture file: the path, else the file name in
// the network file's folder, else in the program folder; "" when none exists.
QString LocatePictureFile(const QString& path);

// Reads a file with the picture loader of the plain types (bmp, gif, jpg,
// jpeg) or, for every other extension, the image library. Transparent parts
// of the plain types show `background`.
bool ReadPictureFile(const QString& path, QImage& image, const QColor& background,
                     QString* error = nullptr);

} // namespace pictures
