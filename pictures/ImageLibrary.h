#pragma once
// The one place that talks to the image library (FreeImage): reading picture
// files of every type it knows into pictures and pixel arrays, writing GIF,
// JPEG, TIFF and PNG files, and converting downloaded TIFF tiles to JPEG.
#include "pictures/PixelArray.h"
#include "vltdecode/PictureDecoder.h"
#include "vltdecode/BmpReader.h"

#include <QImage>
#include <QString>

class PictureBox;

namespace pictures {

// FreeImage's own format numbers.
namespace ImageFormat {
inline constexpr int Unknown = -1;
inline constexpr int Bmp = 0;
inline constexpr int Jpeg = 2;
inline constexpr int Png = 13;
inline constexpr int Tiff = 18;
inline constexpr int Gif = 25;
} // namespace ImageFormat

// "The image library (FreeImage) cannot be used: ...", for a library that
// is not there at all (a file it cannot read is reported by name instead).
QString ImageLibraryMissingText();

// The library's format of a file, from its first 16 bytes; Unknown when it
// has none (or the file cannot be read).
int ImageFileType(const QString& path);

// Reads a picture file of any type the library knows into a Format_RGB32
// image (alpha is not used: transparent parts show their colour values).
// False with a message naming the file when the file is missing, of no known
// type or cannot be decoded.
bool ReadImageWithLibrary(const QString& path, QImage& image, QString* error = nullptr);

// A BMP (by its content, whatever its name), checked here (its header's
// size, a file cut short) and decoded by the decoder program's own reader
// (see vltdecode/BmpReader.h), like every picture from outside: the one
// reading of a BMP on every road. `before` is the file as it was looked at
// before any check. NotBmp (nothing changed) for any other file.
BmpRead DecodeBmpFile(const QString& path, QImage& image, QString* error, const FileStamp& before);

// The part of `image` in (left, top, width, height); width or height 0 or less
// means the whole image. Parts outside the image take `outside`.
QImage PictureRectangle(const QImage& image, int left, int top, int width, int height,
                        const QColor& outside);

// Loads the file (or the given sub-rectangle of it) into the picture box,
// which takes its size. With keepVolatile the image is left as a drawing of
// the box (Cls removes it) instead of becoming its persistent picture. True
// when the box holds the image. A file the library cannot read answers False
// without a message; the reason is in *error.
bool LoadPictureFromFile(PictureBox* box, const QString& path, int left, int top, int width,
                         int height, bool keepVolatile, QString* error = nullptr);

// The library format and save flags for a picture path's extension (any
// letter case): gif, jpg/jpeg, tif/tiff, png. False for any other extension.
bool SaveFormatForPath(const QString& path, int& format, int& flags);

// Writes an image as a GIF, JPEG, TIFF or PNG file chosen by the extension.
// JPEG and TIFF are written as 24 bits; GIF and PNG with a 256-colour palette
// and a 256-entry transparency table built from the PNG options. The file is
// written beside the target and renamed over it only when complete.
bool SaveImageWithLibrary(const QImage& image, const QString& path, QString* error = nullptr);

// Writes the picture box: with quiet the image shown (drawings included),
// otherwise its persistent picture. False at once, without a message, for an
// extension the library does not write here; False when the library refuses.
bool SavePictureToFile(PictureBox* box, const QString& path, bool quiet, QString* error = nullptr);

// Reads a TIFF file and writes it as a JPEG file (24 bits, quality 75).
bool ConvertTiffToJpeg(const QString& tiffPath, const QString& jpegPath, QString* error = nullptr);

// Fills the array with the picture of any type the library reads, row 1 at
// the top. On failure shows a message naming the file and the problem.
bool LoadImageToPixels(const QString& path, PixelArray& pixels, QString* error = nullptr);
// The same without the message: the reason goes to `error` only (for loops
// over many files, where one box per bad file would stop the user each time).
bool LoadImageToPixelsQuietly(const QString& path, PixelArray& pixels, QString* error);

} // namespace pictures
