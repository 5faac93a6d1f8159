#pragma once
// Addresses may carry a login ("http://user:password@host/..."): a download
// site or a proxy that asks for one. The login goes to the server, never to
// the screen, the logs or the debug output.
//
// The program does not guess logins from the shape of a finished sentence:
// it knows them. Every address it holds (a settings value, an address or
// proxy box, an address it fetches) is read by one reader, ReadAddressLogin,
// and the login found there is registered as a secret of the run
// (RegisterLoginsOf). Every text shown or logged passes WithoutLogins, which
// masks the registered secrets exactly, wherever they stand, and leaves every
// other character alone: the program's own advice ("user:password@ before
// the server's name") passes untouched. Messages about an address are built
// from AddressWithoutLogin, the address with its login taken out.
//
// The reader's rule, for one whole address:
//   [scheme "://"] login "@" host [":" port] [ "/" | "?" | "#" | end ] ...
//  - The user name runs to the first ":" (it may hold "@", as a mail address
//    does; never "/", "?", "#" or a blank). What follows the ":" is the
//    password, whatever its characters: digits first, "#", "?", "/", "@",
//    ":", quotes, blanks, escapes.
//  - The password ends at the "@" that precedes the host. Each "@" after the
//    ":" is a candidate when a host follows it (a name, a dotted IPv4 or a
//    bracketed IPv6 address, or nothing at all), then an optional ":port",
//    then "/", "?", "#" or the end. A candidate ended by "/" or a port is
//    surer than one ended by "?", "#" or the end (a file name "a@b.zip" or a
//    query "x=a@b" sits at the end); among equally sure ones the more
//    host-like wins (IPv4, IPv6, localhost or a dotted name beats a single
//    word; a single word beginning with a digit, "2x", is hardly a server),
//    and between equals the later one: more is hidden then, never less. With no candidate, the last "@" ends the login.
//
//      address                                              login
//      http://bob:2024#Summer@maps.example.org/tiles/       bob:2024#Summer
//      http://bob:Secret99@fileserver/share/ana@example.com.zip  bob:Secret99
//      http://bob:P@ssw0rd#1@tiles.example.org/srtm/        bob:P@ssw0rd#1
//      https://bob:pw@host:443/x@y?z=a@b#c@d                bob:pw
//      http://bob:12/05/1990@host/x                         bob:12/05/1990
//      http://u:q@h/a@b/                                    u:q@h/a (equals: the later)
//      bob:2024#Summer@proxy.lan:3128                       bob:2024#Summer
//      ftp://anonymous@ftp.example/dem/                     anonymous
//
//  - An address may also read as a host and port with the "@" in its path
//    ("http://127.0.0.1:18950/tiles@2x/"). That reading wins, and the address
//    has no login, unless the candidate "@" is ended by "/" or a port (or by
//    the end of the address, where the other reading would put the "@" in a
//    fragment or in a query without "key=") and its host is more host-like
//    than the one after "//", or the one after "//" is no surer than a
//    single word ("bob", "anna.k"): in "bob:12/05/1990@host/x" a server
//    called "bob" with port 12 is the less likely reading. Left ambiguous, and read without a login:
//    "http://bob:12/05/1990@host" with neither path nor port after the host
//    reads just as "http://host:8080/files/a@b.zip".
//  - Without a scheme the login starts after the last blank, "=", ",", ";",
//    quote or bracket before its ":"; a password then does not begin with a
//    blank, "\" or "//" (a sentence, a Windows folder "C:\", an address), and
//    "mailto:", "sip:" and the like are addresses to write to.
#include <QString>
#include <QStringList>

namespace platform {

// The login of one whole address: the characters from `from` up to, not
// with, the "@" at `at`; `colon` is the ":" before the password, or -1.
struct AddressLogin {
    qsizetype from = -1;
    qsizetype at = -1;
    qsizetype colon = -1;
    bool found() const { return at >= 0; }
    bool hasPassword() const { return colon >= 0; }
};

AddressLogin ReadAddressLogin(const QString& address);

// The address with its login and the "@" after it taken out; an address
// without a login unchanged, byte for byte.
QString AddressWithoutLogin(const QString& address);

// The login of one whole address as a network library is handed it, apart
// from the address: the user name and the password with their %-escapes
// decoded. Given inside the address, a password holding "#", "?" or "/"
// would end the library's own reading of the login there, and it would
// take "bob" for the server.
struct LoginParts {
    QString user;
    QString password;
    bool found = false;
    bool hasPassword = false;
};
LoginParts LoginPartsOf(const QString& address);

// True when the value, read as one address, holds a password: a setting
// holding one makes its settings file private.
bool HoldsLoginPassword(const QString& value);

// Registers the login of the address, if it has a password, as a secret of
// this run: its "login@" is removed from every text shown or logged, and the
// password (as written and with its escapes decoded) and "user:password"
// are masked as "***". Safe from any thread.
void RegisterLoginsOf(const QString& address);

// The text with every registered secret masked; nothing else changes.
QString WithoutSecrets(const QString& text);

// The registered secrets masked, then, as a last net for what a library
// quotes of an address the program never held, the login of each word
// that begins with "scheme://" (a word ends at a blank, a quote or an
// angle bracket) as the reader finds it. Texts without "@" pass unchanged.
QString WithoutLogins(const QString& text);

// The text with every password of the given addresses masked wherever it
// stands: a library's error text may quote a piece of an address it could
// not read. The addresses are registered as well.
QString WithoutPasswordsOf(const QString& text, const QStringList& addresses);

// Forgets the secrets registered so far (tests begin afresh with it).
void ForgetSecrets();

// From now on every line of the program's log (qWarning and the rest) goes
// through WithoutLogins before the handler that was in place: what Qt or a
// library logs of an address is as safe as what the program shows.
void HideLoginsInTheLog();

} // namespace platform
