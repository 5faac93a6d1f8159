#include "platform/FileKind.h"

#include <QFile>

#include <sys/stat.h>

#include <cerrno>
#include <cstring>

namespace platform {

namespace {

PathKind KindOfMode(mode_t mode) {
    if (S_ISREG(mode)) return PathKind::RegularFile;
    if (S_ISDIR(mode)) return PathKind::Folder;
    if (S_ISFIFO(mode)) return PathKind::Pipe;
    if (S_ISCHR(mode)) return PathKind::CharacterDevice;
    if (S_ISBLK(mode)) return PathKind::BlockDevice;
    if (S_ISSOCK(mode)) return PathKind::Socket;
    return PathKind::Other;
}

QString NotARegularFileKind(PathKind kind) {
    if (kind == PathKind::RegularFile) return {};
    if (kind == PathKind::Folder) return QStringLiteral("it is a folder, not a file");
    return QStringLiteral("it is not a regular file but %1").arg(PathKindWords(kind));
}

} // namespace

PathKind KindOfPath(const QString& path, QString* reason) {
    if (path.isEmpty()) return PathKind::Missing;
    struct stat info {};
    if (::stat(QFile::encodeName(path).constData(), &info) != 0) {
        if (errno == ENOENT || errno == ENOTDIR) return PathKind::Missing;
        if (reason) *reason = QString::fromLocal8Bit(std::strerror(errno));
        return PathKind::Unreadable;
    }
    return KindOfMode(info.st_mode);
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
    if (kind == PathKind::Missing) return QStringLiteral("file not found");
    if (kind == PathKind::Unreadable) return QStringLiteral("it cannot be looked at: %1").arg(reason);
    return NotARegularFileKind(kind);
}

QString NotARegularFileMode(unsigned mode) {
    return NotARegularFileKind(KindOfMode(mode_t(mode)));
}

} // namespace platform
