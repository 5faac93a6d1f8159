// The combined cartesian coverage over a map extracted from an SRTM tile
// that GDAL wrote (flat ground at 300 m): the best-unit boundary of two
// equal units, the maximum range, one unit summed against its best level,
// the frames on disk read back by gdalinfo and Python, and "Keep in a new
// picture" moving the signal layer to the new window only.
#include "tests/coverage/TwoUnitCombinedFixture.h"

#include "core/TaskControl.h"
#include "core/TaskControlForTests.h"
#include "coverage/CombinedCoverage.h"
#include "coverage/CoverageOptions.h"
#include "coverage/CoverageState.h"
#include "network/NetworkModel.h"
#include "pictures/KeepPicture.h"
#include "pictures/Legend.h"
#include "pictures/MapPicture.h"
#include "pictures/PictureGeoRef.h"
#include "pictures/SignalLayer.h"
#include "pictures/frmKeep.h"
#include "platform/ProgramFolder.h"
#include "terrain/ElevationReaderCache.h"
#include "terrain/MapExtraction.h"
#include "terrain/SrtmTiles.h"
#include "terrain/TileFiles.h"
#include "tests/core/ModalDriver.h"
#include "tests/terrain/ElevationTiles.h"
#include "terrain/RawCellReaders.h"

#include <QFile>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>

#include <cmath>

using namespace coverage;

namespace {

// Plots the coverage of two fixed units over an extracted map and judges the result by sampled
// pixels, signal grids, saved files and messages. SetUp builds the chain in the order the plot
// needs it: settings, tile, map, picture, units. Each test then sets coverage options or changes
// the network or the ground, calls plot(), and reads the outcome from the returned run and from
// the window. Options, network, terrain and pictures are program-wide state, so such changes have
// to go in before plot().
constexpr int kTileLat = 45;
constexpr int kTileLon = 7;
// SetUp extracts a map 20 km wide, so 200 pixels make each pixel 100 m of ground.
constexpr int kSide = 200;       // map grid and picture, pixels
// A block is 10 pixels, 1 km of ground, and the picture holds 20 by 20 of them; the loops over
// kSide / kBlock run from 0 to 19.
constexpr int kBlock = 10;
constexpr int kGround_m = 300;
using combinedtest::kUnit1Colour;
using combinedtest::kUnit2Colour;

class CombinedGdal : public combinedtest::TwoUnitPlotTest {
protected:
    QTemporaryDir tiles;

    void SetUp() override {
        // The qualified call goes straight to PictureWindowTest and bypasses any set-up in the
        // class between; the units are placed further down, once there is a map to stand on.
        PictureWindowTest::SetUp();
        REQUIRE_TOOL("gdal_translate");
        // The settings file moves into the temporary folder before the first WriteSetting, so the
        // values written here do not land in another settings file.
        SetSettingsFilePath(dir.filePath(QStringLiteral("vlt.ini")));
        WriteSetting(QStringLiteral("PicExt"), QStringLiteral("bmp"));
        WriteSetting(QStringLiteral("SRTMinternet"), QStringLiteral("2"));   // local tiles only
        WriteSetting(QStringLiteral("SRTMlocalPath"), tiles.path());
        useOwnProgramFolder();

        // Listings and open readers outlive a single test, so they are dropped before this test's
        // tile is written; otherwise an earlier tile folder could answer for the new one.
        terrain::ForgetTileFolderListings();
        terraintest::CloseElevationReaders();
        ASSERT_FALSE(terraintest::GdalSrtmTile(tiles.path(), kTileLat, kTileLon, terrain::kSrtm3Intervals,
                                               [](int, int) { return kGround_m; })
                         .isEmpty());
        terraintest::UseOnlySrtmLayer(tiles.path());
        // The centre 45.5, 7.5 is the middle of the one-degree tile at 45, 7. The map reaches
        // about 10 km to each side and the tile more than 38 km, so every map cell finds its
        // ground in this single tile.
        ASSERT_EQ(terraintest::ExtractMapAt(45.5f, 7.5f, 20.0f, kSide).status, terrain::ExtractionStatus::Completed);
        SetTaskCodeForTests(0);
        // One cell in the middle, (100, 100), is checked here so that a failed extraction stops
        // the set-up instead of showing up later as a wrong plot.
        ASSERT_EQ(terrain::state().elevationGrid.raw(terrain::RawCellReaders::Key())(kSide / 2, kSide / 2), kGround_m);

        // A fatal assertion inside a helper only leaves that helper; the wrapper makes SetUp stop
        // as well, so no units are placed on a picture that was not drawn.
        ASSERT_NO_FATAL_FAILURE(drawMapPicture(QSize(kSide, kSide)));
        ASSERT_NO_FATAL_FAILURE(
            setUpUnitsAndPlot({QPointF(50, 100), QPointF(150, 100), QPointF(100, 20)}, kGround_m, kBlock));
        // Answers the hook in code, so that a plot does not wait for someone to choose a file.
        combinedCoverageHooks().chooseDataFile = [](const QString&) { return QString(); };
    }
    void TearDown() override {
        // The tiles folder is deleted with the fixture object, after TearDown, so the readers let
        // go of its files first.
        terraintest::CloseElevationReaders();
        TwoUnitPlotTest::TearDown();
        SetSettingsFilePath(QString());
    }
    // Makes the test's window the current picture and runs the plot on it. With silentKeep true
    // nothing is asked about keeping the result; a test that passes false must have an answer to
    // the dialog ready before the call.
    CombinedCoverageRun plot(bool silentKeep = true) {
        pictures::state().CurrentPicture = window;
        pictures::state().SilentKeep = silentKeep;
        return DrawCombinedCoverage();
    }
    static QRgb blockPixel(const QImage& image, int c, int r) {
        // Samples the middle of a block, away from its edges: block (5, 10) is read at pixel (55,
        // 105).
        return image.pixel(c * kBlock + kBlock / 2, r * kBlock + kBlock / 2);
    }
    // "Size is W, H" of gdalinfo.
    static QSize gdalSize(const QString& file) {
        QByteArray out;
        if (testsupport::RunProgram(QStringLiteral("gdalinfo"), {file}, &out) != 0) return {};
        const QRegularExpressionMatch m =
            QRegularExpression(QStringLiteral("Size is (\\d+), (\\d+)")).match(QString::fromLatin1(out));
        return m.hasMatch() ? QSize(m.captured(1).toInt(), m.captured(2).toInt()) : QSize();
    }

};

// On flat ground two equal units differ only by their distance to a block, so the nearer one leads
// and the boundary falls midway between x = 50 and x = 150.
TEST_F(CombinedGdal, TheBestUnitBoundaryLiesOnThePerpendicularBisector) {
    SetCoverageOption(CoverageOption::BestUnit, true);
    const CombinedCoverageRun run = plot();
    ASSERT_EQ(run.plot.end, PlotEnd::Completed) << run.plot.failure.toStdString();
    const QImage& kept = window->Picture1->Picture();
    // The bisector is x = 100, between blocks 9 and 10: one block of slack
    // on either side.
    for (int r = 0; r < kSide / kBlock; ++r) {
        // The middle of column 8 is x = 85, 35 pixels from unit 1's column and 65 from unit 2's;
        // column 11 at x = 115 mirrors it. Columns 9 and 10 are not checked.
        for (int c = 0; c <= 8; ++c) EXPECT_EQ(blockPixel(kept, c, r), kUnit1Colour) << c << "," << r;
        for (int c = 11; c < kSide / kBlock; ++c) EXPECT_EQ(blockPixel(kept, c, r), kUnit2Colour) << c << "," << r;
    }
}

TEST_F(CombinedGdal, BlocksBeyondTheMaximumRangeStayUnpainted) {
    SetCoverageOption(CoverageOption::BestUnit | CoverageOption::MaximumRange, true);
    network::state().coverage.DMax = 3;   // km; 30 blocks of 100 m pixels
    const CombinedCoverageRun run = plot();
    ASSERT_EQ(run.plot.end, PlotEnd::Completed) << run.plot.failure.toStdString();
    const QImage& kept = window->Picture1->Picture();
    EXPECT_EQ(blockPixel(kept, 5, 10), kUnit1Colour);     // 0.5 km from unit 1
    EXPECT_EQ(blockPixel(kept, 15, 10), kUnit2Colour);    // 0.5 km from unit 2
    EXPECT_EQ(blockPixel(kept, 10, 19), blockPixel(map, 10, 19));   // 10 km from both
    // The corner block is sampled at pixel (5, 5), 45 columns and about 95 rows from unit 1. That
    // is some 10.5 km, well past the 3 km limit, so the map must show through.
    EXPECT_EQ(blockPixel(kept, 0, 0), blockPixel(map, 0, 0));
}

TEST_F(CombinedGdal, OneUnitSummedEqualsItsBestLevelPlot) {
    // With its bits cleared unit 2 no longer counts as a fixed unit, which the count of 1 below
    // confirms.
    network::state().unitExtras[2].coverageBits = 0;
    pictures::state().ColorScaleKind = pictures::ScaleKind::Signal;
    SetCoverageOption(CoverageOption::SignalLayer, true);
    ASSERT_EQ(plot().fixedUnits, 1);
    // A deep copy, because the window's picture is put back and plotted over again before the two
    // are compared.
    const QImage best = window->Picture1->Picture().copy();
    const pictures::SignalGrid bestGrid = window->signalLayer().grid;
    EXPECT_NE(best, map);

    // The second plot must start from the bare map; drawn over the first result, it could match
    // merely because the old blocks were still there.
    window->Picture1->setPicture(map);
    SetCoverageOption(CoverageOption::AmplitudeSum, true);
    pictures::state().ColorScaleKind = pictures::ScaleKind::Signal;
    plot();
    EXPECT_EQ(window->Picture1->Picture(), best);
    EXPECT_EQ(window->signalLayer().grid, bestGrid);
}

TEST_F(CombinedGdal, FramesReadBackByGdalAndPython) {
    SetCoverageOption(CoverageOption::SaveFrames | CoverageOption::SignalLayer, true);
    pictures::state().ColorScaleKind = pictures::ScaleKind::Signal;
    const CombinedCoverageRun run = plot();
    ASSERT_EQ(run.plot.end, PlotEnd::Completed) << run.plot.failure.toStdString();
    // The closing slash belongs to the expected value, and the file names below are appended to it
    // directly.
    const QString folder = dir.filePath(QStringLiteral("plots/frames001/"));
    ASSERT_EQ(run.framesFolder, folder);
    if (testsupport::ToolAvailable(QStringLiteral("gdalinfo"))) {
        for (const char* name : {"cov0001.bmp", "cov0002.bmp", "Combined.bmp"})
            EXPECT_EQ(gdalSize(folder + QString::fromLatin1(name)), QSize(kSide, kSide)) << name;
    }

    // The first unit's layer: its header field by field.
    pictures::SignalLayerHeader header;
    pictures::SignalGrid grid;
    ASSERT_EQ(pictures::LoadSigFile(folder + QStringLiteral("cov0001.sig"), header, grid),
              pictures::SigLoadResult::Loaded);
    // The layer is expected to be one cell smaller than the block count on each side: 200 / 10 - 1
    // = 19.
    const int cells = (kSide / kBlock - 1);
    EXPECT_EQ(header.w, cells);
    EXPECT_EQ(header.h, cells);
    // Without Python the test ends here and still passes on the checks already made.
    if (!testsupport::ToolAvailable(QStringLiteral("python3"))) return;
    QByteArray out;
    // The format string has no padding: two 2-byte integers, five 4-byte floats and three 2-byte
    // integers give 4 + 20 + 6 = 30 bytes, little-endian. Reading them without LoadSigFile shows a
    // layout mistake that the program's writer and loader might share.
    ASSERT_EQ(testsupport::RunProgram(
                  QStringLiteral("python3"),
                  {QStringLiteral("-c"),
                   QStringLiteral("import struct,sys,os\n"
                                  "b=open(sys.argv[1],'rb').read()\n"
                                  "h=struct.unpack('<hhfffffhhh', b[:30])\n"
                                  "print(h[1], round(h[4],3), round(h[5],3), h[7], h[8], h[9])"),
                   folder + QStringLiteral("cov0001.sig")},
                  &out),
              0);
    EXPECT_EQ(out.trimmed(), QStringLiteral("1 146.0 -107.0 %1 %1 %2").arg(cells).arg(kBlock).toLatin1());
}

TEST_F(CombinedGdal, KeepInANewPictureMovesTheSignalLayerThere) {
    SetCoverageOption(CoverageOption::SignalLayer, true);
    pictures::state().ColorScaleKind = pictures::ScaleKind::Signal;
    // The answer is registered before the plot because the dialog is modal: plot(false) does not
    // return until it closes. The choice is clicked first, then the button that confirms it.
    testsupport::WhenModal<frmKeep>([](frmKeep* d) {
        d->Option1[std::size_t(pictures::Keep::InNewPicture)]->click();
        d->Command1->click();
    });
    const CombinedCoverageRun run = plot(false);
    ASSERT_EQ(run.plot.end, PlotEnd::Completed) << run.plot.failure.toStdString();
    // Keeping in a new picture changes the current picture, so the new window is found here; it
    // must exist and differ from the one that was plotted on.
    frmPic* kept = pictures::state().CurrentPicture.data();
    ASSERT_NE(kept, nullptr);
    ASSERT_NE(kept, window);
    EXPECT_TRUE(kept->signalLayer().present());
    EXPECT_FALSE(window->signalLayer().present());
    // QImage treats images of different formats as unequal, so both pictures are brought to RGB32
    // and the comparisons speak of pixels alone.
    EXPECT_EQ(window->Picture1->Picture().convertToFormat(QImage::Format_RGB32), map);
    EXPECT_NE(kept->Picture1->Picture().convertToFormat(QImage::Format_RGB32), map);
    // The read-out of the new window shows a level under the mouse.
    EXPECT_TRUE(kept->CurSig(std::int16_t(55), std::int16_t(105)).endsWith(QStringLiteral("dBm")));
}

// Fixed units off the map have no link to any block. With every one off,
// the plot fails naming them and leaves the picture as it was; with some
// off, it plots the others and its note (status line and covlog.txt)
// names those left out.
TEST_F(CombinedGdal, EveryFixedUnitOffTheMapFailsNamingThem) {
    network::NetworkState& s = network::state();
    s.units[1].name.set(QStringLiteral("Mont Aigu"));
    s.units[2].name.set(QStringLiteral("Tour Est"));
    for (const int u : {1, 2}) s.units[u].longitude_deg += 2.0f;   // about 150 km east
    const CombinedCoverageRun run = plot();
    EXPECT_EQ(run.plot.end, PlotEnd::Failed);
    EXPECT_EQ(run.fixedUnits, 0);
    EXPECT_EQ(run.unitsLeftOut, 2);
    EXPECT_EQ(run.plot.failure, QStringLiteral("Every fixed unit lies where the map holds no ground for it: "
                                               "\"Mont Aigu\" (off the map) and \"Tour Est\" (off the map). "
                                               "Nothing was plotted."));
    // The reason has to reach the user as well as the caller: the last message contains the run's
    // failure text, and the status line must not claim completion.
    ASSERT_FALSE(messages.messages().empty());
    EXPECT_TRUE(messages.messages().back().text.contains(run.plot.failure));
    EXPECT_NE(taskState().StatusText, QStringLiteral("Completed."));
    EXPECT_EQ(window->Picture1->Picture().convertToFormat(QImage::Format_RGB32), map);
}

// Units on ground, every block on ground without data (an island in a sea
// of voids): no block can be painted, so the plot fails and asks nothing
// about keeping a picture it did not change.
TEST_F(CombinedGdal, APlotWhoseEveryBlockLacksGroundFailsAndKeepsNothing) {
    // This local name hides the fixture's map picture for the rest of the test.
    terrain::MapState& map = terrain::state();
    // Tells whether a cell lies within 2 cells of a unit. Both row y and row 199 - y are tried, so
    // the answer holds whichever way the grid's rows run: y = 20 protects rows around 20 and
    // around 179.
    auto nearAUnit = [](int c, int r) {
        for (const QPointF at : {QPointF(50, 100), QPointF(150, 100), QPointF(100, 20)})
            for (const double row : {at.y(), double(kSide - 1) - at.y()})
                if (std::abs(c - at.x()) <= 2 && std::abs(r - row) <= 2) return true;
        return false;
    };
    // Only the small squares around the units keep their 300 m. A unit at x = 50 keeps columns 48
    // to 52, while the middles of the nearest blocks are at 45 and 55, so the units have ground
    // and the blocks have none.
    for (int r = 0; r < map.elevationGrid.rows(); ++r)
        for (int c = 0; c < map.elevationGrid.columns(); ++c)
            if (!nearAUnit(c, r)) map.elevationGrid.raw(terrain::RawCellReaders::Key())(c, r) = -32768;
    SetCoverageOption(CoverageOption::BestUnit, true);
    const CombinedCoverageRun run = plot();
    EXPECT_EQ(run.plot.end, PlotEnd::Failed);
    EXPECT_EQ(run.plot.failure, QStringLiteral("Every block of the plot stands where the map holds no ground data. "
                                               "Nothing was plotted."));
    EXPECT_NE(taskState().StatusText, QStringLiteral("Completed."));
    const QImage& kept = window->Picture1->Picture();
    for (int r = 0; r < kSide / kBlock; ++r)
        for (int c = 0; c < kSide / kBlock; ++c) {
            EXPECT_NE(blockPixel(kept, c, r), kUnit1Colour) << c << "," << r;
            EXPECT_NE(blockPixel(kept, c, r), kUnit2Colour) << c << "," << r;
        }
}

TEST_F(CombinedGdal, FixedUnitsOffTheMapAreNamedOnThePlotsNote) {
    network::NetworkState& s = network::state();
    s.units[1].name.set(QStringLiteral("Mont Aigu"));
    s.units[2].name.set(QStringLiteral("Tour Est"));
    s.units[2].longitude_deg += 2.0f;
    SetCoverageOption(CoverageOption::BestUnit, true);
    const CombinedCoverageRun run = plot();
    ASSERT_EQ(run.plot.end, PlotEnd::Completed) << run.plot.failure.toStdString();
    // The two counts together cover both units: one plotted, one left out. A missing unit thus
    // does not turn the plot into a failure as long as another remains.
    EXPECT_EQ(run.fixedUnits, 1);
    EXPECT_EQ(run.unitsLeftOut, 1);
    EXPECT_EQ(run.plot.note, QStringLiteral("Left out of the plot, for want of ground under them: "
                                            "\"Tour Est\" (off the map)."));
    EXPECT_EQ(taskState().StatusText, run.plot.note);
    QFile log(dir.filePath(QStringLiteral("program/covlog.txt")));
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    EXPECT_TRUE(QString::fromUtf8(log.readAll()).contains(run.plot.note));
    // Unit 1's blocks are painted, none in unit 2's colour.
    const QImage& kept = window->Picture1->Picture();
    EXPECT_EQ(blockPixel(kept, 5, 10), kUnit1Colour);
    // The whole picture is searched, since a unit that was left out must not lead in any block,
    // even those nearest its old place.
    for (int r = 0; r < kSide / kBlock; ++r)
        for (int c = 0; c < kSide / kBlock; ++c) EXPECT_NE(blockPixel(kept, c, r), kUnit2Colour) << c << "," << r;
}

} // namespace
