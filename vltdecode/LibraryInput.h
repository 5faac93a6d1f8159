#pragma once
// Sun rasters the image library (FreeImage) shows wrong or refuses, handed
// to it in a form it reads right: the same picture, laid out as its readers
// expect.
//
// - Sun rasters: a 1-bit raster without a colour map came out as its
//   negative (the format's 1 is black); a 32-bit raster of odd width had
//   each row shifted by a byte (the library skips a padding byte such rows
//   do not have); a colour map of as many colours as the depth gives (256
//   for 8 bits, 2 for 1 bit) was refused as "Invalid palette". The library
//   is given the rows stored, without a map (its runs undone here, so that
//   the rows are the format's, padding included), one padding byte added
//   where it skips one, and the colours the pixel values stand for are put
//   in its palette after it read them.
//
// BMPs never reach the library: our own reader reads them on every road
// (BmpReader.h).
// Every other file is left as it is. These read untrusted bytes: they never
// read past the bytes given, and allocate no more than the picture's rows.
#include "vltdecode/PictureBytes.h"

#include <QByteArray>
#include <QList>
#include <QRgb>

namespace pictures::decoding {

struct LibraryInput {
    QByteArray bytes;       // what the library is given in place of the file
    // Colours in place of the library's palette for the picture's pixel
    // values (1 and 8 bits); empty: the library's own.
    QList<QRgb> palette;
};

// The Sun raster as the library reads it right. False, and nothing set, for
// any other file, and for a raster this does not lay out again (a depth
// other than 1, 8, 24 or 32, a raw colour map, an unknown type, rows of more
// than a gigabyte, rows its data cannot fill): the library reads it as it
// stands.
bool SunRasterForLibrary(const PictureBytes& file, LibraryInput& input);

} // namespace pictures::decoding
