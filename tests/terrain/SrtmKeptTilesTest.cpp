// The SRTM local folder is the program's own: what it downloads and keeps
// there never goes through a link standing under a tile's name, a link
// stored in a tile archive never becomes a file under the tile's name, and a
// file there that holds no tile is fetched again or named with what to do.
// Tiles come from an HTTP server on 127.0.0.1.
#include "SrtmFixture.h"

#include "core/TaskControl.h"
#include "terrain/SrtmLayer.h"
#include "terrain/SrtmTiles.h"
#include "tests/internet/LoopbackServer.h"
#include "tests/terrain/ElevationTiles.h"
#include "tests/support/OddFiles.h"
#include "terrain/RawCellReaders.h"

#include <QFile>
#include <QFileInfo>

#include <cstring>
#include <functional>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

using namespace terrain;
using namespace terraintest;

namespace {

int rampPost(int c, int r) { return 200 + c + r; }

void makeLink(const QString& to, const QString& at) {
    ASSERT_EQ(::symlink(QFile::encodeName(to).constData(), QFile::encodeName(at).constData()), 0)
        << at.toStdString();
}

// A socket bound under `at`, as a program that listens there leaves it.
void makeSocket(const QString& at) {
    const QByteArray name = QFile::encodeName(at);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    ASSERT_LT(size_t(name.size()), sizeof address.sun_path) << at.toStdString();
    std::memcpy(address.sun_path, name.constData(), size_t(name.size()));
    const int s = ::socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(s, 0);
    const int bound = ::bind(s, reinterpret_cast<const sockaddr*>(&address), sizeof address);
    ::close(s);
    ASSERT_EQ(bound, 0) << at.toStdString();
}

QStringList everythingIn(const QString& folder) {
    QStringList names = QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System | QDir::Hidden);
    names.sort();
    return names;
}

// The archives a site may serve for N45W074: the tile alone, and the tile
// with a link of the same name stored before or after it ("zip --symlinks"),
// and the link alone. The link leads to a file outside every folder of the
// program's, under the name `linkTarget` of the outside folder.
struct Archives {
    QString plain, linkAfter, linkBefore, linkOnly;
};

class SrtmKeptTilesTest : public SrtmTest {
protected:
    static void SetUpTestSuite() {
        testsupport::ClearProxyEnvironment();
        s_site = std::make_unique<QTemporaryDir>();
        s_archives = std::make_unique<QTemporaryDir>();
        s_outside = std::make_unique<QTemporaryDir>();
        QTemporaryDir work;
        QDir(work.path()).mkpath("real");
        QDir(work.path()).mkpath("link");
        ASSERT_FALSE(GdalSrtmTile(work.filePath("real"), 45, -74, kSrtm3Intervals, rampPost).isEmpty());
        s_tileBytes = testsupport::ReadFile(work.filePath("real/N45W074.hgt"));
        makeLink(linkTarget(), work.filePath("link/N45W074.hgt"));
        const QString real = work.filePath("real/N45W074.hgt");
        const QString link = work.filePath("link/N45W074.hgt");
        auto zip = [&](const QString& name, const QStringList& entries) {
            const QString path = s_archives->filePath(name);
            ASSERT_EQ(testsupport::RunProgram("zip", QStringList{"--symlinks", "-q", path} + entries), 0)
                << name.toStdString();
        };
        zip("plain.zip", {real});
        zip("link-after.zip", {real, link});
        zip("link-before.zip", {link, real});
        zip("link-only.zip", {link});
        s_server = std::make_unique<testsupport::LoopbackServer>();
        ASSERT_TRUE(s_server->start("http_test_server.py", {s_site->path()})) << s_server->error().toStdString();
    }
    static void TearDownTestSuite() {
        s_server.reset();
        s_site.reset();
        s_archives.reset();
        s_outside.reset();
    }

    // Where the archived link leads: a file not made yet, outside.
    static QString linkTarget() { return s_outside->filePath("newfile"); }

    void SetUp() override {
        SrtmTest::SetUp();
        ASSERT_TRUE(s_server && s_server->port() > 0);
        QDir(s_outside->path()).removeRecursively();
        QDir().mkpath(s_outside->path());
        WriteSetting("SRTMinternetPath", s_server->url("/files"));
        WriteSetting("SRTMinternet", "1");
        serve("plain.zip");
        makeMap(45.5, -73.5, 20.0, 21, 21);
        state().elevationGrid.raw(terrain::RawCellReaders::Key()).fill(-1);
    }

    // The archive the site answers for N45W074 from now on.
    static void serve(const QString& archive) {
        QFile::remove(s_site->filePath("N45W074.hgt.zip"));
        ASSERT_TRUE(QFile::copy(s_archives->filePath(archive), s_site->filePath("N45W074.hgt.zip")));
    }

    static double ramp(int x, int y) {
        double lon = 0, lat = 0;
        cellPosition(x, y, lon, lat);
        return 200 + (lon + 74) * 1200 + (46 - lat) * 1200;
    }
    bool gridIsRamp() const {
        const auto& g = state().elevationGrid.raw(terrain::RawCellReaders::Key());
        for (int y = 0; y < g.rows(); ++y)
            for (int x = 0; x < g.columns(); ++x)
                if (std::abs(g(x, y) - ramp(x, y)) > 0.5 + 1e-6) return false;
        return true;
    }
    bool gridUntouched() const {
        for (std::int16_t v : state().elevationGrid.raw(terrain::RawCellReaders::Key()).cells())
            if (v != -1) return false;
        return true;
    }
    QString keptTile() const { return local.filePath("N45W074.hgt"); }
    QString messageText() const {
        QStringList texts;
        for (const auto& m : messages->messages()) texts << m.text;
        return texts.join("\n---\n");
    }

    static inline std::unique_ptr<QTemporaryDir> s_site, s_archives, s_outside;
    static inline std::unique_ptr<testsupport::LoopbackServer> s_server;
    static inline QByteArray s_tileBytes;
};

// What stands under the tile's name in the local folder before the layer
// runs; each time the tile is downloaded and kept in its place, and nothing
// outside the folder changes.
struct StandingCase {
    const char* name;
    std::function<void(const QString& tile, const QString& outside)> make;
};

TEST_F(SrtmKeptTilesTest, ATileIsKeptInPlaceOfWhatStoodUnderItsNameNeverThroughIt) {
    const StandingCase cases[] = {
        {"a dangling link to a file not made yet",
         [](const QString& tile, const QString& outside) { makeLink(outside + "/newfile", tile); }},
        {"a link to a file of the user's",
         [](const QString& tile, const QString& outside) {
             testsupport::WriteFile(outside + "/notes.txt", "the user's notes");
             makeLink(outside + "/notes.txt", tile);
         }},
        {"a link to itself", [](const QString& tile, const QString&) { makeLink("N45W074.hgt", tile); }},
        {"what an archived link left in an older version: its target text",
         [](const QString& tile, const QString& outside) {
             testsupport::WriteFile(tile, QFile::encodeName(outside + "/newfile"));
         }},
        {"a tile cut short",
         [](const QString& tile, const QString&) { testsupport::WriteFile(tile, s_tileBytes.left(1000)); }},
    };
    for (const StandingCase& c : cases) {
        SCOPED_TRACE(c.name);
        ::unlink(QFile::encodeName(keptTile()).constData());
        QDir(s_outside->path()).removeRecursively();
        QDir().mkpath(s_outside->path());
        c.make(keptTile(), s_outside->path());
        const QStringList outsideBefore = everythingIn(s_outside->path());
        const QByteArray notesBefore = testsupport::ReadFile(s_outside->filePath("notes.txt"));
        ForgetTileFolderListings();
        state().elevationGrid.raw(terrain::RawCellReaders::Key()).fill(-1);
        messages.reset();   // the old capture hands the responder back first
        messages = std::make_unique<testsupport::MessageCapture>(MsgResult::Ignore);

        ASSERT_TRUE(ExtractSrtm(layer.path()));
        EXPECT_TRUE(gridIsRamp());
        EXPECT_TRUE(messages->messages().empty()) << messageText().toStdString();
        EXPECT_TRUE(testsupport::IsRegularFile(keptTile()));
        EXPECT_EQ(testsupport::ReadFile(keptTile()), s_tileBytes);
        EXPECT_EQ(everythingIn(local.path()), QStringList{"N45W074.hgt"});
        EXPECT_EQ(everythingIn(s_outside->path()), outsideBefore) << "a file was made outside the folder";
        EXPECT_EQ(testsupport::ReadFile(s_outside->filePath("notes.txt")), notesBefore);
        EXPECT_TRUE(tempLeftovers().isEmpty()) << tempLeftovers().join(' ').toStdString();
    }
}

// A tile the user linked in from a collection of their own is read through
// the link: the link is the user's, and nothing is written.
TEST_F(SrtmKeptTilesTest, ALinkToAWholeTileIsReadAndLeftAsItIs) {
    const QString collection = s_outside->filePath("N45W074.hgt");
    testsupport::WriteFile(collection, s_tileBytes);
    makeLink(collection, keptTile());
    WriteSetting("SRTMinternetPath", s_server->url("/missing/"));   // a download would fail
    ASSERT_TRUE(ExtractSrtm(layer.path()));
    EXPECT_TRUE(gridIsRamp());
    EXPECT_TRUE(messages->messages().empty()) << messageText().toStdString();
    EXPECT_TRUE(testsupport::IsLink(keptTile()));
    EXPECT_EQ(testsupport::ReadFile(collection), s_tileBytes);
}

// A link stored in the archive, before or after the tile, is passed over:
// the tile comes out whole, no file of the link's text takes its name, and
// the next map finds the tile kept.
TEST_F(SrtmKeptTilesTest, ALinkInTheArchiveNeverBecomesTheTile) {
    for (const char* archive : {"link-after.zip", "link-before.zip"}) {
        SCOPED_TRACE(archive);
        for (const char* mode : {"1", "0"}) {
            SCOPED_TRACE(std::string("SRTMinternet ") + mode);
            WriteSetting("SRTMinternet", mode);
            serve(archive);
            ::unlink(QFile::encodeName(keptTile()).constData());
            ForgetTileFolderListings();
            state().elevationGrid.raw(terrain::RawCellReaders::Key()).fill(-1);
            ASSERT_TRUE(ExtractSrtm(layer.path()));
            EXPECT_TRUE(gridIsRamp());
            EXPECT_TRUE(messages->messages().empty()) << messageText().toStdString();
            EXPECT_FALSE(QFileInfo::exists(linkTarget()));
            EXPECT_FALSE(testsupport::IsLink(linkTarget()));
            EXPECT_TRUE(tempLeftovers().isEmpty()) << tempLeftovers().join(' ').toStdString();
            if (QByteArray(mode) == "1") {
                EXPECT_TRUE(testsupport::IsRegularFile(keptTile()));
                EXPECT_EQ(testsupport::ReadFile(keptTile()), s_tileBytes);
            } else {
                EXPECT_TRUE(everythingIn(local.path()).isEmpty());
            }
        }
    }
}

// An archive holding only the link holds no tile: the tile is missing, the
// question says what the archive held, and nothing stays to block the next
// download.
TEST_F(SrtmKeptTilesTest, AnArchiveOfALinkAloneLeavesTheTileMissingAndSaysWhy) {
    serve("link-only.zip");
    ASSERT_TRUE(ExtractSrtm(layer.path()));
    EXPECT_TRUE(gridUntouched());
    ASSERT_EQ(messages->messages().size(), 1u);
    const QString text = messageText();
    EXPECT_TRUE(text.contains("N45W074.hgt.zip")) << text.toStdString();
    EXPECT_TRUE(text.contains("symbolic link")) << text.toStdString();
    EXPECT_TRUE(everythingIn(local.path()).isEmpty()) << everythingIn(local.path()).join(' ').toStdString();
    EXPECT_FALSE(QFileInfo::exists(linkTarget()));

    // The site mends its archive: the next map gets the tile.
    serve("plain.zip");
    messages.reset();   // the old capture hands the responder back first
    messages = std::make_unique<testsupport::MessageCapture>(MsgResult::Ignore);
    ASSERT_TRUE(ExtractSrtm(layer.path()));
    EXPECT_TRUE(gridIsRamp());
    EXPECT_TRUE(messages->messages().empty()) << messageText().toStdString();
}

// Without downloads a kept file that holds no tile is named, with what the
// user can do, and left as it is.
TEST_F(SrtmKeptTilesTest, WithLocalFilesOnlyAnUnusableKeptTileIsNamedWithWhatToDo) {
    WriteSetting("SRTMinternet", "2");
    testsupport::WriteFile(keptTile(), "/elsewhere/x");
    ASSERT_TRUE(ExtractSrtm(layer.path()));
    EXPECT_TRUE(gridUntouched());
    ASSERT_EQ(messages->messages().size(), 1u);
    const QString text = messageText();
    EXPECT_TRUE(text.contains(keptTile() + ": 12 bytes is too short")) << text.toStdString();
    EXPECT_TRUE(text.contains("delete")) << text.toStdString();
    EXPECT_TRUE(text.contains("allow SRTM downloads")) << text.toStdString();
    EXPECT_EQ(testsupport::ReadFile(keptTile()), "/elsewhere/x");
}

// What blocks the tile's name, and how the program names it.
struct BlockingCase {
    const char* name;
    std::function<void(const QString& tile)> make;
    const char* words;
};

// With downloads kept, something the tile cannot replace stands under its
// name: the download is used for this map, what stands there is left as it
// is, and the user is told once why the tile is not kept.
TEST_F(SrtmKeptTilesTest, ATileThatCannotBeKeptIsUsedForThisMapAndWhatBlocksItIsNamed) {
    const BlockingCase cases[] = {
        {"a folder", [](const QString& tile) { ASSERT_TRUE(QDir().mkpath(tile)); }, "it is a folder, not a file"},
        {"a FIFO", [](const QString& tile) { ASSERT_EQ(::mkfifo(QFile::encodeName(tile).constData(), 0600), 0); },
         "pipe (FIFO)"},
        {"a socket", [](const QString& tile) { makeSocket(tile); }, "socket"},
    };
    for (const BlockingCase& c : cases) {
        SCOPED_TRACE(c.name);
        QDir(local.path()).removeRecursively();
        QDir().mkpath(local.path());
        c.make(keptTile());
        ForgetTileFolderListings();
        state().elevationGrid.raw(terrain::RawCellReaders::Key()).fill(-1);
        messages.reset();   // the old capture hands the responder back first
        messages = std::make_unique<testsupport::MessageCapture>(MsgResult::Ignore);
        ASSERT_TRUE(ExtractSrtm(layer.path()));
        EXPECT_TRUE(gridIsRamp());
        ASSERT_EQ(messages->messages().size(), 1u) << messageText().toStdString();
        const QString text = messageText();
        EXPECT_TRUE(text.contains(keptTile() + ": ")) << text.toStdString();
        EXPECT_TRUE(text.contains(c.words)) << text.toStdString();
        EXPECT_TRUE(text.contains("used for this map only")) << text.toStdString();
        EXPECT_FALSE(testsupport::IsRegularFile(keptTile())) << "what stood there was replaced";
        EXPECT_EQ(everythingIn(local.path()), QStringList{"N45W074.hgt"});
        EXPECT_TRUE(tempLeftovers().isEmpty()) << tempLeftovers().join(' ').toStdString();
    }
}

// Without downloads, whatever stands under the tile's name is named with
// what to do, and left as it is; a whole tile there is read without a word.
TEST_F(SrtmKeptTilesTest, WithLocalFilesOnlyWhatStandsUnderTheTilesNameIsNamedWithWhatToDo) {
    WriteSetting("SRTMinternet", "2");
    const BlockingCase cases[] = {
        {"a dangling link", [](const QString& tile) { makeLink(tile + ".gone", tile); }, "which does not exist"},
        {"a link to itself", [](const QString& tile) { makeLink("N45W074.hgt", tile); }, "loop"},
        {"a folder", [](const QString& tile) { ASSERT_TRUE(QDir().mkpath(tile)); }, "it is a folder, not a file"},
        {"a FIFO", [](const QString& tile) { ASSERT_EQ(::mkfifo(QFile::encodeName(tile).constData(), 0600), 0); },
         "pipe (FIFO)"},
        {"a link to a folder",
         [](const QString& tile) {
             ASSERT_TRUE(QDir().mkpath(s_outside->filePath("dir")));
             makeLink(s_outside->filePath("dir"), tile);
         },
         "which is a folder"},
        {"the tile itself", [](const QString& tile) { testsupport::WriteFile(tile, s_tileBytes); }, nullptr},
    };
    for (const BlockingCase& c : cases) {
        SCOPED_TRACE(c.name);
        QDir(local.path()).removeRecursively();
        QDir().mkpath(local.path());
        c.make(keptTile());
        ForgetTileFolderListings();
        state().elevationGrid.raw(terrain::RawCellReaders::Key()).fill(-1);
        messages.reset();   // the old capture hands the responder back first
        messages = std::make_unique<testsupport::MessageCapture>(MsgResult::Ignore);
        ASSERT_TRUE(ExtractSrtm(layer.path()));
        EXPECT_EQ(everythingIn(local.path()), QStringList{"N45W074.hgt"});
        if (!c.words) {
            EXPECT_TRUE(gridIsRamp());
            EXPECT_TRUE(messages->messages().empty()) << messageText().toStdString();
            continue;
        }
        EXPECT_TRUE(gridUntouched());
        ASSERT_EQ(messages->messages().size(), 1u);
        const QString text = messageText();
        EXPECT_TRUE(text.contains(keptTile() + ": ")) << text.toStdString();
        EXPECT_TRUE(text.contains(c.words)) << text.toStdString();
        EXPECT_TRUE(text.contains("remove it")) << text.toStdString();
        EXPECT_TRUE(text.contains("allow SRTM downloads")) << text.toStdString();
    }
}

// A kept file that holds no tile is said to be fetched again only when the
// fetch arrived; a fetch that failed says so, and why.
TEST_F(SrtmKeptTilesTest, FetchedAgainIsSaidOnlyOfAFetchThatArrived) {
    const struct {
        const char* name;
        const char* site;       // under the server
        const char* archive;    // served for the tile
        const char* says;
        const char* never;
    } cases[] = {
        {"the site does not have it", "/missing/", "plain.zip", "fetching it again failed", "it was fetched again"},
        {"the archive holds only a link", "/files", "link-only.zip", "it was fetched again",
         "fetching it again failed"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        WriteSetting("SRTMinternetPath", s_server->url(c.site));
        serve(c.archive);
        testsupport::WriteFile(keptTile(), s_tileBytes.left(1000));
        ForgetTileFolderListings();
        state().elevationGrid.raw(terrain::RawCellReaders::Key()).fill(-1);
        messages.reset();   // the old capture hands the responder back first
        messages = std::make_unique<testsupport::MessageCapture>(MsgResult::Ignore);
        ASSERT_TRUE(ExtractSrtm(layer.path()));
        EXPECT_TRUE(gridUntouched());
        ASSERT_EQ(messages->messages().size(), 1u);
        const QString text = messageText();
        EXPECT_TRUE(text.contains("holds no usable file of tile N45W074; " + QString(c.says))) << text.toStdString();
        EXPECT_FALSE(text.contains(c.never)) << text.toStdString();
    }
}

// An archive in the layer folder holding only a link says what it held, as
// a downloaded one does; one holding the tile is read without a word.
TEST_F(SrtmKeptTilesTest, ALayerFolderArchiveNamesTheLinkEntryItPassedOver) {
    WriteSetting("SRTMinternet", "2");
    const QString zip = layer.filePath("N45W074.hgt.zip");
    ASSERT_TRUE(QFile::copy(s_archives->filePath("link-only.zip"), zip));
    ASSERT_TRUE(ExtractSrtm(layer.path()));
    EXPECT_TRUE(gridUntouched());
    ASSERT_EQ(messages->messages().size(), 1u);
    const QString text = messageText();
    EXPECT_TRUE(text.contains(zip + ": holds no tile N45W074")) << text.toStdString();
    EXPECT_TRUE(text.contains("symbolic link")) << text.toStdString();
    EXPECT_FALSE(QFileInfo::exists(linkTarget()));

    ASSERT_TRUE(QFile::remove(zip));
    ASSERT_TRUE(QFile::copy(s_archives->filePath("link-after.zip"), zip));
    ForgetTileFolderListings();
    messages.reset();   // the old capture hands the responder back first
    messages = std::make_unique<testsupport::MessageCapture>(MsgResult::Ignore);
    ASSERT_TRUE(ExtractSrtm(layer.path()));
    EXPECT_TRUE(gridIsRamp());
    EXPECT_TRUE(messages->messages().empty()) << messageText().toStdString();
}

} // namespace
