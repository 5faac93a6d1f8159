#include "platform/FileKind.h"

#include <QFile>

#include <sys/stat.h>

#include <cerrno>
#include <cstring>

namespace platform {

PathKind KindOfPath(const QString& path, QString* reason) {
    if (path.isEmpty()) return PathKind::Missing;
    struct stat info {};
    if (::stat(QFile::encodeName(path).constData(), &info) != 0) {
        if (errno == ENOENT || errno == ENOTDIR) return PathKind::Missing;
        if (reason) *reason = QString::fromLocal8Bit(std::strerror(errno));
        return PathKind::Unreadable;
    }
    if (S_ISREG(info.st_mode)) return PathKind::RegularFile;
    if (S_ISDIR(info.st_mode)) return PathKind::Folder;
    if (S_ISFIFO(info.st_mode)) return PathKind::Pipe;
    if (S_ISCHR(info.st_mode)) return PathKind::CharacterDevice;
    if (S_ISBLK(info.st_mode)) return PathKind::BlockDevice;
    if (S_ISSOCK(info.st_mode)) return PathKind::Socket;
    return PathKind::Other;
}

QString PathKindWords(PathKind kind) {
    switch (kind) {
    case PathKind::Missing:
    case PathKind::Unreadable: return {};
    case PathKind::RegularFile: return QStringLiteral("a regular file");
    case PathKind::Folder: return QStringLiteral("a folder");
    case PathKind::Pipe: return QStringLiteral("a pipe (FIFO)");
    case PathKind::CharacterDevice: return QStringLiteral("a character device");
    case PathKind::BlockDevice: return QStringLiteral("a block device");
    case PathKind::Socket: return QStringLiteral("a socket");
    case PathKind::Other: break;
    }
    return QStringLiteral("of another kind");
}

QString NotARegularFile(const QString& path) {
    QString reason;
    const PathKind kind = KindOfPath(path, &reason);
    switch (kind) {
    case PathKind::RegularFile: return {};
    case PathKind::Missing: return QStringLiteral("file not found");
    case PathKind::Unreadable: return QStringLiteral("it cannot be looked at: %1").arg(reason);
    case PathKind::Folder: return QStringLiteral("it is a folder, not a file");
    default: break;
    }
    return QStringLiteral("it is not a regular file but %1").arg(PathKindWords(kind));
}

} // namespace platform
