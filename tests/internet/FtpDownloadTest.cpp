// DownloadFile over FTP against anonymous servers on 127.0.0.1: our own
// connection (direct FTP) and FTP addresses in passive and active mode.
#include "core/Settings.h"
#include "core/TaskControl.h"
#include "internet/DownloadEngine.h"
#include "platform/UrlLogins.h"
#include "tests/internet/LoopbackServer.h"
#include "tests/support/TestSupport.h"

#include <QFile>
#include <QTemporaryDir>

#include <QUrl>
#include <gtest/gtest.h>

#include <utility>

namespace {

using testsupport::LoopbackServer;
using testsupport::ReadFile;
using testsupport::WriteFile;

const QByteArray kTileA = QByteArray("PK\x03\x04", 4) + QByteArray(5000, 'a');
const QByteArray kTileB = QByteArray("PK\x03\x04", 4) + QByteArray(3000, 'b');

class FtpDownloadTest : public ::testing::Test {
protected:
    void SetUp() override {
        testsupport::ClearProxyEnvironment();
        WriteFile(m_siteA.filePath("N45W074.hgt.zip"), kTileA);
        WriteFile(m_siteB.filePath("N45W074.hgt.zip"), kTileB);
        ASSERT_TRUE(m_ftpA.start("ftp_test_server.py", {m_siteA.path()})) << m_ftpA.error().toStdString();
        WriteSetting("Proxyname", QString());
        CloseInternet();
        internet::SetDownloadLimits({10, 30, QString()});   // a loaded machine may keep the stand-in waiting
        BeginTask(Task::ExtractSrtm);
    }
    void TearDown() override {
        if (TaskGoesOn()) EndTask();
        internet::SetDownloadLimits({});
    }
    std::int16_t fetch(const QString& from, const QString& to) {
        return DownloadFile(from, to, "N45W074.hgt 1/1", false, true, false);
    }
    QString dest(const QString& name) const { return m_dir.filePath(name); }

    QTemporaryDir m_siteA, m_siteB, m_dir;
    LoopbackServer m_ftpA;
};

struct ModeCase {
    const char* name;
    int proxyFlag;   // bit 0 passive FTP, bit 1 our own connection
};

class FtpModes : public FtpDownloadTest, public ::testing::WithParamInterface<ModeCase> {};

TEST_P(FtpModes, TileIsFetched) {
    WriteSetting("ProxyFlag", QString::number(GetParam().proxyFlag));
    EXPECT_EQ(fetch(m_ftpA.url("/N45W074.hgt.zip", "ftp"), dest("t.zip")), DownloadResult::Done)
        << LastDownloadError().toStdString();
    EXPECT_EQ(ReadFile(dest("t.zip")), kTileA);
}

INSTANTIATE_TEST_SUITE_P(Modes, FtpModes,
                         ::testing::Values(ModeCase{"active", 0}, ModeCase{"passive", 1},
                                           ModeCase{"direct", 2}, ModeCase{"direct_default", 3}),
                         [](const auto& info) { return std::string(info.param.name); });

// A file missing on the server is named in words, in active mode too (where
// the connection's own address check leaves a complaint behind first).
TEST_F(FtpDownloadTest, MissingFileIsAFailedConnection) {
    for (int flag : {0, 1, 2}) {
        SCOPED_TRACE(flag);
        WriteSetting("ProxyFlag", QString::number(flag));
        WriteFile(dest("t.zip"), "PK old");
        const QString from = m_ftpA.url("/N00E000.hgt.zip", "ftp");
        EXPECT_EQ(fetch(from, dest("t.zip")), DownloadResult::Failed);
        EXPECT_EQ(ReadFile(dest("t.zip")), QByteArray("PK old"));
        EXPECT_EQ(taskState().StatusText, QStringLiteral("*** Failed connecting to internet ***"));
        EXPECT_EQ(LastDownloadError(), from + ": The file does not exist");
    }
}

// User names of every shape (dotted, a mail address, escaped or not, an
// escaped ":" in it) with passwords led by a sign, written escaped as an
// address holds them, on a server that takes only that login, in active and
// passive mode and on our own connection: each login reaches the server
// decoded once, user name and password apart, and a file the server lacks
// is named without it.
TEST_F(FtpDownloadTest, EveryUserNameAndSignLedPasswordLogsIn) {
    // Each user name and each password once: every login starts a server
    // of its own.
    const std::pair<const char*, const char*> logins[] = {{"anna.kowalska", "%23Summer7"},
                                                          {"j.smith", "%2FSecret99"},
                                                          {"ana@example.org", "%3Fx%40y%2FZ1"},
                                                          {"ana%40example.org", "%40Home2"},
                                                          {"j.smith", ":pa ss3"},
                                                          {"ana%40ex%3A1", "pw"},
                                                          {"ana%3Ab%40ex.org", "1:pw"}};
    for (const auto& [user, password] : logins) {
        const QString login = QString::fromUtf8(user) + ':' + QString::fromUtf8(password);
        SCOPED_TRACE(login.toStdString());
        const QString servedUser = QString::fromUtf8(platform::PercentDecoded(QString::fromUtf8(user)));
        const QString servedPassword = QString::fromUtf8(platform::PercentDecoded(QString::fromUtf8(password)));
        LoopbackServer ftp;
        ASSERT_TRUE(ftp.start("ftp_test_server.py", {m_siteA.path(), "--login-apart", servedUser, servedPassword}))
            << ftp.error().toStdString();
        const QString hostPort = "127.0.0.1:" + QString::number(ftp.port());
        // An "@" of a user name typed unescaped: the network library's parser
        // ends the login at the first "@" and refuses the address; the
        // message offers it written escaped, which downloads.
        const QString written = QString::fromUtf8(user).replace('@', "%40") + ':' + QString::fromUtf8(password);
        for (int flag : {0, 1, 2}) {
            SCOPED_TRACE(flag);
            WriteSetting("ProxyFlag", QString::number(flag));
            QFile::remove(dest("t.zip"));
            const QString from = "ftp://" + written + '@' + hostPort + "/N45W074.hgt.zip";
            if (written != login) {
                EXPECT_EQ(fetch("ftp://" + login + '@' + hostPort + "/N45W074.hgt.zip", dest("t.zip")),
                          DownloadResult::Failed);
                EXPECT_TRUE(LastDownloadError().endsWith("write the address as " + from + " ."))
                    << LastDownloadError().toStdString();
            }
            ASSERT_EQ(fetch(from, dest("t.zip")), DownloadResult::Done) << LastDownloadError().toStdString();
            EXPECT_EQ(ReadFile(dest("t.zip")), kTileA);
            const QString missing = "ftp://" + written + '@' + hostPort + "/N00E000.hgt.zip";
            EXPECT_EQ(fetch(missing, dest("t.zip")), DownloadResult::Failed);
            EXPECT_EQ(LastDownloadError(), "ftp://" + hostPort + "/N00E000.hgt.zip: The file does not exist");
            EXPECT_EQ(ReadFile(dest("t.zip")), kTileA);
        }
        // The server takes no other login.
        WriteSetting("ProxyFlag", "1");
        EXPECT_NE(fetch("ftp://" + QString::fromUtf8(user) + ":guess@" + hostPort + "/N45W074.hgt.zip", dest("u.zip")),
                  DownloadResult::Done);
        // Nor the user name split at its escaped ":", as "user:password" in
        // one text made of it.
        if (const qsizetype colon = servedUser.indexOf(':'); colon >= 0) {
            WriteSetting("ProxyFlag", "2");
            const QString split =
                "ftp://" + QString::fromLatin1(QUrl::toPercentEncoding(servedUser.left(colon))) + ':' +
                QString::fromLatin1(QUrl::toPercentEncoding(servedUser.mid(colon + 1) + ':' + servedPassword)) + '@' +
                hostPort + "/N45W074.hgt.zip";
            EXPECT_NE(fetch(split, dest("u.zip")), DownloadResult::Done) << split.toStdString();
        }
    }
}

// Our own FTP connection is kept through a task, but only for its host: an
// address on another server is fetched from that server.
TEST_F(FtpDownloadTest, OwnConnectionIsNotReusedForAnotherHost) {
    LoopbackServer ftpB;
    ASSERT_TRUE(ftpB.start("ftp_test_server.py", {m_siteB.path()})) << ftpB.error().toStdString();
    WriteSetting("ProxyFlag", "2");
    ASSERT_EQ(fetch(m_ftpA.url("/N45W074.hgt.zip", "ftp"), dest("a.zip")), DownloadResult::Done);
    ASSERT_EQ(fetch(ftpB.url("/N45W074.hgt.zip", "ftp"), dest("b.zip")), DownloadResult::Done);
    ASSERT_EQ(fetch(m_ftpA.url("/N45W074.hgt.zip", "ftp"), dest("c.zip")), DownloadResult::Done);
    EXPECT_EQ(ReadFile(dest("a.zip")), kTileA);
    EXPECT_EQ(ReadFile(dest("b.zip")), kTileB);
    EXPECT_EQ(ReadFile(dest("c.zip")), kTileA);
}

// An address whose server part is empty, with a login: refused on every
// road before any connection (the login taken out, "ftp:///x" would name a
// server "x"), with a message that says so and shows no password.
TEST_F(FtpDownloadTest, AnAddressWithoutAServerIsRefusedOnEveryRoad) {
    for (int flag : {0, 1, 2}) {
        SCOPED_TRACE(flag);
        WriteSetting("ProxyFlag", QString::number(flag));
        WriteFile(dest("t.zip"), "PK old");
        EXPECT_EQ(fetch("ftp://bob:Secret99@/srtm/N45W074.hgt.zip", dest("t.zip")), DownloadResult::Failed);
        EXPECT_EQ(ReadFile(dest("t.zip")), QByteArray("PK old"));
        EXPECT_EQ(taskState().StatusText, QStringLiteral("*** Failed connecting to internet ***"));
        EXPECT_EQ(LastDownloadError(),
                  "ftp://bob:***@/srtm/N45W074.hgt.zip: the address names no server, so nothing was sent.");
    }
}

} // namespace
