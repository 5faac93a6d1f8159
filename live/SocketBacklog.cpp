#include "live/SocketBacklog.h"

#include <QTcpSocket>

#include <algorithm>

#include <sys/socket.h>
#include <sys/types.h>

namespace live {

qint64 DropSocketBacklog(QTcpSocket& socket, qint64 limit_bytes, QByteArray* newest, qint64 keep_bytes) {
    static char sink[64 * 1024];
    QByteArray tail;
    if (newest == nullptr) keep_bytes = 0;
    // Only the last keep_bytes of each piece can be among the newest.
    auto keep = [&](qint64 n) {
        if (keep_bytes <= 0) return;
        const qint64 fresh = std::min(n, keep_bytes);
        tail.append(sink + (n - fresh), fresh);
        if (tail.size() > keep_bytes) tail.remove(0, tail.size() - keep_bytes);
    };
    qint64 taken = 0;
    while (socket.bytesAvailable() > 0 && taken < limit_bytes) {
        const qint64 n = socket.read(sink, std::min<qint64>(sizeof sink, socket.bytesAvailable()));
        if (n <= 0) break;
        taken += n;
        keep(n);
    }
    // The socket refills its buffer only between polls, so the system's queue
    // is read past it.
    const qintptr fd = socket.socketDescriptor();
    if (fd >= 0 && socket.bytesAvailable() == 0) {
        while (taken < limit_bytes) {
            const ssize_t n = ::recv(int(fd), sink, sizeof sink, MSG_DONTWAIT);
            if (n <= 0) break;   // nothing more waiting (or the peer closed: the poll sees it)
            taken += n;
            keep(n);
        }
    }
    if (newest) *newest = tail;
    return taken - tail.size();
}

qint64 TakeSocketBytes(QTcpSocket& socket, qint64 limit_bytes, const std::function<void(QByteArrayView)>& sink) {
    static char piece[64 * 1024];
    qint64 taken = 0;
    while (socket.bytesAvailable() > 0 && taken < limit_bytes) {
        const qint64 n = socket.read(piece, std::min<qint64>({qint64(sizeof piece), socket.bytesAvailable(),
                                                              limit_bytes - taken}));
        if (n <= 0) break;
        taken += n;
        sink(QByteArrayView(piece, n));
    }
    // As above: the socket refills its buffer only between polls.
    const qintptr fd = socket.socketDescriptor();
    if (fd >= 0 && socket.bytesAvailable() == 0) {
        while (taken < limit_bytes) {
            const ssize_t n =
                ::recv(int(fd), piece, std::size_t(std::min<qint64>(qint64(sizeof piece), limit_bytes - taken)), MSG_DONTWAIT);
            if (n <= 0) break;   // nothing more waiting (or the peer closed: the poll sees it)
            taken += n;
            sink(QByteArrayView(piece, n));
        }
    }
    return taken;
}

} // namespace live
