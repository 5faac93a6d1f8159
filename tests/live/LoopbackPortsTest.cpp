// The loopback ports the live tests hand to gpsd, socat and direwolf: each
// one is free, outside the range the kernel draws from for port 0 and for
// outgoing connections, and claimed against the other test processes.
#include "tests/support/LoopbackPorts.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QHostAddress>
#include <QProcess>
#include <QTcpServer>
#include <QUdpSocket>

#include <set>

namespace {

int EphemeralStart() {
    QFile range(QStringLiteral("/proc/sys/net/ipv4/ip_local_port_range"));
    if (!range.open(QIODevice::ReadOnly)) return 32768;
    return range.readAll().simplified().split(' ').value(0).toInt();
}

TEST(LoopbackPorts, AreDistinctFreeAndBelowTheEphemeralRange) {
    std::set<quint16> given;
    for (int i = 0; i < 20; ++i) {
        const quint16 port = testsupport::ReserveLoopbackPort();
        EXPECT_TRUE(given.insert(port).second) << port << " given twice";
        EXPECT_LT(port, EphemeralStart());
        EXPECT_GE(port, 1024);
        QTcpServer tcp;
        EXPECT_TRUE(tcp.listen(QHostAddress::LocalHost, port)) << port;
        QUdpSocket udp;
        EXPECT_TRUE(udp.bind(QHostAddress::LocalHost, port)) << port;
    }
}

// Another process (here a Python child) cannot claim a port this one holds,
// and a port another process has claimed is never given here.
TEST(LoopbackPorts, ClaimsAreRespectedAcrossProcesses) {
    const quint16 held = testsupport::ReserveLoopbackPort();
    const QString claim = QStringLiteral(
        "import socket,sys\n"
        "s=socket.socket(socket.AF_UNIX)\n"
        "try:\n"
        "    s.bind('\\0velatra-test-loopback-port-%1')\n"
        "except OSError:\n"
        "    sys.exit(3)\n");
    EXPECT_EQ(testsupport::RunProgram(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), claim.arg(held)}), 3)
        << "a child could claim port " << held << " while this process holds it";

    // A child claims a stretch of ports ahead of this process's walk and holds
    // them while this process asks for more.
    const quint16 next = testsupport::ReserveLoopbackPort();
    QProcess holder;
    holder.start(QStringLiteral("/usr/bin/python3"),
                 {QStringLiteral("-c"),
                  QStringLiteral("import socket,sys\n"
                                 "held=[]\n"
                                 "for p in range(%1,%2):\n"
                                 "    s=socket.socket(socket.AF_UNIX)\n"
                                 "    try: s.bind('\\0velatra-test-loopback-port-%d'%p); held.append(s)\n"
                                 "    except OSError: pass\n"
                                 "print(len(held),flush=True)\n"
                                 "sys.stdin.read()\n")
                      .arg(next + 1)
                      .arg(next + 41)});
    ASSERT_TRUE(holder.waitForStarted(10000));
    ASSERT_TRUE(holder.waitForReadyRead(10000));
    for (int i = 0; i < 10; ++i) {
        const quint16 port = testsupport::ReserveLoopbackPort();
        EXPECT_FALSE(port > next && port < next + 41) << port << " is held by the child";
    }
    holder.closeWriteChannel();
    if (!holder.waitForFinished(10000)) {
        holder.kill();
        holder.waitForFinished();
    }
}

} // namespace
