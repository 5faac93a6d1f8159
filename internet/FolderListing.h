#pragma once
// Listing the files of a folder tree, for the layers that take every file of
// a kind below a folder rather than tiles they name (BIL rasters).
#include <QString>
#include <QStringList>

#include <functional>

namespace internet {

// Appends to `list` the path of every entry of `folder` whose name is longer
// than four characters and has "." as its fourth character from the end
// (a dot and a three-letter extension), the folder's own entries first, in
// name order, then those of each subfolder (names not beginning with ".")
// in name order, depth first. A folder named that way is listed like a file
// and not searched. A folder reached twice through links is
// listed once. Entries already in the list stay. Stops as soon as
// keepGoing() answers false. Returns false when `folder` itself cannot be
// listed; subfolders that cannot be listed are added to *unreadable.
bool ListFilesBelow(const QString& folder, QStringList& list, const std::function<bool()>& keepGoing,
                    QStringList* unreadable = nullptr);

// The same inside a long task: does nothing unless a task runs (TaskCode
// above 0) and stops when the task is stopped.
bool ListFilesRecursive(const QString& folder, QStringList& list, QStringList* unreadable = nullptr);

} // namespace internet
