// Tile mosaics as a user draws them: a GeoTIFF made by GDAL, cut into an
// XYZ tile tree by gdal2tiles.py, served on 127.0.0.1 in the request forms of
// every tile service (the download engine's test host override sends every
// host there); the merged picture is compared with gdallocationinfo on the
// GeoTIFF.
#include "core/ProgramSettings.h"
#include "core/TaskControl.h"
#include "core/UserMessages.h"
#include "internet/DownloadEngine.h"
#include "internet/frmPreferences.h"
#include "pictures/MergePixels.h"
#include "pictures/PictureBox.h"
#include "pictures/PictureGeoRef.h"
#include "pictures/PictureState.h"
#include "imagery/TileGrid.h"
#include "imagery/TileMosaic.h"
#include "imagery/frmMerge.h"
#include "pictures/frmPic.h"
#include "core/Settings.h"
#include "tests/imagery/BlankPicture.h"
#include "tests/imagery/ImageryFixtures.h"
#include "tests/pictures/PictureFixtures.h"
#include "tests/support/TestSupport.h"
#include "terrain/MapNeighbours.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QProcess>
#include <QTcpSocket>
#include <QThread>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace {

using namespace imagerytest::blockdegree;

// The tile tree is cut at this zoom only, so a mosaic at another zoom would find no tiles in it.
constexpr int kZoom = 10;
// The colour of an untouched pixel; comparing with it tells whether a tile was painted at a place.
constexpr QRgb kBlank = picturetest::kBlankPixel;

QString g_tif;
// Owns the folder with the GeoTIFF and the tree; resetting it deletes them, so g_tif must not be
// used after that.
std::unique_ptr<QTemporaryDir> g_served;

// The GeoTIFF and its tile tree, made once for every test.
bool makeTileTree() {
    // The new folder replaces an earlier one, whose files go with it.
    g_served = std::make_unique<QTemporaryDir>();
    g_tif = imagerytest::WriteBlocksGeoTiff(g_served->path(), kSource, kBlock_px);
    if (g_tif.isEmpty()) return false;
    // --xyz counts rows from the north, as TileRangeFor does; without it the rows would be upside
    // down. Nearest-neighbour resampling keeps the block colours exact, which the comparisons with
    // a tolerance of 0 need.
    return testsupport::RunProgram("/usr/bin/python3", {"/usr/bin/gdal2tiles.py", "-q", "--xyz", "-z",
                                                        QString::number(kZoom), "-r", "near", "-w", "none", g_tif,
                                                        g_served->filePath("tree")}) == 0;
}

// The expected colour comes from GDAL reading the GeoTIFF, independent of the tiles and of the
// code that draws them.
QRgb gdalColourAt(double lon, double lat) { return imagerytest::GdalColourAt(g_tif, lon, lat); }

// Each test gets a picture, a fresh message list and settings with caching on. A test starts the
// server itself, since some need faults in its replies or no server at all.
class TileMosaicTest : public imagerytest::ImageryServerTest {
protected:
    // GoogleTest calls this once per suite, and the parameterised classes derived from this one
    // are suites of their own, so the tree is built again for each of them. Proxy variables are
    // cleared first, as they could lead requests away from the loopback server.
    static void SetUpTestSuite() {
        testsupport::ClearProxyEnvironment();
        // The result is only stored here; SetUp checks it, so each test reports the failure and
        // does not run its body.
        s_treeMade = makeTileTree();
    }
    static void TearDownTestSuite() { g_served.reset(); }

    void SetUp() override {
        imagerytest::ImageryServerTest::SetUp();
        ASSERT_TRUE(s_treeMade) << "gdal_translate or gdal2tiles.py failed";
        ImagerySettings& imagery = programSettings().imagery;
        imagery.MapLinkHosts[2] = "virtualearth.example";
        imagery.MapLinkHosts[4] = "google.example";
        // The host must be long enough for the road request, which patches the address up to its
        // 26th character.
        imagery.MapLinkHosts[5] = "maps.yahoo-aerial.example";
        cacheEverySource();
        // A loopback server that warps its answer with GDAL can be silent
        // for seconds on a loaded machine; only the stall case waits less.
        internet::SetDownloadLimits({5, 30, QString()});
    }

    // `extra` is handed on to the server after its fixed arguments: "--broken" with "part of the
    // path=fault" makes matching requests go wrong.
    void startServer(const QStringList& extra = {}) {
        ImageryServerTest::startServer("tile_test_server.py",
                                       QStringList{g_served->filePath("tree"), g_tif, m_log} + extra);
    }

    // The picture type can be chosen, so that the same area can be opened as a calibrated picture
    // too.
    frmPic* blankPicture(std::int16_t pictype = PicType::NorthUpMap) {
        return picturetest::OpenBlankPicture(kPicture, pictype);
    }

    // Block centres on the picture: the picture's pixel there against GDAL's colour.
    int worstDifference(const frmPic* w, const QImage& image) { return WorstDifference(w, image, g_tif); }

    static bool s_treeMade;
};
bool TileMosaicTest::s_treeMade = false;

// One tile service as the test sees it. The source selects the cache folder and is a different
// number from the type: several types can share one source, as the three of VirtualEarth do.
struct TypeCase {
    const char* name;
    std::int16_t type;
    int source;       // ImagerySource of the cache
    int tolerance;    // levels per channel: lossless tiles 0, JPEG a few
    const char* firstRequest;   // the start of each request's path
};

class EveryTileType : public TileMosaicTest, public ::testing::WithParamInterface<TypeCase> {};

TEST_P(EveryTileType, LandsInPlaceAndIsCached) {
    const TypeCase& c = GetParam();
    startServer();
    frmPic* w = blankPicture();
    ASSERT_TRUE(w);
    // SilentKeep makes the keep step go through without a question, and that step clears the flag.
    // A test sets it before each run and reads it afterwards: still true means that the run never
    // came to keeping.
    pictures::state().SilentKeep = true;
    imagery::DownloadTileMosaic(pictures::MergeMode::Copy, c.type, w, kZoom);

    // persistentImage is what was kept in the picture; image() is what the screen shows, including
    // rows not kept yet. The result of a completed run has to be in the first.
    const QImage kept = w->Picture1->persistentImage().convertToFormat(QImage::Format_RGB32);
    EXPECT_LE(worstDifference(w, kept), c.tolerance);
    EXPECT_TRUE(m_messages.isEmpty()) << m_messages.join('|').toStdString();

    const imagery::TileRange range = imagery::TileRangeFor(kSouth, kNorth, kWest, kEast, kZoom);
    const QStringList asked = requests();
    // Exactly one request per tile: none left out, none repeated.
    EXPECT_EQ(asked.size(), range.tileCount());
    for (const QString& r : asked) EXPECT_TRUE(r.startsWith(c.firstRequest)) << r.toStdString();
    // Mode 1: every tile is kept under z/column/.
    const QString cache = programSettings().imagery.cachePath[c.source];
    // The corner tile proves the folder layout. WmsTopo is left out because its small GIFs may
    // fall under the size rule and then are not cached.
    const imagery::TileCell corner = imagery::TileCellAt(kZoom, range.topRow, range.westColumn);
    if (c.type != imagery::TileType::CanadaWmsTopo) {
        EXPECT_TRUE(QFileInfo::exists(cache + "/" + QString::number(kZoom) + "/" + QString::number(range.westColumn) +
                                      "/" + imagery::TileFileName(c.type, corner)));
    }
    EXPECT_EQ(temporaryFiles(), 0);

    // A second run takes every cached tile from the cache; tiles under the
    // size rule (a one-colour GIF is tiny) are asked for again.
    int notCached = 0;
    // Counts the tiles missing on disk instead of assuming a number, as the size rule depends on
    // how well each tile compresses.
    for (std::int64_t row = range.topRow; row <= range.bottomRow; ++row)
        for (std::int64_t col = range.westColumn; col <= range.eastColumn; ++col)
            notCached += !QFileInfo::exists(cache + QString("/%1/%2/").arg(kZoom).arg(col) +
                                            imagery::TileFileName(c.type, imagery::TileCellAt(kZoom, row, col)));
    // With the log gone, requests() counts the second run alone.
    QFile::remove(m_log);
    // The keep step of the first run cleared the flag, so it is set again.
    pictures::state().SilentKeep = true;
    imagery::DownloadTileMosaic(pictures::MergeMode::Copy, c.type, w, kZoom);
    EXPECT_EQ(requests().size(), notCached);
}

// PNG and GIF tiles must match exactly, JPEG tiles within 12 levels per channel. Both WMS types
// begin their requests alike, so their prefix does not tell them apart. The function at the end
// puts the service's name into the test's name.
INSTANTIATE_TEST_SUITE_P(
    Services, EveryTileType,
    ::testing::Values(TypeCase{"VirtualEarthRoads", 1, ImagerySource::VirtualEarth, 0, "/tiles/r"},
                      TypeCase{"VirtualEarthHybrid", 2, ImagerySource::VirtualEarth, 12, "/tiles/h"},
                      TypeCase{"VirtualEarthAerial", 3, ImagerySource::VirtualEarth, 12, "/tiles/a"},
                      TypeCase{"WmsTopo", 4, ImagerySource::Toporama, 0, "/wms-bin/wms.cgi?VERSION=1.1.2"},
                      TypeCase{"GoogleAerial", 5, ImagerySource::GoogleMap, 12, "/kh?v=46&t=t"},
                      TypeCase{"OpenStreetMap", 6, ImagerySource::OpenStreetMap, 0, "/10/"},
                      TypeCase{"YahooAerial", 7, ImagerySource::YahooMap, 12, "/img?x="},
                      TypeCase{"YahooRoads", 8, ImagerySource::YahooMap, 0, "/png?v=3.1.0&t=m&x="},
                      TypeCase{"WmsOrtho", 9, ImagerySource::Toporama, 12, "/wms-bin/wms.cgi?VERSION=1.1.2"},
                      TypeCase{"GoogleRoads", 17, ImagerySource::GoogleMap, 0, "/vt/v=w2.106&x="}),
    [](const auto& info) { return std::string(info.param.name); });

// A calibrated picture goes through the same grid, so the lossless tiles must land on it just as
// exactly as on a north-up map.
TEST_F(TileMosaicTest, CalibratedPictureTakesTheSameTiles) {
    startServer();
    frmPic* w = blankPicture(PicType::Calibrated);
    ASSERT_TRUE(w);
    pictures::state().SilentKeep = true;
    imagery::DownloadTileMosaic(pictures::MergeMode::Copy, imagery::TileType::OpenStreetMap, w, kZoom);
    EXPECT_LE(worstDifference(w, w->Picture1->persistentImage().convertToFormat(QImage::Format_RGB32)), 0);
}

// Local files only with an empty cache: no tile arrives, so the run asks
// nothing over the unchanged picture and ends with a failure status.
TEST_F(TileMosaicTest, LocalFilesOnlyWithAnEmptyCacheAsksNothingAndSaysSo) {
    startServer();
    // With the server stopped no tile can come from it, and the log still shows whether the run
    // tried.
    m_server->stop();
    // Mode 2 is local files only; SetUp had chosen mode 1, which also downloads.
    programSettings().imagery.saveMode[ImagerySource::OpenStreetMap] = 2;
    frmPic* w = blankPicture();
    ASSERT_TRUE(w);
    pictures::state().SilentKeep = true;
    imagery::DownloadTileMosaic(pictures::MergeMode::Copy, imagery::TileType::OpenStreetMap, w, kZoom);
    EXPECT_TRUE(requests().isEmpty());
    EXPECT_TRUE(pictures::state().SilentKeep);   // no keep question
    EXPECT_EQ(w->Picture1->persistentImage().pixel(200, 200), kBlank);
    // Only the beginning is compared, because the text after the dash gives the reason.
    EXPECT_TRUE(taskState().StatusText.startsWith("OpenStreetMap: nothing drawn - "))
        << taskState().StatusText.toStdString();
    EXPECT_TRUE(m_messages.isEmpty());
}

// Every tile refused by the server (404): one failure status, no keep
// question, nothing painted.
TEST_F(TileMosaicTest, ARunInWhichNoTileArrivedEndsWithAFailureStatus) {
    // The needle is the zoom folder, which occurs in the path of each OpenStreetMap request, so
    // all of them get a 404.
    startServer({"--broken", QString("/%1/=404").arg(kZoom)});
    frmPic* w = blankPicture();
    ASSERT_TRUE(w);
    pictures::state().SilentKeep = true;
    imagery::DownloadTileMosaic(pictures::MergeMode::Copy, imagery::TileType::OpenStreetMap, w, kZoom);
    const imagery::TileRange range = imagery::TileRangeFor(kSouth, kNorth, kWest, kEast, kZoom);
    // A 404 concerns a single tile and does not end the run, so all tiles are still asked for.
    EXPECT_EQ(requests().size(), range.tileCount());
    EXPECT_TRUE(pictures::state().SilentKeep);
    // The screen image is checked here, so nothing was painted even for a moment before the run
    // gave up.
    EXPECT_EQ(w->Picture1->image().pixel(200, 200), kBlank);
    EXPECT_TRUE(taskState().StatusText.startsWith("OpenStreetMap: nothing drawn - "))
        << taskState().StatusText.toStdString();
    EXPECT_TRUE(m_messages.isEmpty()) << m_messages.join('|').toStdString();
}

// A tile lying directly in the cache folder is used and moved under zoom/column/. Its name holds
// only the row, so the file copied here is the one of the west column, the first of the top row to
// be looked for.
TEST_F(TileMosaicTest, FlatCachedTileMovesIntoItsFolder) {
    startServer();
    const imagery::TileRange range = imagery::TileRangeFor(kSouth, kNorth, kWest, kEast, kZoom);
    const QString cache = programSettings().imagery.cachePath[ImagerySource::OpenStreetMap];
    const QString tree = g_served->filePath("tree");
    const QString name = QString::number(range.topRow) + ".png";
    ASSERT_TRUE(QFile::copy(tree + QString("/%1/%2/%3").arg(kZoom).arg(range.westColumn).arg(name), cache + "/" + name));
    frmPic* w = blankPicture();
    ASSERT_TRUE(w);
    pictures::state().SilentKeep = true;
    imagery::DownloadTileMosaic(pictures::MergeMode::Copy, imagery::TileType::OpenStreetMap, w, kZoom);
    EXPECT_FALSE(QFileInfo::exists(cache + "/" + name));
    EXPECT_TRUE(QFileInfo::exists(cache + QString("/%1/%2/").arg(kZoom).arg(range.westColumn) + name));
    // The moved tile is the one that needs no download.
    EXPECT_EQ(requests().size(), range.tileCount() - 1);
}

// Without a folder the tiles are drawn but not stored. An empty path joined with "/10/..." would
// lead to the root of the disk, hence the check for a folder there.
TEST_F(TileMosaicTest, EmptyCacheFolderMeansNoCache) {
    startServer();
    programSettings().imagery.cachePath[ImagerySource::OpenStreetMap].clear();
    frmPic* w = blankPicture();
    ASSERT_TRUE(w);
    pictures::state().SilentKeep = true;
    imagery::DownloadTileMosaic(pictures::MergeMode::Copy, imagery::TileType::OpenStreetMap, w, kZoom);
    EXPECT_LE(worstDifference(w, w->Picture1->persistentImage().convertToFormat(QImage::Format_RGB32)), 0);
    EXPECT_FALSE(QFileInfo::exists(QDir::rootPath() + QString::number(kZoom)));
}

// One fault in the server's reply. `kind` is the word the server knows it by; `kept` separates
// faults that cost a single tile from those that end the run.
struct BadCase {
    const char* name;
    const char* kind;
    bool kept;           // the run reaches the keep question
};
class BadTiles : public TileMosaicTest, public ::testing::WithParamInterface<BadCase> {};

TEST_P(BadTiles, OneTileSkippedOrTheRunEnds) {
    const BadCase& c = GetParam();
    const imagery::TileRange range = imagery::TileRangeFor(kSouth, kNorth, kWest, kEast, kZoom);
    // The first tile of the second row goes wrong.
    const QString needle = QString("/%1/%2/%3.png").arg(kZoom).arg(range.westColumn).arg(range.topRow + 1);
    // The stall case needs a short limit, 3 in place of SetUp's 30, or the test would wait that
    // long for the silent server. It has to be set before the run begins.
    if (QLatin1String(c.kind) == QLatin1String("stall")) internet::SetDownloadLimits({5, 3, QString()});
    startServer({"--broken", needle + "=" + c.kind});
    frmPic* w = blankPicture();
    ASSERT_TRUE(w);
    pictures::state().SilentKeep = true;
    QStringList notes;
    // The slot writes to the local `notes`, so it is disconnected right after the run; later
    // status texts would otherwise reach a list that no longer exists.
    const auto connection = QObject::connect(&TaskNotifier::instance(), &TaskNotifier::statusTextChanged,
                                             [&](const QString& t) { notes << t; });
    imagery::DownloadTileMosaic(pictures::MergeMode::Copy, imagery::TileType::OpenStreetMap, w, kZoom);
    QObject::disconnect(connection);
    // A bad tile is reported in the status line only, without a message box the user would have to
    // close.
    EXPECT_TRUE(m_messages.isEmpty()) << m_messages.join('|').toStdString();
    // Notes name the tile, never the temporary file it arrived in.
    for (const QString& note : notes) EXPECT_FALSE(note.contains(QLatin1String("vltmp"))) << note.toStdString();
    // Both images are taken because a run that ends early leaves its rows in the shown one and not
    // in the kept one.
    const QImage kept = w->Picture1->persistentImage();
    const QImage shown = w->Picture1->image();
    // The first row of tiles covers the picture's top edge.
    EXPECT_NE(shown.pixel(5, 2), kBlank);
    if (c.kept) {
        EXPECT_NE(kept.pixel(5, 2), kBlank);
        // The run went on after the bad tile and asked for all the others.
        EXPECT_EQ(requests().size(), range.tileCount());
    } else {
        // Ended at the failing tile: the rows drawn are on screen only, and
        // the last word says how far the run got and why it ended.
        EXPECT_EQ(kept.pixel(5, 2), kBlank);
        EXPECT_TRUE(pictures::state().SilentKeep);
        // The whole first row and one tile of the second. With four columns that is 5 requests, in
        // the "last" case too: there the sixth tile meets a refused connection, which never gets
        // into the server's log.
        EXPECT_EQ(requests().size(), range.eastColumn - range.westColumn + 2);
        // Tiles are numbered from 1 along the rows. With four columns the needle's tile is number
        // 5, so the text says "tile 5" and "4 drawn"; in the "last" case it says "tile 6" and "5
        // drawn".
        const qint64 columns = range.eastColumn - range.westColumn + 1;
        // "last" answers the needle's tile and refuses the one after it.
        const qint64 reached = columns + (QLatin1String(c.kind) == QLatin1String("last") ? 2 : 1);
        const QString end = taskState().StatusText;
        EXPECT_TRUE(end.startsWith(QString("OpenStreetMap: cut short at tile %1 of %2 (%3 drawn) - ")
                                       .arg(reached).arg(range.tileCount()).arg(reached - 1)))
            << end.toStdString();
        // The usual closing text must not replace the explanation.
        EXPECT_NE(end, TaskCompletedText());
        // The picture shows what that word counts: every tile of the second
        // row before the one the run reached, none from it on.
        int checked = 0;
        for (qint64 k = 0; k < columns; ++k) {
            const imagery::TileCell cell = imagery::TileCellAt(kZoom, range.topRow + 1, range.westColumn + k);
            float xa = 0, ya = 0, xb = 0, yb = 0;
            // The tile's north-west and south-east corners in picture pixels; the top edge is the
            // bottom latitude plus the height.
            GeoToPicture(*w, float(cell.west_deg), float(cell.bottom_deg + cell.height_deg), xa, ya);
            GeoToPicture(*w, float(cell.west_deg + cell.width_deg), float(cell.bottom_deg), xb, yb);
            // The rectangle is drawn in by a pixel or two so that the sample cannot fall on a
            // neighbouring tile, and cut to the picture, since tiles at the border stick out over
            // it.
            const QRect onPicture =
                QRect(QPoint(int(std::ceil(xa)) + 1, int(std::ceil(ya)) + 1), QPoint(int(xb) - 2, int(yb) - 2))
                    .intersected(shown.rect());
            // A tile of which only a sliver lies on the picture has no pixel that is surely its
            // own.
            if (onPicture.width() < 3 || onPicture.height() < 3) continue;
            const qint64 tileNumber = columns + 1 + k;
            // Painted and numbered below `reached` must go together: a tile drawn but not counted
            // fails as well as one counted but not drawn.
            EXPECT_EQ(shown.pixel(onPicture.center()) != kBlank, tileNumber < reached)
                << "tile " << tileNumber << " of the run, reached " << reached;
            ++checked;
        }
        // Guards against a loop that skipped nearly all tiles and so proved nothing.
        EXPECT_GE(checked, 2);
    }
    EXPECT_EQ(temporaryFiles(), 0);
}

// A 404, an HTML page or a truncated PNG costs its tile only. An empty reply, a stall, a refused
// connection or a cut tile ends the run, as the tests above expect of a fault in the transfer.
INSTANTIATE_TEST_SUITE_P(Replies, BadTiles,
                         ::testing::Values(BadCase{"NotFound", "404", true}, BadCase{"HtmlAsPng", "html", true},
                                           BadCase{"TruncatedPng", "truncated", true},
                                           BadCase{"EmptyReply", "empty", false},
                                           BadCase{"Stalled", "stall", false},
                                           BadCase{"RefusedMidRun", "last", false},
                                           BadCase{"CutTile", "cut", false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(TileMosaicTest, TruncatedTileLeavesOneStatusNote) {
    const imagery::TileRange range = imagery::TileRangeFor(kSouth, kNorth, kWest, kEast, kZoom);
    const QString name = QString::number(range.topRow + 1) + ".png";
    startServer({"--broken", QString("/%1/%2/%3").arg(kZoom).arg(range.westColumn).arg(name) + "=truncated"});
    frmPic* w = blankPicture();
    ASSERT_TRUE(w);
    QStringList notes;
    const auto connection = QObject::connect(&TaskNotifier::instance(), &TaskNotifier::statusTextChanged,
                                             [&](const QString& t) {
                                                 // Only notes about skipped tiles are collected, as
                                                 // the status line also shows each tile being
                                                 // fetched.
                                                 if (t.contains("skipped")) notes << t;
                                             });
    pictures::state().SilentKeep = true;
    imagery::DownloadTileMosaic(pictures::MergeMode::Copy, imagery::TileType::OpenStreetMap, w, kZoom);
    QObject::disconnect(connection);
    // ASSERT and not EXPECT, because the next lines read the first note.
    ASSERT_EQ(notes.size(), 1);
    EXPECT_TRUE(notes[0].contains(name));
    EXPECT_FALSE(notes[0].contains(QLatin1String("vltmp"))) << notes[0].toStdString();
    EXPECT_TRUE(m_messages.isEmpty());
}

// The picture pixel at the centre of a tile of the picture's middle row and column.
QPoint tileCentreOn(const frmPic* w, const imagery::TileCell& cell) {
    // The point halfway between the cell's edges in degrees. The result may lie outside the
    // picture, so a caller has to check it before reading a pixel.
    float x = 0, y = 0;
    GeoToPicture(*w, float(cell.west_deg + cell.width_deg / 2), float(cell.bottom_deg + cell.height_deg / 2), x, y);
    return {int(std::lround(x)), int(std::lround(y))};
}

// The middle of the range, so that the tile's centre lies on the picture and other tiles surround
// it. The halves are rounded down.
imagery::TileCell middleTile() {
    const imagery::TileRange range = imagery::TileRangeFor(kSouth, kNorth, kWest, kEast, kZoom);
    return imagery::TileCellAt(kZoom, (range.topRow + range.bottomRow) / 2, (range.westColumn + range.eastColumn) / 2);
}

// A JPEG tile cut to a third decodes as grey blocks below its last whole
// row; it is skipped instead: its place keeps the picture, it is not cached,
// one note names it, and the other tiles are still kept.
TEST_F(TileMosaicTest, AJpegTileCutShortIsSkippedNotPaintedGreyNorCached) {
    const imagery::TileCell cell = middleTile();
    const QString name = imagery::TileFileName(imagery::TileType::VirtualEarthAerial, cell);
    // The name holds the whole key, so the fault meets this one tile.
    startServer({"--broken", "/tiles/" + name + "=jpegthird"});
    frmPic* w = blankPicture();
    ASSERT_TRUE(w);
    const QPoint centre = tileCentreOn(w, cell);
    // Reading a pixel outside the image would tell nothing about the tile, so the place is checked
    // first.
    ASSERT_TRUE(w->Picture1->image().rect().contains(centre));
    QStringList notes;
    const auto connection = QObject::connect(&TaskNotifier::instance(), &TaskNotifier::statusTextChanged,
                                             [&](const QString& t) {
                                                 if (t.contains("skipped")) notes << t;
                                             });
    pictures::state().SilentKeep = true;
    imagery::DownloadTileMosaic(pictures::MergeMode::Copy, imagery::TileType::VirtualEarthAerial, w, kZoom);
    QObject::disconnect(connection);
    ASSERT_EQ(notes.size(), 1);
    EXPECT_TRUE(notes[0].contains(name)) << notes[0].toStdString();
    EXPECT_FALSE(notes[0].contains(QLatin1String("vltmp"))) << notes[0].toStdString();
    EXPECT_TRUE(m_messages.isEmpty()) << m_messages.join('|').toStdString();
    EXPECT_FALSE(pictures::state().SilentKeep);   // the other tiles arrived: the keep step came
    // The place still has exactly the blank colour, not a grey from a half-decoded JPEG.
    EXPECT_EQ(w->Picture1->persistentImage().pixel(centre), kBlank);
    EXPECT_NE(w->Picture1->persistentImage().pixel(5, 2), kBlank);
    const QString cache = programSettings().imagery.cachePath[ImagerySource::VirtualEarth];
    // Had the bad tile been cached, a later run would have taken it from disk.
    EXPECT_FALSE(QFileInfo::exists(cache + QString("/%1/%2/").arg(kZoom).arg(cell.wrappedColumn) + name));
    EXPECT_EQ(temporaryFiles(), 0);
}

// A tile cut short in the cache (by an older version, or a disk that filled
// up) is removed and fetched again; the picture shows the whole tile.
TEST_F(TileMosaicTest, ACachedTileCutShortIsFetchedAgain) {
    startServer();
    frmPic* w = blankPicture();
    ASSERT_TRUE(w);
    pictures::state().SilentKeep = true;
    // The first run only fills the cache with whole tiles.
    imagery::DownloadTileMosaic(pictures::MergeMode::Copy, imagery::TileType::VirtualEarthAerial, w, kZoom);
    const imagery::TileCell cell = middleTile();
    const QString name = imagery::TileFileName(imagery::TileType::VirtualEarthAerial, cell);
    const QString cached = programSettings().imagery.cachePath[ImagerySource::VirtualEarth] +
                           QString("/%1/%2/").arg(kZoom).arg(cell.wrappedColumn) + name;
    const QByteArray whole = testsupport::ReadFile(cached);
    // Shows that the tile was cached and is large enough for a third of it to be a real, damaged
    // file and not an empty one.
    ASSERT_GT(whole.size(), 100);
    testsupport::WriteFile(cached, whole.left(whole.size() / 3));
    // Tiles under the size rule were not cached: they are asked for again.
    const imagery::TileRange range = imagery::TileRangeFor(kSouth, kNorth, kWest, kEast, kZoom);
    const QString folder = programSettings().imagery.cachePath[ImagerySource::VirtualEarth];
    int notCached = 0;
    // The damaged file still exists and so is not counted here; it is the extra one in the number
    // of requests expected below.
    for (std::int64_t row = range.topRow; row <= range.bottomRow; ++row)
        for (std::int64_t col = range.westColumn; col <= range.eastColumn; ++col)
            notCached += !QFileInfo::exists(folder + QString("/%1/%2/").arg(kZoom).arg(col) +
                                            imagery::TileFileName(imagery::TileType::VirtualEarthAerial,
                                                                   imagery::TileCellAt(kZoom, row, col)));

    // A new picture is needed, because the first already shows the whole tile and would hide a
    // failure to draw it now.
    frmPic* fresh = picturetest::OpenBlankPicture(kPicture, PicType::NorthUpMap);
    ASSERT_TRUE(fresh);
    QFile::remove(m_log);
    pictures::state().SilentKeep = true;
    imagery::DownloadTileMosaic(pictures::MergeMode::Copy, imagery::TileType::VirtualEarthAerial, fresh, kZoom);
    const QStringList asked = requests();
    ASSERT_EQ(asked.size(), notCached + 1) << asked.join(' ').toStdString();
    // The damaged tile is fetched once and not over and over.
    EXPECT_EQ(asked.filter(name).size(), 1);
    // The whole tile has taken the place of the damaged one in the cache.
    EXPECT_EQ(testsupport::ReadFile(cached).size(), whole.size());
    EXPECT_LE(worstDifference(fresh, fresh->Picture1->persistentImage().convertToFormat(QImage::Format_RGB32)), 12);
    EXPECT_TRUE(m_messages.isEmpty()) << m_messages.join('|').toStdString();
}

// Nothing listens on the port, so already the first tile meets a refused connection. The run must
// end with nothing kept and the task no longer marked as running.
TEST_F(TileMosaicTest, RefusedConnectionEndsWithoutKeeping) {
    internet::SetTestHostOverride("http://127.0.0.1:" + QString::number(testsupport::ClosedLoopbackPort()));
    programSettings().imagery.saveMode[ImagerySource::OpenStreetMap] = 0;
    frmPic* w = blankPicture();
    ASSERT_TRUE(w);
    pictures::state().SilentKeep = true;
    imagery::DownloadTileMosaic(pictures::MergeMode::Copy, imagery::TileType::OpenStreetMap, w, kZoom);
    EXPECT_TRUE(pictures::state().SilentKeep);
    EXPECT_EQ(w->Picture1->persistentImage().pixel(200, 200), kBlank);
    EXPECT_FALSE(TaskGoesOn());
}

// Stop while the second row is being fetched: the first row stays on screen
// only, and no keep question comes.
TEST_F(TileMosaicTest, StopMidRunLeavesTheRowsOnScreenOnly) {
    startServer();
    programSettings().imagery.saveMode[ImagerySource::OpenStreetMap] = 0;
    const imagery::TileRange range = imagery::TileRangeFor(kSouth, kNorth, kWest, kEast, kZoom);
    // The status text shown while a tile of the second row is fetched. The file name holds only
    // the row, so the text first appears with that row's first tile.
    const QString secondRow = GetFromInternetCaption() + QString::number(range.topRow + 1) + ".png";
    frmPic* w = blankPicture();
    ASSERT_TRUE(w);
    const auto connection = QObject::connect(&TaskNotifier::instance(), &TaskNotifier::statusTextChanged,
                                             [&](const QString& t) {
                                                 // The same text can come again for the next columns;
                                                 // TaskGoesOn keeps StopTask from being called once
                                                 // the run is already stopping.
                                                 if (t == secondRow.trimmed() && TaskGoesOn()) StopTask();
                                             });
    pictures::state().SilentKeep = true;
    imagery::DownloadTileMosaic(pictures::MergeMode::Copy, imagery::TileType::OpenStreetMap, w, kZoom);
    QObject::disconnect(connection);
    EXPECT_TRUE(pictures::state().SilentKeep);   // no keep question
    EXPECT_NE(w->Picture1->image().pixel(5, 2), kBlank);
    EXPECT_EQ(w->Picture1->persistentImage().pixel(5, 2), kBlank);
    // One row and at most one tile more. It is an upper limit because the stop may take effect
    // before that last request goes out.
    EXPECT_LE(requests().size(), range.eastColumn - range.westColumn + 2);
    EXPECT_FALSE(TaskGoesOn());
    EXPECT_EQ(temporaryFiles(), 0);
}

TEST_F(TileMosaicTest, ShortYahooHostIsRefusedWithAMessage) {
    startServer();
    programSettings().imagery.MapLinkHosts[5] = "short.example";
    frmPic* w = blankPicture();
    ASSERT_TRUE(w);
    imagery::DownloadTileMosaic(pictures::MergeMode::Copy, imagery::TileType::YahooRoads, w, kZoom);
    ASSERT_EQ(m_messages.size(), 1);
    EXPECT_TRUE(m_messages[0].contains("short.example"));
    EXPECT_TRUE(requests().isEmpty());
}

TEST_F(TileMosaicTest, MultiplyOverAGreyPicture) {
    startServer();
    frmPic* w = blankPicture();
    ASSERT_TRUE(w);
    QImage grey(kPicture_px, kPicture_px, QImage::Format_RGB32);
    // Mid grey under the tiles: multiplying has to halve the tile's colour, which neither copying
    // nor leaving the picture alone would do.
    grey.fill(qRgb(128, 128, 128));
    w->Picture1->setPicture(grey);
    pictures::state().SilentKeep = true;
    imagery::DownloadTileMosaic(pictures::MergeMode::Multiply, imagery::TileType::OpenStreetMap, w, kZoom);
    const QImage kept = w->Picture1->persistentImage();
    float x = 0, y = 0;
    // The source has blocks of an eighth of a degree; 3.5 / 8 is the middle of the fourth block
    // from the west and from the north, well away from colour edges.
    const double lon = -74.0 + 3.5 / 8, lat = 46.0 - 3.5 / 8;
    ASSERT_TRUE(GeoToPicture(*w, float(lon), float(lat), x, y));
    const QRgb want = gdalColourAt(lon, lat);
    const QRgb got = kept.pixel(int(std::lround(x)), int(std::lround(y)));
    // Multiplying gives tile * 128 / 255, so 200 becomes 100; one level is allowed for rounding.
    EXPECT_LE(std::abs(qRed(got) - qRed(want) * 128 / 255), 1);
    EXPECT_LE(std::abs(qGreen(got) - qGreen(want) * 128 / 255), 1);
}

} // namespace

namespace {

// The merge dialog as a user meets it: the saved source, the sources
// Map_Link.txt hides, the fitting zoom, and Draw reaching the tiles.
TEST_F(TileMosaicTest, MergeDialogOpensOnTheSavedSourceAndDraws) {
    WriteSetting("MergeSource", "1201");
    ImagerySettings& imagery = programSettings().imagery;
    // An empty host hides the source in the dialog. Yahoo is also the saved source here, so the
    // dialog must open on its page although its button is hidden.
    imagery.MapLinkHosts[5].clear();
    frmPic* w = blankPicture();
    ASSERT_TRUE(w);
    {
        // The inner block destroys this dialog before the next one is made, which then reads the
        // settings anew.
        imagery::frmMerge dialog(w);
        EXPECT_EQ(dialog.currentSource(), imagery::MergeSource::YahooMap);
        EXPECT_EQ(dialog.Frame3->currentIndex(), imagery::MergeSource::YahooMap);
        EXPECT_TRUE(dialog.sources[imagery::MergeSource::YahooMap]->isHidden());
        EXPECT_FALSE(dialog.sources[imagery::MergeSource::OpenStreetMap]->isHidden());
        EXPECT_TRUE(dialog.sources[imagery::MergeSource::Landsat]->isEnabled());
        EXPECT_EQ(imagery::MergeOptions()[imagery::MergeSource::YahooMap], 1);
        // 0.8 degree over 400 pixels: log2(360 / 0.512) = 9.46 -> 9.
        EXPECT_EQ(dialog.HScroll3->value(), 9);
        EXPECT_TRUE(dialog.windowTitle().startsWith("Merge pictures over "));
        // Saves a picture of the dialog only when the variable names a folder; the checks do not
        // depend on it.
        if (qEnvironmentVariableIsSet("VLT_SCREENSHOT_DIR")) {
            dialog.show();
            dialog.grab().save(qEnvironmentVariable("VLT_SCREENSHOT_DIR") + "/frmMerge.png");
        }
        dialog.reject();
    }
    EXPECT_EQ(ReadSetting("MergeSource", ""), "1201");   // Cancel keeps the source

    startServer();
    imagery::frmMerge dialog(w);
    dialog.sources[imagery::MergeSource::OpenStreetMap]->click();
    // The zoom is set by hand because the fitting one would be 9, and the tree holds only zoom 10.
    dialog.HScroll5->setValue(kZoom);
    pictures::state().SilentKeep = true;
    dialog.draw();
    // Draw saves the choice as source times 100 plus option: OpenStreetMap is 11, with option 1.
    EXPECT_EQ(ReadSetting("MergeSource", ""), "1101");
    EXPECT_LE(worstDifference(w, w->Picture1->persistentImage().convertToFormat(QImage::Format_RGB32)), 0);
}

// The map properties' "Merge pictures" option: after an extraction the
// merge dialog opens over the new map picture, and its Draw fills it.
TEST_F(TileMosaicTest, MapPropertiesOptionOpensTheDialogOverTheNewPicture) {
    startServer();
    frmPic* w = blankPicture();
    ASSERT_TRUE(w);
    // The option works on the active window, so the new picture must be that one before the call.
    ASSERT_EQ(pictures::AsPictureWindow(main->activeChild()), w);
    // mergePictures is a hook that has to be filled in before it can be called.
    ASSERT_TRUE(terrain::neighbours().mergePictures);
    QString title;
    // The call below does not return while the dialog is open, so the clicks are queued beforehand
    // and run in the dialog's own event loop.
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<imagery::frmMerge*>(QApplication::activeModalWidget());
        // If no merge dialog is open the title stays empty and the comparison after the call
        // fails, instead of a null pointer being used.
        if (!dialog) return;
        title = dialog->windowTitle();
        dialog->sources[imagery::MergeSource::OpenStreetMap]->click();
        dialog->HScroll5->setValue(kZoom);
        pictures::state().SilentKeep = true;
        dialog->draw();
    });
    terrain::neighbours().mergePictures();
    EXPECT_EQ(title, "Merge pictures over " + w->windowTitle());
    EXPECT_LE(worstDifference(w, w->Picture1->persistentImage().convertToFormat(QImage::Format_RGB32)), 0);
}

// A proxy chosen in Internet options carries the tile requests: tinyproxy
// in the foreground with a configuration of its own logs every request.
TEST_F(TileMosaicTest, ProxyChosenInInternetOptionsCarriesTheTiles) {
    REQUIRE_TOOL("tinyproxy");
    startServer();
    // A port on which nothing listens at the moment, free for the proxy to take.
    const int proxyPort = testsupport::ClosedLoopbackPort();
    const QString proxyLog = m_work.filePath("tinyproxy.log");
    const QString config = m_work.filePath("tinyproxy.conf");
    testsupport::WriteFile(config, QString("Port %1\nListen 127.0.0.1\nAllow 127.0.0.1\nLogFile \"%2\"\n"
                                           "LogLevel Info\nMaxClients 20\nTimeout 30\n")
                                       .arg(proxyPort)
                                       .arg(proxyLog)
                                       .toUtf8());
    QProcess proxy;
    // -d keeps tinyproxy in the foreground, so that `proxy` stays the running process and can end
    // it.
    proxy.start("tinyproxy", {"-d", "-c", config});
    ASSERT_TRUE(proxy.waitForStarted());
    bool listening = false;
    // A started process need not be listening yet, so the port is tried up to 100 times, with a
    // pause of 50 ms after each failure.
    for (int attempt = 0; attempt < 100 && !listening; ++attempt) {
        QTcpSocket probe;
        probe.connectToHost("127.0.0.1", quint16(proxyPort));
        listening = probe.waitForConnected(100);
        if (!listening) QThread::msleep(50);
    }
    ASSERT_TRUE(listening) << "tinyproxy did not start: " << proxy.readAllStandardError().toStdString();

    {
        // The proxy is set through the dialog, so the test covers the way from its fields to the
        // download engine. Check3 switches the proxy on, Text7 takes its address and Text8 its
        // port.
        internet::frmPreferences options(main);
        options.Check3->setChecked(true);
        options.Text7->setText("127.0.0.1");
        options.Text8->setText(QString::number(proxyPort));
        options.onOk();
        ASSERT_EQ(options.result(), QDialog::Accepted);
    }
    programSettings().imagery.saveMode[ImagerySource::OpenStreetMap] = 0;
    frmPic* w = blankPicture();
    ASSERT_TRUE(w);
    pictures::state().SilentKeep = true;
    imagery::DownloadTileMosaic(pictures::MergeMode::Copy, imagery::TileType::OpenStreetMap, w, kZoom);
    EXPECT_LE(worstDifference(w, w->Picture1->persistentImage().convertToFormat(QImage::Format_RGB32)), 0);

    // The proxy is taken out of the saved settings and of those in memory, so that later tests do
    // not send their requests to a proxy that has ended.
    WriteSetting("Proxyname", QString());
    programSettings().imagery.Proxyname.clear();
    CloseInternet();
    // The log is read after the process has ended, when it writes nothing more.
    proxy.terminate();
    proxy.waitForFinished();
    QFile log(proxyLog);
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    const QString logged = QString::fromUtf8(log.readAll());
    // A client talking to a proxy puts the full address into its GET line, so these log entries
    // show that the request went through the proxy. The count must match the number of tiles.
    const QString tileRequest = QString("GET %1/%2/").arg(m_server->url("")).arg(kZoom);
    const imagery::TileRange range = imagery::TileRangeFor(kSouth, kNorth, kWest, kEast, kZoom);
    EXPECT_EQ(logged.count(tileRequest), range.tileCount()) << logged.toStdString();
}

// "Another picture" with Multiply: the other open picture of the same
// place, warped in and multiplied over a grey one.
TEST_F(TileMosaicTest, MergeDialogMultipliesAnotherPicture) {
    frmPic* source = blankPicture();
    ASSERT_TRUE(source);
    // Blocks of 50 pixels, so that the samples below can sit in the middle of a block.
    const QImage blocks = picturetest::blocks(kPicture_px, kPicture_px, 50);
    source->Picture1->setPicture(blocks);
    frmPic* target = blankPicture();
    ASSERT_TRUE(target);
    QImage grey(kPicture_px, kPicture_px, QImage::Format_RGB32);
    grey.fill(qRgb(128, 128, 128));
    target->Picture1->setPicture(grey);

    imagery::frmMerge dialog(target);
    dialog.sources[imagery::MergeSource::AnotherPicture]->click();
    // Two pictures are open and one is listed: the target does not offer itself as a source.
    ASSERT_EQ(dialog.Combo1->count(), 1);
    dialog.modeGroup->button(pictures::MergeMode::Multiply)->click();
    pictures::state().SilentKeep = true;
    dialog.draw();
    const QImage kept = target->Picture1->persistentImage();
    // Centres of three blocks, for example 175 between 150 and 200, where warping cannot mix in a
    // neighbour's colour.
    for (const QPoint p : {QPoint(25, 25), QPoint(175, 225), QPoint(375, 325)}) {
        const QRgb want = blocks.pixel(p), got = kept.pixel(p);
        EXPECT_LE(std::abs(qRed(got) - qRed(want) * 128 / 255), 1) << p.x() << "," << p.y();
        EXPECT_LE(std::abs(qGreen(got) - qGreen(want) * 128 / 255), 1) << p.x() << "," << p.y();
        EXPECT_LE(std::abs(qBlue(got) - qBlue(want) * 128 / 255), 1) << p.x() << "," << p.y();
    }
    // Draw also saves the chosen mode, and Multiply is stored as 2.
    EXPECT_EQ(ReadSetting("MergeMode", ""), "2");
}

} // namespace
