#include "internet/FolderListing.h"

#include "core/TaskControl.h"

#include <QDir>
#include <QFileInfo>
#include <QSet>

namespace internet {

namespace {

// "name.ext": longer than four characters with the dot fourth from the end.
bool hasThreeLetterExtension(const QString& name) {
    return name.size() > 4 && name.at(name.size() - 4) == QLatin1Char('.');
}

bool walk(const QString& folder, QStringList& list, const std::function<bool()>& keepGoing,
          QStringList* unreadable, QSet<QString>& visited) {
    const QFileInfo info(folder);
    const QString canonical = info.canonicalFilePath();
    if (!info.isDir() || !info.isReadable() || canonical.isEmpty()) return false;
    if (visited.contains(canonical)) return true;
    visited.insert(canonical);
    const QFileInfoList entries = QDir(folder).entryInfoList(
        QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Name | QDir::IgnoreCase);
    const QString base = folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/');
    QStringList subfolders;
    for (const QFileInfo& e : entries) {
        if (!keepGoing()) return true;
        const QString name = e.fileName();
        // The name decides, not the kind of entry: a folder named like a
        // file ("maps.cdr") is offered to the reader, which refuses it, and
        // is never searched.
        if (hasThreeLetterExtension(name)) list << base + name;
        else if (e.isDir() && !name.startsWith(QLatin1Char('.'))) subfolders << base + name;
    }
    for (const QString& sub : subfolders) {
        if (!keepGoing()) return true;
        if (!walk(sub, list, keepGoing, unreadable, visited) && unreadable) *unreadable << sub;
    }
    return true;
}

} // namespace

bool ListFilesBelow(const QString& folder, QStringList& list, const std::function<bool()>& keepGoing,
                    QStringList* unreadable) {
    QSet<QString> visited;
    return walk(folder, list, keepGoing, unreadable, visited);
}

bool ListFilesRecursive(const QString& folder, QStringList& list, QStringList* unreadable) {
    if (StopAsked()) return true;
    return ListFilesBelow(folder, list, [] { return TaskGoesOn(); }, unreadable);
}

} // namespace internet
