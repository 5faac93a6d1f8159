#include "terrain/ElevationReaderCache.h"

#include "platform/MachineInfo.h"

#include <cmath>

#include <unistd.h>

namespace terrain {
namespace {

double steadySeconds() { return platform::MonotonicSeconds(); }

std::function<double()>& clock() {
    static std::function<double()> c = steadySeconds;
    return c;
}

// The farthest apart two pairs of one point lie: a GTOPO30 row of the wide
// tiles (7200 values), beyond any SRTM row (3601) or DTED record.
constexpr qint64 kMaxPairSpan = 2 * 7200;

} // namespace

ElevationReaderCache& elevationReaderCache() {
    static ElevationReaderCache cache;
    return cache;
}

double ReaderClock_s() { return clock()(); }

void SetElevationReaderClock(std::function<double()> c) { clock() = c ? std::move(c) : steadySeconds; }

bool OpenReaderFile(ReaderSlot slot, const QString& path) {
    ReaderFile& f = elevationReaderCache().slot(slot);
    f.file.reset();
    auto file = std::make_unique<QFile>(path);
    if (!file->open(QIODevice::ReadOnly)) return false;
    f.file = std::move(file);
    f.lastAccess_s = ReaderClock_s();
    return true;
}

void TouchReaderFile(ReaderSlot slot) { elevationReaderCache().slot(slot).lastAccess_s = ReaderClock_s(); }

void CloseElevationReaderFile(ReaderSlot slot) { elevationReaderCache().slot(slot).file.reset(); }

void CloseIdleElevationFiles() {
    const double now = ReaderClock_s();
    for (ReaderFile& f : elevationReaderCache().files)
        if (f.isOpen() && std::abs(now - f.lastAccess_s) > kReaderIdleClose_s) f.file.reset();
}

bool ReadReaderBytes(ReaderSlot slot, qint64 offset, unsigned char* out, int count) {
    ReaderFile& f = elevationReaderCache().slot(slot);
    if (!f.isOpen() || offset < 0 || count < 0) return false;
    return ::pread(f.file->handle(), out, std::size_t(count), off_t(offset)) == count;
}

bool ReadWordPairs(ReaderSlot slot, qint64 first, qint64 second, std::uint16_t (&out)[4]) {
    ReaderFile& f = elevationReaderCache().slot(slot);
    if (!f.isOpen() || first < 0 || second < first || second - first > kMaxPairSpan) return false;
    // One positioned read spanning both pairs: a point costs one system call.
    const qint64 size = second - first + 4;
    unsigned char buffer[kMaxPairSpan + 4];
    if (::pread(f.file->handle(), buffer, std::size_t(size), off_t(first)) != size) return false;
    const unsigned char* at[2] = {buffer, buffer + (second - first)};
    for (int i = 0; i < 4; ++i) out[i] = std::uint16_t((at[i / 2][2 * (i % 2)] << 8) | at[i / 2][2 * (i % 2) + 1]);
    return true;
}

} // namespace terrain
