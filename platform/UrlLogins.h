#pragma once
// Addresses may carry a login ("http://user:password@host/..."): a download
// site or a proxy that asks for one. The login goes to the server, never to
// the screen, the logs or the debug output.
//
// Every address the program holds (a settings value, an address or proxy
// box, an address it fetches) is read by the standard reading, the one the
// network library and browsers apply, and the login found there is
// registered as a secret of the run (RegisterLoginsOf). Every text shown or
// logged passes WithoutLogins, which takes the registered logins out where
// an address quotes them ("login@") and leaves every other character alone:
// the program's own sentences and file names pass untouched whatever the
// password is ("tiles", "map", "074"), and so does its advice
// ("user:password@ before the server's name"). A library's text may quote a
// password alone: WithoutPasswordsOf masks it there, where the text quotes a
// value. Messages about an address are built from AddressWithoutLogin, the
// address with its login taken out.
//
// The standard reading, for one whole address:
//   [scheme "://"] server-part [ "/" | "?" | "#" ] ...
//  - The server part ends at the first "/", "?" or "#" after "//" (or from
//    the start of a text without a scheme, as a proxy is given; "C:\..."
//    and "C:/..." are folders).
//  - Within it the last "@" ends the login, so a mail-address user name
//    ("ana@example.org:pw@host") still works; the user name runs to the
//    first ":" of the login, the password from there to that "@". The host
//    follows the "@", then ":" and the port.
//  - A "/", "?", "#" or "@" inside a user name or password is written
//    escaped (%2F, %3F, %23, %40); each valid escape is decoded once on the
//    way to the server.
//  - An "@" after the server part belongs to the path, the query or the
//    fragment: "http://bob:pw@nas:8080/@scope/" goes to nas:8080.
//
// A doubtful address (DoubtAbout) has a shape a person makes by typing a
// "/", "?", "#" or "@" of a password unescaped:
//  - its port is no number ("http://bob:Top/Secret@host/");
//  - no login, a server part "name:digits" whose name could be a user name
//    (one word: no IP literal, no dotted name, not localhost), and a sure
//    host after the first "@" ("http://bob:12/05/1990@maps.example.org/");
//  - a login, a server part ending at "#" or "?", and a sure host after the
//    first "@" that follows ("http://bob:P@ssw0rd#1@tiles.example.org/").
// The login meant ends at the first "@" after the server part that a host
// follows, then "/", "?", "#" or the end: a host further on stands in the
// path, the query, the fragment or a file name of the address meant and is
// never taken. The program does not connect to a doubtful address; it says
// which server the address names (never calling a piece of the password a
// server or a port) and gives the address with the password's signs
// escaped, once the network library's parser reads that address as naming
// the server the message names; where no such reading exists it says how to
// escape the signs and offers nothing. A login-less address whose server
// part is an IP literal, a dotted name or a name with the port of a server
// downloads as written. The password of the meant reading is masked as
// "user:***@" in every text, doubtful or not, as is any registered one.
//      address                                              login
//      http://anna.kowalska:Summer7@127.0.0.1:18970/dslow/  anna.kowalska:Summer7
//      http://ana@example.com:2024%23Summer@tiles.example.org ana@example.com:2024%23Summer
//      http://bob:Secret99@srv01:8080/v1@latest/srtm/       bob:Secret99 (host srv01)
//      http://bob:P@ssw0rd#1@tiles.example.org/srtm/        bob:P (host ssw0rd)
//      bob:s3cret@proxy.lan:3128                            bob:s3cret
//      ftp://anonymous@ftp.example/dem/                     anonymous
//      http://nas:8080/snap@2024.01.15/x.zip                none
//      http://bob:12/05/1990@maps.example.org               none, doubtful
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

// The address as messages name it: AddressWithoutLogin, or, where the
// address may hold a password typed with its signs unescaped, that password
// as "***" ("http://bob:***@maps.example.org/srtm/"): taken out, the login
// could leave a password's piece looking like a server.
QString AddressNamed(const QString& address);

// The login of one whole address as a network library is handed it, apart
// from the address: the user name and the password with their %-escapes
// decoded once (PercentDecoded).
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

// The server an address names by the standard reading: its host and its
// port as written ("" without one).
struct AddressServer {
    QString host;
    QString port;
    bool portIsNumber = true;
};
AddressServer ServerOf(const QString& address);

// Whether the standard reading of the address looks like a mistake (see
// above), the server it names, the host after the "@" a person may have
// meant and the address written for that meaning, its login escaped ("" when
// no such reading stands).
struct AddressDoubt {
    bool doubtful = false;
    AddressServer server;
    QString meantHost;
    QString escaped;
    // Whether the server or the port the address names is a piece of the
    // password meant (never named then), and whether an "@" follows the
    // server part (a port that is no number is quoted only without one).
    bool serverInPassword = false;
    bool portInPassword = false;
    bool atAfterServer = false;
    // What the user is told: the server and port the address names and, with
    // a meaning to offer, the escaped address to take.
    QString explanation() const;
};
AddressDoubt DoubtAbout(const QString& address);

// The address with the login of its standard reading written escaped
// ("ana@example.org:pw@host" as "ana%40example.org:pw@host", which the
// network library's parser reads, taking the first "@" for the end of a
// login), where the library reads that as the same server and password;
// "" otherwise, or where nothing needed escaping.
QString LoginEscaped(const QString& address);

// True when either reading of the value, as one address, holds a password.
bool HoldsLoginPassword(const QString& value);

// Registers the login of the address, if it has a password, as a secret of
// this run: its "login@" (as written and with its escapes decoded) is taken
// out of every text shown or logged; one a doubtful address may have been
// meant to hold is shown as "user:***@". The password and "user:password" are masked as "***" where a
// library's text quotes them (WithoutPasswordsOf). Safe from any thread.
void RegisterLoginsOf(const QString& address);

// Registers a login as a reader other than the standard one (the network
// library's parser) found it in an address, written as there: taken out
// with its "@" wherever an address quotes it, its password masked where a
// library's text quotes it. Nothing without a password.
void RegisterLogin(const QString& userWritten, const QString& passwordWritten);

// The registered logins taken out where an address quotes them, then, as a
// last net for an address the program never held, the login of each word
// that begins with "scheme://" (a word ends at a blank, a quote or an
// angle bracket) as the reader finds it. Nothing else changes: texts
// without "@" pass unchanged.
QString WithoutLogins(const QString& text);

// An address the program gives the user to take (a doubtful address written
// with its login escaped): WithoutLoginsKeepingAddressesToTake leaves it whole, everywhere else
// its password is shown as "***".
void RegisterAddressToTake(const QString& address);

// WithoutLogins for a message box: the addresses given to take stay whole.
QString WithoutLoginsKeepingAddressesToTake(const QString& text);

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
