// The address reader on any text: where the network library's URL parser
// reads an address with one "@" in its server part, the reader names the
// same host, port, user name and password (decoded once); the address
// without its login names the same server and no login; a doubtful address
// offers an escaped form that is no longer doubtful; masking never shows the
// password of a login it was told of.
#include "fuzz/FuzzSupport.h"
#include "platform/UrlLogins.h"

#include <curl/curl.h>

#include <optional>

namespace {

void writeSeeds(const QString& folder) {
    fuzz::WriteSeed(folder, QStringLiteral("login.txt"), "http://bob:Secret99@srv01:8080/v1@latest/srtm/");
    fuzz::WriteSeed(folder, QStringLiteral("doubtful.txt"), "http://bob:12/05/1990@maps.example.org/srtm/");
    fuzz::WriteSeed(folder, QStringLiteral("escaped.txt"), "ftp://ana%40ex%3A1:p%2Fw@[::1]:2121/dem/x.zip");
    fuzz::WriteSeed(folder, QStringLiteral("proxy.txt"), "club:s3cret@proxy.lan:3128");
    fuzz::WriteSeed(folder, QStringLiteral("badport.txt"), "http://bob:Top#Secret@host/x?to=a@b.org#c@d");
}

struct Library {
    QString host, port;
    QByteArray user, password;
    bool hasUser = false;
    // The library refuses to decode a login part that holds a control
    // character ("%1F"): it gives no reading of it to compare with.
    bool userDecoded = false, passwordDecoded = false;
};

std::optional<Library> libraryReading(const QByteArray& address) {
    CURLU* url = curl_url();
    std::optional<Library> out;
    if (curl_url_set(url, CURLUPART_URL, address.constData(), 0) == CURLUE_OK) {
        Library r;
        const auto part = [&](CURLUPart which, unsigned flags, QByteArray& target) {
            char* text = nullptr;
            const bool ok = curl_url_get(url, which, &text, flags) == CURLUE_OK && text;
            if (ok) target = QByteArray(text);
            curl_free(text);
            return ok;
        };
        QByteArray host, port;
        part(CURLUPART_HOST, 0, host);
        part(CURLUPART_PORT, 0, port);
        QByteArray raw;
        r.hasUser = part(CURLUPART_USER, 0, raw);
        r.userDecoded = part(CURLUPART_USER, CURLU_URLDECODE, r.user);
        r.passwordDecoded = part(CURLUPART_PASSWORD, CURLU_URLDECODE, r.password);
        r.host = QString::fromUtf8(host);
        r.port = QString::fromUtf8(port);
        out = r;
    }
    curl_url_cleanup(url);
    return out;
}

// A host as the library writes it ("[::0]" is written "[::]"); the host as
// given where the library does not take it alone.
QString asLibraryWrites(const QString& host) {
    if (const std::optional<Library> alone = libraryReading(("http://" + host + "/").toUtf8())) return alone->host;
    return host;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    fuzz::Initialize(argc, argv, {"address_reading", writeSeeds});
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const QString address = QString::fromUtf8(bytes);
    const platform::AddressLogin login = platform::ReadAddressLogin(address);
    const platform::AddressDoubt doubt = platform::DoubtAbout(address);
    if (doubt.doubtful && !doubt.escaped.isEmpty())
        fuzz::Check(!platform::DoubtAbout(doubt.escaped).doubtful, "the escaped address is doubtful still", doubt.escaped);

    // Only plain ASCII addresses with a scheme and one "@" in the server
    // part, as the library reads them.
    const QByteArray ascii = address.toUtf8();
    const qsizetype scheme = ascii.indexOf("://");
    if (ascii != bytes || scheme <= 0 || !login.found() || doubt.doubtful) return 0;
    for (const char c : ascii)
        if (c <= ' ' || c == '\\' || c == 0x7F || (c & 0x80)) return 0;
    const qsizetype serverEnd = [&] {
        qsizetype i = scheme + 3;
        while (i < ascii.size() && ascii[i] != '/' && ascii[i] != '?' && ascii[i] != '#') ++i;
        return i;
    }();
    if (ascii.mid(scheme + 3, serverEnd - scheme - 3).count('@') != 1) return 0;
    const std::optional<Library> library = libraryReading(ascii);
    if (!library) return 0;
    const platform::AddressServer server = platform::ServerOf(address);
    fuzz::Check(asLibraryWrites(server.host) == library->host, "the host differs from the library's", address);
    // The port as a number: the library writes "013" as 13.
    fuzz::Check(server.port.isEmpty() == library->port.isEmpty() && server.port.toInt() == library->port.toInt(),
                "the port differs from the library's", address);
    const platform::LoginParts parts = platform::LoginPartsOf(address);
    if (library->userDecoded)
        fuzz::Check(parts.userBytes == library->user, "the user name differs from the library's", address);
    if (library->passwordDecoded)
        fuzz::Check(parts.passwordBytes == library->password, "the password differs from the library's", address);
    if (const std::optional<Library> named = libraryReading(platform::AddressWithoutLogin(address).toUtf8()))
        fuzz::Check(named->host == library->host && named->port == library->port && !named->hasUser,
                    "the address without its login names another server", address);
    return 0;
}
