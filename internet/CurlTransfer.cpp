#include "internet/CurlTransfer.h"

#include "platform/UrlLogins.h"

#include <QStringList>

#include <curl/curl.h>

namespace internet {
namespace {

// Schemes a download may use, and the ones a redirect may lead to (never a
// local file or another protocol a server could pick for us).
constexpr char kAllowedProtocols[] = "http,https,ftp,smb";
constexpr char kRedirectProtocols[] = "http,https,ftp";
constexpr long kMaxRedirects = 10;
// Below one byte per second for the stall time-out counts as stalled.
constexpr long kStallSpeed_Bps = 1;
// The login methods offered to a proxy, and to a site whose address carries
// a login: whichever of these the server asks for. Basic alone was refused
// by a proxy that takes Digest only; Negotiate is left out, since it would
// be chosen over Basic where both are offered and needs a Kerberos ticket
// the user may not have.
constexpr unsigned long kLoginMethods = CURLAUTH_BASIC | CURLAUTH_DIGEST | CURLAUTH_NTLM;

struct CallContext {
    const BodySink* sink;
    const TransferPoll* poll;
    bool sinkStopped = false;
    bool pollStopped = false;
};

size_t onBody(char* data, size_t size, size_t count, void* user) {
    auto* ctx = static_cast<CallContext*>(user);
    const size_t bytes = size * count;
    if (!(*ctx->sink)(data, bytes)) {
        ctx->sinkStopped = true;
        return bytes == 0 ? 1 : 0;   // any count but `bytes` ends the transfer
    }
    return bytes;
}

int onProgress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    auto* ctx = static_cast<CallContext*>(user);
    if (*ctx->poll && !(*ctx->poll)()) {
        ctx->pollStopped = true;
        return 1;
    }
    return 0;
}

// The result code in words. A file missing on an FTP server is said as
// libcurl's FTP code says it when nothing else went before.
QString codeText(CURLcode code) {
    if (code == CURLE_REMOTE_FILE_NOT_FOUND) return QStringLiteral("The file does not exist");
    return QString::fromUtf8(curl_easy_strerror(code));
}

// Failures whose error buffer holds what the user must know (which
// certificate, which check) and that no earlier step of the transfer writes.
bool detailMatters(CURLcode code) {
    switch (code) {
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_CIPHER:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_ISSUER_ERROR:
    case CURLE_SSL_PINNEDPUBKEYNOTMATCH:
    case CURLE_SSL_INVALIDCERTSTATUS:
        return true;
    default:
        return false;
    }
}

// "Proxy Authentication Required": what a proxy answers, to a request it
// forwards or to a CONNECT, when it wants a login first.
constexpr long kProxyLoginStatus = 407;

// The host and port of a proxy text such as "http://user:pw@host:3128",
// with the scheme and the login (never shown) left out.
QString proxyHostPort(QString proxy) {
    proxy = platform::AddressWithoutLogin(proxy);
    const qsizetype scheme = proxy.indexOf(QLatin1String("://"));
    if (scheme >= 0) proxy = proxy.mid(scheme + 3);
    while (proxy.endsWith(QLatin1Char('/'))) proxy.chop(1);
    return proxy;
}

bool proxyHasLogin(const QString& proxy) { return platform::ReadAddressLogin(proxy).found(); }

// Where the user gives the proxy a login, said with every 407.
constexpr char kWhereToGiveProxyLogin[] =
    "; give the proxy's user name and password in Options > Internet, page \"Proxy\"";

// How a transfer through a proxy failed before anything came back, in
// words naming the proxy; nullptr for a failure that is not the proxy's.
const char* proxyFailure(CURLcode code) {
    switch (code) {
    case CURLE_COULDNT_RESOLVE_PROXY: return "could not be found";
    case CURLE_COULDNT_CONNECT: return "could not be reached";
    case CURLE_OPERATION_TIMEDOUT: return "did not answer in time";
    case CURLE_GOT_NOTHING:
    case CURLE_RECV_ERROR:
    case CURLE_SEND_ERROR: return "dropped the connection before the server's answer came";
    default: return nullptr;
    }
}

// The environment's proxy for the URL's scheme, as libcurl reads it: the
// scheme's own variable (lower case only for http), then all_proxy.
QString environmentProxy(const QString& url) {
    const QString scheme = url.left(url.indexOf(QLatin1Char(':'))).toLower();
    QStringList names;
    if (scheme == QLatin1String("http")) names << QStringLiteral("http_proxy");
    else if (!scheme.isEmpty()) names << scheme + QLatin1String("_proxy") << scheme.toUpper() + QLatin1String("_PROXY");
    names << QStringLiteral("all_proxy") << QStringLiteral("ALL_PROXY");
    for (const QString& name : names) {
        const QByteArray value = qgetenv(name.toLatin1().constData()).trimmed();
        if (!value.isEmpty()) return QString::fromLocal8Bit(value);
    }
    return {};
}

// libcurl before 8.8.0 decodes %-escapes in a proxy user name and password
// given apart from the proxy, once for each connection of the transfer
// (the decoded text is kept for the next one): "p%41ss" reached a proxy
// that asked for its login on a new connection as "pAss". A login written
// in the proxy's address, escaped, it decodes once for every connection.
bool proxyLoginDecodedAgain() {
    constexpr unsigned kFirstVersionTakingProxyLoginsAsTheyAre = 0x080800;
    const curl_version_info_data* version = curl_version_info(CURLVERSION_NOW);
    return !version || version->version_num < kFirstVersionTakingProxyLoginsAsTheyAre;
}

// The proxy's address with the login written in it, escaped.
QByteArray proxyWithLogin(const QByteArray& proxy, const platform::LoginParts& login) {
    QByteArray written = login.userBytes.toPercentEncoding();
    if (login.hasPassword) written += ':' + login.passwordBytes.toPercentEncoding();
    written += '@';
    const qsizetype scheme = proxy.indexOf("://");
    const qsizetype at = scheme >= 0 ? scheme + 3 : 0;
    return proxy.left(at) + written + proxy.mid(at);
}

void ensureGlobalInit() {
    static const bool initialised = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
    (void)initialised;
}

QString urlPart(CURLU* url, CURLUPart which, bool* present = nullptr, unsigned flags = 0) {
    char* text = nullptr;
    const bool ok = curl_url_get(url, which, &text, flags) == CURLUE_OK && text;
    QString out = ok ? QString::fromUtf8(text) : QString();
    curl_free(text);
    if (present) *present = ok;
    return out;
}

} // namespace

ParsedAddress::ParsedAddress(const QString& address) {
    ensureGlobalInit();
    CURLU* url = curl_url();
    m_handle = url;
    if (!url) {
        m_refusal = QStringLiteral("the internet layer could not be set up");
        return;
    }
    const QByteArray bytes = address.trimmed().toUtf8();
    // Blanks are let through here only to be found where they stand: in a
    // user name or password they are the user's ("Top Secret"), anywhere
    // else the address is refused as the library refuses it.
    const CURLUcode read = curl_url_set(url, CURLUPART_URL, bytes.constData(), CURLU_NON_SUPPORT_SCHEME | CURLU_ALLOW_SPACE);
    if (read == CURLUE_NO_HOST) {
        m_refusal = QStringLiteral("the address names no server, so nothing was sent");
        return;
    }
    if (read != CURLUE_OK) {
        m_refusal = QStringLiteral("the address cannot be read (%1), so nothing was sent")
                        .arg(QString::fromUtf8(curl_url_strerror(read)));
        return;
    }
    m_scheme = urlPart(url, CURLUPART_SCHEME);
    m_host = urlPart(url, CURLUPART_HOST);
    m_port = urlPart(url, CURLUPART_PORT);
    m_portOrDefault = urlPart(url, CURLUPART_PORT, nullptr, CURLU_DEFAULT_PORT);
    m_path = urlPart(url, CURLUPART_PATH);
    m_userWritten = urlPart(url, CURLUPART_USER, &m_hasUser);
    m_passwordWritten = urlPart(url, CURLUPART_PASSWORD, &m_hasPassword);
    // Decoded once, byte for byte: what the user escaped reaches the server
    // as the bytes the escape stands for, an invalid escape as typed.
    m_user = platform::PercentDecoded(m_userWritten);
    m_password = platform::PercentDecoded(m_passwordWritten);
    curl_url_set(url, CURLUPART_USER, nullptr, 0);
    curl_url_set(url, CURLUPART_PASSWORD, nullptr, 0);
    if (m_host.isEmpty()) {
        m_refusal = QStringLiteral("the address names no server, so nothing was sent");
        return;
    }
    const QString query = urlPart(url, CURLUPART_QUERY), fragment = urlPart(url, CURLUPART_FRAGMENT);
    for (const QString* part : std::initializer_list<const QString*>{&m_host, &m_port, &m_path, &query, &fragment})
        if (part->contains(QLatin1Char(' '))) {
            m_refusal = QStringLiteral("the address holds a blank outside its user name and password (write it "
                                       "%20), so nothing was sent");
            return;
        }
}

ParsedAddress::~ParsedAddress() {
    if (m_handle) curl_url_cleanup(static_cast<CURLU*>(m_handle));
}

void ParsedAddress::moveTo(const ParsedAddress& target) {
    if (!m_handle || !target.readable() || !readable()) return;
    CURLU* url = static_cast<CURLU*>(m_handle);
    curl_url_set(url, CURLUPART_SCHEME, target.m_scheme.toUtf8().constData(), 0);
    curl_url_set(url, CURLUPART_HOST, target.m_host.toUtf8().constData(), 0);
    curl_url_set(url, CURLUPART_PORT, target.m_port.isEmpty() ? nullptr : target.m_port.toUtf8().constData(), 0);
    m_scheme = target.m_scheme;
    m_host = target.m_host;
    m_port = target.m_port;
    m_portOrDefault = target.m_portOrDefault;
}

QString ProxyInUse(const TransferOptions& options) {
    if (options.noProxy) return {};
    if (!options.proxy.isEmpty()) return proxyHostPort(options.proxy);
    const QString fromEnvironment = environmentProxy(options.url);
    if (fromEnvironment.isEmpty()) return {};
    return proxyHostPort(fromEnvironment) + QLatin1String(" (from the environment)");
}

CurlHandle::CurlHandle() {
    ensureGlobalInit();
    m_handle = curl_easy_init();
}

CurlHandle::~CurlHandle() {
    if (m_handle) curl_easy_cleanup(static_cast<CURL*>(m_handle));
}

namespace {

TransferResult runTransfer(CurlHandle& handle, const TransferOptions& options, const BodySink& sink,
                           const TransferPoll& poll) {
    TransferResult result;
    CURL* h = static_cast<CURL*>(handle.get());
    if (!h) {
        result.error = QStringLiteral("the internet layer could not be set up");
        return result;
    }
    CallContext ctx{&sink, &poll};
    // Fresh for every transfer: nothing an earlier one wrote is read.
    char errorText[CURL_ERROR_SIZE] = {};
    // The logins of the address and the proxy are handed over apart from
    // them, as separate user name and password (see UrlLogins.h): the server
    // is the one the standard reading names, and the escapes are decoded
    // here once, never again by the library.
    const std::shared_ptr<const ParsedAddress> address =
        options.address ? options.address : std::make_shared<const ParsedAddress>(options.url);
    if (!address->readable()) {
        result.error = address->refusal();
        return result;
    }
    const platform::LoginParts proxyLogin = platform::LoginPartsOf(options.proxy);
    const QByteArray agent = options.userAgent.toUtf8();
    const QByteArray proxy = platform::AddressWithoutLogin(options.proxy).toUtf8();
    // Decoded once, byte for byte: what the user escaped reaches the server
    // as the bytes the escape stands for, an invalid escape as typed.
    const QByteArray proxyUser = proxyLogin.userBytes, proxyPassword = proxyLogin.passwordBytes;
    const bool loginInProxy = proxyLogin.found && proxyLoginDecodedAgain();
    const QByteArray proxyGiven = loginInProxy ? proxyWithLogin(proxy, proxyLogin) : proxy;
    const QByteArray caFile = options.extraCaFile.toLocal8Bit();

    // Nothing carries over from one download to the next but the open
    // connections: the handle is put back as new (a login's Digest state
    // kept from another server was sent there, and taken as refused) and
    // every option is set again here.
    curl_easy_reset(h);
    curl_easy_setopt(h, CURLOPT_CURLU, static_cast<CURLU*>(address->handle()));
    curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, kAllowedProtocols);
    curl_easy_setopt(h, CURLOPT_REDIR_PROTOCOLS_STR, kRedirectProtocols);
    curl_easy_setopt(h, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(h, CURLOPT_MAXREDIRS, kMaxRedirects);
    curl_easy_setopt(h, CURLOPT_USERAGENT, agent.isEmpty() ? nullptr : agent.constData());
    if (options.noProxy) curl_easy_setopt(h, CURLOPT_PROXY, "");
    else curl_easy_setopt(h, CURLOPT_PROXY, proxy.isEmpty() ? nullptr : proxyGiven.constData());
    curl_easy_setopt(h, CURLOPT_FTPPORT, options.ftpMode == FtpMode::Active ? "-" : nullptr);
    if (options.ownLogin) {
        curl_easy_setopt(h, CURLOPT_USERNAME, options.user.constData());
        curl_easy_setopt(h, CURLOPT_PASSWORD, options.password.constData());
    } else if (address->hasUser()) {
        curl_easy_setopt(h, CURLOPT_USERNAME, address->user().constData());
        curl_easy_setopt(h, CURLOPT_PASSWORD, address->hasPassword() ? address->password().constData() : nullptr);
    }
    curl_easy_setopt(h, CURLOPT_PROXYUSERPWD, nullptr);
    if (proxyLogin.found && !loginInProxy) {
        curl_easy_setopt(h, CURLOPT_PROXYUSERNAME, proxyUser.constData());
        curl_easy_setopt(h, CURLOPT_PROXYPASSWORD, proxyLogin.hasPassword ? proxyPassword.constData() : nullptr);
    }
    curl_easy_setopt(h, CURLOPT_PROXYAUTH, kLoginMethods);
    curl_easy_setopt(h, CURLOPT_HTTPAUTH, kLoginMethods);
    curl_easy_setopt(h, CURLOPT_CAINFO, caFile.isEmpty() ? nullptr : caFile.constData());
    // An error status is a failure, never a body to be saved as the file.
    curl_easy_setopt(h, CURLOPT_FAILONERROR, 1L);
    curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT, options.connectTimeout_s);
    curl_easy_setopt(h, CURLOPT_LOW_SPEED_LIMIT, kStallSpeed_Bps);
    curl_easy_setopt(h, CURLOPT_LOW_SPEED_TIME, options.stallTimeout_s);
    curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(h, CURLOPT_ERRORBUFFER, errorText);
    curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, &onBody);
    curl_easy_setopt(h, CURLOPT_WRITEDATA, &ctx);
    curl_easy_setopt(h, CURLOPT_XFERINFOFUNCTION, &onProgress);
    curl_easy_setopt(h, CURLOPT_XFERINFODATA, &ctx);
    curl_easy_setopt(h, CURLOPT_NOPROGRESS, 0L);

    const CURLcode code = curl_easy_perform(h);
    curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, &result.responseCode);
    curl_easy_getinfo(h, CURLINFO_HTTP_CONNECTCODE, &result.proxyCode);
    // libcurl sends the login only to the server the address names: an
    // answer from another one, after a redirect, was given none.
    char* lastUrl = nullptr;
    if (curl_easy_getinfo(h, CURLINFO_EFFECTIVE_URL, &lastUrl) == CURLE_OK && lastUrl) {
        const ParsedAddress reached{QString::fromUtf8(lastUrl)};
        if (reached.readable() &&
            (reached.host().compare(address->host(), Qt::CaseInsensitive) != 0 ||
             reached.portOrDefault() != address->portOrDefault())) {
            result.answeredByAnotherHost = true;
            result.answeringHost = reached.port().isEmpty() ? reached.host() : reached.host() + QLatin1Char(':') + reached.port();
        }
    }
    curl_easy_setopt(h, CURLOPT_ERRORBUFFER, nullptr);

    if (code == CURLE_OK) {
        result.status = TransferStatus::Done;
        return result;
    }
    result.error = codeText(code);
    const QString detail = QString::fromUtf8(errorText).trimmed();
    if (detailMatters(code) && !detail.isEmpty() && detail != result.error) result.error += QStringLiteral(" (%1)").arg(detail);
    // A proxy that wants a login answers so to a request it would forward
    // (the plain road) as to a CONNECT (the tunnel of https): either way the
    // server was never asked, and the proxy is what the user must hear of.
    const QString proxyName = ProxyInUse(options);
    const bool proxyWantsLogin = (result.proxyCode == kProxyLoginStatus && result.responseCode == 0) ||
                                 (code == CURLE_HTTP_RETURNED_ERROR && result.responseCode == kProxyLoginStatus);
    if (proxyWantsLogin && !proxyName.isEmpty()) {
        result.status = TransferStatus::ProxyLogin;
        const bool loginGiven = proxyHasLogin(options.proxy.isEmpty() ? environmentProxy(options.url) : options.proxy);
        result.error = loginGiven ? QStringLiteral("the proxy %1 refused the user name and password it was given "
                                                   "(it answered 407, Proxy Authentication Required)").arg(proxyName)
                                  : QStringLiteral("the proxy %1 asks for a user name and password, and the proxy "
                                                   "setting gives none (it answered 407, Proxy Authentication "
                                                   "Required)").arg(proxyName);
        result.error += QLatin1String(kWhereToGiveProxyLogin);
        return result;
    }
    // Through a proxy the program talks to the proxy only: a connection that
    // cannot be made, or breaks before any answer, is the proxy's, and the
    // user must not go looking for a fault at the tile server.
    if (!proxyName.isEmpty() && result.responseCode == 0 && result.proxyCode == 0) {
        if (const char* what = proxyFailure(code)) {
            result.status = TransferStatus::ProxyUnreachable;
            result.error = QStringLiteral("the proxy %1 %2 (%3)").arg(proxyName, QLatin1String(what), result.error);
            return result;
        }
    }
    // A proxy that answers its CONNECT with an error status never reached
    // the server: there is no server status to tell.
    constexpr long kFirstRefusal = 300;
    if (result.proxyCode >= kFirstRefusal && result.responseCode == 0) {
        result.status = TransferStatus::ProxyRefused;
        result.error = QStringLiteral("the proxy refused to connect to the server (it answered with status %1)")
                           .arg(result.proxyCode);
        return result;
    }
    if (ctx.sinkStopped && code == CURLE_WRITE_ERROR) result.status = TransferStatus::StoppedBySink;
    else if (ctx.pollStopped && code == CURLE_ABORTED_BY_CALLBACK) result.status = TransferStatus::StoppedByPoll;
    else if (code == CURLE_HTTP_RETURNED_ERROR) result.status = TransferStatus::HttpError;
    else result.status = TransferStatus::Failed;
    return result;
}

} // namespace

TransferResult RunTransfer(CurlHandle& handle, const TransferOptions& options, const BodySink& sink,
                           const TransferPoll& poll) {
    TransferResult result = runTransfer(handle, options, sink, poll);
    // libcurl's texts may quote an address, or a piece of one it could not
    // read: no login of this transfer leaves here.
    result.error = platform::WithoutPasswordsOf(platform::WithoutLogins(result.error),
                                                {options.url, options.proxy});
    return result;
}

} // namespace internet
