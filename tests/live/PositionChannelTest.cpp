// The channel socket on loopback: a unicast channel to 127.0.0.1 hears its
// own datagrams and those of an outside peer (Python), cuts oversized ones,
// and reports a port held by another program.
#include "live/PositionChannel.h"
#include "live/PositionDatagram.h"
#include "tests/live/LiveTestSupport.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QThread>
#include <QUdpSocket>

namespace {

using livetest::FreeUdpPort;

// Waits for the socket to have a datagram (not a timing assertion: the
// datagram was sent before, this only lets the kernel deliver it).
std::optional<live::ChannelDatagram> receiveSoon(live::PositionChannel& channel) {
    // At most 200 tries 10 ms apart, about two seconds; receive() itself does not wait, so the
    // pause has to be here.
    for (int i = 0; i < 200; ++i) {
        if (auto d = channel.receive()) return d;
        QThread::msleep(10);
    }
    return std::nullopt;
}

// The bytes travel as hex because a datagram holds tabs and the byte 0xB0, which would not pass
// reliably as a plain argument.
bool sendFromPython(quint16 port, const QByteArray& hexBytes) {
    const QString script = QStringLiteral(
        "import socket,sys\n"
        "s=socket.socket(socket.AF_INET,socket.SOCK_DGRAM)\n"
        "s.sendto(bytes.fromhex(sys.argv[2]),('127.0.0.1',int(sys.argv[1])))\n");
    // Python exits with a non-zero code on an uncaught exception, so a failed send gives false.
    return testsupport::RunProgram(QStringLiteral("python3"),
                                   {QStringLiteral("-c"), script, QString::number(port), QString::fromLatin1(hexBytes)}) == 0;
}

TEST(Channel, UnicastHearsItsOwnDatagram) {
    live::PositionChannel channel;
    const quint16 port = FreeUdpPort();
    const auto opened = channel.open({QStringLiteral("127.0.0.1"), port, 1});
    ASSERT_TRUE(opened.open);
    // For a unicast address this text comes with a channel that is open, so callers must go by the
    // open flag and not by the wording.
    EXPECT_EQ(opened.status, QStringLiteral("Cannot access group, unicast in use."));
    EXPECT_FALSE(opened.bindFailed);
    const QByteArray d = live::BuildPositionDatagram(7, -73.5042f, 45.5f, QStringLiteral("Base"), {});
    ASSERT_TRUE(channel.send(d));
    const auto got = receiveSoon(channel);
    ASSERT_TRUE(got);
    EXPECT_EQ(got->bytes, d);
    // The address is a number with the first octet highest: 0x7F is 127 and the last byte is 1.
    EXPECT_EQ(got->senderIPv4, 0x7F000001u);
    EXPECT_FALSE(channel.receive());   // nothing else waiting, and no wait
}

TEST(Channel, OutsidePeerGoldenDatagram) {
    if (!testsupport::ToolAvailable(QStringLiteral("python3"))) GTEST_SKIP();
    live::PositionChannel channel;
    const quint16 port = FreeUdpPort();
    ASSERT_TRUE(channel.open({QStringLiteral("127.0.0.1"), port, 1}).open);
    // Built here, but sent by a socket that shares nothing with the channel, so reception is
    // tested apart from channel.send().
    const QByteArray golden = live::BuildPositionDatagram(7, -73.5042f, 45.5f, QStringLiteral("Base"), {});
    ASSERT_TRUE(sendFromPython(port, golden.toHex()));
    const auto got = receiveSoon(channel);
    ASSERT_TRUE(got);
    const auto position = live::ParsePositionDatagram(got->bytes);
    ASSERT_TRUE(position);
    EXPECT_EQ(position->unit, 7);
    EXPECT_NEAR(position->longitude_deg, -73.5042, 1e-4);
}

// 2000 bytes must stay above kChannelReceiveBuffer for this test to mean anything. The start of
// the datagram is still delivered, with the cut flag set.
TEST(Channel, OversizedDatagramIsCut) {
    live::PositionChannel channel;
    const quint16 port = FreeUdpPort();
    ASSERT_TRUE(channel.open({QStringLiteral("127.0.0.1"), port, 1}).open);
    ASSERT_TRUE(channel.send(QByteArray(2000, 'x')));
    const auto got = receiveSoon(channel);
    ASSERT_TRUE(got);
    EXPECT_TRUE(got->cut);
    EXPECT_EQ(got->bytes.size(), live::kChannelReceiveBuffer);
}

TEST(Channel, PortHeldByAnotherProgramIsReported) {
    QUdpSocket holder;
    // Port 0 lets the kernel choose a free port, and DontShareAddress keeps a second socket from
    // binding it. The holder lives to the end of the test, so the port stays taken.
    ASSERT_TRUE(holder.bind(QHostAddress::AnyIPv4, 0, QAbstractSocket::DontShareAddress));
    live::PositionChannel channel;
    const auto opened = channel.open({QStringLiteral("127.0.0.1"), holder.localPort(), 1});
    EXPECT_TRUE(opened.bindFailed);
    EXPECT_TRUE(opened.open);   // it still sends
    EXPECT_TRUE(opened.status.contains(QString::number(holder.localPort())));
    EXPECT_TRUE(channel.send(QByteArrayLiteral("0001\t")));
}

TEST(Channel, UnresolvedNameClosesTheChannel) {
    live::PositionChannel channel;
    QStringList shown;
    // The top-level domain .invalid is reserved and never resolves, so the result does not hang on
    // a real host.
    const auto opened = channel.open({QStringLiteral("no-such-host.invalid"), FreeUdpPort(), 1},
                                     [&](const QString& s) { shown << s; });
    EXPECT_FALSE(opened.open);
    EXPECT_FALSE(channel.isOpen());
    // The callback runs once, with the progress text; the outcome, "Error!" added to that text,
    // comes only in the returned status.
    EXPECT_EQ(shown, QStringList{QStringLiteral("Resolving no-such-host.invalid...")});
    EXPECT_EQ(opened.status, QStringLiteral("Resolving no-such-host.invalid...Error!"));
}

TEST(Resolve, DottedAndEmpty) {
    EXPECT_EQ(live::ResolveHostName(QStringLiteral("  10.0.0.1 ")), QStringLiteral("10.0.0.1"));
    // Qt treats a null and an empty QString as equal here, so these checks accept either as the
    // failure result.
    EXPECT_EQ(live::ResolveHostName(QString()), QString());
    EXPECT_EQ(live::ResolveHostName(QStringLiteral("no-such-host.invalid")), QString());
}

} // namespace

namespace {

// Multicast and broadcast need a network the test owns: the test runs itself
// again inside a private network namespace whose loopback carries multicast
// and a broadcast subnet, so it touches no real network.
TEST(ChannelPrivateNetwork, MulticastGroupAndBroadcast) {
    // The variable tells the two runs apart: unset in the outer run, which only prepares and
    // starts the inner one, and set by the script for the run that opens channels.
    if (qEnvironmentVariableIsEmpty("VLT_PRIVATE_NETNS")) {
        if (!testsupport::ToolAvailable(QStringLiteral("unshare")) || !testsupport::ToolAvailable(QStringLiteral("ip")))
            GTEST_SKIP() << "unshare or ip missing";
        // Having the tool is not enough, as creating a namespace can need privileges; a trial with
        // "true" turns a refusal into a skip.
        if (testsupport::RunProgram(QStringLiteral("unshare"), {QStringLiteral("-n"), QStringLiteral("true")}) != 0)
            GTEST_SKIP() << "no private network namespace allowed here";
        // A new namespace starts with its loopback down and without routes. The && chain stops at
        // the first failing step, and exec makes the test program's exit code that of the shell.
        // "$0" is the program path passed after the script.
        const QString script = QStringLiteral(
            "ip link set lo up && ip link set lo multicast on && ip route add 224.0.0.0/4 dev lo && "
            "ip addr add 10.9.8.1/24 brd 10.9.8.255 dev lo && "
            "VLT_PRIVATE_NETNS=1 exec \"$0\" --gtest_filter=ChannelPrivateNetwork.*");
        QByteArray output;
        const int rc = testsupport::RunProgram(QStringLiteral("unshare"),
                                               {QStringLiteral("-n"), QStringLiteral("sh"), QStringLiteral("-c"), script,
                                                QCoreApplication::applicationFilePath()},
                                               &output);
        EXPECT_EQ(rc, 0) << output.toStdString();
        // Without this return the outer run would go on to send on the real network.
        return;
    }
    const QByteArray d = live::BuildPositionDatagram(7, -73.5042f, 45.5f, QStringLiteral("Base"), {});
    {
        live::PositionChannel group;
        const auto opened = group.open({QStringLiteral("231.31.31.31"), FreeUdpPort(), 1});
        ASSERT_TRUE(opened.open);
        EXPECT_EQ(opened.status, QStringLiteral("Ready to receive..."));
        ASSERT_TRUE(group.send(d));
        const auto got = receiveSoon(group);   // looped back to this station
        ASSERT_TRUE(got);
        EXPECT_EQ(got->bytes, d);
    }
    {
        live::PositionChannel broadcast;
        const auto opened = broadcast.open({QStringLiteral("10.9.8.255"), FreeUdpPort(), 1});
        ASSERT_TRUE(opened.open);
        EXPECT_EQ(opened.status, QStringLiteral("Ready to receive..."));
        ASSERT_TRUE(broadcast.send(d));
        const auto got = receiveSoon(broadcast);
        ASSERT_TRUE(got);
        EXPECT_EQ(got->bytes, d);
    }
}

} // namespace
