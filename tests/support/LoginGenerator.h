#pragma once
// Addresses drawn at random from a fixed seed (a failure comes back the same):
// download sites and proxy settings, with a login whose password draws from
// every class of character people put in one, or with no login at all. The
// expected text of each is built from its pieces, not by any reader.
#include <QString>
#include <QStringList>

#include <iterator>
#include <random>

namespace testsupport {

struct DrawnAddress {
    QString address;    // as the program holds it
    QString shown;      // the same without its login
    QString password;   // as written in the address; empty without a login
    QString login;      // "user:password"; empty without one
    QString user;       // as written in the address
};

class LoginGenerator {
public:
    explicit LoginGenerator(unsigned seed) : m_random(seed) {}

    // One address: with a scheme (a download site) or without (a proxy),
    // with a login or without one.
    DrawnAddress next(bool withLogin) {
        DrawnAddress d;
        const bool proxy = pick(4) == 0;
        const QString scheme = proxy ? (pick(2) ? QStringLiteral("http://") : QString()) : oneOf(kSchemes);
        QString rest = proxy ? oneOf(kProxyHosts) : oneOf(kHosts);
        // Ports a server listens on: below 1024 a port before "/...@name/"
        // reads as the start of a password typed unescaped.
        if (proxy || pick(2)) rest += QLatin1Char(':') + QString::number(1024 + pick(64512));
        // A download site names a folder or a file on its server.
        if (!proxy) {
            QString path = oneOf(kPaths);
            while (withLogin && path.isEmpty()) path = oneOf(kPaths);
            rest += path + oneOf(kQueries);
        }
        if (withLogin) {
            d.password = password(scheme.isEmpty());
            d.user = pick(3) == 0 ? oneOf(kUsers) : userName();
            d.login = d.user + QLatin1Char(':') + d.password;
        }
        d.address = scheme + (withLogin ? d.login + QLatin1Char('@') : QString()) + rest;
        d.shown = scheme + rest;
        return d;
    }

    // A sentence of the program's that names the address.
    QString sentence(const QString& address) { return QString::fromUtf8(oneOfRaw(kSentences)).arg(address); }

private:
    unsigned pick(unsigned n) { return unsigned(m_random() % n); }

    template <std::size_t N>
    const char* oneOfRaw(const char* const (&list)[N]) {
        return list[pick(unsigned(N))];
    }
    template <std::size_t N>
    QString oneOf(const char* const (&list)[N]) {
        return QString::fromUtf8(oneOfRaw(list));
    }

    // A user name as people have them: dotted ("anna.kowalska", "j.smith"),
    // a mail address, escaped or not ("ana@example.org", "ana%40example.org"),
    // with "-", "_" and digits.
    QString userName() {
        const auto label = [&](int shortest, int longest) {
            static const QString letters = QStringLiteral("abcdefghijklmnopqrstuvwxyz0123456789_-");
            const int length = shortest + int(pick(unsigned(longest - shortest + 1)));
            QString out(1, QChar(QLatin1Char(char('a' + pick(26)))));
            while (out.size() < length) out += letters[qsizetype(pick(unsigned(letters.size())))];
            return out;
        };
        QString local = label(1, 8);
        for (unsigned dots = pick(3); dots > 0; --dots) local += QLatin1Char('.') + label(1, 9);
        if (pick(2) == 0) return local;
        const QString domain = label(2, 9) + QLatin1Char('.') + oneOf(kTopLevels);
        return local + (pick(2) ? QStringLiteral("@") : QStringLiteral("%40")) + domain;
    }

    // Pieces of every class: letters, digits (first too), "#", "?", "/",
    // "@", ":", quotes, blanks, percent escapes and CJK, at least four
    // characters in all, written as an address holds them: "#", "?", "/"
    // and "@" escaped (%23, %3F, %2F, %40), so that the standard reading
    // takes the password whole. Without a scheme a password does not begin
    // with a blank (that reads as a sentence, "Note: write to ...").
    QString password(bool schemeless) {
        static const char* const kClasses[] = {
            "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ",
            "0123456789",
            "#",
            "?",
            "/",
            "@",
            ":",
            "\"'",
            " ",
            "%",
            "\xE5\xAF\x86\xE7\xA0\x81\xE3\x83\x91\xE3\x82\xB9\xE5\xAD\x97",   // 密码パス字
        };
        static const char* const kEscapes[] = {"%40", "%2F", "%23", "%20", "%3A"};
        QString out;
        while (out.size() < 4 || pick(3) != 0) {
            const unsigned c = pick(unsigned(std::size(kClasses)));
            const int length = 1 + int(pick(4));
            for (int i = 0; i < length; ++i) {
                if (c == 9) {
                    out += oneOf(kEscapes);
                    continue;
                }
                const QString letters = QString::fromUtf8(kClasses[c]);
                out += letters[qsizetype(pick(unsigned(letters.size())))];
            }
            if (out.size() > 24) break;
        }
        if (schemeless)
            while (out.startsWith(QLatin1Char(' ')) || out.startsWith(QLatin1String("//"))) out.remove(0, 1);
        if (out.size() < 4) out.prepend(QStringLiteral("2024"));
        out.replace(QLatin1Char('#'), QLatin1String("%23"));
        out.replace(QLatin1Char('?'), QLatin1String("%3F"));
        out.replace(QLatin1Char('/'), QLatin1String("%2F"));
        out.replace(QLatin1Char('@'), QLatin1String("%40"));
        return out;
    }

    static constexpr const char* kSchemes[] = {"http://", "https://", "ftp://"};
    static constexpr const char* kUsers[] = {"bob",     "tiles",           "anna.k",           "u2",
                                             "club-7",  "anna.kowalska",   "j.smith",          "ana@example.org",
                                             "jan_kowalski", "ana%40example.org"};
    static constexpr const char* kTopLevels[] = {"org", "com", "pl", "de", "co.uk", "example"};
    static constexpr const char* kHosts[] = {"tiles.example.org", "maps.example.org", "127.0.0.1", "[::1]",
                                             "[2001:db8::7]", "host", "fileserver", "h-1.example",
                                             "xn--bcher-kva.example"};
    static constexpr const char* kProxyHosts[] = {"proxy.lan", "127.0.0.1", "proxy", "[::1]"};
    static constexpr const char* kPaths[] = {"",
                                             "/",
                                             "/srtm/",
                                             "/tiles@2x/",
                                             "/ok/user@example.com.zip",
                                             "/share/ana@example.com.zip",
                                             "/tiles/N45W074@v2.hgt.zip",
                                             "/N45W074.hgt.zip",
                                             "/a/b/c.zip"};
    static constexpr const char* kQueries[] = {"", "?sig=a@b", "?x=1&y=2", "#part@2", "?to=x@y.org#f"};
    static constexpr const char* kSentences[] = {
        "%1",
        "SRTM file not found.\r\n%1: Couldn't resolve host name",
        "Download of \"%1\" failed",
        "Getting file from internet... %1",
        "%1: the server asks for a user name and password, and the address gives none (it answered 401, "
        "Unauthorized); give them in the address as user:password@ before the server's name",
        "The proxy %1 refused the connection.",
    };

    std::mt19937 m_random;
};

} // namespace testsupport
