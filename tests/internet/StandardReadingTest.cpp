// Where a download connects and where its login goes, against the network
// library's own URL parser (curl_url) and servers on 127.0.0.1 that log
// what they receive; and the doubtful addresses the program explains
// instead of connecting.
#include "core/ProgramSettings.h"
#include "core/Settings.h"
#include "core/TaskControl.h"
#include "core/UserMessages.h"
#include "internet/DownloadEngine.h"
#include "platform/UrlLogins.h"
#include "tests/internet/LoopbackServer.h"
#include "tests/support/TestSupport.h"

#include <QFile>
#include <QTemporaryDir>
#include <QUrl>

#include <curl/curl.h>
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <random>

namespace {

using testsupport::LoopbackServer;
using testsupport::ReadFile;
using testsupport::WriteFile;

const QByteArray kText = QByteArray("one line of text\n");

// The network library's reading of one address.
struct LibraryReading {
    QString host;
    QString port;   // "" without one
    QByteArray user, password;   // decoded; empty without
    bool hasUser = false;
};

std::optional<LibraryReading> libraryReading(const QString& address) {
    CURLU* url = curl_url();
    const QByteArray bytes = address.toUtf8();
    std::optional<LibraryReading> out;
    if (curl_url_set(url, CURLUPART_URL, bytes.constData(), 0) == CURLUE_OK) {
        LibraryReading r;
        const auto part = [&](CURLUPart which, unsigned flags, QByteArray& target) {
            char* text = nullptr;
            const CURLUcode rc = curl_url_get(url, which, &text, flags);
            if (rc == CURLUE_OK && text) target = QByteArray(text);
            curl_free(text);
            return rc == CURLUE_OK;
        };
        QByteArray host, port;
        part(CURLUPART_HOST, 0, host);
        part(CURLUPART_PORT, 0, port);
        r.hasUser = part(CURLUPART_USER, CURLU_URLDECODE, r.user);
        part(CURLUPART_PASSWORD, CURLU_URLDECODE, r.password);
        r.host = QString::fromUtf8(host);
        r.port = QString::fromUtf8(port);
        out = r;
    }
    curl_url_cleanup(url);
    return out;
}

// Addresses with a login (one "@" in the server part) and "@", ":" or
// digits in the path, drawn from a fixed seed.
class AddressDraw {
public:
    explicit AddressDraw(unsigned seed) : m_random(seed) {}

    struct Drawn {
        QString address;
        QByteArray user, password;   // what the server must receive
        bool withPassword = true;
    };

    Drawn next() {
        Drawn d;
        static const char* const users[] = {"bob", "anna.kowalska", "j.smith", "ana%40example.org", "u2", "club-7",
                                            "ana%3Ab", "jan_kowalski"};
        static const char* const hosts[] = {"srv01", "nas", "latest", "tiles.example.org", "maps.example.org",
                                            "127.0.0.1", "[::1]", "h-1.example", "example.com", "10.0.0.1"};
        static const char* const segments[] = {"v1@latest", "@scope", "pkg", "snap@2024.01.15", "users",
                                               "ana@example.com", "srtm", "12:30", "a:b", "2024", "05", "x.zip",
                                               "N45W074@v2.hgt.zip", "@127.0.0.1:8080", "bob:12", "1990@maps.example.org",
                                               "winter@10.0.0.1", "Summer@tiles.example.org:8080"};
        static const char* const queries[] = {"", "", "?x=a@b", "?to=ana@example.org", "?t=12:30", "?sig=1@2"};
        static const char* const fragments[] = {"", "", "#part@2", "#a:b", "#x@maps.example.org"};
        const QString user = QString::fromUtf8(users[pick(std::size(users))]);
        d.user = platform::PercentDecoded(user);
        QString login = user;
        d.withPassword = pick(5) != 0;
        if (d.withPassword) {
            const QString written = password();
            d.password = platform::PercentDecoded(written);
            login += QLatin1Char(':') + written;
        }
        QString address = (pick(2) ? QStringLiteral("http://") : QStringLiteral("https://")) + login +
                          QLatin1Char('@') + QString::fromUtf8(hosts[pick(std::size(hosts))]);
        if (pick(2)) address += QLatin1Char(':') + QString::number(1 + pick(65535));
        for (unsigned n = 1 + pick(4); n > 0; --n) address += QLatin1Char('/') + QString::fromUtf8(segments[pick(std::size(segments))]);
        if (pick(2)) address += QLatin1Char('/');
        address += QString::fromUtf8(queries[pick(std::size(queries))]);
        address += QString::fromUtf8(fragments[pick(std::size(fragments))]);
        d.address = address;
        return d;
    }

private:
    unsigned pick(std::size_t n) { return unsigned(m_random() % n); }

    // Letters, digits (first too), the signs an address allows in a
    // password as they are, ":" and the escapes of the signs it does not.
    QString password() {
        static const char* const pieces[] = {"a", "Z", "x", "0", "1", "9", "!", "$", "&", "'", "(", ")", "*", "+",
                                             ",", ";", "=", "-", ".", "_", "~", ":", "%40", "%2F", "%23", "%3F",
                                             "%3A", "%25", "%20"};
        QString out;
        for (unsigned n = 4 + pick(9); n > 0; --n) out += QString::fromUtf8(pieces[pick(std::size(pieces))]);
        return out;
    }

    std::mt19937 m_random;
};

// The program's reading of random addresses is the network library's: the
// server (host and port), the login (decoded once), and the server named by
// the address its messages are built from. None of these is doubtful.
TEST(StandardReading, AgreesWithTheNetworkLibraryOnRandomAddresses) {
    AddressDraw draw(139);
    int compared = 0;
    for (int i = 0; i < 3000; ++i) {
        const AddressDraw::Drawn d = draw.next();
        SCOPED_TRACE(d.address.toStdString());
        const std::optional<LibraryReading> library = libraryReading(d.address);
        ASSERT_TRUE(library.has_value());
        ++compared;
        const platform::AddressServer server = platform::ServerOf(d.address);
        ASSERT_EQ(server.host, library->host);
        ASSERT_EQ(server.port, library->port);
        const platform::LoginParts login = platform::LoginPartsOf(d.address);
        ASSERT_TRUE(login.found);
        ASSERT_EQ(login.userBytes, library->user);
        ASSERT_EQ(login.userBytes, d.user);
        ASSERT_EQ(login.hasPassword, d.withPassword);
        ASSERT_EQ(login.passwordBytes, library->password);
        ASSERT_EQ(login.passwordBytes, d.password);
        ASSERT_FALSE(platform::DoubtAbout(d.address).doubtful);
        // What messages name: the address without its login, and the text
        // shown after masking, each the same server to the library.
        platform::ForgetSecrets();
        platform::RegisterLoginsOf(d.address);
        for (const QString& named : {platform::AddressWithoutLogin(d.address), platform::WithoutLogins(d.address)}) {
            const std::optional<LibraryReading> again = libraryReading(named);
            ASSERT_TRUE(again.has_value()) << named.toStdString();
            ASSERT_EQ(again->host, library->host) << named.toStdString();
            ASSERT_EQ(again->port, library->port) << named.toStdString();
            ASSERT_FALSE(again->hasUser) << named.toStdString();
        }
    }
    platform::ForgetSecrets();
    EXPECT_EQ(compared, 3000);
}

class LoginRoads : public ::testing::Test {
protected:
    void SetUp() override {
        testsupport::ClearProxyEnvironment();
        ASSERT_TRUE(m_dir.isValid() && m_served.isValid());
        WriteFile(m_served.filePath("note.txt"), kText);
        WriteSetting("Proxyname", QString());
        WriteSetting("ProxyFlag", "3");
        CloseInternet();
        internet::SetDownloadLimits({10, 30, QString()});
    }
    void TearDown() override {
        SetMessageResponder({});
        if (TaskGoesOn()) EndTask();
        WriteSetting("Proxyname", QString());
        internet::SetDownloadLimits({});
        CloseInternet();
        platform::ForgetSecrets();
    }
    QString dest(const QString& name) const { return m_dir.filePath(name); }
    QString log(const QString& name) const { return m_dir.filePath(name + ".log"); }
    static QStringList logLines(const QString& path) {
        QStringList lines = QString::fromUtf8(ReadFile(path)).split('\n');
        lines.removeAll(QString());
        return lines;
    }

    QTemporaryDir m_dir, m_served;
};

// Through a proxy that stands for every server (and asks for the site's
// login as a server would), the program asks for the host and port the
// library reads, and the login it hands over is the address's, decoded
// once, given with that request only.
TEST_F(LoginRoads, TheServerAskedIsTheOneTheLibraryReads) {
    LoopbackServer proxy;
    ASSERT_TRUE(proxy.start("http_test_server.py",
                            {m_served.path(), "--name", "P", "--proxy-asks-site-login", "--log", log("proxy")}))
        << proxy.error().toStdString();
    WriteSetting("Proxyname", "127.0.0.1:" + QString::number(proxy.port()));
    CloseInternet();
    AddressDraw draw(2139);
    for (int i = 0; i < 120; ++i) {
        AddressDraw::Drawn d = draw.next();
        // Through a proxy only http is asked in the proxy's own form.
        if (d.address.startsWith("https://")) d.address.replace(0, 8, "http://");
        SCOPED_TRACE(d.address.toStdString());
        const std::optional<LibraryReading> library = libraryReading(d.address);
        ASSERT_TRUE(library.has_value());
        QFile::remove(log("proxy"));
        ASSERT_EQ(DownloadFile(d.address, dest("t.txt"), QString(), false, true, false), DownloadResult::Done)
            << LastDownloadError().toStdString();
        EndTask();
        const QString body = QString::fromUtf8(ReadFile(dest("t.txt")));
        const qsizetype loginAt = body.lastIndexOf(" login ");
        ASSERT_TRUE(body.startsWith("proxy P ") && loginAt > 0) << body.toStdString();
        const QString asked = body.mid(8, loginAt - 8);
        const std::optional<LibraryReading> reached = libraryReading(asked);
        ASSERT_TRUE(reached.has_value()) << asked.toStdString();
        EXPECT_EQ(reached->host, library->host) << asked.toStdString();
        const QString port = library->port.isEmpty() ? QStringLiteral("80") : library->port;
        EXPECT_EQ(reached->port.isEmpty() ? QStringLiteral("80") : reached->port, port) << asked.toStdString();
        EXPECT_EQ(body.mid(loginAt + 7).toUtf8(), d.user + ':' + d.password);
        // The first request asks without a login; the login goes only with
        // the request for that server.
        const QStringList lines = logLines(log("proxy"));
        ASSERT_EQ(lines.size(), 2) << lines.join('\n').toStdString();
        EXPECT_TRUE(lines[0].endsWith("\t-"));
        EXPECT_EQ(lines[1].section('\t', 0, 0), asked);
    }
}

// A login, then a path that holds "@" and another server's address: the
// login goes to the server the address names, and the server in the path
// hears nothing (the reader of before sent it there).
TEST_F(LoginRoads, ALoginGoesToNoServerOfThePath) {
    LoopbackServer site, other;
    ASSERT_TRUE(site.start("http_test_server.py",
                           {m_served.path(), "--name", "S", "--site-login", "bob:Secret99", "--log", log("site")}))
        << site.error().toStdString();
    ASSERT_TRUE(other.start("http_test_server.py",
                            {m_served.path(), "--name", "O", "--site-login", "bob:Secret99", "--log", log("other")}))
        << other.error().toStdString();
    const QString siteAt = "127.0.0.1:" + QString::number(site.port());
    const QString otherAt = "127.0.0.1:" + QString::number(other.port());
    const QString paths[] = {
        "/basic/v1@" + otherAt + "/note.txt",
        "/basic/@" + otherAt + "/note.txt",
        "/basic/users/ana@" + otherAt + "/note.txt",
        "/basic/snap@" + otherAt + "/note.txt?to=ana@" + otherAt,
        "/basic/note.txt#part@" + otherAt,
    };
    for (const QString& path : paths) {
        for (const QString& login : {QStringLiteral("bob:Secret99"), QStringLiteral("bob:Secret%39%39")}) {
            const QString from = "http://" + login + '@' + siteAt + path;
            SCOPED_TRACE(from.toStdString());
            QFile::remove(dest("note.txt"));
            ASSERT_EQ(DownloadFile(from, dest("note.txt"), QString(), false, true, false), DownloadResult::Done)
                << LastDownloadError().toStdString();
            EndTask();
            EXPECT_EQ(ReadFile(dest("note.txt")), kText);
            EXPECT_TRUE(logLines(log("site")).last().endsWith("\tBasic bob:Secret99"));
            EXPECT_TRUE(logLines(log("other")).isEmpty()) << logLines(log("other")).join('\n').toStdString();
        }
    }
}

// The shapes a "/", "?" or "#" typed unescaped in a password leaves, and a
// port that is no number: nothing is connected, the message names the
// server and port the address names and gives the address with the
// password's signs escaped, which then downloads from a server that takes
// only that login. The password shows nowhere else.
TEST_F(LoginRoads, ADoubtfulAddressIsExplainedAndItsEscapedFormDownloads) {
    const struct {
        const char* user;
        const char* password;
        const char* named;   // how the message names the server
    } cases[] = {
        {"bob", "12/05/1990", "the server \"bob\", port 12, "},
        {"anna.kowalska", "2024/Summer", "the server \"anna.kowalska\", port 2024, "},
        {"bob", "1/winter", "the server \"bob\", port 1, "},
        {"bob", "2024#Summer", "the server \"bob\", port 2024, "},
        {"bob", "2024?Summer", "the server \"bob\", port 2024, "},
        {"bob", "12/05/Secret", "the server \"bob\", port 12, "},
        {"bob", "#Summer7", "the server \"bob\", "},
        {"bob", "Top/Secret", "the server \"bob\" with a port that is no number, "},
        {"bob", "Top?Secret", "the server \"bob\" with a port that is no number, "},
        {"j.smith", "Top#Secret", "the server \"j.smith\" with a port that is no number, "},
    };
    for (const auto& c : cases) {
        const QString password = QString::fromUtf8(c.password);
        SCOPED_TRACE(c.password);
        LoopbackServer site;
        ASSERT_TRUE(site.start("http_test_server.py", {m_served.path(), "--name", "S", "--site-login",
                                                       QString(c.user) + ':' + password, "--log", log("site")}))
            << site.error().toStdString();
        const QString hostPort = "127.0.0.1:" + QString::number(site.port());
        const QString from = "http://" + QString(c.user) + ':' + password + '@' + hostPort + "/basic/note.txt";
        const QString escaped = "http://" + QString(c.user) + ':' + QString::fromLatin1(QUrl::toPercentEncoding(password)) +
                                '@' + hostPort + "/basic/note.txt";
        QStringList boxes;
        SetMessageResponder([&](const QString& text, int) {
            boxes << text;
            return MsgResult::Ok;
        });
        const std::int16_t result = DownloadFile(from, dest("note.txt"), from, true, true, false);
        const QString statusLine = taskState().StatusText;
        const QString error = LastDownloadError();
        EndTask();
        EXPECT_EQ(result, DownloadResult::Failed);
        EXPECT_TRUE(logLines(log("site")).isEmpty());   // nothing was connected
        ASSERT_EQ(boxes.size(), 1);
        for (const QString& text : {boxes[0], error}) {
            EXPECT_TRUE(text.contains("names " + QString::fromUtf8(c.named) + "not \"127.0.0.1\"")) << text.toStdString();
            EXPECT_TRUE(text.contains("write the address as " + escaped + " ;")) << text.toStdString();
            EXPECT_FALSE(text.contains(password)) << text.toStdString();
        }
        // Elsewhere (the status line, the log) the escaped address is
        // shown without its password.
        EXPECT_FALSE(statusLine.contains(password)) << statusLine.toStdString();
        const QString logged = platform::WithoutLogins(error);
        EXPECT_FALSE(logged.contains(QUrl::toPercentEncoding(password))) << logged.toStdString();
        EXPECT_FALSE(logged.contains(password)) << logged.toStdString();

        // The address the message gives downloads.
        ASSERT_EQ(DownloadFile(escaped, dest("note.txt"), QString(), false, true, false), DownloadResult::Done)
            << LastDownloadError().toStdString();
        EndTask();
        EXPECT_EQ(ReadFile(dest("note.txt")), kText);
        EXPECT_EQ(logLines(log("site")).last(), "/basic/note.txt\tBasic " + QString(c.user) + ':' + password);
        SetMessageResponder({});
        QFile::remove(log("site"));
        platform::ForgetSecrets();
    }
}

// A server part "name:digits" without a login, then an "@" and a server's
// name in the path: the same doubt, and the path's "@" written %40 downloads.
// A port that is no number, with nothing after it to have meant, is named.
TEST_F(LoginRoads, ADoubtfulAddressWithoutALoginSaysHowToWriteThePath) {
    LoopbackServer site;
    ASSERT_TRUE(site.start("http_test_server.py", {m_served.path(), "--name", "S", "--log", log("site")}))
        << site.error().toStdString();
    const QString hostPort = "127.0.0.1:" + QString::number(site.port());
    const QString from = "http://" + hostPort + "/files/user@mirror.example.org/note.txt";
    EXPECT_EQ(DownloadFile(from, dest("note.txt"), QString(), false, true, false), DownloadResult::Failed);
    EndTask();
    EXPECT_TRUE(LastDownloadError().contains("names the server \"127.0.0.1\", port " + QString::number(site.port()) +
                                             ", not \"mirror.example.org\""))
        << LastDownloadError().toStdString();
    EXPECT_TRUE(LastDownloadError().contains("if the \"@\" belongs to the path, write it as %40"));
    EXPECT_TRUE(logLines(log("site")).isEmpty());
    const QString written = "http://" + hostPort + "/files/user%40mirror.example.org/note.txt";
    ASSERT_EQ(DownloadFile(written, dest("note.txt"), QString(), false, true, false), DownloadResult::Done)
        << LastDownloadError().toStdString();
    EndTask();
    EXPECT_EQ(ReadFile(dest("note.txt")), kText);

    const QString noNumber = "http://127.0.0.1:abc/files/note.txt";
    EXPECT_EQ(DownloadFile(noNumber, dest("note.txt"), QString(), false, true, false), DownloadResult::Failed);
    EndTask();
    EXPECT_EQ(LastDownloadError(), "http://127.0.0.1:abc/files/note.txt: the address names the server "
                                   "\"127.0.0.1\" with the port \"abc\", which is no number: a \"/\", \"?\", \"#\" "
                                   "or \"@\" of a user name or password is written %2F, %3F, %23 or %40.");
}

// A proxy setting of the same doubtful shape is not used either: the
// message names the proxy; written escaped, the proxy takes its login.
TEST_F(LoginRoads, ADoubtfulProxyIsExplainedAndItsEscapedFormIsUsed) {
    LoopbackServer proxy;
    ASSERT_TRUE(proxy.start("http_test_server.py", {m_served.path(), "--name", "P", "--proxy-login", "club:20#24/x",
                                                    "--log", log("proxy")}))
        << proxy.error().toStdString();
    const QString far = "http://tiles.example.invalid/t/1.txt";
    WriteSetting("Proxyname", "club:20#24/x@127.0.0.1:" + QString::number(proxy.port()));
    CloseInternet();
    EXPECT_EQ(DownloadFile(far, dest("1.txt"), QString(), false, true, false), DownloadResult::Failed);
    EndTask();
    EXPECT_TRUE(LastDownloadError().startsWith("the proxy club:***@127.0.0.1:" + QString::number(proxy.port()) +
                                               ": the address names the server \"club\", port 20, not \"127.0.0.1\""))
        << LastDownloadError().toStdString();
    EXPECT_TRUE(LastDownloadError().contains("club:20%2324%2Fx@127.0.0.1:" + QString::number(proxy.port())));
    EXPECT_TRUE(logLines(log("proxy")).isEmpty());
    WriteSetting("Proxyname", "club:20%2324%2Fx@127.0.0.1:" + QString::number(proxy.port()));
    CloseInternet();
    ASSERT_EQ(DownloadFile(far, dest("1.txt"), QString(), false, true, false), DownloadResult::Done)
        << LastDownloadError().toStdString();
    EndTask();
    EXPECT_EQ(ReadFile(dest("1.txt")), QByteArray("proxy P ") + far.toLatin1());
}

} // namespace
