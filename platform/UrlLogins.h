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
// takes the registered logins out where an address quotes them ("login@")
// and leaves every other character alone: the program's own sentences and
// file names pass untouched whatever the password is ("tiles", "map",
// "074"), and so does its advice ("user:password@ before the server's
// name"). A library's text may quote a password alone: WithoutPasswordsOf
// masks it there, where the text quotes a value. Messages about an address
// are built from AddressWithoutLogin, the address with its login taken out.
//
// The reader's rule, for one whole address:
//   [scheme "://"] login "@" host [":" port] [ "/" | "?" | "#" | end ] ...
//  - The user name runs to the first ":" and never stands as a host: it
//    may hold dots, "@", "%40", "-", "_" and digits, as a mail address does
//    ("anna.kowalska", "ana@example.org", "ana%40example.org"), never "/",
//    "?", "#" or a blank. What follows the ":" is the password, whatever its
//    characters: "#", "?", "/", "@", ":", quotes, blanks, escapes.
//  - The password ends at the "@" that precedes the host. Each "@" after the
//    ":" is a candidate when a host follows it (a name, a dotted IPv4 or a
//    bracketed IPv6 address, or nothing at all), then an optional ":port",
//    then "/", "?", "#" or the end. A candidate ended by "/" or a port is
//    surer than one ended by "?", "#" or the end (a file name "a@b.zip" or a
//    query "x=a@b" sits at the end); among equally sure ones the more
//    host-like wins (a sure host: an IPv4 or IPv6 address, localhost or a
//    dotted name whose last label is no file's ending, beats a single word;
//    a single word beginning with a digit, "2x", is hardly a server), and
//    between equals the later one: more is hidden then, never less. With
//    no candidate, the last "@" ends the login.
//  - A host and a port right after "//" (or after a user name alone,
//    "anna@host:8080/"), then a path or a query's value: the address names
//    that server, whatever "@" its path holds ("http://nas:8080/@scope/",
//    "http://gw:3128/a@b/", "http://bob:12/05/1990@maps.example.org").
//    Where a sure host after a later "@" ends the address or is given a
//    port, the address may have been meant to hold a password all the
//    same: HoldsLoginPassword says so (its settings are kept private), and
//    shown texts mask that password in place ("http://bob:***@maps...").
//    A fragment or a bare query right after the port ("bob:12#x@host")
//    makes the password reading win.
//
//      address                                              login
//      http://anna.kowalska:#Summer7@127.0.0.1:18970/dslow/ anna.kowalska:#Summer7
//      http://ana@example.com:2024#Summer@tiles.example.org ana@example.com:2024#Summer
//      http://bob:2024#Summer@maps.example.org/tiles/       bob:2024#Summer
//      http://bob:Secret99@fileserver/share/ana@example.com.zip  bob:Secret99
//      http://bob:P@ssw0rd#1@tiles.example.org/srtm/        bob:P@ssw0rd#1
//      https://bob:pw@host:443/x@y?z=a@b#c@d                bob:pw
//      http://bob:/Secret99@maps.example.org                bob:/Secret99
//      http://u:q@h/a@b/                                    u:q@h/a (equals: the later)
//      bob:2024#Summer@proxy.lan:3128                       bob:2024#Summer
//      ftp://anonymous@ftp.example/dem/                     anonymous
//      http://nas:8080/snap@2024.01.15/x.zip                none
//      http://bob:12/05/1990@maps.example.org               none (one it may hold)
//
//  - Without a scheme the login starts after the last blank, "=", ",", ";",
//    quote or bracket before its ":"; a password then does not begin with a
//    blank (a sentence), "C:\" and "C:/" are Windows folders, and
//    "mailto:", "sip:" and the like are addresses to write to. A word
//    before "://" that is no scheme ("bob://secret@proxy.lan:3128") is a
//    user name whose password begins with "//" where a sure host or a port
//    follows the "@".
#include <QByteArray>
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
// decoded once (PercentDecoded). Given inside the address, a password holding "#", "?" or "/"
// would end the library's own reading of the login there, and it would
// take "bob" for the server.
struct LoginParts {
    QString user;
    QString password;
    QByteArray userBytes;       // as they go to the server
    QByteArray passwordBytes;
    bool found = false;
    bool hasPassword = false;
};
LoginParts LoginPartsOf(const QString& address);

// The bytes a %-escaped text stands for: each valid escape ("%40", "%2f")
// decoded once, an invalid one ("50%off", a "%" at the end) kept as typed.
QByteArray PercentDecoded(const QString& text);

// True when any reading of the value, as one address, holds a password
// (see the rule above): a setting holding one makes its settings file
// private.
bool HoldsLoginPassword(const QString& value);

// Registers the login of the address, if it has a password, as a secret of
// this run: its "login@" (as written and with its escapes decoded) is taken
// out of every text shown or logged; one the address may hold is shown as
// "user:***@". The password and "user:password" are masked as "***" where a
// library's text quotes them (WithoutPasswordsOf). Safe from any thread.
void RegisterLoginsOf(const QString& address);

// The registered logins taken out where an address quotes them, then, as a
// last net for an address the program never held, the login of each word
// that begins with "scheme://" (a word ends at a blank, a quote or an
// angle bracket) as the reader finds it. Nothing else changes: texts
// without "@" pass unchanged.
QString WithoutLogins(const QString& text);

// A library's text (an error of the transfer) with the logins of the given
// addresses taken out as WithoutLogins does, and their passwords masked
// where the text quotes a value: after ": ", in quotes or brackets, after
// "=", or as the whole text; "user:password" wherever it stands. The
// library's own words stay. The addresses are registered as well.
QString WithoutPasswordsOf(const QString& text, const QStringList& addresses);

// Forgets the secrets registered so far (tests begin afresh with it).
void ForgetSecrets();

// From now on every line of the program's log (qWarning and the rest) goes
// through WithoutLogins before the handler that was in place: what Qt or a
// library logs of an address is as safe as what the program shows.
void HideLoginsInTheLog();

} // namespace platform
