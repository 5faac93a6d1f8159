#pragma once
// What every call into the image library (FreeImage) needs around it: its
// bitmaps freed on every path, and the reason it gives when a call fails.
// Used by the program's reading and writing of pictures (ImageLibrary.cpp)
// and by the decoder program (PictureDecoding.cpp), which is linked from a
// few sources of its own: this file depends on the library and QString only.
#include <FreeImage.h>
#include <QString>

#include <memory>

namespace pictures {

struct DibDeleter {
    void operator()(FIBITMAP* dib) const {
        if (dib) FreeImage_Unload(dib);
    }
};
// A bitmap of the image library, unloaded with its owner.
using Dib = std::unique_ptr<FIBITMAP, DibDeleter>;

// The library tells why a load or save failed through a callback, not its
// return value. Called before each call: from then on the library's last
// message is kept (one store and one callback for the whole process, so that
// no caller's message lands in another's store).
void ListenToImageLibrary();

// `text`, with the library's message since the last ListenToImageLibrary in
// parentheses when it gave one.
QString WithImageLibraryReason(const QString& text);

} // namespace pictures
