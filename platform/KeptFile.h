#pragma once
// A small text file read once and kept in memory: the settings stores read a key at a time,
// and the program reads dozens of keys at start-up and whenever a window opens. Reading and
// splitting the whole file for every key was the cost; now the file is read again only when
// it changed on disk (another program, a hand edit) or after our own write, which puts what
// it wrote into memory directly.
//
// "Changed on disk" is judged by the file's stamp: device, inode, size and modification and
// status-change times to the nanosecond. Our saves rename a new file over the old one (a new
// inode); editors either do the same or change the size or the times. A rewrite in place of
// exactly the same size within the same nanosecond tick would go unnoticed.
//
// The lines are kept as bytes, split at LF only (a CR before it stays part of the line), so
// a store that rewrites one line can give every other line back byte for byte.
#include "platform/SafeFileWrite.h"

#include <QByteArray>
#include <QList>
#include <QString>

namespace platform {

struct KeptLines {
    enum class Status { Ok, Missing, Failed };
    Status status = Status::Missing;
    QList<QByteArray> lines;   // without their LF; no empty piece after a final LF
    QByteArray bytes;          // the whole file: a UTF-16 file splits into lines at its own LF
    QString error;             // "<path>: <reason>" when Failed
};

// The lines of the file, from memory when its stamp is the one seen last.
KeptLines ReadKeptLines(const QString& path);

// Saves the bytes through WriteFileSafely and keeps their lines as the file's content.
// Readers::OwnerOnly: the file holds a password (see SafeFileWrite.h).
bool WriteKeptFile(const QString& path, const QByteArray& bytes, QString* error = nullptr,
                   Readers readers = Readers::AsBefore);

// How many times a file was read from disk since the program started (tests show with it
// that a hundred settings cost one read).
int KeptFileDiskReads();

// Splits bytes as ReadKeptLines does.
QList<QByteArray> SplitKeptLines(const QByteArray& bytes);

} // namespace platform
