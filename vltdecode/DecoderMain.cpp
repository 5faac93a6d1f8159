// vltdecode: the program's picture decoder. Started by the program (see
// PictureDecoder.h) with its socket as descriptor 3 and an address-space
// limit; it answers one request after another until the socket closes. Every
// picture gets a fresh memory file for its pixels, and the processor time
// each one may take is set anew before it is decoded.
#include "vltdecode/DecoderLog.h"
#include "vltdecode/PictureDecoding.h"

#include <QCoreApplication>
#include <QThreadPool>

#include <malloc.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <new>

using namespace pictures::decoding;

namespace {

// Heap memory handed out is filled with this byte, and freed memory too:
// uninitialised memory never holds an earlier picture of this process.
constexpr int kHeapFill = 0x5A;

bool readAll(int fd, void* data, std::size_t size) {
    auto* at = static_cast<char*>(data);
    while (size > 0) {
        const ssize_t n = ::read(fd, at, size);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        at += n;
        size -= std::size_t(n);
    }
    return true;
}

bool writeAll(int fd, const void* data, std::size_t size) {
    const auto* at = static_cast<const char*>(data);
    while (size > 0) {
        const ssize_t n = ::send(fd, at, size, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        at += n;
        size -= std::size_t(n);
    }
    return true;
}

// The head, with the pixels' memory file passed along when there is one.
bool sendReply(int socket, const ReplyHead& head, const QByteArray& error, int memoryFile) {
    const ssize_t sent = SendReplyHead(socket, head, memoryFile);
    if (sent != ssize_t(sizeof head)) {
        if (sent <= 0) return false;
        if (!writeAll(socket, reinterpret_cast<const char*>(&head) + sent, sizeof head - std::size_t(sent))) return false;
    }
    return writeAll(socket, error.constData(), std::size_t(error.size()));
}

// Decoders keep buffers on the stack too (one reads a whole small picture
// file into one): the stack below the decoding frames is cleared before
// each picture, so that a short file shows nothing of an earlier one.
[[gnu::noinline]] void clearStack() {
    unsigned char area[1 << 20];
    explicit_bzero(area, sizeof area);
}

// This picture's share of processor time: what was used so far plus its own.
void limitProcessorTime() {
    rusage used{};
    getrusage(RUSAGE_SELF, &used);
    const rlim_t seconds = rlim_t(used.ru_utime.tv_sec + used.ru_stime.tv_sec) + 1 + kDecoderCpuSeconds;
    rlimit limit{};
    getrlimit(RLIMIT_CPU, &limit);
    limit.rlim_cur = limit.rlim_max == RLIM_INFINITY ? seconds : std::min(seconds, limit.rlim_max);
    setrlimit(RLIMIT_CPU, &limit);
}

// The pixels' memory: a fresh memory file, mapped here and passed to the
// program, which maps it in turn (no copy on the way back). It is sealed
// against resizing before it is passed (SealPixelFile).
struct PixelFile {
    int fd = -1;
    void* mapped = nullptr;
    std::size_t size = 0;
    ~PixelFile() {
        if (mapped) munmap(mapped, size);
        if (fd >= 0) close(fd);
    }
    QRgb* make(int width, int height) {
        if (width <= 0 || height <= 0) return nullptr;
        size = std::size_t(width) * std::size_t(height) * 4;
        fd = memfd_create("picture", MFD_CLOEXEC | MFD_ALLOW_SEALING);
        if (fd < 0 || ftruncate(fd, off_t(size)) != 0) return nullptr;
        void* at = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
        if (at == MAP_FAILED) return nullptr;
        mapped = at;
        return static_cast<QRgb*>(at);
    }
};

bool serve(int socket, const RequestHead& head) {
    Request q;
    q.road = Road(head.road);
    q.libraryFormat = head.libraryFormat;
    q.paletteColours = head.paletteColours;
    q.background = head.background;
    q.width = head.width;
    q.height = head.height;
    QByteArray name(qsizetype(head.nameBytes), Qt::Uninitialized);
    q.payload = QByteArray(qsizetype(head.payloadBytes), Qt::Uninitialized);
    if (!readAll(socket, name.data(), std::size_t(name.size())) ||
        !readAll(socket, q.payload.data(), std::size_t(q.payload.size())))
        return false;
    q.name = QString::fromUtf8(name);
    limitProcessorTime();
    clearStack();
    BeginLoggedPicture(q.name);
    struct EndLogged {
        ~EndLogged() { EndLoggedPicture(); }
    } endLogged;
    PixelFile pixels;
    Result result;
    try {
        result = Decode(q, [&pixels](int width, int height) { return pixels.make(width, height); });
    } catch (const std::bad_alloc&) {
        result = Result{};
        result.error = QStringLiteral("%1: not enough memory to decode it").arg(q.name);
    }
    if (pixels.mapped) {
        munmap(pixels.mapped, pixels.size);
        pixels.mapped = nullptr;
    }
    if (result.ok && !SealPixelFile(pixels.fd)) {
        result = Result{};
        result.error = QStringLiteral("%1: the memory file of its pixels cannot be sealed: %2").arg(q.name, QString::fromLocal8Bit(std::strerror(errno)));
    }
    ReplyHead reply;
    reply.ok = result.ok ? 1 : 0;
    reply.width = result.width;
    reply.height = result.height;
    reply.alpha = result.alpha ? 1 : 0;
    const QByteArray error = result.error.toUtf8();
    reply.errorBytes = std::uint32_t(error.size());
    return sendReply(socket, reply, error, result.ok ? pixels.fd : -1);
}

// Qt's own warnings (and libpng's, which Qt passes on) go to the log too,
// bounded like every other.
void logQtMessage(QtMsgType, const QMessageLogContext&, const QString& text) {
    LogDecoderLine(QStringLiteral("Qt: ") + text);
}

} // namespace

int main(int argc, char** argv) {
    mallopt(M_PERTURB, kHeapFill);
    // The program gives the log's cap in bytes: --log-bytes=<n>.
    const QByteArray capOption = QByteArrayLiteral("--log-bytes=");
    for (int k = 1; k < argc; ++k)
        if (QByteArray(argv[k]).startsWith(capOption)) SetDecoderLogCap(QByteArray(argv[k]).mid(capOption.size()).toLongLong());
    qInstallMessageHandler(logQtMessage);
    // The platform's image readers are plugins, found through the application.
    QCoreApplication app(argc, argv);
    // Qt converts and paints a large picture on a thread for each core, and
    // each thread's stack and heap arena (about 72 MB of address space) comes
    // out of the decoder's limit: a 16-bit RGBA picture of the largest size
    // needed 1426 MB on one core and 1686 MB on eight. One thread beside this
    // one keeps what a picture needs the same on every machine.
    QThreadPool::globalInstance()->setMaxThreadCount(1);
    for (;;) {
        RequestHead head;
        if (!readAll(kDecoderSocket, &head, sizeof head)) return 0;   // the program closed the socket
        if (head.magic != kRequestMagic || head.nameBytes > (1u << 20)) return 2;
        if (!serve(kDecoderSocket, head)) return 0;
    }
}
