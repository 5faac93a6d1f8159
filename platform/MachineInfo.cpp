#include "platform/MachineInfo.h"

#include <QDateTime>
#include <QTime>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <sched.h>
#include <sys/statvfs.h>
#include <thread>

namespace platform {

std::uint32_t VolumeSerialNumber() {
    struct statvfs info {};
    if (statvfs(".", &info) != 0) return 0;
    // f_fsid is 64 bits on Linux; fold it to the 32 bits a serial number has.
    const auto fsid = static_cast<std::uint64_t>(info.f_fsid);
    return static_cast<std::uint32_t>(fsid ^ (fsid >> 32));
}

QString SystemErrorText(int code) {
    char buffer[256] = {};
    // GNU strerror_r may return a static string instead of filling the buffer.
    const char* text = strerror_r(code, buffer, sizeof buffer);
    if (text == nullptr || *text == '\0') return QString();
    return QString::fromLocal8Bit(text);
}

double SecondsSinceMidnight() {
    const QTime now = QTime::currentTime();
    return now.msecsSinceStartOfDay() / 1000.0;
}

double MonotonicSeconds() {
    using Clock = std::chrono::steady_clock;
    static const Clock::time_point started = Clock::now() - std::chrono::seconds(1);
    return std::chrono::duration<double>(Clock::now() - started).count();
}

unsigned UsableCores() {
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    if (sched_getaffinity(0, sizeof allowed, &allowed) == 0 && CPU_COUNT(&allowed) > 0)
        return unsigned(CPU_COUNT(&allowed));
    return std::max(1u, std::thread::hardware_concurrency());
}

} // namespace platform
