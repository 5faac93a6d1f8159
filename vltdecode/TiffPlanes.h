#pragma once
// Tiled TIFFs whose samples lie in planes of their own (band-interleaved:
// all the red of a tile, then all its green, then all its blue, as GDAL
// writes INTERLEAVE=BAND with TILED=YES) for the image library, which reads
// band-interleaved strips and pixel-interleaved tiles but refuses such tiles
// ("Separated tiled TIFF images are not supported"), while the same file
// striped opened. Their tiles are decoded here with libtiff and their
// samples put side by side, pixel by pixel, into an uncompressed striped
// TIFF of the same picture (its size, samples, sample format, colour kind,
// extra samples and colour map), which the library then reads as it reads
// any striped file: so the picture shows pixel for pixel as the same file
// striped does.
//
// The copy is written to a memory file, never mapped, strip by strip: the
// decoder holds one tile of each plane and one strip at a time, whatever
// the picture's size. The file itself is read without mapping it too (a
// mapped file counts against the decoder's address-space limit).
#include <QByteArray>
#include <QString>

#include <cstdio>

namespace pictures::decoding {

// The striped copy of the TIFF at `path` (encoded), read from its start,
// when it is a tiled TIFF with separate planes; nullptr when it is not (or
// cannot be opened as a TIFF: the image library then says why). When the
// copy cannot be made, nullptr with the reason in *why; libtiff's own errors
// reach NoteLibraryError as they do while the library decodes.
std::FILE* BandTilesAsStrips(const QByteArray& path, QString* why);

// Why the image library cannot read the TIFF at `path` (encoded), when the
// reason is its sample type: signed integer samples in three channels or
// more, which the library refuses with "Memory allocation failed", as if
// the machine lacked memory. "" for any other file; asked only once the
// library has refused it.
QString TiffSampleTypeNotRead(const QByteArray& path);

} // namespace pictures::decoding
