// Land-cover tiles fetched as N45W074.lcv.zip from an HTTP server on
// 127.0.0.1, kept or not as LCVinternet says.
#include "LandCoverFixture.h"

#include "terrain/LandCoverLoader.h"
#include "terrain/TileFiles.h"
#include "tests/internet/LoopbackServer.h"

#include <QFile>
#include <QFileInfo>

#include <functional>
#include <sys/stat.h>
#include <unistd.h>

using namespace terrain;
using namespace terraintest;

namespace {

// Checks what a land-cover load does when its tile has to come from a web server: whether the tile
// is fetched, used, kept or deleted, and what the user is told when that fails. The suite builds
// the archives and starts two loopback servers once; SetUp then points the settings at one of them
// and lays a small map inside square N45W074. A test picks the LCVinternet mode, changes the
// server, the map or the local folder if it needs to, and then runs LoadLandCover. The outcome is
// read from the land-cover grid, LastLandCoverLoad, the recorded messages and the local folder.
class LandCoverDownloadTest : public LandCoverTest {
protected:
    // Hides the base class's SetUpTestSuite, which therefore does not run for this class: s_data
    // is null here, so these tests cannot use tilesFolder, gridFile or tileVrt.
    static void SetUpTestSuite() {
        testsupport::ClearProxyEnvironment();
        s_site = std::make_unique<QTemporaryDir>();
        s_tile = std::make_unique<QTemporaryDir>();
        ASSERT_EQ(makeFiles({s_tile->path(), "tile", "45", "-74"}), 0);
        const QString tile = s_tile->filePath("N45W074.lcv");
        // With -j zip drops the folder part, so the entry is called plain N45W074.lcv, like the
        // tile itself.
        ASSERT_EQ(testsupport::RunProgram("zip", {"-j", "-q", s_site->filePath("N45W074.lcv.zip"), tile}), 0);
        // An archive of another file, and one cut short.
        testsupport::WriteFile(s_tile->filePath("readme.txt"), "no tile here\n");
        ASSERT_EQ(testsupport::RunProgram("zip", {"-j", "-q", s_site->filePath("N44W074.lcv.zip"),
                                                  s_tile->filePath("readme.txt")}),
                  0);
        // A zip file has its central directory at the end, so the first half has lost the list of
        // entries. The cut copy keeps its name in a folder of its own, so a test gets it by
        // changing the server alone.
        const QByteArray whole = testsupport::ReadFile(s_site->filePath("N45W074.lcv.zip"));
        QDir(s_site->path()).mkdir("cut");
        testsupport::WriteFile(s_site->filePath("cut/N45W074.lcv.zip"), whole.left(whole.size() / 2));
        s_server = std::make_unique<testsupport::LoopbackServer>();
        ASSERT_TRUE(s_server->start("http_test_server.py", {s_site->path()})) << s_server->error().toStdString();
        s_cutServer = std::make_unique<testsupport::LoopbackServer>();
        ASSERT_TRUE(s_cutServer->start("http_test_server.py", {s_site->filePath("cut")}))
            << s_cutServer->error().toStdString();
    }
    // The servers go first, since they serve files out of s_site. Resetting a null pointer does
    // nothing, so this also works after a set-up that stopped early.
    static void TearDownTestSuite() {
        s_server.reset();
        s_cutServer.reset();
        s_site.reset();
        s_tile.reset();
    }

    void SetUp() override {
        LandCoverTest::SetUp();
        // A failed ASSERT in SetUpTestSuite just returns from that function and can leave s_server
        // null or not started; this stops the test before s_server is used below.
        ASSERT_TRUE(s_server && s_server->port() > 0);
        LandCoverFiles& files = programSettings().landCover;
        // Nothing here creates the folder "none", so the pattern finds no tile and the local
        // folder and the server have to supply it. The base SetUp resets these settings, so it has
        // to run before they are changed.
        files.LandCoverFile = dir.filePath("none/*.lcv");
        // Given without a closing slash, while TruncatedArchive gives one: both forms have to
        // work.
        files.LCVinternetPath = s_server->url("/files");
        // The map is centred in the one-degree square and small enough to need that tile alone, so
        // squaresWithoutData is either 0 or 1.
        makeMap(45.5, -73.5, kmForDegrees(0.2), 11, 11);
    }

    // QDir::Files passes over folders, FIFOs and links that lead nowhere, so an empty list does
    // not prove an empty folder.
    QStringList localFiles() const { return QDir(local.path()).entryList(QDir::Files); }
    // A grid filled with one value gives 1, so a result above 1 shows that varied cells came from
    // a tile. An empty grid gives 0.
    int distinctClasses() const {
        std::set<int> seen;
        for (std::uint8_t c : state().landCoverGrid.cells()) seen.insert(c);
        return int(seen.size());
    }
    bool allNoClass() const {
        for (std::uint8_t c : state().landCoverGrid.cells())
            if (c != kNoLandCoverClass) return false;
        return true;
    }
    // The ASSERT ends this helper but not the calling test, which goes on with its next line. The
    // tile name is fixed, so a test on another square checks its message itself, as
    // ArchiveWithoutTheTile does.
    void expectOneMessageNaming(const char* what) {
        ASSERT_EQ(messages->messages().size(), 1u);
        const QString text = messages->messages()[0].text;
        EXPECT_TRUE(text.contains("N45W074.lcv")) << text.toStdString();
        EXPECT_TRUE(text.contains(QString::fromLatin1(what))) << text.toStdString();
    }

    // Static, so that the tile, the archives and the servers are made once for the suite. The
    // tests read from these folders and write elsewhere.
    static std::unique_ptr<QTemporaryDir> s_site;
    static std::unique_ptr<QTemporaryDir> s_tile;
    static std::unique_ptr<testsupport::LoopbackServer> s_server;
    static std::unique_ptr<testsupport::LoopbackServer> s_cutServer;   // serves the archive cut short
};

std::unique_ptr<QTemporaryDir> LandCoverDownloadTest::s_site;
std::unique_ptr<QTemporaryDir> LandCoverDownloadTest::s_tile;
std::unique_ptr<testsupport::LoopbackServer> LandCoverDownloadTest::s_server;
std::unique_ptr<testsupport::LoopbackServer> LandCoverDownloadTest::s_cutServer;

TEST_F(LandCoverDownloadTest, KeptWithModeOne) {
    programSettings().landCover.LCVinternet = 1;
    LoadLandCover();
    EXPECT_EQ(LastLandCoverLoad().squaresWithoutData, 0);
    EXPECT_FALSE(allNoClass());
    EXPECT_GT(distinctClasses(), 1);
    // The whole list is compared: the unpacked tile stays, and the downloaded zip must not stay
    // beside it.
    EXPECT_EQ(localFiles(), QStringList{"N45W074.lcv"});
    EXPECT_TRUE(messages->messages().empty());
    EXPECT_TRUE(tempLeftovers().isEmpty()) << tempLeftovers().join(' ').toStdString();
    EXPECT_FALSE(TaskGoesOn());
}

TEST_F(LandCoverDownloadTest, DeletedWithModeZero) {
    programSettings().landCover.LCVinternet = 0;
    LoadLandCover();
    // Mode 0 still uses the tile for this map: no square lacks data, although the local folder is
    // empty afterwards.
    EXPECT_EQ(LastLandCoverLoad().squaresWithoutData, 0);
    EXPECT_FALSE(allNoClass());
    EXPECT_TRUE(localFiles().isEmpty());
    EXPECT_TRUE(tempLeftovers().isEmpty()) << tempLeftovers().join(' ').toStdString();
}

TEST_F(LandCoverDownloadTest, NotFetchedWithModeTwo) {
    programSettings().landCover.LCVinternet = 2;
    LoadLandCover();
    // The server does hold this tile, so the one square without data shows that the mode held the
    // download back. A tile that is simply absent in this mode gives no message.
    EXPECT_EQ(LastLandCoverLoad().squaresWithoutData, 1);
    EXPECT_TRUE(allNoClass());
    EXPECT_TRUE(messages->messages().empty());
}

TEST_F(LandCoverDownloadTest, NotOnTheServer) {
    programSettings().landCover.LCVinternet = 1;
    // The server runs but has no such path, so the failure is an HTTP answer, and its status code
    // has to reach the user.
    programSettings().landCover.LCVinternetPath = s_server->url("/missing/");
    LoadLandCover();
    EXPECT_TRUE(allNoClass());
    expectOneMessageNaming("404");
    EXPECT_TRUE(localFiles().isEmpty());
}

TEST_F(LandCoverDownloadTest, RefusedConnection) {
    programSettings().landCover.LCVinternet = 1;
    // Nobody listens on this port, so there is no HTTP status to report; the message has to name
    // the host instead.
    programSettings().landCover.LCVinternetPath =
        QStringLiteral("http://127.0.0.1:%1/").arg(testsupport::ClosedLoopbackPort());
    LoadLandCover();
    EXPECT_TRUE(allNoClass());
    expectOneMessageNaming("127.0.0.1");
}

TEST_F(LandCoverDownloadTest, TruncatedArchive) {
    programSettings().landCover.LCVinternet = 1;
    // The request itself succeeds here and the trouble comes with unpacking. The message therefore
    // has to name the zip, and neither part of a tile nor a temporary file may stay behind.
    programSettings().landCover.LCVinternetPath = s_cutServer->url("/files/");
    LoadLandCover();
    EXPECT_TRUE(allNoClass());
    expectOneMessageNaming("N45W074.lcv.zip");
    EXPECT_TRUE(localFiles().isEmpty());
    EXPECT_TRUE(tempLeftovers().isEmpty()) << tempLeftovers().join(' ').toStdString();
}

TEST_F(LandCoverDownloadTest, ArchiveWithoutTheTile) {
    programSettings().landCover.LCVinternet = 1;
    // Replaces the map made in SetUp: 44.5, -73.5 lies in square N44W074, whose archive is whole
    // but holds readme.txt alone.
    makeMap(44.5, -73.5, kmForDegrees(0.2), 11, 11);
    LoadLandCover();
    EXPECT_TRUE(allNoClass());
    ASSERT_EQ(messages->messages().size(), 1u);
    EXPECT_TRUE(messages->messages()[0].text.contains("N44W074.lcv")) << messages->messages()[0].text.toStdString();
    EXPECT_TRUE(localFiles().isEmpty());
}

// The local tile folder is the program's own: a tile kept there takes the
// place of what stood under its name (a link, dangling or not, a file
// shorter than a tile) and is never written through a link; nothing outside
// the folder changes.
TEST_F(LandCoverDownloadTest, AKeptTileTakesThePlaceOfWhatStoodUnderItsName) {
    const QByteArray tileBytes = testsupport::ReadFile(s_tile->filePath("N45W074.lcv"));
    const struct {
        const char* name;
        // kept is the path where the tile will be stored; outside is a folder the load must leave
        // unchanged.
        std::function<void(const QString& kept, const QString& outside)> make;
    } cases[] = {
        {"a dangling link to a file not made yet",
         [](const QString& kept, const QString& outside) {
             ::symlink(QFile::encodeName(outside + "/newfile").constData(), QFile::encodeName(kept).constData());
         }},
        {"a link to a file of the user's",
         [](const QString& kept, const QString& outside) {
             testsupport::WriteFile(outside + "/notes.txt", "the user's notes");
             ::symlink(QFile::encodeName(outside + "/notes.txt").constData(), QFile::encodeName(kept).constData());
         }},
        {"a file shorter than a tile",
         [](const QString& kept, const QString&) { testsupport::WriteFile(kept, "/elsewhere/x"); }},
    };
    programSettings().landCover.LCVinternet = 1;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir outside;
        // The rounds share one local folder, so the tile kept by the round before is removed
        // first. unlink takes away a link itself and not its target; in the first round there is
        // nothing to remove and its failure is ignored.
        const QString kept = local.filePath("N45W074.lcv");
        ::unlink(QFile::encodeName(kept).constData());
        c.make(kept, outside.path());
        // Empty for the dangling link, so a write through that link would show up afterwards as
        // the new entry "newfile".
        const QStringList outsideBefore = QDir(outside.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
        ForgetTileFolderListings();
        messages.reset();   // the old capture hands the responder back first
        // A fresh capture for each round, so that the message check below speaks of this load
        // alone.
        messages = std::make_unique<testsupport::MessageCapture>(MsgResult::Ignore);
        LoadLandCover();
        EXPECT_EQ(LastLandCoverLoad().squaresWithoutData, 0);
        EXPECT_GT(distinctClasses(), 1);
        EXPECT_TRUE(messages->messages().empty());
        // Reading the file follows a link, so equal bytes would not show that the link was
        // replaced; this does.
        EXPECT_FALSE(QFileInfo(kept).isSymLink());
        EXPECT_EQ(testsupport::ReadFile(kept), tileBytes);
        EXPECT_EQ(localFiles(), QStringList{"N45W074.lcv"});
        EXPECT_EQ(QDir(outside.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), outsideBefore);
        // The listing compares names, not contents, so notes overwritten in place would pass the
        // check above.
        if (outsideBefore.contains("notes.txt")) {
            EXPECT_EQ(testsupport::ReadFile(outside.filePath("notes.txt")), "the user's notes");
        }
        EXPECT_TRUE(tempLeftovers().isEmpty()) << tempLeftovers().join(' ').toStdString();
    }
}

// Without downloads, a kept file shorter than a tile is named with what the
// user can do, and left as it is.
TEST_F(LandCoverDownloadTest, WithLocalFilesOnlyAShortKeptTileIsNamedWithWhatToDo) {
    programSettings().landCover.LCVinternet = 2;
    const QString kept = local.filePath("N45W074.lcv");
    // These are 12 characters (1 + 9 + 2), the size the message below has to state.
    testsupport::WriteFile(kept, "/elsewhere/x");
    LoadLandCover();
    EXPECT_TRUE(allNoClass());
    expectOneMessageNaming("is 12 bytes, not a land-cover tile");
    EXPECT_TRUE(messages->messages()[0].text.contains("allow land-cover downloads"))
        << messages->messages()[0].text.toStdString();
    EXPECT_EQ(testsupport::ReadFile(kept), "/elsewhere/x");
}

// What stands under the tile's name, and the words it is named with.
struct Blocking {
    const char* name;
    std::function<void(const QString& kept)> make;
    const char* words;
};

// The target is stored as text, and a relative one is resolved from the folder of the link. That
// is how makeLinkAt("N45W074.lcv", kept) gives a link that leads to itself.
void makeLinkAt(const QString& to, const QString& at) {
    ASSERT_EQ(::symlink(QFile::encodeName(to).constData(), QFile::encodeName(at).constData()), 0);
}

// Without downloads whatever stands under the tile's name is named with
// what to do, and left as it is.
TEST_F(LandCoverDownloadTest, WithLocalFilesOnlyWhatStandsUnderTheTilesNameIsNamed) {
    programSettings().landCover.LCVinternet = 2;
    const Blocking cases[] = {
        {"a dangling link", [](const QString& kept) { makeLinkAt(kept + ".gone", kept); }, "which does not exist"},
        {"a link to itself", [](const QString& kept) { makeLinkAt("N45W074.lcv", kept); }, "loop"},
        {"a folder", [](const QString& kept) { ASSERT_TRUE(QDir().mkpath(kept)); }, "it is a folder, not a file"},
        {"a FIFO", [](const QString& kept) { ASSERT_EQ(::mkfifo(QFile::encodeName(kept).constData(), 0600), 0); },
         "pipe (FIFO)"},
    };
    const QString kept = local.filePath("N45W074.lcv");
    for (const Blocking& c : cases) {
        SCOPED_TRACE(c.name);
        // One case leaves a folder under the tile's name, which unlink cannot remove, so the whole
        // local folder is deleted and made again.
        QDir(local.path()).removeRecursively();
        QDir().mkpath(local.path());
        c.make(kept);
        ForgetTileFolderListings();
        messages.reset();   // the old capture hands the responder back first
        messages = std::make_unique<testsupport::MessageCapture>(MsgResult::Ignore);
        LoadLandCover();
        EXPECT_TRUE(allNoClass());
        expectOneMessageNaming(c.words);
        // The helper above returns early when there is no message, and element 0 would then not
        // exist.
        const QString text = messages->messages().empty() ? QString() : messages->messages()[0].text;
        EXPECT_TRUE(text.contains(kept + ": ")) << text.toStdString();
        EXPECT_TRUE(text.contains("remove it")) << text.toStdString();
        // QDir::System is needed to list the FIFO and the dangling link. The exact list shows that
        // the load removed nothing and added nothing.
        EXPECT_EQ(QDir(local.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System),
                  QStringList{"N45W074.lcv"});
    }
}

// With downloads kept, a folder or a pipe under the tile's name cannot be
// replaced: the download is used for this map, and what blocks it is named.
TEST_F(LandCoverDownloadTest, ATileThatCannotBeKeptNamesWhatBlocksIt) {
    programSettings().landCover.LCVinternet = 1;
    const Blocking cases[] = {
        {"a folder", [](const QString& kept) { ASSERT_TRUE(QDir().mkpath(kept)); }, "it is a folder, not a file"},
        {"a FIFO", [](const QString& kept) { ASSERT_EQ(::mkfifo(QFile::encodeName(kept).constData(), 0600), 0); },
         "pipe (FIFO)"},
    };
    const QString kept = local.filePath("N45W074.lcv");
    for (const Blocking& c : cases) {
        SCOPED_TRACE(c.name);
        QDir(local.path()).removeRecursively();
        QDir().mkpath(local.path());
        c.make(kept);
        ForgetTileFolderListings();
        messages.reset();   // the old capture hands the responder back first
        messages = std::make_unique<testsupport::MessageCapture>(MsgResult::Ignore);
        // Asked before the load, while the obstacle stands as it was made; the message must later
        // repeat these words exactly.
        const QString blocking = WhatBlocksTileName(kept);
        LoadLandCover();
        // Failing to keep the tile must not cost the map its data.
        EXPECT_EQ(LastLandCoverLoad().squaresWithoutData, 0);
        EXPECT_GT(distinctClasses(), 1);
        expectOneMessageNaming(c.words);
        // The tile was fetched and used: the heading says so, never that
        // it could not be fetched.
        EXPECT_TRUE(LastLandCoverLoad().failedTiles.isEmpty());
        // A tile that was fetched but not stored belongs in unkeptTiles and not in failedTiles.
        EXPECT_EQ(LastLandCoverLoad().unkeptTiles.size(), 1);
        if (!messages->messages().empty())
            EXPECT_EQ(messages->messages()[0].text,
                      "Land cover was downloaded for these tiles, but could not be kept:\nN45W074.lcv: " + kept + ": " +
                          blocking + "; the downloaded tile could not be kept; it is used for this map only");
        EXPECT_TRUE(tempLeftovers().isEmpty()) << tempLeftovers().join(' ').toStdString();
    }
}

// A downloaded archive holding only a link names the entry it passed over.
TEST_F(LandCoverDownloadTest, AnArchiveOfALinkAloneNamesTheLink) {
    programSettings().landCover.LCVinternet = 1;
    QTemporaryDir site, work;
    // The target does not exist. With --symlinks zip stores the link itself; without it zip would
    // look for the file behind the link.
    makeLinkAt(work.filePath("newfile"), work.filePath("N45W074.lcv"));
    ASSERT_EQ(testsupport::RunProgram("zip", {"--symlinks", "-j", "-q", site.filePath("N45W074.lcv.zip"),
                                              work.filePath("N45W074.lcv")}),
              0);
    // Declared after the folders and so destroyed before them: the server has gone when the files
    // it serves are deleted.
    testsupport::LoopbackServer server;
    ASSERT_TRUE(server.start("http_test_server.py", {site.path()})) << server.error().toStdString();
    programSettings().landCover.LCVinternetPath = server.url("/files");
    LoadLandCover();
    EXPECT_TRUE(allNoClass());
    expectOneMessageNaming("symbolic link");
    EXPECT_TRUE(localFiles().isEmpty());
    // Unpacking the link and then writing through it would have created this file.
    EXPECT_FALSE(QFileInfo::exists(work.filePath("newfile")));
}

} // namespace
