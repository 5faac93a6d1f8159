#pragma once
// What a picture file asks of memory, read from its own header before any
// decoder sees it.
//
// A decoder allocates the picture its header announces before it reads a
// single pixel. A 94-byte icon header announcing 65535 x 65535 pixels at 32
// bits had the image library allocate and clear gigabytes, the window frozen
// for minutes; a header asking for more than the machine has fails at once,
// but one just below memory plus swap gets through and hurts. So the type
// of a file is found from its content (never its name), its declared width,
// height and depth read here, and a picture over the limits below is refused
// with its size named. Only types whose header is read here reach a decoder.
//
// The header also says how many colours a palette picture's file defines:
// pixels whose value lies beyond them must show black, not whatever memory
// followed the colours the decoder stored.
#include <QByteArray>
#include <QString>

namespace pictures {

// The largest picture opened: 100 million pixels (10000 x 10000), whose
// decoded pixels take at most 800 MB. With the colour copy and the picture
// window's own copy, an open picture of that size holds about 1.6 GB.
inline constexpr qint64 kMaxPicturePixels = 100'000'000;
inline constexpr qint64 kMaxPictureBytes = 800'000'000;

struct PictureHeader {
    // "BMP", "PNG", ...; "" when the content is of no type read here.
    QString type;
    qint64 width = 0, height = 0;   // pixels; for several images in one file, the largest of each (a GIF: its first picture)
    // Bits a pixel in the decoder's own copy (all channels, 16-bit
    // channels, floating point and coefficient buffers counted).
    qint64 bitsPerPixel = 0;
    // Colours the file's palette defines; 0 when the picture has no palette
    // or the decoder fills every entry itself.
    qint64 paletteColours = 0;
    // Why the header could not be read ("the header ends after 20 bytes"),
    // "" when it was.
    QString problem;
    // What a file cut short misses, where the header tells ("" when whole
    // or not told); named only once the size was found within the limits.
    QString cutShort;
    // Why a picture the decoder also decodes from inside the file (an EXIF
    // or PSD thumbnail, a JNG's JPEG stream) keeps the file from being
    // decoded: "its EXIF thumbnail: its JPEG header asks for ..."; "" when
    // none is over the limits.
    QString inside;
    // True when width and height are the largest of several pictures (icon
    // files, MNG): a decoder may return a smaller picture.
    // Otherwise they are the size the decoder returns.
    bool largestOfSeveral = false;
    // A buffer the decoder holds whole however small the picture, when it
    // is larger than the picture (a TIFF tile of 512 x 512 over a picture of
    // 600 x 400 holds 262144 pixels, one over 120 x 80 many times its
    // pixels): it counts against the limits in the picture's place, and
    // plays no part in the size the decoder returns. 0 x 0: none.
    qint64 bufferWidth = 0, bufferHeight = 0;
};

// Reads the header of the picture in `bytes` (the whole file). A few types
// have no signature of their own; `libraryType` (the image library's name
// for the type it found, e.g. "TARGA") lets them be read too.
PictureHeader ReadPictureHeader(const QByteArray& bytes, const QString& libraryType = QString());

// "" when the header was read and the picture lies within the limits;
// otherwise why not, without the file's name: "its ICO header asks for 65535
// x 65535 pixels of 32 bits, 17180 MB at 32 bits a pixel; pictures of at
// most 100 million pixels and 800 MB are opened".
QString PictureHeaderRefusal(const PictureHeader& header);

// The same for a file, read in blocks: the header (into *header when given)
// and "" when it may be decoded, else "<path>: <why not>". A file that cannot
// be read, or that changed or failed while it was read, is named as such
// ("<path>: changed while it was read"), with no header.
QString PictureFileRefusal(const QString& path, PictureHeader* header = nullptr,
                           const QString& libraryType = QString());

} // namespace pictures
