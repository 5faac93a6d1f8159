// DownloadFile over HTTP and HTTPS against a server on 127.0.0.1, and the
// local copy.
#include "core/Settings.h"
#include "core/TaskControl.h"
#include "core/TaskControlForTests.h"
#include "core/UserMessages.h"
#include "core/ProgramSettings.h"
#include "internet/DownloadEngine.h"
#include "internet/InternetOptions.h"
#include "platform/UrlLogins.h"
#include "tests/internet/LoopbackServer.h"
#include "tests/support/LoopbackPorts.h"
#include "tests/support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTimer>
#include <QUrl>

#include <gtest/gtest.h>

#include <memory>
#include <utility>

namespace {

using testsupport::LoopbackServer;
using testsupport::ReadFile;
using testsupport::WriteFile;

const QByteArray kZip = QByteArray("PK\x03\x04", 4) + QByteArray(2996, 'z');
const QByteArray kPng = QByteArray("\x89PNG\r\n\x1a\n", 8) + QByteArray(500, 'p');
const QByteArray kJpeg = QByteArray("\xFF\xD8\xFF\xE0", 4) + QByteArray(700, 'j');
const QByteArray kGif = QByteArray("GIF89a") + QByteArray(100, 'g');
const QByteArray kText = QByteArray("one line of text\n");

class DownloadFileTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        testsupport::ClearProxyEnvironment();
        s_served = std::make_unique<QTemporaryDir>();
        const QString folder = s_served->path();
        WriteFile(folder + "/tile.zip", kZip);
        WriteFile(folder + "/picture.png", kPng);
        WriteFile(folder + "/photo.jpg", kJpeg);
        WriteFile(folder + "/anim.gif", kGif);
        WriteFile(folder + "/note.txt", kText);
        WriteFile(folder + "/big.bin", QByteArray(100 * 1024, 'b'));
        WriteFile(folder + "/k1000.txt", QByteArray(1000, 't'));
        WriteFile(folder + "/k1500.txt", QByteArray(1500, 't'));
        s_http = std::make_unique<LoopbackServer>();
        ASSERT_TRUE(s_http->start("http_test_server.py", {folder})) << s_http->error().toStdString();
    }
    static void TearDownTestSuite() {
        s_http.reset();
        s_served.reset();
    }

    void SetUp() override {
        ASSERT_TRUE(s_http && s_http->port() > 0);
        ASSERT_TRUE(m_dir.isValid());
        WriteSetting("Proxyname", QString());
        WriteSetting("ProxyFlag", "3");
        CloseInternet();
        internet::SetDownloadLimits({10, 30, QString()});   // a loaded machine may keep the stand-in waiting
    }
    void TearDown() override {
        if (TaskGoesOn()) EndTask();
        internet::SetDownloadLimits({});
        CloseInternet();
    }

    QString dest(const QString& name) const { return m_dir.filePath(name); }
    static QString url(const QString& path) { return s_http->url(path); }
    // A download as the tile readers make it: announced, as task 19.
    static std::int16_t fetch(const QString& from, const QString& to) {
        return DownloadFile(from, to, "label", false, true, false);
    }
    // Nothing but the named files in the destination folder: no temporary
    // file is ever left behind.
    QStringList leftovers() const { return QDir(m_dir.path()).entryList(QDir::Files | QDir::Hidden); }

    QTemporaryDir m_dir;
    static std::unique_ptr<QTemporaryDir> s_served;
    static std::unique_ptr<LoopbackServer> s_http;
};

std::unique_ptr<QTemporaryDir> DownloadFileTest::s_served;
std::unique_ptr<LoopbackServer> DownloadFileTest::s_http;

struct ContentCase {
    const char* served;        // file on the server, or a path of the server's
    const char* destination;
    std::int16_t result;
};

class DownloadContent : public DownloadFileTest, public ::testing::WithParamInterface<ContentCase> {};

TEST_P(DownloadContent, FirstChunkDecidesWhetherTheFileIsKept) {
    const ContentCase& c = GetParam();
    const QString path = QString::fromLatin1(c.served);
    const QString from = url(path.startsWith('/') ? path : "/files/" + path);
    const QString to = dest(QString::fromLatin1(c.destination));
    EXPECT_EQ(fetch(from, to), c.result) << c.served << " -> " << c.destination;
    if (c.result == DownloadResult::Done) {
        if (path.startsWith('/')) EXPECT_TRUE(ReadFile(to).startsWith("<html>"));
        else EXPECT_EQ(ReadFile(to), ReadFile(s_served->filePath(path)));
        EXPECT_EQ(leftovers(), QStringList{QString::fromLatin1(c.destination)});
    } else {
        EXPECT_FALSE(QFile::exists(to));
        EXPECT_TRUE(leftovers().isEmpty()) << leftovers().join(' ').toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, DownloadContent,
    ::testing::Values(ContentCase{"tile.zip", "N45W074.hgt.zip", DownloadResult::Done},
                      ContentCase{"/page/N45W074.hgt.zip", "N45W074.hgt.zip", DownloadResult::Refused},
                      ContentCase{"/page/version.txt", "version.txt", DownloadResult::Done},
                      ContentCase{"anim.gif", "photo.jpg", DownloadResult::Done},
                      ContentCase{"photo.jpg", "photo.jpeg", DownloadResult::Done},
                      ContentCase{"picture.png", "tile.png", DownloadResult::Done},
                      ContentCase{"photo.jpg", "tile.png", DownloadResult::Refused},
                      ContentCase{"big.bin", "big.bin", DownloadResult::Done}));

TEST_F(DownloadFileTest, PngHeaderSeenFollowsTheLastPngDestination) {
    EXPECT_EQ(fetch(url("/files/picture.png"), dest("a.png")), DownloadResult::Done);
    EXPECT_TRUE(PngHeaderSeen());
    EXPECT_EQ(fetch(url("/files/note.txt"), dest("b.txt")), DownloadResult::Done);
    EXPECT_TRUE(PngHeaderSeen());   // other destinations leave it alone
    EXPECT_EQ(fetch(url("/files/photo.jpg"), dest("c.png")), DownloadResult::Refused);
    EXPECT_FALSE(PngHeaderSeen());
}

TEST_F(DownloadFileTest, SchemeInCapitalsIsDownloaded) {
    const QString from = "HTTP://127.0.0.1:" + QString::number(s_http->port()) + "/files/note.txt";
    EXPECT_EQ(fetch(from, dest("note.txt")), DownloadResult::Done);
    EXPECT_EQ(ReadFile(dest("note.txt")), kText);
}

// The request names the program and its version, as the build numbers it;
// the server answers with the User-Agent it received.
TEST_F(DownloadFileTest, RequestCarriesTheProgramNameAndVersion) {
    const QString expected =
        QStringLiteral("Velatra/%1.%2.%3").arg(VLT_VERSION_MAJOR).arg(VLT_VERSION_MINOR).arg(VLT_VERSION_PATCH);
    EXPECT_EQ(internet::DownloadUserAgent(), expected);
    ASSERT_EQ(fetch(url("/agent/who.txt"), dest("who.txt")), DownloadResult::Done);
    EXPECT_EQ(QString::fromLatin1(ReadFile(dest("who.txt"))), expected);
}

TEST_F(DownloadFileTest, RedirectIsFollowed) {
    EXPECT_EQ(fetch(url("/redirect/tile.zip"), dest("t.zip")), DownloadResult::Done);
    EXPECT_EQ(ReadFile(dest("t.zip")), kZip);
}

// An error status is a failure, whatever the body looks like: a not-found
// page is never saved as the requested file.
TEST_F(DownloadFileTest, NotFoundStatusIsRefusedAndSavesNothing) {
    WriteFile(dest("version.txt"), "older copy");
    EXPECT_EQ(fetch(url("/missing/version.txt"), dest("version.txt")), DownloadResult::Refused);
    EXPECT_EQ(ReadFile(dest("version.txt")), QByteArray("older copy"));
    EXPECT_TRUE(LastDownloadError().contains("404")) << LastDownloadError().toStdString();
    EXPECT_EQ(fetch(url("/missing/N45W074.hgt.zip"), dest("N45W074.hgt.zip")), DownloadResult::Refused);
    EXPECT_FALSE(QFile::exists(dest("N45W074.hgt.zip")));
}

TEST_F(DownloadFileTest, ServerErrorIsAFailedConnection) {
    EXPECT_EQ(fetch(url("/error/file.txt"), dest("file.txt")), DownloadResult::Failed);
    EXPECT_FALSE(QFile::exists(dest("file.txt")));
    EXPECT_EQ(taskState().StatusText, QStringLiteral("*** Failed connecting to internet ***"));
}

TEST_F(DownloadFileTest, RefusedConnectionKeepsTheDestinationAndSaysSo) {
    WriteFile(dest("keep.zip"), "PK old");
    const QString from = "http://127.0.0.1:" + QString::number(testsupport::ClosedLoopbackPort()) + "/x.zip";
    EXPECT_EQ(fetch(from, dest("keep.zip")), DownloadResult::Failed);
    EXPECT_EQ(ReadFile(dest("keep.zip")), QByteArray("PK old"));
    EXPECT_EQ(taskState().StatusText, QStringLiteral("*** Failed connecting to internet ***"));
    EXPECT_TRUE(LastDownloadError().startsWith(from)) << LastDownloadError().toStdString();
}

TEST_F(DownloadFileTest, RefusedConnectionWithShowErrorsAsksNothingButShowsTheBox) {
    testsupport::MessageCapture capture;
    const QString from = "http://127.0.0.1:" + QString::number(testsupport::ClosedLoopbackPort()) + "/x.gif";
    EXPECT_EQ(DownloadFile(from, dest("x.gif"), "map", true, true, false), DownloadResult::Failed);
    ASSERT_EQ(capture.messages().size(), 1u);
    EXPECT_EQ(capture.messages()[0].text, QStringLiteral("*** Failed connecting to internet ***"));
    EXPECT_EQ(capture.messages()[0].style, MsgStyle::Critical);
}

TEST_F(DownloadFileTest, EmptyBodyIsAFailureAndLeavesAnEmptyFile) {
    EXPECT_EQ(fetch(url("/empty/e.txt"), dest("e.txt")), DownloadResult::Failed);
    ASSERT_TRUE(QFile::exists(dest("e.txt")));
    EXPECT_EQ(QFileInfo(dest("e.txt")).size(), 0);
}

TEST_F(DownloadFileTest, StopDuringTransferRemovesThePartialFile) {
    WriteFile(dest("slow.zip"), "PK old");
    QTimer::singleShot(300, [] { SetTaskCodeForTests(0); });   // the user's Stop
    EXPECT_EQ(fetch(url("/slow/slow.zip"), dest("slow.zip")), DownloadResult::Refused);
    EXPECT_FALSE(QFile::exists(dest("slow.zip")));
    EXPECT_TRUE(leftovers().isEmpty()) << leftovers().join(' ').toStdString();
}

TEST_F(DownloadFileTest, WithoutARunningTaskNothingIsKept) {
    ASSERT_FALSE(TaskGoesOn());
    EXPECT_EQ(DownloadFile(url("/files/note.txt"), dest("n.txt"), "", false, false, false),
              DownloadResult::Refused);
    EXPECT_FALSE(QFile::exists(dest("n.txt")));
}

TEST_F(DownloadFileTest, WithoutProgressTheCallersTaskIsLeftAlone) {
    BeginTask(Task::MergePictures);
    taskState().ProgressTotal = 480;
    EXPECT_EQ(DownloadFile(url("/files/tile.zip"), dest("t.zip"), "", false, false, true), DownloadResult::Done);
    EXPECT_TRUE(TaskRuns(Task::MergePictures));
    EXPECT_EQ(taskState().ProgressTotal, 480.f);
}

TEST_F(DownloadFileTest, AnnouncedDownloadRunsAsTaskNineteenAndShowsKilobytes) {
    BeginTask(Task::ExtractSrtm);
    EXPECT_EQ(fetch(url("/files/k1500.txt"), dest("a.txt")), DownloadResult::Done);
    EXPECT_TRUE(TaskRuns(Task::Download));   // left running for the caller to end
    EXPECT_EQ(taskState().ProgressTotal, 100.f);
    EXPECT_EQ(taskState().StatusText, QStringLiteral("Getting file from internet...label  1k"));
    EXPECT_EQ(fetch(url("/files/k1000.txt"), dest("b.txt")), DownloadResult::Done);
    EXPECT_EQ(taskState().StatusText, QStringLiteral("Getting file from internet...label"));
}

// A stalled server no longer holds the task until the user gives up.
TEST_F(DownloadFileTest, StalledServerTimesOut) {
    internet::SetDownloadLimits({5, 1, QString()});
    EXPECT_EQ(fetch(url("/stall/s.zip"), dest("s.zip")), DownloadResult::Failed);
    EXPECT_FALSE(QFile::exists(dest("s.zip")));
    EXPECT_TRUE(leftovers().isEmpty()) << leftovers().join(' ').toStdString();
    EXPECT_EQ(taskState().StatusText, QStringLiteral("*** Failed connecting to internet ***"));
}

// A disk that fills up after the first chunk is a failure, and the cut-off
// file is not left behind as if it were the download.
TEST_F(DownloadFileTest, WriteFailureAfterTheFirstChunkIsAFailure) {
    WriteFile(dest("big.bin"), "old");
    std::int16_t result = 0;
    testsupport::WithFileSizeLimit(8 * 1024, [&] { result = fetch(url("/files/big.bin"), dest("big.bin")); });
    EXPECT_EQ(result, DownloadResult::Failed);
    EXPECT_FALSE(QFile::exists(dest("big.bin")));
    EXPECT_TRUE(leftovers().isEmpty()) << leftovers().join(' ').toStdString();
    EXPECT_TRUE(LastDownloadError().startsWith(dest("big.bin"))) << LastDownloadError().toStdString();
}

TEST_F(DownloadFileTest, DestinationInAMissingFolderIsAFailure) {
    EXPECT_EQ(fetch(url("/files/note.txt"), dest("no/such/folder/n.txt")), DownloadResult::Failed);
}

TEST_F(DownloadFileTest, ProxyOfTheSessionIsUsedUntilTheSessionCloses) {
    QTemporaryDir empty;
    LoopbackServer proxyA, proxyB;
    ASSERT_TRUE(proxyA.start("http_test_server.py", {empty.path(), "--name", "A"})) << proxyA.error().toStdString();
    ASSERT_TRUE(proxyB.start("http_test_server.py", {empty.path(), "--name", "B"})) << proxyB.error().toStdString();
    const QString far = "http://tiles.example.invalid/t/1.txt";

    WriteSetting("Proxyname", "127.0.0.1:" + QString::number(proxyA.port()));
    ASSERT_EQ(fetch(far, dest("1.txt")), DownloadResult::Done);
    EXPECT_EQ(ReadFile(dest("1.txt")), QByteArray("proxy A ") + far.toLatin1());

    // The options dialog writes the new proxy and closes the session.
    WriteSetting("Proxyname", "127.0.0.1:" + QString::number(proxyB.port()));
    ASSERT_EQ(fetch(far, dest("2.txt")), DownloadResult::Done);
    EXPECT_EQ(ReadFile(dest("2.txt")), QByteArray("proxy A ") + far.toLatin1());
    CloseInternet();
    ASSERT_EQ(fetch(far, dest("3.txt")), DownloadResult::Done);
    EXPECT_EQ(ReadFile(dest("3.txt")), QByteArray("proxy B ") + far.toLatin1());
}

// A proxy that refuses the tunnel to an https server is named as what
// refused: no server status was ever received.
TEST_F(DownloadFileTest, AProxyRefusingTheTunnelIsNamedAsSuch) {
    QTemporaryDir empty;
    LoopbackServer proxy;
    ASSERT_TRUE(proxy.start("http_test_server.py", {empty.path(), "--name", "P"})) << proxy.error().toStdString();
    WriteSetting("Proxyname", "127.0.0.1:" + QString::number(proxy.port()));
    WriteFile(dest("keep.zip"), "PK old");
    const QString from = "https://tiles.example.invalid/t/1.zip";
    EXPECT_EQ(fetch(from, dest("keep.zip")), DownloadResult::Failed);
    EXPECT_EQ(ReadFile(dest("keep.zip")), QByteArray("PK old"));
    EXPECT_EQ(taskState().StatusText, QStringLiteral("*** Failed connecting to internet ***"));
    EXPECT_EQ(LastDownloadError(), from + ": the proxy refused to connect to the server (it answered with status 403)");
}

// A proxy that wants a login is named as the proxy, in words, on both
// roads: the request it would forward (plain http) and the tunnel it would
// open (https). The destination is left alone, as for any failed connection.
// With the login in the proxy setting the request goes through; a login it
// does not take is named as refused.
TEST_F(DownloadFileTest, AProxyAskingForALoginIsNamedOnEveryRoad) {
    QTemporaryDir empty;
    LoopbackServer proxy;
    ASSERT_TRUE(proxy.start("http_test_server.py", {empty.path(), "--name", "P", "--proxy-login", "user:secret"}))
        << proxy.error().toStdString();
    const QString hostPort = "127.0.0.1:" + QString::number(proxy.port());
    // Every 407 says where a login is given.
    const QString where = "; give the proxy's user name and password in Options > Internet, page \"Proxy\"";
    const QString asks = ": the proxy " + hostPort +
                         " asks for a user name and password, and the proxy setting gives none (it answered 407, "
                         "Proxy Authentication Required)" + where;
    const QString refuses = ": the proxy " + hostPort +
                            " refused the user name and password it was given (it answered 407, Proxy "
                            "Authentication Required)" + where;
    const struct {
        const char* road;
        QString from;
        QString proxySetting;
        QString says;
    } cases[] = {
        {"plain, no login", "http://tiles.example.invalid/t/1.zip", hostPort, asks},
        {"tunnel, no login", "https://tiles.example.invalid/t/1.zip", hostPort, asks},
        {"plain, wrong login", "http://tiles.example.invalid/t/1.zip", "user:guess@" + hostPort, refuses},
        {"tunnel, wrong login", "https://tiles.example.invalid/t/1.zip", "user:guess@" + hostPort, refuses},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.road);
        WriteSetting("Proxyname", c.proxySetting);
        CloseInternet();
        WriteFile(dest("keep.zip"), "PK old");
        EXPECT_EQ(fetch(c.from, dest("keep.zip")), DownloadResult::Failed);
        EXPECT_EQ(ReadFile(dest("keep.zip")), QByteArray("PK old"));
        EXPECT_EQ(taskState().StatusText, QStringLiteral("*** Failed connecting to internet ***"));
        EXPECT_EQ(LastDownloadError(), c.from + c.says);
        // The box shows it whole too: the advice names no login to hide.
        QStringList boxed;
        SetMessageResponder([&](const QString& text, int) {
            boxed << text;
            return MsgResult::Ok;
        });
        ShowMessage(LastDownloadError());
        SetMessageResponder({});
        EXPECT_EQ(boxed, QStringList{c.from + c.says});
        EndTask();
    }

    WriteSetting("Proxyname", "user:secret@" + hostPort);
    CloseInternet();
    const QString far = "http://tiles.example.invalid/t/1.txt";
    ASSERT_EQ(fetch(far, dest("1.txt")), DownloadResult::Done) << LastDownloadError().toStdString();
    EXPECT_EQ(ReadFile(dest("1.txt")), QByteArray("proxy P ") + far.toLatin1());
}

// A login in a download address goes to the server and nowhere else: the
// failure's text, the status line and a message built from them name the
// address without it.
TEST_F(DownloadFileTest, ALoginInTheAddressIsNeverShown) {
    const QString hostPort = "127.0.0.1:" + QString::number(s_http->port());
    const QString from = "http://tiles:TopSecret@" + hostPort + "/missing/N45W074.hgt.zip";
    QStringList shown;
    SetMessageResponder([&](const QString& text, int) {
        shown << text;
        return MsgResult::Ok;
    });
    // The label is what the SRTM reader announces: the address it fetches.
    EXPECT_EQ(DownloadFile(from, dest("N45W074.hgt.zip"), from, true, true, false), DownloadResult::Refused);
    const QString statusLine = taskState().StatusText;
    const QString error = LastDownloadError();
    ShowMessage("SRTM file not found\r\n" + error);
    SetMessageResponder({});
    EXPECT_EQ(error, "http://" + hostPort + "/missing/N45W074.hgt.zip: the server answered with status 404");
    EXPECT_TRUE(statusLine.endsWith("http://" + hostPort + "/missing/N45W074.hgt.zip")) << statusLine.toStdString();
    ASSERT_EQ(shown.size(), 1);
    EXPECT_EQ(shown[0], "SRTM file not found\r\n" + error);
    for (const QString& text : {statusLine, error, shown.join(' ')}) EXPECT_FALSE(text.contains("TopSecret"));
}

// A login whose password holds "/", "?", "#" or a blank, written escaped as
// an address holds them (a blank may stand as it is): the login is handed
// to the server apart from the address, decoded once, and the download goes
// through. The login never reaches the status line, a message or the
// failure's text. Addresses of the same kind that cannot be fetched (FTP
// sent to a web server; no scheme, which names a file on this machine) fail
// as such, named without their password. (An unescaped sign that ends the
// server part is a doubtful address: see StandardReadingTest.)
TEST_F(DownloadFileTest, ALoginWithSignsInItsPasswordReachesTheServerAndIsNeverShown) {
    const auto expectNothingShown = [](const QStringList& texts) {
        for (const QString& text : texts)
            EXPECT_FALSE(text.contains("Secret") || text.contains("ecret") || text.contains("Top"))
                << text.toStdString();
    };
    const struct {
        const char* name;
        QString password;
    } logins[] = {
        {"slash", "Top/Secret"},          {"question mark", "Top?Secret"}, {"hash", "Top#Secret"},
        {"blank", "Top Secret"},          {"digits first", "2024#Secret"}, {"date", "Top12/05/Secret"},
    };
    for (const auto& c : logins) {
        SCOPED_TRACE(c.name);
        LoopbackServer site;
        ASSERT_TRUE(site.start("http_test_server.py", {s_served->path(), "--name", "S", "--site-digest", "bob:" + c.password}))
            << site.error().toStdString();
        const QString written = c.password == "Top Secret"
                                    ? c.password
                                    : QString::fromLatin1(QUrl::toPercentEncoding(c.password));
        const QString from = "http://bob:" + written + "@127.0.0.1:" + QString::number(site.port()) +
                             "/digest/note.txt";
        QStringList shown;
        SetMessageResponder([&](const QString& text, int) {
            shown << text;
            return MsgResult::Ok;
        });
        // Announced with the address as its label, as the SRTM reader does.
        const std::int16_t result = DownloadFile(from, dest("note.txt"), from, true, true, false);
        const QString statusLine = taskState().StatusText;
        SetMessageResponder({});
        EXPECT_EQ(result, DownloadResult::Done) << LastDownloadError().toStdString();
        EXPECT_EQ(ReadFile(dest("note.txt")), kText);
        expectNothingShown({statusLine, LastDownloadError(), shown.join(' ')});
        EndTask();
    }

    const QString hostPort = "127.0.0.1:" + QString::number(s_http->port());
    const struct {
        const char* name;
        QString from;
        QString named;   // how the failure names the address
    } failing[] = {
        {"ftp to a web server", "ftp://bob:T%2Fo%3Fp%23S ecret@" + hostPort + "/files/note.txt",
         "ftp://" + hostPort + "/files/note.txt"},
        // No scheme: a file of this machine (the login was registered whole
        // by the downloads above, escaped and decoded, and goes whole).
        {"no scheme", "bob:Top/Secret@" + hostPort + "/files/note.txt", hostPort + "/files/note.txt"},
    };
    for (const auto& c : failing) {
        SCOPED_TRACE(c.name);
        QStringList shown;
        SetMessageResponder([&](const QString& text, int) {
            shown << text;
            return MsgResult::Ok;
        });
        const std::int16_t result = DownloadFile(c.from, dest("note.txt"), c.from, true, true, false);
        const QString statusLine = taskState().StatusText;
        const QString error = LastDownloadError();
        ShowMessage("SRTM file not found\r\n" + error);
        SetMessageResponder({});
        EXPECT_NE(result, DownloadResult::Done);
        EXPECT_TRUE(error.startsWith(c.named + ": ")) << error.toStdString();
        expectNothingShown({statusLine, error, shown.join(' ')});
        EndTask();
    }
}

// A proxy whose password holds "#" and "/", written escaped, takes its login
// decoded once, and the download goes through the proxy.
TEST_F(DownloadFileTest, AProxyPasswordWithSignsReachesTheProxy) {
    LoopbackServer proxy;
    ASSERT_TRUE(proxy.start("http_test_server.py", {s_served->path(), "--name", "P", "--proxy-digest", "club:20#24/x"}))
        << proxy.error().toStdString();
    const QString far = "http://tiles.example.invalid/t/1.txt";
    WriteSetting("Proxyname", "club:20%2324%2Fx@127.0.0.1:" + QString::number(proxy.port()));
    CloseInternet();
    ASSERT_EQ(fetch(far, dest("1.txt")), DownloadResult::Done) << LastDownloadError().toStdString();
    EXPECT_EQ(ReadFile(dest("1.txt")), QByteArray("proxy P ") + far.toLatin1());
    EndTask();
    WriteSetting("Proxyname", QString());
    CloseInternet();
}

// User names of every shape (dotted, a mail address, escaped or not) with
// passwords led by a sign (written escaped where the sign would end or split
// the login), on servers that take only that login: as the
// download site by Basic and by Digest, and as the proxy by Basic and by
// Digest. Each login reaches its server, a file the server lacks is named
// by its address without the login, the setting that holds it makes the
// settings file private, and no 3-character piece of the password shows.
TEST_F(DownloadFileTest, EveryUserNameAndSignLedPasswordReachesTheServerOnEveryRoad) {
    const char* const users[] = {"anna.kowalska", "j.smith", "ana@example.org", "ana%40example.org"};
    const char* const passwords[] = {"%23Summer7", "%2FSecret99", "%3Fx%40y%2FZ1", "%40Home2", ":pa ss3"};
    const QString savedFile = SettingsFilePath();
    const QString ini = m_dir.filePath("vlt.ini");
    constexpr QFileDevice::Permissions kShared = QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                 QFileDevice::ReadGroup | QFileDevice::ReadOther;
    QStringList shown;
    SetMessageResponder([&](const QString& text, int) {
        shown << text;
        return MsgResult::Ok;
    });
    for (const char* user : users) {
        for (const char* password : passwords) {
            const QString login = QString::fromUtf8(user) + ':' + QString::fromUtf8(password);
            const QString served = QString::fromUtf8(user).replace("%40", "@") + ':' +
                                   QString::fromUtf8(platform::PercentDecoded(QString::fromUtf8(password)));
            SCOPED_TRACE(login.toStdString());
            shown.clear();
            QStringList seen;   // every text the user could read
            LoopbackServer basic, digest;
            ASSERT_TRUE(basic.start("http_test_server.py",
                                    {s_served->path(), "--name", "P", "--site-login", served, "--proxy-login", served}))
                << basic.error().toStdString();
            ASSERT_TRUE(digest.start("http_test_server.py", {s_served->path(), "--name", "P", "--site-digest", served,
                                                             "--proxy-digest", served}))
                << digest.error().toStdString();
            for (const auto& [server, kind] : {std::pair{&basic, "/basic/"}, std::pair{&digest, "/digest/"}}) {
                const QString hostPort = "127.0.0.1:" + QString::number(server->port());
                // An "@" of a user name typed unescaped: the network library's
                // parser ends the login at the first "@" and refuses the site's
                // address; the message offers it written escaped. (A proxy
                // setting is no address to parse: it keeps its login whole.)
                const QString written = QString::fromUtf8(user).replace('@', "%40") + ':' + QString::fromUtf8(password);
                const QString from = "http://" + written + '@' + hostPort + kind + "note.txt";
                if (written != login) {
                    EXPECT_EQ(fetch("http://" + login + '@' + hostPort + kind + "note.txt", dest("note.txt")),
                              DownloadResult::Failed);
                    const QString offered = QString(from).replace(' ', "%20");   // a blank too, escaped
                    EXPECT_TRUE(LastDownloadError().endsWith("write the address as " + offered + " ."))
                        << LastDownloadError().toStdString();
                    seen << taskState().StatusText;   // the message holds the address to take
                    EndTask();
                }
                QFile::remove(dest("note.txt"));
                ASSERT_EQ(DownloadFile(from, dest("note.txt"), from, true, true, false), DownloadResult::Done)
                    << LastDownloadError().toStdString();
                EXPECT_EQ(ReadFile(dest("note.txt")), kText);
                seen << taskState().StatusText;
                EndTask();
                // A file the server lacks: named without the login.
                const QString missing = "http://" + written + '@' + hostPort + "/missing/N45W074.hgt.zip";
                EXPECT_EQ(fetch(missing, dest("N45W074.hgt.zip")), DownloadResult::Refused);
                EXPECT_EQ(LastDownloadError(),
                          "http://" + hostPort + "/missing/N45W074.hgt.zip: the server answered with status 404");
                ShowMessage("SRTM file not found\r\n" + LastDownloadError());
                seen << taskState().StatusText << LastDownloadError();
                EndTask();
                // The same login as the proxy.
                WriteSetting("Proxyname", login + '@' + hostPort);
                CloseInternet();
                const QString far = "http://tiles.example.invalid/t/1.txt";
                ASSERT_EQ(fetch(far, dest("1.txt")), DownloadResult::Done) << LastDownloadError().toStdString();
                EXPECT_EQ(ReadFile(dest("1.txt")), QByteArray("proxy P ") + far.toLatin1());
                seen << taskState().StatusText << LastDownloadError();
                EndTask();
                WriteSetting("Proxyname", QString());
                CloseInternet();
                // Kept as the download site, or as the proxy: the file is private.
                for (const auto& [key, value] :
                     {std::pair{QString("SRTMinternetPath"), from}, std::pair{QString("Proxyname"), login + '@' + hostPort}}) {
                    testsupport::WriteFile(ini, "GPStx\t33\r\n");
                    QFile::setPermissions(ini, kShared);
                    SetSettingsFilePath(ini);
                    WriteSetting(key, value);
                    EXPECT_EQ(QFile::permissions(ini) & kShared, QFileDevice::ReadOwner | QFileDevice::WriteOwner)
                        << key.toStdString();
                    SetSettingsFilePath(savedFile);
                }
            }
            seen << shown;
            for (const QString& text : seen)
                for (const QString& secret : {QString::fromUtf8(password),
                                              QString::fromUtf8(platform::PercentDecoded(QString::fromUtf8(password)))})
                    for (qsizetype i = 0; i + 3 <= secret.size(); ++i) {
                        const QString piece = secret.mid(i, 3);
                        // What the program's own sentences say anyway.
                        if (QStringLiteral("SRTM file not found\r\nhttp://127.0.0.1:/missing/N45W074.hgt.zip: the "
                                           "server answered with status 404 Getting file from internet")
                                .contains(piece))
                            continue;
                        // What the user name shows, escaped in an address ("%40").
                        if (QString::fromUtf8(user).replace('@', "%40").contains(piece)) continue;
                        EXPECT_FALSE(text.contains(piece)) << text.toStdString();
                    }
        }
    }
    SetMessageResponder({});
}

// Addresses without a login, of the shapes people give (a one-word host
// with a port, "@" in the path, the query or the fragment): each goes to its
// own server byte for byte, with no login, and a failure names it whole.
TEST_F(DownloadFileTest, AnAddressWithoutALoginGoesToItsOwnServerByteForByte) {
    LoopbackServer proxy;
    ASSERT_TRUE(proxy.start("http_test_server.py", {s_served->path(), "--name", "P"})) << proxy.error().toStdString();
    WriteSetting("Proxyname", "127.0.0.1:" + QString::number(proxy.port()));
    CloseInternet();
    const char* const addresses[] = {
        "http://nas:8080/@scope/srtm/N45W074.hgt.zip",
        "http://mapserver:8080/users/ana@work/srtm/N45W074.hgt.zip",
        "http://nas:8080/snap@2024.01.15/x.zip",
        "http://gw:3128/a@b/N45W074.hgt.zip",
        // With its "@" written %40: unescaped, a server's name after the "@"
        // makes the address doubtful (see StandardReadingTest).
        "http://host:8080/mirror/user%40mirror.example.org/srtm/N45W074.hgt.zip",
        "http://nas:8080/tiles/50%off/N45W074.hgt.zip?to=ana@example.org#part@2",
    };
    for (const char* address : addresses) {
        SCOPED_TRACE(address);
        const QString from = QString::fromUtf8(address);
        ASSERT_EQ(fetch(from, dest("t.txt")), DownloadResult::Done) << LastDownloadError().toStdString();
        // The proxy answers with the address it was asked for, less its
        // fragment, which stays with the client.
        EXPECT_EQ(ReadFile(dest("t.txt")), QByteArray("proxy P ") + from.section('#', 0, 0).toUtf8());
        EXPECT_FALSE(platform::HoldsLoginPassword(from));
        EndTask();
    }
    WriteSetting("Proxyname", QString());
    CloseInternet();
}

// "%" in a password: a valid escape is decoded once on its way to the
// server, an invalid one ("50%off") goes as typed. The proxy's password box
// holds the password itself, no address: "p%41ss" typed there reaches the
// proxy as "p%41ss" (the setting stores it escaped, "p%2541ss").
TEST_F(DownloadFileTest, PercentSignsInAPasswordReachTheServerAsMeant) {
    const struct {
        const char* written;   // in the address
        const char* served;    // what the server takes
    } cases[] = {{"50%off", "50%off"}, {"p%41ss", "pAss"}, {"p%2541ss", "p%41ss"}, {"100%", "100%"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.written);
        LoopbackServer site;
        ASSERT_TRUE(site.start("http_test_server.py", {s_served->path(), "--name", "S", "--site-login",
                                                       QString("bob:") + c.served}))
            << site.error().toStdString();
        const QString from = QString("http://bob:") + c.written + "@127.0.0.1:" + QString::number(site.port()) +
                             "/basic/note.txt";
        ASSERT_EQ(fetch(from, dest("note.txt")), DownloadResult::Done) << LastDownloadError().toStdString();
        EXPECT_EQ(ReadFile(dest("note.txt")), kText);
        EndTask();
    }
    LoopbackServer proxy;
    ASSERT_TRUE(proxy.start("http_test_server.py", {s_served->path(), "--name", "P", "--proxy-login", "club:p%41ss"}))
        << proxy.error().toStdString();
    internet::InternetOptions options = internet::CurrentInternetOptions();
    options.useProxy = true;
    options.proxyHost = "127.0.0.1";
    options.proxyPort = QString::number(proxy.port());
    options.proxyUser = "club";
    options.proxyPassword = "p%41ss";
    internet::StoreInternetOptions(options);
    EXPECT_EQ(ReadSetting("Proxyname", QString()), "club:p%2541ss@127.0.0.1:" + QString::number(proxy.port()));
    EXPECT_EQ(internet::CurrentInternetOptions().proxyPassword, "p%41ss");
    const QString far = "http://tiles.example.invalid/t/1.txt";
    ASSERT_EQ(fetch(far, dest("1.txt")), DownloadResult::Done) << LastDownloadError().toStdString();
    EXPECT_EQ(ReadFile(dest("1.txt")), QByteArray("proxy P ") + far.toLatin1());
    EndTask();
    WriteSetting("Proxyname", QString());
    programSettings().imagery.Proxyname.clear();
    CloseInternet();
}

// A site that wants a login says so: one it was given is named as refused,
// none given as asked for; the right one goes through. The password never
// shows.
TEST_F(DownloadFileTest, ASiteRefusingALoginSaysSo) {
    LoopbackServer site;
    ASSERT_TRUE(site.start("http_test_server.py", {s_served->path(), "--name", "S", "--site-digest", "ann:pw x"}))
        << site.error().toStdString();
    const QString hostPort = "127.0.0.1:" + QString::number(site.port());
    const QString shown = "http://" + hostPort + "/digest/note.txt";
    const struct {
        const char* name;
        QString from;
        QString says;
    } cases[] = {
        {"wrong password", "http://ann:Wr0ngSecret@" + hostPort + "/digest/note.txt",
         ": the server refused the user name and password it was given (it answered 401, Unauthorized); check "
         "the user name and password in the address"},
        {"user name alone", "http://ann@" + hostPort + "/digest/note.txt",
         ": the server refused the user name it was given (it answered 401, Unauthorized); check the user name "
         "in the address, and give the password as user:password@ before the server's name"},
        {"no login", shown,
         ": the server asks for a user name and password, and the address gives none (it answered 401, "
         "Unauthorized); give them in the address as user:password@ before the server's name"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(fetch(c.from, dest("note.txt")), DownloadResult::Refused);
        EXPECT_FALSE(QFile::exists(dest("note.txt")));
        // Whole, the program's own advice "user:password@" included, and so
        // in the box that shows it.
        EXPECT_EQ(LastDownloadError(), shown + c.says);
        QStringList boxed;
        SetMessageResponder([&](const QString& text, int) {
            boxed << text;
            return MsgResult::Ok;
        });
        ShowMessage("SRTM file not found\r\n" + LastDownloadError());
        SetMessageResponder({});
        EXPECT_EQ(boxed, QStringList{"SRTM file not found\r\n" + shown + c.says});
        EndTask();
    }
    ASSERT_EQ(fetch("http://ann:pw%20x@" + hostPort + "/digest/note.txt", dest("note.txt")), DownloadResult::Done)
        << LastDownloadError().toStdString();
    EXPECT_EQ(ReadFile(dest("note.txt")), kText);
}

// A proxy that is not there, or that drops the connection, is named as the
// proxy: the tile server was never reached and is not to blame.
TEST_F(DownloadFileTest, AProxyThatFailsIsNamedAsTheProxy) {
    QTemporaryDir empty;
    LoopbackServer dropping;
    ASSERT_TRUE(dropping.start("http_test_server.py", {empty.path(), "--name", "D"})) << dropping.error().toStdString();
    // Reserved for this test and listened on by nobody.
    const QString closed = "127.0.0.1:" + QString::number(testsupport::ReserveLoopbackPort());
    const QString open = "127.0.0.1:" + QString::number(dropping.port());
    const struct {
        const char* name;
        QString proxySetting;
        QString from;
        QString says;
    } cases[] = {
        {"closed port", closed, "http://tiles.example.invalid/t/1.zip",
         ": the proxy " + closed + " could not be reached ("},
        {"closed port, with a login", "club:s3cret@" + closed, "http://tiles.example.invalid/t/1.zip",
         ": the proxy " + closed + " could not be reached ("},
        {"closed port, tunnel", closed, "https://tiles.example.invalid/t/1.zip",
         ": the proxy " + closed + " could not be reached ("},
        {"dropped", open, "http://tiles.example.invalid/drop/1.zip",
         ": the proxy " + open + " dropped the connection before the server's answer came ("},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        WriteSetting("Proxyname", c.proxySetting);
        CloseInternet();
        WriteFile(dest("keep.zip"), "PK old");
        EXPECT_EQ(fetch(c.from, dest("keep.zip")), DownloadResult::Failed);
        EXPECT_EQ(ReadFile(dest("keep.zip")), QByteArray("PK old"));
        EXPECT_TRUE(LastDownloadError().startsWith(c.from + c.says)) << LastDownloadError().toStdString();
        EXPECT_FALSE(LastDownloadError().contains("s3cret"));
        EndTask();
    }
}

// https addresses go to the internet, with the server's certificate checked.
TEST_F(DownloadFileTest, HttpsIsDownloadedWithTheCertificateChecked) {
    QTemporaryDir tls;
    ASSERT_TRUE(testsupport::MakeLoopbackCertificate(tls.path()));
    LoopbackServer https;
    ASSERT_TRUE(https.start("http_test_server.py",
                            {s_served->path(), "--tls", tls.filePath("cert.pem"), tls.filePath("key.pem")}))
        << https.error().toStdString();
    const QString from = https.url("/files/tile.zip", "https");

    EXPECT_EQ(fetch(from, dest("untrusted.zip")), DownloadResult::Failed);
    EXPECT_FALSE(QFile::exists(dest("untrusted.zip")));

    internet::SetDownloadLimits({10, 30, tls.filePath("cert.pem")});
    EXPECT_EQ(fetch(from, dest("trusted.zip")), DownloadResult::Done);
    EXPECT_EQ(ReadFile(dest("trusted.zip")), kZip);
}

// Any other text is a file path.
TEST_F(DownloadFileTest, LocalSourceIsCopied) {
    QTemporaryDir src;
    QDir(src.path()).mkdir("sub");
    WriteFile(src.filePath("sub/N45W074.hgt.zip"), kZip);
    BeginTask(Task::ExtractSrtm);
    EXPECT_EQ(fetch(src.filePath("sub/N45W074.hgt.zip"), dest("a.zip")), DownloadResult::Done);
    EXPECT_EQ(ReadFile(dest("a.zip")), kZip);
    QString backslashed = src.filePath("sub/N45W074.hgt.zip");
    backslashed.replace('/', '\\');
    EXPECT_EQ(fetch(backslashed, dest("b.zip")), DownloadResult::Done);
    EXPECT_EQ(ReadFile(dest("b.zip")), kZip);
}

TEST_F(DownloadFileTest, MissingLocalSourceLeavesTheDestination) {
    WriteFile(dest("a.zip"), "PK old");
    EXPECT_EQ(fetch(m_dir.filePath("nowhere.zip"), dest("a.zip")), DownloadResult::Refused);
    EXPECT_EQ(ReadFile(dest("a.zip")), QByteArray("PK old"));
}

TEST_F(DownloadFileTest, LocalCopyWithoutATaskIsRemoved) {
    QTemporaryDir src;
    WriteFile(src.filePath("n.txt"), kText);
    EXPECT_EQ(DownloadFile(src.filePath("n.txt"), dest("n.txt"), "", false, false, false),
              DownloadResult::Refused);
    EXPECT_FALSE(QFile::exists(dest("n.txt")));
}

// Every destination is a file of the program's own: a link standing under
// its name, dangling or not, is replaced by the download (over the internet
// or copied from a path), and what it led to is left as it was.
TEST_F(DownloadFileTest, ALinkUnderTheDestinationIsReplacedNeverWrittenThrough) {
    QTemporaryDir src;
    WriteFile(src.filePath("N45W074.hgt.zip"), kZip);
    const struct {
        const char* name;
        QString from;
    } sources[] = {{"internet", url("/files/tile.zip")}, {"local copy", src.filePath("N45W074.hgt.zip")}};
    for (const auto& source : sources) {
        for (const bool dangling : {true, false}) {
            SCOPED_TRACE(std::string(source.name) + (dangling ? ", dangling link" : ", link to a file of the user's"));
            QTemporaryDir outside;
            const QString target = outside.filePath(dangling ? "newfile" : "notes.txt");
            if (!dangling) WriteFile(target, "the user's notes");
            const QString to = dest("vltmp1234.zip");
            QFile::remove(to);
            ASSERT_TRUE(QFile::link(target, to));
            BeginTask(Task::ExtractSrtm);
            EXPECT_EQ(fetch(source.from, to), DownloadResult::Done) << LastDownloadError().toStdString();
            EndTask();
            EXPECT_FALSE(QFileInfo(to).isSymLink());
            EXPECT_EQ(ReadFile(to), kZip);
            if (dangling) {
                EXPECT_FALSE(QFileInfo::exists(target)) << "written through the link";
            } else {
                EXPECT_EQ(ReadFile(target), "the user's notes");
            }
            EXPECT_EQ(QDir(outside.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).size(), dangling ? 0 : 1);
            QFile::remove(to);
        }
    }
}

TEST(DownloadCaptions, Texts) {
    EXPECT_EQ(GetFromInternetCaption(), QStringLiteral("Get from internet... "));
    testsupport::MessageCapture capture;
    ShowMapDownloadError();
    ASSERT_EQ(capture.messages().size(), 1u);
    EXPECT_EQ(capture.messages()[0].text,
              QStringLiteral("Unabled to get Map picture\r\nPlease verify your internet connexion"));
    EXPECT_EQ(capture.messages()[0].style, MsgStyle::Exclamation);
}

} // namespace

namespace {

// The test host override: scheme and host replaced, path and query kept,
// FTP and local paths untouched, nothing changed once cleared.
TEST(TestHostOverride, KeepsPathAndQuery) {
    internet::SetTestHostOverride("http://127.0.0.1:8080/");
    EXPECT_EQ(internet::ApplyTestHostOverride("https://tile.example.org/12/1205/1540.png"),
              "http://127.0.0.1:8080/12/1205/1540.png");
    EXPECT_EQ(internet::ApplyTestHostOverride("HTTP://a.b:81/kh?v=46&t=trt"), "http://127.0.0.1:8080/kh?v=46&t=trt");
    EXPECT_EQ(internet::ApplyTestHostOverride("http://host.only"), "http://127.0.0.1:8080/");
    EXPECT_EQ(internet::ApplyTestHostOverride("ftp://host/file.zip"), "ftp://host/file.zip");
    EXPECT_EQ(internet::ApplyTestHostOverride("/tmp/tiles/r0.png"), "/tmp/tiles/r0.png");
    internet::SetTestHostOverride(QString());
    EXPECT_EQ(internet::ApplyTestHostOverride("https://tile.example.org/1.png"), "https://tile.example.org/1.png");
}

} // namespace
