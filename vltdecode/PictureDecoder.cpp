#include "vltdecode/PictureDecoder.h"

#include "core/ArgText.h"

#include "core/TaskControl.h"
#include "vltdecode/DecoderWait.h"
#include "vltdecode/PictureHeader.h"
#include "platform/ProgramFolder.h"

#include <QCoreApplication>
#include <QDir>
#include <QStandardPaths>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QThread>

#include <csignal>
#include <optional>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <poll.h>
#include <spawn.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstring>

extern char** environ;

namespace pictures {

using namespace decoding;

namespace {

constexpr int kDefaultTimeLimit_s = 300;
// A decoder at work uses processor time; one that answers nothing and uses
// none this long hangs (stopped, or waiting on something that never comes).
constexpr double kDefaultIdleLimit_s = 30;
constexpr qint64 kMegabyte = 1'000'000;
// How long an ended decoder is waited for after SIGKILL.
constexpr int kReapWait_ms = 5000;

struct Decoder {
    QMutex lock;
    pid_t pid = 0;
    int socket = -1;
    QString program;   // "" for the program folder's
    int timeLimit_s = kDefaultTimeLimit_s;
    double idleLimit_s = kDefaultIdleLimit_s;
    bool here = false;
    // The thread decoding now: the window system runs inside a decode, and
    // what it runs must not ask for a second one on the same thread.
    std::atomic<QThread*> decoding{nullptr};
    // The process id, also for a look from inside a decode (tests).
    std::atomic<qint64> shownPid{0};
};

Decoder& decoder() {
    static Decoder d;
    return d;
}

QString decoderProgram(const Decoder& d) {
    if (!d.program.isEmpty()) return d.program;
    const QString name = QStringLiteral("vltdecode");
    const QString inProgramFolder = platform::ProgramFile(name);
    if (QFileInfo(inProgramFolder).isExecutable()) return inProgramFolder;
    // A program whose folder was pointed elsewhere (tests) still has its own.
    const QString beside = QCoreApplication::applicationDirPath() + QLatin1Char('/') + name;
    if (QFileInfo(beside).isExecutable()) return beside;
    return inProgramFolder;
}

QString faultText() { return QStringLiteral("it ended with a fault"); }

// Why a decoder process ended, for the refusal; waits for it (bounded).
QString reapDecoder(Decoder& d, bool kill) {
    if (d.socket >= 0) ::close(d.socket);
    d.socket = -1;
    if (d.pid <= 0) {
        d.shownPid = 0;
        return QStringLiteral("it ended");
    }
    if (kill) ::kill(d.pid, SIGKILL);
    int status = 0;
    pid_t done = 0;
    QElapsedTimer waited;
    waited.start();
    for (;;) {
        done = ::waitpid(d.pid, &status, kill ? 0 : WNOHANG);
        if (done == d.pid || (done < 0 && errno != EINTR)) break;
        if (waited.elapsed() > kReapWait_ms) {
            // A decoder that closed its socket and still runs is ended.
            ::kill(d.pid, SIGKILL);
            kill = true;
        } else if (!kill) {
            ::usleep(2000);
        }
    }
    d.pid = 0;
    d.shownPid = 0;
    if (done <= 0) return QStringLiteral("it ended");
    if (WIFEXITED(status)) return QStringLiteral("it ended with exit code %1").arg(WEXITSTATUS(status));
    if (!WIFSIGNALED(status)) return QStringLiteral("it ended");
    switch (WTERMSIG(status)) {
    case SIGXCPU: return QStringLiteral("it used more than %1 seconds of processor time").arg(kDecoderCpuSeconds);
    case SIGKILL: return QStringLiteral("it was ended");
    case SIGSEGV:
    case SIGBUS:
    case SIGILL:
    case SIGFPE:
    case SIGABRT:
    case SIGSYS:
    case SIGTRAP: return faultText();
    default: return QStringLiteral("it ended with signal %1").arg(WTERMSIG(status));
    }
}

// The decoder's standard error: its libraries' warnings and notes, kept
// for whoever looks into a picture, not printed where the program was
// started. Each run of the program has a log of its own (two programs
// sharing one truncated each other's), named by its process id and locked
// for as long as the run lasts; a log whose lock nobody holds belongs to a
// run that has ended, and is removed by the next run. The folder and the
// logs are taken only as what they are: a link, or a folder or file of
// another user, is left alone and the decoder's words are lost rather
// than written through it. The decoder bounds what it writes
// (see DecoderLog.h).
constexpr long long kDecoderLogBytes = 1'000'000;
std::atomic<long long> g_decoderLogCap{kDecoderLogBytes};
const char kDecoderLogPrefix[] = "vltdecode-";
const char kDecoderLogSuffix[] = ".log";

QString decoderLogName(qint64 pid) {
    return QLatin1String(kDecoderLogPrefix) + QString::number(pid) + QLatin1String(kDecoderLogSuffix);
}

bool isDecoderLogName(const char* name) {
    const QByteArray n(name);
    if (!n.startsWith(kDecoderLogPrefix) || !n.endsWith(kDecoderLogSuffix)) return false;
    const QByteArray digits = n.mid(qsizetype(sizeof kDecoderLogPrefix - 1)).chopped(qsizetype(sizeof kDecoderLogSuffix - 1));
    if (digits.isEmpty()) return false;
    for (const char c : digits)
        if (c < '0' || c > '9') return false;
    return true;
}

// The folder of the logs, opened without following a link; -1 when it is
// not a folder of this user's.
int openLogFolder() {
    const QString cache = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation);
    if (cache.isEmpty()) return -1;
    QDir().mkpath(cache);
    const int base = ::open(QFile::encodeName(cache).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (base < 0) return -1;
    ::mkdirat(base, "Velatra", 0700);
    const int folder = ::openat(base, "Velatra", O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    ::close(base);
    struct stat info {};
    if (folder >= 0 && (::fstat(folder, &info) != 0 || info.st_uid != ::getuid())) {
        ::close(folder);
        return -1;
    }
    return folder;
}

// A log file in the folder, opened without following a link and without
// waiting; -1 unless it is a plain file of this user's.
int openLogFile(int folder, const char* name, int flags) {
    const int fd = ::openat(folder, name, flags | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0600);
    if (fd < 0) return -1;
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || info.st_uid != ::getuid()) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// Removes the logs of runs that have ended: those whose lock is free.
void removeEndedLogs(int folder, const QString& own) {
    const int listed = ::dup(folder);
    if (listed < 0) return;
    DIR* entries = ::fdopendir(listed);
    if (!entries) {
        ::close(listed);
        return;
    }
    while (const dirent* entry = ::readdir(entries)) {
        if (!isDecoderLogName(entry->d_name) || QLatin1String(entry->d_name) == own) continue;
        const int fd = openLogFile(folder, entry->d_name, O_RDONLY);
        if (fd < 0) continue;
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0) ::unlinkat(folder, entry->d_name, 0);
        ::close(fd);
    }
    ::closedir(entries);
}

struct DecoderLog {
    bool opened = false;
    int fd = -1;   // held, locked, for the whole run
};

// This run's log, begun afresh, opened once; -1 when there is none.
int decoderLog() {
    static DecoderLog log;
    if (log.opened) return log.fd;
    log.opened = true;
    const int folder = openLogFolder();
    if (folder < 0) return -1;
    const QString own = decoderLogName(::getpid());
    removeEndedLogs(folder, own);
    const QByteArray name = QFile::encodeName(own);
    // A run that ended long ago under the same process id may have left its
    // log, and a run removing it may hold it for a moment: the file taken
    // is the one the name still leads to, locked.
    for (int attempt = 0; attempt < 5 && log.fd < 0; ++attempt) {
        const int fd = openLogFile(folder, name.constData(), O_WRONLY | O_CREAT | O_APPEND);
        if (fd < 0) break;
        struct stat held {}, named {};
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0 && ::fstat(fd, &held) == 0 &&
            ::fstatat(folder, name.constData(), &named, AT_SYMLINK_NOFOLLOW) == 0 && held.st_dev == named.st_dev &&
            held.st_ino == named.st_ino && ::ftruncate(fd, 0) == 0) {
            log.fd = fd;
            break;
        }
        ::close(fd);
        ::usleep(10000);
    }
    ::close(folder);
    return log.fd;
}

QString startDecoder(Decoder& d) {
    const QString program = decoderProgram(d);
    const QFileInfo info(program);
    if (!info.exists()) return QStringLiteral("the picture's decoder %1 is missing").arg(program);
    if (info.isDir()) return QStringLiteral("the picture's decoder %1 is a folder, not a program").arg(program);
    if (!info.isExecutable()) return QStringLiteral("the picture's decoder %1 is not executable").arg(program);
    int ends[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0)
        return QStringLiteral("no socket for the picture's decoder: %1").arg(QString::fromLocal8Bit(std::strerror(errno)));
    // The decoder's end becomes its descriptor 3; one that is 3 already
    // would keep its close-on-exec flag there.
    if (ends[1] == kDecoderSocket) {
        const int moved = ::fcntl(ends[1], F_DUPFD_CLOEXEC, kDecoderSocket + 1);
        ::close(ends[1]);
        ends[1] = moved;
    }
    const QByteArray path = QFile::encodeName(program);
    QByteArray cap = "--log-bytes=" + QByteArray::number(g_decoderLogCap.load());
    char* argv[] = {const_cast<char*>(path.constData()), cap.data(), nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Without a log its words are lost rather than printed. Set first: the
    // log may have been given the number the socket takes next. The
    // program keeps its own descriptor of the log (and the lock) open.
    const int log = decoderLog();
    if (log >= 0) posix_spawn_file_actions_adddup2(&actions, log, STDERR_FILENO);
    else posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, ends[1], kDecoderSocket);
    // Nothing else of the program is open in the decoder.
    posix_spawn_file_actions_addclosefrom_np(&actions, kDecoderSocket + 1);
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, path.constData(), &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(ends[1]);
    if (spawned != 0) {
        ::close(ends[0]);
        return QStringLiteral("the picture's decoder %1 cannot be started: %2")
            .arg(program, QString::fromLocal8Bit(std::strerror(spawned)));
    }
    // The limits hold before the decoder reads its first request: it waits
    // for one, and none is sent before they are set. No core files.
    const rlimit space{rlim_t(kDecoderAddressSpace), rlim_t(kDecoderAddressSpace)};
    const rlimit noCore{0, 0};
    d.pid = pid;
    d.shownPid = pid;
    d.socket = ends[0];
    if (::prlimit(pid, RLIMIT_AS, &space, nullptr) != 0 || ::prlimit(pid, RLIMIT_CORE, &noCore, nullptr) != 0) {
        const QString why = QString::fromLocal8Bit(std::strerror(errno));
        reapDecoder(d, true);
        return QStringLiteral("the picture's decoder cannot be limited: %1").arg(why);
    }
    return {};
}

// Sends the whole of `data`; "" when sent, else "the socket closed".
QString sendAll(Decoder& d, const char* data, std::size_t size, DecoderWait& wait) {
    while (size > 0) {
        if (QString late = wait.until(d.socket, POLLOUT); !late.isEmpty()) return late;
        const ssize_t n = ::send(d.socket, data, size, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
        if (n <= 0) return QStringLiteral("closed");
        data += n;
        size -= std::size_t(n);
    }
    return {};
}

QString receiveAll(Decoder& d, char* data, std::size_t size, DecoderWait& wait, int* memoryFile) {
    while (size > 0) {
        if (QString late = wait.until(d.socket, POLLIN); !late.isEmpty()) return late;
        iovec part{data, size};
        msghdr message{};
        message.msg_iov = &part;
        message.msg_iovlen = 1;
        alignas(cmsghdr) char control[CMSG_SPACE(sizeof(int))] = {};
        if (memoryFile) {
            message.msg_control = control;
            message.msg_controllen = sizeof control;
        }
        const ssize_t n = ::recvmsg(d.socket, &message, MSG_DONTWAIT | MSG_CMSG_CLOEXEC);
        if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
        if (n <= 0) return QStringLiteral("closed");
        if (memoryFile) {
            for (cmsghdr* c = CMSG_FIRSTHDR(&message); c; c = CMSG_NXTHDR(&message, c)) {
                if (c->cmsg_level == SOL_SOCKET && c->cmsg_type == SCM_RIGHTS && c->cmsg_len >= CMSG_LEN(sizeof(int))) {
                    int fd = -1;
                    std::memcpy(&fd, CMSG_DATA(c), sizeof fd);
                    if (*memoryFile >= 0) ::close(*memoryFile);
                    *memoryFile = fd;
                }
            }
        }
        data += n;
        size -= std::size_t(n);
    }
    return {};
}

void unmapPixels(void* info) {
    const auto* mapping = static_cast<std::pair<void*, std::size_t>*>(info);
    ::munmap(mapping->first, mapping->second);
    delete mapping;
}

// Why the reply's memory file may not be mapped: "" when it is sealed against
// resizing and holds the picture's pixels exactly. Mapped unsealed, a
// decoder could cut it under the program, whose next touch past the cut
// would be SIGBUS in the program.
QString pixelFileRefusal(int fd, int width, int height) {
    if (!PixelFileSealed(fd)) return QStringLiteral("it handed the pixels over in a memory file not sealed against resizing");
    const std::size_t size = std::size_t(width) * std::size_t(height) * 4;
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || std::size_t(info.st_size) != size)
        return QStringLiteral("it handed over %1 bytes of pixels for a picture of %2 x %3").arg(ArgText(qint64(info.st_size)), ArgText(width), ArgText(height));
    return {};
}

// The pixels of the reply's memory file as an image that owns the mapping.
QImage mapPixels(int fd, int width, int height, bool alpha) {
    const std::size_t size = std::size_t(width) * std::size_t(height) * 4;
    void* at = ::mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    if (at == MAP_FAILED) return {};
    auto* mapping = new std::pair<void*, std::size_t>(at, size);
    QImage image(static_cast<uchar*>(at), width, height, 4 * qsizetype(width),
                 alpha ? QImage::Format_ARGB32 : QImage::Format_RGB32, unmapPixels, mapping);
    if (image.isNull()) unmapPixels(mapping);
    return image;
}

// What the status line names while a picture decodes: a file by its name.
QString shownName(const Request& q) {
    if (q.road == Road::LoaderBytes) return q.name;
    const QString name = QFileInfo(q.name).fileName();
    return name.isEmpty() ? q.name : name;
}

// One request to the running decoder; "" with the image, or why it failed:
// `end` tells whether the picture was refused, the decoder itself failed
// (and was ended) or the user stopped it (and it was ended).
QString askDecoder(Decoder& d, const Request& q, QImage& image, DecodeEnd& end, DecoderWait& wait) {
    end = DecodeEnd::Refused;
    bool broken = false;
    struct EndOnReturn {
        bool& broken;
        DecodeEnd& end;
        ~EndOnReturn() {
            if (broken && end != DecodeEnd::Stopped) end = DecodeEnd::DecoderFailed;
        }
    } ending{broken, end};
    const QByteArray name = q.name.toUtf8();
    RequestHead head;
    head.road = std::uint32_t(q.road);
    head.libraryFormat = q.libraryFormat;
    head.background = q.background;
    head.paletteColours = q.paletteColours;
    head.width = q.width;
    head.height = q.height;
    head.nameBytes = std::uint32_t(name.size());
    head.payloadBytes = std::uint64_t(q.payload.size());
    auto fail = [&](const QString& why) {
        if (wait.stopped()) {
            // Ended at once; the next picture starts a fresh decoder.
            end = DecodeEnd::Stopped;
            reapDecoder(d, true);
            return why;
        }
        broken = true;
        if (why.startsWith(QLatin1String("it took")) || why.startsWith(QLatin1String("it answered nothing"))) {
            reapDecoder(d, true);
            return why;
        }
        // The socket closed: the decoder ended; its end says why.
        return reapDecoder(d, why != QLatin1String("closed"));
    };
    if (QString why = sendAll(d, reinterpret_cast<const char*>(&head), sizeof head, wait); !why.isEmpty()) return fail(why);
    if (QString why = sendAll(d, name.constData(), std::size_t(name.size()), wait); !why.isEmpty()) return fail(why);
    if (QString why = sendAll(d, q.payload.constData(), std::size_t(q.payload.size()), wait); !why.isEmpty()) return fail(why);
    ReplyHead reply;
    int memoryFile = -1;
    QString why = receiveAll(d, reinterpret_cast<char*>(&reply), sizeof reply, wait, &memoryFile);
    QByteArray error;
    if (why.isEmpty() && (reply.magic != kReplyMagic || reply.errorBytes > (1u << 20))) why = QStringLiteral("it answered nonsense");
    if (why.isEmpty()) {
        error.resize(qsizetype(reply.errorBytes));
        why = receiveAll(d, error.data(), std::size_t(error.size()), wait, nullptr);
    }
    if (!why.isEmpty()) {
        if (memoryFile >= 0) ::close(memoryFile);
        if (why == QLatin1String("it answered nonsense")) {
            broken = true;
            reapDecoder(d, true);
            return why;
        }
        return fail(why);
    }
    if (!reply.ok) {
        if (memoryFile >= 0) ::close(memoryFile);
        const QString text = QString::fromUtf8(error);
        return text.isEmpty() ? QStringLiteral("%1: the picture cannot be decoded").arg(q.name) : text;
    }
    if (memoryFile < 0 || reply.width <= 0 || reply.height <= 0 ||
        qint64(reply.width) * reply.height > kMaxPictureBytes / 4) {
        if (memoryFile >= 0) ::close(memoryFile);
        broken = true;
        reapDecoder(d, true);
        return QStringLiteral("it gave no pixels");
    }
    if (QString why = pixelFileRefusal(memoryFile, reply.width, reply.height); !why.isEmpty()) {
        ::close(memoryFile);
        broken = true;
        reapDecoder(d, true);
        return why;
    }
    image = mapPixels(memoryFile, reply.width, reply.height, reply.alpha != 0);
    ::close(memoryFile);
    if (image.isNull()) return QStringLiteral("%1: not enough memory for a picture of %2 x %3 pixels").arg(ArgText(q.name), ArgText(reply.width), ArgText(reply.height));
    end = DecodeEnd::Decoded;
    return {};
}

// Types whose header gives the largest of several pictures in the file. A
// GIF's gives its first picture, the one every road decodes alone (see
// GifFirstPictureAlone): it comes back at that size exactly.
bool holdsSeveralPictures(const QString& type) {
    return type == QLatin1String("ICO") || type == QLatin1String("MNG") || type == QLatin1String("JNG");
}

QString sizeDisagreement(const PictureHeader& header, const QSize& decoded) {
    const bool several = holdsSeveralPictures(header.type);
    const bool agrees = several ? decoded.width() <= header.width && decoded.height() <= header.height
                                : decoded.width() == header.width && decoded.height() == header.height;
    if (agrees) return {};
    return QStringLiteral("it gave %1 x %2 pixels where the %3 header gives %4 x %5")
        .arg(ArgText(decoded.width()), ArgText(decoded.height()), ArgText(header.type), ArgText(header.width), ArgText(header.height));
}

QString decoderFailed(const QString& name, const QString& why) {
    // A fault is the decoder's answer to bytes it could not take: to the
    // user that is a file damaged, or of a kind it does not know.
    if (why == faultText())
        return QStringLiteral("the picture %1 is damaged or in a form the picture decoder cannot read (%2)").arg(name, why);
    return QStringLiteral("the picture's decoder failed on %1 (%2)").arg(name, why);
}

} // namespace

FileStamp StampOf(const QString& path) {
    FileStamp stamp;
    struct stat info {};
    if (::stat(QFile::encodeName(path).constData(), &info) != 0) return stamp;
    stamp.known = true;
    stamp.device = quint64(info.st_dev);
    stamp.inode = quint64(info.st_ino);
    stamp.size = qint64(info.st_size);
    stamp.modified_s = qint64(info.st_mtim.tv_sec);
    stamp.modifiedNs = qint64(info.st_mtim.tv_nsec);
    stamp.changed_s = qint64(info.st_ctim.tv_sec);
    stamp.changedNs = qint64(info.st_ctim.tv_nsec);
    return stamp;
}

namespace {

std::function<void(const QString&)>& decodedHook() {
    static std::function<void(const QString&)> hook;
    return hook;
}

bool fromFile(Road road) { return road != Road::LoaderBytes; }

} // namespace

void SetPictureDecodedHook(std::function<void(const QString& path)> hook) { decodedHook() = std::move(hook); }

bool DecodePicture(const Request& asked, const PictureHeader* header, QImage& image, QString* error,
                   const FileStamp* before) {
    // The size the header gave, for the decoder to know the picture asked
    // for from a thumbnail decoded with it.
    Request request = asked;
    if (header && request.width == 0 && request.height == 0 && header->width > 0 && header->height > 0 &&
        header->width <= INT32_MAX && header->height <= INT32_MAX) {
        request.width = std::int32_t(header->width);
        request.height = std::int32_t(header->height);
    }
    Decoder& d = decoder();
    // A window event run while this thread waits for its decoder asks for
    // another picture: refused rather than waiting on itself.
    if (d.decoding.load() == QThread::currentThread()) {
        if (error) *error = QStringLiteral("%1: another picture is being decoded").arg(request.name);
        DecodeWatch::note(DecodeEnd::Refused, QString());
        return false;
    }
    QMutexLocker locked(&d.lock);
    d.decoding = QThread::currentThread();
    struct Done {
        Decoder& d;
        ~Done() { d.decoding = nullptr; }
    } done{d};
    // The file as it is before the decoder reads it, unless the caller
    // looked before its own checks.
    const QString filePath = fromFile(request.road) ? QFile::decodeName(request.payload) : QString();
    const FileStamp stampBefore = !fromFile(request.road) ? FileStamp{} : before ? *before : StampOf(filePath);
    QImage decoded;
    QString problem;
    DecodeEnd end = DecodeEnd::Refused;
    // Waits on the decoder; it ends its task (if it began one) when the
    // whole outcome is known, with the failure's words if there is one.
    std::optional<DecoderWait> wait;
    if (d.here) {
        const Result r = Decode(request, [&decoded](int width, int height) -> QRgb* {
            decoded = QImage(width, height, QImage::Format_RGB32);
            return decoded.isNull() ? nullptr : reinterpret_cast<QRgb*>(decoded.bits());
        });
        if (!r.ok) problem = r.error;
        else if (r.alpha) decoded.reinterpretAsFormat(QImage::Format_ARGB32);
        if (r.ok) end = DecodeEnd::Decoded;
    } else {
        // A decoder that ended while idle is replaced, not reported.
        if (d.pid > 0) {
            int status = 0;
            if (::waitpid(d.pid, &status, WNOHANG) == d.pid) {
                d.pid = 0;
                reapDecoder(d, false);
            }
        }
        if (d.pid <= 0) {
            if (const QString why = startDecoder(d); !why.isEmpty()) {
                problem = QStringLiteral("%1 cannot be decoded: %2").arg(request.name, why);
                end = DecodeEnd::NoDecoder;
                DecodeWatch::note(end, why);
            }
        }
        if (problem.isEmpty()) {
            wait.emplace(shownName(request), d.pid, d.timeLimit_s, d.idleLimit_s);
            problem = askDecoder(d, request, decoded, end, *wait);
            if (end == DecodeEnd::DecoderFailed) problem = decoderFailed(request.name, problem);
        }
    }
    if (problem.isEmpty() && header) {
        if (const QString why = sizeDisagreement(*header, decoded.size()); !why.isEmpty()) {
            problem = decoderFailed(request.name, why);
            end = DecodeEnd::DecoderFailed;
        }
    }
    // The pixels are the file's only when the file is still the one looked
    // at first: a picture rewritten while it was decoded opened partly grey.
    if (problem.isEmpty() && fromFile(request.road)) {
        if (decodedHook()) decodedHook()(filePath);
        const FileStamp after = StampOf(filePath);
        if (!stampBefore.known || !(after == stampBefore)) {
            problem = QStringLiteral("%1: changed while it was read").arg(request.name);
            end = DecodeEnd::Refused;
        }
    }
    if (end != DecodeEnd::NoDecoder) DecodeWatch::note(end, problem);
    // A decode that failed did not complete: the line says why.
    if (wait && !problem.isEmpty() && end != DecodeEnd::Stopped) wait->failedWith(problem);
    wait.reset();
    if (!problem.isEmpty()) {
        if (error) *error = problem;
        return false;
    }
    image = decoded;
    return true;
}

void SetPictureDecoderProgram(const QString& path) {
    Decoder& d = decoder();
    QMutexLocker locked(&d.lock);
    if (d.pid > 0) reapDecoder(d, true);
    d.program = path;
}

void SetPictureDecoderTimeLimit(int seconds) {
    Decoder& d = decoder();
    QMutexLocker locked(&d.lock);
    d.timeLimit_s = seconds > 0 ? seconds : kDefaultTimeLimit_s;
}

void DecodePicturesInThisProcess(bool here) {
    Decoder& d = decoder();
    QMutexLocker locked(&d.lock);
    d.here = here;
}

void SetPictureDecoderIdleLimit(double seconds) {
    Decoder& d = decoder();
    QMutexLocker locked(&d.lock);
    d.idleLimit_s = seconds > 0 ? seconds : kDefaultIdleLimit_s;
}

QString PictureDecoderLogPath() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation) + QLatin1String("/Velatra/") +
           decoderLogName(::getpid());
}

void SetPictureDecoderLogCap(qint64 bytes) { g_decoderLogCap = bytes > 0 ? bytes : kDecoderLogBytes; }

qint64 PictureDecoderProcessId() { return decoder().shownPid.load(); }

namespace {

// The innermost watch of this thread.
thread_local DecodeWatch* t_watch = nullptr;

} // namespace

DecodeWatch::DecodeWatch() : m_outer(t_watch) { t_watch = this; }

DecodeWatch::~DecodeWatch() { t_watch = m_outer; }

void DecodeWatch::note(DecodeEnd end, const QString& reason) {
    for (DecodeWatch* w = t_watch; w; w = w->m_outer) {
        w->m_end = end;
        w->m_reason = reason;
    }
}

} // namespace pictures
