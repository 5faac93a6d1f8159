#include "tests/support/LoopbackPorts.h"

#include <QFile>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <mutex>
#include <stdexcept>

namespace testsupport {
namespace {

// The first port the kernel hands out on its own (32768 when unreadable).
int EphemeralRangeStart() {
    QFile range(QStringLiteral("/proc/sys/net/ipv4/ip_local_port_range"));
    if (range.open(QIODevice::ReadOnly)) {
        bool ok = false;
        const int first = range.readAll().simplified().split(' ').value(0).toInt(&ok);
        if (ok && first > 2048) return first;
    }
    return 32768;
}

// Claims `port` among the test processes: true when no other process holds
// its name. The socket stays open (and the claim with it) until exit.
bool Claim(quint16 port) {
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return false;
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    char name[64];
    const int length = std::snprintf(name, sizeof name, "velatra-test-loopback-port-%u", unsigned(port));
    std::memcpy(address.sun_path + 1, name, size_t(length));   // sun_path[0] = 0: the abstract namespace
    const auto size = socklen_t(offsetof(sockaddr_un, sun_path) + 1 + size_t(length));
    if (::bind(fd, reinterpret_cast<const sockaddr*>(&address), size) != 0) {
        ::close(fd);
        return false;
    }
    return true;
}

bool Bindable(quint16 port, int type) {
    const int fd = ::socket(AF_INET, type | SOCK_CLOEXEC, 0);
    if (fd < 0) return false;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    const bool ok = ::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    ::close(fd);
    return ok;
}

} // namespace

quint16 ReserveLoopbackPort() {
    static std::mutex mutex;
    static int next = -1;
    const std::lock_guard lock(mutex);

    const int last = EphemeralRangeStart() - 1;
    const int first = qMax(1024, last - 8191);
    const int count = last - first + 1;
    // Each process starts its walk somewhere else, so parallel tests seldom
    // meet on a name.
    if (next < 0) next = int(unsigned(::getpid()) * 2654435761u % unsigned(count));
    for (int tried = 0; tried < count; ++tried) {
        const auto port = quint16(first + next);
        next = (next + 1) % count;
        // A port that is busy now stays claimed, so it is not tried again.
        if (Claim(port) && Bindable(port, SOCK_STREAM) && Bindable(port, SOCK_DGRAM)) return port;
    }
    throw std::runtime_error("no free loopback port below the ephemeral range");
}

} // namespace testsupport
