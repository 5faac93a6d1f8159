// The SRTM layer fetching a missing tile from an HTTP server on 127.0.0.1.
#include "SrtmFixture.h"

#include "core/TaskControl.h"
#include "terrain/SrtmLayer.h"
#include "terrain/SrtmTiles.h"
#include "tests/internet/LoopbackServer.h"
#include "tests/terrain/ElevationTiles.h"
#include "terrain/RawCellReaders.h"

#include <QFile>

using namespace terrain;
using namespace terraintest;

namespace {

int rampPost(int c, int r) { return 200 + c + r; }

class SrtmDownloadTest : public SrtmTest {
protected:
    static void SetUpTestSuite() {
        testsupport::ClearProxyEnvironment();
        s_site = std::make_unique<QTemporaryDir>();
        QTemporaryDir work;
        ASSERT_FALSE(GdalSrtmTile(work.path(), 45, -74, kSrtm3Intervals, rampPost).isEmpty());
        ASSERT_EQ(testsupport::RunProgram("zip", {"-j", "-q", s_site->filePath("N45W074.hgt.zip"),
                                                  work.filePath("N45W074.hgt")}),
                  0);
        // The archive of the tile south of it: four entries of zeros, the
        // tile's own larger than any tile.
        ASSERT_TRUE(ZipOfZeros(s_site->filePath("N44W074.hgt.zip"), {{"N44W074.hgt", 31'000'000},
                                                                     {"N44W074.bin", 31'000'000},
                                                                     {"N44W075.hgt", 31'000'000},
                                                                     {"N44W073.hgt", 31'000'000}}));
        s_server = std::make_unique<testsupport::LoopbackServer>();
        ASSERT_TRUE(s_server->start("http_test_server.py", {s_site->path()})) << s_server->error().toStdString();
    }
    static void TearDownTestSuite() {
        s_server.reset();
        s_site.reset();
    }

    void SetUp() override {
        SrtmTest::SetUp();
        ASSERT_TRUE(s_server && s_server->port() > 0);
        WriteSetting("SRTMinternetPath", s_server->url("/files"));   // the final "/" is added
        makeMap(45.5, -73.5, 20.0, 21, 21);
        state().elevationGrid.raw(terrain::RawCellReaders::Key()).fill(-1);
    }

    // The ramp at cell (x, y) of the current map.
    static double ramp(int x, int y) {
        double lon = 0, lat = 0;
        cellPosition(x, y, lon, lat);
        return 200 + (lon + 74) * 1200 + (46 - lat) * 1200;
    }
    void expectRamp() {
        const auto& g = state().elevationGrid.raw(terrain::RawCellReaders::Key());
        for (int y = 0; y < g.rows(); ++y)
            for (int x = 0; x < g.columns(); ++x)
                ASSERT_LE(std::abs(g(x, y) - ramp(x, y)), 0.5 + 1e-6) << x << "," << y;
    }
    QStringList localFiles() const { return QDir(local.path()).entryList(QDir::Files); }

    static std::unique_ptr<QTemporaryDir> s_site;
    static std::unique_ptr<testsupport::LoopbackServer> s_server;
};

std::unique_ptr<QTemporaryDir> SrtmDownloadTest::s_site;
std::unique_ptr<testsupport::LoopbackServer> SrtmDownloadTest::s_server;

TEST_F(SrtmDownloadTest, DownloadedTileIsKeptInTheLocalFolder) {
    WriteSetting("SRTMinternet", "1");
    ASSERT_TRUE(ExtractSrtm(layer.path()));
    expectRamp();
    EXPECT_EQ(localFiles(), QStringList{"N45W074.hgt"});
    EXPECT_TRUE(tempLeftovers().isEmpty()) << tempLeftovers().join(' ').toStdString();
    EXPECT_TRUE(messages->messages().empty());
}

// A downloaded archive that would fill the folder the tiles are kept in
// writes nothing there: the tile is named as missing, with the reason.
TEST_F(SrtmDownloadTest, ADownloadedBombWritesNothingIntoTheLocalFolder) {
    WriteSetting("SRTMinternet", "1");
    makeMap(44.5, -73.5, 20.0, 21, 21);
    ASSERT_TRUE(ExtractSrtm(layer.path()));
    EXPECT_TRUE(localFiles().isEmpty()) << localFiles().join(' ').toStdString();
    EXPECT_TRUE(tempLeftovers().isEmpty()) << tempLeftovers().join(' ').toStdString();
    ASSERT_EQ(messages->messages().size(), 1u);
    const QString text = messages->messages()[0].text;
    EXPECT_TRUE(text.contains("N44W074.hgt.zip: N44W074.hgt: declares 31000000 bytes")) << text.toStdString();
}

TEST_F(SrtmDownloadTest, DownloadForThisUseLeavesNothingBehind) {
    WriteSetting("SRTMinternet", "0");
    ASSERT_TRUE(ExtractSrtm(layer.path()));
    expectRamp();
    EXPECT_TRUE(localFiles().isEmpty());
    EXPECT_TRUE(tempLeftovers().isEmpty()) << tempLeftovers().join(' ').toStdString();
}

TEST_F(SrtmDownloadTest, LocalFilesOnlyNeverDownloads) {
    WriteSetting("SRTMinternet", "2");
    ASSERT_TRUE(ExtractSrtm(layer.path()));
    ASSERT_EQ(messages->messages().size(), 1u);
    EXPECT_TRUE(localFiles().isEmpty());
    for (std::int16_t v : state().elevationGrid.raw(terrain::RawCellReaders::Key()).cells()) ASSERT_EQ(v, -1);
}

// A tile the site does not have is a missing tile, and the question says
// what the server answered.
TEST_F(SrtmDownloadTest, TileNotOnTheSiteIsAskedAbout) {
    WriteSetting("SRTMinternet", "1");
    WriteSetting("SRTMinternetPath", s_server->url("/missing/"));
    ASSERT_TRUE(ExtractSrtm(layer.path()));
    ASSERT_EQ(messages->messages().size(), 1u);
    EXPECT_TRUE(messages->messages()[0].text.contains("status 404")) << messages->messages()[0].text.toStdString();
    EXPECT_TRUE(localFiles().isEmpty());
    EXPECT_TRUE(tempLeftovers().isEmpty()) << tempLeftovers().join(' ').toStdString();
}

TEST_F(SrtmDownloadTest, WithoutADownloadSiteTheTileIsMissing) {
    WriteSetting("SRTMinternet", "1");
    WriteSetting("SRTMinternetPath", QString());
    ASSERT_TRUE(ExtractSrtm(layer.path()));
    ASSERT_EQ(messages->messages().size(), 1u);
    EXPECT_TRUE(messages->messages()[0].text.contains("no download site")) << messages->messages()[0].text.toStdString();
}

// The site's address is named as it is in the question, whatever "@" its
// path or query holds: only a login would be left out.
TEST_F(SrtmDownloadTest, TheSitesAddressIsNamedAsItIs) {
    WriteSetting("SRTMinternet", "1");
    for (const char* site : {"/missing/tiles@2x/", "/missing/ok/user%40example.com/", "/missing/x?sig=a@b/"}) {
        SCOPED_TRACE(site);
        WriteSetting("SRTMinternetPath", s_server->url(site));
        messages.reset();   // the old capture hands the responder back first
        messages = std::make_unique<testsupport::MessageCapture>(MsgResult::Ignore);
        ASSERT_TRUE(ExtractSrtm(layer.path()));
        ASSERT_EQ(messages->messages().size(), 1u);
        const QString address = s_server->url(site) + "N45W074.hgt.zip";
        EXPECT_TRUE(messages->messages()[0].text.contains(address + ": the server answered with status 404"))
            << messages->messages()[0].text.toStdString();
    }
}

// An IP address and a port, then a path whose "@" stands before a host
// name: an IP address is never a user name, so the address is asked as
// written (the advice of before sent "missing/ok/user" as a password to
// example.com).
TEST_F(SrtmDownloadTest, AnIpAddressWithAnAtInItsPathIsAskedAsWritten) {
    WriteSetting("SRTMinternet", "1");
    WriteSetting("SRTMinternetPath", s_server->url("/missing/ok/user@example.com/"));
    ASSERT_TRUE(ExtractSrtm(layer.path()));
    ASSERT_EQ(messages->messages().size(), 1u);
    const QString text = messages->messages()[0].text;
    EXPECT_TRUE(text.contains(s_server->url("/missing/ok/user@example.com/") +
                              "N45W074.hgt.zip: the server answered with status 404"))
        << text.toStdString();
}

} // namespace
