// TerraServer tiles, the satellite mosaic and the Canadian topographic sheets
// as a user draws them: a loopback stand-in (imagery_test_server.py) cuts
// every answer from one GDAL-made GeoTIFF, the download engine's test host
// override sends every host there, and the merged picture is compared with
// gdallocationinfo on the GeoTIFF.
#include "core/ProgramSettings.h"
#include "core/Settings.h"
#include "core/TaskControl.h"
#include "core/UserMessages.h"
#include "internet/DownloadEngine.h"
#include "imagery/LandsatCells.h"
#include "imagery/LandsatWms.h"
#include "pictures/MergePixels.h"
#include "pictures/PictureBox.h"
#include "pictures/PictureGeoRef.h"
#include "pictures/PictureState.h"
#include "imagery/TerraServerTiles.h"
#include "imagery/ToporamaSheets.h"
#include "imagery/frmMerge.h"
#include "pictures/frmPic.h"
#include "tests/imagery/BlankPicture.h"
#include "tests/imagery/ImageryFixtures.h"
#include "tests/support/TestSupport.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QRadioButton>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace {

using Area = picturetest::PictureArea;

// The GeoTIFF: 45..46 N, 76..71 W, 512 pixels a degree, blocks of 1/32 degree.
constexpr int kPerDegree_px = 512;
constexpr int kBlock_px = 16;
// 16 / 512 gives 0.03125 degree, which a double holds exactly, so stepping from block to block
// gathers no rounding error.
constexpr double kBlock_deg = double(kBlock_px) / kPerDegree_px;
constexpr QRgb kBlank = picturetest::kBlankPixel;

// Shared by the tests of one suite: the path of the GeoTIFF, used by the server and by the colour
// comparison, and the temporary folder handed to its writer, which also holds the server's work
// folder. Destroying the folder object deletes its contents.
QString g_tif;
std::unique_ptr<QTemporaryDir> g_served;

// Makes a new folder and GeoTIFF, replacing those of an earlier suite. The picture is 5 * 512 =
// 2560 pixels wide and 512 high. An empty path from the writer means failure.
bool makeSource() {
    g_served = std::make_unique<QTemporaryDir>();
    QDir().mkpath(g_served->filePath("work"));
    g_tif = imagerytest::WriteBlocksGeoTiff(g_served->path(), Area{-76, 45, -71, 46, 5 * kPerDegree_px, kPerDegree_px},
                                            kBlock_px);
    return !g_tif.isEmpty();
}

// Near Ottawa: sheets 031g05, 031g06, 031g11, 031g12 meet inside it.
constexpr Area kArea{-75.60f, 45.37f, -75.40f, 45.52f, 240, 180};

// Base of the suites below. A test normally starts the server, opens a blank picture, sets
// SilentKeep, runs a download and then looks at the request log, the status text, the messages and
// the picture. Settings that differ from those made in SetUp have to be changed before the
// download.
class ImageryServicesTest : public imagerytest::ImageryServerTest {
protected:
    // The derived fixtures inherit this function, and GoogleTest runs it once for each suite, so
    // every suite gets its own GeoTIFF. The result is stored because the failure is reported
    // later, by SetUp, in the test that needs the file.
    static void SetUpTestSuite() {
        testsupport::ClearProxyEnvironment();
        s_made = makeSource();
    }
    static void TearDownTestSuite() { g_served.reset(); }

    void SetUp() override {
        imagerytest::ImageryServerTest::SetUp();
        ASSERT_TRUE(s_made) << "gdal_translate failed";
        // Index labels would be painted over the imagery and spoil the colour comparison, so they
        // are off unless a test turns them on.
        programSettings().imagery.ToporamaGrid = 0;
        cacheEverySource();
    }

    // The stand-in makes each sheet and tile as it is asked (a warp, a zip),
    // which on a loaded machine can take seconds before its first byte: the
    // limits a user has. Only a test of a stalled reply waits on the short
    // stall limit, to see the stall named without a minute's wait.
    void startServer(const QStringList& extra = {}) {
        // The search finds "=stall" inside an argument such as "/tile.ashx=stall". The limits are
        // set at every start, so the short ones of a stall test do not remain for the next test
        // that starts a server.
        const bool stalls = !extra.filter(QStringLiteral("=stall")).isEmpty();
        internet::SetDownloadLimits(stalls ? internet::DownloadLimits{5, 3, QString()}
                                           : internet::DownloadLimits{30, 60, QString()});
        // The script receives the GeoTIFF, its work folder and the request log in this order,
        // followed by the test's own options.
        ImageryServerTest::startServer("imagery_test_server.py",
                                       QStringList{g_tif, g_served->filePath("work"), m_log} + extra);
    }

    // Returns null when the window can't be opened. Otherwise the area is remembered, because
    // worstDifference takes its sample points from it; after a second call the comparison
    // therefore follows the newer picture's area.
    frmPic* picture(const Area& a = kArea, std::int16_t pictype = PicType::NorthUpMap) {
        frmPic* w = picturetest::OpenBlankPicture(a, pictype);
        if (w) m_area = a;
        return w;
    }

    // Block centres inside the picture: the picture's pixel against GDAL's colour.
    int worstDifference(const frmPic* w, const QImage& image) {
        // Walks the block centres of the GeoTIFF's grid from its south-west corner and returns the
        // largest difference found. Centres are used because they lie 8 source pixels from the
        // block's edges, where resampling or a small shift would mix colours. The default area
        // holds 6 columns and 5 rows of centres, 30 samples.
        int worst = 0, samples = 0;
        for (double lon = -76 + kBlock_deg / 2; lon < m_area.east; lon += kBlock_deg)
            for (double lat = 45 + kBlock_deg / 2; lat < m_area.north; lat += kBlock_deg) {
                if (lon < m_area.west || lat < m_area.south) continue;
                float x = 0, y = 0;
                EXPECT_TRUE(GeoToPicture(*w, float(lon), float(lat), x, y));
                const int ix = int(std::lround(x)), iy = int(std::lround(y));
                // Points on the outermost pixels are skipped, since rounding could put them
                // outside the picture.
                if (ix < 1 || iy < 1 || ix >= image.width() - 1 || iy >= image.height() - 1) continue;
                ++samples;
                worst = std::max(worst, imagerytest::ChannelDifference(image.pixel(ix, iy),
                                                                       imagerytest::GdalColourAt(g_tif, lon, lat)));
            }
        // Without enough samples the result would stay 0 and look like a perfect match.
        EXPECT_GT(samples, 10);
        return worst;
    }
    // Looks at the persistent image, the one that holds what was really kept, and brings it to
    // 32-bit RGB before comparing.
    int worstKept(const frmPic* w) {
        return worstDifference(w, w->Picture1->persistentImage().convertToFormat(QImage::Format_RGB32));
    }
    // Tests every seventh pixel both ways, which for a 240 by 180 picture means 35 * 26 = 910
    // points. One pixel that is not blank is enough to call the picture changed.
    bool unchanged(const frmPic* w) const {
        const QImage kept = w->Picture1->persistentImage();
        for (int y = 0; y < kept.height(); y += 7)
            for (int x = 0; x < kept.width(); x += 7)
                if (kept.pixel(x, y) != kBlank) return false;
        return true;
    }
    // Everything under the test's temporary folder (files and folders).
    QStringList temporaryEntries() const {
        // Hidden entries and subfolders are listed too, so a leftover working folder is noticed
        // even when it is empty.
        QStringList out;
        QDirIterator it(dir.filePath("tmp"), QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) out << it.next();
        return out;
    }
    // Stops the task when the status line first shows `marker`.
    QMetaObject::Connection stopAt(const QString& marker) {
        // The connection has no receiver object that would end it, so the caller must disconnect
        // the returned handle after the run. The marker is captured by value because the lambda
        // outlives this function.
        return QObject::connect(&TaskNotifier::instance(), &TaskNotifier::statusTextChanged,
                                [marker](const QString& t) {
                                    // Later status texts may contain the marker again; asking
                                    // whether the task still goes on keeps it from being stopped
                                    // twice.
                                    if (t.contains(marker) && TaskGoesOn()) StopTask();
                                });
    }
    // The merge dialog over the window, the source chosen, the option
    // buttons clicked, then Draw.
    void drawFromDialog(frmPic* w, int source, const QList<int>& optionIds, int resolution = -1) {
        // The source is an index into the dialog's buttons. Option buttons are found by their
        // mergeOption property, so their position in the list does not matter; a negative
        // resolution leaves the dialog's own choice.
        imagery::frmMerge dialog(w);
        dialog.sources[source]->click();
        for (int id : optionIds)
            for (QRadioButton* b : dialog.optionButtons)
                if (b->property("mergeOption").toInt() == id) b->click();
        if (resolution >= 0) dialog.Option1[std::size_t(resolution)]->click();
        // With this variable set, the dialog is also saved as a picture, one file per source; the
        // run itself is the same.
        if (qEnvironmentVariableIsSet("VLT_SCREENSHOT_DIR")) {
            dialog.show();
            dialog.grab().save(qEnvironmentVariable("VLT_SCREENSHOT_DIR") +
                               QString("/frmMerge-source%1.png").arg(source));
        }
        // Lets the keep step pass without asking. That step clears the flag again, so a test can
        // read it after the run: false means that the keep step was reached, true that it was not.
        pictures::state().SilentKeep = true;
        dialog.draw();
    }

    // Static because it is set before any fixture object exists.
    static bool s_made;
    Area m_area = kArea;
};
bool ImageryServicesTest::s_made = false;

// ---- TerraServer ----

TEST_F(ImageryServicesTest, TerraServerFromTheDialogFillsThePicture) {
    startServer();
    frmPic* w = picture();
    ASSERT_TRUE(w);
    QStringList statuses;
    const auto c = QObject::connect(&TaskNotifier::instance(), &TaskNotifier::statusTextChanged,
                                    [&](const QString& t) { statuses << t; });
    // Option 220 and resolution 4 together make 224, the value stored under MergeSource below. The
    // matching tile code is 24: T=2, S=14, 16 m per pixel.
    drawFromDialog(w, imagery::MergeSource::Terraserver, {220}, 4);   // Topo Map, 16m
    // The lambda writes to a local list, so it is disconnected once the run is over.
    QObject::disconnect(c);
    EXPECT_FALSE(pictures::state().SilentKeep);
    // Tiles are JPEG files and are resampled to the picture's scale, so colours are compared with
    // a tolerance, not for equality.
    EXPECT_LE(worstKept(w), 16);
    EXPECT_TRUE(m_messages.isEmpty()) << m_messages.join('|').toStdString();
    const QStringList asked = requests();
    // An empty list would let the loop below pass without checking a single request.
    ASSERT_FALSE(asked.isEmpty());
    for (const QString& r : asked)
        EXPECT_TRUE(QRegularExpression("^/tile\\.ashx\\?T=2&S=14&X=\\d+&Y=\\d+&Z=18$").match(r).hasMatch())
            << r.toStdString();
    EXPECT_TRUE(statuses.filter(QRegularExpression("^TerraServerUSA Tile 1 of \\d+$")).size() == 1);
    EXPECT_EQ(ReadSetting("MergeSource", ""), "224");
    // Kept in the cache: a second run asks for nothing.
    const QString cache = programSettings().imagery.cachePath[ImagerySource::Terraserver];
    // One cache file for each request: no tile was fetched twice and none was lost.
    EXPECT_EQ(QDir(cache).entryList({"T2S14X*Y*Z18.jpg"}, QDir::Files).size(), asked.size());
    EXPECT_EQ(temporaryFiles(), 0);
    // Deleting the log makes requests() report the second run alone.
    QFile::remove(m_log);
    pictures::state().SilentKeep = true;
    imagery::DownloadTerraServerTiles(pictures::MergeMode::Copy, w, 24);
    EXPECT_TRUE(requests().isEmpty());
}

TEST_F(ImageryServicesTest, TerraServerPictureAcrossTwoZonesUsesTheCentreZone) {
    startServer();
    // Centre at 72.05 W (zone 18); the east part lies in zone 19.
    frmPic* w = picture({-72.15f, 45.40f, -71.95f, 45.55f, 240, 180});
    ASSERT_TRUE(w);
    pictures::state().SilentKeep = true;
    imagery::DownloadTerraServerTiles(pictures::MergeMode::Copy, w, 5);   // colour photo, 32m
    const QStringList asked = requests();
    ASSERT_FALSE(asked.isEmpty());
    for (const QString& r : asked) EXPECT_TRUE(r.startsWith("/tile.ashx?T=4&S=15&") && r.endsWith("&Z=18"));
    EXPECT_LE(worstKept(w), 16);
}

// One save mode with the state of the cache folder, and what is expected of the run.
struct CacheCase {
    const char* name;
    int mode;
    bool folderExists;
    bool requested;   // tiles are asked for
    bool cached;      // and kept in the cache
};
class TerraServerCache : public ImageryServicesTest, public ::testing::WithParamInterface<CacheCase> {};

TEST_P(TerraServerCache, ModeDecidesWhatIsAskedAndKept) {
    const CacheCase& c = GetParam();
    startServer();
    // The variable has the same name as the namespace. Before "::" the compiler looks for
    // namespaces and types only, so imagery::DownloadTerraServerTiles still finds the function.
    ImagerySettings& imagery = programSettings().imagery;
    imagery.saveMode[ImagerySource::Terraserver] = std::int16_t(c.mode);
    if (!c.folderExists) imagery.cachePath[ImagerySource::Terraserver] = m_work.filePath("no-such-folder");
    frmPic* w = picture();
    ASSERT_TRUE(w);
    pictures::state().SilentKeep = true;
    imagery::DownloadTerraServerTiles(pictures::MergeMode::Copy, w, 5);
    EXPECT_EQ(!requests().isEmpty(), c.requested);
    const QString cache = imagery.cachePath[ImagerySource::Terraserver];
    // A missing folder lists as empty, so this line also holds for the case without a folder,
    // where the tiles are drawn but not stored.
    EXPECT_EQ(!QDir(cache).entryList(QDir::Files).isEmpty(), c.cached);
    // The keep step came when tiles arrived; a run with none asks nothing.
    EXPECT_EQ(pictures::state().SilentKeep, !c.requested);
    EXPECT_EQ(unchanged(w), !c.requested);
    EXPECT_EQ(temporaryFiles(), 0);
}

// Mode 0 downloads without storing, mode 1 stores when the folder exists, and mode 2 uses local
// files and asks for nothing.
INSTANTIATE_TEST_SUITE_P(Modes, TerraServerCache,
                         ::testing::Values(CacheCase{"Temporary", 0, true, true, false},
                                           CacheCase{"Keep", 1, true, true, true},
                                           CacheCase{"KeepWithoutFolder", 1, false, true, false},
                                           CacheCase{"LocalOnly", 2, true, false, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ImageryServicesTest, TerraServerTemporaryModeStillUsesCachedTiles) {
    startServer();
    frmPic* w = picture();
    ASSERT_TRUE(w);
    pictures::state().SilentKeep = true;
    imagery::DownloadTerraServerTiles(pictures::MergeMode::Copy, w, 5);   // mode 1 fills the cache
    // Counted before the log is removed; the later check that it is above 0 proves that the first
    // run really fetched the tiles now read from the cache.
    const int tiles = requests().size();
    QFile::remove(m_log);
    programSettings().imagery.saveMode[ImagerySource::Terraserver] = 0;
    // A fresh blank picture, so the colours found in it can't be left over from the first run.
    frmPic* again = picture();
    pictures::state().SilentKeep = true;
    imagery::DownloadTerraServerTiles(pictures::MergeMode::Copy, again, 5);
    EXPECT_TRUE(requests().isEmpty());
    EXPECT_GT(tiles, 0);
    EXPECT_LE(worstKept(again), 16);
}

// A kind of bad reply that the server is told to give; shared by the TerraServer, Landsat and
// sheet suites. The sheet suite does not read the last field.
struct BadCase {
    const char* name;
    const char* kind;
    bool warned;   // no connection: the warning box, no keep question
};
class TerraServerBadReplies : public ImageryServicesTest, public ::testing::WithParamInterface<BadCase> {};

TEST_P(TerraServerBadReplies, NothingDrawnAndTheStatusSaysWhy) {
    const BadCase& c = GetParam();
    // Builds an option such as "/tile.ashx=404": the path, then the kind of reply to give for it.
    startServer({"--broken", QString("/tile.ashx=") + c.kind});
    programSettings().imagery.saveMode[ImagerySource::Terraserver] = 0;
    frmPic* w = picture();
    ASSERT_TRUE(w);
    pictures::state().SilentKeep = true;
    imagery::DownloadTerraServerTiles(pictures::MergeMode::Copy, w, 5);
    EXPECT_TRUE(unchanged(w));
    EXPECT_FALSE(TaskGoesOn());
    EXPECT_EQ(temporaryFiles(), 0);
    if (c.warned) {
        EXPECT_EQ(m_messages.size(), 1);
        // After a reply that counts as no connection the run gives up at the first tile, so the
        // user sees one box instead of one for each tile.
        EXPECT_EQ(requests().size(), 1);
        EXPECT_TRUE(pictures::state().SilentKeep);
    } else {
        EXPECT_TRUE(m_messages.isEmpty()) << m_messages.join('|').toStdString();
        // An answer that is not a picture brings no box; the reason is left in the status line.
        EXPECT_TRUE(taskState().StatusText.startsWith("TerraServerUSA: nothing drawn - "))
            << taskState().StatusText.toStdString();
        EXPECT_TRUE(pictures::state().SilentKeep);   // nothing arrived: no keep question
    }
}

// An empty or stalled reply counts as a lost connection, while a 404 or an HTML page shows that
// the server is there.
INSTANTIATE_TEST_SUITE_P(Replies, TerraServerBadReplies,
                         ::testing::Values(BadCase{"NotFound", "404", false}, BadCase{"HtmlPage", "html", false},
                                           BadCase{"Empty", "empty", true}, BadCase{"Stalled", "stall", true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ImageryServicesTest, TerraServerRefusedConnectionWarnsOnce) {
    // No server is started here. The override sends the requests to a loopback port where nothing
    // listens, so the connection is refused.
    internet::SetTestHostOverride("http://127.0.0.1:" + QString::number(testsupport::ClosedLoopbackPort()));
    frmPic* w = picture();
    ASSERT_TRUE(w);
    pictures::state().SilentKeep = true;
    imagery::DownloadTerraServerTiles(pictures::MergeMode::Copy, w, 5);
    EXPECT_EQ(m_messages.size(), 1);
    EXPECT_TRUE(pictures::state().SilentKeep);
    EXPECT_TRUE(unchanged(w));
    EXPECT_FALSE(TaskGoesOn());
}

TEST_F(ImageryServicesTest, UncalibratedPictureIsLeftAlone) {
    startServer();
    // Without a calibration there is no way to tell which ground the picture covers, so all three
    // downloads must return before their first request.
    frmPic* w = picture(kArea, PicType::Uncalibrated);
    ASSERT_TRUE(w);
    imagery::DownloadTerraServerTiles(pictures::MergeMode::Copy, w, 5);
    imagery::DownloadLandsatWms(pictures::MergeMode::Copy, w);
    imagery::DownloadToporama(pictures::MergeMode::Copy, 1, w);
    EXPECT_TRUE(requests().isEmpty());
    EXPECT_TRUE(unchanged(w));
}

// ---- Stop ----

struct StopCase {
    // The marker is a piece of the status text at which the run is stopped.
    const char* name;
    int source;
    const char* marker;
};
class StopDuringRun : public ImageryServicesTest, public ::testing::WithParamInterface<StopCase> {};

// The stop comes in the middle of a run, for TerraServer at the eighth tile. Whatever was merged
// by then must not reach the persistent image, and the working files must be gone.
TEST_P(StopDuringRun, LeavesThePictureItselfUnchanged) {
    const StopCase& c = GetParam();
    startServer();
    // Storing in the cache makes Landsat work cell by cell, which gives the "2/4" status that its
    // case waits for. With mode 0 there would be a single request for the whole picture.
    programSettings().imagery.saveMode[ImagerySource::Landsat] = 1;
    frmPic* w = picture();
    ASSERT_TRUE(w);
    pictures::state().SilentKeep = true;
    const auto connection = stopAt(c.marker);
    if (c.source == imagery::MergeSource::Terraserver) imagery::DownloadTerraServerTiles(0, w, 5);
    else if (c.source == imagery::MergeSource::Landsat) imagery::DownloadLandsatWms(0, w);
    else imagery::DownloadToporama(0, 1, w);
    QObject::disconnect(connection);
    EXPECT_TRUE(pictures::state().SilentKeep);   // no keep question
    EXPECT_TRUE(unchanged(w));
    EXPECT_EQ(taskState().StatusText, TaskStoppedText());
    EXPECT_TRUE(temporaryEntries().isEmpty()) << temporaryEntries().join('|').toStdString();
}

// The search for a marker is case-sensitive: the status writes the sheet as 031G06, although file
// names use small letters.
INSTANTIATE_TEST_SUITE_P(Sources, StopDuringRun,
                         ::testing::Values(StopCase{"TerraServer", imagery::MergeSource::Terraserver, "Tile 8 of"},
                                           StopCase{"Landsat", imagery::MergeSource::Landsat, "2/4"},
                                           StopCase{"Toporama", imagery::MergeSource::Toporama, "031G06"}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- Landsat ----

TEST_F(ImageryServicesTest, LandsatSingleRequestFromTheDialog) {
    startServer();
    // Without a cache the picture is asked for in one piece, with its own pixel size and its own
    // bounds, so the exact request can be compared.
    programSettings().imagery.saveMode[ImagerySource::Landsat] = 0;
    frmPic* w = picture();
    ASSERT_TRUE(w);
    drawFromDialog(w, imagery::MergeSource::Landsat, {});
    ASSERT_EQ(requests(), QStringList{"/wms.cgi?request=GetMap&width=240&height=180&layers=modis%2Cglobal_mosaic"
                                      "&styles=&srs=EPSG%3A4326&format=image/jpeg&bbox=-75%2E60000%2C45%2E37000"
                                      "%2C-75%2E40000%2C45%2E52000"});
    EXPECT_FALSE(pictures::state().SilentKeep);
    EXPECT_LE(worstKept(w), 16);
    EXPECT_EQ(temporaryFiles(), 0);
}

TEST_F(ImageryServicesTest, LandsatWrapsWestOf180AndSendsDotsInAnyLocale) {
    startServer();
    QLocale::setDefault(QLocale(QLocale::French, QLocale::France));
    programSettings().imagery.saveMode[ImagerySource::Landsat] = 0;
    // Both edges move by 360 degrees: -180.5 becomes 179.5 and -179.5 becomes 180.5. Moving the
    // west edge alone would turn the box inside out.
    frmPic* w = picture({-180.5f, 0.5f, -179.5f, 1.5f, 100, 100});
    ASSERT_TRUE(w);
    pictures::state().SilentKeep = true;
    imagery::DownloadLandsatWms(pictures::MergeMode::Copy, w);
    const QStringList asked = requests();
    // Has to stop the test on failure, because the next line reads the first element.
    ASSERT_EQ(asked.size(), 1);
    EXPECT_TRUE(asked[0].endsWith("&bbox=179%2E50000%2C0%2E50000%2C180%2E50000%2C1%2E50000")) << asked[0].toStdString();
}

TEST_F(ImageryServicesTest, LandsatTiledCacheNamesCellsAndReusesThem) {
    startServer();
    // 75 pixels are fewer than the 128 that an A cell needs, so level B is used. The picture
    // crosses 75.5 W and 45.5 N, which gives two columns and two rows, four cells.
    frmPic* w = picture();   // 0.0625 degree is 75 pixels: 0.25-degree cells
    ASSERT_TRUE(w);
    pictures::state().SilentKeep = true;
    imagery::DownloadLandsatWms(pictures::MergeMode::Copy, w);
    const QString cache = programSettings().imagery.cachePath[ImagerySource::Landsat];
    const QStringList asked = requests();
    EXPECT_EQ(asked.size(), 4);
    for (const QString& r : asked) {
        // A cell's width depends on its latitude, so the two rows ask for slightly different
        // widths, about 360 and 359 pixels.
        EXPECT_TRUE(r.contains(QString("&width=%1&height=512&").arg(imagery::LandsatCellWidth(45.25))) ||
                    r.contains(QString("&width=%1&height=512&").arg(imagery::LandsatCellWidth(45.5))))
            << r.toStdString();
    }
    // Column and row count from the south-west corner of the degree: the cell at 45.25 N, 75.75 W
    // is 0.25 from both edges, hence B11.
    for (const char* name : {"N45/W076/N45W076B11.jpg", "N45/W076/N45W076B21.jpg", "N45/W076/N45W076B12.jpg",
                             "N45/W076/N45W076B22.jpg"})
        EXPECT_TRUE(QFileInfo::exists(cache + "/" + name)) << name;
    EXPECT_LE(worstKept(w), 20);
    QFile::remove(m_log);
    frmPic* again = picture();
    pictures::state().SilentKeep = true;
    imagery::DownloadLandsatWms(pictures::MergeMode::Copy, again);
    EXPECT_TRUE(requests().isEmpty());
    EXPECT_LE(worstKept(again), 20);
}

TEST_F(ImageryServicesTest, LandsatLocalFilesOnlyNeverDownloads) {
    startServer();
    ImagerySettings& imagery = programSettings().imagery;
    imagery.saveMode[ImagerySource::Landsat] = 2;
    // The list holds copies of the two paths, so changing the setting inside the loop does not
    // disturb it. The first folder exists and is empty, the second does not exist; both must give
    // the same result.
    for (const QString& folder : {imagery.cachePath[ImagerySource::Landsat], m_work.filePath("no-such-folder")}) {
        imagery.cachePath[ImagerySource::Landsat] = folder;
        frmPic* w = picture();
        ASSERT_TRUE(w);
        pictures::state().SilentKeep = true;
        imagery::DownloadLandsatWms(pictures::MergeMode::Copy, w);
        EXPECT_TRUE(requests().isEmpty()) << folder.toStdString();
        EXPECT_TRUE(unchanged(w));
    }
    EXPECT_TRUE(taskState().StatusText.startsWith("LANDSAT: nothing drawn - only local files"));
}

class LandsatBadReplies : public ImageryServicesTest, public ::testing::WithParamInterface<BadCase> {};

TEST_P(LandsatBadReplies, NothingDrawnAndTheStatusSaysWhy) {
    const BadCase& c = GetParam();
    startServer({"--broken", QString("/wms.cgi=") + c.kind});
    programSettings().imagery.saveMode[ImagerySource::Landsat] = 0;
    frmPic* w = picture();
    ASSERT_TRUE(w);
    pictures::state().SilentKeep = true;
    imagery::DownloadLandsatWms(pictures::MergeMode::Copy, w);
    EXPECT_TRUE(unchanged(w));
    EXPECT_TRUE(pictures::state().SilentKeep);
    EXPECT_EQ(temporaryFiles(), 0);
    EXPECT_FALSE(TaskGoesOn());
    if (c.warned) {
        // As with TerraServer, a lost connection shows one warning box.
        EXPECT_EQ(m_messages.size(), 1);
    } else {
        EXPECT_TRUE(taskState().StatusText.startsWith("LANDSAT: nothing drawn - "))
            << taskState().StatusText.toStdString();
    }
    // Messages name the service's image, never the temporary file it arrived in.
    EXPECT_FALSE(taskState().StatusText.contains(QLatin1String("vltmp"))) << taskState().StatusText.toStdString();
    for (const QString& m : m_messages) EXPECT_FALSE(m.contains(QLatin1String("vltmp"))) << m.toStdString();
}

// A service exception is a proper answer of a WMS server, only not a picture, so it is told in the
// status line like the HTML page and the 404.
INSTANTIATE_TEST_SUITE_P(Replies, LandsatBadReplies,
                         ::testing::Values(BadCase{"ServiceException", "exception", false},
                                           BadCase{"HtmlPage", "html", false}, BadCase{"NotFound", "404", false},
                                           BadCase{"Empty", "empty", true}, BadCase{"Stalled", "stall", true}),
                         [](const auto& info) { return std::string(info.param.name); });

// Half a JPEG decodes to its upper part (the rest comes out grey); what
// matters is that the run ends normally and leaves no file behind.
TEST_F(ImageryServicesTest, TruncatedJpegsEndTheRunNormally) {
    startServer({"--broken", "/wms.cgi=truncated", "--broken", "/tile.ashx=truncated"});
    ImagerySettings& imagery = programSettings().imagery;
    imagery.saveMode[ImagerySource::Landsat] = 0;
    imagery.saveMode[ImagerySource::Terraserver] = 0;
    frmPic* w = picture();
    ASSERT_TRUE(w);
    pictures::state().SilentKeep = true;
    imagery::DownloadLandsatWms(pictures::MergeMode::Copy, w);
    // The first run may have reached the keep step and cleared the flag, so it is set again for
    // the second.
    pictures::state().SilentKeep = true;
    imagery::DownloadTerraServerTiles(pictures::MergeMode::Copy, w, 5);
    EXPECT_LE(m_messages.size(), 1);
    EXPECT_FALSE(TaskGoesOn());
    EXPECT_EQ(temporaryFiles(), 0);
}

// ---- Canadian topographic sheets ----

TEST_F(ImageryServicesTest, SheetsFromTheDialogAreFetchedConvertedAndCached) {
    startServer();
    // A file of another program is put in the temporary folder before the run, to show that
    // cleaning up removes the run's own files and nothing else.
    const QString other = dir.filePath("tmp/someone-elses.txt");
    QFile f(other);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    frmPic* w = picture();
    ASSERT_TRUE(w);
    drawFromDialog(w, imagery::MergeSource::Toporama, {401});   // "BNDT 50K"
    EXPECT_TRUE(m_messages.isEmpty()) << m_messages.join('|').toStdString();
    QStringList asked = requests();
    // The order in which sheets are fetched is not part of the test, so the requests are sorted
    // before comparing.
    asked.sort();
    EXPECT_EQ(asked, (QStringList{"/pub/toporama/50k_geo_tif/031/g/toporama_031g05_geo.zip",
                                  "/pub/toporama/50k_geo_tif/031/g/toporama_031g06_geo.zip",
                                  "/pub/toporama/50k_geo_tif/031/g/toporama_031g11_geo.zip",
                                  "/pub/toporama/50k_geo_tif/031/g/toporama_031g12_geo.zip"}));
    EXPECT_LE(worstKept(w), 24);
    const QString cache = programSettings().imagery.cachePath[ImagerySource::Toporama];
    // Kind 1 is stored under images/b50k, in the folder of the sheet's first two digits, as
    // NtsSheetName gives them. The downloaded TIFF has become a JPEG by then.
    EXPECT_EQ(QDir(cache + "/images/b50k/03").entryList({"031g*.jpg"}, QDir::Files).size(), 4);
    // Only the other program's file is left in the temporary folder.
    EXPECT_EQ(temporaryEntries(), QStringList{other});
    QFile::remove(m_log);
    frmPic* again = picture();
    pictures::state().SilentKeep = true;
    imagery::DownloadToporama(pictures::MergeMode::Copy, 1, again);
    EXPECT_TRUE(requests().isEmpty());
    EXPECT_LE(worstKept(again), 24);
}

TEST_F(ImageryServicesTest, OrthoimageSheetsArePlacedOnTheirUtmGrid) {
    startServer();
    programSettings().imagery.saveMode[ImagerySource::Toporama] = 0;
    // Uses a calibrated picture instead of a north-up map, so placing the sheets is also tried
    // with the other type.
    frmPic* w = picture(kArea, PicType::Calibrated);
    ASSERT_TRUE(w);
    pictures::state().SilentKeep = true;
    imagery::DownloadToporama(pictures::MergeMode::Copy, 2, w);
    EXPECT_TRUE(m_messages.isEmpty()) << m_messages.join('|').toStdString();
    EXPECT_EQ(requests().filter("/pub/canimage/50k/031/g/canimage_031g").size(), 4);
    EXPECT_LE(worstKept(w), 24) << "status: " << taskState().StatusText.toStdString();
    // Mode 0 must leave neither sheets nor folders in the cache.
    EXPECT_TRUE(QDir(programSettings().imagery.cachePath[ImagerySource::Toporama]).isEmpty());
    EXPECT_TRUE(temporaryEntries().isEmpty()) << temporaryEntries().join('|').toStdString();
}

TEST_F(ImageryServicesTest, SheetCacheModesAndThe250kKind) {
    startServer();
    ImagerySettings& imagery = programSettings().imagery;
    imagery.saveMode[ImagerySource::Toporama] = 2;
    frmPic* w = picture();
    pictures::state().SilentKeep = true;
    imagery::DownloadToporama(pictures::MergeMode::Copy, 1, w);   // local files only, nothing cached
    imagery.saveMode[ImagerySource::Toporama] = 1;
    pictures::state().SilentKeep = true;
    // NtsArchiveUrl gives an empty address for kind 0, so even with downloads allowed there is
    // nothing to request, and the cache is empty.
    imagery::DownloadToporama(pictures::MergeMode::Copy, 0, w);   // 1:250,000 sheets come from the cache only
    EXPECT_TRUE(requests().isEmpty());
    EXPECT_TRUE(unchanged(w));
    EXPECT_TRUE(pictures::state().SilentKeep);   // no sheet arrived: no keep question
}

TEST_F(ImageryServicesTest, IndexLabelsNameTheSheets) {
    startServer();
    programSettings().imagery.ToporamaGrid = 1;
    frmPic* w = picture();
    ASSERT_TRUE(w);
    pictures::state().SilentKeep = true;
    imagery::DownloadToporama(pictures::MergeMode::Copy, 1, w);
    // The label of 031g11 sits on its south-west corner, 45.5 N 75.5 W.
    float x = 0, y = 0;
    ASSERT_TRUE(GeoToPicture(*w, -75.5f, 45.5f, x, y));
    const QImage shown = w->Picture1->persistentImage();
    int yellow = 0;
    // Looks at a box 31 pixels wide and 15 high, up and to the right of the corner, and counts the
    // pure yellow pixels of the label. The exact shape of the letters depends on the font, so a
    // minimum is enough.
    for (int dy = -14; dy <= 0; ++dy)
        for (int dx = 0; dx <= 30; ++dx) {
            const QPoint p(int(x) + dx, int(y) + dy);
            // Points outside the picture are left out before their pixel is read.
            if (shown.rect().contains(p) && shown.pixel(p) == qRgb(255, 255, 0)) ++yellow;
        }
    EXPECT_GT(yellow, 20);
}

class BadSheets : public ImageryServicesTest, public ::testing::WithParamInterface<BadCase> {};

TEST_P(BadSheets, SheetSkippedNothingLeftBehind) {
    const BadCase& c = GetParam();
    // "/pub/" is the common beginning of the archive paths, so the bad reply is given for
    // whichever sheet is asked for.
    startServer({"--broken", QString("/pub/=") + c.kind});
    frmPic* w = picture();
    ASSERT_TRUE(w);
    pictures::state().SilentKeep = true;
    imagery::DownloadToporama(pictures::MergeMode::Copy, 1, w);
    EXPECT_TRUE(unchanged(w));
    EXPECT_TRUE(m_messages.isEmpty()) << m_messages.join('|').toStdString();
    EXPECT_TRUE(taskState().StatusText.startsWith("Toporama: nothing drawn - ")) << taskState().StatusText.toStdString();
    EXPECT_TRUE(pictures::state().SilentKeep);   // nothing arrived: no keep question
    EXPECT_TRUE(temporaryEntries().isEmpty()) << temporaryEntries().join('|').toStdString();
    // The entry that climbs out of its folder would land here, beside the temporary folder and
    // outside the listing checked above.
    EXPECT_FALSE(QFileInfo::exists(dir.filePath("escaped.tif")));
    // This run stores what it fetches, so a bad sheet could end up in the cache and be used again
    // by later runs. Not one file may be there.
    const QString cache = programSettings().imagery.cachePath[ImagerySource::Toporama];
    QDirIterator it(cache, QDir::Files, QDirIterator::Subdirectories);
    EXPECT_FALSE(it.hasNext());
}

INSTANTIATE_TEST_SUITE_P(Archives, BadSheets,
                         ::testing::Values(BadCase{"ZipWithoutTif", "notif", false},
                                           BadCase{"CorruptZip", "corrupt", false},
                                           BadCase{"EntryClimbingOut", "slip", false},
                                           BadCase{"UnreadableTiff", "badtiff", false},
                                           BadCase{"HtmlPage", "html", false}, BadCase{"NotFound", "404", false}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
