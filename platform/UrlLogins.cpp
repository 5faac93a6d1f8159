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
    if (i < limit && text[i] == QLatin1Char(':')) {
        ++i;
        while (i < limit && isDigit(text[i])) ++i;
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

// A host (with its port) that an address may go on from, at `from`.
bool hostStandsAt(const QString& text, qsizetype from, qsizetype limit) {
    bool named = false;
    const qsizetype end = hostEnd(text, from, limit, named);
    return named && hostPartEndsAt(text, end, limit);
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
        if (c == QLatin1Char('\r') || c == QLatin1Char('\n') || (!openingQuote.isNull() && c == openingQuote))
            return i;
        if (c == QLatin1Char(':') && text.mid(i, 3) == QLatin1String("://")) {
            qsizetype scheme = i;
            while (scheme > from && isSchemeChar(text[scheme - 1])) --scheme;
            return scheme;
        }
    }
    return text.size();
}

// The login that starts at `from`: a user name alone, up to the last "@"
// in it that a host and its port follow ("anna@maps.example:8080/"); or a
// user name (which may be a mail address), then ":" and a password that may
// hold anything, up to the last "@" before `limit` that a host follows.
bool lastLogin(const QString& text, qsizetype from, qsizetype limit, Span& span) {
    qsizetype user = from;
    while (user < limit && (isUserChar(text[user]) || text[user] == QLatin1Char('@'))) ++user;
    for (qsizetype at = user - 1; at >= from; --at) {
        if (text[at] == QLatin1Char('@') && hostStandsAt(text, at + 1, limit)) {
            span = {from, at, -1};
            return true;
        }
    }
    if (user >= limit || text[user] != QLatin1Char(':')) return false;
    for (qsizetype at = limit - 1; at > user; --at) {
        if (text[at] == QLatin1Char('@') && hostStandsAt(text, at + 1, limit)) {
            span = {from, at, user};
            return true;
        }
    }
    return false;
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
    bool named = false;
    if (hostPartEndsAt(text, hostEnd(text, authority, limit, named), limit)) {
        reach = wordEnd(authority);
        return false;
    }
    // Otherwise the login runs to the last "@" that a host follows: a
    // password may hold "@", ":", blanks and the signs an address escapes,
    // so the login is hidden whole rather than cut at the first of them.
    const bool found = lastLogin(text, authority, limit, span);
    reach = wordEnd(found ? span.at + 1 : authority);
    return found;
}

// A login at the start of a word, without a scheme ("bob:Top Secret@host/x",
// which libcurl takes as an http address): a user name, ":", a password
// that does not begin with a blank, "@" and a host.
bool schemelessLogin(const QString& text, qsizetype start, Span& span) {
    qsizetype user = start;
    while (user < text.size() && (isUserChar(text[user]) || text[user] == QLatin1Char('@'))) ++user;
    if (user == start || user + 1 >= text.size() || text[user] != QLatin1Char(':')) return false;
    const QChar first = text[user + 1];
    // "scheme://" is the other kind; "C:\" is a Windows folder; "word: "
    // goes on a sentence.
    if (first == QLatin1Char('/') && user + 2 < text.size() && text[user + 2] == QLatin1Char('/')) return false;
    if (first == QLatin1Char('\\') || first.isSpace()) return false;
    const qsizetype limit = loginLimit(text, start, quoteBefore(text, start));
    // A host and its port ("proxy.lan:3128", "12:30") is no login.
    bool named = false;
    if (hostPartEndsAt(text, hostEnd(text, start, limit, named), limit)) return false;
    return lastLogin(text, start, limit, span) && span.colon >= 0;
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
