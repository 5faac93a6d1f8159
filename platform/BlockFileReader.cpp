#include "platform/BlockFileReader.h"

#include <QFile>
#include <QMutex>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {
namespace {

struct Hook {
    QMutex lock;
    std::function<void(const QString&, qint64)> call;
    std::atomic<bool> set{false};
};

Hook& hook() {
    static Hook h;
    return h;
}

QString cannotRead(int error) {
    return QStringLiteral("cannot be read: %1").arg(QString::fromLocal8Bit(std::strerror(error)));
}

bool sameTime(const timespec& a, const timespec& b) { return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec; }

} // namespace

BlockFileReader::BlockFileReader(const QString& path) : m_path(path), m_blocks(kBlocks) {
    // Without O_NONBLOCK, opening a FIFO waits for a writer that may never come.
    m_fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (m_fd < 0) {
        m_problem = cannotRead(errno);
        return;
    }
    struct stat info {};
    if (::fstat(m_fd, &info) != 0) {
        fail(cannotRead(errno));
    } else if (!S_ISREG(info.st_mode)) {
        fail(QStringLiteral("not a regular file"));
    } else {
        m_size = info.st_size;
        m_modified = info.st_mtim;
        return;
    }
    ::close(m_fd);
    m_fd = -1;
}

BlockFileReader::~BlockFileReader() {
    if (m_fd >= 0) ::close(m_fd);
}

void BlockFileReader::fail(const QString& problem) {
    if (m_problem.isEmpty()) m_problem = problem;
}

QString BlockFileReader::finish() {
    if (!m_problem.isEmpty() || m_fd < 0) return m_problem;
    struct stat info {};
    if (::fstat(m_fd, &info) != 0) fail(cannotRead(errno));
    else if (info.st_size != m_size || !sameTime(info.st_mtim, m_modified)) fail(QStringLiteral("changed while it was read"));
    return m_problem;
}

void BlockFileReader::load(Block& block, qint64 index) {
    block.index = index;
    const qint64 offset = index << kBlockBits;
    const qint64 wanted = std::clamp<qint64>(m_size - offset, 0, qint64(kBlockBytes));
    qint64 got = 0;
    if (m_problem.isEmpty() && m_fd >= 0 && wanted > 0) {
        Hook& h = hook();
        if (h.set.load(std::memory_order_acquire)) {
            std::function<void(const QString&, qint64)> call;
            {
                QMutexLocker locked(&h.lock);
                call = h.call;
            }
            if (call) call(m_path, offset);
        }
        while (got < wanted) {
            const ssize_t n = ::pread(m_fd, block.bytes.data() + got, std::size_t(wanted - got), off_t(offset + got));
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) {
                fail(cannotRead(errno));
                break;
            }
            // The end came before the size the file had when it was opened.
            if (n == 0) {
                fail(QStringLiteral("changed while it was read"));
                break;
            }
            got += n;
        }
    }
    if (!m_problem.isEmpty()) got = 0;
    std::fill(block.bytes.begin() + got, block.bytes.end(), std::uint8_t(0));
    // After a failure no block holds what was read before it.
    if (!m_problem.isEmpty())
        for (Block& other : m_blocks) other.bytes.fill(0);
}

QByteArray BlockFileReader::read(qint64 at, qint64 count) {
    at = std::max<qint64>(0, at);
    count = std::clamp<qint64>(count, 0, std::max<qint64>(0, m_size - at));
    QByteArray out(qsizetype(count), Qt::Uninitialized);
    for (qint64 k = 0; k < count; ++k) out[qsizetype(k)] = char(byte(at + k));
    if (!m_problem.isEmpty()) return {};
    return out;
}

void BlockFileReader::SetBlockReadHook(std::function<void(const QString& path, qint64 offset)> call) {
    Hook& h = hook();
    QMutexLocker locked(&h.lock);
    h.call = std::move(call);
    h.set.store(bool(h.call), std::memory_order_release);
}

} // namespace platform
