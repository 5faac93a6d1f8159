#include "platform/SafeFileWrite.h"

#include "platform/NativeNames.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {
namespace {

// "<target>.tmp-<pid>-" then mkstemp's six characters.
constexpr char kTempMark[] = ".tmp-";
constexpr int kRandomChars = 6;

QString reason(const QString& path, int err) {
    return path + QLatin1String(": ") + QString::fromLocal8Bit(std::strerror(err));
}

// The real folder of a target; a target in an alias folder (a name that is
// not UTF-8, see NativeNames.h) is saved where its link leads.
QByteArray folderOf(const QString& target) {
    if (!IsInAliasFolder(target)) return QFile::encodeName(QFileInfo(target).absolutePath());
    QByteArray native = NativePath(target);
    const qsizetype slash = native.lastIndexOf('/');
    return slash > 0 ? native.left(slash) : QByteArray("/");
}

// The pid a temporary file name carries, or -1 when the name is not one.
pid_t tempOwner(const char* name) {
    const char* mark = nullptr;
    for (const char* at = std::strstr(name, kTempMark); at; at = std::strstr(at + 1, kTempMark)) mark = at;
    if (mark == nullptr || mark == name) return -1;
    const char* p = mark + sizeof kTempMark - 1;
    long long pid = 0;
    const char* digits = p;
    while (*p >= '0' && *p <= '9' && p - digits < 10) pid = pid * 10 + (*p++ - '0');
    if (p == digits || *p != '-' || pid <= 0) return -1;
    ++p;
    if (std::strlen(p) != kRandomChars) return -1;
    for (; *p; ++p)
        if (!((*p >= '0' && *p <= '9') || (*p >= 'a' && *p <= 'z') || (*p >= 'A' && *p <= 'Z'))) return -1;
    return static_cast<pid_t>(pid);
}

// Alive, or existing under another user (EPERM): either way not ours to judge dead.
bool processAlive(pid_t pid) { return ::kill(pid, 0) == 0 || errno == EPERM; }

// Removes the file when no running save owns it (see the header).
bool removeIfStray(int folderFd, const char* name) {
    const pid_t owner = tempOwner(name);
    if (owner < 0 || owner == ::getpid() || processAlive(owner)) return false;
    const int fd = ::openat(folderFd, name, O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (fd < 0) return false;
    struct stat st {};
    bool removed = false;
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && ::flock(fd, LOCK_EX | LOCK_NB) == 0)
        removed = ::unlinkat(folderFd, name, 0) == 0;
    ::close(fd);
    return removed;
}

int removeStrayIn(const QByteArray& folder) {
    DIR* dir = ::opendir(folder.constData());
    if (dir == nullptr) return 0;
    int removed = 0;
    while (const dirent* entry = ::readdir(dir))
        if (std::strstr(entry->d_name, kTempMark) && removeIfStray(::dirfd(dir), entry->d_name)) ++removed;
    ::closedir(dir);
    return removed;
}

// Creates an empty, exclusive temporary file beside the target, locked as
// owned by this save; returns its descriptor (or -1) and its name. Strays of
// killed saves in the folder go first.
//
// Beside a target in an alias folder the temporary file gets the name Qt
// spells, and its path goes through a descriptor of the real folder
// (/proc/self/fd/N/...), which the caller keeps open in *folderFd until the
// rename: the real folder's own path may have no spelling.
int makeTempBeside(const QString& target, QString& tempName, int* folderFd) {
    const QByteArray folder = folderOf(target);
    removeStrayIn(folder);
    const bool aliased = IsInAliasFolder(target);
    const QByteArray base = aliased ? folder + '/' + QFile::encodeName(QFileInfo(target).fileName())
                                    : QFile::encodeName(target);
    QByteArray pattern = base + kTempMark + QByteArray::number(::getpid()) + '-' + QByteArray(kRandomChars, 'X');
    if (aliased) {
        *folderFd = ::open(folder.constData(), O_PATH | O_DIRECTORY | O_CLOEXEC);
        if (*folderFd < 0) return -1;
    }
    const int fd = ::mkostemp(pattern.data(), O_CLOEXEC);
    if (fd < 0) return -1;
    // Cannot fail on a fresh file but where the file system has no locks; the
    // pid in the name still protects it then.
    ::flock(fd, LOCK_EX | LOCK_NB);
    tempName = aliased ? QStringLiteral("/proc/self/fd/%1/").arg(*folderFd) +
                             QFile::decodeName(pattern.mid(pattern.lastIndexOf('/') + 1))
                       : QFile::decodeName(pattern);
    return fd;
}

// The permissions the saved file gets: the old file's, else the usual 0666
// less the process's umask.
mode_t targetMode(const QString& target) {
    struct stat st {};
    if (stat(NativePath(target).constData(), &st) == 0) return st.st_mode & 07777;
    const mode_t mask = umask(0);
    umask(mask);
    return 0666 & ~mask;
}

bool writeAll(int fd, const char* data, qint64 size) {
    while (size > 0) {
        const ssize_t n = ::write(fd, data, static_cast<size_t>(size));
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        if (n == 0) {
            errno = EIO;
            return false;
        }
        data += n;
        size -= n;
    }
    return true;
}

// Renames, then flushes the folder: until its entry is on disk, a power loss
// can bring back the old name (or none at all on some file systems). The
// flush of the folder is not reported: the save is done by then, and some
// file systems refuse to flush folders (EINVAL).
bool renameOver(const QString& from, const QString& to) {
    if (std::rename(QFile::encodeName(from).constData(), NativePath(to).constData()) != 0) return false;
    const int dirFd = ::open(folderOf(to).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd >= 0) {
        ::fsync(dirFd);
        ::close(dirFd);
    }
    return true;
}

} // namespace

bool IsSaveTempFileName(const QString& fileName) { return tempOwner(QFile::encodeName(fileName).constData()) > 0; }

int RemoveStrayTempFiles(const QString& folder) { return removeStrayIn(NativePath(folder)); }

bool WriteFileSafely(const QString& path, const QByteArray& bytes, QString* error) {
    QString temp;
    int folderFd = -1;
    const int fd = makeTempBeside(path, temp, &folderFd);
    if (fd < 0) {
        if (error) *error = reason(path, errno);
        if (folderFd >= 0) ::close(folderFd);
        return false;
    }
    bool ok = fchmod(fd, targetMode(path)) == 0 && writeAll(fd, bytes.constData(), bytes.size()) &&
              fsync(fd) == 0;
    int err = ok ? 0 : errno;
    // The descriptor, and with it the lock, stays until the rename is done.
    if (ok && !renameOver(temp, path)) {
        ok = false;
        err = errno;
    }
    if (!ok) QFile::remove(temp);
    ::close(fd);   // after fsync succeeded, a close cannot lose data any more
    if (folderFd >= 0) ::close(folderFd);
    if (!ok && error) *error = reason(path, err);
    return ok;
}

PendingFile::PendingFile(const QString& target) : m_target(target) {
    m_lockFd = makeTempBeside(target, m_temp, &m_folderFd);
    if (m_lockFd < 0) {
        m_error = reason(target, errno);
        m_temp.clear();
        return;
    }
    fchmod(m_lockFd, targetMode(target));
}

bool PendingFile::write(const QByteArray& bytes, QString* error) {
    if (m_temp.isEmpty()) {
        if (error) *error = m_error;
        return false;
    }
    if (!writeAll(m_lockFd, bytes.constData(), bytes.size())) {
        m_error = reason(m_target, errno);
        if (error) *error = m_error;
        return false;
    }
    return true;
}

PendingFile::~PendingFile() {
    if (!m_committed && !m_temp.isEmpty()) QFile::remove(m_temp);
    if (m_lockFd >= 0) ::close(m_lockFd);
    if (m_folderFd >= 0) ::close(m_folderFd);
}

bool PendingFile::commit(qint64 expected_bytes, QString* error) {
    if (m_temp.isEmpty()) {
        if (error) *error = m_error;
        return false;
    }
    // Flushed by name: a writer may have replaced the file we created (and
    // locked) by one of its own.
    const int fd = ::open(QFile::encodeName(m_temp).constData(), O_RDONLY | O_CLOEXEC);
    bool ok = fd >= 0 && fsync(fd) == 0;
    int err = ok ? 0 : errno;
    struct stat st {};
    if (ok && ::fstat(fd, &st) != 0) {
        ok = false;
        err = errno;
    }
    if (fd >= 0) ::close(fd);
    if (ok && st.st_size != expected_bytes) {
        m_error = m_target + QStringLiteral(": only %1 of %2 bytes could be written (disk full or file too large?)")
                                 .arg(QString::number(qint64(st.st_size)), QString::number(expected_bytes));
        if (error) *error = m_error;
        return false;
    }
    if (ok && !renameOver(m_temp, m_target)) {
        ok = false;
        err = errno;
    }
    if (!ok) {
        m_error = reason(m_target, err);
        if (error) *error = m_error;
        return false;
    }
    m_committed = true;
    return true;
}

bool WriteWholeFile(QFileDevice& file, const char* data, qint64 size, const QString& shownPath, QString* error) {
    while (size > 0) {
        const qint64 n = file.write(data, size);
        if (n <= 0) {
            const QString why = file.error() != QFileDevice::NoError ? file.errorString()
                                                                     : QStringLiteral("the file takes no more bytes");
            if (error) *error = shownPath + QLatin1String(": ") + why;
            return false;
        }
        data += n;
        size -= n;
    }
    if (!file.flush()) {
        if (error) *error = shownPath + QLatin1String(": ") + file.errorString();
        return false;
    }
    return true;
}

} // namespace platform
