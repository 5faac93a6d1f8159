#include "platform/SafeFileWrite.h"

#include "platform/FileKind.h"
#include "platform/NativeNames.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <climits>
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
void takeOverMode(int fd, const QByteArray& real, WriteMode mode) {
    struct stat st {};
    const int looked = mode == WriteMode::OwnFile ? ::lstat(real.constData(), &st) : ::stat(real.constData(), &st);
    if (looked != 0 || !S_ISREG(st.st_mode)) {
        const mode_t mask = umask(0);
        umask(mask);
        (void)::fchmod(fd, 0666 & ~mask);
        return;
    }
    if (st.st_uid != ::geteuid() || st.st_gid != ::getegid()) (void)!::fchown(fd, st.st_uid, st.st_gid);
    (void)::fchmod(fd, st.st_mode & 07777);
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

bool WriteFileSafely(const QString& path, const QByteArray& bytes, QString* error, WriteMode mode) {
    PendingFile pending(path, mode);
    return pending.write(bytes, error) && pending.commit(bytes.size(), error);
}

PendingFile::PendingFile(const QString& target, WriteMode mode) : m_target(target) {
    if (!resolveTarget(target, mode, m_real, m_error)) return;
    QString temp;
    m_lockFd = makeTempBeside(m_real, temp, &m_folderFd);
    if (m_lockFd < 0) {
        m_error = reason(target, errno);
        return;
    }
    takeOverMode(m_lockFd, m_real, mode);
    m_temp = temp;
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
    return true;
}

// A set of files saved together (the text network set) must never be left
// half old, half new, whatever moment the save is killed at. It goes in
// three steps:
//   1. every member is written and flushed to a temporary file, which is
//      then renamed to "<member>.setnew" beside the member (the file the
//      member's links lead to);
//   2. the journal is saved (itself whole or not at all, as any save): it
//      names every member, and from the moment it exists the new set counts;
//   3. each "<member>.setnew" is renamed over its member, then the journal
//      is removed.
// A save killed before step 2 leaves the old set as it was (its ".setnew"
// files are ignored, and removed by the next save); one killed after it is
// completed by CompleteFileSetSave, which the next open or save of the set
// calls first: it renames what is still waiting and removes the journal.
namespace {

constexpr char kStagedMark[] = ".setnew";
constexpr qsizetype kLargestJournal_bytes = 1 << 20;
constexpr qsizetype kMostSetMembers = 64;

// "<path>: <what it is>" for what is no regular file at `fd`, or "".
QString notRegular(const QString& path, int fd, const QByteArray& native) {
    struct stat st {};
    if (::fstat(fd, &st) != 0) return reason(path, errno);
    if (S_ISREG(st.st_mode)) return QString();
    const QString kind = NotARegularFile(QFile::decodeName(native));
    return path + QLatin1String(": ") + (kind.isEmpty() ? QStringLiteral("it is not a regular file") : kind);
}

constexpr char kJournalHead[] = "file set journal 1";

QByteArray stagedName(const QByteArray& real) { return real + kStagedMark; }

void syncFolderOf(const QByteArray& real) {
    const int dirFd = ::open(folderPart(real).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd >= 0) {
        ::fsync(dirFd);
        ::close(dirFd);
    }
}

bool readJournal(const QString& journalPath, QList<QByteArray>& members, bool& exists, QString& why) {
    const QByteArray native = NativePath(journalPath);
    struct stat st {};
    exists = ::lstat(native.constData(), &st) == 0;
    if (!exists) return true;
    // The journal is our own small file; one that is not (a pipe, a huge
    // file put in its place) is named, not waited for nor read whole.
    const int fd = ::open(native.constData(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) {
        why = reason(journalPath, errno);
        return false;
    }
    why = notRegular(journalPath, fd, native);
    QByteArray bytes;
    QByteArray block(1 << 14, Qt::Uninitialized);
    while (why.isEmpty() && bytes.size() <= kLargestJournal_bytes) {
        const ssize_t n = ::read(fd, block.data(), size_t(block.size()));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) why = reason(journalPath, errno);
        if (n <= 0) break;
        bytes.append(block.constData(), n);
    }
    ::close(fd);
    if (why.isEmpty() && !ParseFileSetJournal(bytes, members))
        why = journalPath + QLatin1String(": not a journal of a file set save");
    return why.isEmpty();
}

} // namespace

QByteArray FileSetJournalText(const QList<QByteArray>& members) {
    QByteArray text = QByteArray(kJournalHead) + '\n';
    for (const QByteArray& member : members) text += member.toPercentEncoding("/") + '\n';
    return text;
}

bool ParseFileSetJournal(const QByteArray& text, QList<QByteArray>& members) {
    members.clear();
    if (text.size() > kLargestJournal_bytes) return false;
    const QList<QByteArray> lines = text.split('\n');
    if (lines.first() != kJournalHead) return false;
    for (qsizetype i = 1; i < lines.size(); ++i) {
        if (lines[i].isEmpty()) continue;
        const QByteArray member = QByteArray::fromPercentEncoding(lines[i]);
        // Members are absolute paths of files; anything else is no journal of ours.
        if (!member.startsWith('/') || member.endsWith('/') || member.contains('\0') ||
            members.size() == kMostSetMembers) {
            members.clear();
            return false;
        }
        members << member;
    }
    return true;
}

bool CompleteFileSetSave(const QString& journalPath, QString* error) {
    QList<QByteArray> members;
    bool exists = false;
    QString why;
    if (!readJournal(journalPath, members, exists, why)) {
        if (error) *error = why;
        return false;
    }
    if (!exists) return true;
    for (const QByteArray& real : members) {
        // A member without its ".setnew" was renamed before the save stopped.
        if (std::rename(stagedName(real).constData(), real.constData()) != 0 && errno != ENOENT) {
            if (error) *error = reason(QFile::decodeName(real), errno);
            return false;
        }
        syncFolderOf(real);
    }
    const QByteArray native = NativePath(journalPath);
    if (::unlink(native.constData()) != 0 && errno != ENOENT) {
        if (error) *error = reason(journalPath, errno);
        return false;
    }
    syncFolderOf(native);
    return true;
}

bool WriteFileSetSafely(const QString& journalPath, const QList<QPair<QString, QByteArray>>& files, QString* error) {
    if (!CompleteFileSetSave(journalPath, error)) return false;
    QList<QByteArray> reals;
    for (const auto& [target, bytes] : files) {
        PendingFile pending(target);
        if (!pending.m_real.isEmpty()) ::unlink(stagedName(pending.m_real).constData());   // of a save cut short
        if (!pending.write(bytes, error) || !pending.commitTo(bytes.size(), stagedName(pending.m_real), error)) {
            for (const QByteArray& real : reals) ::unlink(stagedName(real).constData());
            return false;
        }
        reals << pending.m_real;
    }
    const QByteArray journal = FileSetJournalText(reals);
    // From here on the new set counts: an open completes it if we stop.
    if (!WriteFileSafely(journalPath, journal, error)) {
        for (const QByteArray& real : reals) ::unlink(stagedName(real).constData());
        return false;
    }
    return CompleteFileSetSave(journalPath, error);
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
