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
    if (S_ISREG(info.st_mode)) return {};
    if (S_ISDIR(info.st_mode)) return QStringLiteral("it is a folder, not a file");
    const char* kind = S_ISFIFO(info.st_mode)  ? "a pipe (FIFO)"
                       : S_ISCHR(info.st_mode) ? "a character device"
                       : S_ISBLK(info.st_mode) ? "a block device"
                       : S_ISSOCK(info.st_mode) ? "a socket"
                                                : "of another kind";
    return QStringLiteral("it is not a regular file but %1").arg(QLatin1String(kind));
}

} // namespace platform
