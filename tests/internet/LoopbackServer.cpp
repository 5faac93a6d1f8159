#include "tests/internet/LoopbackServer.h"

#include "tests/support/LoopbackPorts.h"
#include "tests/support/TestSupport.h"

#include <QDeadlineTimer>
#include <QFileInfo>

namespace testsupport {

namespace {
constexpr int kStartTimeout_ms = 15000;
}

QString TestPython() {
    // Debian's interpreter: its packages (pyftpdlib) are the ones installed
    // for the tests, whatever other Python comes first on PATH.
    const QString debian = QStringLiteral("/usr/bin/python3");
    return QFileInfo(debian).isExecutable() ? debian : QStringLiteral("python3");
}

LoopbackServer::~LoopbackServer() { stop(); }

bool LoopbackServer::start(const QString& script, const QStringList& args) {
    const QString path = SourceDir() + QLatin1String("/tests/internet/servers/") + script;
    m_process.setProcessChannelMode(QProcess::SeparateChannels);
    // -B: the servers import their shared modules from the source tree,
    // which is no place for compiled copies of them.
    m_process.start(TestPython(), QStringList{QStringLiteral("-B"), path} + args);
    if (!m_process.waitForStarted(kStartTimeout_ms)) {
        m_error = script + QLatin1String(": did not start: ") + m_process.errorString();
        return false;
    }
    QDeadlineTimer deadline(kStartTimeout_ms);
    QByteArray line;
    while (!deadline.hasExpired()) {
        if (!m_process.canReadLine() && !m_process.waitForReadyRead(200)) {
            if (m_process.state() != QProcess::Running) break;
            continue;
        }
        line = m_process.readLine().trimmed();
        if (line.startsWith("PORT ")) {
            m_port = line.mid(5).toInt();
            return m_port > 0;
        }
    }
    m_error = script + QLatin1String(": no port announced: ") +
              QString::fromLocal8Bit(m_process.readAllStandardError());
    stop();
    return false;
}

void LoopbackServer::stop() {
    if (m_process.state() != QProcess::NotRunning) {
        m_process.kill();
        m_process.waitForFinished(5000);
    }
}

QString LoopbackServer::url(const QString& path, const QString& scheme) const {
    return scheme + QLatin1String("://127.0.0.1:") + QString::number(m_port) + path;
}

void ClearProxyEnvironment() {
    for (const char* name : {"http_proxy", "https_proxy", "ftp_proxy", "all_proxy", "HTTP_PROXY", "HTTPS_PROXY",
                             "FTP_PROXY", "ALL_PROXY"})
        qunsetenv(name);
}

int ClosedLoopbackPort() { return ReserveLoopbackPort(); }

bool MakeLoopbackCertificate(const QString& folder) {
    return RunProgram(QStringLiteral("openssl"),
                      {QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"),
                       QStringLiteral("rsa:2048"), QStringLiteral("-nodes"), QStringLiteral("-days"),
                       QStringLiteral("2"), QStringLiteral("-subj"), QStringLiteral("/CN=127.0.0.1"),
                       QStringLiteral("-addext"), QStringLiteral("subjectAltName=IP:127.0.0.1"),
                       QStringLiteral("-keyout"), folder + QLatin1String("/key.pem"), QStringLiteral("-out"),
                       folder + QLatin1String("/cert.pem")}) == 0;
}

} // namespace testsupport
