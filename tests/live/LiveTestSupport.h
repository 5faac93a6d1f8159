#pragma once
// What the live-position tests share: NMEA sentences as a receiver writes
// them, a pseudo-terminal for a receiver's serial port, free loopback ports,
// waiting on the event loop, fresh units and a fixture that gives each test its own program folder and default live
// settings.
#include "live/AprsStations.h"
#include "live/LivePositions.h"
#include "live/LiveSources.h"
#include "network/NetworkModel.h"
#include "platform/ProgramFolder.h"
#include "tests/support/LoopbackPorts.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <QFile>
#include <QList>
#include <QProcess>
#include <QCoreApplication>
#include <QHostAddress>
#include <QString>
#include <QTemporaryDir>
#include <QThread>

#include <pty.h>
#include <unistd.h>

#if defined(__SANITIZE_ADDRESS__)
// The address sanitizer's own count of the bytes the program has allocated.
extern "C" size_t __sanitizer_get_current_allocated_bytes();
#endif

namespace livetest {

// The two hex digits of a sentence's checksum: the XOR of the bytes between
// "$" and "*", upper case as receivers write it.
inline QByteArray NmeaChecksum(const QByteArray& body) {
    int sum = 0;
    for (char c : body) sum ^= static_cast<unsigned char>(c);
    return QByteArray::number(sum, 16).rightJustified(2, '0').toUpper();
}

// A whole line as a receiver sends it: "$" + body + "*hh" + CR LF.
inline QByteArray Nmea(const QByteArray& body) { return "$" + body + "*" + NmeaChecksum(body) + "\r\n"; }

// A loopback port of this test process's own, for a helper program or the
// program under test to listen on (see testsupport::ReserveLoopbackPort).
inline quint16 FreeTcpPort() { return testsupport::ReserveLoopbackPort(); }
inline quint16 FreeUdpPort() { return testsupport::ReserveLoopbackPort(); }

// A pseudo-terminal pair standing in for a receiver on a serial port: the
// program opens the device `name()`, the test writes the receiver's bytes to
// the other side. Both sides are closed at the latest when it goes.
class PseudoTerminal {
public:
    PseudoTerminal() { m_open = openpty(&m_master, &m_slave, m_name, nullptr, nullptr) == 0; }
    ~PseudoTerminal() { close(); }
    PseudoTerminal(const PseudoTerminal&) = delete;
    PseudoTerminal& operator=(const PseudoTerminal&) = delete;

    bool isOpen() const { return m_open; }
    QString name() const { return QString::fromLocal8Bit(m_name); }
    // What write(2) answers: the number of bytes written, or -1.
    qsizetype write(const QByteArray& bytes) { return ::write(m_master, bytes.constData(), size_t(bytes.size())); }
    void close() {
        if (!m_open) return;
        ::close(m_master);
        ::close(m_slave);
        m_open = false;
    }

private:
    int m_master = -1, m_slave = -1;
    char m_name[256] = {};
    bool m_open = false;
};

// Runs the event loop (as the window does) until the check holds. The data
// the check waits for was sent before; the bound is only there so a broken
// run ends.
template <class Check>
bool EventLoopUntil(Check check, int bound_ms = 20000) {
    for (int waited = 0; waited < bound_ms; waited += 10) {
        QCoreApplication::processEvents();
        if (check()) return true;
        QThread::msleep(10);
    }
    return false;
}

enum class UnitNames { Blank, Numbered };

// A unit table of `count` units (with their extras), either blank or named
// "Unit 1", "Unit 2"... so that a test sees which ones a source renamed.
inline void FreshUnits(int count, UnitNames names = UnitNames::Blank) {
    network::state().units = network::Table<network::UnitRecord>(count);
    network::state().unitExtras = network::Table<network::UnitExtra>(count);
    if (names == UnitNames::Numbered) {
        for (int i = 1; i <= count; ++i) network::state().units[i].name.set(QStringLiteral("Unit %1").arg(i));
    }
}

// Starts the live sources with default settings, which closes every one a
// test opened.
inline void CloseEverySource() {
    live::settings() = live::LiveSettings{};
    live::StartGps();
}

// No station heard yet; the next one takes the first unit of the range.
inline void ForgetAprsStations() {
    live::AprsStationTable().clear();
    live::AprsNextUnit() = 0;
}

// A test with its own program folder (settings, logs and records land in a
// temporary folder) and default live settings. A fixture that adds to
// SetUp calls this one first and stops when it failed; one that adds to
// TearDown calls this one last, so the program folder is put back after
// everything else is closed.
class LiveTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        oldFolder = platform::ProgramFolder();
        platform::SetProgramFolder(dir.path());
        live::settings() = live::LiveSettings{};
    }
    void TearDown() override { platform::SetProgramFolder(oldFolder); }

    QTemporaryDir dir;
    QString oldFolder;
};

// The memory this process holds (kB): its resident size from /proc, or,
// under the address sanitizer, what is allocated. (The sanitizer keeps freed
// blocks in a quarantine of 256 MB before reusing them, which the resident
// size counts however little the program holds.)
inline qint64 HeldMemoryKb() {
#if defined(__SANITIZE_ADDRESS__)
    return qint64(__sanitizer_get_current_allocated_bytes() / 1024);
#else
    QFile f(QStringLiteral("/proc/self/statm"));
    if (!f.open(QIODevice::ReadOnly)) return 0;
    const QList<QByteArray> fields = f.readAll().split(' ');
    return fields.size() > 1 ? fields[1].toLongLong() * (sysconf(_SC_PAGESIZE) / 1024) : 0;
#endif
}

// Starts the Python stand-in `script` of tests/live with `arguments`; returns
// the loopback port it says it listens on, 0 when it says none within 10 s.
inline int StartPythonStandIn(QProcess& standIn, const char* script, const QStringList& arguments) {
    standIn.start(QStringLiteral("python3"),
                  QStringList{qEnvironmentVariable("VLT_SOURCE_DIR") + QStringLiteral("/tests/live/") +
                              QLatin1String(script)} +
                      arguments);
    if (!standIn.waitForReadyRead(10000)) return 0;
    return standIn.readLine().trimmed().toInt();
}

} // namespace livetest
