#pragma once
// The one way into a file the user, a setting or the system names.
//
// A name can stand for a pipe (FIFO), a socket, a device or a folder as well
// as for a file. Opening a FIFO for reading waits for a writer that may never
// come: a cities list made a FIFO froze the program for good, and a settings
// file linked to /dev/zero grew the program's memory until it was killed.
// Here the name is looked at first and what is no regular file is named for
// what it is ("it is not a regular file but a pipe (FIFO)"), before any call
// that could wait. The first open is non-blocking and looks at what it opened
// again, so that a name given to a FIFO in between is caught there too.
// Whole-file reads stop at a size the caller gives.
//
// Every problem is given in words that follow the path and a colon, as
// platform/FileKind.h does: "No such file or directory", "Permission denied",
// "it is a folder, not a file", "it is larger than 16777216 bytes".
//
// scripts/check-file-opens.py refuses any other way of opening a named file
// for reading in the program's sources.
#include <QByteArray>
#include <QString>

class QFile;

namespace platform {

// What a caller takes: a regular file (or a link to one), or a character
// device (a receiver on a serial port, which the caller opens itself).
enum class FileTakes { RegularFile, CharacterDevice };

// Opens `file` (closed; its name is set to `path`) for reading. "" when it
// is open, else why not. A FIFO, socket, device or folder is never opened.
QString OpenForReading(const QString& path, QFile& file);

// The whole file into `bytes`, when it holds at most `maxBytes`: a larger one
// is refused before its bytes are read (and a file that grows past the bound
// while it is read too). "" when all of it was read, else why not; `bytes` is
// then empty.
QString ReadWholeFile(const QString& path, qint64 maxBytes, QByteArray& bytes);

// For a caller that opens the path itself with its own means (a serial port):
// "" when the path names what the caller takes, else why not, in the words
// above. Looks only; opens nothing.
QString CheckFileKind(const QString& path, FileTakes takes);

} // namespace platform
