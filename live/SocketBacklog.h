#pragma once
// Dropping what a TCP peer sent beyond what a link takes in: the bytes the
// socket holds, then those waiting in the system's queue behind it.
//
// A link reads a bounded share per poll tick from a socket whose buffer is
// bounded too. A peer faster than that share would otherwise fill the
// system's queue and keep the link working off a backlog long after it
// stopped; the links drop the backlog instead and count what they dropped.
#include <QByteArray>
#include <QByteArrayView>
#include <QtGlobal>

#include <functional>

class QTcpSocket;

namespace live {

// Drops up to `limit_bytes` waiting on `socket` (its buffer first, then the
// system's queue, without waiting); the bytes dropped. With `newest`, the
// last `keep_bytes` of what it took are handed there instead of dropped:
// they hold what the peer sent last (the sentence after a burst) and the
// start of the line the drop cut, which the bytes still to come complete.
qint64 DropSocketBacklog(QTcpSocket& socket, qint64 limit_bytes, QByteArray* newest = nullptr,
                         qint64 keep_bytes = 0);

// Takes up to `limit_bytes` waiting on `socket` (its buffer first, then the
// system's queue, without waiting) and hands them to `sink` piece by piece,
// in order; the bytes taken. For a link that keeps its own backlog.
qint64 TakeSocketBytes(QTcpSocket& socket, qint64 limit_bytes, const std::function<void(QByteArrayView)>& sink);

} // namespace live
