#pragma once
// What a path names, for messages about files that are read: a name that
// stands for a folder, a pipe or a device is no missing file, and is not
// opened (opening a pipe waits for a writer that may never come).
#include <QString>

namespace platform {

// "" when `path` names a regular file (or a link to one). Otherwise why it
// is no file to read, in words that follow the path and a colon: "file not
// found", "it is a folder, not a file", "it is not a regular file but a
// pipe (FIFO)", ... or the system's reason when the path cannot be looked at.
QString NotARegularFile(const QString& path);

// The same words for a file whose mode (st_mode of stat(2)) is known: "" for
// a regular file.
QString NotARegularFileMode(unsigned mode);

// What a path names, links followed, looked at without opening it.
enum class PathKind { Missing, Unreadable, RegularFile, Folder, Pipe, CharacterDevice, BlockDevice, Socket, Other };

// The kind of `path`; for Unreadable, the system's reason in `reason`.
PathKind KindOfPath(const QString& path, QString* reason = nullptr);

// The kind in words that follow "is" or "but": "a regular file", "a folder",
// "a pipe (FIFO)", "a character device", "a block device", "a socket"; ""
// for Missing and Unreadable.
QString PathKindWords(PathKind kind);

} // namespace platform
