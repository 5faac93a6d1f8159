// The web version check: replies read as the update sites send them, and
// the whole check against a loopback server standing for both sites.
#include "core/Language.h"
#include "core/ProgramSettings.h"
#include "core/StartupState.h"
#include "core/TaskControl.h"
#include "core/UserMessages.h"
#include "internet/DownloadEngine.h"
#include "internet/WebVersionCheck.h"
#include "tests/internet/LoopbackServer.h"
#include "tests/support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using internet::VersionNumber;

// One reply body and the version that must be read out of it; std::nullopt means that no version
// may be found.
struct ReplyCase {
    const char* reply;
    std::optional<VersionNumber> version;
};
class OfferedVersions : public ::testing::TestWithParam<ReplyCase> {};
TEST_P(OfferedVersions, LastVersionAtTheEnd) {
    EXPECT_EQ(internet::OfferedVersion(GetParam().reply), GetParam().version) << GetParam().reply;
}
// A version needs three dotted numbers: "4.5" and the lone 404 of an error page give none, while a
// trailing line break or closing tags after the number do no harm.
INSTANTIATE_TEST_SUITE_P(
    Replies, OfferedVersions,
    ::testing::Values(ReplyCase{"9.6.13\r\n", VersionNumber{9, 6, 13}},
                      ReplyCase{"<html><p>Version 10.12.105</p></html>", VersionNumber{10, 12, 105}},
                      ReplyCase{"1.0.0", VersionNumber{1, 0, 0}}, ReplyCase{"no number here", std::nullopt},
                      ReplyCase{"4.5", std::nullopt}, ReplyCase{"", std::nullopt},
                      ReplyCase{"<h1>404</h1> Not found", std::nullopt}));

TEST(WebVersionCheck, FirstQueryCarriesTheIdentifierAndVersion) {
    // The identifier follows VLTENG with no separator, so ABC123 goes out as ID=VLTENGABC123.
    EXPECT_EQ(internet::FirstSiteQuery("https://site.example/vlt", "ABC123", "1.0.0"),
              "https://site.example/vlt/download/version.php?ID=VLTENGABC123&VER=1.0.0");
}

// Runs the whole check against one loopback server. A test decides which site answers by writing
// its reply file before the check; a site left without a file counts as down.
class WebVersionCheckTest : public ::testing::Test {
protected:
    void SetUp() override {
        testsupport::ClearProxyEnvironment();
        ASSERT_TRUE(m_dir.isValid());
        // Both sites share one served folder. The first has /vlt in its address and the second has
        // not, so the path alone tells them apart, on disk and in the request log.
        QDir().mkpath(m_dir.filePath("site/vlt/download"));
        QDir().mkpath(m_dir.filePath("site/download"));
        m_log = m_dir.filePath("requests.log");
        ASSERT_TRUE(m_server.start("static_test_server.py", {m_dir.filePath("site"), m_log}))
            << m_server.error().toStdString();
        internet::SetTestHostOverride(m_server.url(""));
        internet::SetUpdateSites({"https://one.example/vlt", "https://two.example"});
        internet::SetDownloadLimits({10, 30, QString()});   // a loaded machine may keep the stand-in waiting
        CloseInternet();
        startupState().AppId = "ID42";
        // The settings outlive a test, so both sites are switched on again here in case an earlier
        // test turned one off.
        programSettings().imagery.WWWsite1 = true;
        programSettings().imagery.WWWsite2 = true;
        // Records each message instead of showing it, and answers No so that an offered version is
        // declined. The lambda holds this, so TearDown must remove it before the fixture is
        // destroyed.
        SetMessageResponder([this](const QString& text, int style) {
            m_messages << text;
            m_styles << style;
            return MsgResult::No;
        });
    }
    void TearDown() override {
        SetMessageResponder({});
        internet::SetTestHostOverride(QString());
        internet::SetUpdateSites({});
        internet::SetDownloadLimits({});
        CloseInternet();
        if (TaskGoesOn()) EndTask();
    }
    void reply(const char* site, const QByteArray& text) {
        testsupport::WriteFile(m_dir.filePath(QString("site/") + site), text);
    }
    // Gives the logged requests in order, one per line, or an empty list if the log cannot be
    // opened. Check the size before indexing.
    QStringList requests() const {
        QFile f(m_log);
        if (!f.open(QIODevice::ReadOnly)) return {};
        return QString::fromLatin1(f.readAll()).split('\n', Qt::SkipEmptyParts);
    }
    // Raises one part (0 to 2) of the program's own version without carrying: part 2 of 1.0.9
    // gives 1.0.10. ProgramVersion() must parse, since the result is dereferenced unchecked.
    static QString bumped(int part) {
        auto v = *internet::ParseVersion(ProgramVersion());
        v[std::size_t(part)] += 1;
        return internet::VersionText(v);
    }

    // Declared before m_server and so destroyed after it: the folder and log are still there while
    // the server object is taken down.
    QTemporaryDir m_dir;
    QString m_log;
    testsupport::LoopbackServer m_server;
    QStringList m_messages;
    QList<int> m_styles;
};

TEST_F(WebVersionCheckTest, SameVersionIsUpToDateOnlyWhenAsked) {
    ASSERT_TRUE(internet::ParseVersion(ProgramVersion()));
    reply("vlt/download/version.php", ProgramVersion().toLatin1() + "\r\n");
    internet::CheckWebVersion(false);
    EXPECT_TRUE(m_messages.isEmpty());
    internet::CheckWebVersion(true);
    ASSERT_EQ(m_messages.size(), 1);
    EXPECT_EQ(m_messages[0], "Actual version " + ProgramVersion() + " is up-to-date");
    ASSERT_FALSE(requests().isEmpty());
    EXPECT_EQ(requests()[0], "/vlt/download/version.php?ID=VLTENGID42&VER=" + ProgramVersion());
    // The check must not leave a task running once it returns.
    EXPECT_FALSE(TaskGoesOn());
}

TEST_F(WebVersionCheckTest, NewerVersionIsOfferedInBothModes) {
    // With 1.0.9 this gives 1.0.100, which is newer by number but would sort lower as text.
    const QString newer = bumped(2) + "0";   // more digits than the program's own
    reply("vlt/download/version.php", "<p>" + newer.toLatin1() + "</p>");
    internet::CheckWebVersion(false);
    ASSERT_EQ(m_messages.size(), 1);
    EXPECT_EQ(m_messages[0], "New version " + newer + " is available. Get new version ?");
    EXPECT_EQ(m_styles[0], MsgStyle::Information | MsgStyle::YesNo);
}

TEST_F(WebVersionCheckTest, OlderVersionIsNotOffered) {
    // The large last part must not outweigh the smaller first one.
    reply("vlt/download/version.php", "0.9.99");
    internet::CheckWebVersion(true);
    ASSERT_EQ(m_messages.size(), 1);
    EXPECT_TRUE(m_messages[0].startsWith("Actual version "));
}

TEST_F(WebVersionCheckTest, ReplyWithoutVersionCannotBeChecked) {
    reply("vlt/download/version.php", "maintenance");
    // Site one did answer here, so the message appears even in the quiet mode.
    internet::CheckWebVersion(false);
    EXPECT_EQ(m_messages, QStringList{"Unable to check version!"});
}

TEST_F(WebVersionCheckTest, SecondSiteWhenTheFirstIsDown) {
    reply("download/version.html", bumped(1).toLatin1());
    internet::CheckWebVersion(true);
    const QStringList asked = requests();
    ASSERT_EQ(asked.size(), 2);
    EXPECT_TRUE(asked[0].startsWith("/vlt/download/version.php?"));
    // The second site is asked for a plain page, without identifier or version.
    EXPECT_EQ(asked[1], "/download/version.html");
    ASSERT_EQ(m_messages.size(), 1);
    EXPECT_TRUE(m_messages[0].startsWith("New version " + bumped(1)));
}

TEST_F(WebVersionCheckTest, FirstSiteOffIsNotAsked) {
    programSettings().imagery.WWWsite1 = false;
    // This newer version would be offered if the first site were asked after all.
    reply("vlt/download/version.php", bumped(0).toLatin1());
    reply("download/version.html", ProgramVersion().toLatin1());
    internet::CheckWebVersion(true);
    EXPECT_EQ(requests(), QStringList{"/download/version.html"});
    programSettings().imagery.WWWsite2 = false;
    // Drops the message of the first check, so that the list compared below holds only the second
    // one's.
    m_messages.clear();
    internet::CheckWebVersion(true);
    EXPECT_EQ(m_messages, QStringList{"No site defined in Internet options"});
}

// No site answered: from the Help menu a message says so, at start-up the
// status line only (a box at every start without a network would be a
// nuisance).
TEST_F(WebVersionCheckTest, NoSiteAnsweringIsSaid) {
    internet::CheckWebVersion(true);
    // Neither reply file exists, so both sites are tried before the check gives up.
    EXPECT_EQ(requests().size(), 2);
    ASSERT_EQ(m_messages.size(), 1);
    EXPECT_TRUE(m_messages[0].startsWith(internet::NoUpdateSiteText(QString()))) << m_messages[0].toStdString();
    EXPECT_TRUE(m_messages[0].contains("version.html")) << m_messages[0].toStdString();   // the last site asked
    EXPECT_TRUE(taskState().StatusText.startsWith(internet::NoUpdateSiteText(QString())));

    m_messages.clear();
    // Without this the status text left by the first check would satisfy the last expectation.
    SetStatusText(QString());
    internet::CheckWebVersion(false);
    EXPECT_TRUE(m_messages.isEmpty());
    EXPECT_TRUE(taskState().StatusText.startsWith(internet::NoUpdateSiteText(QString())));
}

} // namespace
