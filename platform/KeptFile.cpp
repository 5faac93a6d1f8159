#include "platform/KeptFile.h"

#include "platform/OpenForReading.h"
#include "platform/SafeFileWrite.h"

#include <QFile>
#include <QHash>

#include <atomic>
#include <mutex>
#include <sys/stat.h>

namespace platform {
namespace {

struct Stamp {
    bool exists = false;
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    timespec modified{};
    timespec changed{};

    bool operator==(const Stamp& o) const {
        return exists == o.exists && device == o.device && inode == o.inode && size == o.size &&
               modified.tv_sec == o.modified.tv_sec && modified.tv_nsec == o.modified.tv_nsec &&
               changed.tv_sec == o.changed.tv_sec && changed.tv_nsec == o.changed.tv_nsec;
    }
};

Stamp stampOf(const QString& path) {
    struct stat st {};
    Stamp s;
    if (::stat(QFile::encodeName(path).constData(), &st) != 0) return s;
    s.exists = true;
    s.device = st.st_dev;
    s.inode = st.st_ino;
    s.size = st.st_size;
    s.modified = st.st_mtim;
    s.changed = st.st_ctim;
    return s;
}

struct Kept {
    Stamp stamp;
    QList<QByteArray> lines;
    QByteArray bytes;
};

// Settings are read from the interface thread and from workers alike.
std::mutex& keptMutex() {
    static std::mutex mutex;
    return mutex;
}
QHash<QString, Kept>& keptFiles() {
    static QHash<QString, Kept> files;
    return files;
}

std::atomic<int> diskReads{0};

// A settings file holds a few hundred short lines; one far larger is no
// settings file, and is not taken into memory.
constexpr qint64 kMaxKeptFile_bytes = 16 << 20;

} // namespace

int KeptFileDiskReads() { return diskReads.load(); }

QList<QByteArray> SplitKeptLines(const QByteArray& bytes) {
    if (bytes.isEmpty()) return {};
    QList<QByteArray> lines = bytes.split('\n');
    if (bytes.endsWith('\n')) lines.removeLast();   // the empty piece after the final LF
    return lines;
}

KeptLines ReadKeptLines(const QString& path) {
    KeptLines out;
    const Stamp before = stampOf(path);
    if (!before.exists) {
        out.status = KeptLines::Status::Missing;
        return out;
    }
    {
        const std::lock_guard lock(keptMutex());
        const auto it = keptFiles().constFind(path);
        if (it != keptFiles().constEnd() && it->stamp == before) {
            out.status = KeptLines::Status::Ok;
            out.lines = it->lines;
            out.bytes = it->bytes;
            return out;
        }
    }
    ++diskReads;
    // A settings file made a FIFO, or linked to /dev/zero, is named here and
    // never opened or read without end: the program starts on its defaults.
    QByteArray bytes;
    if (const QString why = ReadWholeFile(path, kMaxKeptFile_bytes, bytes); !why.isEmpty()) {
        out.status = KeptLines::Status::Failed;
        out.error = path + QLatin1String(": ") + why;
        return out;
    }
    out.status = KeptLines::Status::Ok;
    out.lines = SplitKeptLines(bytes);
    out.bytes = bytes;
    // Kept only when nothing changed while reading; otherwise the next read looks again.
    if (stampOf(path) == before) {
        const std::lock_guard lock(keptMutex());
        keptFiles().insert(path, Kept{before, out.lines, out.bytes});
    }
    return out;
}

bool WriteKeptFile(const QString& path, const QByteArray& bytes, QString* error, Readers readers) {
    const std::lock_guard lock(keptMutex());
    keptFiles().remove(path);
    if (!WriteFileSafely(path, bytes, error, WriteMode::UserFile, readers)) return false;
    const Stamp after = stampOf(path);
    if (after.exists) keptFiles().insert(path, Kept{after, SplitKeptLines(bytes), bytes});
    return true;
}

} // namespace platform
