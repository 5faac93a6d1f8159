#pragma once
// Decoding a picture from outside into pixels, with the image library
// (FreeImage) or the platform's picture loader (Qt's image readers), and the
// messages the program and its decoder program (vltdecode) exchange.
//
// Decoders are third-party code fed with bytes from anywhere: a damaged PSD
// crashed the image library, small headers had it allocate gigabytes, a
// short file gave pixels out of memory it never filled. So this code runs in
// the decoder program, apart from the program's memory and under its limits
// (see PictureDecoder.h); the program only reads headers and receives pixels.
// The decoder program is built from this file, ImageLibraryCalls and its own
// main only.
#include <QByteArray>
#include <QRgb>
#include <QString>

#include <fcntl.h>
#include <sys/socket.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <functional>

namespace pictures::decoding {

// How a picture is decoded.
enum class Road : std::uint32_t {
    Library = 1,       // a file, by the image library (its format number in the request)
    Loader = 2,        // a file, by the platform's loader, over the background colour
    LoaderBytes = 3,   // bytes (a clipboard's), by the platform's loader
    Icon = 4,          // a file, by the platform's loader, transparency kept
    Bmp = 5,           // a BMP file, by our own reader (BmpReader.h); BMP bytes on any road go there too
};

struct Request {
    Road road = Road::Library;
    std::int32_t libraryFormat = -1;   // the image library's format number (Library)
    std::int64_t paletteColours = 0;   // colours the palette defines; later entries show black
    QRgb background = 0;               // under transparent parts (Loader)
    // The picture's size as its header gives it (0: not known); for types
    // that hold several pictures, the largest.
    std::int32_t width = 0, height = 0;
    QString name;                      // the file or the bytes' name, for messages
    QByteArray payload;                // the file's path (encoded) or the bytes
};

// Memory for the decoded picture: width x height pixels of 32 bits (QRgb),
// rows top-down without padding; nullptr when there is none.
using PixelSink = std::function<QRgb*(int width, int height)>;

struct Result {
    bool ok = false;
    int width = 0, height = 0;
    bool alpha = false;   // the pixels' alpha is their transparency (else 255)
    QString error;        // why not, naming the file
};

// Decodes in this process. Rows written are all the sink gave.
Result Decode(const Request& request, const PixelSink& sink);

// A JPEG decoder's word that its coded data ran out before its picture was
// filled (libjpeg only warns, and fills the rest with grey). The decoder
// program hears it (JpegDataEnd.cpp) and reports it here with the size of
// the picture being decoded; a picture smaller than the one asked for is a
// thumbnail decoded with it, which does not count. True when it counts: the
// picture asked for is then refused as cut short, and the decoding may end
// at once. Decoding in the program itself (benchmarks, fuzzing) hears
// nothing.
bool NoteJpegDataEnded(std::int64_t width, std::int64_t height);

// An error an image library reported while it decoded the picture (libtiff's
// "ZIPDecode: Decoding error at scanline 0"), in its own words: the picture
// is refused with them, whatever the library gave. The decoder program
// hears libtiff (TiffMessages.cpp); decoding in the program itself hears
// nothing.
void NoteLibraryError(const QString& words);

// --- Messages between the program and the decoder program -------------------
// The program sends a request, the decoder answers with a reply; pixels come
// in a memory file (memfd) passed along with the reply.
inline constexpr std::uint32_t kRequestMagic = 0x56445251;   // "QRDV"
inline constexpr std::uint32_t kReplyMagic = 0x56445250;
// The decoder's descriptor for its socket to the program.
inline constexpr int kDecoderSocket = 3;
// Processor time one picture may take, in seconds.
inline constexpr int kDecoderCpuSeconds = 120;

struct RequestHead {
    std::uint32_t magic = kRequestMagic;
    std::uint32_t road = 0;
    std::int32_t libraryFormat = -1;
    std::uint32_t background = 0;
    std::int64_t paletteColours = 0;
    std::uint32_t nameBytes = 0;
    std::uint32_t reserved = 0;
    std::uint64_t payloadBytes = 0;
    std::int32_t width = 0, height = 0;
};

struct ReplyHead {
    std::uint32_t magic = kReplyMagic;
    std::uint32_t ok = 0;
    std::int32_t width = 0, height = 0;
    std::uint32_t alpha = 0;
    std::uint32_t errorBytes = 0;   // the error text (UTF-8) follows
};

// The pixels' memory file is sealed against shrinking and growing before it
// is handed over, and the program maps it only when it is: a decoder gone
// wrong could otherwise cut it under the program's map, and the program's
// next touch of a page past the new end would be SIGBUS in the program.
inline constexpr int kPixelFileSeals = F_SEAL_SHRINK | F_SEAL_GROW;

inline bool SealPixelFile(int memoryFile) { return ::fcntl(memoryFile, F_ADD_SEALS, kPixelFileSeals) == 0; }

inline bool PixelFileSealed(int memoryFile) {
    const int seals = ::fcntl(memoryFile, F_GET_SEALS);
    return seals >= 0 && (seals & kPixelFileSeals) == kPixelFileSeals;
}

// Sends the reply's head, with the pixels' memory file attached when there
// is one (-1: none), retrying an interrupted send. Returns what sendmsg
// returns: the bytes of the head sent, or -1.
inline ssize_t SendReplyHead(int socket, const ReplyHead& head, int memoryFile) {
    iovec part{const_cast<ReplyHead*>(&head), sizeof head};
    msghdr message{};
    message.msg_iov = &part;
    message.msg_iovlen = 1;
    alignas(cmsghdr) char control[CMSG_SPACE(sizeof(int))] = {};
    if (memoryFile >= 0) {
        message.msg_control = control;
        message.msg_controllen = sizeof control;
        cmsghdr* c = CMSG_FIRSTHDR(&message);
        c->cmsg_level = SOL_SOCKET;
        c->cmsg_type = SCM_RIGHTS;
        c->cmsg_len = CMSG_LEN(sizeof(int));
        std::memcpy(CMSG_DATA(c), &memoryFile, sizeof(int));
    }
    ssize_t sent;
    do sent = ::sendmsg(socket, &message, MSG_NOSIGNAL);
    while (sent < 0 && errno == EINTR);
    return sent;
}

} // namespace pictures::decoding
