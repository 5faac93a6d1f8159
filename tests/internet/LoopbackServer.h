#pragma once
// A test server on 127.0.0.1: one of the scripts in tests/internet/servers,
// run by Debian's Python (which carries the FTP server module), stopped when
// the object goes.
#include <QProcess>
#include <QString>
#include <QStringList>

namespace testsupport {

class LoopbackServer {
public:
    LoopbackServer() = default;
    ~LoopbackServer();
    LoopbackServer(const LoopbackServer&) = delete;
    LoopbackServer& operator=(const LoopbackServer&) = delete;

    // Starts servers/<script> with the arguments and waits for its port.
    // False (with the reason in error()) when it did not come up.
    bool start(const QString& script, const QStringList& args);
    void stop();

    int port() const { return m_port; }
    // scheme://127.0.0.1:port + path (path begins with "/").
    QString url(const QString& path, const QString& scheme = QStringLiteral("http")) const;
    QString error() const { return m_error; }

private:
    QProcess m_process;
    int m_port = 0;
    QString m_error;
};

// The Python interpreter the test servers run with.
QString TestPython();

// Removes the proxy variables of the environment, so that requests to the
// test servers go straight to them.
void ClearProxyEnvironment();

// A port on 127.0.0.1 that nothing listens on (see ReserveLoopbackPort).
int ClosedLoopbackPort();

// A self-signed certificate for 127.0.0.1 made with openssl into `folder`
// (cert.pem, key.pem); false when openssl failed.
bool MakeLoopbackCertificate(const QString& folder);

} // namespace testsupport
