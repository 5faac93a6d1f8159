// The decoder program's ear for libtiff's errors and warnings.
//
// The image library reads TIFF files through libtiff and hears nothing of
// what libtiff reports: a strip whose deflate data broke off ("ZIPDecode:
// Decoding error at scanline 0") left its rows black, and the picture was
// shown as if whole, while libtiff's words went to the terminal. Here every
// error libtiff reports while a picture is decoded refuses that picture,
// with libtiff's own words (NoteLibraryError). Two kinds of words are no
// fault of the file: warnings, and the image library's own look-ups of tags
// libtiff does not know ("TIFFFieldWithTag: Internal error, unknown tag"),
// some sixty for each picture. Warnings go to the decoder's log (see
// DecoderLog.h), never to the terminal; the look-ups go nowhere.
#include "vltdecode/DecoderLog.h"
#include "vltdecode/PictureDecoding.h"

#include <tiffio.h>

#include <cstdarg>
#include <cstdio>
#include <cstring>

namespace {

QString wordsOf(const char* module, const char* format, va_list args) {
    char text[1024];
    std::vsnprintf(text, sizeof text, format, args);
    const QString said = QString::fromLocal8Bit(text).trimmed();
    if (!module || !*module) return said;
    return QStringLiteral("%1: %2").arg(QString::fromLocal8Bit(module), said);
}

void logLine(const char* kind, const QString& words) {
    pictures::decoding::LogDecoderLine(QStringLiteral("libtiff %1: %2").arg(QLatin1String(kind), words));
}

void onError(const char* module, const char* format, va_list args) {
    if (module && std::strcmp(module, "TIFFFieldWithTag") == 0) return;
    const QString words = wordsOf(module, format, args);
    logLine("error", words);
    pictures::decoding::NoteLibraryError(words);
}

void onWarning(const char* module, const char* format, va_list args) { logLine("warning", wordsOf(module, format, args)); }

const bool g_listening = [] {
    TIFFSetErrorHandler(onError);
    TIFFSetWarningHandler(onWarning);
    return true;
}();

} // namespace
