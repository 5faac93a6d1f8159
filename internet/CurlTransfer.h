#pragma once
// The internet layer under the download engine, on libcurl. A CurlHandle is
// one libcurl handle that keeps its connections open between transfers
// (libcurl reuses a connection only for the same scheme, host and port);
// RunTransfer fetches one URL through it and hands the body to a sink block
// by block as it arrives, so the caller reads, checks and writes the data
// while the transfer runs.
#include <QByteArray>
#include <QString>

#include <cstddef>
#include <functional>
#include <memory>

namespace internet {

class CurlHandle {
public:
    CurlHandle();
    ~CurlHandle();
    CurlHandle(const CurlHandle&) = delete;
    CurlHandle& operator=(const CurlHandle&) = delete;
    void* get() const { return m_handle; }
    explicit operator bool() const { return m_handle != nullptr; }

private:
    void* m_handle;
};

// One address as the network library's own URL parser reads it, once.
// The transfer goes where this reading says: its handle (scheme, host,
// port, path, query) is what libcurl is given, with the user name and the
// password taken out of it and handed over apart. No address text is made
// again for the connection, so no second reading can differ from this one.
class ParsedAddress {
public:
    explicit ParsedAddress(const QString& address);
    ~ParsedAddress();
    ParsedAddress(const ParsedAddress&) = delete;
    ParsedAddress& operator=(const ParsedAddress&) = delete;

    // The parser took the address and it names a server.
    bool readable() const { return m_refusal.isEmpty(); }
    // Why it cannot be fetched, in words ("" when it can).
    const QString& refusal() const { return m_refusal; }

    // As the library writes them: the host ("[::]" for "[::0]"), the port
    // as given ("" without one), the path from its "/".
    const QString& scheme() const { return m_scheme; }
    const QString& host() const { return m_host; }
    const QString& port() const { return m_port; }
    const QString& path() const { return m_path; }
    // The port, or the scheme's own where none is given ("80").
    const QString& portOrDefault() const { return m_portOrDefault; }
    // The login, decoded once, as the server receives it.
    bool hasUser() const { return m_hasUser; }
    bool hasPassword() const { return m_hasPassword; }
    const QByteArray& user() const { return m_user; }
    const QByteArray& password() const { return m_password; }
    // The raw texts of the login, as written in the address.
    const QString& userWritten() const { return m_userWritten; }
    const QString& passwordWritten() const { return m_passwordWritten; }

    // Tests only: the scheme, host and port of `target` in place of this
    // address's own, its path and query kept.
    void moveTo(const ParsedAddress& target);

    // The library's handle (a CURLU), without the login.
    void* handle() const { return m_handle; }

private:
    void* m_handle = nullptr;
    QString m_refusal;
    QString m_scheme, m_host, m_port, m_portOrDefault, m_path;
    bool m_hasUser = false, m_hasPassword = false;
    QByteArray m_user, m_password;
    QString m_userWritten, m_passwordWritten;
};

enum class FtpMode { Passive, Active };

struct TransferOptions {
    // The address as typed (which proxy of the environment applies, what
    // messages name); the transfer itself goes where `address` says, the
    // one reading of it (read from `url` when not given).
    QString url;
    std::shared_ptr<const ParsedAddress> address;
    QString userAgent;
    // "host:port" of the proxy; empty: the environment's proxy settings.
    QString proxy;
    // Never through a proxy, not even the environment's (our own FTP connection).
    bool noProxy = false;
    FtpMode ftpMode = FtpMode::Passive;
    // A login handed to the server apart from the address, as the bytes the
    // server receives (our own FTP connection: the address's login, or the
    // anonymous one). Without it the address's own login goes, read by the
    // standard reading and decoded once; never "user:password" in one text,
    // which would split a user name holding an escaped ":".
    bool ownLogin = false;
    QByteArray user;
    QByteArray password;
    long connectTimeout_s = 30;
    // A transfer that receives no byte for this long has failed.
    long stallTimeout_s = 60;
    // A certificate file trusted besides the system's; empty: the system's only.
    QString extraCaFile;
};

enum class TransferStatus {
    Done,              // the whole body arrived
    HttpError,         // the server answered with an error status (>= 400)
    Failed,            // no connection, refused request, broken or stalled transfer
    ProxyRefused,      // the proxy refused to connect to the server (its CONNECT status)
    ProxyLogin,        // the proxy asks for a user name and password (status 407), on either road
    ProxyUnreachable,  // the proxy could not be reached, or dropped the connection before any answer
    StoppedBySink,     // the sink answered false
    StoppedByPoll,     // the poll answered false while waiting
};

struct TransferResult {
    TransferStatus status = TransferStatus::Failed;
    long responseCode = 0;   // HTTP status, or the last FTP reply code
    // The last answer came from another server than the address names
    // (after a redirect): the login of the address was not sent there.
    bool answeredByAnotherHost = false;
    QString answeringHost;
    long proxyCode = 0;      // the proxy's answer to CONNECT; 0 without a tunnel
    // What went wrong, in words: the text of libcurl's result code (its
    // error buffer may still hold a passing complaint of the same transfer,
    // such as the address check of an active FTP connection), with the
    // buffer's detail only for certificate and TLS failures.
    QString error;
};

// Receives the next block of the body; answers false to end the transfer.
using BodySink = std::function<bool(const char* data, std::size_t size)>;
// Called regularly while the transfer runs, also while it waits for the
// server; answers false to end the transfer.
using TransferPoll = std::function<bool()>;

// The proxy a transfer with these options goes through, as "host:port"
// without any login in it, with " (from the environment)" when it is the
// environment's; "" when it goes straight to the server.
QString ProxyInUse(const TransferOptions& options);

TransferResult RunTransfer(CurlHandle& handle, const TransferOptions& options, const BodySink& sink,
                           const TransferPoll& poll);

} // namespace internet
