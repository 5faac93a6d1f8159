#pragma once
// Addresses as people and settings give them, for every road that shows or
// logs one: those without a login come out byte for byte, those with one
// lose the whole login and nothing else.
namespace testsupport {

// Well formed, with no login: a port, an "@" in the path, the query or the
// fragment, IPv6 literals, ftp, a file's address.
inline constexpr const char* kAddressesWithoutLogins[] = {
    "http://127.0.0.1:18950/tiles@2x/",
    "http://127.0.0.1:18950/ok/user@example.com.zip",
    "http://127.0.0.1:18950/ok/N45W074.hgt.zip?sig=a@b",
    "ftp://127.0.0.1:2121/pub/a@b.zip",
    "http://[::1]:18950/tiles@2x/N45W074.hgt.zip",
    "http://[fe80::1%25eth0]:8080/a@b",
    "https://maps.example.org/tiles/N45W074.hgt.zip#part@2",
    "https://tiles.example.org:443/a/b?c=d&e=f@g#h@i",
    "http://host:8080/files/a@b.zip",
    "http://example.org?to=x@y.org",
    "http://127.0.0.1:18950?sig=a@b",
    "file:///home/ana/maps/a@b.tif",
    "http://127.0.0.1:18950/srtm/",
    // A mail address: "mailto" is a scheme, not a user name.
    "mailto:a@b.org",
    "mailto:support@example.org",
};

struct AddressWithLogin {
    const char* address;
    const char* shown;
    const char* password;   // nullptr for a user name alone
};

// Every form a login is given in: well formed, a password holding "@",
// ":", ": ", blanks or the signs an address escapes (written escaped, as the
// standard reading takes them), and none of a scheme.
inline constexpr AddressWithLogin kAddressesWithLogins[] = {
    {"http://tiles:TopSecret@127.0.0.1:18630/nothere/N45W074.hgt.zip",
     "http://127.0.0.1:18630/nothere/N45W074.hgt.zip", "TopSecret"},
    {"https://anna:Summer%402024%3Fx@maps.example.org/tiles/N45W074.hgt.zip",
     "https://maps.example.org/tiles/N45W074.hgt.zip", "Summer%402024%3Fx"},
    // Unescaped, "#" ends the server part: the login is "bob:P", the server
    // "ssw0rd"; the password meant, "P@ssw0rd#1", is masked whole. (Before
    // the escaped one: a login registered whole is masked whole wherever it
    // stands.)
    {"http://bob:P@ssw0rd#1@tiles.example.org/srtm/", "http://bob:***@tiles.example.org/srtm/", "P@ssw0rd#1"},
    {"http://bob:P%40ssw0rd%231@tiles.example.org/srtm/", "http://tiles.example.org/srtm/", "P%40ssw0rd%231"},
    {"http://bob:pa: ss@host/x", "http://host/x", "pa: ss"},
    {"bob:Top Secret@host/x", "host/x", "Top Secret"},
    {"http://user:p@ss@host:80/x", "http://host:80/x", "p@ss"},
    {"http://bob:Top%2FSecret@host/path/N45W074.hgt.zip", "http://host/path/N45W074.hgt.zip", "Top%2FSecret"},
    {"http://bob:Top%3FSecret@host/x", "http://host/x", "Top%3FSecret"},
    {"http://bob:Top%23Secret@host/x", "http://host/x", "Top%23Secret"},
    {"ftp://bob:a%2Fb%3Fc%23d e@host:21/dem/x.zip", "ftp://host:21/dem/x.zip", "a%2Fb%3Fc%23d e"},
    {"http://anna@example.org:Summer@host/x", "http://host/x", "Summer"},
    {"http://u:pw@[::1]:18950/srtm/", "http://[::1]:18950/srtm/", "pw"},
    {"http://:onlypassword@host/", "http://host/", "onlypassword"},
    {"club:s3cret@proxy.lan:3128", "proxy.lan:3128", "s3cret"},
    {"bob:Top%2FSecret@host/path", "host/path", "Top%2FSecret"},
    {"ftp://anonymous@ftp.example/dem/", "ftp://ftp.example/dem/", nullptr},
    // A password beginning with a quote, a bracket or a blank.
    {"http://bob:\"pw1234\"@127.0.0.1:47357/auth/", "http://127.0.0.1:47357/auth/", "\"pw1234\""},
    {"http://bob:'pw'@host/x", "http://host/x", "'pw'"},
    {"http://bob:<pw>@host/x", "http://host/x", "<pw>"},
    {"http://bob: pw@host/x", "http://host/x", " pw"},
    {"http://bob:>pw@host/x", "http://host/x", ">pw"},
    {"bob:\"pw\"@host/x", "host/x", "\"pw\""},
    // A login, then an "@" in the path, the query or the fragment.
    {"http://bob:s3cr3tPW@127.0.0.1:47357/tiles@2x/", "http://127.0.0.1:47357/tiles@2x/", "s3cr3tPW"},
    {"https://bob:secret@tiles.example.org/{z}/{x}/{y}@2x.png", "https://tiles.example.org/{z}/{x}/{y}@2x.png",
     "secret"},
    {"ftp://bob:secret@[::1]:2121/pub/a@b.zip", "ftp://[::1]:2121/pub/a@b.zip", "secret"},
    {"http://bob:secret@host/x?email=a@b.c", "http://host/x?email=a@b.c", "secret"},
    {"https://bob:secret@host:443/x@y?z=a@b#c@d", "https://host:443/x@y?z=a@b#c@d", "secret"},
    // An "@" after the server part belongs to the path.
    {"http://u:q@h/a@b/", "http://h/a@b/", "q"},
    // No host after the "@", or an odd one: the login goes all the same.
    {"http://bob:secret@", "http://", "secret"},
    {"http://bob:secret@/x", "http:///x", "secret"},
    {"http://bob:secret@:8080/x", "http://:8080/x", "secret"},
    {"http://bob:secret@host+x/y", "http://host+x/y", "secret"},
    {"user=bob:secret@host", "host", "secret"},
};

} // namespace testsupport
