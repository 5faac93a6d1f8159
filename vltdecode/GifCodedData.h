#pragma once
// Whether the coded data of a GIF's picture fills it, found by decoding its
// LZW codes as the decoders do, without keeping a pixel.
//
// A GIF whose coded data stops half way (closed with its terminator and
// trailer, so that the file's structure is whole) opened with its lower
// rows black; one of 1 kB announcing 10000 x 10000 pixels opened all
// black after its decoder had allocated 800 MB. Neither decoder says a
// word: the picture's data must be walked to know. The walk keeps the
// length of each table entry only, so its time follows the file's size and
// its memory is a few kilobytes, and it runs in the decoder program before
// any decoder allocates the picture.
#include "vltdecode/PictureBytes.h"

#include <QString>

namespace pictures {

// Where the first picture of a GIF lies (the one every road shows): the
// offset of its image descriptor, and of the last graphic control before
// it (-1: none). Blocks are walked as the readers that show GIFs walk them:
// extensions are skipped, and so is a stray byte where a block should
// begin (a writer left a zero after its colour table: the picture after it
// is whole). -1 when the bytes are no GIF, or the trailer or their end
// comes before a whole picture descriptor.
struct GifFirstPictureAt {
    qint64 descriptor = -1;
    qint64 control = -1, controlBytes = 0;
};
GifFirstPictureAt FindGifFirstPicture(const PictureBytes& bytes);

// "" when the bytes are no GIF, hold no picture, or the coded data of
// their first picture (the one the decoders show) gives every pixel of it;
// otherwise why not, without a file's name: "the file is cut short: the
// coded data of its picture of 800 x 600 ends after 240000 of its 480000
// pixels", or the picture is damaged: a code its table does not hold yet.
QString GifCodedDataShortfall(const PictureBytes& bytes);

// The same for a file, read in blocks; a file that changed or failed while
// it was read is that ("changed while it was read"). A file that cannot be
// opened is left to the decoders to name.
QString GifFileCodedDataShortfall(const QString& path);

// The first picture of a GIF alone, as every road to a picture shows it: a
// GIF of one picture whose logical screen is that picture (at its own size,
// placed at 0, 0), whose colour table is the one it is drawn with, grown to
// 256 colours with black (values a file does not define show black), with
// its graphic control (its transparency kept only when `keepTransparency`),
// its coded data in whole sub-blocks, and the trailer.
//
// The decoders disagreed on everything around that picture: one refused a
// stray byte after its data ("Invalid GIF block found") where another read
// on; one gave the logical screen where another gave the picture; neither
// is needed once the LZW walk (above) has found the picture's data whole,
// also when the trailer is missing. Empty when the bytes are no GIF or hold
// no whole picture descriptor (the decoders then say why).
QByteArray GifFirstPictureAlone(const PictureBytes& bytes, bool keepTransparency);

// The same for a file, read in blocks; *problem says why a file that changed
// or failed while it was read gives nothing. *gif (when given) tells whether
// the file begins as a GIF does.
QByteArray GifFileFirstPictureAlone(const QString& path, bool keepTransparency, QString* problem, bool* gif = nullptr);

} // namespace pictures
