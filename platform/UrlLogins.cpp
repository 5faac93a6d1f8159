#include "platform/UrlLogins.h"

#include <QUrl>
#include <QtGlobal>

#include <algorithm>
#include <vector>

namespace platform {

namespace {

// Characters that end an address inside a sentence: blanks, quotes and
// brackets around it.
bool endsAddress(QChar c) {
    return c.isSpace() || c == QLatin1Char('"') || c == QLatin1Char('\'') || c == QLatin1Char('<') ||
           c == QLatin1Char('>');
}

bool isSchemeChar(QChar c) {
    return (c >= QLatin1Char('a') && c <= QLatin1Char('z')) || (c >= QLatin1Char('A') && c <= QLatin1Char('Z')) ||
           (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || c == QLatin1Char('+') || c == QLatin1Char('-') ||
           c == QLatin1Char('.');
}

bool isDigit(QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); }

// A character of a host name as people write them, accented ones included.
bool isHostChar(QChar c) {
    return c.isLetterOrNumber() || c == QLatin1Char('-') || c == QLatin1Char('.') || c == QLatin1Char('_') ||
           c == QLatin1Char('~') || c == QLatin1Char('%');
}

// A user name as it stands before the ":" of a login: anything but the
// signs that end a login or an address part.
bool isUserChar(QChar c) {
    return !endsAddress(c) && c != QLatin1Char('/') && c != QLatin1Char('?') && c != QLatin1Char('#') &&
           c != QLatin1Char(':') && c != QLatin1Char('@') && c != QLatin1Char('\\') && c != QLatin1Char('(') &&
           c != QLatin1Char('[');
}

// Where a word of a sentence may begin: the start, or after a blank, a
// quote, a bracket or a list sign.
bool startsWord(const QString& text, qsizetype i) {
    if (i == 0) return true;
    const QChar before = text[i - 1];
    return endsAddress(before) || before == QLatin1Char('(') || before == QLatin1Char('[') ||
           before == QLatin1Char(',') || before == QLatin1Char(';') || before == QLatin1Char('=');
}

// Where a host and its port, starting at `from`, end: a name, an IPv4
// address or a bracketed IPv6 one, then ":" and digits when a port is
// given. `named` tells whether a host stands there at all.
qsizetype hostEnd(const QString& text, qsizetype from, qsizetype limit, bool& named) {
    qsizetype i = from;
    if (i < limit && text[i] == QLatin1Char('[')) {
        ++i;
        while (i < limit && (isHostChar(text[i]) || text[i] == QLatin1Char(':'))) ++i;
        if (i >= limit || text[i] != QLatin1Char(']')) {
            named = false;
            return from;
        }
        ++i;
    } else {
        while (i < limit && isHostChar(text[i])) ++i;
    }
    named = i > from;
    // A ":" begins a port only when digits, or the end of the host part,
    // follow; otherwise it is the ":" of a login ("bob:"pw"@host").
    if (i < limit && text[i] == QLatin1Char(':')) {
        qsizetype port = i + 1;
        while (port < limit && isDigit(text[port])) ++port;
        const bool empty = port == i + 1;
        if (!empty || port >= limit || text[port] == QLatin1Char('/') || text[port] == QLatin1Char('?') ||
            text[port] == QLatin1Char('#'))
            i = port;
    }
    return i;
}

// Whether an address's host part may end at `i`: with the text, its line
// or its quote, before a path, query or fragment, before a blank, or
// before the sign that ends a sentence or a clause.
bool hostPartEndsAt(const QString& text, qsizetype i, qsizetype limit) {
    if (i >= limit) return true;
    const QChar c = text[i];
    if (c == QLatin1Char('/') || c == QLatin1Char('?') || c == QLatin1Char('#') || endsAddress(c)) return true;
    const bool lastOfClause = i + 1 >= limit || text[i + 1].isSpace();
    return lastOfClause && (c == QLatin1Char(',') || c == QLatin1Char(';') || c == QLatin1Char('.') ||
                            c == QLatin1Char(':') || c == QLatin1Char(')') || c == QLatin1Char(']') ||
                            c == QLatin1Char('!'));
}

// One login in a text: the characters from `from` up to and with the "@" at
// `at`; `colon` is where the password begins (its ":"), or -1 without one.
struct Span {
    qsizetype from;
    qsizetype at;
    qsizetype colon;
};

// How far a login that starts at `from` may run: a password may hold
// blanks, ": " and any sign an address would escape, but not a line end,
// the quote that closes a quoted address, or the next address.
qsizetype loginLimit(const QString& text, qsizetype from, QChar openingQuote) {
    for (qsizetype i = from; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c == QLatin1Char('\r') || c == QLatin1Char('\n')) return i;
        // A quote right after a login's ":" or right before its "@" is
        // the password's own ("bob:"pw"@host"), not the closing one.
        const bool passwordQuote = (i > 0 && text[i - 1] == QLatin1Char(':')) ||
                                   (i + 1 < text.size() && text[i + 1] == QLatin1Char('@'));
        if (!openingQuote.isNull() && c == openingQuote && !passwordQuote) return i;
        if (c == QLatin1Char(':') && text.mid(i, 3) == QLatin1String("://")) {
            qsizetype scheme = i;
            while (scheme > from && isSchemeChar(text[scheme - 1])) --scheme;
            return scheme;
        }
    }
    return text.size();
}

// How sure it is that a host stands after an "@": not at all; a single
// word ("host"), which a password may hold as well; or a name no password
// piece is likely to look like.
enum class Host { None, Weak, Strong };

// The host (and port) after an "@" at `at`, when the address may go on from
// it. Strong: a bracketed IPv6 address, a dotted IPv4 one, "localhost", a
// dotted name whose last label holds a letter, or any host with a port.
// Weak: a single label that is not all digits ("2024" is no host).
Host hostAfter(const QString& text, qsizetype at, qsizetype limit) {
    const qsizetype from = at + 1;
    bool named = false;
    const qsizetype end = hostEnd(text, from, limit, named);
    if (!named || !hostPartEndsAt(text, end, limit)) return Host::None;
    qsizetype nameEnd = from;
    while (nameEnd < end && text[nameEnd] != QLatin1Char(':')) ++nameEnd;
    if (text[from] == QLatin1Char('[')) nameEnd = text.indexOf(QLatin1Char(']'), from) + 1;
    if (text[from] == QLatin1Char('[')) return Host::Strong;
    const bool port = nameEnd + 1 < end;
    // A sentence's full stop after the name is not part of it.
    if (!port)
        while (nameEnd > from && text[nameEnd - 1] == QLatin1Char('.')) --nameEnd;
    const QStringView name = QStringView(text).mid(from, nameEnd - from);
    if (name.isEmpty()) return Host::None;
    if (name.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0) return Host::Strong;
    const auto labels = name.split(QLatin1Char('.'));
    if (std::any_of(labels.begin(), labels.end(), [](QStringView l) { return l.isEmpty(); })) return Host::None;
    const auto allDigits = [](QStringView l) { return std::all_of(l.begin(), l.end(), isDigit); };
    if (labels.size() == 1) {
        if (allDigits(name)) return Host::None;
        return port ? Host::Strong : Host::Weak;
    }
    // A dotted name: an IPv4 address, or a name whose last label, like every
    // top-level name, holds two characters or more and a letter.
    const QStringView last = labels.back();
    const bool ipv4 = labels.size() == 4 && std::all_of(labels.begin(), labels.end(), allDigits);
    const bool topLevel = last.size() >= 2 && std::any_of(last.begin(), last.end(), [](QChar c) { return c.isLetter(); });
    return ipv4 || topLevel || (port && !allDigits(last)) ? Host::Strong : Host::None;
}

// Whether the text between two "@" goes on as a sentence: a sign that
// ends a clause, a blank and a word ("host/x. Write to"), or a whole word
// of letters between blanks ("host/x and admin@"). A password's blank
// ("~Y /@de6@host") reads as neither.
bool sentenceBetween(const QString& text, qsizetype from, qsizetype to) {
    for (qsizetype i = from + 1; i + 1 < to; ++i) {
        if (!text[i].isSpace()) continue;
        const QChar before = text[i - 1];
        const bool clauseEnds = before == QLatin1Char('.') || before == QLatin1Char(',') ||
                                before == QLatin1Char(';') || before == QLatin1Char(':') || before == QLatin1Char('!');
        qsizetype word = i + 1;
        while (word < to && text[word].isLetter()) ++word;
        const bool wordFollows = word - i > 2 && word < to && text[word].isSpace();
        if (wordFollows && (clauseEnds || !text[i - 1].isSpace())) return true;
    }
    return false;
}

// Whether the text between two "@" reads as a path and a query with a value
// ("host/x?email=a@b.c"): the later "@" then stands in that value.
bool queryValueBetween(const QString& text, qsizetype from, qsizetype to) {
    const qsizetype path = text.indexOf(QLatin1Char('/'), from);
    if (path < 0 || path >= to) return false;
    const qsizetype query = text.indexOf(QLatin1Char('?'), path);
    if (query < 0 || query >= to) return false;
    const qsizetype value = text.indexOf(QLatin1Char('='), query);
    return value >= 0 && value < to;
}

// Whether the host after the "@" at `at` goes on as a path ("h/a").
bool pathAfterHost(const QString& text, qsizetype at, qsizetype limit) {
    qsizetype i = at + 1;
    while (i < limit && isHostChar(text[i])) ++i;
    return i < limit && text[i] == QLatin1Char('/');
}

// The "@" that ends a password running from `from`: the first "@" that a
// host follows when that host is surely one, or goes on as a path
// ("u:p@h/a@b/", "bob:pw@host/tiles@2x/"). A single word that does not
// ("P@ssw0rd#1@tiles.example.org", "ki@52d?Z@host") may be a piece of the
// password: the login then runs on to the next "@" that a host follows,
// and is hidden whole. A word taken as the host that a path follows gives
// way only to a host that is surely one ("a/b@tiles.example.org"). Never
// across a sentence, nor into a query's value ("host/x?email=a@b.c").
qsizetype passwordEnd(const QString& text, qsizetype from, qsizetype limit) {
    qsizetype taken = -1;
    Host takenHost = Host::None;
    for (qsizetype at = text.indexOf(QLatin1Char('@'), from); at >= 0 && at < limit;
         at = text.indexOf(QLatin1Char('@'), at + 1)) {
        const Host host = hostAfter(text, at, limit);
        if (host == Host::None) continue;
        if (taken < 0) {
            taken = at;
            takenHost = host;
        } else {
            if (sentenceBetween(text, taken, at) || queryValueBetween(text, taken, at)) break;
            if (host != Host::Strong && pathAfterHost(text, taken, limit)) continue;
            taken = at;
            takenHost = host;
        }
        if (takenHost == Host::Strong) break;
    }
    return taken;
}

// The login that starts at `from`: a user name alone, up to the last "@"
// in it that a host and its port follow ("anna@maps.example:8080/"); or a
// user name (which may be a mail address), then ":" and a password, up to
// the "@" passwordEnd finds.
bool firstLogin(const QString& text, qsizetype from, qsizetype limit, Span& span) {
    qsizetype user = from;
    while (user < limit && (isUserChar(text[user]) || text[user] == QLatin1Char('@'))) ++user;
    for (qsizetype at = user - 1; at >= from; --at) {
        if (text[at] == QLatin1Char('@') && hostAfter(text, at, limit) != Host::None) {
            span = {from, at, -1};
            return true;
        }
    }
    if (user >= limit || text[user] != QLatin1Char(':')) return false;
    const qsizetype at = passwordEnd(text, user + 1, limit);
    if (at < 0) return false;
    span = {from, at, user};
    return true;
}

QChar quoteBefore(const QString& text, qsizetype i) {
    return i > 0 && (text[i - 1] == QLatin1Char('"') || text[i - 1] == QLatin1Char('\'')) ? text[i - 1] : QChar();
}

// The login of the address whose "://" is at `mark`, if any. `reach` is
// set to where the address's first word ends, login included.
bool schemeLogin(const QString& text, qsizetype mark, Span& span, qsizetype& reach) {
    reach = mark;
    if (mark == 0 || !isSchemeChar(text[mark - 1])) return false;
    const qsizetype authority = mark + 3;
    qsizetype scheme = mark;
    while (scheme > 0 && isSchemeChar(text[scheme - 1])) --scheme;
    const qsizetype limit = loginLimit(text, authority, quoteBefore(text, scheme));
    const auto wordEnd = [&](qsizetype i) {
        while (i < limit && !endsAddress(text[i])) ++i;
        return i;
    };
    // A host, with or without a port, right after "//" (none for a file's
    // address): the address has no login, and an "@" after it stands in
    // the path, the query or the fragment, or in the sentence around it.
    // "bob: pw@host" is the exception: a word holding an "@" right after
    // "host: " is the rest of a password that begins with a blank.
    bool named = false;
    const qsizetype hostPart = hostEnd(text, authority, limit, named);
    if (hostPartEndsAt(text, hostPart, limit)) {
        const bool blankPassword = hostPart + 1 < limit && text[hostPart] == QLatin1Char(':') &&
                                   text[hostPart + 1].isSpace();
        if (blankPassword) {
            qsizetype word = hostPart + 1;
            while (word < limit && text[word].isSpace()) ++word;
            qsizetype wordStop = word;
            while (wordStop < limit && !text[wordStop].isSpace()) ++wordStop;
            const qsizetype at = passwordEnd(text, word, wordStop);
            if (at >= 0) {
                span = {authority, at, hostPart};
                reach = wordStop;
                return true;
            }
        }
        reach = wordEnd(authority);
        return false;
    }
    // Otherwise a user name and ":" here begin a login whatever follows
    // them (a quote, a bracket, a blank): the password runs to the "@"
    // passwordEnd finds, and with no host after any "@" (a login left
    // unfinished, "http://bob:secret@"), to the first "@".
    bool found = firstLogin(text, authority, limit, span);
    if (!found) {
        qsizetype user = authority;
        while (user < limit && isUserChar(text[user])) ++user;
        const qsizetype at = user < limit && text[user] == QLatin1Char(':') ? text.indexOf(QLatin1Char('@'), user) : -1;
        if (at >= 0 && at < limit) {
            span = {authority, at, user};
            found = true;
        }
    }
    reach = wordEnd(found ? span.at + 1 : authority);
    return found;
}

// Schemes written "scheme:user@host", without "//": what follows is an
// address to write to, not a login.
bool isMailScheme(QStringView word) {
    for (const char* scheme : {"mailto", "sip", "sips", "xmpp"})
        if (word.compare(QLatin1String(scheme), Qt::CaseInsensitive) == 0) return true;
    return false;
}

// A login at the start of a word, without a scheme ("bob:Top Secret@host/x",
// which libcurl takes as an http address): a user name, ":", a password
// that does not begin with a blank, "@" and a host. The user name stops at
// "=" ("user=bob:secret@host" keeps its "user="). "Contact:admin@example.org"
// reads the same as "bob:pw@example.org" and is hidden too: the safe side.
bool schemelessLogin(const QString& text, qsizetype start, Span& span) {
    qsizetype user = start;
    while (user < text.size() && (isUserChar(text[user]) || text[user] == QLatin1Char('@')) &&
           text[user] != QLatin1Char('='))
        ++user;
    if (user == start || user + 1 >= text.size() || text[user] != QLatin1Char(':')) return false;
    if (isMailScheme(QStringView(text).mid(start, user - start))) return false;
    const QChar first = text[user + 1];
    // "scheme://" is the other kind; "C:\" is a Windows folder; "word: "
    // goes on a sentence.
    if (first == QLatin1Char('/') && user + 2 < text.size() && text[user + 2] == QLatin1Char('/')) return false;
    if (first == QLatin1Char('\\') || first.isSpace()) return false;
    const qsizetype limit = loginLimit(text, start, quoteBefore(text, start));
    // A host and its port ("proxy.lan:3128", "12:30") is no login.
    bool named = false;
    if (hostPartEndsAt(text, hostEnd(text, start, limit, named), limit)) return false;
    if (firstLogin(text, start, limit, span)) return span.colon >= 0;
    // A login left without its host at the end of a word or a sentence
    // ("bob:pw@."): its password is hidden all the same.
    qsizetype at = user + 1;
    while (at < limit && !text[at].isSpace() && text[at] != QLatin1Char('@')) ++at;
    if (at >= limit || text[at] != QLatin1Char('@') || !hostPartEndsAt(text, at + 1, limit)) return false;
    span = {start, at, user};
    return true;
}

// Every login in the text, in order, none overlapping another.
std::vector<Span> loginSpans(const QString& text) {
    std::vector<Span> spans;
    if (!text.contains(QLatin1Char('@'))) return spans;
    // The words of addresses with a scheme: a word inside one ("?to=a:b@c")
    // is part of that address, not one of its own.
    std::vector<std::pair<qsizetype, qsizetype>> addresses;
    Span span{};
    for (qsizetype mark = text.indexOf(QLatin1String("://")); mark >= 0;
         mark = text.indexOf(QLatin1String("://"), mark + 3)) {
        qsizetype reach = mark;
        if (schemeLogin(text, mark, span, reach)) spans.push_back(span);
        addresses.emplace_back(mark, reach);
    }
    const auto insideAnAddress = [&](qsizetype i) {
        return std::any_of(addresses.begin(), addresses.end(),
                           [i](const auto& a) { return i > a.first && i < a.second; });
    };
    for (qsizetype i = 0; i < text.size(); ++i)
        if (startsWord(text, i) && isUserChar(text[i]) && !insideAnAddress(i) && schemelessLogin(text, i, span))
            spans.push_back(span);
    std::sort(spans.begin(), spans.end(), [](const Span& a, const Span& b) { return a.from < b.from; });
    std::vector<Span> kept;
    for (const Span& s : spans) {
        if (!kept.empty() && s.from <= kept.back().at) {
            // Overlapping readings of one address: hide what either hides.
            kept.back().at = std::max(kept.back().at, s.at);
            if (kept.back().colon < 0) kept.back().colon = s.colon;
            continue;
        }
        kept.push_back(s);
    }
    return kept;
}

// A password this short would match ordinary words of a message; it is
// still hidden wherever it stands inside an address.
constexpr qsizetype kShortestPasswordHiddenAlone = 4;

} // namespace

QString WithoutLogins(const QString& text) {
    const std::vector<Span> spans = loginSpans(text);
    if (spans.empty()) return text;
    QString out;
    out.reserve(text.size());
    qsizetype copied = 0;
    for (const Span& s : spans) {
        out += QStringView(text).mid(copied, s.from - copied);
        copied = s.at + 1;
    }
    out += QStringView(text).mid(copied);
    return out;
}

bool HoldsLoginPassword(const QString& text) {
    const std::vector<Span> spans = loginSpans(text);
    return std::any_of(spans.begin(), spans.end(), [](const Span& s) { return s.colon >= 0; });
}

QString WithoutPasswordsOf(const QString& text, const QStringList& addresses) {
    QStringList secrets;
    const auto addLogin = [&](const QString& login) {
        const qsizetype colon = login.indexOf(QLatin1Char(':'));
        if (colon < 0) return;
        const QString password = login.mid(colon + 1);
        if (password.isEmpty()) return;
        secrets << login << password << QUrl::fromPercentEncoding(password.toUtf8());
    };
    for (const QString& address : addresses) {
        for (const Span& s : loginSpans(address)) addLogin(address.mid(s.from, s.at - s.from));
    }
    // The longest first: a login holds its password.
    std::sort(secrets.begin(), secrets.end(), [](const QString& a, const QString& b) { return a.size() > b.size(); });
    QString out = text;
    for (const QString& secret : secrets)
        if (secret.size() >= kShortestPasswordHiddenAlone) out.replace(secret, QStringLiteral("***"));
    return out;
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
