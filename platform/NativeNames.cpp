#include "platform/NativeNames.h"

#include "platform/Cp1252.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <map>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace platform {
namespace {

constexpr char kRootPrefix[] = "velatra-names-";

QString errnoText() { return QString::fromLocal8Bit(std::strerror(errno)); }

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

bool processAlive(pid_t pid) { return ::kill(pid, 0) == 0 || errno == EPERM; }

// Removes a tree of folders and links without following any link: alias
// folders hold only links, and what they lead to is the user's.
void removeTree(const QByteArray& folder) {
    if (DIR* dir = ::opendir(folder.constData())) {
        while (const dirent* entry = ::readdir(dir)) {
            const QByteArray name(entry->d_name);
            if (name == "." || name == "..") continue;
            const QByteArray path = folder + '/' + name;
            struct stat st {};
            if (::lstat(path.constData(), &st) != 0) continue;
            if (S_ISDIR(st.st_mode))
                removeTree(path);
            else
                ::unlink(path.constData());
        }
        ::closedir(dir);
    }
    ::rmdir(folder.constData());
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
};

class Aliases {
public:
    ~Aliases() {
        if (!m_root.isEmpty()) removeTree(QFile::encodeName(m_root));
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
            if (::mkdir(QFile::encodeName(folder.alias).constData(), 0700) != 0 && errno != EEXIST) {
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

    const AliasFolder* folderOfAlias(const QString& alias) const {
        for (const AliasFolder& f : m_folders)
            if (f.alias == alias) return &f;
        return nullptr;
    }

    QString root() const { return m_root; }

private:
    bool ensureRoot(QString* error) {
        if (!m_root.isEmpty()) return true;
        const QString runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
        if (runtime.isEmpty()) {
            if (error) *error = QStringLiteral("no runtime folder for aliases of file names");
            return false;
        }
        removeStaleRoots(QFile::encodeName(runtime));
        const QString root = runtime + QLatin1Char('/') + QLatin1String(kRootPrefix) + QString::number(::getpid());
        if (::mkdir(QFile::encodeName(root).constData(), 0700) != 0 && errno != EEXIST) {
            if (error) *error = root + QLatin1String(": ") + errnoText();
            return false;
        }
        m_root = root;
        return true;
    }

    // Alias roots of runs that ended without removing theirs.
    static void removeStaleRoots(const QByteArray& runtime) {
        DIR* dir = ::opendir(runtime.constData());
        if (!dir) return;
        std::vector<QByteArray> stale;
        while (const dirent* entry = ::readdir(dir)) {
            const QByteArray name(entry->d_name);
            if (!name.startsWith(kRootPrefix)) continue;
            bool ok = false;
            const long pid = name.mid(int(std::strlen(kRootPrefix))).toLong(&ok);
            if (ok && pid > 0 && pid != ::getpid() && !processAlive(pid_t(pid))) stale.push_back(runtime + '/' + name);
        }
        ::closedir(dir);
        for (const QByteArray& path : stale) removeTree(path);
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
    if (native.isEmpty())
        native = folder->native + (folder->native.endsWith('/') ? "" : "/") + QFile::encodeName(first);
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
    return alias + QLatin1Char('/') +
           (spelling != made->spellings.end() ? spelling->second : withinNameLimit(SpelledName(name)));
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
    for (int i = 0; i < argc; ++i) keptArguments().emplace_back(argv[i]);
    argumentsKept() = true;
}

QStringList SpellableArguments() {
    if (!argumentsKept()) return QCoreApplication::arguments().mid(1);
    QStringList spelled;
    const std::vector<QByteArray>& kept = keptArguments();
    for (std::size_t i = 1; i < kept.size(); ++i) {
        // An argument that is no file's name (or names none that exists) is
        // kept as Qt reads it.
        QString path;
        if (!IsSpellableName(kept[i])) {
            struct stat st {};
            if (::stat(kept[i].constData(), &st) == 0) path = SpellablePath(kept[i]);
        }
        spelled.append(path.isEmpty() ? QFile::decodeName(kept[i]) : path);
    }
    return spelled;
}

}   // namespace platform
