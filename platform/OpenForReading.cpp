#include "platform/OpenForReading.h"

#include "platform/FileKind.h"

#include <QFile>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {
namespace {

QString systemReason(int error) { return QString::fromLocal8Bit(std::strerror(error)); }

// The path's kind before anything opens it: stat(2) follows links and never
// waits on what the path names.
QString lookBeforeOpening(const QByteArray& native, FileTakes takes) {
    struct stat info {};
    if (::stat(native.constData(), &info) != 0) return systemReason(errno);
    if (takes == FileTakes::CharacterDevice) {
        if (S_ISCHR(info.st_mode)) return {};
        if (S_ISREG(info.st_mode)) return QStringLiteral("it is a file, not a device");
    }
    return NotARegularFileMode(info.st_mode);
}

// An open descriptor of the regular file at `native`, or -1 with *why set.
int openRegularFile(const QString& path, QString* why) {
    const QByteArray native = QFile::encodeName(path);
    if (path.isEmpty()) {
        *why = systemReason(ENOENT);
        return -1;
    }
    if (QString kind = lookBeforeOpening(native, FileTakes::RegularFile); !kind.isEmpty()) {
        *why = kind;
        return -1;
    }
    // Non-blocking, and no controlling terminal: the name may have been
    // given to a FIFO or a terminal since it was looked at.
    const int fd = ::open(native.constData(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) {
        *why = systemReason(errno);
        return -1;
    }
    struct stat info {};
    if (::fstat(fd, &info) != 0) {
        *why = systemReason(errno);
        ::close(fd);
        return -1;
    }
    if (!S_ISREG(info.st_mode)) {
        *why = NotARegularFileMode(info.st_mode);
        ::close(fd);
        return -1;
    }
    // A regular file never waits; reads behave as usual without the flag.
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags >= 0) ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    return fd;
}

} // namespace

QString OpenForReading(const QString& path, QFile& file) {
    file.close();
    file.setFileName(path);
    QString why;
    const int probe = openRegularFile(path, &why);
    if (probe < 0) return why;
    struct stat probed {};
    ::fstat(probe, &probed);
    // The file keeps its name for its callers' messages, so it is opened by
    // name once more; only a name given to a FIFO in the microseconds
    // between the two opens could still wait, and what was opened must be
    // the file looked at.
    const bool opened = file.open(QIODevice::ReadOnly);
    ::close(probe);
    if (!opened) return file.errorString();
    struct stat info {};
    if (::fstat(file.handle(), &info) != 0 || info.st_dev != probed.st_dev || info.st_ino != probed.st_ino) {
        file.close();
        return QStringLiteral("it changed while it was opened");
    }
    return {};
}

QString ReadWholeFile(const QString& path, qint64 maxBytes, QByteArray& bytes) {
    bytes.clear();
    QString why;
    const int fd = openRegularFile(path, &why);
    if (fd < 0) return why;
    const QString tooLarge = QStringLiteral("it is larger than %1 bytes").arg(maxBytes);
    struct stat info {};
    if (::fstat(fd, &info) == 0 && info.st_size > maxBytes) {
        ::close(fd);
        return tooLarge;
    }
    // Files of the system (/proc) say 0 bytes and hold more: the read goes
    // to the end of the file, whatever its size said, and one byte past the
    // bound tells a file that grew too large.
    QByteArray out;
    out.resize(qsizetype(std::min<qint64>(std::max<qint64>(info.st_size, 0), maxBytes) + 1));
    qint64 got = 0;
    for (;;) {
        if (got == qint64(out.size())) {
            if (got > maxBytes) break;
            out.resize(qsizetype(std::min<qint64>(got * 2 + 4096, maxBytes + 1)));
        }
        const ssize_t n = ::read(fd, out.data() + got, std::size_t(qint64(out.size()) - got));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            why = systemReason(errno);
            break;
        }
        if (n == 0) break;
        got += n;
    }
    ::close(fd);
    if (why.isEmpty() && got > maxBytes) why = tooLarge;
    if (!why.isEmpty()) return why;
    out.resize(qsizetype(got));
    bytes = std::move(out);
    return {};
}

QString CheckFileKind(const QString& path, FileTakes takes) {
    if (path.isEmpty()) return systemReason(ENOENT);
    return lookBeforeOpening(QFile::encodeName(path), takes);
}

} // namespace platform
