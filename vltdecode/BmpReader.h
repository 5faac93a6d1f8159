#pragma once
// BMP files, every kind, turned into pixels by this one reader on every
// road: a picture opened (File > Open picture), the pixel road (merging,
// map images, web tiles), the clipboard's bytes and unit icons. Before, the
// platform's loader read them for Open picture and the image library for
// the pixel road, and the two disagreed: colour masks of any but the common
// layout came out wrong on one road, 16-bit colours reached 248 instead of
// 255 on the other, OS/2 bitmaps and 52- or 56-byte headers opened on one
// road only.
//
// Read here:
// - headers of 12 bytes (OS/2 1.x: 16-bit sizes, 3-byte colours), of 16 to
//   64 bytes other than 40, 52 and 56 (OS/2 2.x, its fields past the
//   header's end taken as 0), and of 40, 52, 56, 108, 124 bytes or more
//   (the Windows ones: colour masks after a 40-byte header, inside the
//   longer ones);
// - 1, 2, 4 and 8 bits a pixel through the colour table (values beyond
//   the colours it defines show black), 16 and 32 bits through colour masks
//   of any layout (the format's default ones when the header gives none),
//   24 bits stored blue, green, red;
// - rows bottom-up, or top-down (a negative height);
// - run-length coded rows (RLE8, RLE4). The coding may leave pixels unset:
//   a delta escape jumps over them, an end-of-bitmap or end-of-row mark
//   ends the picture or the row early. The format gives such pixels colour
//   index 0, and so does this reader.
// Each channel of a colour mask is widened to the full range by bit
// replication: its bits repeated from the top until 8 bits are filled (a
// 5-bit 31 and a 4-bit 15 are 255, a 5-bit 16 is 132, as ImageMagick reads
// 5- and 6-bit channels); a channel of 8 bits is taken as it is, a wider
// one by its top 8 bits.
// Refused with the reason: OS/2's Huffman (1D) and 24-bit run-length codings,
// JPEG or PNG inside a BMP, a header that describes no picture, a colour
// table or masks cut short, and pixel data that ends before the picture
// it announces is filled ("the file is cut short: ..."). A run-length
// coded file needs its end-of-bitmap mark only where pixels remain unset.
// The file is never read past its end, and whether it is whole is known
// before the picture is allocated, walking no more than its bytes.
#include "vltdecode/PictureBytes.h"

#include <QByteArray>
#include <QImage>
#include <QString>

namespace pictures {

// True when the bytes begin as a BMP file ("BM" and a header size).
bool IsBmp(const QByteArray& bytes);
bool IsBmp(const PictureBytes& bytes);
// True when the bytes are a BMP whose pixels are run-length coded (RLE8 or
// RLE4).
bool IsRunLengthBmp(const QByteArray& bytes);

struct BmpPicture {
    // Format_ARGB32 when the file gives alpha by a mask (`alpha` set), else
    // Format_RGB32; row 0 at the top; null when refused.
    QImage image;
    bool alpha = false;
    QString problem;   // why it was refused, without the file's name
};

BmpPicture DecodeBmp(const QByteArray& bytes);
BmpPicture DecodeBmp(const PictureBytes& bytes);

// True when the file is a BMP by its content; quiet, false when it cannot
// be read.
bool IsBmpFile(const QString& path);

enum class BmpRead { NotBmp, Read, Refused };

// For a file, read in blocks: NotBmp when it is no BMP (or cannot be opened:
// left to the other readers to report), nothing changed; Read with `image`
// set (and *alpha when given); Refused with `*error` set to "<path>:
// <problem>", also when the file changed or failed while it was read
// ("<path>: changed while it was read").
BmpRead ReadBmpFile(const QString& path, QImage& image, QString* error, bool* alpha = nullptr);

} // namespace pictures
