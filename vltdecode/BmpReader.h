#pragma once
// Run-length coded BMP files (8 and 4 bits per pixel), decoded here rather
// than by the platform's loader or the image library.
//
// The coding may leave pixels unset: a delta escape jumps over them, an
// end-of-bitmap mark ends the picture early, an end-of-row mark ends a row
// early. The format gives such pixels colour index 0. Neither decoder will
// do for these files: the platform's loader does not fill the picture first,
// so skipped pixels show whatever memory it was given (a different picture
// at every opening, which Save picture as then wrote into a new file), and
// it takes a file cut short without a word; the image library fills skipped
// pixels with index 0 but refuses valid RLE8 files whose rows end with an
// end-of-row mark. Here every pixel starts as index 0.
#include <QByteArray>
#include <QImage>
#include <QString>

namespace pictures {

// True when the bytes are a BMP whose pixels are run-length coded (a header
// of 40 bytes or more announcing RLE8 or RLE4).
bool IsRunLengthBmp(const QByteArray& bytes);

struct RunLengthBmpPicture {
    QImage image;     // Format_RGB32, row 0 at the top; null when refused
    QString problem;  // why it was refused, without the file's name
};

// Decodes a run-length coded BMP. Refused: a header that describes no
// picture (sizes, bits per pixel, a top-down row order, which the coding does
// not allow), a colour table cut short, and pixel data that ends before its
// end-of-bitmap mark while pixels remain to be set (a file cut short); data
// that set every pixel needs no end mark.
// Colour indices beyond the colour table show black.
RunLengthBmpPicture DecodeRunLengthBmp(const QByteArray& bytes);

// True when the file is a run-length BMP (its header says so); quiet, false
// when it cannot be read.
bool IsRunLengthBmpFile(const QString& path);

enum class RunLengthRead { NotRunLength, Read, Refused };

// For a file, read in blocks: NotRunLength when it is no run-length BMP (or
// cannot be opened: left to the other readers to report), nothing changed;
// Read with `image` set; Refused with `*error` set to "<path>: <problem>",
// also when the file changed or failed while it was read ("<path>: changed
// while it was read").
RunLengthRead ReadRunLengthBmpFile(const QString& path, QImage& image, QString* error);

} // namespace pictures
