// The decoder program's ear for libjpeg's warnings.
//
// Both decoders here (the image library and Qt's JPEG reader) use libjpeg,
// which fills whatever its coded data does not reach with grey and only
// warns: "Corrupt JPEG data: premature end of data segment" when a marker
// comes where coded data should, "Premature end of JPEG file" when the data
// ends. Neither decoder passes the warning on (one prints the first warning
// of a picture, the other hands it to a message callback among others), so
// a JPEG cut in half, its end marker put back, opened at full size with its
// lower half grey. Every libjpeg decoder gets its error handler from
// jpeg_std_error(), and a function this program defines is found before the
// library's: the one below hands out libjpeg's own handler with its
// message routine wrapped. The wrapper reports the two warnings
// (NoteJpegDataEnded) and, for the picture asked for, ends the decoding as
// an error would, so a small file that asks for a large picture costs no
// more than its data.
#include "vltdecode/PictureDecoding.h"

#include <cstddef>
#include <cstdio>
#include <dlfcn.h>

extern "C" {
#include <jpeglib.h>
// After jpeglib.h: the message codes.
#include <jerror.h>
}

namespace {

using StdError = jpeg_error_mgr* (*)(jpeg_error_mgr*);
using EmitMessage = void (*)(j_common_ptr, int);

EmitMessage g_libraryEmit = nullptr;

void emitMessage(j_common_ptr info, int level) {
    const int code = info->err->msg_code;
    if (level < 0 && info->is_decompressor && (code == JWRN_HIT_MARKER || code == JWRN_JPEG_EOF)) {
        const auto* picture = reinterpret_cast<j_decompress_ptr>(info);
        // Ended as an error ends it: the decoder's own error routine leaves
        // libjpeg. One that comes back lets the decoding go on, and the
        // picture is refused when it is done.
        if (pictures::decoding::NoteJpegDataEnded(picture->image_width, picture->image_height)) (*info->err->error_exit)(info);
    }
    if (g_libraryEmit) g_libraryEmit(info, level);
}

} // namespace

extern "C" jpeg_error_mgr* jpeg_std_error(jpeg_error_mgr* handler) {
    static const auto library = reinterpret_cast<StdError>(dlsym(RTLD_NEXT, "jpeg_std_error"));
    jpeg_error_mgr* made = library(handler);
    g_libraryEmit = made->emit_message;
    made->emit_message = emitMessage;
    return made;
}
