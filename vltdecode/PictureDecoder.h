#pragma once
// Decoding pictures from outside in the decoder program (vltdecode, in the
// program folder), apart from the program.
//
// The decoder is started when a picture is first decoded and then reused.
// It runs under an address-space limit (kDecoderAddressSpace) and a
// processor-time limit for each picture; the program waits for each
// picture at most the time set by SetPictureDecoderTimeLimit; a wait that
// lasts runs as a long task the user can stop (see DecoderWait.h). Pixels come
// back in a memory file that the program maps: one copy. The program maps it
// only when it is sealed against resizing and holds the picture exactly. A decoder that
// passes a limit or answers nothing in time is ended and named in a refusal
// ("the picture's decoder failed on big.png (it took longer than 300
// seconds)"); one that crashes is the file's fault to the user ("the picture
// cut.psd is damaged or in a form the picture decoder cannot read (it ended
// with a fault)"); the next picture starts a fresh one. The program's own memory is
// never touched by a decoder.
#include "vltdecode/PictureDecoding.h"

#include <QImage>
#include <QString>

#include <functional>

namespace pictures {

struct PictureHeader;

// The decoder's address space: what the largest picture the size limits
// admit needs on every road, and 38 MB of room for libraries that differ
// from machine to machine. That picture is a floating-point RGB TIFF of
// 8164 x 8164 (96 bits a pixel, 800 MB): when its light was mapped into 8
// bits a channel through a working copy of the same size, the decoder's
// address space peaked at 1882 MB (1712 MB refused it); its samples now go
// into a copy of 8 bits a channel, a third of that. A 16-bit RGBA PNG of
// 10000 x 10000 needs 1426 MB through Qt's reader, a 24-bit picture of that
// size 883 MB on every road.
inline constexpr qint64 kDecoderAddressSpace = 1'920'000'000;

// A file as it was looked at: which file it is (device and inode), its
// size, its modification time and its change time. Two looks that differ
// mean that another program changed or replaced it in between. The change
// time counts because the others can be put back: a same-size rewrite
// followed by `touch -r` (or `cp -p` over it) keeps size and modification
// time, but every write or time set moves the change time to the clock's
// now, and no call sets it back.
struct FileStamp {
    bool known = false;   // false: the file could not be looked at
    quint64 device = 0, inode = 0;
    qint64 size = 0;
    qint64 modified_s = 0, modifiedNs = 0;
    qint64 changed_s = 0, changedNs = 0;
    bool operator==(const FileStamp&) const = default;
};
FileStamp StampOf(const QString& path);

// Decodes the request in the decoder program into a Format_RGB32 image
// (Format_ARGB32 when the result keeps transparency). With a header, a
// picture of another size than the header's (larger than it for types that
// hold several pictures) is refused. A file is looked at again once the
// decoder has read it, and compared with `before` (the look taken before
// the program's own checks of the file; taken here when null): a file
// changed or replaced meanwhile is refused, "<path>: changed while it was
// read", whatever the decoder made of it. False with the reason in *error.
bool DecodePicture(const decoding::Request& request, const PictureHeader* header, QImage& image,
                   QString* error, const FileStamp* before = nullptr);

// For tests: called on the window's thread when the decoder has handed a
// picture of a file back, before the file is looked at again, with the
// file's path, so that a test can change the file at that moment as
// another program might. Empty: none.
void SetPictureDecodedHook(std::function<void(const QString& path)> hook);

// How a decode ended.
enum class DecodeEnd {
    None,            // no picture was handed to a decoder
    Decoded,
    Refused,         // the decoder found no picture it could give
    DecoderFailed,   // the decoder crashed, passed a limit or hung, and was ended
    NoDecoder,       // no decoder could be started (missing, not executable, ...)
    Stopped,         // the user's Stop ended the decoder
};

// Watches the decodes made on this thread while it lives, so that a caller
// can tell a Stop or a missing decoder from a picture that was refused
// (the open road says nothing after a Stop; unit icons name a missing
// decoder once; a cached tile is kept when the picture was not at fault).
// Watches nest: each sees every decode made while it lives.
class DecodeWatch {
public:
    DecodeWatch();
    ~DecodeWatch();
    DecodeWatch(const DecodeWatch&) = delete;
    DecodeWatch& operator=(const DecodeWatch&) = delete;
    // How the last decode ended; None when none was made.
    DecodeEnd end() const { return m_end; }
    // The reason the last decode gave (why no decoder could be started).
    const QString& reason() const { return m_reason; }
    // The picture was not at fault: the user stopped, or the decoder failed
    // or could not be started.
    bool decoderAtFault() const {
        return m_end == DecodeEnd::Stopped || m_end == DecodeEnd::DecoderFailed || m_end == DecodeEnd::NoDecoder;
    }
    static void note(DecodeEnd end, const QString& reason);
private:
    DecodeWatch* m_outer;
    DecodeEnd m_end = DecodeEnd::None;
    QString m_reason;
};

// The decoder program used; "" for vltdecode in the program folder. Tests
// put a decoder of their own here.
void SetPictureDecoderProgram(const QString& path);
// Seconds the program waits for one picture (default 300); tests shorten it.
void SetPictureDecoderTimeLimit(int seconds);
// Seconds a decoder may answer nothing while it uses no processor time
// before it is taken for hung and ended (default 30); tests shorten it.
void SetPictureDecoderIdleLimit(double seconds);
// Benchmarks compare decoding apart with decoding in the program itself:
// true decodes here, without the decoder's limits. Never set in the program.
void DecodePicturesInThisProcess(bool here);

// Where the decoder's standard error goes: its libraries' warnings, at most
// 1 MB of them, in a log of this run's own
// (~/.cache/Velatra/vltdecode-<process id>.log), begun afresh by each run and
// locked while it lasts; the logs of runs that have ended are removed when a
// run begins its own.
QString PictureDecoderLogPath();

// For tests: the cap in bytes of the decoder's log (default 1 MB), for the
// decoders started from now on; 0 puts the default back.
void SetPictureDecoderLogCap(qint64 bytes);

// The decoder program's process id, 0 when none runs (for tests).
qint64 PictureDecoderProcessId();

} // namespace pictures
