#include "platform/UrlLogins.h"

#include <QMutex>
#include <QMutexLocker>
#include <QList>
#include <QtGlobal>

#include <curl/curl.h>

#include <algorithm>
#include <functional>
#include <utility>

namespace platform {

namespace {

bool isDigit(QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); }

bool isSchemeChar(QChar c) {
    return (c >= QLatin1Char('a') && c <= QLatin1Char('z')) || (c >= QLatin1Char('A') && c <= QLatin1Char('Z')) ||
           isDigit(c) || c == QLatin1Char('+') || c == QLatin1Char('-') || c == QLatin1Char('.');
}

// A character of a host name as people write them, accented ones included.
bool isHostChar(QChar c) {
    return c.isLetterOrNumber() || c == QLatin1Char('-') || c == QLatin1Char('.') || c == QLatin1Char('_') ||
           c == QLatin1Char('~') || c == QLatin1Char('%');
}

// What ends the server part of an address: its path, query or fragment.
bool endsServerPart(QChar c) { return c == QLatin1Char('/') || c == QLatin1Char('?') || c == QLatin1Char('#'); }

// Schemes written "scheme:user@host", without "//": what follows is an
// address to write to, not a login.
bool isMailScheme(QStringView word) {
    for (const char* scheme : {"mailto", "sip", "sips", "xmpp", "news", "tel"})
        if (word.compare(QLatin1String(scheme), Qt::CaseInsensitive) == 0) return true;
    return false;
}

// The endings of the files a map server holds: "a@b.zip" or
// "N45W074@v2.hgt.zip" names a file, not a server.
bool isFileEnding(QStringView label) {
    for (const char* ending : {"zip", "gz", "tgz", "bz2", "7z", "rar", "tar", "hgt", "tif", "tiff", "png", "jpg",
                               "jpeg", "gif", "bmp", "webp", "dem", "dt0", "dt1", "dt2", "bil", "hdr", "asc", "img",
                               "txt", "dat", "csv", "xml", "json", "kml", "kmz", "gpx", "ini", "net", "bin", "pdf",
                               "htm", "html"})
        if (label.compare(QLatin1String(ending), Qt::CaseInsensitive) == 0) return true;
    return false;
}

// A name no one takes for a piece of a path: an IPv4 address, localhost, or
// a dotted name whose last label is a word and no file's ending.
bool isSureHostName(QStringView name) {
    if (name.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0) return true;
    const auto labels = name.split(QLatin1Char('.'));
    if (labels.size() < 2) return false;
    if (std::any_of(labels.begin(), labels.end(), [](QStringView l) { return l.isEmpty(); })) return false;
    const auto allDigits = [](QStringView l) { return std::all_of(l.begin(), l.end(), isDigit); };
    if (labels.size() == 4 && std::all_of(labels.begin(), labels.end(), allDigits)) return true;
    const QStringView last = labels.back();
    return last.size() >= 2 && std::any_of(last.begin(), last.end(), [](QChar c) { return c.isLetter(); }) &&
           !isFileEnding(last);
}

// The server part of one address as the standard reading takes it.
struct ServerPart {
    bool present = false;
    qsizetype begin = -1;      // after "scheme://", or the start of a text without one
    qsizetype end = -1;        // the first "/", "?" or "#" after it, or the end
    qsizetype at = -1;         // the last "@" in it: the end of the login
    qsizetype colon = -1;      // the first ":" of the login
    qsizetype hostBegin = -1;
    qsizetype hostEnd = -1;    // before ":port"
    qsizetype portBegin = -1;  // after the ":" of the port; -1 without one
};

// The address in text[begin, end): "scheme://server/rest", or, without a
// scheme, "server/rest" as a proxy is given ("club:s3cret@proxy.lan:3128").
ServerPart serverPartOf(const QString& text, qsizetype begin, qsizetype end) {
    ServerPart part;
    while (begin < end && text[begin].isSpace()) ++begin;
    while (end > begin && text[end - 1].isSpace()) --end;
    if (begin >= end) return part;
    qsizetype scheme = begin;
    while (scheme < end && isSchemeChar(text[scheme])) ++scheme;
    const bool schemeWord = scheme > begin && text[begin].isLetter() && scheme < end && text[scheme] == QLatin1Char(':');
    // "scheme://", and, as the network library reads a scheme it knows,
    // "scheme:/" and "scheme:///" ("http:/bob:pw@nas/" goes to nas).
    qsizetype slashes = 0;
    while (schemeWord && scheme + 1 + slashes < end && slashes < 4 && text[scheme + 1 + slashes] == QLatin1Char('/'))
        ++slashes;
    const bool longScheme = scheme - begin >= 2;   // "C:/data" is a folder
    if (slashes == 1 && !longScheme) slashes = 0;
    else if (slashes >= 4 || (slashes == 3 && !longScheme)) slashes = 2;
    const bool withScheme = slashes > 0;
    if (schemeWord && !withScheme && isMailScheme(QStringView(text).mid(begin, scheme - begin))) return part;
    // Without a scheme, a word, ":" and a blank begin a sentence ("Note:
    // write to admin@example.org"), not a login.
    if (!withScheme) {
        const qsizetype colon = text.indexOf(QLatin1Char(':'), begin);
        if (colon >= 0 && colon + 1 < end && text[colon + 1].isSpace()) return part;
        // Nor does a blank before it ("see <mailto:support@example.org>").
        for (qsizetype i = begin; i < (colon >= 0 && colon < end ? colon : end); ++i)
            if (text[i].isSpace()) return part;
    }
    // "C:\Users\ana@example.org" and "C:/data@x/y" are folders.
    if (!withScheme && end - begin >= 3 && text[begin].isLetter() && text[begin + 1] == QLatin1Char(':') &&
        (text[begin + 2] == QLatin1Char('\\') || text[begin + 2] == QLatin1Char('/')))
        return part;
    part.present = true;
    part.begin = withScheme ? scheme + 1 + slashes : begin;
    qsizetype stop = part.begin;
    while (stop < end && !endsServerPart(text[stop])) ++stop;
    part.end = stop;
    for (qsizetype i = part.end - 1; i >= part.begin; --i)
        if (text[i] == QLatin1Char('@')) {
            part.at = i;
            break;
        }
    if (part.at >= 0) {
        const qsizetype colon = text.indexOf(QLatin1Char(':'), part.begin);
        if (colon >= 0 && colon < part.at) part.colon = colon;
    }
    part.hostBegin = part.at >= 0 ? part.at + 1 : part.begin;
    part.hostEnd = part.end;
    // The port follows the first ":" after the host, after the bracket of
    // an IPv6 address.
    const QStringView host = QStringView(text).mid(part.hostBegin, part.end - part.hostBegin);
    qsizetype searchFrom = 0;
    if (host.startsWith(QLatin1Char('['))) {
        const qsizetype close = host.indexOf(QLatin1Char(']'));
        searchFrom = close < 0 ? host.size() : close + 1;
    }
    if (const qsizetype colon = host.indexOf(QLatin1Char(':'), searchFrom); colon >= 0) {
        part.hostEnd = part.hostBegin + colon;
        part.portBegin = part.hostEnd + 1;
    }
    return part;
}

// A port the libraries take: digits only, at most 65535; an empty one is none.
bool portIsNumber(QStringView port) {
    if (port.isEmpty()) return true;
    if (port.size() > 5 || !std::all_of(port.begin(), port.end(), isDigit)) return false;
    return port.toInt() <= 65535;
}

// The login a person meant who typed a "/", "?", "#" or "@" unescaped in a
// password: the user name runs to the first ":" of the server part, the
// password to the first "@" after `from` that a host follows (with its
// port, then "/", "?", "#" or the end). Only that first "@": a host further
// on stands in the path, the query, the fragment or a file name of the
// address meant, and is never taken. `sure` tells whether that host is one
// no one takes for a piece of a path (see isSureHostName).
struct MeantLogin {
    qsizetype from = -1;
    qsizetype colon = -1;
    qsizetype at = -1;
    bool sure = false;
    bool found() const { return at >= 0; }
};

// Whether the "@" at `at` is followed by a host, its port, then "/", "?",
// "#" or the end; `sure` as above.
bool hostFollows(const QString& text, qsizetype at, qsizetype end, bool* sure) {
    qsizetype i = at + 1;
    *sure = false;
    if (i < end && text[i] == QLatin1Char('[')) {
        const qsizetype close = text.indexOf(QLatin1Char(']'), i);
        if (close < 0 || close >= end || close == i + 1) return false;
        i = close + 1;
        *sure = true;
    } else {
        while (i < end && isHostChar(text[i])) ++i;
        if (i == at + 1) return false;
        const QStringView name = QStringView(text).mid(at + 1, i - at - 1);
        // "@2x.png", "a@example.com.zip": a file's name, no host; nor is
        // "@2" or "@2024.01.15" (digits are a host only as an IPv4 address).
        if (const qsizetype dot = name.lastIndexOf(QLatin1Char('.')); dot >= 0 && isFileEnding(name.mid(dot + 1)))
            return false;
        if (std::all_of(name.begin(), name.end(), [](QChar c) { return isDigit(c) || c == QLatin1Char('.'); }) &&
            name.count(QLatin1Char('.')) != 3)
            return false;
        *sure = isSureHostName(name);
    }
    if (i < end && text[i] == QLatin1Char(':')) {
        qsizetype digits = i + 1;
        while (digits < end && isDigit(text[digits])) ++digits;
        if (digits == i + 1 || !portIsNumber(QStringView(text).mid(i + 1, digits - i - 1))) return false;
        i = digits;
    }
    return i == end || endsServerPart(text[i]);
}

// `queryValues`: an "@" after "?" and "=" is a value of a query the address
// has, not the end of a password ("http://nas:8080/x?to=ana@example.org").
MeantLogin meantLoginOf(const QString& text, qsizetype end, const ServerPart& part, qsizetype from,
                        bool queryValues) {
    MeantLogin meant;
    if (!part.present) return meant;
    const qsizetype colon = text.indexOf(QLatin1Char(':'), part.begin);
    if (colon < 0 || colon >= part.end) return meant;
    for (qsizetype at = text.indexOf(QLatin1Char('@'), from); at >= 0 && at < end;
         at = text.indexOf(QLatin1Char('@'), at + 1)) {
        const QStringView between = QStringView(text).mid(part.end, at - part.end);
        const qsizetype query = between.indexOf(QLatin1Char('?'));
        if (queryValues && query >= 0 && between.mid(query).contains(QLatin1Char('='))) return meant;
        bool sure = false;
        if (!hostFollows(text, at, end, &sure)) continue;
        meant.from = part.begin;
        meant.colon = colon;
        meant.at = at;
        meant.sure = sure;
        return meant;
    }
    return meant;
}

// An IP literal ("127.0.0.1", "[::1]") or localhost: never a user name.
bool isAddressLiteral(QStringView host) {
    if (host.startsWith(QLatin1Char('['))) return true;
    if (host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0) return true;
    return !host.isEmpty() && std::all_of(host.begin(), host.end(), [](QChar c) { return isDigit(c) || c == QLatin1Char('.'); });
}

// A port no download site is likely to listen on: none ("bob:@nas"), or
// one below 1024 that no web or FTP server uses ("bob:12/05/1990@nas").
// Before a host no one could take for a path, "name:port" is a login's
// beginning all the same; before any other, only with such a port.
bool unlikelyPort(QStringView port) {
    if (port.isEmpty()) return true;
    const int number = port.toInt();
    return number < 1024 && number != 21 && number != 80 && number != 443 && number != 990;
}

// A server name a user name could be ("bob", "anna_k"): one word, no IP
// literal, no dotted name. A login-less address whose server part is one of
// those others downloads as written, whatever its path holds
// ("http://127.0.0.1:8080/mirror/bob@10.0.0.1/", "http://maps.example.org:8080/users/ana@example.com/").
bool couldBeUserName(QStringView host) {
    return !host.isEmpty() && !isAddressLiteral(host) && !host.contains(QLatin1Char('.'));
}

// How an address reads: the standard reading's login, and the login a
// person may have meant where the address has a shape a person makes by
// typing a sign of a password unescaped:
//  - a port that is no number ("bob:Top/Secret@host", "svc:Xk9?a=b@nas:1");
//  - no login, a server part "name:digits" whose name could be a user name,
//    and a sure host after the first "@" ("bob:12/05/1990@maps.example.org");
//  - a login, a server part that ends at "#" or "?", and a sure host after
//    the first "@" that follows ("bob:P@ssw0rd#1@tiles.example.org/").
// `meant` is found wherever such a reading exists (its password is a secret
// all the same); `doubtful` where the program does not connect.
struct Readings {
    ServerPart part;
    AddressLogin login;
    MeantLogin meant;
    MeantLogin masked;   // where no `meant` exists: a password only to mask
    bool doubtful = false;
    bool badPort = false;
    // The reading whose password is masked besides the standard one's.
    const MeantLogin& hidden() const { return meant.found() ? meant : masked; }
};

Readings readingsOf(const QString& text, qsizetype begin, qsizetype end) {
    Readings r;
    r.part = serverPartOf(text, begin, end);
    if (!r.part.present) return r;
    if (r.part.at >= 0) r.login = AddressLogin{r.part.begin, r.part.at, r.part.colon};
    const QStringView port = r.part.portBegin >= 0 ? QStringView(text).mid(r.part.portBegin, r.part.end - r.part.portBegin)
                                                   : QStringView();
    const QStringView host = QStringView(text).mid(r.part.hostBegin, r.part.hostEnd - r.part.hostBegin);
    r.badPort = !portIsNumber(port);
    if (r.badPort) {
        r.meant = meantLoginOf(text, end, r.part, r.part.end, false);
        r.doubtful = true;
    } else if (r.part.at < 0 && r.part.portBegin >= 0 && !host.isEmpty() && !isAddressLiteral(host)) {
        // A dotted name could be a user name too ("anna.kowalska:2024/Summer@
        // tiles.example.org"): the address downloads as written, and the
        // password it may hold is a secret all the same.
        r.meant = meantLoginOf(text, end, r.part, r.part.end, true);
        if (!r.meant.sure && !unlikelyPort(port)) r.meant = MeantLogin{};
        r.doubtful = couldBeUserName(host) && r.meant.found() && r.meant.sure;
    } else if (r.part.at >= 0 && r.part.end < end && text[r.part.end] != QLatin1Char('/')) {
        // The password meant is a secret whatever host follows; the address
        // is doubtful where that host is a sure one.
        r.meant = meantLoginOf(text, end, r.part, r.part.end, true);
        r.doubtful = r.meant.found() && r.meant.sure;
    }
    // A port that is no number and no host after any "@" that follows
    // ("bob:Top/Secret@/srtm/"): no login to offer, but the text up to that
    // "@" may still be a password, and is masked as one.
    if (r.badPort && !r.meant.found()) {
        const qsizetype colon = text.indexOf(QLatin1Char(':'), r.part.begin);
        const qsizetype at = text.indexOf(QLatin1Char('@'), r.part.end);
        if (colon >= 0 && colon < r.part.end && at >= 0 && at < end) r.masked = MeantLogin{r.part.begin, colon, at, false};
    }
    return r;
}

Readings readingsOf(const QString& text) { return readingsOf(text, 0, text.size()); }

bool isHex(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

int hexValue(char c) { return c <= '9' ? c - '0' : (c | 0x20) - 'a' + 10; }

QString decoded(const QString& text) { return QString::fromUtf8(PercentDecoded(text)); }

// A user name or password written so that the standard reading takes it
// whole: the signs that end or split a login escaped, every other
// character (a valid escape too) as typed.
QString escapedForLogin(const QString& text, bool user) {
    QString out;
    for (const QChar c : text) {
        switch (c.unicode()) {
        case '/': out += QLatin1String("%2F"); break;
        case '?': out += QLatin1String("%3F"); break;
        case '#': out += QLatin1String("%23"); break;
        case '@': out += QLatin1String("%40"); break;
        case ' ': out += QLatin1String("%20"); break;
        case '\\': out += QLatin1String("%5C"); break;
        case ':':
            if (user) {
                out += QLatin1String("%3A");
                break;
            }
            out += c;
            break;
        default: out += c;
        }
    }
    return out;
}

// ------------------------------------------------------------------ secrets

struct Secrets {
    QMutex mutex;
    // Where an address quotes a login: "login@" taken out (the address
    // closes up), or "user:password@" of a login an address may have been
    // meant to hold shown as "user:***@". Longest first.
    QList<std::pair<QString, QString>> inAddresses;
    // Passwords and "user:password": masked where a library's text quotes
    // them (WithoutPasswordsOf).
    QStringList quoted;
    // Addresses the program gives the user to take, a login written in them
    // escaped: message boxes show them whole.
    QStringList toTake;
};

Secrets& secrets() {
    static Secrets s;
    return s;
}

// A password this short would match pieces of ordinary words everywhere; it
// is still taken out with its login wherever "login@" stands.
constexpr qsizetype kShortestSecretMaskedAlone = 3;

const QString& mask() {
    static const QString text = QStringLiteral("***");
    return text;
}

void addOnce(QStringList& list, const QString& secret) {
    if (secret.isEmpty() || list.contains(secret)) return;
    list << secret;
    std::sort(list.begin(), list.end(), [](const QString& a, const QString& b) { return a.size() > b.size(); });
}

void addOnce(QList<std::pair<QString, QString>>& list, const QString& found, const QString& shown) {
    if (found.isEmpty()) return;
    for (const auto& entry : list)
        if (entry.first == found) return;
    list.push_back({found, shown});
    std::sort(list.begin(), list.end(), [](const auto& a, const auto& b) { return a.first.size() > b.first.size(); });
}

// Registers "user:password@" (as written and decoded) and the password.
// `held`: the login the address gives, taken out with its "@"; otherwise
// one it may have been meant to hold, shown as "user:***@".
void registerLogin(Secrets& s, const QString& user, const QString& password, bool held) {
    for (const auto& [u, p] : {std::pair{user, password}, std::pair{decoded(user), decoded(password)}})
        addOnce(s.inAddresses, u + QLatin1Char(':') + p + QLatin1Char('@'),
                held ? QString() : u + QLatin1Char(':') + mask() + QLatin1Char('@'));
    const QString login = user + QLatin1Char(':') + password;
    for (const QString& secret : {login, decoded(login), password, decoded(password)})
        if (secret.size() >= kShortestSecretMaskedAlone) addOnce(s.quoted, secret);
}

// The text with the logins registered for addresses taken out where they
// stand; every other character as it was.
QString maskInAddresses(const QString& text) {
    Secrets& s = secrets();
    QMutexLocker lock(&s.mutex);
    if (s.inAddresses.isEmpty() || !text.contains(QLatin1Char('@'))) return text;
    QString out = text;
    for (const auto& [found, shown] : s.inAddresses) out.replace(found, shown);
    return out;
}

// Where a library quotes a value: after ": ", in quotes or brackets, after
// "=", or as the whole text; never a word of its own sentence.
bool opensQuote(const QString& text, qsizetype at) {
    if (at == 0) return true;
    const QChar c = text[at - 1];
    if (QStringView(u"\"'(<[=`").contains(c)) return true;
    return c == QLatin1Char(' ') && at >= 2 && text[at - 2] == QLatin1Char(':');
}

bool closesQuote(const QString& text, qsizetype end) {
    if (end == text.size()) return true;
    const QChar c = text[end];
    if (QStringView(u"\"')>],;` \r\n\t").contains(c)) return true;
    return c == QLatin1Char('.') && (end + 1 == text.size() || text[end + 1].isSpace());
}

QString maskQuoted(const QString& text) {
    QString out = maskInAddresses(text);
    Secrets& s = secrets();
    QMutexLocker lock(&s.mutex);
    for (const QString& secret : s.quoted) {
        // "user:password" is no word of any sentence: masked wherever it
        // stands; a password alone only where it stands quoted.
        const bool anywhere = secret.contains(QLatin1Char(':'));
        for (qsizetype at = out.indexOf(secret); at >= 0; at = out.indexOf(secret, at)) {
            const qsizetype end = at + secret.size();
            if (anywhere || (opensQuote(out, at) && closesQuote(out, end))) {
                out.replace(at, secret.size(), mask());
                at += mask().size();
            } else {
                ++at;
            }
        }
    }
    return out;
}

// The last net: the login of every "scheme://" word as the standard reading
// finds it, and the password of one whose port is no number, masked in
// place. (The password a "name:digits" address may have been meant to hold
// is masked where the address was registered: read here, an address whose
// login was just taken out can have that shape, and its server would be
// hidden.)
QString withoutSchemeLogins(const QString& text) {
    if (!text.contains(QLatin1Char('@'))) return text;
    QString out;
    qsizetype copied = 0;
    for (qsizetype mark = text.indexOf(QLatin1String("://")); mark >= 0;
         mark = text.indexOf(QLatin1String("://"), mark + 3)) {
        qsizetype start = mark;
        while (start > copied && isSchemeChar(text[start - 1])) --start;
        while (start < mark && !text[start].isLetter()) ++start;
        if (start == mark) continue;
        qsizetype wordEnd = mark + 3;
        while (wordEnd < text.size() && !text[wordEnd].isSpace() && text[wordEnd] != QLatin1Char('"') &&
               text[wordEnd] != QLatin1Char('\'') && text[wordEnd] != QLatin1Char('<') &&
               text[wordEnd] != QLatin1Char('>'))
            ++wordEnd;
        // The sign that ends a sentence or a clause after the address.
        while (wordEnd > mark + 3 && QStringView(u".,;:!)").contains(text[wordEnd - 1])) --wordEnd;
        const Readings r = readingsOf(text, start, wordEnd);
        const auto masked = [&](qsizetype colon, qsizetype at) {
            return colon >= 0 && QStringView(text).mid(colon + 1, at - colon - 1) == mask();
        };
        if (r.badPort && r.hidden().found() && !masked(r.hidden().colon, r.hidden().at)) {
            // A port that is no number: a password typed with an unescaped
            // sign, masked in place.
            out += QStringView(text).mid(copied, r.hidden().colon + 1 - copied);
            out += mask();
            copied = r.hidden().at;
            mark = r.hidden().at - 2;
        } else if (r.login.found() && !masked(r.login.colon, r.login.at)) {
            out += QStringView(text).mid(copied, r.login.from - copied);
            copied = r.login.at + 1;
            mark = r.login.at - 2;   // the next search begins after the "@"
        }
    }
    if (copied == 0) return text;
    out += QStringView(text).mid(copied);
    return out;
}

// The text masked, leaving whole the addresses given to the user to take.
QString maskedAround(const QString& text, const std::function<QString(const QString&)>& maskPart) {
    QStringList toTake;
    {
        Secrets& s = secrets();
        QMutexLocker lock(&s.mutex);
        toTake = s.toTake;
    }
    for (const QString& address : toTake) {
        const qsizetype at = text.indexOf(address);
        if (at < 0) continue;
        return maskedAround(text.left(at), maskPart) + address +
               maskedAround(text.mid(at + address.size()), maskPart);
    }
    return maskPart(text);
}

} // namespace

AddressLogin ReadAddressLogin(const QString& address) { return readingsOf(address).login; }

QByteArray PercentDecoded(const QString& text) {
    const QByteArray bytes = text.toUtf8();
    QByteArray out;
    out.reserve(bytes.size());
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        if (bytes[i] == '%' && i + 2 < bytes.size() && isHex(bytes[i + 1]) && isHex(bytes[i + 2])) {
            out += char(hexValue(bytes[i + 1]) * 16 + hexValue(bytes[i + 2]));
            i += 2;
        } else {
            out += bytes[i];
        }
    }
    return out;
}

QString AddressWithoutLogin(const QString& address) {
    const AddressLogin login = ReadAddressLogin(address);
    if (!login.found()) return address;
    return address.left(login.from) + address.mid(login.at + 1);
}

LoginParts LoginPartsOf(const QString& address) {
    const AddressLogin login = ReadAddressLogin(address);
    LoginParts parts;
    if (!login.found()) return parts;
    parts.found = true;
    parts.hasPassword = login.hasPassword();
    const qsizetype userEnd = login.hasPassword() ? login.colon : login.at;
    parts.userBytes = PercentDecoded(address.mid(login.from, userEnd - login.from));
    parts.user = QString::fromUtf8(parts.userBytes);
    if (login.hasPassword()) {
        parts.passwordBytes = PercentDecoded(address.mid(login.colon + 1, login.at - login.colon - 1));
        parts.password = QString::fromUtf8(parts.passwordBytes);
    }
    return parts;
}

AddressServer ServerOf(const QString& address) {
    AddressServer server;
    const Readings r = readingsOf(address);
    if (!r.part.present) return server;
    server.host = address.mid(r.part.hostBegin, r.part.hostEnd - r.part.hostBegin);
    if (r.part.portBegin >= 0) server.port = address.mid(r.part.portBegin, r.part.end - r.part.portBegin);
    server.portIsNumber = portIsNumber(server.port);
    return server;
}

namespace {

// Whether the network library's own parser reads `address` as naming
// `host` and `port` ("" for the scheme's own) with `password`, decoded once:
// an address the program offers must lead where its message says.
bool libraryReadsAs(const QString& address, const QString& host, const QString& port, const QByteArray& password) {
    // The host and port as the library writes them: "[::0]" is "[::]",
    // port "080" is 80; the text as given where the library takes no such host.
    const auto hostWritten = [](const QString& given) {
        QByteArray written = given.toUtf8();
        if (CURLU* alone = curl_url()) {
            char* text = nullptr;
            if (curl_url_set(alone, CURLUPART_URL, ("http://" + written + "/").constData(), 0) == CURLUE_OK &&
                curl_url_get(alone, CURLUPART_HOST, &text, 0) == CURLUE_OK && text)
                written = QByteArray(text);
            curl_free(text);
            curl_url_cleanup(alone);
        }
        return written;
    };
    const QByteArray portWritten = port.isEmpty() ? QByteArray() : QByteArray::number(port.toInt());
    CURLU* url = curl_url();
    if (!url) return false;
    const QByteArray bytes = address.toUtf8();
    bool same = false;
    if (curl_url_set(url, CURLUPART_URL, bytes.constData(), CURLU_GUESS_SCHEME) == CURLUE_OK) {
        const auto part = [&](CURLUPart which) {
            char* text = nullptr;
            QByteArray out;
            if (curl_url_get(url, which, &text, 0) == CURLUE_OK && text) out = QByteArray(text);
            curl_free(text);
            return out;
        };
        same = part(CURLUPART_HOST) == hostWritten(host) && part(CURLUPART_PORT) == portWritten &&
               PercentDecoded(QString::fromUtf8(part(CURLUPART_PASSWORD))) == password;
    }
    curl_url_cleanup(url);
    return same;
}

// Whether `piece` is a piece of `password` a person could recognise.
bool pieceOf(const QString& piece, const QString& password) {
    return !piece.isEmpty() && !password.isEmpty() && password.contains(piece, Qt::CaseInsensitive);
}

} // namespace

AddressDoubt DoubtAbout(const QString& address) {
    AddressDoubt doubt;
    const QString trimmed = address.trimmed();
    const Readings r = readingsOf(trimmed);
    if (!r.doubtful) return doubt;
    doubt.doubtful = true;
    doubt.server = ServerOf(trimmed);
    doubt.atAfterServer = trimmed.indexOf(QLatin1Char('@'), r.part.end) >= 0;
    if (r.meant.found()) {
        const QString user = trimmed.mid(r.meant.from, r.meant.colon - r.meant.from);
        const QString password = trimmed.mid(r.meant.colon + 1, r.meant.at - r.meant.colon - 1);
        doubt.serverInPassword = pieceOf(doubt.server.host, password);
        doubt.portInPassword = pieceOf(doubt.server.port, password);
        const AddressServer meant = ServerOf(trimmed.mid(r.meant.at + 1));
        const QString escaped = trimmed.left(r.meant.from) + escapedForLogin(user, true) + QLatin1Char(':') +
                                escapedForLogin(password, false) + trimmed.mid(r.meant.at);
        // Offered only where the library reads it as meant: the server the
        // message names, the whole password.
        if (!readingsOf(escaped).doubtful && libraryReadsAs(escaped, meant.host, meant.port, PercentDecoded(password))) {
            doubt.meantHost = meant.host;
            doubt.escaped = escaped;
        }
    }
    return doubt;
}

QString LoginEscaped(const QString& given) {
    const QString address = given.trimmed();
    const Readings r = readingsOf(address);
    if (!r.login.found()) return {};
    const qsizetype userEnd = r.login.hasPassword() ? r.login.colon : r.login.at;
    const QString user = address.mid(r.login.from, userEnd - r.login.from);
    const QString password = r.login.hasPassword() ? address.mid(r.login.colon + 1, r.login.at - r.login.colon - 1) : QString();
    QString escaped = address.left(r.login.from) + escapedForLogin(user, true);
    if (r.login.hasPassword()) escaped += QLatin1Char(':') + escapedForLogin(password, false);
    escaped += address.mid(r.login.at);
    const AddressServer server = ServerOf(address);
    if (escaped == address || !libraryReadsAs(escaped, server.host, server.port, PercentDecoded(password))) return {};
    return escaped;
}

QString AddressDoubt::explanation() const {
    if (!doubtful) return {};
    // A piece of the password is never named as a server or a port.
    QString text;
    if (serverInPassword) {
        text = QStringLiteral("the address names as its server a piece of what was typed as its password");
    } else {
        text = QStringLiteral("the address names the server \"%1\"").arg(server.host);
        if (!server.portIsNumber && !atAfterServer && !portInPassword)
            text += QStringLiteral(" with the port \"%1\", which is no number").arg(server.port);
        else if (!server.portIsNumber)
            text += QStringLiteral(" with a port that is no number");
        else if (portInPassword)
            text += QStringLiteral(" and takes the digits after its \":\" for the port");
        else if (!server.port.isEmpty())
            text += QStringLiteral(", port %1").arg(server.port);
    }
    if (escaped.isEmpty())
        return text + QStringLiteral(": a \"/\", \"?\", \"#\" or \"@\" of a user name or password is written "
                                     "%2F, %3F, %23 or %40");
    return text + QStringLiteral(", not \"%1\": the server's name ends at the first \"/\", \"?\" or \"#\". If the "
                                 "text before the \"@\" is a user name and password, write the address as %2 ; "
                                 "if the \"@\" belongs to the path, write it as %40")
                      .arg(meantHost, escaped);
}

bool HoldsLoginPassword(const QString& value) {
    if (!value.contains(QLatin1Char('@'))) return false;
    const Readings r = readingsOf(value);
    return r.login.hasPassword() || r.meant.found();
}

void RegisterLoginsOf(const QString& given) {
    // A user name alone is no secret ("anonymous"), and a short one would
    // eat pieces of other words ("t@" of "part@2"): messages built from the
    // address leave it out all the same (AddressWithoutLogin).
    if (!given.contains(QLatin1Char('@'))) return;
    const QString address = given.trimmed();
    const Readings r = readingsOf(address);
    Secrets& s = secrets();
    QMutexLocker lock(&s.mutex);
    if (r.login.hasPassword())
        registerLogin(s, address.mid(r.login.from, r.login.colon - r.login.from),
                      address.mid(r.login.colon + 1, r.login.at - r.login.colon - 1), true);
    if (const MeantLogin& hidden = r.hidden(); hidden.found())
        registerLogin(s, address.mid(hidden.from, hidden.colon - hidden.from),
                      address.mid(hidden.colon + 1, hidden.at - hidden.colon - 1), false);
}

QString AddressNamed(const QString& given) {
    const QString address = given.trimmed();
    const Readings r = readingsOf(address);
    if (const MeantLogin& hidden = r.hidden(); hidden.found())
        return address.left(hidden.colon + 1) + mask() + address.mid(hidden.at);
    return AddressWithoutLogin(given);
}

void RegisterLogin(const QString& userWritten, const QString& passwordWritten) {
    if (passwordWritten.isEmpty()) return;
    Secrets& s = secrets();
    QMutexLocker lock(&s.mutex);
    registerLogin(s, userWritten, passwordWritten, true);
}

void RegisterAddressToTake(const QString& address) {
    const Readings r = readingsOf(address);
    Secrets& s = secrets();
    QMutexLocker lock(&s.mutex);
    if (r.login.hasPassword())
        registerLogin(s, address.mid(r.login.from, r.login.colon - r.login.from),
                      address.mid(r.login.colon + 1, r.login.at - r.login.colon - 1), false);
    addOnce(s.toTake, address);
}

QString WithoutLogins(const QString& text) { return withoutSchemeLogins(maskInAddresses(text)); }

QString WithoutLoginsKeepingAddressesToTake(const QString& text) {
    return maskedAround(text, [](const QString& part) { return WithoutLogins(part); });
}

QString WithoutPasswordsOf(const QString& text, const QStringList& addresses) {
    for (const QString& address : addresses) RegisterLoginsOf(address);
    return withoutSchemeLogins(maskQuoted(text));
}

void ForgetSecrets() {
    Secrets& s = secrets();
    QMutexLocker lock(&s.mutex);
    s.inAddresses.clear();
    s.quoted.clear();
    s.toTake.clear();
}

namespace {
QtMessageHandler& handlerBefore() {
    static QtMessageHandler handler = nullptr;
    return handler;
}

void logWithoutLogins(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    const QString safe = WithoutLogins(message);
    if (QtMessageHandler before = handlerBefore()) before(type, context, safe);
}
} // namespace

void HideLoginsInTheLog() {
    // Installed once: a second call would make the handler its own "before".
    static const bool installed = [] {
        handlerBefore() = qInstallMessageHandler(logWithoutLogins);
        return true;
    }();
    (void)installed;
}

} // namespace platform
