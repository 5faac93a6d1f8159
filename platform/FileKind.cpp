#include "platform/FileKind.h"

#include <QFile>

#include <sys/stat.h>

#include <cerrno>
#include <cstring>

namespace platform {

QString NotARegularFile(const QString& path) {
    if (path.isEmpty()) return QStringLiteral("file not found");
    struct stat info {};
    if (::stat(QFile::encodeName(path).constData(), &info) != 0) {
        if (errno == ENOENT || errno == ENOTDIR) return QStringLiteral("file not found");
        return QStringLiteral("it cannot be looked at: %1").arg(QString::fromLocal8Bit(std::strerror(errno)));
    }
    return NotARegularFileMode(info.st_mode);
}

QString NotARegularFileMode(unsigned mode) {
    const mode_t m = mode_t(mode);
    if (S_ISREG(m)) return {};
    if (S_ISDIR(m)) return QStringLiteral("it is a folder, not a file");
    const char* kind = S_ISFIFO(m)    ? "a pipe (FIFO)"
                       : S_ISCHR(m)  ? "a character device"
                       : S_ISBLK(m)  ? "a block device"
                       : S_ISSOCK(m) ? "a socket"
                                                : "of another kind";
    return QStringLiteral("it is not a regular file but %1").arg(QLatin1String(kind));
}

} // namespace platform
