#include "platform/SafeFileWrite.h"

#include "platform/FileKind.h"
#include "platform/NativeNames.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace platform {
namespace {

// "<target>.tmp-<pid>-" then mkstemp's six characters.
constexpr char kTempMark[] = ".tmp-";
constexpr int kRandomChars = 6;

QString reason(const QString& path, int err) {
    return path + QLatin1String(": ") + QString::fromLocal8Bit(std::strerror(err));
}

QByteArray folderPart(const QByteArray& native) {
    const qsizetype slash = native.lastIndexOf('/');
    return slash > 0 ? native.left(slash) : QByteArray("/");
}

QByteArray namePart(const QByteArray& native) { return native.mid(native.lastIndexOf('/') + 1); }

bool spellable(const QByteArray& native) { return QFile::encodeName(QFile::decodeName(native)) == native; }

// The most links followed from one name, as the kernel allows in a path.
constexpr int kMostLinkHops = 40;

// Where a save of `target` really goes. A link (a settings file linked into
// place by a dotfile manager, a network linked from a shared folder) stays a
// link: the chain is followed to the file at its end, which is the one
// replaced. A target that does not exist yet, or a link that leads nowhere
// yet, is created where the name (or the last link) points. A folder, pipe
// or device at the end is refused: a rename would put a file in its place.
// Returns false with the reason in *why.
//
// A file of the program's own (WriteMode::OwnFile) is the name itself: a
// link there is replaced, never followed.
bool resolveTarget(const QString& target, WriteMode mode, QByteArray& real, QString& why) {
    real = NativePath(target);
    if (!real.startsWith('/')) real = QFile::encodeName(QDir::currentPath()) + '/' + real;
    for (int hops = 0;; ++hops) {
        struct stat st {};
        if (::lstat(real.constData(), &st) != 0) {
            if (errno == ENOENT) return true;
            why = reason(target, errno);
            return false;
        }
        if (S_ISREG(st.st_mode)) return true;
        if (S_ISLNK(st.st_mode) && mode == WriteMode::OwnFile) return true;
        if (!S_ISLNK(st.st_mode)) {
            const QString kind = NotARegularFile(QFile::decodeName(real));
            why = target + QLatin1String(": ") +
                  (kind.isEmpty() ? QStringLiteral("it is not a regular file") : kind);
            return false;
        }
        if (hops == kMostLinkHops) {
            why = reason(target, ELOOP);
            return false;
        }
        QByteArray to(PATH_MAX, Qt::Uninitialized);
        const ssize_t n = ::readlink(real.constData(), to.data(), size_t(to.size()));
        if (n < 0 || n >= to.size()) {
            why = reason(target, n < 0 ? errno : ENAMETOOLONG);
            return false;
        }
        to.truncate(n);
        real = to.startsWith('/') ? to : folderPart(real) + '/' + to;
    }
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

// Creates an empty, exclusive temporary file beside the real target (see
// resolveTarget), locked as owned by this save; returns its descriptor (or
// -1 with errno set) and its name. Strays of killed saves in the folder go
// first.
//
// When Qt cannot spell the real folder or the file's name (bytes that are
// not UTF-8, see NativeNames.h), the temporary file gets the name Qt spells,
// and its path goes through a descriptor of the real folder
// (/proc/self/fd/N/...), which the caller keeps open in *folderFd until the
// rename.
int makeTempBeside(const QByteArray& real, QString& tempName, int* folderFd) {
    const QByteArray folder = folderPart(real);
    removeStrayIn(folder);
    const bool plain = spellable(real);
    const QByteArray name = plain ? namePart(real) : QFile::encodeName(SpelledName(namePart(real)));
    QByteArray pattern = folder + '/' + name + kTempMark + QByteArray::number(::getpid()) + '-' +
                         QByteArray(kRandomChars, 'X');
    if (!plain) {
        *folderFd = ::open(folder.constData(), O_PATH | O_DIRECTORY | O_CLOEXEC);
        if (*folderFd < 0) return -1;
    }
    const int fd = ::mkostemp(pattern.data(), O_CLOEXEC);
    if (fd < 0) return -1;
    // Cannot fail on a fresh file but where the file system has no locks; the
    // pid in the name still protects it then.
    ::flock(fd, LOCK_EX | LOCK_NB);
    tempName = plain ? QFile::decodeName(pattern)
                     : QStringLiteral("/proc/self/fd/%1/").arg(*folderFd) + QFile::decodeName(namePart(pattern));
    return fd;
}

// Gives the new file what the old one had: its permissions (else the usual
// 0666 less the process's umask) and, where the process may, its owner and
// group, so that a save by an administrator does not take a user's file.
// Neither is a reason to refuse the save: some file systems (a memory stick's)
// keep no permissions at all. A file of the program's own takes nothing from
// a link under its name: what the link leads to is not the file replaced.
//
// A file for its owner only never gets more than 0600: the temporary file
// is made 0600 and is only ever narrowed from there, so that a password
// written into it is not readable by others for a moment.
void takeOverMode(int fd, const QByteArray& real, WriteMode mode, Readers readers = Readers::AsBefore) {
    constexpr mode_t kOthersBits = 077;
    const mode_t keep = readers == Readers::OwnerOnly ? mode_t(07777 & ~kOthersBits) : mode_t(07777);
    struct stat st {};
    const int looked = mode == WriteMode::OwnFile ? ::lstat(real.constData(), &st) : ::stat(real.constData(), &st);
    if (looked != 0 || !S_ISREG(st.st_mode)) {
        const mode_t mask = umask(0);
        umask(mask);
        (void)::fchmod(fd, (0666 & ~mask) & keep);
        return;
    }
    if (st.st_uid != ::geteuid() || st.st_gid != ::getegid()) (void)!::fchown(fd, st.st_uid, st.st_gid);
    (void)::fchmod(fd, st.st_mode & keep);
}

std::function<void(const QString&)>& saveStepWatcher() {
    static std::function<void(const QString&)> watcher;
    return watcher;
}

void saveStep(const QString& path) {
    if (saveStepWatcher()) saveStepWatcher()(path);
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
bool renameOver(const QString& from, const QByteArray& real) {
    if (std::rename(QFile::encodeName(from).constData(), real.constData()) != 0) return false;
    const int dirFd = ::open(folderPart(real).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd >= 0) {
        ::fsync(dirFd);
        ::close(dirFd);
    }
    return true;
}

} // namespace

bool IsSaveTempFileName(const QString& fileName) { return tempOwner(QFile::encodeName(fileName).constData()) > 0; }

int RemoveStrayTempFiles(const QString& folder) { return removeStrayIn(NativePath(folder)); }

void SetSaveStepWatcher(std::function<void(const QString& path)> watcher) { saveStepWatcher() = std::move(watcher); }

bool WriteFileSafely(const QString& path, const QByteArray& bytes, QString* error, WriteMode mode, Readers readers) {
    PendingFile pending(path, mode, readers);
    return pending.write(bytes, error) && pending.commit(bytes.size(), error);
}

PendingFile::PendingFile(const QString& target, WriteMode mode, Readers readers) : m_target(target) {
    if (!resolveTarget(target, mode, m_real, m_error)) return;
    QString temp;
    m_lockFd = makeTempBeside(m_real, temp, &m_folderFd);
    if (m_lockFd < 0) {
        m_error = reason(target, errno);
        return;
    }
    saveStep(temp);
    takeOverMode(m_lockFd, m_real, mode, readers);
    m_temp = temp;
    saveStep(m_temp);
}

bool PendingFile::write(const char* data, qint64 size, QString* error) {
    if (m_temp.isEmpty() || !m_error.isEmpty()) {
        if (error) *error = m_error;
        return false;
    }
    if (!writeAll(m_lockFd, data, size)) {
        m_error = reason(m_target, errno);
        if (error) *error = m_error;
        return false;
    }
    saveStep(m_temp);
    return true;
}

PendingFile::~PendingFile() {
    if (!m_committed && !m_temp.isEmpty()) QFile::remove(m_temp);
    if (m_lockFd >= 0) ::close(m_lockFd);
    if (m_folderFd >= 0) ::close(m_folderFd);
}

bool PendingFile::commit(qint64 expected_bytes, QString* error) { return commitTo(expected_bytes, m_real, error); }

bool PendingFile::commitTo(qint64 expected_bytes, const QByteArray& destination, QString* error) {
    if (m_temp.isEmpty() || !m_error.isEmpty()) {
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
    if (ok) saveStep(m_temp);
    if (ok && st.st_size != expected_bytes) {
        m_error = m_target + QStringLiteral(": only %1 of %2 bytes could be written (disk full or file too large?)")
                                 .arg(QString::number(qint64(st.st_size)), QString::number(expected_bytes));
        if (error) *error = m_error;
        return false;
    }
    if (ok && !renameOver(m_temp, destination)) {
        ok = false;
        err = errno;
    }
    if (!ok) {
        m_error = reason(m_target, err);
        if (error) *error = m_error;
        return false;
    }
    m_committed = true;
    saveStep(QFile::decodeName(destination));
    return true;
}

// A set of files saved together (the text network set) must never be left
// half old, half new, whatever moment the save is killed at, and what it
// leaves behind must never act on anything but the set. All members lie in
// the set's folder; the save holds a lock on that folder from start to end
// and goes in three steps:
//   1. every member is written and flushed to "<member>.setnew" in the
//      folder (the set's own name: a link found under it is replaced, not
//      followed), and every rename the last step makes is checked;
//   2. the journal is saved (whole or not at all, never through a link): it
//      names each member by its file name in the folder, with the size and
//      SHA-256 digest of what the member held before and of its staged file,
//      and ends with an end mark; from the moment it exists the new set
//      counts;
//   3. each staged file is renamed over its member (a member that is a link
//      gets it copied to the file the link leads to, as any save does), then
//      the journal is removed. A rename that fails all the same is taken back.
// A save killed before step 2 leaves the old set as it was; its staged files
// are removed by the next open or save. One killed after it is finished by
// FinishFileSetSave, which the next open or save of the set calls first, but
// only when every staged file and every member is as the journal says: else
// nothing is finished in part, and the caller is told what happened.
namespace {

constexpr char kStagedMark[] = ".setnew";
constexpr char kKeptMark[] = ".kept";
constexpr qsizetype kLargestJournal_bytes = 1 << 20;
constexpr qsizetype kMostSetMembers = 64;
constexpr qint64 kLargestMember_bytes = kLargestFileSetMember_bytes;
constexpr char kJournalHead[] = "file set journal 2";
constexpr char kEarlierJournalHead[] = "file set journal 1";
constexpr char kJournalEnd[] = "end of journal";
constexpr int kDigestHexChars = 64;
// How long a save or an open waits for another save of the same set.
constexpr int kLockWait_ms = 30000;

// "<path>: <what it is>" for what is no regular file at `fd`, or "".
QString notRegular(const QString& path, int fd, const QByteArray& native) {
    struct stat st {};
    if (::fstat(fd, &st) != 0) return reason(path, errno);
    if (S_ISREG(st.st_mode)) return QString();
    const QString kind = NotARegularFile(QFile::decodeName(native));
    return path + QLatin1String(": ") + (kind.isEmpty() ? QStringLiteral("it is not a regular file") : kind);
}

QString kindWords(mode_t mode) {
    const QString kind = NotARegularFileMode(mode);
    return kind.isEmpty() ? QStringLiteral("it is not a regular file") : kind;
}

QByteArray digestOf(const QByteArray& bytes) {
    return QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex();
}

void syncFolder(int dirFd) { ::fsync(dirFd); }

// Why a file is refused for its size alone, with what to do: a member of a
// set is never that large, so what stands under its name is no file the
// program saved there.
QString tooLarge(const QString& shown, qint64 largest) {
    if (largest < kLargestMember_bytes) return shown + QStringLiteral(": it is larger than a journal can be");
    return shown + QStringLiteral(": it is larger than a file of a set can be (%1 MB at most), so it is no file "
                                  "of a set this program saved; move it out of the set's folder (or save the "
                                  "set under another name) and try again")
                       .arg(largest >> 20);
}

// Reads a whole regular file from an open descriptor (closed here). A file
// whose size is over `largest` is refused before a byte of it is read.
bool readAllFrom(int fd, const QString& shown, qint64 largest, QByteArray& bytes, QString& why) {
    struct stat st {};
    if (::fstat(fd, &st) != 0) why = reason(shown, errno);
    else if (!S_ISREG(st.st_mode)) why = shown + QLatin1String(": ") + kindWords(st.st_mode);
    else if (st.st_size > largest) why = tooLarge(shown, largest);
    bytes.clear();
    QByteArray block(1 << 16, Qt::Uninitialized);
    while (why.isEmpty()) {
        const ssize_t n = ::read(fd, block.data(), size_t(block.size()));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) why = reason(shown, errno);
        if (n <= 0) break;
        bytes.append(block.constData(), n);
        if (bytes.size() > largest) why = tooLarge(shown, largest);
    }
    ::close(fd);
    return why.isEmpty();
}

// The effective capability to replace another user's file in a sticky folder.
bool mayOverrideOwner() {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly)) return ::geteuid() == 0;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("CapEff:")) {
            bool ok = false;
            const qulonglong caps = line.mid(7).trimmed().toULongLong(&ok, 16);
            constexpr qulonglong kFowner = 1ull << 3;
            return ok && (caps & kFowner) != 0;
        }
    return ::geteuid() == 0;
}

// True when the file at the path carries the immutable or append-only mark.
bool markedUnchangeable(const QByteArray& path) {
    const int fd = ::open(path.constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return false;
    int flags = 0;
    const bool marked = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0 && (flags & (FS_IMMUTABLE_FL | FS_APPEND_FL)) != 0;
    ::close(fd);
    return marked;
}

// Why the file at `real` could not be replaced by a rename in its folder, or
// "": a read-only file system or folder, a folder or file marked immutable,
// another user's file in a shared (sticky) folder. Asked before a set's
// journal is written, so that a save that cannot finish never starts.
QString cannotReplace(const QString& shown, const QByteArray& real) {
    const QByteArray folder = folderPart(real);
    struct stat fst {};
    if (::stat(folder.constData(), &fst) != 0) return reason(shown, errno);
    struct statvfs vfs {};
    if (::statvfs(folder.constData(), &vfs) == 0 && (vfs.f_flag & ST_RDONLY)) return reason(shown, EROFS);
    if (::faccessat(AT_FDCWD, folder.constData(), W_OK | X_OK, AT_EACCESS) != 0) return reason(shown, errno);
    if (markedUnchangeable(folder))
        return reason(shown, EPERM) + QStringLiteral(" (its folder is marked immutable or append-only)");
    struct stat tst {};
    if (::lstat(real.constData(), &tst) != 0) return QString();   // a new file: the folder is all that counts
    if (markedUnchangeable(real)) return reason(shown, EPERM) + QStringLiteral(" (the file is marked immutable or append-only)");
    if ((fst.st_mode & S_ISVTX) && tst.st_uid != ::geteuid() && fst.st_uid != ::geteuid() && !mayOverrideOwner())
        return reason(shown, EPERM) +
               QStringLiteral(" (the file belongs to another user in a shared folder; only its owner can replace it)");
    return QString();
}

// Writes the bytes as the file `name` of the folder: a temporary file there,
// flushed, then renamed over the name, so that whatever stood under the name
// (a link too) is replaced, never followed. The file takes the permissions of
// `modeFrom` (else the usual ones). Used for the set's own files: the
// journal, the staged members, a member put back or kept aside.
bool writeOwnFile(int dirFd, const QByteArray& folder, const QByteArray& name, const QByteArray& bytes,
                  const QByteArray& modeFrom, const QString& shown, QString& why) {
    QByteArray pattern = folder + '/' + name + kTempMark + QByteArray::number(::getpid()) + '-' +
                         QByteArray(kRandomChars, 'X');
    const int fd = ::mkostemp(pattern.data(), O_CLOEXEC);
    if (fd < 0) {
        why = reason(shown, errno);
        return false;
    }
    ::flock(fd, LOCK_EX | LOCK_NB);
    takeOverMode(fd, modeFrom, WriteMode::UserFile);
    const QByteArray temp = namePart(pattern);
    bool ok = writeAll(fd, bytes.constData(), bytes.size()) && ::fsync(fd) == 0;
    int err = ok ? 0 : errno;
    struct stat st {};
    if (ok && ::fstat(fd, &st) == 0 && st.st_size != bytes.size()) {
        ok = false;
        err = EIO;
    }
    if (ok) saveStep(QFile::decodeName(folder + '/' + temp));   // written, not yet in place
    ::close(fd);
    if (ok && ::renameat(dirFd, temp.constData(), dirFd, name.constData()) != 0) {
        ok = false;
        err = errno;
    }
    if (!ok) {
        ::unlinkat(dirFd, temp.constData(), 0);
        why = reason(shown, err);
        return false;
    }
    return true;
}

void removeStaged(int dirFd, const QList<QByteArray>& names) {
    for (const QByteArray& name : names) ::unlinkat(dirFd, (name + kStagedMark).constData(), 0);
}

std::function<void(int)>& saveStepHook() {
    static std::function<void(int)> hook;
    return hook;
}

void saveStep(int step) {
    if (saveStepHook()) saveStepHook()(step);
}

// Opens the set's folder and takes its lock: alone for a save or for
// finishing one, shared for a read. Two saves of one set at once would mix
// their members, and a read during a save would read part of each. The lock
// is on the folder: it needs no file of its own (a folder opened only for
// reading can be locked too) and nothing can be put in its place. Returns the
// folder's descriptor, or -1 with the reason (and `stopped` when the waiter
// ended the wait).
int lockFolder(const QByteArray& folder, const QString& shown, bool shared, const FileSetWaiter& wait,
               QString& error, bool& stopped) {
    stopped = false;
    int fd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0 && errno == EACCES) {
        // A folder that may be entered but not listed: no lock, as on a
        // file system without locks.
        fd = ::open(folder.constData(), O_PATH | O_DIRECTORY | O_CLOEXEC);
        if (fd >= 0) return fd;
    }
    if (fd < 0) {
        error = reason(shown, errno);
        return -1;
    }
    const auto start = std::chrono::steady_clock::now();
    for (;;) {
        if (::flock(fd, (shared ? LOCK_SH : LOCK_EX) | LOCK_NB) == 0) return fd;
        if (errno == EINTR) continue;
        if (errno != EWOULDBLOCK) return fd;   // a file system without locks: go on as before
        if (std::chrono::steady_clock::now() - start >= std::chrono::milliseconds(kLockWait_ms)) {
            error = shown + QStringLiteral(": another save in this folder is still running, of this set or of another (waited %1 s); "
                                           "try again when it has finished")
                                .arg(kLockWait_ms / 1000);
            ::close(fd);
            return -1;
        }
        ::usleep(10000);
        if (wait && !wait()) {
            stopped = true;
            error = shown + QStringLiteral(": stopped while waiting for another save in this folder; nothing was "
                                           "changed");
            ::close(fd);
            return -1;
        }
    }
}

// The set's folder, open and locked (alone) while this lives.
class LockedFolder {
public:
    LockedFolder(const QByteArray& folder, const QString& shown, const FileSetWaiter& wait = {}) {
        m_fd = lockFolder(folder, shown, false, wait, m_error, m_stopped);
    }
    ~LockedFolder() {
        if (m_fd >= 0) ::close(m_fd);
    }
    LockedFolder(const LockedFolder&) = delete;
    LockedFolder& operator=(const LockedFolder&) = delete;
    int fd() const { return m_fd; }
    const QString& error() const { return m_error; }
    bool stopped() const { return m_stopped; }

private:
    int m_fd = -1;
    QString m_error;
    bool m_stopped = false;
};

// The absolute native path of a path given to the set functions.
QByteArray absoluteNative(const QString& path) {
    QByteArray native = NativePath(path);
    if (!native.startsWith('/')) native = QFile::encodeName(QDir::currentPath()) + '/' + native;
    return native;
}

QString shownFolderOf(const QString& journalPath) { return QFileInfo(journalPath).absolutePath(); }

// The members' names in the set's folder, in the bytes the folder holds them
// by: a name given in an alias folder is the name of the real file its link
// (or the new file it stands for) leads to, never the UTF-8 of its spelling.
QList<QByteArray> nativeMemberNames(const QString& journalPath, const QStringList& memberNames) {
    const QString folder = shownFolderOf(journalPath);
    QList<QByteArray> names;
    for (const QString& member : memberNames) names << namePart(absoluteNative(folder + QLatin1Char('/') + member));
    return names;
}

// A member's path as shown and as written through: one Qt can spell, which
// leads to the member's own bytes in the set's real folder.
QString memberPath(const QString& shownFolder, const QByteArray& folder, const QByteArray& name) {
    if (IsSpellableName(name) && !IsInAliasFolder(shownFolder)) return shownFolder + QLatin1Char('/') + QFile::decodeName(name);
    const QByteArray native = folder + '/' + name;
    const QString spelled = SpellablePath(native);
    return spelled.isEmpty() ? SpelledName(native) : spelled;
}

// One member as a journal left it and as it stands now.
struct MemberLook {
    FileSetJournalEntry entry;
    QString path;          // the member as shown and as saved through its links
    QString stagedPath;
    bool isLink = false;
    enum { Before, After, Other } now = Before;
    QByteArray nowBytes;   // for Other: what the member holds, kept aside when the new set is taken
    bool nowReadable = true;
    bool nowExists = false;
    enum { Missing, Valid, Bad } staged = Missing;
    QByteArray stagedBytes;
    // What the member and its staged file hold (-1: no file or unreadable).
    qint64 nowSize = -1;
    QByteArray nowDigest;
    qint64 stagedSize = -1;
    QByteArray stagedDigest;
    QString problem;       // "<file>: <what>" when not as the journal says
};

void lookAt(int dirFd, MemberLook& m) {
    const QByteArray& name = m.entry.name;
    struct stat lst {};
    m.isLink = ::fstatat(dirFd, name.constData(), &lst, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(lst.st_mode);
    // The member, through its links as every save of it goes.
    QByteArray bytes;
    QString why;
    qint64 size = -1;
    const int fd = ::openat(dirFd, name.constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd >= 0) {
        m.nowExists = true;
        m.nowReadable = readAllFrom(fd, m.path, kLargestMember_bytes, bytes, why);
        size = bytes.size();
    } else if (errno != ENOENT) {
        m.nowExists = true;
        m.nowReadable = false;
        why = reason(m.path, errno);
    }
    const QByteArray digest = size < 0 ? QByteArray() : digestOf(bytes);
    if (m.nowReadable) {
        m.nowSize = size;
        m.nowDigest = digest;
    }
    if (m.nowReadable && size == m.entry.newSize && digest == m.entry.newDigest) m.now = MemberLook::After;
    else if (m.nowReadable && size == m.entry.oldSize && (size < 0 || digest == m.entry.oldDigest)) m.now = MemberLook::Before;
    else {
        m.now = MemberLook::Other;
        m.nowBytes = bytes;
        if (why.isEmpty())
            why = m.path + (size < 0 ? QStringLiteral(": it was removed after the save was stopped")
                                     : QStringLiteral(": it was changed after the save was stopped"));
    }
    // The staged file: the set's own name, never a link.
    const int sfd = ::openat(dirFd, (name + kStagedMark).constData(),
                             O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC | O_NOFOLLOW);
    QString stagedWhy;
    if (sfd < 0 && errno == ENOENT) {
        m.staged = MemberLook::Missing;
        stagedWhy = m.stagedPath + QStringLiteral(": the file the save wrote is missing");
    } else if (sfd < 0) {
        m.staged = MemberLook::Bad;
        stagedWhy = errno == ELOOP ? m.stagedPath + QStringLiteral(": it is a link, not the file the save wrote")
                                   : reason(m.stagedPath, errno);
    } else if (!readAllFrom(sfd, m.stagedPath, kLargestMember_bytes, m.stagedBytes, stagedWhy)) {
        m.staged = MemberLook::Bad;
    } else if (m.stagedSize = m.stagedBytes.size(), m.stagedDigest = digestOf(m.stagedBytes);
               m.stagedSize != m.entry.newSize || m.stagedDigest != m.entry.newDigest) {
        m.staged = MemberLook::Bad;
        stagedWhy = m.stagedPath + QStringLiteral(": it is not the file the save wrote (changed since)");
    } else {
        m.staged = MemberLook::Valid;
    }
    if (m.now == MemberLook::Other) m.problem = why;
    else if (m.now == MemberLook::Before && m.staged != MemberLook::Valid) m.problem = stagedWhy;
}

// Puts the new member in place: its staged file renamed over it, or for a
// member that is a link, copied to the file the link leads to. An edited
// member is first kept aside as "<member>.kept".
bool putInPlace(int dirFd, const QByteArray& folder, MemberLook& m, QString& why) {
    if (m.now == MemberLook::After) return true;
    const QByteArray staged = m.entry.name + kStagedMark;
    if (m.now == MemberLook::Other && m.nowExists &&
        !writeOwnFile(dirFd, folder, m.entry.name + kKeptMark, m.nowBytes, QByteArray(), m.path + kKeptMark, why))
        return false;
    if (!m.isLink) {
        if (::renameat(dirFd, staged.constData(), dirFd, m.entry.name.constData()) != 0) {
            why = reason(m.path, errno);
            return false;
        }
    } else {
        PendingFile pending(m.path);
        if (!pending.write(m.stagedBytes, &why) || !pending.commit(m.stagedBytes.size(), &why)) return false;
        ::unlinkat(dirFd, staged.constData(), 0);
    }
    m.now = MemberLook::After;
    return true;
}

bool removeJournal(int dirFd, const QByteArray& journalName, const QString& journalPath, QString& why) {
    if (::unlinkat(dirFd, journalName.constData(), 0) != 0 && errno != ENOENT) {
        why = reason(journalPath, errno);
        return false;
    }
    syncFolder(dirFd);
    return true;
}

// The name of a set's journal by its entries: the main file's name and
// ".journal", the main file being the entry whose stem and "_" begin every
// other entry's name ("R\xE9seau.csv" of "R\xE9seau_Unit.csv"); "" when
// no entry is.
QByteArray ownJournalNameOf(const QList<FileSetJournalEntry>& entries) {
    for (const FileSetJournalEntry& main : entries) {
        const qsizetype dot = main.name.lastIndexOf('.');
        if (dot <= 0) continue;
        const QByteArray stem = main.name.left(dot) + '_';
        if (std::all_of(entries.cbegin(), entries.cend(), [&main, &stem](const FileSetJournalEntry& e) {
                return &e == &main || e.name.startsWith(stem);
            }))
            return main.name + ".journal";
    }
    return {};
}

// What the journal says, or why it is not one of this set's (nothing in it
// is used then).
QString readJournal(int dirFd, const QByteArray& journalName, const QString& journalPath,
                    const QList<QByteArray>& memberNames, QList<FileSetJournalEntry>& entries, bool& exists) {
    struct stat st {};
    exists = true;
    if (::fstatat(dirFd, journalName.constData(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
        exists = errno != ENOENT;
        return exists ? reason(journalPath, errno) : QString();
    }
    const QString head = journalPath + QLatin1String(": ");
    if (S_ISLNK(st.st_mode)) return head + QStringLiteral("it is a link, not a journal this program wrote");
    if (!S_ISREG(st.st_mode)) return head + kindWords(st.st_mode);
    const int fd = ::openat(dirFd, journalName.constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) return reason(journalPath, errno);
    QByteArray text;
    QString why;
    if (!readAllFrom(fd, journalPath, kLargestJournal_bytes, text, why)) return why;
    if (text.isEmpty()) return head + QStringLiteral("it is empty");
    if (text.startsWith(QByteArray(kEarlierJournalHead) + '\n'))
        return head + QStringLiteral("it was left by an earlier version of the program, which did not record what "
                                     "the staged files hold, so it cannot be checked");
    if (!ParseFileSetJournal(text, entries)) {
        entries.clear();
        // A name that is a path is named: it is what a journal made to reach
        // outside the set would hold.
        const QList<QByteArray> lines = text.split('\n');
        for (qsizetype i = 1; i < lines.size(); ++i) {
            const QByteArray name = QByteArray::fromPercentEncoding(lines[i].split(' ').first());
            if (name.contains('/') || name == "..")
                return head + QStringLiteral("it names \"%1\", which is not a file in the set's folder")
                                  .arg(SpelledName(name));
        }
        const bool ended = text.contains(QByteArray("\n") + kJournalEnd);
        return head + (ended ? QStringLiteral("it is damaged: it is not a journal this program wrote")
                             : QStringLiteral("it is cut short or damaged: its end mark is missing"));
    }
    // A journal none of whose entries names a file of this set, in its
    // bytes, is another set's (one whose name reads alike: an earlier version
    // named the journal of "R\xE9seau.csv" as "Réseau.csv.journal", the
    // journal name of a set "Réseau.csv" in UTF-8). It is that set's to
    // finish: it neither blocks this one nor is used, and stays as it is.
    // It goes back under its own set's name (that set's main file's bytes
    // and ".journal") where nothing stands under it, so that this set's save
    // never writes its own journal over it and that set's open finds it.
    if (std::none_of(entries.cbegin(), entries.cend(),
                     [&memberNames](const FileSetJournalEntry& e) { return memberNames.contains(e.name); })) {
        const QByteArray own = ownJournalNameOf(entries);
        if (!own.isEmpty() && own != journalName &&
            ::renameat2(dirFd, journalName.constData(), dirFd, own.constData(), RENAME_NOREPLACE) == 0)
            syncFolder(dirFd);
        entries.clear();
        exists = false;
        return QString();
    }
    for (const FileSetJournalEntry& e : entries)
        if (!memberNames.contains(e.name)) {
            const QString named = SpelledName(e.name);
            entries.clear();
            return head + QStringLiteral("it names \"%1\", which is not a file of this set").arg(named);
        }
    // A save replaces every member: a journal of fewer would finish a part.
    for (const QByteArray& name : memberNames)
        if (std::none_of(entries.cbegin(), entries.cend(), [&name](const FileSetJournalEntry& e) { return e.name == name; })) {
            entries.clear();
            return head + QStringLiteral("it does not name \"%1\", a file of this set").arg(SpelledName(name));
        }
    return QString();
}

FileSetState finishLocked(int dirFd, const QByteArray& folder, const QString& journalPath,
                          const QList<QByteArray>& memberNames, UnfinishedSetSave choice) {
    FileSetState state;
    const QByteArray journalName = namePart(absoluteNative(journalPath));
    QList<FileSetJournalEntry> entries;
    bool exists = false;
    const QString refused = readJournal(dirFd, journalName, journalPath, memberNames, entries, exists);
    if (!exists) {
        // Staged files without a journal are of a save stopped before it counted.
        removeStaged(dirFd, memberNames);
        state.whole = true;
        return state;
    }
    state.journalFound = true;
    const QString shownFolder = shownFolderOf(journalPath);
    // Nothing a refused journal says is used; what is on disk still tells
    // which members cannot have been replaced: those whose staged file
    // stands (a rename takes it away).
    const auto refuse = [&](const QString& why) {
        state = FileSetState();
        state.journalFound = true;
        state.journalRefused = true;
        state.problem = why;
        for (const QByteArray& name : memberNames) {
            struct stat st {};
            const bool waits = ::fstatat(dirFd, (name + kStagedMark).constData(), &st, AT_SYMLINK_NOFOLLOW) == 0 &&
                               S_ISREG(st.st_mode);
            (waits ? state.waiting : state.fromStoppedSave) << memberPath(shownFolder, folder, name);
        }
        return state;
    };
    if (!refused.isEmpty()) return refuse(refused);
    QList<MemberLook> looks;
    bool normal = true;
    state.canTakeNew = state.canKeepOld = true;
    QStringList problems;
    for (const FileSetJournalEntry& e : entries) {
        MemberLook m;
        m.entry = e;
        m.path = memberPath(shownFolder, folder, e.name);
        m.stagedPath = m.path + QLatin1String(kStagedMark);
        lookAt(dirFd, m);
        const bool replaced = m.now == MemberLook::After && (m.entry.oldSize != m.entry.newSize ||
                                                            m.entry.oldDigest != m.entry.newDigest);
        normal = normal && (m.now == MemberLook::After || (m.now == MemberLook::Before && m.staged == MemberLook::Valid));
        // An edited member that is a link leads out of the folder: only a
        // save from the program replaces it, never a journal.
        // What cannot be read cannot be kept aside, so it is not replaced either.
        state.canTakeNew = state.canTakeNew &&
                           (m.now == MemberLook::After ||
                            (m.staged == MemberLook::Valid &&
                             !(m.now == MemberLook::Other && (m.isLink || !m.nowReadable))));
        // An edited member whose staged file is gone may be an edit of the
        // new one: neither way out is whole then.
        state.canKeepOld = state.canKeepOld && !replaced && !(m.now == MemberLook::Other && m.staged != MemberLook::Valid);
        if (m.now == MemberLook::Other) state.edited << m.path;
        else if (replaced) state.fromStoppedSave << m.path;
        else if (m.now == MemberLook::Before && (m.entry.oldSize != m.entry.newSize || m.entry.oldDigest != m.entry.newDigest))
            state.fromSaveBefore << m.path;
        if (!m.problem.isEmpty()) problems << m.problem;
        looks << m;
    }
    // Two members each of which holds what the journal says of the other:
    // the names in the journal were swapped after the save wrote it (no save
    // writes that), so it is refused as a whole, and named as it is.
    const auto holds = [](const MemberLook& file, const FileSetJournalEntry& e) {
        return (file.stagedSize >= 0 && file.stagedSize == e.newSize && file.stagedDigest == e.newDigest) ||
               (file.nowSize >= 0 && ((file.nowSize == e.newSize && file.nowDigest == e.newDigest) ||
                                      (file.nowSize == e.oldSize && file.nowDigest == e.oldDigest)));
    };
    for (qsizetype i = 0; i < looks.size(); ++i)
        for (qsizetype j = i + 1; j < looks.size(); ++j)
            if (!looks[i].problem.isEmpty() && !looks[j].problem.isEmpty() && holds(looks[i], looks[j].entry) &&
                holds(looks[j], looks[i].entry))
                return refuse(journalPath + QStringLiteral(": it gives \"%1\" what the save wrote for \"%2\" and the "
                                                           "other way round: names in it were swapped after the save "
                                                           "wrote it")
                                                .arg(SpelledName(looks[i].entry.name),
                                                     SpelledName(looks[j].entry.name)));
    QString why;
    // The journal first: staged files without it are a stopped save's.
    const auto closeSave = [&] {
        if (!removeJournal(dirFd, journalName, journalPath, why)) {
            state.problem = why;
            return state;
        }
        removeStaged(dirFd, memberNames);
        FileSetState whole;
        whole.whole = true;
        return whole;
    };
    if (normal || (choice == UnfinishedSetSave::TakeNew && state.canTakeNew)) {
        for (MemberLook& m : looks)
            if (!putInPlace(dirFd, folder, m, why)) {
                syncFolder(dirFd);
                state.problem = why;
                // The members put in place so far are new now.
                state.canKeepOld = state.canKeepOld && std::none_of(looks.cbegin(), looks.cend(), [](const MemberLook& l) {
                    return l.now == MemberLook::After && (l.entry.oldSize != l.entry.newSize ||
                                                          l.entry.oldDigest != l.entry.newDigest);
                });
                return state;
            }
        syncFolder(dirFd);
        return closeSave();
    }
    if (choice == UnfinishedSetSave::KeepOld && state.canKeepOld) return closeSave();
    state.problem = problems.join(QStringLiteral("\r\n"));
    return state;
}

bool isMemberName(const QByteArray& name) {
    return !name.isEmpty() && name != "." && name != ".." && !name.contains('/') && !name.contains('\0') &&
           name.size() <= NAME_MAX;
}

bool isDigest(const QByteArray& hex) {
    if (hex.size() != kDigestHexChars) return false;
    for (const char c : hex)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
    return true;
}

bool readSize(const QByteArray& text, qint64& size) {
    if (text.isEmpty() || text.size() > 18) return false;
    for (const char c : text)
        if (c < '0' || c > '9') return false;
    size = text.toLongLong();
    return true;
}

} // namespace

QByteArray FileSetJournalText(const QList<FileSetJournalEntry>& entries) {
    QByteArray text = QByteArray(kJournalHead) + '\n';
    for (const FileSetJournalEntry& e : entries) {
        text += e.name.toPercentEncoding() + ' ';
        text += e.oldSize < 0 ? QByteArray("- -") : QByteArray(QByteArray::number(e.oldSize) + ' ' + e.oldDigest);
        text += ' ' + QByteArray::number(e.newSize) + ' ' + e.newDigest + '\n';
    }
    text += QByteArray(kJournalEnd) + ' ' + QByteArray::number(entries.size()) + '\n';
    return text;
}

bool ParseFileSetJournal(const QByteArray& text, QList<FileSetJournalEntry>& entries) {
    entries.clear();
    const auto refuse = [&entries] {
        entries.clear();
        return false;
    };
    if (text.size() > kLargestJournal_bytes || !text.endsWith('\n')) return refuse();
    QList<QByteArray> lines = text.chopped(1).split('\n');
    if (lines.size() < 2 || lines.first() != kJournalHead) return refuse();
    const QList<QByteArray> end = lines.last().split(' ');
    if (end.size() != 4 || end[0] + ' ' + end[1] + ' ' + end[2] != kJournalEnd) return refuse();
    qint64 count = 0;
    if (!readSize(end[3], count) || count != lines.size() - 2 || count > kMostSetMembers) return refuse();
    for (qsizetype i = 1; i + 1 < lines.size(); ++i) {
        const QList<QByteArray> f = lines[i].split(' ');
        if (f.size() != 5) return refuse();
        FileSetJournalEntry e;
        // One name, one spelling: the field must be exactly what the writer
        // makes of the name it stands for (every byte but letters, digits
        // and "-._~" as "%XX" in capitals), so no other spelling of a name
        // (lower-case digits, a "%" left bare) is taken.
        e.name = QByteArray::fromPercentEncoding(f[0]);
        if (!isMemberName(e.name) || e.name.toPercentEncoding() != f[0]) return refuse();
        for (const FileSetJournalEntry& seen : entries)
            if (seen.name == e.name) return refuse();
        if (f[1] == "-" && f[2] == "-") e.oldSize = -1;
        else if (!readSize(f[1], e.oldSize) || !isDigest(f[2])) return refuse();
        else e.oldDigest = f[2];
        if (!readSize(f[3], e.newSize) || !isDigest(f[4])) return refuse();
        e.newDigest = f[4];
        entries << e;
    }
    return true;
}

FileSetState FinishFileSetSave(const QString& journalPath, const QStringList& memberNames, UnfinishedSetSave choice,
                               const FileSetWaiter& wait) {
    const QByteArray folder = folderPart(absoluteNative(journalPath));
    const QList<QByteArray> names = nativeMemberNames(journalPath, memberNames);
    LockedFolder locked(folder, shownFolderOf(journalPath), wait);
    if (locked.fd() < 0) {
        FileSetState state;
        state.problem = locked.error();
        state.stopped = locked.stopped();
        return state;
    }
    // Temporary files of the stopped save (a member's ".setnew" caught
    // before it was renamed) go with the rest of it, as they do when the
    // next save comes first.
    removeStrayIn(folder);
    return finishLocked(locked.fd(), folder, journalPath, names, choice);
}

bool IsOtherSetsJournal(const QString& journalPath, const QStringList& memberNames) {
    const QByteArray journal = absoluteNative(journalPath);
    const int fd = ::open(journal.constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) return false;
    QByteArray text;
    QString why;
    const bool read = readAllFrom(fd, journalPath, kLargestJournal_bytes, text, why);
    QList<FileSetJournalEntry> entries;
    if (!read || !ParseFileSetJournal(text, entries)) return false;
    const QList<QByteArray> names = nativeMemberNames(journalPath, memberNames);
    return std::none_of(entries.cbegin(), entries.cend(),
                        [&names](const FileSetJournalEntry& e) { return names.contains(e.name); });
}

QByteArray EarlierFileSetJournal(const QByteArray& mainNative) {
    const QByteArray name = namePart(mainNative);
    const QByteArray earlier = folderPart(mainNative) + '/' + QFile::encodeName(SpelledName(name)) + ".journal";
    struct stat st {};
    if (earlier == mainNative + ".journal" || ::lstat((mainNative + ".journal").constData(), &st) == 0 || errno != ENOENT)
        return {};
    const int fd = ::open(earlier.constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) return {};
    QByteArray text;
    QString why;
    const bool read = readAllFrom(fd, SpelledName(earlier), kLargestJournal_bytes, text, why);
    QList<FileSetJournalEntry> entries;
    if (!read || !ParseFileSetJournal(text, entries)) return {};
    return std::any_of(entries.cbegin(), entries.cend(), [&name](const FileSetJournalEntry& e) { return e.name == name; })
               ? earlier
               : QByteArray();
}

bool FileSetSaveLeftFiles(const QString& journalPath, const QStringList& memberNames) {
    const QByteArray folder = folderPart(absoluteNative(journalPath));
    QList<QByteArray> staged;
    for (const QByteArray& name : nativeMemberNames(journalPath, memberNames)) {
        staged << name + kStagedMark;
        // A staged file's temporary file is named as Qt spells the name.
        staged << QFile::encodeName(SpelledName(name)) + kStagedMark;
    }
    DIR* dir = ::opendir(folder.constData());
    if (dir == nullptr) return false;
    bool left = false;
    while (const dirent* entry = ::readdir(dir)) {
        const QByteArray name(entry->d_name);
        for (const QByteArray& mark : staged) {
            struct stat st {};
            if ((name == mark && ::fstatat(::dirfd(dir), entry->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0 &&
                 S_ISREG(st.st_mode)) ||
                name.startsWith(mark + kTempMark))
                left = true;
        }
        if (left) break;
    }
    ::closedir(dir);
    return left;
}

FileSetReadLock::FileSetReadLock(const QString& journalPath, const FileSetWaiter& wait) {
    const QByteArray journal = absoluteNative(journalPath);
    m_fd = lockFolder(folderPart(journal), shownFolderOf(journalPath), true, wait, m_error, m_stopped);
    if (m_fd < 0) return;
    struct stat st {};
    m_unfinished = ::fstatat(m_fd, namePart(journal).constData(), &st, AT_SYMLINK_NOFOLLOW) == 0 || errno != ENOENT;
}

FileSetReadLock::~FileSetReadLock() {
    if (m_fd >= 0) ::close(m_fd);
}

void SetFileSetSaveStepHook(std::function<void(int step)> hook) { saveStepHook() = std::move(hook); }

bool WriteFileSetSafely(const QString& journalPath, const QList<QPair<QString, QByteArray>>& files, QString* error,
                        const FileSetWaiter& wait, bool* stopped) {
    const auto fail = [error](const QString& why) {
        if (error) *error = why;
        return false;
    };
    if (stopped) *stopped = false;
    const QByteArray journalNative = absoluteNative(journalPath);
    const QByteArray folder = folderPart(journalNative);
    const QByteArray journalName = namePart(journalNative);
    const QString shownFolder = shownFolderOf(journalPath);
    QList<QByteArray> names;
    for (const auto& [target, bytes] : files) {
        const QByteArray native = absoluteNative(target);
        if (folderPart(native) != folder || !isMemberName(namePart(native)))
            return fail(target + QStringLiteral(": it is not in the folder of the set (%1)").arg(shownFolder));
        if (names.contains(namePart(native))) return fail(target + QStringLiteral(": it is named twice in the set"));
        names << namePart(native);
    }
    if (files.size() > kMostSetMembers) return fail(journalPath + QStringLiteral(": too many files in one set"));
    LockedFolder locked(folder, shownFolder, wait);
    if (locked.fd() < 0) {
        if (stopped) *stopped = locked.stopped();
        return fail(locked.error());
    }
    const int dirFd = locked.fd();
    removeStrayIn(folder);
    // A save stopped earlier is finished first when it can be; when it
    // cannot, this save replaces every member all the same.
    (void)finishLocked(dirFd, folder, journalPath, names, UnfinishedSetSave::Leave);
    removeStaged(dirFd, names);

    QList<MemberLook> plan;
    QList<QByteArray> oldBytes;
    QString why;
    const auto giveUp = [&](const QString& reasonText) {
        removeStaged(dirFd, names);
        return fail(reasonText);
    };
    for (qsizetype i = 0; i < files.size(); ++i) {
        const auto& [target, bytes] = files[i];
        MemberLook m;
        m.path = target;
        m.entry.name = names[i];
        QByteArray real;
        if (!resolveTarget(target, WriteMode::UserFile, real, why)) return giveUp(why);
        struct stat lst {};
        m.isLink = ::fstatat(dirFd, names[i].constData(), &lst, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(lst.st_mode);
        QByteArray before;
        const int fd = ::open(real.constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
        if (fd >= 0) {
            if (!readAllFrom(fd, target, kLargestMember_bytes, before, why)) return giveUp(why);
            m.entry.oldSize = before.size();
            m.entry.oldDigest = digestOf(before);
        } else if (errno != ENOENT) {
            return giveUp(reason(target, errno));
        }
        m.entry.newSize = bytes.size();
        m.entry.newDigest = digestOf(bytes);
        m.stagedBytes = bytes;
        if (const QString no = cannotReplace(target, real); !no.isEmpty()) return giveUp(no);
        if (!writeOwnFile(dirFd, folder, names[i] + kStagedMark, bytes, real, target, why)) return giveUp(why);
        m.now = MemberLook::Before;
        m.staged = MemberLook::Valid;
        plan << m;
        oldBytes << before;
    }
    syncFolder(dirFd);
    QList<FileSetJournalEntry> entries;
    for (const MemberLook& m : plan) entries << m.entry;
    if (!writeOwnFile(dirFd, folder, journalName, FileSetJournalText(entries), QByteArray(), journalPath, why))
        return giveUp(why);
    syncFolder(dirFd);
    saveStep(0);
    // From here on the new set counts: an open finishes it if we stop.
    for (qsizetype i = 0; i < plan.size(); ++i) {
        if (putInPlace(dirFd, folder, plan[i], why)) {
            saveStep(int(i + 1));
            continue;
        }
        // Checked before, failed all the same: the members already replaced
        // get their old bytes back (their staged files first, so that the
        // journal stays true at every moment), then the journal goes.
        QString undo;
        bool undone = true;
        for (qsizetype j = 0; j < i && undone; ++j) {
            MemberLook& m = plan[j];
            const QByteArray real = m.isLink ? QByteArray() : folder + '/' + m.entry.name;
            undone = writeOwnFile(dirFd, folder, m.entry.name + kStagedMark, m.stagedBytes, real, m.path, undo);
            if (!undone) break;
            if (m.entry.oldSize < 0 && !m.isLink)
                undone = ::unlinkat(dirFd, m.entry.name.constData(), 0) == 0 || errno == ENOENT;
            else if (m.entry.oldSize < 0)
                undone = true;   // a link that led nowhere: the file it now leads to stays
            else if (!m.isLink)
                undone = writeOwnFile(dirFd, folder, m.entry.name, oldBytes[j], real, m.path, undo);
            else
                undone = WriteFileSafely(m.path, oldBytes[j], &undo);
        }
        syncFolder(dirFd);
        if (undone && removeJournal(dirFd, journalName, journalPath, undo)) {
            removeStaged(dirFd, names);
            return fail(why + QStringLiteral("; the set was left as it was before this save"));
        }
        return fail(why + QStringLiteral("; the set will be finished when it is next opened"));
    }
    syncFolder(dirFd);
    if (!removeJournal(dirFd, journalName, journalPath, why)) return fail(why);
    removeStaged(dirFd, names);
    return true;
}

bool AppendToFile(const QString& path, const QByteArray& bytes, QString* error) {
    const QByteArray native = NativePath(path);
    // Without O_NONBLOCK, opening a pipe waits for a reader that may never come.
    const int fd = ::open(native.constData(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NOCTTY | O_NONBLOCK, 0666);
    if (fd < 0) {
        const int err = errno;
        const QString kind = err == ENXIO ? NotARegularFile(QFile::decodeName(native)) : QString();
        if (error) *error = kind.isEmpty() ? reason(path, err) : path + QLatin1String(": ") + kind;
        return false;
    }
    QString why = notRegular(path, fd, native);
    struct stat st {};
    if (why.isEmpty() && ::fstat(fd, &st) != 0) why = reason(path, errno);
    if (why.isEmpty() && !writeAll(fd, bytes.constData(), bytes.size())) {
        why = reason(path, errno);
        if (::ftruncate(fd, st.st_size) != 0) {
            // The part that was written stays; the reason above is still the one to tell.
        }
    }
    ::close(fd);
    if (!why.isEmpty() && error) *error = why;
    return why.isEmpty();
}

bool CopyFileSafely(const QString& from, const QString& to, QString* error, WriteMode mode) {
    const QByteArray native = NativePath(from);
    const int fd = ::open(native.constData(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) {
        if (error) *error = reason(from, errno);
        return false;
    }
    QString why = notRegular(from, fd, native);
    if (!why.isEmpty()) {
        ::close(fd);
        if (error) *error = why;
        return false;
    }
    PendingFile pending(to, mode);
    QByteArray block(1 << 16, Qt::Uninitialized);
    qint64 copied_bytes = 0;
    bool ok = pending.error().isEmpty();
    if (!ok) why = pending.error();
    while (ok) {
        const ssize_t n = ::read(fd, block.data(), size_t(block.size()));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            ok = false;
            why = reason(from, errno);
        }
        if (n <= 0) break;
        ok = pending.write(block.constData(), n, &why);
        copied_bytes += n;
    }
    ::close(fd);
    if (ok) ok = pending.commit(copied_bytes, &why);
    if (!ok && error) *error = why;
    return ok;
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
