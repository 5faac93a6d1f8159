// Where a download connects and where its login goes, against the network
// library's own URL parser (curl_url) and servers on 127.0.0.1 that log
// what they receive; and the doubtful addresses the program explains
// instead of connecting.
#include "core/ProgramSettings.h"
#include "core/Settings.h"
#include "core/TaskControl.h"
#include "core/UserMessages.h"
#include "internet/CurlTransfer.h"
#include "internet/DownloadEngine.h"
#include "platform/UrlLogins.h"
#include "tests/internet/LoopbackServer.h"
#include "tests/support/TestSupport.h"

#include <QFile>
#include <QTemporaryDir>
#include <QUrl>

#include <curl/curl.h>
#include <gtest/gtest.h>

#include <algorithm>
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
    // The digits after the ":" are the password's: the message calls no
    // piece of a password a port or a server.
    const char* const digitsPort = "the server \"bob\" and takes the digits after its \":\" for the port, ";
    const struct {
        const char* user;
        const char* password;
        const char* escaped;   // the password as the offered address writes it
        const char* named;     // how the message names the server
    } cases[] = {
        {"bob", "12/05/1990", "12%2F05%2F1990", digitsPort},
        {"bob", "1/winter", "1%2Fwinter", digitsPort},
        {"bob", "2024#Summer", "2024%23Summer", digitsPort},
        {"bob", "2024?Summer", "2024%3FSummer", digitsPort},
        {"bob", "12/05/Secret", "12%2F05%2FSecret", digitsPort},
        {"bob", "#Summer7", "%23Summer7", "the server \"bob\", "},
        {"bob", "Top/Secret", "Top%2FSecret", "the server \"bob\" with a port that is no number, "},
        {"bob", "Top?Secret", "Top%3FSecret", "the server \"bob\" with a port that is no number, "},
        {"j.smith", "Top#Secret", "Top%23Secret", "the server \"j.smith\" with a port that is no number, "},
        {"svc", "Xk9?a=b", "Xk9%3Fa=b", "the server \"svc\" with a port that is no number, "},
        {"bob", "P@ssw0rd#1", "P%40ssw0rd%231", "as its server a piece of what was typed as its password, "},
        {"bob", "Pa@ss?word", "Pa%40ss%3Fword", "as its server a piece of what was typed as its password, "},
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
        const QString escaped = "http://" + QString(c.user) + ':' + QString::fromUtf8(c.escaped) + '@' + hostPort +
                                "/basic/note.txt";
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
        EXPECT_FALSE(logged.contains(QString::fromUtf8(c.escaped))) << logged.toStdString();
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

// A server part "name:digits" without a login, the name one a user name
// could be, then an "@" and a server's name in the path: the same doubt, and
// the path's "@" written %40 downloads (through a proxy that stands for
// every server). A port that is no number, with nothing after it to have
// meant, is named.
TEST_F(LoginRoads, ADoubtfulAddressWithoutALoginSaysHowToWriteThePath) {
    LoopbackServer proxy;
    ASSERT_TRUE(proxy.start("http_test_server.py", {m_served.path(), "--name", "P", "--log", log("proxy")}))
        << proxy.error().toStdString();
    WriteSetting("Proxyname", "127.0.0.1:" + QString::number(proxy.port()));
    CloseInternet();
    const QString from = "http://mirror:8080/files/user@mirror.example.org/note.txt";
    EXPECT_EQ(DownloadFile(from, dest("note.txt"), QString(), false, true, false), DownloadResult::Failed);
    EndTask();
    EXPECT_TRUE(LastDownloadError().contains("names the server \"mirror\" and takes the digits after its \":\" for "
                                             "the port, not \"mirror.example.org\""))
        << LastDownloadError().toStdString();
    EXPECT_TRUE(LastDownloadError().contains("if the \"@\" belongs to the path, write it as %40"));
    EXPECT_TRUE(logLines(log("proxy")).isEmpty());
    const QString written = "http://mirror:8080/files/user%40mirror.example.org/note.txt";
    ASSERT_EQ(DownloadFile(written, dest("note.txt"), QString(), false, true, false), DownloadResult::Done)
        << LastDownloadError().toStdString();
    EndTask();
    EXPECT_EQ(ReadFile(dest("note.txt")), "proxy P " + written.toUtf8());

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
                                               ": the address names the server \"club\" and takes the digits after "
                                               "its \":\" for the port, not \"127.0.0.1\""))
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

// ------------------------------------------------------------------
// Addresses as people type them: signs of a password unescaped.

// Addresses with a login whose password may hold "/", "?", "#", ":" (and
// an "@" before a "#" or "?"), with "@", ":", digits in the path, the
// query and the fragment. The password's letters are capitals and its
// digits 7 to 9, which no other part of an address here holds: a piece of
// it in a shown text can only have come from the password.
class TypedAddressDraw {
public:
    explicit TypedAddressDraw(unsigned seed) : m_random(seed) {}

    struct Drawn {
        QString address;
        QString user;
        QString password;   // as typed
    };

    Drawn next(const QString& scheme = QString()) {
        static const char* const users[] = {"bob", "svc", "anna.kowalska", "j.smith", "club-7", "jan_k"};
        static const char* const hosts[] = {"maps.example.org", "tiles.example.org", "10.0.0.1", "[::1]", "nas",
                                            "srv01", "localhost", "h-1.example"};
        static const char* const ports[] = {"", "", ":443", ":2121", ":3128", ":5432", ":1010"};
        static const char* const segments[] = {"v1@latest", "@scope", "pkg", "snap@2024.01.15", "users",
                                               "ana@example.com", "srtm", "12:30", "a:b", "2024", "05", "x.zip",
                                               "56@2x.png", "bob@10.0.0.1", "mail@tiles.example.org:443"};
        static const char* const queries[] = {"", "", "?x=a@b", "?to=ana@example.org", "?t=12:30", "?sig=1@2"};
        static const char* const fragments[] = {"", "", "#part@2", "#a:b", "#x@maps.example.org"};
        Drawn d;
        d.user = QString::fromUtf8(users[pick(std::size(users))]);
        d.password = password();
        QString address = scheme.isEmpty() ? (pick(2) ? QStringLiteral("http://") : QStringLiteral("https://")) : scheme;
        address += d.user + QLatin1Char(':') + d.password + QLatin1Char('@') + QString::fromUtf8(hosts[pick(std::size(hosts))]) +
                   QString::fromUtf8(ports[pick(std::size(ports))]);
        for (unsigned n = 1 + pick(4); n > 0; --n) address += QLatin1Char('/') + QString::fromUtf8(segments[pick(std::size(segments))]);
        if (pick(2)) address += QLatin1Char('/');
        address += QString::fromUtf8(queries[pick(std::size(queries))]);
        address += QString::fromUtf8(fragments[pick(std::size(fragments))]);
        d.address = address;
        return d;
    }

private:
    unsigned pick(std::size_t n) { return unsigned(m_random() % n); }

    QString run(unsigned length) {
        static const char letters[] = "ABCDEFGHJKMNPQRSTUVWXYZ789789!$*";
        QString out;
        for (unsigned n = length; n > 0; --n) out += QLatin1Char(letters[pick(sizeof letters - 1)]);
        return out;
    }

    QString password() {
        // A plain one, one with signs, or one with an "@" before a "#" or
        // "?" (the last of them all after it).
        switch (pick(4)) {
        case 0: return run(3 + pick(6));
        case 1: {
            const char signs[] = "/?#:";
            QString out = run(1 + pick(4));
            for (unsigned n = 1 + pick(3); n > 0; --n) out += QLatin1Char(signs[pick(4)]) + run(pick(4));
            return out;
        }
        case 2: {
            QString out = run(pick(3)) + QLatin1Char(pick(2) ? '/' : '#') + run(1 + pick(4));
            return pick(2) ? out : run(1 + pick(3)) + QLatin1Char(':') + out;
        }
        default:
            return run(1 + pick(3)) + QLatin1Char('@') + run(1 + pick(4)) + QLatin1Char(pick(2) ? '#' : '?') +
                   run(1 + pick(4));
        }
    }

    std::mt19937 m_random;
};

// Every piece of three characters of the password that holds a letter or a
// digit, found in the text; "" when none is.
// (Pieces of small letters only are left out: "ssw" of "P@ssw0rd" is in
// the program's word "password".)
QString pieceShown(const QString& text, const QString& password) {
    for (qsizetype i = 0; i + 3 <= password.size(); ++i) {
        const QString piece = password.mid(i, 3);
        if (std::none_of(piece.begin(), piece.end(), [](QChar c) { return c.isLetterOrNumber(); })) continue;
        if (std::all_of(piece.begin(), piece.end(), [](QChar c) { return c.isLower(); })) continue;
        if (text.contains(piece)) return piece;
    }
    return {};
}

// The typed text without the address offered to take (which holds the
// password, escaped, for the user to copy).
QString withoutOffer(QString text, const QString& offered) {
    if (!offered.isEmpty()) text.remove(offered);
    return text;
}

// Against the network library's parser, on random typed addresses: the
// program's one reading of the address is the library's; an address the
// program offers, read again, names the server its message names and
// carries the whole typed password; no piece of the password shows in the
// texts made about the address, whichever reading takes it.
TEST(StandardReading, TypedAddressesAreReadOnceAdvisedSoundlyAndShownWithoutTheirPassword) {
    TypedAddressDraw draw(145);
    int offered = 0, doubtful = 0, readable = 0;
    for (int i = 0; i < 3000; ++i) {
        const TypedAddressDraw::Drawn d = draw.next();
        SCOPED_TRACE(d.address.toStdString());
        platform::ForgetSecrets();
        // The one reading, which the transfer is handed, is the library's.
        const internet::ParsedAddress parsed(d.address);
        const std::optional<LibraryReading> library = libraryReading(d.address);
        ASSERT_EQ(parsed.readable(), library.has_value() && !library->host.isEmpty()) << parsed.refusal().toStdString();
        if (parsed.readable()) {
            ++readable;
            ASSERT_EQ(parsed.host(), library->host);
            ASSERT_EQ(parsed.port(), library->port);
            ASSERT_EQ(parsed.hasUser(), library->hasUser);
            ASSERT_EQ(parsed.user(), library->user);
            ASSERT_EQ(parsed.password(), library->password);
        }
        // As DownloadFile registers them, before any text.
        platform::RegisterLoginsOf(d.address);
        platform::RegisterLogin(parsed.userWritten(), parsed.passwordWritten());
        const platform::AddressDoubt doubt = platform::DoubtAbout(d.address);
        QStringList shown{platform::WithoutLogins(d.address),
                          platform::WithoutLogins(platform::AddressNamed(d.address) + ": Couldn't resolve host name"),
                          platform::AddressNamed(d.address)};
        if (doubt.doubtful) {
            ++doubtful;
            if (!doubt.escaped.isEmpty()) {
                ++offered;
                platform::RegisterAddressToTake(doubt.escaped);
                const std::optional<LibraryReading> again = libraryReading(doubt.escaped);
                ASSERT_TRUE(again.has_value()) << doubt.escaped.toStdString();
                ASSERT_EQ(again->host, doubt.meantHost) << doubt.escaped.toStdString();
                ASSERT_TRUE(doubt.explanation().contains("not \"" + doubt.meantHost + "\"")) << doubt.explanation().toStdString();
                ASSERT_EQ(again->user, d.user.toUtf8()) << doubt.escaped.toStdString();
                ASSERT_EQ(again->password, d.password.toUtf8()) << doubt.escaped.toStdString();
                ASSERT_FALSE(platform::DoubtAbout(doubt.escaped).doubtful) << doubt.escaped.toStdString();
            }
            const QString message = platform::AddressNamed(d.address) + ": " + doubt.explanation() + '.';
            shown << withoutOffer(platform::WithoutLoginsKeepingAddressesToTake(message), doubt.escaped)
                  << platform::WithoutLogins(message);
        }
        for (const QString& text : shown)
            ASSERT_EQ(pieceShown(text, d.password), QString()) << text.toStdString();
    }
    platform::ForgetSecrets();
    // The draw holds both kinds: sound, and doubtful with an offer (a
    // doubtful address with nothing to offer is one of the shapes below).
    EXPECT_GT(offered, 300);
    EXPECT_GT(doubtful, offered - 1);
    EXPECT_GT(readable, 1000);
}

// The same typed addresses end to end through a proxy that stands for
// every server and logs what it is asked: a download asks the server the
// library's reading names, with the login of that reading and no other;
// a doubtful or unreadable address asks nothing; no message, status line
// or error shows a piece of the password.
TEST_F(LoginRoads, TypedAddressesReachOnlyTheServerTheLibraryReads) {
    LoopbackServer proxy;
    ASSERT_TRUE(proxy.start("http_test_server.py",
                            {m_served.path(), "--name", "P", "--proxy-asks-site-login", "--log", log("proxy")}))
        << proxy.error().toStdString();
    WriteSetting("Proxyname", "127.0.0.1:" + QString::number(proxy.port()));
    CloseInternet();
    TypedAddressDraw draw(1450);
    for (int i = 0; i < 150; ++i) {
        // Through a proxy only http is asked in the proxy's own form.
        const TypedAddressDraw::Drawn d = draw.next(QStringLiteral("http://"));
        SCOPED_TRACE(d.address.toStdString());
        QFile::remove(log("proxy"));
        QStringList boxes;
        SetMessageResponder([&](const QString& text, int) {
            boxes << text;
            return MsgResult::Ok;
        });
        const std::int16_t result = DownloadFile(d.address, dest("t.txt"), d.address, true, true, false);
        const QString statusLine = taskState().StatusText;
        const QString error = LastDownloadError();
        EndTask();
        SetMessageResponder({});
        const platform::AddressDoubt doubt = platform::DoubtAbout(d.address);
        const std::optional<LibraryReading> library = libraryReading(d.address);
        const QStringList lines = logLines(log("proxy"));
        if (doubt.doubtful || !library || library->host.isEmpty()) {
            EXPECT_NE(result, DownloadResult::Done);
            EXPECT_TRUE(lines.isEmpty()) << lines.join('\n').toStdString();
        } else {
            // Without a login in the library's reading the site's 401 ends it.
            ASSERT_EQ(result, library->hasUser ? DownloadResult::Done : DownloadResult::Refused) << error.toStdString();
            ASSERT_FALSE(lines.isEmpty());
            for (const QString& line : lines) {
                const std::optional<LibraryReading> asked = libraryReading(line.section('\t', 0, 0));
                ASSERT_TRUE(asked.has_value()) << line.toStdString();
                EXPECT_EQ(asked->host, library->host) << line.toStdString();
                EXPECT_EQ(asked->port, library->port) << line.toStdString();
                EXPECT_FALSE(asked->hasUser) << line.toStdString();
            }
            EXPECT_EQ(lines.last().section('\t', 1),
                      library->hasUser ? "Basic " + QString::fromUtf8(library->user + ':' + library->password)
                                       : QStringLiteral("-"));
        }
        for (const QString& text : QStringList{statusLine, error} + boxes)
            EXPECT_EQ(pieceShown(withoutOffer(text, doubt.escaped), d.password), QString()) << text.toStdString();
        platform::ForgetSecrets();
    }
}

// The shapes a person makes, end to end: through a proxy that stands for
// every server, what is asked, of which server, with which login; and what
// the message says.
TEST_F(LoginRoads, TheShapesPeopleTypeReachOnlyTheServerNamed) {
    LoopbackServer proxy;
    ASSERT_TRUE(proxy.start("http_test_server.py",
                            {m_served.path(), "--name", "P", "--proxy-asks-site-login", "--log", log("proxy")}))
        << proxy.error().toStdString();
    WriteSetting("Proxyname", "127.0.0.1:" + QString::number(proxy.port()));
    CloseInternet();
    enum class Outcome { Advised, NoServer, AsWritten };
    const struct {
        const char* address;
        const char* password;     // as typed
        Outcome outcome;
        const char* server;       // the server named (advised) or asked (as written)
        const char* offered;      // the address offered
        const char* login;        // the login that reaches the server, "" for none
    } cases[] = {
        {"http://bob:12/05/1990@maps.example.org/users/ana@example.com/srtm/", "12/05/1990", Outcome::Advised,
         "maps.example.org", "http://bob:12%2F05%2F1990@maps.example.org/users/ana@example.com/srtm/", "bob:12/05/1990"},
        {"http://bob:Pa/ss@tiles.example.org/dem/12/34/56@2x.png", "Pa/ss", Outcome::Advised, "tiles.example.org",
         "http://bob:Pa%2Fss@tiles.example.org/dem/12/34/56@2x.png", "bob:Pa/ss"},
        {"http://bob:Pa/ss@tiles.example.org/snap@2024.01.15/x.zip", "Pa/ss", Outcome::Advised, "tiles.example.org",
         "http://bob:Pa%2Fss@tiles.example.org/snap@2024.01.15/x.zip", "bob:Pa/ss"},
        {"http://bob:Top#Secret@maps.example.org/srtm/v1@latest/", "Top#Secret", Outcome::Advised, "maps.example.org",
         "http://bob:Top%23Secret@maps.example.org/srtm/v1@latest/", "bob:Top#Secret"},
        {"http://svc:Xk9?a=b@nas:18970/srtm/", "Xk9?a=b", Outcome::Advised, "nas",
         "http://svc:Xk9%3Fa=b@nas:18970/srtm/", "svc:Xk9?a=b"},
        {"http://bob:P@ssw0rd#1@tiles.example.org/", "P@ssw0rd#1", Outcome::Advised, "tiles.example.org",
         "http://bob:P%40ssw0rd%231@tiles.example.org/", "bob:P@ssw0rd#1"},
        {"http://bob:Secret99@/srtm/N45W074.hgt.zip", "Secret99", Outcome::NoServer, "", "", ""},
        {"http://bob:Top/Secret@/srtm/N45W074.hgt.zip", "Top/Secret", Outcome::Advised, "", "", ""},
        // One slash: the library reads the server nas, and the login goes there.
        {"http:/bob:Secret99@nas/srtm/N45W074.hgt.zip", "Secret99", Outcome::AsWritten, "nas", "", "bob:Secret99"},
        // A one-word server after the "@": asked as written, of the server
        // "bob" (which the library reads), its password shown nowhere.
        {"http://bob:12/05/1990@nas/srtm/N45W074.hgt.zip", "12/05/1990", Outcome::AsWritten, "bob", "", ""},
        {"http://anna.kowalska:2024/Summer@tiles.example.org/srtm/", "2024/Summer", Outcome::AsWritten, "anna.kowalska",
         "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.address);
        const QString address = QString::fromUtf8(c.address), password = QString::fromUtf8(c.password);
        QFile::remove(log("proxy"));
        QStringList boxes;
        SetMessageResponder([&](const QString& text, int) {
            boxes << text;
            return MsgResult::Ok;
        });
        const std::int16_t result = DownloadFile(address, dest("t.txt"), address, true, true, false);
        const QString statusLine = taskState().StatusText;
        const QString error = LastDownloadError();
        EndTask();
        SetMessageResponder({});
        const QStringList lines = logLines(log("proxy"));
        const QString offered = QString::fromUtf8(c.offered);
        switch (c.outcome) {
        case Outcome::Advised:
            EXPECT_EQ(result, DownloadResult::Failed);
            EXPECT_TRUE(lines.isEmpty()) << lines.join('\n').toStdString();
            if (offered.isEmpty()) {
                EXPECT_TRUE(error.contains("is written %2F, %3F, %23 or %40")) << error.toStdString();
                EXPECT_FALSE(error.contains("write the address as")) << error.toStdString();
            } else {
                EXPECT_TRUE(error.contains(", not \"" + QString::fromUtf8(c.server) + "\"")) << error.toStdString();
                EXPECT_TRUE(error.contains("write the address as " + offered + " ;")) << error.toStdString();
            }
            break;
        case Outcome::NoServer:
            EXPECT_EQ(result, DownloadResult::Failed);
            EXPECT_TRUE(lines.isEmpty()) << lines.join('\n').toStdString();
            EXPECT_TRUE(error.contains("the address names no server, so nothing was sent")) << error.toStdString();
            ASSERT_EQ(boxes.size(), 1);
            EXPECT_TRUE(boxes[0].contains("the address names no server")) << boxes[0].toStdString();
            break;
        case Outcome::AsWritten: {
            ASSERT_FALSE(lines.isEmpty());
            for (const QString& line : lines) {
                const std::optional<LibraryReading> asked = libraryReading(line.section('\t', 0, 0));
                ASSERT_TRUE(asked.has_value()) << line.toStdString();
                EXPECT_EQ(asked->host, QString::fromUtf8(c.server)) << line.toStdString();
            }
            const QString login = QString::fromUtf8(c.login);
            EXPECT_EQ(lines.last().section('\t', 1), login.isEmpty() ? QStringLiteral("-") : "Basic " + login);
            EXPECT_EQ(result, login.isEmpty() ? DownloadResult::Refused : DownloadResult::Done) << error.toStdString();
            break;
        }
        }
        for (const QString& text : QStringList{statusLine, error} + boxes)
            EXPECT_EQ(pieceShown(withoutOffer(text, offered), password), QString()) << text.toStdString();
        // The address offered takes the login to the server named.
        if (!offered.isEmpty()) {
            QFile::remove(log("proxy"));
            ASSERT_EQ(DownloadFile(offered, dest("t.txt"), QString(), false, true, false), DownloadResult::Done)
                << LastDownloadError().toStdString();
            EndTask();
            const QStringList again = logLines(log("proxy"));
            ASSERT_FALSE(again.isEmpty());
            const std::optional<LibraryReading> asked = libraryReading(again.last().section('\t', 0, 0));
            ASSERT_TRUE(asked.has_value());
            EXPECT_EQ(asked->host, QString::fromUtf8(c.server));
            EXPECT_EQ(again.last().section('\t', 1), "Basic " + QString::fromUtf8(c.login));
        }
        platform::ForgetSecrets();
    }
}

// A site that redirects to another server, which asks for a login: the
// login of the address went to the site only, and the message says the
// other server was given none.
TEST_F(LoginRoads, AServerReachedByARedirectIsSaidToHaveBeenGivenNoLogin) {
    LoopbackServer site, other;
    ASSERT_TRUE(site.start("http_test_server.py",
                           {m_served.path(), "--name", "S", "--site-login", "bob:Secret99", "--log", log("site")}))
        << site.error().toStdString();
    ASSERT_TRUE(other.start("http_test_server.py",
                            {m_served.path(), "--name", "O", "--site-login", "bob:Secret99", "--log", log("other")}))
        << other.error().toStdString();
    const QString otherAt = "127.0.0.1:" + QString::number(other.port());
    const QString from = "http://bob:Secret99@127.0.0.1:" + QString::number(site.port()) + "/elsewhere/" + otherAt +
                         "/basic/note.txt";
    EXPECT_EQ(DownloadFile(from, dest("note.txt"), QString(), false, true, false), DownloadResult::Refused);
    EndTask();
    EXPECT_TRUE(LastDownloadError().contains("the server " + otherAt + ", to which the address was redirected, asks "
                                             "for a user name and password, and was given none"))
        << LastDownloadError().toStdString();
    EXPECT_FALSE(LastDownloadError().contains("refused the user name and password")) << LastDownloadError().toStdString();
    EXPECT_FALSE(LastDownloadError().contains("Secret99"));
    const QStringList asked = logLines(log("other"));
    ASSERT_FALSE(asked.isEmpty());
    for (const QString& line : asked) EXPECT_TRUE(line.endsWith("\t-")) << line.toStdString();
}

// Addresses without a login, with an "@" in the path, the query or the
// fragment, as real sites have them (IP addresses and ports, mail folders,
// "@scope", "v1@latest", "@2x.png"): each downloads as written, through a
// proxy that stands for every server, from the server the library reads.
TEST_F(LoginRoads, LoginLessAddressesWithAnAtInThePathDownloadAsWritten) {
    LoopbackServer proxy;
    ASSERT_TRUE(proxy.start("http_test_server.py", {m_served.path(), "--name", "P", "--log", log("proxy")}))
        << proxy.error().toStdString();
    WriteSetting("Proxyname", "127.0.0.1:" + QString::number(proxy.port()));
    CloseInternet();
    const char* const servers[] = {"127.0.0.1:8080", "[::1]:443", "10.0.0.1", "maps.example.org",
                                   "tiles.example.org:8443", "localhost:3000"};
    const char* const paths[] = {"/ana@example.com/srtm/N45W074.hgt.zip",
                                 "/mirror/bob@10.0.0.1/dem/x.zip",
                                 "/@scope/pkg/-/pkg-1.0.tgz",
                                 "/npm/v1@latest/srtm/",
                                 "/tiles/12/34/56@2x.png",
                                 "/snap@2024.01.15/dem.zip",
                                 "/users/ana@example.com/srtm/",
                                 "/mail/INBOX/ana@example.org/msg.txt",
                                 "/x.zip?to=ana@example.org",
                                 "/dem/N45.zip#part@2"};
    QStringList addresses;
    for (const char* server : servers)
        for (const char* path : paths) addresses << "http://" + QString::fromUtf8(server) + QString::fromUtf8(path);
    // A one-word server name with a port, where no sure host follows the "@".
    for (const char* path : {"/@scope/pkg/", "/npm/v1@latest/srtm/", "/tiles/56@2x.png", "/snap@2024.01.15/dem.zip"})
        addresses << "http://nas:8080" + QString::fromUtf8(path);
    for (const QString& address : addresses) {
        SCOPED_TRACE(address.toStdString());
        ASSERT_FALSE(platform::DoubtAbout(address).doubtful);
        const std::optional<LibraryReading> library = libraryReading(address);
        ASSERT_TRUE(library.has_value());
        QFile::remove(log("proxy"));
        ASSERT_EQ(DownloadFile(address, dest("t.txt"), QString(), false, true, false), DownloadResult::Done)
            << LastDownloadError().toStdString();
        EndTask();
        const QByteArray body = ReadFile(dest("t.txt"));
        ASSERT_TRUE(body.startsWith("proxy P ")) << body.toStdString();
        const QString asked = QString::fromUtf8(body.mid(8));
        EXPECT_EQ(asked, address.section('#', 0, 0));   // as written, the fragment the client's own
        const std::optional<LibraryReading> reached = libraryReading(asked);
        ASSERT_TRUE(reached.has_value());
        EXPECT_EQ(reached->host, library->host);
        EXPECT_EQ(reached->port, library->port);
    }
}

} // namespace
