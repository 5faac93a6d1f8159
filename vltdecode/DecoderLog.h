#pragma once
// The decoder program's log: its standard error, which the program points
// at a file of its own for each of its runs (see PictureDecoder.h). The
// libraries' warnings and errors come here, bounded: the file grows to a
// cap in bytes and no further, a message heard before by this decoder is
// counted rather than written again, and the image library's look-ups of
// TIFF tags libtiff does not know (some sixty for every TIFF, no fault of
// the file) are not written at all. A picture that gives no message writes
// nothing; one that does is named once before its first.
#include <QString>

namespace pictures::decoding {

// The cap of the log file in bytes, counting what other decoders of the
// same run wrote into it; set once at the start.
void SetDecoderLogCap(long long bytes);
// The picture decoded from now on, for the line that names it.
void BeginLoggedPicture(const QString& name);
// After the picture: how many of its messages were counted, not written.
void EndLoggedPicture();
// A line of a library's words ("libtiff warning: ..."), without its end.
void LogDecoderLine(const QString& line);

} // namespace pictures::decoding
