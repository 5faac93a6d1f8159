/*
 * Finds tile files and folders on disk whatever their letter case, and explains what stands in a
 * tile's place. Look-ups share one cache of folder listings, keyed by the path as written with its
 * final slash. Each use of a listing first checks the folder's stamp, so a changed folder is read
 * again. FindTileFile tries the exact path before it turns to the listings.
 */
#include "terrain/TileFiles.h"

#include "platform/FileKind.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>

#include <cerrno>
#include <sys/stat.h>

namespace terrain {
namespace {

// A folder's entries by lower-case name, valid while the folder's change
// time and identity stay the same.
struct FolderListing {
    dev_t device = 0;
    ino_t inode = 0;
    timespec changed{};
    QHash<QString, QString> files;     // lower-case name -> name
    QHash<QString, QString> folders;
};

// The one cache behind the look-ups, kept until ForgetTileFolderListings empties it. It has no
// lock of its own, so calls from several threads would need one outside.
QHash<QString, FolderListing>& listings() {
    static QHash<QString, FolderListing> cache;
    return cache;
}

bool sameStamp(const FolderListing& l, const struct stat& st) {
    return l.device == st.st_dev && l.inode == st.st_ino && l.changed.tv_sec == st.st_mtim.tv_sec &&
           l.changed.tv_nsec == st.st_mtim.tv_nsec;
}

// The listing of `folder` (with its final "/"), or nullptr when it is not a
// readable folder.
const FolderListing* listingOf(const QString& folder) {
    if (folder.isEmpty()) return nullptr;   // no folder set: not the working folder
    struct stat st {};
    if (stat(QFile::encodeName(folder).constData(), &st) != 0 || !S_ISDIR(st.st_mode)) {
        // A folder that has gone or become something else must not leave its old names behind.
        listings().remove(folder);
        return nullptr;
    }
    auto it = listings().find(folder);
    if (it != listings().end() && sameStamp(*it, st)) return &*it;
    FolderListing l;
    // The stamp comes from the stat made before the names are read. A change during the reading
    // then normally shows as a newer time, and the next call lists the folder again.
    l.device = st.st_dev;
    l.inode = st.st_ino;
    l.changed = st.st_mtim;
    const QDir dir(folder);
    for (const QFileInfo& info :
         dir.entryInfoList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Name)) {
        const QString key = info.fileName().toLower();
        QHash<QString, QString>& into = info.isDir() ? l.folders : l.files;
        if (!into.contains(key)) into.insert(key, info.fileName());   // first by name wins
    }
    return &*listings().insert(folder, l);
}

bool isDriveLetter(QChar c) { return c.isLetter() && c.unicode() < 128; }

} // namespace

QString WithFinalSlash(const QString& folder) {
    if (folder.isEmpty() || folder.endsWith(QLatin1Char('/'))) return folder;
    return folder + QLatin1Char('/');
}

QString LayerFolderPath(const QString& drv) {
    QString folder = drv.trimmed();
    folder.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (folder.size() == 1 && isDriveLetter(folder.at(0))) return QStringLiteral("/");
    // "c:\srtm" has become "c:/srtm" here; dropping three characters leaves "srtm", and the result
    // is "/srtm/". For "c:" nothing is left after the cut, which gives "/".
    if (folder.size() >= 2 && isDriveLetter(folder.at(0)) && folder.at(1) == QLatin1Char(':') &&
        (folder.size() == 2 || folder.at(2) == QLatin1Char('/')))
        folder = QLatin1Char('/') + folder.mid(3);
    return WithFinalSlash(folder);
}

bool LayerFolderSet(const QString& drv) { return !LayerFolderPath(drv).isEmpty(); }

QString FindTileFile(const QString& folder, const QString& relativePath) {
    if (folder.isEmpty()) return QString();
    const QString base = WithFinalSlash(folder);
    const QString direct = base + relativePath;
    // A name already in the right case costs one file check and no folder listing.
    if (QFileInfo(direct).isFile()) return direct;
    const QStringList parts = relativePath.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    QString at = base;
    for (qsizetype i = 0; i < parts.size(); ++i) {
        const FolderListing* listing = listingOf(at);
        if (!listing) return QString();
        const bool last = i == parts.size() - 1;
        // Only the last component may be a file, so a folder that bears a tile's name is not
        // returned as the tile.
        const QHash<QString, QString>& names = last ? listing->files : listing->folders;
        const auto found = names.constFind(parts[i].toLower());
        if (found == names.constEnd()) return QString();
        at += *found;
        if (!last) at += QLatin1Char('/');
    }
    return at;
}

QString FindTileFolder(const QString& folder, const QString& name) {
    const QString base = WithFinalSlash(folder);
    const FolderListing* listing = listingOf(base);
    if (!listing) return QString();
    const auto found = listing->folders.constFind(name.toLower());
    return found == listing->folders.constEnd() ? QString() : base + *found + QLatin1Char('/');
}

QStringList TileFilesMatching(const QString& folder, const QString& wildcard) {
    const QString base = WithFinalSlash(folder);
    QStringList found;
    const FolderListing* listing = listingOf(base);
    if (!listing) return found;
    const QRegularExpression pattern(QRegularExpression::wildcardToRegularExpression(wildcard),
                                     QRegularExpression::CaseInsensitiveOption);
    for (const QString& name : listing->files)
        if (pattern.match(name).hasMatch()) found << base + name;
    // The hash yields names in no fixed order; sorting gives callers the same order each time.
    found.sort();
    return found;
}

bool FolderHoldsFiles(const QString& folder) {
    const FolderListing* listing = listingOf(WithFinalSlash(folder));
    return listing && !listing->files.isEmpty();
}

void ForgetTileFolderListings() { listings().clear(); }

QString WhatBlocksTileName(const QString& path) {
    const QByteArray name = QFile::encodeName(path);
    struct stat st {};
    // lstat looks at the link itself, where stat would follow it and report a dangling link as
    // nothing there.
    if (::lstat(name.constData(), &st) != 0) return QString();
    if (S_ISLNK(st.st_mode)) {
        // Read before the stat call, so that nothing comes between that call and the test of
        // errno.
        const QString target = QFileInfo(path).symLinkTarget();
        if (::stat(name.constData(), &st) != 0) {
            if (errno == ELOOP) return QStringLiteral("it is a link that leads round in a loop");
            return QStringLiteral("it is a link to %1, which does not exist").arg(target);
        }
        if (S_ISREG(st.st_mode)) return QString();
        return QStringLiteral("it is a link to %1, which is %2")
            .arg(target, platform::PathKindWords(platform::KindOfPath(path)));
    }
    return platform::NotARegularFileMode(st.st_mode);
}

} // namespace terrain
