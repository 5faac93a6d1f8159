// Addresses in texts lose their logins and nothing else.
#include "platform/UrlLogins.h"

#include <QDebug>
#include <QStringList>
#include <QtGlobal>
#include <gtest/gtest.h>

namespace {

TEST(WithoutLogins, DropsTheLoginOfEveryAddressAndNothingElse) {
    const struct {
        const char* text;
        const char* shown;
    } cases[] = {
        {"http://tiles:TopSecret@127.0.0.1:18630/nothere/N45W074.hgt.zip: the server answered with status 404",
         "http://127.0.0.1:18630/nothere/N45W074.hgt.zip: the server answered with status 404"},
        {"ftp://anonymous@ftp.example/dem/", "ftp://ftp.example/dem/"},
        {"http://user:pa:ss@host", "http://host"},
        // A password holding "@" ends at the last one before the host.
        {"http://user:p@ss@host:80/x", "http://host:80/x"},
        {"two: http://a:b@one/x and \"https://c:d@two\"", "two: http://one/x and \"https://two\""},
        {"SRTM file not found\r\nhttp://u:p@h/a.zip\r\nftp://v:q@g/b.zip", "SRTM file not found\r\nhttp://h/a.zip\r\nftp://g/b.zip"},
        // What is no login stays: an "@" in the path or query, a mail address, a plain text.
        {"http://host/files/a@b.zip?to=x@y", "http://host/files/a@b.zip?to=x@y"},
        {"write to someone@example.org", "write to someone@example.org"},
        {"://u:p@host", "://u:p@host"},
        {"", ""},
        {"C:\\data\\tiles", "C:\\data\\tiles"},
        {"C:\\data\\a@b.txt", "C:\\data\\a@b.txt"},
        {"http://host:8080/files/a.zip: not found; write to admin@example.org",
         "http://host:8080/files/a.zip: not found; write to admin@example.org"},
        {"at 12:30 the proxy answered", "at 12:30 the proxy answered"},
        // A password holding what an address must escape, as typed by hand:
        // "/", "?", "#" and a blank, in well-formed sentences around it.
        {"http://bob:Top/Secret@host/path/N45W074.hgt.zip: URL using bad/illegal format",
         "http://host/path/N45W074.hgt.zip: URL using bad/illegal format"},
        {"http://bob:Top?Secret@host/x", "http://host/x"},
        {"http://bob:Top#Secret@host/x", "http://host/x"},
        {"http://bob:Top Secret@host/x: could not resolve", "http://host/x: could not resolve"},
        {"ftp://bob:a/b?c#d e@host:21/dem/x.zip", "ftp://host:21/dem/x.zip"},
        {"\"http://bob:Top Secret@host/x\" and \"http://a:b/c@two/y\"", "\"http://host/x\" and \"http://two/y\""},
        {"first http://bob:a/b@one/x\r\nsecond http://c:d/e@two/y", "first http://one/x\r\nsecond http://two/y"},
        // No scheme: libcurl takes "user:password@host/path" as an http address.
        {"bob:Top/Secret@host/path: URL using bad/illegal format", "host/path: URL using bad/illegal format"},
        {"The proxy is club:s3cret@proxy.lan:3128.", "The proxy is proxy.lan:3128."},
        {"(bob:Top?Sec#ret@host)", "(host)"},
        {"http://bob:1234/x@host/: Could not resolve host: bob", "http://host/: Could not resolve host: bob"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(platform::WithoutLogins(QString::fromUtf8(c.text)), QString::fromUtf8(c.shown)) << c.text;
}

// Which settings hold a password: their store is made private.
TEST(HoldsLoginPassword, TellsAddressesWithAPasswordFromTheRest) {
    const struct {
        const char* text;
        bool password;
    } cases[] = {
        {"http://tiles:TopSecret@127.0.0.1/srtm/", true},
        {"http://tiles:Top/Secret@127.0.0.1/srtm/", true},
        {"ftp://u:p w@host/x", true},
        {"club:s3cret@proxy.lan:3128", true},
        {"bob:Top/Secret@host/path", true},
        {"http://:onlypassword@host/", true},
        {"ftp://anonymous@ftp.example/dem/", false},   // a user name alone is no secret
        // A port and a path holding "@" read the same as a password of
        // digits and "/" typed unescaped: taken as a password.
        {"http://host:8080/files/a@b.zip", true},
        {"http://host/files/a@b.zip?to=x@y", false},
        {"someone@example.org", false},
        {"/home/ana/maps", false},
        {"", false},
    };
    for (const auto& c : cases) EXPECT_EQ(platform::HoldsLoginPassword(QString::fromUtf8(c.text)), c.password) << c.text;
}

// A library's error text that quotes a piece of an address it could not
// read: the passwords of the addresses of the transfer go wherever they
// stand; short ones only where they stand in an address.
TEST(WithoutPasswordsOf, RemovesThePasswordsOfTheGivenAddressesAnywhere) {
    const QStringList addresses{QStringLiteral("http://bob:Top/Secret@host/x.zip"),
                                QStringLiteral("club:s%40cret@proxy.lan:3128"), QStringLiteral("anna:pw"),
                                QStringLiteral("ftp://amy:longsecret@ftp.example/a")};
    const struct {
        const char* text;
        const char* shown;
    } cases[] = {
        {"Port number was not a decimal number: Top/Secret", "Port number was not a decimal number: ***"},
        {"Could not resolve proxy: s@cret", "Could not resolve proxy: ***"},
        {"login club:s%40cret refused", "login *** refused"},
        {"bad login longsecret for amy", "bad login *** for amy"},
        // "pw" is too short to hunt for outside an address.
        {"pwd: no such folder", "pwd: no such folder"},
        {"nothing secret here", "nothing secret here"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(platform::WithoutPasswordsOf(QString::fromUtf8(c.text), addresses), QString::fromUtf8(c.shown)) << c.text;
}

QStringList& loggedLines() {
    static QStringList lines;
    return lines;
}

void captureLog(QtMsgType, const QMessageLogContext&, const QString& message) { loggedLines() << message; }

// The log goes through the same door as the screen: a warning that quotes
// an address keeps the address and loses its login.
TEST(HideLoginsInTheLog, EveryLoggedLineLosesItsLogins) {
    const QtMessageHandler before = qInstallMessageHandler(captureLog);
    platform::HideLoginsInTheLog();
    qWarning("download of %s failed", "http://bob:Top/Secret@tiles.example/N45W074.hgt.zip");
    qInfo() << "proxy" << QStringLiteral("club:s3cret@proxy.lan:3128");
    qInstallMessageHandler(before);
    ASSERT_EQ(loggedLines().size(), 2);
    EXPECT_EQ(loggedLines()[0], QStringLiteral("download of http://tiles.example/N45W074.hgt.zip failed"));
    EXPECT_FALSE(loggedLines()[1].contains(QStringLiteral("s3cret"))) << loggedLines()[1].toStdString();
    EXPECT_TRUE(loggedLines()[1].contains(QStringLiteral("proxy.lan:3128"))) << loggedLines()[1].toStdString();
}

} // namespace
