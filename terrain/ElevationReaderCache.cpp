#include "terrain/ElevationReaderCache.h"

#include "platform/MachineInfo.h"
#include "platform/OpenForReading.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <deque>

#include <time.h>
#include <unistd.h>

namespace terrain {
namespace {

// The coarse monotonic clock: a profile asks it at every point, and a
// reading of the kernel's last tick costs a fraction of a precise one. Its
// few milliseconds of resolution are nothing beside the idle limit.
double steadySeconds() {
    timespec now{};
    if (::clock_gettime(CLOCK_MONOTONIC_COARSE, &now) != 0) return platform::MonotonicSeconds();
    return double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
}

std::function<double()>& clock() {
    static std::function<double()> c = steadySeconds;
    return c;
}

// The farthest apart two pairs of one point lie: a GTOPO30 row of the wide
// tiles (7200 values), beyond any SRTM row (3601) or DTED record.
constexpr qint64 kMaxPairSpan = 2 * 7200;

} // namespace

struct ReaderPages {
    explicit ReaderPages(int fd, qint64 size)
        : fd(fd), fileSize(size), pages(std::size_t((size + kReaderPageBytes - 1) / kReaderPageBytes)) {}

    // Page `index` of the file, read on first use; null when it cannot be
    // read. `length` is its length (the last page may be short).
    const unsigned char* page(qint64 index, qint64& length) {
        Page& p = pages[std::size_t(index)];
        if (!p.bytes) {
            if (int(loadOrder.size()) >= kReaderPagesHeld) {
                pages[std::size_t(loadOrder.front())].bytes.reset();
                loadOrder.pop_front();
            }
            const qint64 wanted = std::min(kReaderPageBytes, fileSize - index * kReaderPageBytes);
            auto bytes = std::make_unique<unsigned char[]>(std::size_t(wanted));
            qint64 got = 0;
            while (got < wanted) {
                const ssize_t n =
                    ::pread(fd, bytes.get() + got, std::size_t(wanted - got), off_t(index * kReaderPageBytes + got));
                if (n < 0 && errno == EINTR) continue;
                if (n <= 0) break;   // the file shrank since it was opened, or cannot be read
                got += n;
            }
            if (got == 0) return nullptr;
            p.bytes = std::move(bytes);
            p.length = got;
            loadOrder.push_back(int(index));
        }
        length = p.length;
        return p.bytes.get();
    }

    // Copies `count` bytes at `offset`; false when any of them lies beyond
    // the end of the file or cannot be read (a short read).
    bool copy(qint64 offset, unsigned char* out, qint64 count) {
        if (offset < 0 || count < 0 || offset + count > fileSize) return false;
        while (count > 0) {
            qint64 length = 0;
            const unsigned char* bytes = page(offset / kReaderPageBytes, length);
            const qint64 at = offset % kReaderPageBytes;
            if (!bytes || at >= length) return false;
            const qint64 take = std::min(count, length - at);
            std::memcpy(out, bytes + at, std::size_t(take));
            out += take;
            offset += take;
            count -= take;
        }
        return true;
    }

    struct Page {
        std::unique_ptr<unsigned char[]> bytes;
        qint64 length = 0;
    };
    int fd;
    qint64 fileSize;
    std::vector<Page> pages;
    std::deque<int> loadOrder;   // pages held, oldest first
};

ReaderFile::ReaderFile() = default;
ReaderFile::~ReaderFile() = default;
ReaderFile::ReaderFile(ReaderFile&&) noexcept = default;
ReaderFile& ReaderFile::operator=(ReaderFile&&) noexcept = default;

void ReaderFile::close() {
    pages.reset();
    file.reset();
}

ElevationReaderCache& elevationReaderCache() {
    static ElevationReaderCache cache;
    return cache;
}

double ReaderClock_s() { return clock()(); }

void SetElevationReaderClock(std::function<double()> c) { clock() = c ? std::move(c) : steadySeconds; }

bool OpenReaderFile(ReaderSlot slot, const QString& path) {
    ReaderFile& f = elevationReaderCache().slot(slot);
    f.close();
    auto file = std::make_unique<QFile>();
    if (!platform::OpenForReading(path, *file).isEmpty()) return false;
    f.pages = std::make_unique<ReaderPages>(file->handle(), file->size());
    f.file = std::move(file);
    f.lastAccess_s = ReaderClock_s();
    return true;
}

void TouchReaderFile(ReaderSlot slot) { elevationReaderCache().slot(slot).lastAccess_s = ReaderClock_s(); }

void CloseElevationReaderFile(ReaderSlot slot) { elevationReaderCache().slot(slot).close(); }

void CloseIdleElevationFiles() {
    const double now = ReaderClock_s();
    for (ReaderFile& f : elevationReaderCache().files)
        if (f.isOpen() && std::abs(now - f.lastAccess_s) > kReaderIdleClose_s) f.close();
}

bool ReadReaderBytes(ReaderSlot slot, qint64 offset, unsigned char* out, int count) {
    ReaderFile& f = elevationReaderCache().slot(slot);
    if (!f.isOpen() || offset < 0 || count < 0) return false;
    return f.pages->copy(offset, out, count);
}

bool ReadWordPairs(ReaderSlot slot, qint64 first, qint64 second, std::uint16_t (&out)[4]) {
    ReaderFile& f = elevationReaderCache().slot(slot);
    if (!f.isOpen() || first < 0 || second < first || second - first > kMaxPairSpan) return false;
    unsigned char pairs[2][4];
    if (!f.pages->copy(first, pairs[0], 4) || !f.pages->copy(second, pairs[1], 4)) return false;
    const unsigned char* at[2] = {pairs[0], pairs[1]};
    for (int i = 0; i < 4; ++i) out[i] = std::uint16_t((at[i / 2][2 * (i % 2)] << 8) | at[i / 2][2 * (i % 2) + 1]);
    return true;
}

} // namespace terrain
