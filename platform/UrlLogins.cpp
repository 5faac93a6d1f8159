#include "platform/UrlLogins.h"

#include <QMutex>
#include <QMutexLocker>
#include <QList>
#include <QtGlobal>

#include <algorithm>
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

// What ends the host part of an address: its path, query or fragment.
bool endsHostPart(QChar c) { return c == QLatin1Char('/') || c == QLatin1Char('?') || c == QLatin1Char('#'); }

// What a user name never holds: it would end the host part, or stand in a
// bracketed IPv6 address, or be a blank of a sentence.
bool isUserChar(QChar c) {
    return !endsHostPart(c) && !c.isSpace() && c != QLatin1Char('[') && c != QLatin1Char(']') &&
           c != QLatin1Char('\\');
}

// What ends the word before a login written without a scheme
// ("user=bob:pw@host", "(bob:pw@host)").
bool separatesWords(QChar c) {
    return c.isSpace() || c == QLatin1Char('=') || c == QLatin1Char(',') || c == QLatin1Char(';') ||
           c == QLatin1Char('"') || c == QLatin1Char('\'') || c == QLatin1Char('(') || c == QLatin1Char('<') ||
           c == QLatin1Char('>');
}

// Schemes written "scheme:user@host", without "//": what follows is an
// address to write to, not a login.
bool isMailScheme(QStringView word) {
    for (const char* scheme : {"mailto", "sip", "sips", "xmpp", "news"})
        if (word.compare(QLatin1String(scheme), Qt::CaseInsensitive) == 0) return true;
    return false;
}

// A host, an optional port and what ends them, read from `from`.
struct Host {
    bool valid = false;   // a host (or none at all), a port and an end stand there
    bool sure = false;    // ended by "/" or given a port
    bool singleWord = false;
    bool port = false;    // a ":" and digits follow the name
    int rank = -1;        // how much it looks like a server's name: 3 a sure host
    qsizetype end = -1;   // where its end stands: "/", "?", "#" or the end of the address
};

// The endings of the files a map server holds: "a@b.zip" or
// "N45W074@v2.hgt.zip" at the end of a path names a file, not a server.
bool isFileEnding(QStringView label) {
    for (const char* ending : {"zip", "gz", "tgz", "bz2", "7z", "rar", "tar", "hgt", "tif", "tiff", "png", "jpg",
                               "jpeg", "gif", "bmp", "webp", "dem", "dt0", "dt1", "dt2", "bil", "hdr", "asc", "img",
                               "txt", "dat", "csv", "xml", "json", "kml", "kmz", "gpx", "ini", "net", "bin", "pdf",
                               "htm", "html"})
        if (label.compare(QLatin1String(ending), Qt::CaseInsensitive) == 0) return true;
    return false;
}

int nameRank(QStringView name, bool& singleWord) {
    singleWord = false;
    if (name.isEmpty()) return -1;
    if (name.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0) return 3;
    const auto labels = name.split(QLatin1Char('.'));
    const auto allDigits = [](QStringView l) { return !l.isEmpty() && std::all_of(l.begin(), l.end(), isDigit); };
    if (labels.size() == 1) {
        singleWord = true;
        // "2x" or "2024" after an "@" is a piece of a path or a password
        // far more often than a server of that name.
        return isDigit(name.front()) ? 0 : 1;
    }
    if (std::any_of(labels.begin(), labels.end(), [](QStringView l) { return l.isEmpty(); })) return 0;
    if (labels.size() == 4 && std::all_of(labels.begin(), labels.end(), allDigits)) return 3;
    const QStringView last = labels.back();
    const bool topLevel = last.size() >= 2 && std::any_of(last.begin(), last.end(), [](QChar c) { return c.isLetter(); });
    return topLevel && !isFileEnding(last) ? 3 : 1;
}

Host hostAt(const QString& text, qsizetype from, qsizetype end) {
    Host host;
    qsizetype i = from;
    if (i < end && text[i] == QLatin1Char('[')) {
        const qsizetype close = text.indexOf(QLatin1Char(']'), i);
        if (close < 0 || close >= end) return host;
        for (qsizetype k = i + 1; k < close; ++k)
            if (!isHostChar(text[k]) && text[k] != QLatin1Char(':')) return host;
        i = close + 1;
        host.rank = 3;
    } else {
        while (i < end && isHostChar(text[i])) ++i;
        host.rank = nameRank(QStringView(text).mid(from, i - from), host.singleWord);
    }
    bool port = false;
    if (i < end && text[i] == QLatin1Char(':')) {
        qsizetype digits = i + 1;
        while (digits < end && isDigit(text[digits])) ++digits;
        port = digits > i + 1;
        i = digits;
    }
    if (i < end && !endsHostPart(text[i])) return host;
    host.valid = true;
    host.port = port;
    host.end = i;
    // No name at all ("@/x", "@:8080") is a host only where nothing
    // better follows.
    host.sure = host.rank >= 0 && (port || (i < end && text[i] == QLatin1Char('/')));
    return host;
}

// The "@" that ends a password that begins after `colon`: see the header.
// `chosen` is told how sure the host after it is; -1 when there is no "@".
qsizetype passwordEnd(const QString& text, qsizetype colon, qsizetype end, Host& chosen) {
    qsizetype best = -1, last = -1;
    for (qsizetype at = text.indexOf(QLatin1Char('@'), colon + 1); at >= 0 && at < end;
         at = text.indexOf(QLatin1Char('@'), at + 1)) {
        last = at;
        const Host host = hostAt(text, at + 1, end);
        if (!host.valid) continue;
        // An "@" in the value of a query after the host taken so far
        // ("@host?to=x@y.org#f") is that value's, unless a path or a port
        // after it makes it surer.
        const bool inQueryValue = best >= 0 && chosen.rank >= 1 && chosen.end >= 0 && chosen.end < at &&
                                  text[chosen.end] == QLatin1Char('?') &&
                                  QStringView(text).mid(chosen.end, at - chosen.end).contains(QLatin1Char('='));
        if (inQueryValue && !host.sure) continue;
        const bool better =
            best < 0 || host.sure > chosen.sure || (host.sure == chosen.sure && host.rank >= chosen.rank);
        if (better) {
            best = at;
            chosen = host;
        }
    }
    if (best < 0 && last >= 0) {
        // No host anywhere after an "@" ("http://bob:pw@host+x/y", a login
        // left unfinished): the login runs to the last "@" all the same.
        chosen = Host{};
        return last;
    }
    return best;
}

// The schemes this program and the libraries it hands addresses to know.
// Before "://" any other word may be a user name whose password begins with
// "//" ("bob://secret@proxy.lan:3128", a proxy written without a scheme).
bool isKnownScheme(QStringView word) {
    for (const char* scheme : {"http", "https", "ftp", "ftps", "sftp", "scp", "file", "socks4", "socks4a", "socks5",
                               "socks5h", "ws", "wss", "smb", "dav", "davs", "webdav"})
        if (word.compare(QLatin1String(scheme), Qt::CaseInsensitive) == 0) return true;
    return false;
}

// How an address reads: the login the program takes from it, and a login
// it might have been meant to hold instead (the host and port after "//"
// won, but a sure host stands after an "@" further on).
struct Readings {
    AddressLogin login;
    AddressLogin other;
};

Readings readLogins(const QString& text, qsizetype begin, qsizetype end, bool schemeAllowed = true);

// The readings of the address that stands in text[begin, end).
Readings readLogins(const QString& text, qsizetype begin, qsizetype end, bool schemeAllowed) {
    while (begin < end && text[begin].isSpace()) ++begin;
    while (end > begin && text[end - 1].isSpace()) --end;
    Readings none;
    if (!QStringView(text).mid(begin, end - begin).contains(QLatin1Char('@'))) return none;

    qsizetype scheme = begin;
    while (scheme < end && isSchemeChar(text[scheme])) ++scheme;
    const bool withScheme = schemeAllowed && scheme > begin && text[begin].isLetter() &&
                            QStringView(text).mid(scheme, end - scheme).startsWith(QLatin1String("://"));
    if (withScheme && !isKnownScheme(QStringView(text).mid(begin, scheme - begin))) {
        // "bob://secret@proxy.lan:3128": a user name and a password that
        // begins with "//", where a server of that name follows.
        const Readings loginFirst = readLogins(text, begin, end, false);
        if (loginFirst.login.hasPassword()) {
            const qsizetype at = loginFirst.login.at;
            const Host host = hostAt(text, at + 1, end);
            if (host.rank >= 3 || host.port) return loginFirst;
        }
    }
    qsizetype from = withScheme ? scheme + 3 : begin;

    // The user name runs to the first ":", and may hold "@" and dots as a
    // mail address does: it never stands as a host of its own.
    qsizetype colon = -1;
    qsizetype stop = from;
    while (stop < end && text[stop] != QLatin1Char(':') && !endsHostPart(text[stop])) ++stop;
    if (stop < end && text[stop] == QLatin1Char(':')) colon = stop;

    // "C:/data@x/..." and "C:\Users\ana@example.org" are Windows folders;
    // "k:/pw@proxy.lan:3128", with a port after the host, a proxy's login.
    bool driveLike = false;
    if (!withScheme) {
        // A login written without a scheme has a password; a word before it
        // is no part of it.
        if (colon < 0) return none;
        for (qsizetype i = colon - 1; i >= from; --i)
            if (separatesWords(text[i])) {
                from = i + 1;
                break;
            }
        const QStringView user = QStringView(text).mid(from, colon - from);
        if (user.isEmpty() || isMailScheme(user)) return none;
        const QStringView rest = QStringView(text).mid(colon + 1, end - colon - 1);
        if (rest.isEmpty() || rest.front().isSpace()) return none;
        driveLike = user.size() == 1 && user.front().isLetter() &&
                    (rest.front() == QLatin1Char('/') || rest.front() == QLatin1Char('\\'));
    }

    const auto userIsPlain = [&](qsizetype to) {
        for (qsizetype i = from; i < to; ++i)
            if (!isUserChar(text[i])) return false;
        return true;
    };

    if (colon >= 0 && userIsPlain(colon)) {
        Host chosen;
        const qsizetype at = passwordEnd(text, colon, end, chosen);
        if (driveLike && !chosen.port) return none;
        if (at >= 0) {
            const AddressLogin withPassword{from, at, colon};
            // The host and a port right after "//" (or after a user name
            // alone, "anna@host:8080/"), then a path: the address names that
            // server, whatever "@" its path holds ("http://nas:8080/@scope/",
            // "http://bob:12/05/1990@maps.example.org" too).
            qsizetype userAt = -1;
            for (qsizetype i = colon - 1; i >= from; --i)
                if (text[i] == QLatin1Char('@')) {
                    userAt = i;
                    break;
                }
            const Host first = hostAt(text, userAt >= 0 ? userAt + 1 : from, end);
            if (!first.valid || !first.port) return Readings{withPassword, {}};
            const QChar firstStop = first.end < end ? text[first.end] : QChar();
            const bool queryValue = firstStop == QLatin1Char('?') &&
                                    QStringView(text).mid(first.end, at - first.end).contains(QLatin1Char('='));
            const bool pathFollows = firstStop == QLatin1Char('/') || queryValue;
            if (!pathFollows) {
                // A fragment or a bare query right after the port holding
                // "@host" ("http://bob:12#x@host"): a password that begins
                // with digits, where a host follows.
                if (chosen.rank >= 1) return Readings{withPassword, {}};
                if (userAt >= 0 && userIsPlain(userAt)) return Readings{AddressLogin{from, userAt, -1}, {}};
                return none;
            }
            Readings readings;
            if (userAt >= 0 && userIsPlain(userAt)) readings.login = AddressLogin{from, userAt, -1};
            // The other reading stays possible where a sure host ends the
            // address or is given a port, and the "@" stands in the path, not
            // in a query or a fragment ("?to=ana@example.org"): the settings
            // that hold it are kept private all the same.
            const QStringView beforeAt = QStringView(text).mid(first.end, at - first.end);
            const bool inQueryOrFragment = beforeAt.contains(QLatin1Char('?')) || beforeAt.contains(QLatin1Char('#'));
            if (chosen.rank >= 3 && (chosen.end == end || chosen.port) && !inQueryOrFragment)
                readings.other = withPassword;
            return readings;
        }
    }
    if (!withScheme) return none;
    // A user name alone: the last "@" before the end of the host part, a
    // host after it.
    qsizetype hostPartEnd = from;
    while (hostPartEnd < end && !endsHostPart(text[hostPartEnd])) ++hostPartEnd;
    for (qsizetype at = hostPartEnd - 1; at >= from; --at) {
        if (text[at] != QLatin1Char('@')) continue;
        if (!userIsPlain(at) || !hostAt(text, at + 1, end).valid) return none;
        return Readings{AddressLogin{from, at, -1}, {}};
    }
    return none;
}

AddressLogin readLogin(const QString& text, qsizetype begin, qsizetype end) {
    return readLogins(text, begin, end).login;
}

// ------------------------------------------------------------------ secrets

struct Secrets {
    QMutex mutex;
    // Where an address quotes a login: "login@" taken out (the address
    // closes up), or "user:password@" of a login the address may hold
    // shown as "user:***@". Longest first.
    QList<std::pair<QString, QString>> inAddresses;
    // Passwords and "user:password": masked where a library's text quotes
    // them (WithoutPasswordsOf).
    QStringList quoted;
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

bool isHex(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

int hexValue(char c) { return c <= '9' ? c - '0' : (c | 0x20) - 'a' + 10; }

QString decoded(const QString& text) { return QString::fromUtf8(PercentDecoded(text)); }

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

// The last net: the login of every "scheme://" word, as the reader finds it.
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
        const Readings readings = readLogins(text, start, wordEnd);
        const auto alreadyMasked = [&](const AddressLogin& login) {
            return login.hasPassword() && QStringView(text).mid(login.colon + 1, login.at - login.colon - 1) == mask();
        };
        if (alreadyMasked(readings.login) || alreadyMasked(readings.other)) {
            mark = (readings.login.hasPassword() ? readings.login.at : readings.other.at) - 2;
            continue;
        }
        if (readings.login.found()) {
            const AddressLogin& login = readings.login;
            out += QStringView(text).mid(copied, login.from - copied);
            copied = login.at + 1;
            mark = login.at - 2;   // the next search begins after the "@"
        } else if (readings.other.hasPassword()) {
            // A password it may hold: masked in place, the address kept.
            const AddressLogin& other = readings.other;
            out += QStringView(text).mid(copied, other.colon + 1 - copied);
            out += mask();
            copied = other.at;
            mark = other.at - 2;
        }
    }
    if (copied == 0) return text;
    out += QStringView(text).mid(copied);
    return out;
}

} // namespace

AddressLogin ReadAddressLogin(const QString& address) { return readLogin(address, 0, address.size()); }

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

bool HoldsLoginPassword(const QString& value) {
    if (!value.contains(QLatin1Char('@'))) return false;
    const Readings readings = readLogins(value, 0, value.size());
    return readings.login.hasPassword() || readings.other.hasPassword();
}

void RegisterLoginsOf(const QString& address) {
    // A user name alone is no secret ("anonymous"), and a short one would
    // eat pieces of other words ("t@" of "part@2"): messages built from the
    // address leave it out all the same (AddressWithoutLogin).
    if (!address.contains(QLatin1Char('@'))) return;
    const Readings readings = readLogins(address, 0, address.size());
    const bool held = readings.login.hasPassword();
    const AddressLogin login = held ? readings.login : readings.other;
    if (!login.hasPassword()) return;
    const QString text = address.mid(login.from, login.at - login.from);
    const QString user = address.mid(login.from, login.colon - login.from);
    const QString password = address.mid(login.colon + 1, login.at - login.colon - 1);
    Secrets& s = secrets();
    QMutexLocker lock(&s.mutex);
    // The login the address holds goes with its "@"; one it may hold keeps
    // its user name, which names the server the address is sent to.
    for (const auto& [u, p] : {std::pair{user, password}, std::pair{decoded(user), decoded(password)}})
        addOnce(s.inAddresses, u + QLatin1Char(':') + p + QLatin1Char('@'),
                held ? QString() : u + QLatin1Char(':') + mask() + QLatin1Char('@'));
    for (const QString& secret : {text, decoded(text), password, decoded(password)})
        if (secret.size() >= kShortestSecretMaskedAlone) addOnce(s.quoted, secret);
}

QString WithoutLogins(const QString& text) { return withoutSchemeLogins(maskInAddresses(text)); }

QString WithoutPasswordsOf(const QString& text, const QStringList& addresses) {
    for (const QString& address : addresses) RegisterLoginsOf(address);
    return withoutSchemeLogins(maskQuoted(text));
}

void ForgetSecrets() {
    Secrets& s = secrets();
    QMutexLocker lock(&s.mutex);
    s.inAddresses.clear();
    s.quoted.clear();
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
