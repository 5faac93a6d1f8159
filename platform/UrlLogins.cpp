#include "platform/UrlLogins.h"

#include <QMutex>
#include <QMutexLocker>
#include <QUrl>
#include <QtGlobal>

#include <algorithm>
#include <vector>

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
    int rank = -1;        // how much it looks like a server's name
    qsizetype end = -1;   // where its end stands: "/", "?", "#" or the end of the address
};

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
    return topLevel ? 3 : 1;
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

// The login of the address that stands in text[begin, end).
AddressLogin readLogin(const QString& text, qsizetype begin, qsizetype end) {
    while (begin < end && text[begin].isSpace()) ++begin;
    while (end > begin && text[end - 1].isSpace()) --end;
    AddressLogin none;
    if (!QStringView(text).mid(begin, end - begin).contains(QLatin1Char('@'))) return none;

    qsizetype scheme = begin;
    while (scheme < end && isSchemeChar(text[scheme])) ++scheme;
    const bool withScheme = scheme > begin && text[begin].isLetter() &&
                            QStringView(text).mid(scheme, end - scheme).startsWith(QLatin1String("://"));
    qsizetype from = withScheme ? scheme + 3 : begin;

    // The user name runs to the first ":"; where it meets the end of the
    // host part first, a user name alone may stand before the host.
    qsizetype colon = -1;
    qsizetype stop = from;
    while (stop < end && text[stop] != QLatin1Char(':') && !endsHostPart(text[stop])) ++stop;
    if (stop < end && text[stop] == QLatin1Char(':')) colon = stop;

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
        if (rest.isEmpty() || rest.front().isSpace() || rest.front() == QLatin1Char('\\') ||
            rest.startsWith(QLatin1String("//")))
            return none;
        // "C:/data@x/..." is a Windows folder.
        if (user.size() == 1 && user.front().isLetter() && rest.front() == QLatin1Char('/')) return none;
    }

    const auto userIsPlain = [&](qsizetype to) {
        for (qsizetype i = from; i < to; ++i)
            if (!isUserChar(text[i])) return false;
        return true;
    };

    // The reading without a password: a host (after a user name alone, when
    // an "@" stands before the ":"), a port of digits, then the end of the
    // host part ("http://127.0.0.1:18950/tiles@2x/").
    const auto hostFirst = [&](qsizetype to, qsizetype& userAt) {
        userAt = -1;
        for (qsizetype i = to - 1; i >= from; --i)
            if (text[i] == QLatin1Char('@')) {
                userAt = i;
                break;
            }
        if (userAt >= 0 && !userIsPlain(userAt)) return Host{};
        return hostAt(text, userAt >= 0 ? userAt + 1 : from, end);
    };

    if (colon >= 0 && userIsPlain(colon)) {
        Host chosen;
        const qsizetype at = passwordEnd(text, colon, end, chosen);
        if (at >= 0) {
            qsizetype userAt = -1;
            const Host first = hostFirst(colon, userAt);
            // Against the host-first reading, a host at the very end of the
            // address counts where that reading would put the "@" in a
            // fragment or in a query without "key=" ("bob:12#x@host",
            // "bob:12?x@host"), never in a path or a query's value
            // ("host:8080/files/a@b.zip", "host:4242?sig=a@b").
            const QChar firstStop = first.valid && first.end < end ? text[first.end] : QChar();
            const bool queryValue = firstStop == QLatin1Char('?') &&
                                    QStringView(text).mid(first.end, at - first.end).contains(QLatin1Char('='));
            const bool endCounts = chosen.end == end && (firstStop == QLatin1Char('#') ||
                                                         (firstStop == QLatin1Char('?') && !queryValue));
            const bool passwordWins = !first.valid || ((chosen.sure || endCounts) && chosen.rank >= 1 &&
                                                       (chosen.rank > first.rank || first.rank <= 1));
            if (passwordWins) return AddressLogin{from, at, colon};
            if (userAt >= 0) return AddressLogin{from, userAt, -1};
            return none;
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
        return AddressLogin{from, at, -1};
    }
    return none;
}

// ------------------------------------------------------------------ secrets

struct Secrets {
    QMutex mutex;
    QStringList removed;   // "login@": taken out, the address closes up
    QStringList masked;    // passwords and "user:password": "***"
};

Secrets& secrets() {
    static Secrets s;
    return s;
}

// A password this short would match pieces of ordinary words everywhere; it
// is still taken out with its login wherever "login@" stands.
constexpr qsizetype kShortestSecretMaskedAlone = 3;

void addOnce(QStringList& list, const QString& secret) {
    if (secret.isEmpty() || list.contains(secret)) return;
    list << secret;
    std::sort(list.begin(), list.end(), [](const QString& a, const QString& b) { return a.size() > b.size(); });
}

QString decoded(const QString& text) { return QUrl::fromPercentEncoding(text.toUtf8()); }

QString maskRegistered(const QString& text) {
    Secrets& s = secrets();
    QMutexLocker lock(&s.mutex);
    if (s.removed.isEmpty() && s.masked.isEmpty()) return text;
    QString out = text;
    for (const QString& secret : s.removed) out.replace(secret, QString());
    for (const QString& secret : s.masked) out.replace(secret, QStringLiteral("***"));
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
        const AddressLogin login = readLogin(text, start, wordEnd);
        if (!login.found()) continue;
        out += QStringView(text).mid(copied, login.from - copied);
        copied = login.at + 1;
        mark = login.at - 2;   // the next search begins after the "@"
    }
    if (copied == 0) return text;
    out += QStringView(text).mid(copied);
    return out;
}

} // namespace

AddressLogin ReadAddressLogin(const QString& address) { return readLogin(address, 0, address.size()); }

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
    parts.user = decoded(address.mid(login.from, userEnd - login.from));
    if (login.hasPassword()) parts.password = decoded(address.mid(login.colon + 1, login.at - login.colon - 1));
    return parts;
}

bool HoldsLoginPassword(const QString& value) { return ReadAddressLogin(value).hasPassword(); }

void RegisterLoginsOf(const QString& address) {
    // A user name alone is no secret ("anonymous"), and a short one would
    // eat pieces of other words ("t@" of "part@2"): messages built from the
    // address leave it out all the same (AddressWithoutLogin).
    const AddressLogin login = ReadAddressLogin(address);
    if (!login.hasPassword()) return;
    const QString text = address.mid(login.from, login.at - login.from);
    Secrets& s = secrets();
    QMutexLocker lock(&s.mutex);
    addOnce(s.removed, text + QLatin1Char('@'));
    const QString password = address.mid(login.colon + 1, login.at - login.colon - 1);
    for (const QString& secret : {text, decoded(text), password, decoded(password)})
        if (secret.size() >= kShortestSecretMaskedAlone) addOnce(s.masked, secret);
}

QString WithoutSecrets(const QString& text) { return maskRegistered(text); }

QString WithoutLogins(const QString& text) { return withoutSchemeLogins(maskRegistered(text)); }

QString WithoutPasswordsOf(const QString& text, const QStringList& addresses) {
    for (const QString& address : addresses) RegisterLoginsOf(address);
    return maskRegistered(text);
}

void ForgetSecrets() {
    Secrets& s = secrets();
    QMutexLocker lock(&s.mutex);
    s.removed.clear();
    s.masked.clear();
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
