#include "internet/DownloadEngine.h"

#include "core/Language.h"
#include "core/Settings.h"
#include "core/TaskControl.h"
#include "core/UserMessages.h"
#include "internet/ContentCheck.h"
#include "internet/CurlTransfer.h"
#include "platform/OpenForReading.h"
#include "platform/SafeFileWrite.h"
#include "platform/UrlLogins.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QThread>

#include <memory>

namespace internet {
namespace {

constexpr qsizetype kChunkSize = 1024;          // bytes read, checked and written at a time
constexpr qint64 kStatusInterval_ms = 1000;     // status line and progress bar at most once a second
constexpr int kFailurePause_ms = 1000;          // a failure stays on the status line this long
constexpr qint64 kCopyBlock = 1 << 16;

constexpr char kFailedConnecting[] = "*** Failed connecting to internet ***";
// The program's name, before its version in the User-Agent header.
constexpr char kUserAgentProduct[] = "Velatra";
// Anonymous FTP login; the password is a neutral address, nobody's own.
constexpr char kAnonymousFtpUser[] = "anonymous";
constexpr char kAnonymousFtpPassword[] = "guest@";
constexpr int kFtpPort = 21;

// ProxyFlag bits.
constexpr int kDefaultProxyFlag = 3;
constexpr int kPassiveFtpBit = 1;
constexpr int kDirectFtpBit = 2;

struct InternetState {
    std::unique_ptr<CurlHandle> InternetSession;
    QString sessionProxy;                       // the proxy the session was opened with
    std::unique_ptr<CurlHandle> FtpConnection;
    QString ftpHost;                            // "host[:port]" FtpConnection was made to
    bool PngHeaderSeen = false;
    QString lastError;
    DownloadLimits limits;
    bool busy = false;
    QString testHostOverride;

    InternetState() {
        QObject::connect(&TaskNotifier::instance(), &TaskNotifier::taskEnded, [] { CloseFtpConnection(); });
    }
};

InternetState& state() {
    static InternetState st;
    return st;
}

void pauseOnFailure() {
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < kFailurePause_ms) {
        LetWindowsCatchUp();
        QThread::msleep(20);
    }
}

void reportConnectFailure(bool showErrors) {
    if (showErrors) {
        ShowMessage(QString::fromLatin1(kFailedConnecting), MsgStyle::Critical);
        return;
    }
    SetStatusText(QString::fromLatin1(kFailedConnecting));
    LetWindowsCatchUp();
    pauseOnFailure();
}

void reportReadFailure(bool showErrors) {
    if (showErrors) {
        ShowMapDownloadError();
        return;
    }
    SetStatusText(QString::fromLatin1(kFailedConnecting));
    LetWindowsCatchUp();
    pauseOnFailure();
}

bool isInternetUrl(const QString& url) {
    const QString head = url.left(6).toLower();
    return head.startsWith(QLatin1String("ftp:/")) || head.startsWith(QLatin1String("http:")) ||
           head.startsWith(QLatin1String("https:")) || head.startsWith(QLatin1String("smb:/"));
}

// The body of one download as it arrives: cut into chunks, the first one
// checked, every one written to a temporary file beside the destination,
// which replaces the destination only when everything went well.
class Receiver {
public:
    enum class Outcome { Running, Complete, Refused, Stopped, WriteFailed, CreateFailed };

    Receiver(const QString& destination, bool announce, bool noProgress, const QString& statusPrefix)
        : m_destination(destination), m_announce(announce), m_noProgress(noProgress),
          m_statusPrefix(statusPrefix) {}

    bool opened() const { return m_opened; }
    Outcome outcome() const { return m_outcome; }
    bool dataAccepted() const { return m_dataAccepted; }
    const QString& error() const { return m_error; }

    // The sink of the transfer.
    bool receive(const char* data, std::size_t size) {
        if (!m_opened && !open()) return false;
        m_carry.append(data, qsizetype(size));
        qsizetype used = 0;
        bool goOn = true;
        while (goOn && m_carry.size() - used >= kChunkSize) {
            goOn = nextChunk(QByteArrayView(m_carry).sliced(used, kChunkSize));
            used += kChunkSize;
        }
        m_carry.remove(0, used);
        return goOn;
    }

    // The transfer delivered all its data: the short last chunk, or an
    // empty file when there was none.
    void finish() {
        if (!m_opened && !open()) return;
        if (!m_carry.isEmpty() && !nextChunk(m_carry)) return;
        m_carry.clear();
        if (StopAsked()) {
            m_outcome = Outcome::Stopped;
            return;
        }
        m_outcome = Outcome::Complete;
    }

    // Puts the received file in place of the destination.
    bool commit() {
        QString why;
        if (!m_pending->commit(m_byteCount, &why)) {
            m_error = why;
            return false;
        }
        return true;
    }

    // Drops what was received (the temporary file goes with the pending file).
    void discard() {
        m_pending.reset();
    }

private:
    // The request is open: the old destination goes, the new one is begun.
    bool open() {
        m_opened = true;
        QFile::remove(m_destination);   // a missing file is no error
        m_pending = std::make_unique<platform::PendingFile>(m_destination, platform::WriteMode::OwnFile);
        if (m_pending->tempPath().isEmpty()) {
            m_error = m_pending->error();
            m_outcome = Outcome::CreateFailed;
            return false;
        }
        return true;
    }

    bool nextChunk(QByteArrayView chunk) {
        if (StopAsked()) {   // stopped, or no task was running
            m_outcome = Outcome::Stopped;
            return false;
        }
        if (!m_pending->write(chunk.data(), chunk.size(), &m_error)) {
            m_outcome = Outcome::WriteFailed;
            return false;
        }
        m_byteCount += chunk.size();
        const bool first = m_progress == 0;
        if (first) {
            const ContentVerdict verdict = CheckFirstChunk(m_destination, chunk);
            if (IsPngDestination(m_destination)) state().PngHeaderSeen = verdict == ContentVerdict::Accepted;
            if (verdict == ContentVerdict::Refused) {
                m_error = m_destination + QLatin1String(": the data received is not a ") +
                          ContentCheckExtension(m_destination) + QLatin1String(" file");
                m_outcome = Outcome::Refused;
                return false;
            }
            m_dataAccepted = true;
        }
        advanceProgress();
        if (first || m_sinceUpdate.elapsed() > kStatusInterval_ms) showProgress();
        LetWindowsCatchUp();   // where the user's Stop reaches the download
        return true;
    }

    // A pseudo-progress: the size is not known in advance, so the bar moves
    // fast at first and ever slower.
    void advanceProgress() {
        if (m_progress < 30) m_progress += 1;
        else if (m_progress < 60) m_progress += 0.1;
        else if (m_progress < 90) m_progress += 0.01;
        else m_progress += 0.001;
    }

    void showProgress() {
        m_sinceUpdate.start();
        if (m_noProgress) return;
        if (m_announce && m_byteCount > 1000)
            SetStatusText(m_statusPrefix + QLatin1String("  ") + QString::number(m_byteCount / 1000) +
                          QLatin1Char('k'));
        SetProgress(m_progress);
    }

    QString m_destination;
    bool m_announce;
    bool m_noProgress;
    QString m_statusPrefix;
    bool m_opened = false;
    Outcome m_outcome = Outcome::Running;
    bool m_dataAccepted = false;
    QString m_error;
    std::unique_ptr<platform::PendingFile> m_pending;
    QByteArray m_carry;
    qint64 m_byteCount = 0;
    double m_progress = 0;
    QElapsedTimer m_sinceUpdate;
};

CurlHandle* openSession(InternetState& st) {
    if (!st.InternetSession) {
        auto session = std::make_unique<CurlHandle>();
        if (!*session) return nullptr;   // stays empty: the next download tries again
        st.InternetSession = std::move(session);
        st.sessionProxy = ReadSetting(QStringLiteral("Proxyname"), QString()).trimmed();
    }
    return st.InternetSession.get();
}

// Our own FTP connection serves the host it was made to; a URL naming
// another host gets a connection of its own.
CurlHandle& ftpConnectionTo(InternetState& st, const QString& host) {
    if (st.FtpConnection && st.ftpHost.compare(host, Qt::CaseInsensitive) != 0) st.FtpConnection.reset();
    if (!st.FtpConnection) {
        st.FtpConnection = std::make_unique<CurlHandle>();
        st.ftpHost = host;
    }
    return *st.FtpConnection;
}

struct Call {
    QString url;
    QString destination;
    bool showErrors;
    bool announce;
    bool noProgress;
    QString statusPrefix;
    // The one reading of an internet address (see ParsedAddress).
    std::shared_ptr<ParsedAddress> address;
};

// What a server's error status says. A 401 is a login the server wants:
// refused when the address gives one (a user name alone, or with a
// password), asked for when it gives none.
QString httpErrorText(const ParsedAddress& address, const TransferResult& transfer) {
    const long status = transfer.responseCode;
    if (status == 401 && transfer.answeredByAnotherHost)
        return QStringLiteral("the server %1, to which the address was redirected, asks for a user name and "
                              "password, and was given none: the login of an address goes only to the server it "
                              "names (it answered 401, Unauthorized)")
            .arg(transfer.answeringHost);
    if (status == 401) {
        const bool loginGiven = address.hasUser();
        if (loginGiven && !address.hasPassword())
            return QStringLiteral("the server refused the user name it was given (it answered 401, "
                                  "Unauthorized); check the user name in the address, and give the password "
                                  "as user:password@ before the server's name");
        return loginGiven ? QStringLiteral("the server refused the user name and password it was given (it "
                                           "answered 401, Unauthorized); check the user name and password in the "
                                           "address")
                          : QStringLiteral("the server asks for a user name and password, and the address gives "
                                           "none (it answered 401, Unauthorized); give them in the address as "
                                           "user:password@ before the server's name");
    }
    return QLatin1String("the server answered with status ") + QString::number(status);
}

std::int16_t failConnecting(InternetState& st, const Call& call, const QString& why) {
    st.lastError = platform::AddressNamed(call.url) + QLatin1String(": ") + why;
    reportConnectFailure(call.showErrors);
    return DownloadResult::Failed;
}

// An address that is not connected: the message says why, in a box (with
// showErrors) or in LastDownloadError.
std::int16_t refuseAddress(InternetState& st, const Call& call, const QString& why) {
    st.lastError = why;
    if (call.showErrors) {
        ShowMessage(QString::fromLatin1(kFailedConnecting) + QLatin1String("\r\n") +
                        platform::WithoutLoginsKeepingAddressesToTake(st.lastError),
                    MsgStyle::Critical);
        return DownloadResult::Failed;
    }
    SetStatusText(QString::fromLatin1(kFailedConnecting));
    LetWindowsCatchUp();
    pauseOnFailure();
    return DownloadResult::Failed;
}

// An address whose standard reading looks like a mistake is not connected:
// the user is told which server it names and how to write the login meant.
std::int16_t refuseDoubtful(InternetState& st, const Call& call, const QString& what, const QString& address) {
    const platform::AddressDoubt doubt = platform::DoubtAbout(address);
    if (!doubt.escaped.isEmpty()) platform::RegisterAddressToTake(doubt.escaped);
    return refuseAddress(st, call, what + QLatin1String(": ") + doubt.explanation() + QLatin1Char('.'));
}

// An address as a message about it names it: its password as "***". (With
// the whole login taken out, "http://bob:pw@/srtm/x" would read as the
// address of a server "srtm".)
QString addressNamed(const QString& url) {
    const platform::AddressLogin login = platform::ReadAddressLogin(url);
    const QString named = platform::AddressNamed(url);
    if (!login.hasPassword() || named != platform::AddressWithoutLogin(url)) return named;
    return url.left(login.colon + 1) + QLatin1String("***") + url.mid(login.at);
}

// Why an address the library's parser refuses is not fetched; with a login
// holding an "@" or another sign to escape, the address written escaped.
QString refusalOf(const QString& url, const ParsedAddress& address) {
    const QString escaped = platform::LoginEscaped(url);
    if (escaped.isEmpty()) return addressNamed(url) + QLatin1String(": ") + address.refusal() + QLatin1Char('.');
    platform::RegisterAddressToTake(escaped);
    const QString howToEscape = QStringLiteral("a \"/\", \"?\", \"#\" or \"@\" of a user name or password is "
                                               "written %2F, %3F, %23 or %40");
    return QStringLiteral("%1: %2; %3: write the address as %4 .")
        .arg(addressNamed(url), address.refusal(), howToEscape, escaped);
}

std::int16_t downloadFromInternet(const Call& call) {
    InternetState& st = state();
    if (platform::DoubtAbout(call.url).doubtful)
        return refuseDoubtful(st, call, platform::AddressNamed(call.url), call.url);
    // The server part is empty, or the library's parser refuses the
    // address: nothing is connected, no login goes anywhere.
    const std::shared_ptr<ParsedAddress>& address = call.address;
    if (!address->readable())
        return refuseAddress(st, call, refusalOf(call.url, *address));
    CurlHandle* handle = openSession(st);
    if (!handle) return failConnecting(st, call, QStringLiteral("the internet session could not be opened"));

    TransferOptions options;
    options.userAgent = DownloadUserAgent();
    options.connectTimeout_s = st.limits.connectTimeout_s;
    options.stallTimeout_s = st.limits.stallTimeout_s;
    options.extraCaFile = st.limits.extraCaFile;
    const int proxyFlag = ReadSettingInt(QStringLiteral("ProxyFlag"), kDefaultProxyFlag);
    const bool directFtp = call.url.startsWith(QLatin1Char('f'), Qt::CaseInsensitive) && (proxyFlag & kDirectFtpBit);
    if (directFtp) {
        // ftp://host/path: an FTP connection of our own, anonymous, active,
        // not through the proxy. Host, port and path are those of the one
        // reading of the address.
        const QString& path = address->path();
        if (path.isEmpty() || path.endsWith(QLatin1Char('/')))
            return failConnecting(st, call, QStringLiteral("the URL names no file"));
        const QString port = address->port().isEmpty() ? QString::number(kFtpPort) : address->port();
        handle = &ftpConnectionTo(st, address->host() + QLatin1Char(':') + port);
        if (!*handle) return failConnecting(st, call, QStringLiteral("the FTP connection could not be set up"));
        options.url = call.url;
        options.address = address;
        options.noProxy = true;
        options.ftpMode = FtpMode::Active;
        // The address's login, user and password apart: a user name holding
        // an escaped ":" stays whole.
        options.ownLogin = true;
        options.user = address->hasUser() ? address->user() : QByteArray(kAnonymousFtpUser);
        options.password = address->hasUser() ? address->password() : QByteArray(kAnonymousFtpPassword);
    } else {
        if (!st.testHostOverride.isEmpty() && ApplyTestHostOverride(call.url) != call.url)
            address->moveTo(ParsedAddress(st.testHostOverride));
        options.url = call.url;
        options.address = address;
        options.proxy = st.sessionProxy;
        if (platform::DoubtAbout(options.proxy).doubtful)
            return refuseDoubtful(st, call, QStringLiteral("the proxy ") + platform::AddressNamed(options.proxy),
                                  options.proxy);
        options.ftpMode = (proxyFlag & kPassiveFtpBit) ? FtpMode::Passive : FtpMode::Active;
    }

    Receiver receiver(call.destination, call.announce, call.noProgress, call.statusPrefix);
    // Stop takes effect while waiting for a server only in a task the user
    // can stop; without a task the download goes on until its first data.
    const bool taskWasRunning = TaskGoesOn();
    const TransferResult transfer = RunTransfer(
        *handle, options, [&](const char* data, std::size_t size) { return receiver.receive(data, size); },
        [&] {
            LetWindowsCatchUp();
            return !(StopAsked() && (receiver.opened() || taskWasRunning));
        });
    LetWindowsCatchUp();

    std::int16_t result = DownloadResult::Failed;
    switch (transfer.status) {
    case TransferStatus::Done:
        receiver.finish();
        break;
    case TransferStatus::StoppedBySink:
        break;
    case TransferStatus::StoppedByPoll:
        receiver.discard();
        st.lastError = platform::AddressNamed(call.url) + QLatin1String(": stopped by user");
        return DownloadResult::Refused;
    case TransferStatus::ProxyRefused:
    case TransferStatus::ProxyLogin:
    case TransferStatus::ProxyUnreachable:
        receiver.discard();
        return failConnecting(st, call, transfer.error);
    case TransferStatus::HttpError: {
        st.lastError = platform::AddressNamed(call.url) + QLatin1String(": ") +
                       httpErrorText(*address, transfer);
        receiver.discard();
        // 4xx: the file is not there for us; 5xx: the server failed.
        if (transfer.responseCode >= 400 && transfer.responseCode < 500) return DownloadResult::Refused;
        reportConnectFailure(call.showErrors);
        return DownloadResult::Failed;
    }
    case TransferStatus::Failed:
        if (!receiver.opened()) return failConnecting(st, call, transfer.error);
        receiver.discard();   // a partial file is never left for a complete one
        st.lastError = platform::AddressNamed(call.url) + QLatin1String(": ") + transfer.error;
        reportReadFailure(call.showErrors);
        return DownloadResult::Failed;
    }

    switch (receiver.outcome()) {
    case Receiver::Outcome::Complete:
        if (!receiver.commit()) {
            st.lastError = receiver.error();
            return DownloadResult::Failed;
        }
        if (receiver.dataAccepted()) return DownloadResult::Done;
        st.lastError = platform::AddressNamed(call.url) + QLatin1String(": the server sent no data");
        return DownloadResult::Failed;   // the empty file stays
    case Receiver::Outcome::Refused:
        result = DownloadResult::Refused;
        st.lastError = receiver.error();
        break;
    case Receiver::Outcome::Stopped:
        result = DownloadResult::Refused;
        st.lastError = platform::AddressNamed(call.url) + QLatin1String(": stopped by user");
        break;
    case Receiver::Outcome::WriteFailed:
    case Receiver::Outcome::CreateFailed:
    case Receiver::Outcome::Running:
        result = DownloadResult::Failed;
        st.lastError = receiver.error();
        break;
    }
    receiver.discard();
    return result;
}

// A local or network path: copied over the destination.
std::int16_t copyLocalFile(const Call& call) {
    InternetState& st = state();
    QString source = call.url;
    source.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (!QFileInfo(source).isFile()) {
        st.lastError = source + QLatin1String(": no such file");
        return DownloadResult::Refused;
    }
    QFile in;
    platform::PendingFile pending(call.destination, platform::WriteMode::OwnFile);
    bool ok = !pending.tempPath().isEmpty();
    QString why = pending.error();
    if (const QString refused = ok ? platform::OpenForReading(source, in) : QString(); !refused.isEmpty()) {
        ok = false;
        why = source + QLatin1String(": ") + refused;
    }
    qint64 copied_bytes = 0;
    while (ok && !in.atEnd()) {
        const QByteArray block = in.read(kCopyBlock);
        if (block.isEmpty() && in.error() != QFileDevice::NoError) {
            ok = false;
            why = source + QLatin1String(": ") + in.errorString();
        } else if (!pending.write(block, &why)) {
            ok = false;
        }
        copied_bytes += block.size();
    }
    if (ok) ok = pending.commit(copied_bytes, &why);
    if (!ok) {
        st.lastError = why;
        return DownloadResult::Failed;
    }
    if (StopAsked()) {
        QFile::remove(call.destination);
        st.lastError = platform::AddressNamed(call.url) + QLatin1String(": stopped by user");
        return DownloadResult::Refused;
    }
    return DownloadResult::Done;
}

} // namespace

void SetDownloadLimits(const DownloadLimits& limits) { state().limits = limits; }

QString DownloadUserAgent() { return QLatin1String(kUserAgentProduct) + QLatin1Char('/') + ProgramVersion(); }
DownloadLimits GetDownloadLimits() { return state().limits; }

void SetTestHostOverride(const QString& schemeAndHost) {
    QString target = schemeAndHost;
    while (target.endsWith(QLatin1Char('/'))) target.chop(1);
    state().testHostOverride = target;
}

QString ApplyTestHostOverride(const QString& url) {
    const QString& target = state().testHostOverride;
    if (target.isEmpty()) return url;
    const QString head = url.left(8).toLower();
    if (!head.startsWith(QLatin1String("http://")) && !head.startsWith(QLatin1String("https://"))) return url;
    const qsizetype hostStart = url.indexOf(QLatin1String("//")) + 2;
    const qsizetype pathStart = url.indexOf(QLatin1Char('/'), hostStart);
    return target + (pathStart < 0 ? QStringLiteral("/") : url.mid(pathStart));
}

void CloseFtpConnection() {
    InternetState& st = state();
    st.FtpConnection.reset();
    st.ftpHost.clear();
}

} // namespace internet

std::int16_t DownloadFile(const QString& url, const QString& destination, const QString& label,
                          bool showErrors, bool announce, bool noProgress) {
    using namespace internet;
    InternetState& st = state();
    // The login of an address the program fetches is a secret of the run:
    // whatever text names the address later shows it without.
    platform::RegisterLoginsOf(url);
    if (st.busy) {   // a window event must not start a second download inside this one
        st.lastError = platform::AddressNamed(url) + QLatin1String(": another download is running");
        return DownloadResult::Failed;
    }
    st.busy = true;
    st.lastError.clear();

    TaskState& task = taskState();
    Call call{url, destination, showErrors, announce, noProgress, QString(), nullptr};
    if (isInternetUrl(url)) {
        // The one reading of the address, made before any text about it: the
        // login the library reads there is a secret too.
        call.address = std::make_shared<ParsedAddress>(url);
        platform::RegisterLogin(call.address->userWritten(), call.address->passwordWritten());
    }
    if (!noProgress) {
        if (announce) {
            BeginTask(Task::Download);
            call.statusPrefix = task.StatusText + label;
            SetStatusText(call.statusPrefix);
        }
        task.ProgressTotal = 100;
        SetProgress(0.1);
    } else if (announce) {
        call.statusPrefix = task.StatusText + label;
        SetStatusText(call.statusPrefix);
    }
    LetWindowsCatchUp();

    const std::int16_t result = isInternetUrl(url) ? downloadFromInternet(call) : copyLocalFile(call);
    LetWindowsCatchUp();
    if (result == DownloadResult::Done) st.lastError.clear();
    st.busy = false;
    return result;
}

void CloseInternet() {
    internet::InternetState& st = internet::state();
    st.InternetSession.reset();
    st.sessionProxy.clear();
}

void ShowMapDownloadError() {
    ShowMessage(QStringLiteral("Unabled to get Map picture\r\nPlease verify your internet connexion"),
                MsgStyle::Exclamation | MsgStyle::OkOnly);
}

QString GetFromInternetCaption() { return QStringLiteral("Get from internet... "); }

bool PngHeaderSeen() { return internet::state().PngHeaderSeen; }

// Callers build their messages from this text: it names the address
// without its login, so no caller can show a password by forgetting to.
// A doubtful address's explanation keeps the escaped address it offers.
QString LastDownloadError() { return platform::WithoutLoginsKeepingAddressesToTake(internet::state().lastError); }
