#include "live/SocketBacklog.h"

#include <QTcpSocket>

#include <sys/socket.h>
#include <sys/types.h>

namespace live {

qint64 DropSocketBacklog(QTcpSocket& socket, qint64 limit_bytes) {
    qint64 dropped = 0;
    while (socket.bytesAvailable() > 0 && dropped < limit_bytes) {
        const qint64 skipped = socket.skip(socket.bytesAvailable());
        if (skipped <= 0) break;
        dropped += skipped;
    }
    // The socket refills its buffer only between polls, so the system's queue
    // is read past it.
    const qintptr fd = socket.socketDescriptor();
    if (fd >= 0 && socket.bytesAvailable() == 0) {
        static char sink[64 * 1024];
        while (dropped < limit_bytes) {
            const ssize_t n = ::recv(int(fd), sink, sizeof sink, MSG_DONTWAIT);
            if (n <= 0) break;   // nothing more waiting (or the peer closed: the poll sees it)
            dropped += n;
        }
    }
    return dropped;
}

} // namespace live
