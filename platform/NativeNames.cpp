#include "platform/NativeNames.h"

#include "platform/Cp1252.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <map>
#include <mutex>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace platform {
namespace {

constexpr char kRootPrefix[] = "velatra-names-";
// The name a root is made and locked under before it takes its own.
constexpr char kStagedPrefix[] = ".velatra-names-new-";
// Names tried for a root: the process number, then "-2", "-3", ... after it
// while live runs of other PID namespaces hold the names before.
constexpr int kMostRootNames = 16;
constexpr int kMostStagingAttempts = 3;

QString errnoText() { return QString::fromLocal8Bit(std::strerror(errno)); }

std::atomic<bool> exclusiveRenameRefused{false};

// The rename that puts a new root under its name only where nothing stands.
int renameWhereNothingStands(int runtimeFd, const QByteArray& from, const QByteArray& to) {
    if (exclusiveRenameRefused.load()) {
        errno = EINVAL;
        return -1;
    }
    return ::renameat2(runtimeFd, from.constData(), runtimeFd, to.constData(), RENAME_NOREPLACE);
}

// Length of the valid UTF-8 sequence at `at`, or 0 when the byte there does
// not start one (stray continuation, overlong form, surrogate, beyond
// U+10FFFF).
int utf8SequenceAt(const unsigned char* at, const unsigned char* end) {
    const unsigned char lead = at[0];
    if (lead < 0x80) return 1;
    int length = 0;
    unsigned minimum = 0;
    unsigned code = 0;
    if ((lead & 0xE0) == 0xC0) {
        length = 2, minimum = 0x80, code = lead & 0x1F;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3, minimum = 0x800, code = lead & 0x0F;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4, minimum = 0x10000, code = lead & 0x07;
    } else {
        return 0;
    }
    if (end - at < length) return 0;
    for (int i = 1; i < length; ++i) {
        if ((at[i] & 0xC0) != 0x80) return 0;
        code = (code << 6) | (at[i] & 0x3F);
    }
    if (code < minimum || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return 0;
    return length;
}

// "name~2.ext": the n-th spelling of a name that two entries share.
QString numbered(const QString& name, int n) {
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    const QString mark = QStringLiteral("~%1").arg(n);
    return dot > 0 ? name.left(dot) + mark + name.mid(dot) : name + mark;
}

// A spelling within the file system's limit on a name (255 bytes): a byte
// of code page 1252 takes two or three in UTF-8, so a long name can grow
// past it. The end of its stem goes, the extension stays, and room is left
// for a "~N" mark.
QString withinNameLimit(const QString& spelled) {
    constexpr qsizetype kNameMax = 255, kRoomForMark = 8;
    if (QFile::encodeName(spelled).size() <= kNameMax) return spelled;
    qsizetype dot = spelled.lastIndexOf(QLatin1Char('.'));
    if (dot <= 0 || spelled.size() - dot > 16) dot = spelled.size();
    QString stem = spelled.left(dot);
    const QString extension = spelled.mid(dot);
    const qsizetype budget = kNameMax - kRoomForMark - QFile::encodeName(extension).size();
    while (!stem.isEmpty() && QFile::encodeName(stem).size() > budget) {
        stem.chop(1);
        if (!stem.isEmpty() && stem.back().isHighSurrogate()) stem.chop(1);
    }
    return stem + QStringLiteral("~1") + extension;
}

// The deepest an alias root goes: the root, its numbered alias folders, and
// the links in them. Anything deeper under a name of ours is not ours.
constexpr int kDeepestRemoval = 4;

// The entry names of the folder open at `fd` (the descriptor stays open).
std::vector<QByteArray> namesIn(int fd) {
    std::vector<QByteArray> names;
    const int listed = ::dup(fd);
    if (listed < 0) return names;
    DIR* dir = ::fdopendir(listed);
    if (!dir) {
        ::close(listed);
        return names;
    }
    while (const dirent* entry = ::readdir(dir)) {
        const QByteArray name(entry->d_name);
        if (name != "." && name != "..") names.push_back(name);
    }
    ::closedir(dir);
    return names;
}

void removeContentsOf(int folderFd, int depth);

// Removes the entry `name` of the folder open at `folderFd` and, when it is
// a folder, what it holds, without following any link: every step is taken
// relative to a folder already open, and a link is removed itself, never
// what it leads to (the user's files). A name swapped for a link between two
// steps is refused by the kernel (O_NOFOLLOW), not followed.
void removeEntryAt(int folderFd, const QByteArray& name, int depth) {
    if (::unlinkat(folderFd, name.constData(), 0) == 0 || (errno != EISDIR && errno != EPERM)) return;
    if (depth >= kDeepestRemoval) return;
    const int fd = ::openat(folderFd, name.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return;
    removeContentsOf(fd, depth + 1);
    ::close(fd);
    ::unlinkat(folderFd, name.constData(), AT_REMOVEDIR);
}

void removeContentsOf(int folderFd, int depth) {
    for (const QByteArray& name : namesIn(folderFd)) removeEntryAt(folderFd, name, depth);
}

// Why the folder open at `fd` is no alias root this program made: one is a
// real folder of this user's that no one else may enter (made 0700). ""
// when it is one.
QString notAnOwnRoot(int fd) {
    struct stat st {};
    if (::fstat(fd, &st) != 0) return errnoText();
    if (!S_ISDIR(st.st_mode)) return QStringLiteral("it is not a folder");
    if (st.st_uid != ::geteuid()) return QStringLiteral("it belongs to another user (%1)").arg(st.st_uid);
    if ((st.st_mode & 07777) != 0700)
        return QStringLiteral("others may enter it (permissions %1, not 700)")
            .arg(st.st_mode & 07777, 3, 8, QLatin1Char('0'));
    return QString();
}

// Why what stands under `name` in the runtime folder is no alias root of
// this program's; "" when it is one.
QString notAnOwnRootAt(int runtimeFd, const QByteArray& name) {
    struct stat st {};
    if (::fstatat(runtimeFd, name.constData(), &st, AT_SYMLINK_NOFOLLOW) != 0) return errnoText();
    if (S_ISLNK(st.st_mode)) return QStringLiteral("it is a symbolic link, not a folder");
    const int fd = ::openat(runtimeFd, name.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return errno == ENOTDIR ? QStringLiteral("it is not a folder") : errnoText();
    const QString why = notAnOwnRoot(fd);
    ::close(fd);
    return why;
}

QByteArray readLink(const QByteArray& link) {
    char target[PATH_MAX];
    const ssize_t n = ::readlink(link.constData(), target, sizeof target);
    return n > 0 ? QByteArray(target, n) : QByteArray();
}

// The entries of a folder, those Qt can spell first (they keep their own
// names), each group in byte order, so that spellings are stable.
std::vector<QByteArray> entriesOf(const QByteArray& folder, bool* ok) {
    std::vector<QByteArray> entries;
    DIR* dir = ::opendir(folder.constData());
    *ok = dir != nullptr;
    if (!dir) return entries;
    while (const dirent* entry = ::readdir(dir)) {
        const QByteArray name(entry->d_name);
        if (name != "." && name != "..") entries.push_back(name);
    }
    ::closedir(dir);
    std::sort(entries.begin(), entries.end());
    std::stable_partition(entries.begin(), entries.end(), [](const QByteArray& name) { return IsSpellableName(name); });
    return entries;
}

struct AliasFolder {
    QByteArray native;                         // the real folder, canonical
    QString alias;                             // its alias folder
    std::map<QByteArray, QString> spellings;   // native entry name -> its name in the alias folder
    // Files asked for before they exist (a save's new file): the name given
    // out for each -> its native name, so that the file is made under the
    // bytes it was asked for.
    std::map<QString, QByteArray> newNames;
};

class Aliases {
public:
    ~Aliases() {
        if (m_rootFd < 0) return;
        // The lock is held until the root is gone: no other run takes it for
        // a stale one meanwhile and starts removing it too.
        removeContentsOf(m_rootFd, 1);
        const int runtimeFd = ::open(m_runtime.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (runtimeFd >= 0) {
            ::unlinkat(runtimeFd, m_rootName.constData(), AT_REMOVEDIR);
            ::close(runtimeFd);
        }
        ::close(m_rootFd);
    }

    // The alias folder of a real folder, made or brought up to date.
    QString aliasFor(const QByteArray& nativeFolder, QString* error, const AliasFolder** made = nullptr) {
        char canonical[PATH_MAX];
        if (!::realpath(nativeFolder.constData(), canonical)) {
            if (error) *error = errnoText();
            return {};
        }
        const QByteArray native(canonical);
        if (!ensureRoot(error)) return {};
        auto it =
            std::find_if(m_folders.begin(), m_folders.end(), [&](const AliasFolder& f) { return f.native == native; });
        if (it == m_folders.end()) {
            AliasFolder folder;
            folder.native = native;
            folder.alias = m_root + QLatin1Char('/') + QString::number(m_folders.size() + 1);
            const QByteArray number = QByteArray::number(qsizetype(m_folders.size() + 1));
            if (::mkdirat(m_rootFd, number.constData(), 0700) != 0 && errno != EEXIST) {
                if (error) *error = folder.alias + QLatin1String(": ") + errnoText();
                return {};
            }
            m_folders.push_back(folder);
            it = std::prev(m_folders.end());
        }
        if (!refresh(*it, error)) return {};
        if (made) *made = &*it;
        return it->alias;
    }

    AliasFolder* folderOfAlias(const QString& alias) {
        for (AliasFolder& f : m_folders)
            if (f.alias == alias) return &f;
        return nullptr;
    }

    const AliasFolder* folderOfAlias(const QString& alias) const {
        for (const AliasFolder& f : m_folders)
            if (f.alias == alias) return &f;
        return nullptr;
    }

    QString root() const { return m_root; }

private:
    // Makes this run's alias root: a fresh folder in the runtime folder,
    // private (0700), locked for as long as the program runs (an flock on the
    // folder itself, which the kernel drops when the program ends, however
    // it ends). A root is made, never found: it is made and locked under a
    // name of its own, then renamed to the root's name only where nothing
    // stands, so no other run ever sees it unlocked. What stands under the
    // name is either refused by name (a link, a file, a folder of another
    // user's or that others may enter: no root of ours) or, when it is a
    // root that a live run holds (the same process number in another PID
    // namespace sharing the runtime folder), left to it while this run takes
    // the next name.
    bool ensureRoot(QString* error) {
        if (m_rootFd >= 0) return true;
        const QString runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
        if (runtime.isEmpty()) {
            if (error) *error = runtimeFolderProblem();
            return false;
        }
        const QByteArray runtimeNative = QFile::encodeName(runtime);
        const int runtimeFd = ::open(runtimeNative.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (runtimeFd < 0) {
            if (error) *error = runtime + QLatin1String(": ") + errnoText();
            return false;
        }
        removeStaleRoots(runtimeFd);
        const QByteArray base = QByteArray(kRootPrefix) + QByteArray::number(::getpid());
        QString why;
        QByteArray staged;
        int rootFd = makeLockedFolder(runtimeNative, staged, &why);
        if (rootFd < 0) why = runtime + QLatin1Char('/') + QFile::decodeName(base) + QLatin1String(": ") + why;
        // Where the runtime folder's file system refuses the exclusive
        // rename, the root is made under its own name instead.
        bool inPlace = false;
        for (int n = 1; n <= kMostRootNames && (rootFd >= 0 || inPlace) && why.isEmpty(); ++n) {
            const QByteArray name = n == 1 ? base : base + '-' + QByteArray::number(n);
            const QString shown = runtime + QLatin1Char('/') + QFile::decodeName(name);
            int err = 0;
            if (!inPlace) {
                if (renameWhereNothingStands(runtimeFd, staged, name) == 0) {
                    takeRoot(runtimeNative, name, shown, rootFd);
                    rootFd = -1;
                    break;
                }
                err = errno;
                if (err == EINVAL || err == ENOSYS) {
                    // NFS and some other file systems know no such rename.
                    removeEntryAt(runtimeFd, staged, 0);
                    ::close(rootFd);
                    rootFd = -1;
                    inPlace = true;
                }
            }
            if (inPlace) {
                QString notOurs;
                const int madeFd = makeRootInPlace(runtimeFd, name, &err, &notOurs);
                if (madeFd >= 0) {
                    takeRoot(runtimeNative, name, shown, madeFd);
                    break;
                }
                if (!notOurs.isEmpty()) {
                    why = shown + QLatin1String(": ") + notOurs;
                    break;
                }
            }
            if (err != EEXIST) {
                why = shown + QLatin1String(": ") + QString::fromLocal8Bit(std::strerror(err));
            } else if (const QString foreign = notAnOwnRootAt(runtimeFd, name); !foreign.isEmpty()) {
                why = shown + QLatin1String(": ") + foreign +
                      QLatin1String("; the folder for aliases of file names is made only where nothing stands "
                                    "(remove it)");
            }
            // Without a reason: a live run holds the name, the next is tried.
        }
        if (rootFd >= 0) {
            removeEntryAt(runtimeFd, staged, 0);
            ::close(rootFd);
        }
        ::close(runtimeFd);
        if (m_rootFd >= 0) return true;
        if (why.isEmpty())
            why = runtime + QLatin1String(": every name for the folder of aliases of file names is taken");
        if (error) *error = why;
        return false;
    }

    void takeRoot(const QByteArray& runtime, const QByteArray& name, const QString& shown, int fd) {
        m_runtime = runtime;
        m_rootName = name;
        m_root = shown;
        m_rootFd = fd;
    }

    // The root made directly under its name, for a file system without the
    // exclusive rename: mkdir is exclusive everywhere (EEXIST when anything
    // stands there), so the folder is fresh; it is then locked, made 0700
    // whatever the umask took, and checked to be still the folder under the
    // name. A run removing stale roots may take it for one in the moment
    // before its lock: then it is made again. Its descriptor, or -1 with
    // *err set (EEXIST: the name is taken) or *notOurs saying why what was
    // made is no root of ours.
    static int makeRootInPlace(int runtimeFd, const QByteArray& name, int* err, QString* notOurs) {
        for (int attempt = 0; attempt < kMostStagingAttempts; ++attempt) {
            if (::mkdirat(runtimeFd, name.constData(), 0700) != 0) {
                *err = errno;
                return -1;
            }
            const int fd = ::openat(runtimeFd, name.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
            if (fd < 0) continue;
            if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
                // Held by a run that removes it as a stale root.
                ::close(fd);
                continue;
            }
            struct stat held {}, named {};
            if (::fchmod(fd, 0700) != 0 || ::fstat(fd, &held) != 0 ||
                ::fstatat(runtimeFd, name.constData(), &named, AT_SYMLINK_NOFOLLOW) != 0 ||
                held.st_ino != named.st_ino || held.st_dev != named.st_dev) {
                ::close(fd);
                continue;
            }
            if (const QString foreign = notAnOwnRoot(fd); !foreign.isEmpty()) {
                *notOurs = foreign;
                ::close(fd);
                ::unlinkat(runtimeFd, name.constData(), AT_REMOVEDIR);
                return -1;
            }
            return fd;
        }
        *err = EEXIST;
        return -1;
    }

    // A new private folder in the runtime folder under a name of its own
    // (kStagedPrefix and random characters), locked; its descriptor, or -1
    // with *why set. A run that removes stale roots meanwhile may take it
    // for one in the moment between its making and its lock: then another
    // is made.
    static int makeLockedFolder(const QByteArray& runtime, QByteArray& name, QString* why) {
        for (int attempt = 0; attempt < kMostStagingAttempts; ++attempt) {
            QByteArray pattern = runtime + '/' + kStagedPrefix + "XXXXXX";
            if (!::mkdtemp(pattern.data())) {
                *why = errnoText();
                return -1;
            }
            name = pattern.mid(runtime.size() + 1);
            const int fd = ::open(pattern.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
            if (fd < 0) continue;
            // The process's umask may have taken bits from 0700.
            if (::flock(fd, LOCK_EX | LOCK_NB) != 0 || ::fchmod(fd, 0700) != 0) {
                *why = errnoText();
                ::close(fd);
                ::rmdir(pattern.constData());
                return -1;
            }
            // Still the folder under its name, now that it is locked?
            struct stat held {}, named {};
            if (::fstat(fd, &held) != 0 || ::lstat(pattern.constData(), &named) != 0 || held.st_ino != named.st_ino ||
                held.st_dev != named.st_dev) {
                ::close(fd);
                continue;
            }
            if (const QString foreign = notAnOwnRoot(fd); !foreign.isEmpty()) {
                *why = foreign;
                ::close(fd);
                ::rmdir(pattern.constData());
                return -1;
            }
            return fd;
        }
        *why = QStringLiteral("its folder was removed each time it was made");
        return -1;
    }

    // Why there is no runtime folder: the one the environment names, and
    // what is wrong with it.
    static QString runtimeFolderProblem() {
        QString text = QStringLiteral("no runtime folder for aliases of file names");
        const QByteArray named = qgetenv("XDG_RUNTIME_DIR");
        if (named.isEmpty()) return text + QLatin1String(" (XDG_RUNTIME_DIR is not set)");
        struct stat st {};
        QString why;
        if (::stat(named.constData(), &st) != 0) why = errnoText();
        else if (!S_ISDIR(st.st_mode)) why = QStringLiteral("it is not a folder");
        else if (st.st_uid != ::geteuid()) why = QStringLiteral("it belongs to another user (%1)").arg(st.st_uid);
        else why = QStringLiteral("it is not private to this user");
        return text + QLatin1String(": XDG_RUNTIME_DIR ") + QFile::decodeName(named) + QLatin1String(": ") + why;
    }

    // Removes the alias roots of runs that ended without removing theirs,
    // and folders a run was making when it was killed: one is stale when its
    // lock can be taken, which the kernel allows only once the program that
    // held it has ended, in whatever PID namespace it ran. A process number
    // says nothing across namespaces that share the runtime folder. What is
    // no root of ours (a link, a file, another user's folder) is never
    // entered, and nothing in a root is followed.
    static void removeStaleRoots(int runtimeFd) {
        for (const QByteArray& name : namesIn(runtimeFd)) {
            if (!name.startsWith(kRootPrefix) && !name.startsWith(kStagedPrefix)) continue;
            const int rootFd = ::openat(runtimeFd, name.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
            if (rootFd < 0) continue;
            // Held while removing: a third run sees it in use.
            if (notAnOwnRoot(rootFd).isEmpty() && ::flock(rootFd, LOCK_EX | LOCK_NB) == 0) {
                removeContentsOf(rootFd, 1);
                ::unlinkat(runtimeFd, name.constData(), AT_REMOVEDIR);
            }
            ::close(rootFd);
        }
    }

    // One link per entry of the real folder; links of entries gone are removed.
    static bool refresh(AliasFolder& folder, QString* error) {
        bool ok = false;
        const std::vector<QByteArray> entries = entriesOf(folder.native, &ok);
        if (!ok) {
            if (error) *error = QFile::decodeName(folder.native) + QLatin1String(": ") + errnoText();
            return false;
        }
        std::map<QByteArray, QString> spellings;   // native name -> link name
        struct Link {
            QByteArray target;      // what it leads to
            bool inPlace = false;   // the alias folder already holds it
        };
        std::map<QString, Link> links;             // by link name
        const QByteArray prefix = folder.native + (folder.native.endsWith('/') ? "" : "/");
        for (const QByteArray& name : entries) {
            const QString spelled = withinNameLimit(SpelledName(name));
            QString unique = spelled;
            for (int n = 2; links.count(unique); ++n) unique = numbered(spelled, n);
            links[unique].target = prefix + name;
            spellings[name] = unique;
        }
        const QByteArray aliasBytes = QFile::encodeName(folder.alias);
        bool listed = false;
        for (const QByteArray& name : entriesOf(aliasBytes, &listed)) {
            const QByteArray link = aliasBytes + '/' + name;
            const auto wanted = links.find(QFile::decodeName(name));
            if (wanted != links.end() && readLink(link) == wanted->second.target)
                wanted->second.inPlace = true;
            else
                ::unlink(link.constData());
        }
        for (const auto& [spelling, wanted] : links) {
            if (wanted.inPlace) continue;
            const QByteArray link = aliasBytes + '/' + QFile::encodeName(spelling);
            const QByteArray& target = wanted.target;
            if (::symlink(target.constData(), link.constData()) != 0) {
                if (error) *error = folder.alias + QLatin1String(": ") + errnoText();
                return false;
            }
        }
        folder.spellings = std::move(spellings);
        return true;
    }

    QString m_root;
    QByteArray m_runtime;    // the runtime folder the root is in
    QByteArray m_rootName;   // its name there
    int m_rootFd = -1;       // holds the root's lock for the life of the program
    std::vector<AliasFolder> m_folders;
};

std::mutex& aliasesLock() {
    static std::mutex lock;
    return lock;
}

Aliases& aliases() {
    static Aliases instance;
    return instance;
}

std::vector<QByteArray>& keptArguments() {
    static std::vector<QByteArray> arguments;
    return arguments;
}

bool& argumentsKept() {
    static bool kept = false;
    return kept;
}

QStringList& argumentProblems() {
    static QStringList problems;
    return problems;
}

QString absoluteClean(const QString& path) { return QDir::cleanPath(QFileInfo(path).absoluteFilePath()); }

// NativePath() with the aliases already locked.
QByteArray nativePathOf(const Aliases& all, const QString& path) {
    const QString root = all.root();
    if (root.isEmpty() || path.isEmpty()) return QFile::encodeName(path);
    const QString clean = absoluteClean(path);
    if (!clean.startsWith(root + QLatin1Char('/'))) return QFile::encodeName(path);
    const QString inRoot = clean.mid(root.size() + 1);
    const AliasFolder* folder = all.folderOfAlias(root + QLatin1Char('/') + inRoot.section(QLatin1Char('/'), 0, 0));
    if (!folder) return QFile::encodeName(path);
    const QString first = inRoot.section(QLatin1Char('/'), 1, 1);
    const QString rest = inRoot.section(QLatin1Char('/'), 2);
    if (first.isEmpty()) return folder->native;
    // An entry leads where its link leads; a name with no link yet is a new
    // file of the real folder.
    QByteArray native = readLink(QFile::encodeName(folder->alias + QLatin1Char('/') + first));
    if (native.isEmpty()) {
        const auto asked = folder->newNames.find(first);
        native = folder->native + (folder->native.endsWith('/') ? "" : "/") +
                 (asked != folder->newNames.end() ? asked->second : QFile::encodeName(first));
    }
    if (!rest.isEmpty()) native += '/' + QFile::encodeName(rest);
    return native;
}

}   // namespace

bool IsSpellableName(const QByteArray& nativeName) {
    return QFile::encodeName(QFile::decodeName(nativeName)) == nativeName;
}

QString SpelledName(const QByteArray& nativeName) {
    const auto* at = reinterpret_cast<const unsigned char*>(nativeName.constData());
    const auto* end = at + nativeName.size();
    QString spelled;
    QByteArray run;   // valid UTF-8 not yet decoded
    while (at < end) {
        const int length = utf8SequenceAt(at, end);
        if (length > 0) {
            run.append(reinterpret_cast<const char*>(at), length);
            at += length;
            continue;
        }
        spelled += QString::fromUtf8(run);
        run.clear();
        spelled += fromCp1252(QByteArray(1, char(*at)));
        ++at;
    }
    return spelled + QString::fromUtf8(run);
}

QString SpellablePath(const QByteArray& nativePath, QString* error) {
    if (IsSpellableName(nativePath)) return QFile::decodeName(nativePath);
    QByteArray absolute = nativePath;
    if (!absolute.startsWith('/')) {
        char cwd[PATH_MAX];
        if (!::getcwd(cwd, sizeof cwd)) {
            if (error) *error = errnoText();
            return {};
        }
        absolute = QByteArray(cwd) + '/' + absolute;
    }
    while (absolute.size() > 1 && absolute.endsWith('/')) absolute.chop(1);
    const qsizetype slash = absolute.lastIndexOf('/');
    const QByteArray folder = slash > 0 ? absolute.left(slash) : QByteArray("/");
    const QByteArray name = absolute.mid(slash + 1);
    std::lock_guard<std::mutex> guard(aliasesLock());
    const AliasFolder* made = nullptr;
    const QString alias = aliases().aliasFor(folder, error, &made);
    if (alias.isEmpty()) {
        if (error) *error = SpelledName(nativePath) + QLatin1String(": ") + *error;
        return {};
    }
    const auto spelling = made->spellings.find(name);
    if (spelling != made->spellings.end()) return alias + QLatin1Char('/') + spelling->second;
    // A file not made yet: it gets a name no entry of the folder spells, and
    // a path to it leads to these very bytes (NativePath).
    AliasFolder* aliasFolder = aliases().folderOfAlias(alias);
    const QString spelled = withinNameLimit(SpelledName(name));
    QString unique = spelled;
    const auto taken = [aliasFolder, &name](const QString& candidate) {
        for (const auto& [native, spelledAs] : aliasFolder->spellings)
            if (spelledAs == candidate) return true;
        const auto asked = aliasFolder->newNames.find(candidate);
        return asked != aliasFolder->newNames.end() && asked->second != name;
    };
    for (int n = 2; aliasFolder && taken(unique); ++n) unique = numbered(spelled, n);
    if (aliasFolder) aliasFolder->newNames[unique] = name;
    return alias + QLatin1Char('/') + unique;
}

QString PathOfNativeBytes(const QByteArray& nativePath) {
    if (nativePath.isEmpty()) return {};
    struct stat st {};
    if (::stat(nativePath.constData(), &st) != 0) return {};
    return SpellablePath(nativePath);
}

QString AliasFolderFor(const QString& folder) {
    std::lock_guard<std::mutex> guard(aliasesLock());
    Aliases& all = aliases();
    const QString clean = absoluteClean(folder);
    if (all.folderOfAlias(clean)) {
        // Re-entered: new files of the real folder appear, removed ones go.
        all.aliasFor(all.folderOfAlias(clean)->native, nullptr);
        return {};
    }
    const QByteArray native = nativePathOf(all, clean);
    bool ok = false;
    const std::vector<QByteArray> entries = entriesOf(native, &ok);
    const bool needsAlias =
        std::any_of(entries.begin(), entries.end(), [](const QByteArray& name) { return !IsSpellableName(name); });
    return needsAlias ? all.aliasFor(native, nullptr) : QString();
}

QByteArray NativePath(const QString& path) {
    std::lock_guard<std::mutex> guard(aliasesLock());
    return nativePathOf(aliases(), path);
}

bool IsInAliasFolder(const QString& path) {
    std::lock_guard<std::mutex> guard(aliasesLock());
    const QString root = aliases().root();
    return !root.isEmpty() && absoluteClean(path).startsWith(root + QLatin1Char('/'));
}

QString UserPath(const QString& path) {
    if (!IsInAliasFolder(path)) return path;
    return SpelledName(NativePath(path));
}

QString WithUserPaths(const QString& text) {
    std::lock_guard<std::mutex> guard(aliasesLock());
    const Aliases& all = aliases();
    const QString root = all.root();
    if (root.isEmpty() || !text.contains(root)) return text;
    QString out;
    qsizetype from = 0;
    for (qsizetype at = text.indexOf(root, from); at >= 0; at = text.indexOf(root, from)) {
        // The alias folder is the root and one number: ".../3" and not ".../31".
        qsizetype end = at + root.size();
        const AliasFolder* folder = nullptr;
        if (end < text.size() && text[end] == QLatin1Char('/')) {
            qsizetype digits = end + 1;
            while (digits < text.size() && text[digits].isDigit()) ++digits;
            folder = all.folderOfAlias(text.mid(at, digits - at));
            if (folder) end = digits;
        }
        out += text.mid(from, at - from);
        out += folder ? SpelledName(folder->native) : text.mid(at, end - at);
        from = end;
    }
    return out + text.mid(from);
}

void KeepNativeArguments(int argc, const char* const* argv) {
    keptArguments().clear();
    argumentProblems().clear();
    for (int i = 0; i < argc; ++i) keptArguments().emplace_back(argv[i]);
    argumentsKept() = true;
}

QStringList ArgumentProblems() { return argumentProblems(); }

void SetExclusiveRenameRefused(bool refused) { exclusiveRenameRefused.store(refused); }

QStringList SpellableArguments() {
    if (!argumentsKept()) return QCoreApplication::arguments().mid(1);
    QStringList spelled;
    QStringList& problems = argumentProblems();
    problems.clear();
    const std::vector<QByteArray>& kept = keptArguments();
    for (std::size_t i = 1; i < kept.size(); ++i) {
        // An argument that is no file's name (or names none that exists) is
        // kept as Qt reads it. One that names a file Qt cannot reach without
        // an alias, where none can be made (or a path that cannot be looked
        // at: a loop of links), is noted with the system's reason: the file
        // is there, and "it does not exist" would be wrong.
        QString path;
        if (!IsSpellableName(kept[i])) {
            struct stat st {};
            if (::stat(kept[i].constData(), &st) == 0) {
                QString why;
                path = SpellablePath(kept[i], &why);
                if (path.isEmpty()) problems << why;
            } else if (errno != ENOENT && errno != ENOTDIR) {
                problems << SpelledName(kept[i]) + QLatin1String(": ") + errnoText();
            }
        }
        spelled.append(path.isEmpty() ? QFile::decodeName(kept[i]) : path);
    }
    return spelled;
}

}   // namespace platform
