// Addresses in texts lose their logins and nothing else.
#include "platform/UrlLogins.h"

#include <gtest/gtest.h>

namespace {

TEST(WithoutLogins, DropsTheLoginOfEveryAddressAndNothingElse) {
    const struct {
        const char* text;
        const char* shown;
    } cases[] = {
        {"http://tiles:TopSecret@127.0.0.1:18630/nothere/N45W074.hgt.zip: the server answered with status 404",
         "http://127.0.0.1:18630/nothere/N45W074.hgt.zip: the server answered with status 404"},
        {"ftp://anonymous@ftp.example/dem/", "ftp://ftp.example/dem/"},
        {"http://user:pa:ss@host", "http://host"},
        // A password holding "@" ends at the last one before the host.
        {"http://user:p@ss@host:80/x", "http://host:80/x"},
        {"two: http://a:b@one/x and \"https://c:d@two\"", "two: http://one/x and \"https://two\""},
        {"SRTM file not found\r\nhttp://u:p@h/a.zip\r\nftp://v:q@g/b.zip", "SRTM file not found\r\nhttp://h/a.zip\r\nftp://g/b.zip"},
        // What is no login stays: an "@" in the path or query, a mail address, a plain text.
        {"http://host/files/a@b.zip?to=x@y", "http://host/files/a@b.zip?to=x@y"},
        {"write to someone@example.org", "write to someone@example.org"},
        {"://u:p@host", "://u:p@host"},
        {"", ""},
        {"C:\\data\\tiles", "C:\\data\\tiles"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(platform::WithoutLogins(QString::fromUtf8(c.text)), QString::fromUtf8(c.shown)) << c.text;
}

} // namespace
