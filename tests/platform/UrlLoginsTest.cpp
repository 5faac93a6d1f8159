// Addresses in texts lose their logins and nothing else.
#include "platform/UrlLogins.h"

#include "tests/support/AddressTables.h"
#include "tests/support/LoginGenerator.h"

#include <QDebug>
#include <QRegularExpression>
#include <QUrl>
#include <QStringList>
#include <QtGlobal>
#include <gtest/gtest.h>

#include <random>

namespace {

// The standard reading: the server part ends at the first "/", "?" or "#"
// after "//", and its last "@" ends the login; an "@" after it belongs to the
// path, the query or the fragment. Where that reading looks like a mistake
// (a port that is no number, or "name:digits" and a path holding "@" and a
// sure host) the address is doubtful.
TEST(ReadAddressLogin, TakesTheStandardReading) {
    const struct {
        const char* address;
        const char* login;   // nullptr: no login
        bool password;
        bool doubtful;
    } cases[] = {
        // Signs of a password written escaped: the login whole.
        {"http://bob:2024%23Summer@maps.example.org/tiles/", "bob:2024%23Summer", true, false},
        {"http://bob:%23Summer2024@host/x", "bob:%23Summer2024", true, false},
        {"http://bob:%2FSecret99@host/x", "bob:%2FSecret99", true, false},
        {"http://bob:1 2 3 secret@host/x", "bob:1 2 3 secret", true, false},
        {"http://anna.kowalska:%23Summer7@127.0.0.1:18970/dslow/", "anna.kowalska:%23Summer7", true, false},
        {"http://ana%40example.com:%23Summer2024@tiles.example.org/srtm/", "ana%40example.com:%23Summer2024", true,
         false},
        {"http://jan_kowalski-2:%40home9@[::1]:18970/", "jan_kowalski-2:%40home9", true, false},
        // The last "@" of the server part: a mail-address user name works.
        {"http://anna@example.org:Summer@host/x", "anna@example.org:Summer", true, false},
        {"http://user:p@ss@host:80/x", "user:p@ss", true, false},
        // Unescaped, a "#", "?" or "/" ends the server part where it stands;
        // a login there and a sure host after the "#" or "?" is the shape a
        // password with an unescaped "@" and "#" or "?" leaves: doubtful.
        {"http://bob:P@ssw0rd#1@tiles.example.org/srtm/", "bob:P", true, true},
        {"https://anna:Summer@2024?x@maps.example.org/tiles/", "anna:Summer", true, true},
        {"http://ana@example.com:2024#Summer@tiles.example.org/srtm/", "ana", false, true},
        {"http://bob:pw@nas?to=ana@example.org", "bob:pw", true, false},
        {"http://bob:pw@nas#part@2", "bob:pw", true, false},
        // One slash after the scheme, as the network library reads it.
        {"http:/bob:Secret99@nas/srtm/x.zip", "bob:Secret99", true, false},
        {"http:///srtm/x.zip", nullptr, false, false},
        // A login, then an "@" in the path, the query or the fragment: the
        // server is the one before them, whatever follows.
        {"http://bob:Secret99@srv01:8080/v1@latest/srtm/", "bob:Secret99", true, false},
        {"http://bob:Secret99@nas:8080/@scope/pkg/x.zip", "bob:Secret99", true, false},
        {"http://bob:Secret99@nas:8080/snap@2024.01.15/x.zip", "bob:Secret99", true, false},
        {"http://bob:Secret99@srv01:8080/users/ana@example.com/srtm/", "bob:Secret99", true, false},
        {"http://bob:Secret99@fileserver/share/ana@example.com.zip", "bob:Secret99", true, false},
        {"https://bob:pw@host:443/x@y?z=a@b#c@d", "bob:pw", true, false},
        {"http://u:q@h/a@b/", "u:q", true, false},
        // Without a scheme: a proxy setting.
        {"club:s3cret@proxy.lan:3128", "club:s3cret", true, false},
        {"club:s3%2Fcret@proxy.lan:3128", "club:s3%2Fcret", true, false},
        {"bob@proxy.lan:3128", "bob", false, false},
        // A user name alone.
        {"ftp://anonymous@ftp.example/dem/", "anonymous", false, false},
        {"ftp://anonymous@ftp.example:21/dem/", "anonymous", false, false},
        {"http://anna@host:8080/a@b.zip", "anna", false, false},
        {"http://bob:secret@", "bob:secret", true, false},
        // No login: a host and a port, then an "@" where a path, a query or
        // a fragment holds it and no sure host follows.
        {"http://127.0.0.1:18950/tiles@2x/", nullptr, false, false},
        {"http://nas:8080/@scope/srtm/N45W074.hgt.zip", nullptr, false, false},
        {"http://mapserver:8080/users/ana@work/srtm/", nullptr, false, false},
        {"http://nas:8080/snap@2024.01.15/x.zip", nullptr, false, false},
        {"http://gw:3128/a@b/", nullptr, false, false},
        {"http://bob:12/05/1990@host/x", nullptr, false, false},
        {"http://host:4242/tiles@2x/", nullptr, false, false},
        {"http://host:8080/files/a@b.zip", nullptr, false, false},
        {"http://host:4242?sig=a@b", nullptr, false, false},
        {"http://host:8080/x?to=ana@example.org", nullptr, false, false},
        {"http://host:80#part@2", nullptr, false, false},
        {"http://[fe80::1%25eth0]:8080/a@b", nullptr, false, false},
        {"https://tiles.example.org:443/a/b?c=d&e=f@g#h@i", nullptr, false, false},
        // Doubtful: "name:digits", then an "@" and a sure host after a "/",
        // "?" or "#"; or a port that is no number.
        {"http://bob:2024#Summer@maps.example.org/tiles/", nullptr, false, true},
        {"http://bob:12/05/1990@maps.example.org", nullptr, false, true},
        {"http://bob:12/05/1990@maps.example.org/srtm/", nullptr, false, true},
        {"http://bob:1/winter@10.0.0.1", nullptr, false, true},
        {"http://svc:Xk9?a=b@nas:18970/srtm/", nullptr, false, true},
        // An IP literal or a dotted name with a port is never a user name:
        // the address downloads as written.
        {"http://anna.kowalska:2024/Summer@tiles.example.org/srtm/", nullptr, false, false},
        {"http://127.0.0.1:8080/mirror/bob@10.0.0.1/x.zip", nullptr, false, false},
        {"http://[::1]:443/ana@example.com/x.zip", nullptr, false, false},
        {"http://maps.example.org:8080/users/ana@example.com/srtm/", nullptr, false, false},
        {"http://localhost:8080/users/ana@example.com/srtm/", nullptr, false, false},
        // Only the first "@" a host follows: a host further on stands in the
        // path of the address meant.
        {"http://nas:8080/v1@latest/users/ana@example.com/", nullptr, false, false},
        {"http://bob:#Summer7@127.0.0.1:18970/", nullptr, false, true},
        {"http://host:8080/mirror/user@mirror.example.org/srtm/", nullptr, false, true},
        {"bob:2024#Summer@proxy.lan:3128", nullptr, false, true},
        {"http://bob:Top/Secret@host/x", nullptr, false, true},
        {"http://host:abc/x", nullptr, false, true},
        {"http://host:99999/x", nullptr, false, true},
        {"http://ana@example.org:Top/Secret@maps.example.org/x", "ana", false, true},
        // Not addresses with a login.
        {"file:///home/ana/maps/a@b.tif", nullptr, false, false},
        {"mailto:a@b.org", nullptr, false, false},
        {"C:/data@x/y", nullptr, false, false},
        {"C:\\Users\\ana@example.org", nullptr, false, false},
        {"Note: write to admin@example.org", nullptr, false, false},
        {"/home/ana/maps", nullptr, false, false},
        {"", nullptr, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.address);
        const QString address = QString::fromUtf8(c.address);
        const platform::AddressLogin login = platform::ReadAddressLogin(address);
        EXPECT_EQ(platform::DoubtAbout(address).doubtful, c.doubtful);
        if (!c.login) {
            EXPECT_FALSE(login.found());
            EXPECT_EQ(platform::AddressWithoutLogin(address), address);
            continue;
        }
        ASSERT_TRUE(login.found());
        EXPECT_EQ(address.mid(login.from, login.at - login.from), QString::fromUtf8(c.login));
        EXPECT_EQ(login.hasPassword(), c.password);
        EXPECT_EQ(platform::AddressWithoutLogin(address),
                  address.left(login.from) + address.mid(address.indexOf(QString::fromUtf8(c.login)) +
                                                         qsizetype(strlen(c.login)) + 1));
    }
}

// A doubtful address names its server and port and offers the address
// written for the login a person meant, the signs of the password escaped.
TEST(DoubtAbout, NamesTheServerAndOffersTheEscapedAddress) {
    const struct {
        const char* address;
        const char* host;
        const char* port;
        const char* escaped;   // "" when no login is offered
    } cases[] = {
        {"http://bob:12/05/1990@maps.example.org/srtm/", "bob", "12",
         "http://bob:12%2F05%2F1990@maps.example.org/srtm/"},
        {"http://bob:12/05/1990@maps.example.org/users/ana@example.com/srtm/", "bob", "12",
         "http://bob:12%2F05%2F1990@maps.example.org/users/ana@example.com/srtm/"},
        {"https://bob:Pa/ss@tiles.example.org/dem/12/34/56@2x.png", "bob", "Pa",
         "https://bob:Pa%2Fss@tiles.example.org/dem/12/34/56@2x.png"},
        {"http://bob:Pa/ss@tiles.example.org/snap@2024.01.15/x.zip", "bob", "Pa",
         "http://bob:Pa%2Fss@tiles.example.org/snap@2024.01.15/x.zip"},
        {"http://bob:Top#Secret@maps.example.org/srtm/v1@latest/", "bob", "Top",
         "http://bob:Top%23Secret@maps.example.org/srtm/v1@latest/"},
        {"http://svc:Xk9?a=b@nas:18970/srtm/", "svc", "Xk9", "http://svc:Xk9%3Fa=b@nas:18970/srtm/"},
        {"http://bob:P@ssw0rd#1@tiles.example.org/", "ssw0rd", "", "http://bob:P%40ssw0rd%231@tiles.example.org/"},
        {"http://bob:Top/Secret@/x", "bob", "Top", ""},
        {"http://bob:1/winter@10.0.0.1/srtm/", "bob", "1", "http://bob:1%2Fwinter@10.0.0.1/srtm/"},
        {"http://bob:2024#Sum mer@[::1]:8080/x", "bob", "2024", "http://bob:2024%23Sum%20mer@[::1]:8080/x"},
        {"http://bob:2024?x@localhost", "bob", "2024", "http://bob:2024%3Fx@localhost"},
        {"http://bob:Top/Sec@ret@host/x", "bob", "Top", "http://bob:Top%2FSec%40ret@host/x"},
        {"bob:12/05/1990@127.0.0.1:3128", "bob", "12", "bob:12%2F05%2F1990@127.0.0.1:3128"},
        {"http://host:abc/x", "host", "abc", ""},
        // A host or port the library writes otherwise is still the one named.
        {"http://bob:12/05/1990@maps.example.org:080/srtm/", "bob", "12",
         "http://bob:12%2F05%2F1990@maps.example.org:080/srtm/"},
        {"http://bob:Top/Secret@[::0]:8080/x", "bob", "Top", "http://bob:Top%2FSecret@[::0]:8080/x"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.address);
        const platform::AddressDoubt doubt = platform::DoubtAbout(QString::fromUtf8(c.address));
        ASSERT_TRUE(doubt.doubtful);
        EXPECT_EQ(doubt.server.host, QString::fromUtf8(c.host));
        EXPECT_EQ(doubt.server.port, QString::fromUtf8(c.port));
        EXPECT_EQ(doubt.escaped, QString::fromUtf8(c.escaped));
        if (*c.escaped) {
            EXPECT_TRUE(doubt.explanation().contains(QString::fromUtf8(c.escaped)));
            EXPECT_FALSE(platform::DoubtAbout(doubt.escaped).doubtful);
        }
    }
}

// What the program holds is registered; every text then loses those logins
// exactly, wherever they stand, and nothing else. Without a registered
// login only a "scheme://" word is read, by the same reader: a sentence
// keeps its words.
TEST(WithoutLogins, HidesTheLoginsTheProgramHoldsAndNothingElse) {
    const struct {
        const char* held;   // the address the program holds ("" for none)
        const char* text;
        const char* shown;
    } cases[] = {
        {"", "http://tiles:TopSecret@127.0.0.1:18630/nothere/N45W074.hgt.zip: the server answered with status 404",
         "http://127.0.0.1:18630/nothere/N45W074.hgt.zip: the server answered with status 404"},
        {"", "ftp://anonymous@ftp.example/dem/", "ftp://ftp.example/dem/"},
        {"", "http://user:pa:ss@host", "http://host"},
        {"", "http://user:p@ss@host:80/x", "http://host:80/x"},
        {"", "two: http://a:b@one/x and \"https://c:d@two\"", "two: http://one/x and \"https://two\""},
        {"", "SRTM file not found\r\nhttp://u:p@h/a.zip\r\nftp://v:q@g/b.zip", "SRTM file not found\r\nhttp://h/a.zip\r\nftp://g/b.zip"},
        // What is no login stays: an "@" in the path or query, a mail address, a plain text.
        {"", "http://host/files/a@b.zip?to=x@y", "http://host/files/a@b.zip?to=x@y"},
        {"", "write to someone@example.org", "write to someone@example.org"},
        {"", "://u:p@host", "://u:p@host"},
        {"", "", ""},
        {"", "C:\\data\\tiles", "C:\\data\\tiles"},
        {"", "C:\\data\\a@b.txt", "C:\\data\\a@b.txt"},
        {"", "http://host:8080/files/a.zip: not found; write to admin@example.org",
         "http://host:8080/files/a.zip: not found; write to admin@example.org"},
        {"", "at 12:30 the proxy answered", "at 12:30 the proxy answered"},
        {"", "http://host: not found; write to admin@example.org", "http://host: not found; write to admin@example.org"},
        {"", "Note: write to admin@example.org", "Note: write to admin@example.org"},
        {"", "at 12:30 we wrote to bob@example.org", "at 12:30 we wrote to bob@example.org"},
        {"", "Support: mailto:support@example.org", "Support: mailto:support@example.org"},
        {"", "see <mailto:support@example.org>", "see <mailto:support@example.org>"},
        // "word:name@host" is no login the program holds: it stays.
        {"", "Contact:admin@example.org", "Contact:admin@example.org"},
        {"", "E-mail:bob@example.org for help", "E-mail:bob@example.org for help"},
        // The program's own advice is no login.
        {"", "give them in the address as user:password@ before the server's name",
         "give them in the address as user:password@ before the server's name"},
        {"http://bob:Top Secret@host/x",
         "give them in the address as user:password@ before the server's name",
         "give them in the address as user:password@ before the server's name"},
        // A password holding what an address must escape, typed unescaped:
        // the port is no number, and the password meant is masked in place.
        {"", "http://bob:Top/Secret@host/path/N45W074.hgt.zip: URL using bad/illegal format",
         "http://bob:***@host/path/N45W074.hgt.zip: URL using bad/illegal format"},
        {"", "http://bob:Top?Secret@host/x", "http://bob:***@host/x"},
        {"", "http://bob:Top#Secret@host/x", "http://bob:***@host/x"},
        {"http://bob:Top Secret@host/x", "http://bob:Top Secret@host/x: could not resolve", "http://host/x: could not resolve"},
        {"ftp://bob:a/b?c#d e@host:21/dem/x.zip", "ftp://bob:a/b?c#d e@host:21/dem/x.zip", "ftp://bob:***@host:21/dem/x.zip"},
        {"http://bob:Top Secret@host/x", "\"http://bob:Top Secret@host/x\" and \"http://a:b/c@two/y\"",
         "\"http://host/x\" and \"http://a:***@two/y\""},
        {"", "first http://bob:a/b@one/x\r\nsecond http://c:d/e@two/y", "first http://bob:***@one/x\r\nsecond http://c:***@two/y"},
        // No scheme: libcurl takes "user:password@host/path" as an http address.
        {"bob:Top/Secret@host/path", "bob:Top/Secret@host/path: URL using bad/illegal format",
         "bob:***@host/path: URL using bad/illegal format"},
        {"club:s3cret@proxy.lan:3128", "The proxy is club:s3cret@proxy.lan:3128.", "The proxy is proxy.lan:3128."},
        {"bob:Top?Sec#ret@host", "(bob:Top?Sec#ret@host)", "(bob:***@host)"},
        {"bob:2024#Summer@proxy.lan:3128", "Could not resolve proxy: bob:2024#Summer@proxy.lan:3128",
         "Could not resolve proxy: bob:***@proxy.lan:3128"},
        // Digits first, then "/": a password, not a port ("bob" is no
        // likelier a server than "host").
        // A host and a port, then a path: nothing to hide ("bob" is the
        // server the address names).
        {"", "http://bob:1234/x@host/: Could not resolve host: bob", "http://bob:1234/x@host/: Could not resolve host: bob"},
        // ... a sure host after the "@" makes it doubtful: the password it
        // may hold is masked in place where the program holds the address,
        // the server it names kept.
        {"http://bob:12/05/1990@maps.example.org", "http://bob:12/05/1990@maps.example.org: Could not resolve host: bob",
         "http://bob:***@maps.example.org: Could not resolve host: bob"},
        {"http://bob:1/winter@10.0.0.1", "Download of http://bob:1/winter@10.0.0.1 failed",
         "Download of http://bob:***@10.0.0.1 failed"},
        {"", "http://u:p@h/a@b/", "http://h/a@b/"},
        // A sentence that goes on from a login address to a mail address.
        {"", "http://bob:pw@host/x. Write to admin@example.org.", "http://host/x. Write to admin@example.org."},
        {"", "http://bob:pw@host/x: write to admin@example.org", "http://host/x: write to admin@example.org"},
        // A login cut short, with no host after its "@".
        {"", "http://bob:secret@ and more", "http:// and more"},
        {"bob:pw@", "The proxy is bob:pw@.", "The proxy is ."},
        // The escaped login and the decoded one, where an address quotes them.
        {"http://club:s%40cret@proxy.lan:3128", "proxy club:s@cret@proxy.lan:3128 failed", "proxy proxy.lan:3128 failed"},
        // A password that is a word: the program's own words and file
        // names stay, the login goes where an address quotes it.
        {"http://anna:tiles@127.0.0.1:18970/tiles/", "Land cover could not be fetched for these tiles:",
         "Land cover could not be fetched for these tiles:"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        platform::ForgetSecrets();
        platform::RegisterLoginsOf(QString::fromUtf8(c.held));
        EXPECT_EQ(platform::WithoutLogins(QString::fromUtf8(c.text)), QString::fromUtf8(c.shown));
    }
    platform::ForgetSecrets();
}

// The shared tables, alone and inside the sentences the program builds.
TEST(WithoutLogins, KeepsAddressesWithoutALoginByteForByteAndHidesEveryLoginWhole) {
    platform::ForgetSecrets();
    const QStringList around[] = {
        {QString(), QString()},
        {QStringLiteral("SRTM file not found.\n"), QStringLiteral(": the server answered with status 404")},
        {QStringLiteral("download of \""), QStringLiteral("\" failed")},
        {QStringLiteral("(see "), QStringLiteral(")")},
    };
    for (const char* address : testsupport::kAddressesWithoutLogins) {
        EXPECT_FALSE(platform::HoldsLoginPassword(QString::fromUtf8(address))) << address;
        for (const QStringList& a : around) {
            const QString text = a[0] + QString::fromUtf8(address) + a[1];
            EXPECT_EQ(platform::WithoutLogins(text), text);
        }
    }
    for (const auto& c : testsupport::kAddressesWithLogins) {
        EXPECT_EQ(platform::HoldsLoginPassword(QString::fromUtf8(c.address)), c.password != nullptr) << c.address;
        EXPECT_EQ(platform::AddressNamed(QString::fromUtf8(c.address)), QString::fromUtf8(c.shown)) << c.address;
        // The program holds the address: a setting, a box, a download.
        platform::ForgetSecrets();
        platform::RegisterLoginsOf(QString::fromUtf8(c.address));
        for (const QStringList& a : around) {
            const QString text = a[0] + QString::fromUtf8(c.address) + a[1];
            EXPECT_EQ(platform::WithoutLogins(text), a[0] + QString::fromUtf8(c.shown) + a[1]) << c.address;
        }
    }
}

// Many addresses built at random (from a fixed seed, so a failure comes
// back): every login goes whole, whatever its password holds, and an
// address without one is not touched.
TEST(WithoutLogins, HoldsForManyGeneratedAddresses) {
    std::mt19937 random(20240611);
    const auto pick = [&](const auto& list) { return list[random() % std::size(list)]; };
    const auto draw = [&](const char* alphabet, int shortest, int longest) {
        const QString letters = QString::fromUtf8(alphabet);
        const int length = shortest + int(random() % unsigned(longest - shortest + 1));
        QString out;
        for (int i = 0; i < length; ++i) out += letters[qsizetype(random() % unsigned(letters.size()))];
        return out;
    };
    const char* const schemes[] = {"http", "https", "ftp"};
    const char* const hosts[] = {"tiles.example.org", "127.0.0.1", "[::1]", "[2001:db8::7]", "h-1.example", "host",
                                 "xn--bcher-kva.example"};
    const char* const paths[] = {"", "/", "/srtm/", "/tiles@2x/", "/ok/user@example.com.zip", "/N45W074.hgt.zip",
                                 "/a/b/c.zip"};
    const char* const queries[] = {"", "?sig=a@b", "?x=1&y=2", "#part@2", "?to=x@y.org#f"};
    const char* const sentences[][2] = {{"", ""},
                                        {"SRTM file not found.\n", ": the server answered with status 404"},
                                        {"download of \"", "\" failed"},
                                        {"Getting file from internet... ", ""}};
    const char* const letters = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ";
    // A password may hold any of these, blanks and ": " included; it begins
    // with a letter (digits there read as a port, as libcurl reads them).
    const char* const passwordSigns = "abcdefghijkXYZ0123456789@@@::// ??##!$&()*+,;=-._~";
    static const QRegularExpression readsAsHostAndPath(QStringLiteral("@[\\w.~%-]+(/|:[0-9])"));
    int logins = 0;
    for (int n = 0; n < 20000; ++n) {
        const bool withScheme = random() % 8 != 0;
        const int login = int(random() % 3);   // none, a user name alone, user and password
        QString password;
        QString userInfo;
        if (login > 0) userInfo = draw("abcdefghijklmnopqrstuvwxyz0123456789.-_%", 1, 8);
        if (login == 2) {
            // Not a password in which an "@" is followed by a word and a
            // path or a port ("a@b/c", "a@b:1"): "http://u:a@b/c@host/" reads
            // just as "http://u:p@h/a@b/", a login and then a path holding
            // an "@", and is shown as one (see the tables).
            do {
                password = draw(letters, 1, 1) + draw(passwordSigns, 0, 14);
            } while (password.contains(readsAsHostAndPath));
            // Written as an address holds them: the signs that would end the
            // login escaped.
            password.replace(QLatin1Char('@'), QLatin1String("%40"));
            password.replace(QLatin1Char('/'), QLatin1String("%2F"));
            password.replace(QLatin1Char('?'), QLatin1String("%3F"));
            password.replace(QLatin1Char('#'), QLatin1String("%23"));
            userInfo += QLatin1Char(':') + password;
        }
        if (!withScheme && login != 2) continue;   // no address to speak of
        QString rest = QString::fromUtf8(pick(hosts));
        // (Ports a server listens on: below 1024 a port before "/...@name/"
        // reads as the start of a password typed unescaped.)
        if (random() % 2) rest += QLatin1Char(':') + QString::number(1024 + random() % 64512);
        const QString tail = QString::fromUtf8(withScheme ? pick(paths) : "/x") +
                             QString::fromUtf8(withScheme ? pick(queries) : "");
        rest += tail;
        const QString prefix = withScheme ? QString::fromUtf8(pick(schemes)) + QStringLiteral("://") : QString();
        const QString address = prefix + (login > 0 ? userInfo + QLatin1Char('@') : QString()) + rest;
        const auto& sentence = pick(sentences);
        const QString text = QString::fromUtf8(sentence[0]) + address + QString::fromUtf8(sentence[1]);
        // The program holds the address (a setting, a box, a download).
        platform::ForgetSecrets();
        platform::RegisterLoginsOf(address);
        const QString shown = platform::WithoutLogins(text);
        const QString expected = QString::fromUtf8(sentence[0]) + prefix + rest + QString::fromUtf8(sentence[1]);
        if (login == 0) {
            ASSERT_EQ(shown, text) << "seed step " << n;
            continue;
        }
        ++logins;
        ASSERT_TRUE(platform::HoldsLoginPassword(address) == (login == 2)) << text.toStdString();
        ASSERT_EQ(platform::AddressWithoutLogin(address), prefix + rest) << text.toStdString();
        // A registered password is masked wherever it stands, in the rest of
        // the text too ("host" holding the password "os+"): the text is the
        // expected one where the rest holds none.
        const auto maskedInRest = [&] {
            for (const QString& secret : {password, userInfo, QUrl::fromPercentEncoding(password.toUtf8()),
                                          QUrl::fromPercentEncoding(userInfo.toUtf8())})
                if (secret.size() >= 3 && expected.contains(secret)) return true;
            return false;
        };
        if (!maskedInRest()) {
            ASSERT_EQ(shown, expected) << text.toStdString();
        }
        // No piece of the password is left, but what the rest says anyway.
        const qsizetype piece = std::min<qsizetype>(4, password.size());
        for (qsizetype i = 0; piece > 0 && i + piece <= password.size(); ++i) {
            const QString part = password.mid(i, piece);
            if (!expected.contains(part)) ASSERT_FALSE(shown.contains(part)) << text.toStdString();
        }
    }
    EXPECT_GT(logins, 0);
}

// Logins drawn at random (a fixed seed) with passwords of every class:
// letters, digits first, "#", "?", "/", "@", ":", quotes, blanks, percent
// escapes and CJK; download sites with a scheme and proxy settings with or
// without one, alone and in the program's sentences. Once the program holds
// the address, no 3-character piece of the password is left in the text
// shown (but for what the rest of the text says anyway), and the address
// comes out without its login; an address without a login comes out byte
// for byte, and so does the program's own advice "user:password@".
TEST(WithoutLogins, NoPieceOfAnyPasswordIsShown) {
    testsupport::LoginGenerator generator(20261217);
    const QString advice = QStringLiteral("give them in the address as user:password@ before the server's name");
    int withLogin = 0;
    for (int n = 0; n < 30000; ++n) {
        const bool login = n % 3 != 0;
        const testsupport::DrawnAddress d = generator.next(login);
        const QString text = generator.sentence(d.address);
        QString expected = text;
        expected.replace(d.address, d.shown);
        platform::ForgetSecrets();
        platform::RegisterLoginsOf(d.address);
        const QString shown = platform::WithoutLogins(text);
        if (!login) {
            ASSERT_EQ(shown, text) << "step " << n;
            ASSERT_FALSE(platform::ReadAddressLogin(d.address).found()) << d.address.toStdString();
            continue;
        }
        ++withLogin;
        ASSERT_TRUE(platform::HoldsLoginPassword(d.address)) << d.address.toStdString();
        ASSERT_EQ(platform::AddressWithoutLogin(d.address), d.shown) << d.address.toStdString();
        for (const QString& password : {d.password, QUrl::fromPercentEncoding(d.password.toUtf8())})
            for (qsizetype i = 0; i + 3 <= password.size(); ++i) {
                const QString piece = password.mid(i, 3);
                if (!expected.contains(piece)) {
                    ASSERT_FALSE(shown.contains(piece)) << "step " << n << ": " << shown.toStdString();
                }
            }
        if (!advice.contains(d.password) && !advice.contains(d.login)) {
            ASSERT_EQ(platform::WithoutLogins(advice), advice);
        }
    }
    EXPECT_GT(withLogin, 10000);
    platform::ForgetSecrets();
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
        // A port, then a path holding "@": no login at all.
        {"http://host:8080/files/a@b.zip", false},
        {"bob:Top Secret@host/x", true},
        {"http://bob:pa: ss@host/x", true},
        {"http://host/files/a@b.zip?to=x@y", false},
        {"someone@example.org", false},   // a user name alone
        {"mailto:a@b.org", false},
        {"Support: mailto:support@example.org", false},
        {"see <mailto:support@example.org>", false},
        {"bob:\"pw\"@host/x", true},
        {"http://bob:secret@", true},
        {"http://bob:secret@", true},
        {"bob:pw@", true},
        {"user=bob:secret@host", true},
        {"/home/ana/maps", false},
        {"", false},
        // Either reading: a doubtful address holds the password it may have
        // been meant to hold.
        {"http://bob:12/05/1990@maps.example.org", true},
        {"http://bob:/Secret99@maps.example.org", true},
        {"http://bob:1/winter@10.0.0.1", true},
        {"http://bob:1/winter@[2001:db8::7]", true},
        {"http://bob:1/winter@localhost:8080/x", true},
        {"http://anna.kowalska:#Summer7@127.0.0.1:18970/dslow/", true},
        {"http://ana%40example.com:#Summer2024@tiles.example.org/srtm/", true},
        {"http://host:8080/mirror/user@mirror.example.org/srtm/", true},
        {"http://nas:8080/x#ana@example.org", true},
        // The standard reading: "ana" with no password, at example.com:2024;
        // the meant one: "ana@example.com" with the password "2024#Summer".
        {"http://ana@example.com:2024#Summer@tiles.example.org/srtm/", true},
        {"bob:\\secret@proxy.lan:3128", true},
        {"bob://secret@proxy.lan:3128", false},   // "secret" at proxy.lan, in a scheme "bob"
        // A host and a port, then "@" in a path, a query or a fragment.
        {"http://nas:8080/@scope/srtm/N45W074.hgt.zip", false},
        {"http://mapserver:8080/users/ana@work/srtm/", false},
        {"http://nas:8080/snap@2024.01.15/x.zip", false},
        {"http://gw:3128/a@b/", false},
        {"http://nas:8080/x?to=ana@example.org", false},
        {"http://anna@host:8080/a@b.zip", false},
        {"C:\\Users\\ana@example.org", false},
        {"https://sub.example:8443/x@y", false},
    };
    for (const auto& c : cases) EXPECT_EQ(platform::HoldsLoginPassword(QString::fromUtf8(c.text)), c.password) << c.text;
}

// What goes to the server: the user name and the password apart from the
// address, each %-escape decoded once, an invalid one as typed.
TEST(LoginPartsOf, DecodesEachValidEscapeOnce) {
    const struct {
        const char* address;
        const char* user;
        const char* password;
        const char* rest;   // the address handed over without its login
    } cases[] = {
        {"http://anna.kowalska:%23Summer7@127.0.0.1:18970/dslow/", "anna.kowalska", "#Summer7",
         "http://127.0.0.1:18970/dslow/"},
        {"http://ana%40example.com:%23Summer2024@tiles.example.org/srtm/", "ana@example.com", "#Summer2024",
         "http://tiles.example.org/srtm/"},
        {"http://ana@example.com:2024%23Summer@tiles.example.org/srtm/", "ana@example.com", "2024#Summer",
         "http://tiles.example.org/srtm/"},
        {"ftp://ana%40ex%3A1:pw@host/x", "ana@ex:1", "pw", "ftp://host/x"},
        {"ftp://ana%3Ab:1:pw@host/x", "ana:b", "1:pw", "ftp://host/x"},
        {"http://bob:50%off@host/x", "bob", "50%off", "http://host/x"},
        {"http://bob:p%2541ss@host/x", "bob", "p%41ss", "http://host/x"},
        {"http://bob:p%41ss@host/x", "bob", "pAss", "http://host/x"},
        {"http://bob:100%@host/x", "bob", "100%", "http://host/x"},
        {"http://bob:%E5%AF%86@host/x", "bob", "\xE5\xAF\x86", "http://host/x"},
        {"club:%2F%2Fs3cret@proxy.lan:3128", "club", "//s3cret", "proxy.lan:3128"},
        {"bob:\\secret@proxy.lan:3128", "bob", "\\secret", "proxy.lan:3128"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.address);
        const QString address = QString::fromUtf8(c.address);
        const platform::LoginParts parts = platform::LoginPartsOf(address);
        ASSERT_TRUE(parts.found && parts.hasPassword);
        EXPECT_EQ(parts.userBytes, QByteArray(c.user));
        EXPECT_EQ(parts.passwordBytes, QByteArray(c.password));
        EXPECT_EQ(parts.user, QString::fromUtf8(c.user));
        EXPECT_EQ(parts.password, QString::fromUtf8(c.password));
        EXPECT_EQ(platform::AddressWithoutLogin(address), QString::fromUtf8(c.rest));
    }
    EXPECT_EQ(platform::PercentDecoded(QStringLiteral("50%off %4 %zz %41%42 %")), QByteArray("50%off %4 %zz AB %"));
    EXPECT_EQ(platform::PercentDecoded(QStringLiteral("p%2541ss")), QByteArray("p%41ss"));
}

// Addresses without a login, of the shapes people give: one-word hosts with
// ports, "@" in paths, queries and fragments, drawn at random from a fixed
// seed. Each is shown byte for byte, never makes a settings file private,
// and is handed to the transfer unchanged, with no login.
TEST(ReadAddressLogin, AddressesWithoutALoginStayAsTheyAre) {
    std::mt19937 random(1332026);
    const auto pick = [&](const auto& list) { return QString::fromUtf8(list[random() % std::size(list)]); };
    const char* const schemes[] = {"http://", "https://", "ftp://", "HTTP://"};
    const char* const hosts[] = {"nas", "gw", "mapserver", "host", "fileserver", "localhost", "127.0.0.1",
                                 "[::1]", "tiles.example.org", "srv-2", "my_nas"};
    const char* const segments[] = {"@scope", "users", "ana@work", "snap@2024.01.15", "a@b", "srtm", "mirror",
                                    "user%40mirror.example.org", "tiles@2x", "dslow", "v1@latest", "ana%40example.org",
                                    "N45W074", "2024", "@"};
    const char* const files[] = {"", "N45W074.hgt.zip", "x.zip", "user@example.com.zip", "N45W074@v2.hgt.zip",
                                 "a@b.zip", "index.html", "tile@2x.png"};
    const char* const tails[] = {"", "", "?sig=a@b", "?to=ana@example.org", "?v=2&by=j.smith@example.org",
                                 "#part@2", "#ana%40example.org", "?a=1#b@c"};
    for (int n = 0; n < 6000; ++n) {
        QString address = pick(schemes) + pick(hosts);
        // A port, or none at all where the address has no ":" to be a login.
        // (Below 1024, a port no web or FTP server uses, followed by a path
        // with "@name/", reads as the start of a password typed unescaped:
        // "bob:12/05/1990@nas/".)
        if (random() % 4 != 0) address += QLatin1Char(':') + QString::number(1024 + random() % 64512);
        for (int k = int(random() % 4); k >= 0; --k) address += QLatin1Char('/') + pick(segments);
        address += QLatin1Char('/') + pick(files) + pick(tails);
        SCOPED_TRACE(address.toStdString());
        platform::ForgetSecrets();
        platform::RegisterLoginsOf(address);
        ASSERT_FALSE(platform::ReadAddressLogin(address).found());
        ASSERT_FALSE(platform::HoldsLoginPassword(address));
        ASSERT_EQ(platform::AddressWithoutLogin(address), address);
        ASSERT_FALSE(platform::LoginPartsOf(address).found);
        const QString text = QStringLiteral("SRTM file not found\r\n") + address + QStringLiteral(": Couldn't resolve host name");
        ASSERT_EQ(platform::WithoutLogins(text), text);
        ASSERT_EQ(platform::WithoutPasswordsOf(text, {address}), text);
    }
    platform::ForgetSecrets();
}

// User names of every shape people have (dotted, mail addresses escaped or
// not, "-", "_", digits), drawn at random from a fixed seed, with passwords
// of every class, sign-led ones first: the reader finds the whole login,
// the transfer is handed that user name and password, the value makes its
// settings private, and no 3-character piece of the password is shown.
TEST(ReadAddressLogin, EveryUserNameAndPasswordIsFoundWhole) {
    testsupport::LoginGenerator generator(20261217);
    for (int n = 0; n < 6000; ++n) {
        const testsupport::DrawnAddress d = generator.next(true);
        SCOPED_TRACE(d.address.toStdString());
        const platform::LoginParts parts = platform::LoginPartsOf(d.address);
        ASSERT_TRUE(parts.found && parts.hasPassword);
        ASSERT_EQ(parts.userBytes, platform::PercentDecoded(d.user));
        ASSERT_EQ(parts.passwordBytes, platform::PercentDecoded(d.password));
        ASSERT_TRUE(platform::HoldsLoginPassword(d.address));
        ASSERT_EQ(platform::AddressWithoutLogin(d.address), d.shown);
        platform::ForgetSecrets();
        platform::RegisterLoginsOf(d.address);
        const QString text = generator.sentence(d.address);
        QString expected = text;
        expected.replace(d.address, d.shown);
        const QString shown = platform::WithoutLogins(text);
        for (const QString& password : {d.password, QString::fromUtf8(platform::PercentDecoded(d.password))})
            for (qsizetype i = 0; i + 3 <= password.size(); ++i) {
                const QString piece = password.mid(i, 3);
                if (!expected.contains(piece)) {
                    ASSERT_FALSE(shown.contains(piece)) << shown.toStdString();
                }
            }
    }
    platform::ForgetSecrets();
}

// A password that is an ordinary word or a piece of a file name: the
// program's own sentences and file names stay whole; only the login goes,
// where an address quotes it.
TEST(WithoutLogins, APasswordThatIsAWordLeavesTheProgramsWordsAlone) {
    const char* const passwords[] = {"file", "data", "map", "tiles", "074", "2024", "maps", "srtm", "found"};
    const char* const sentences[] = {
        "Land cover could not be fetched for these files:",
        "The map file could not be read. Check the data folder.",
        "SRTM file not found",
        "N45W074.hgt",
        "Getting file from internet... N45W074.hgt.zip",
        "Saved 2024 tiles to /home/ana/maps/tiles/N45W074.hgt",
        "%1: the server answered with status 404",
        "The proxy %1 refused the connection.",
    };
    for (const char* password : passwords) {
        const QString address = QStringLiteral("http://anna:%1@127.0.0.1:18970/tiles/").arg(QLatin1String(password));
        platform::ForgetSecrets();
        platform::RegisterLoginsOf(address);
        const QString missing = QStringLiteral("http://127.0.0.1:18970/tiles/maps/N45W074.hgt.zip");
        for (const char* sentence : sentences) {
            SCOPED_TRACE(std::string(password) + " / " + sentence);
            QString text = QString::fromUtf8(sentence);
            if (text.contains(QLatin1String("%1"))) text = text.arg(missing);
            EXPECT_EQ(platform::WithoutLogins(text), text);
            // The login itself goes, in the same sentence.
            QString withLogin = QString::fromUtf8(sentence);
            if (withLogin.contains(QLatin1String("%1"))) {
                withLogin = withLogin.arg(address + QLatin1String("maps/N45W074.hgt.zip"));
                EXPECT_EQ(platform::WithoutLogins(withLogin), text);
            }
        }
    }
    platform::ForgetSecrets();
}

// A library's error text that quotes a piece of an address it could not
// read: the passwords of the addresses of the transfer go where the text
// quotes a value; short ones only where they stand in an address; the
// library's own words stay.
TEST(WithoutPasswordsOf, RemovesThePasswordsOfTheGivenAddressesAnywhere) {
    platform::ForgetSecrets();
    const QStringList addresses{QStringLiteral("http://bob:Top/Secret@host/x.zip"),
                                QStringLiteral("club:s%40cret@proxy.lan:3128"), QStringLiteral("anna:pw"),
                                QStringLiteral("ftp://amy:longsecret@ftp.example/a"),
                                QStringLiteral("http://bob:2024#Summer@maps.example.org/tiles/"),
                                QStringLiteral("http://ana:name@maps.example.org/tiles/")};
    const struct {
        const char* text;
        const char* shown;
    } cases[] = {
        {"Port number was not a decimal number: Top/Secret", "Port number was not a decimal number: ***"},
        {"Port number was not a decimal number: 2024#Summer", "Port number was not a decimal number: ***"},
        {"Could not resolve proxy: s@cret", "Could not resolve proxy: ***"},
        {"login club:s%40cret refused", "login *** refused"},
        {"bad login 'longsecret' for amy", "bad login '***' for amy"},
        {"login=\"longsecret\".", "login=\"***\"."},
        {"http://amy:longsecret@ftp.example/a: Login denied", "http://ftp.example/a: Login denied"},
        // The library's own words stay, whatever the password is.
        {"Couldn't resolve host name", "Couldn't resolve host name"},
        {"bad login longsecret for amy", "bad login longsecret for amy"},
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
    platform::ForgetSecrets();
    // The proxy setting is held: its login is registered when it is read.
    platform::RegisterLoginsOf(QStringLiteral("club:s3cret@proxy.lan:3128"));
    const QtMessageHandler before = qInstallMessageHandler(captureLog);
    platform::HideLoginsInTheLog();
    qWarning("download of %s failed", "http://bob:Top/Secret@tiles.example/N45W074.hgt.zip");
    qInfo() << "proxy" << QStringLiteral("club:s3cret@proxy.lan:3128");
    qInstallMessageHandler(before);
    ASSERT_EQ(loggedLines().size(), 2);
    // A port that is no number: the password meant is masked in place.
    EXPECT_EQ(loggedLines()[0], QStringLiteral("download of http://bob:***@tiles.example/N45W074.hgt.zip failed"));
    EXPECT_FALSE(loggedLines()[1].contains(QStringLiteral("s3cret"))) << loggedLines()[1].toStdString();
    EXPECT_TRUE(loggedLines()[1].contains(QStringLiteral("proxy.lan:3128"))) << loggedLines()[1].toStdString();
}

} // namespace
