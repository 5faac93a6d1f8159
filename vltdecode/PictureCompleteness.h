#pragma once
// Whether a picture file holds all the data its own structure announces.
//
// Decoders do not agree on a file cut short: the BMP reader returns the rows
// it never read as whatever memory the picture was given (icons of the
// program's own toolbar were seen in one), the JPEG decoder fills the rest
// with grey and only warns, and a picture saved afterwards carries that into
// a new file. So a file is looked at before it is decoded: BMP (uncompressed
// and run-length coded), JPEG, PNG and GIF end with a structure that a cut
// removes (the last row, the end-of-image marker, the IEND chunk; a GIF's
// trailer, unless the GIF reaches its first picture, whose coded data then
// tells); a TIFF lists where its strips or tiles lie, which a cut leaves
// past the end of the file; a PCX's rows must decode to as many bytes as
// its header gives them. Compressed data (deflate, LZW, PackBits: PNG,
// TIFF, GIF) must be able to fill its picture, by the most its coding gives
// a byte. Other types are taken as they are; a GIF's codes themselves are
// walked by the decoder program (GifCodedData.h).
#include <QByteArray>
#include <QString>

namespace pictures {

// "" when the bytes are a whole picture or of a type not checked here;
// otherwise what is missing, e.g. "the pixel rows end after 2000 of 6000
// bytes".
QString PictureBytesCutShort(const QByteArray& bytes);

// Blocks of pixels a TIFF lists and never wrote (at offset 0 or of no
// bytes, as a sparse file leaves out blocks of zeros): "36 of its 48 tiles
// are missing: the file holds no data for them"; "" when there are none or
// the bytes are no TIFF. Missing blocks are no cut (PictureBytesCutShort
// names only the blocks the file lists and does not hold whole), and the
// image library refuses such a file as corrupted.
QString PictureBytesMissingBlocks(const QByteArray& bytes);

// The same for a file, read in blocks: "" when whole; otherwise "<path>: the
// file is cut short: <what is missing>", "<path>: <missing blocks>" (see
// PictureBytesMissingBlocks), "<path>: <missing blocks>, and the file is
// cut short: <what is missing>" when it is both, or "<path>: changed while
// it was read" when the file changed or failed while it was read. A file
// that cannot be opened is left to the decoder to report.
QString PictureFileCutShort(const QString& path);

} // namespace pictures
