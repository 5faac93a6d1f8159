// The combined cartesian coverage on a 2D map picture of flat terrain: two
// fixed units and a mobile, drawn with real Longley-Rice calls.
#include "tests/coverage/TwoUnitCombinedFixture.h"

#include "antenna/AntennaPattern.h"
#include "core/LevelToSUnits.h"
#include "core/ProgramSettings.h"
#include "core/TaskControl.h"
#include "core/UserMessages.h"
#include "core/ComputationLibrary.h"
#include "coverage/BlockLink.h"
#include "coverage/CombinedGrids.h"
#include "coverage/CombinedCoverage.h"
#include "coverage/CoverageDataFile.h"
#include "coverage/CoverageOptions.h"
#include "coverage/CoverageState.h"
#include "link/LinkParameters.h"
#include "link/LinkState.h"
#include "link/PathProfile.h"
#include "link/ProfileElevationAngle.h"
#include "network/NetworkModel.h"
#include "pictures/KeepPicture.h"
#include "pictures/Legend.h"
#include "pictures/MapPicture.h"
#include "pictures/PictureGeoRef.h"
#include "platform/ProgramFolder.h"
#include "terrain/LandCover.h"
#include "terrain/MapState.h"
#include "terrain/RawCellReaders.h"

#include <QDir>
#include <QFile>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <cstring>

using namespace coverage;

namespace {

// Edge of a square block in pixels. The 400 x 300 picture holds 40 x 30 blocks, so block columns
// run from 0 to 39 and rows from 0 to 29.
constexpr int kBlock = 10;
constexpr int kWidth = 400;
constexpr int kHeight = 300;
using combinedtest::kUnit1Colour;
using combinedtest::kUnit2Colour;

// Units 1 and 2 are the fixed units and unit 3 is the mobile. The tests change the shared network,
// picture and coverage state directly and then call plot(), so the order of those settings and the
// call matters.
class Combined : public combinedtest::TwoUnitPlotTest {
protected:
    // Number of radio systems the network is set up with. SetUp reads it through the virtual call,
    // so a derived fixture gets room for a second system without repeating the set-up.
    virtual std::int16_t systemCount() const { return 1; }
    void SetUp() override {
        PictureWindowTest::SetUp();
        useOwnProgramFolder();
        rendertest::SetMap(kWidth, kHeight, [](int, int) { return 300; });
        // A fatal assertion inside a helper only returns from that helper. The wrapper makes SetUp
        // end as well, so no units are placed on a picture that was not drawn.
        ASSERT_NO_FATAL_FAILURE(drawMapPicture(QSize(kWidth, kHeight)));
        // Two units 200 pixels apart, the mobile above them.
        ASSERT_NO_FATAL_FAILURE(setUpUnitsAndPlot({QPointF(100, 150), QPointF(300, 150), QPointF(200, 40)}, 300,
                                                  kBlock, systemCount()));
        // Stands in for the user's choice of a data file. The lambda reads dataPath when the plot
        // asks for it, so a test can change the member between two plots, and setting it only on
        // the next line is early enough.
        combinedCoverageHooks().chooseDataFile = [this](const QString&) { return dataPath; };
        dataPath = dir.filePath(QStringLiteral("plots/data.txt"));
    }
    // Runs one plot on the fixture's window. The current picture and the silent keep are set again
    // before every run, so a second plot in the same test does not depend on what the first one
    // left in the shared state.
    CombinedCoverageRun plot(int keep = pictures::Keep::InPicture) {
        pictures::state().CurrentPicture = window;
        pictures::state().SilentKeep = keep == pictures::Keep::InPicture;
        return DrawCombinedCoverage();
    }
    // Colour at the middle of block (c, r): block (5, 15) is read at pixel (55, 155).
    QRgb blockPixel(const QImage& image, int c, int r) const { return image.pixel(c * kBlock + 5, r * kBlock + 5); }

    // Where the data file of the next plot goes, read by the hook at the time of the plot.
    QString dataPath;
};

// On flat ground with equal radios the nearer unit is the stronger one. With the units at x = 100
// and x = 300 the levels are equal at x = 200, which is the border between block columns 19 and
// 20.
TEST_F(Combined, TheBestUnitBoundaryLiesOnTheBisector) {
    SetCoverageOption(CoverageOption::BestUnit, true);
    const CombinedCoverageRun run = plot();
    ASSERT_EQ(run.plot.end, PlotEnd::Completed) << run.plot.failure.toStdString();
    EXPECT_EQ(run.fixedUnits, 2);
    const QImage& kept = window->Picture1->Picture();
    // Columns 18 to 21, two on each side of the bisector, are left out: there the levels are
    // almost equal and rounding may decide for either unit.
    for (const int r : {5, 15, 25}) {
        for (int c = 0; c <= 17; ++c) EXPECT_EQ(blockPixel(kept, c, r), kUnit1Colour) << c << "," << r;
        for (int c = 22; c < 40; ++c) EXPECT_EQ(blockPixel(kept, c, r), kUnit2Colour) << c << "," << r;
    }
    EXPECT_TRUE(window->PicIsNew);
    EXPECT_GT(run.plot.area_km2, 0);
}

TEST_F(Combined, LevelsWithinMinimumSIAreNotPaintedNorCovered) {
    SetCoverageOption(CoverageOption::BestUnit, true);
    // The area under the limit the set-up leaves, taken before MinimumSI is raised, is the
    // yardstick for the smaller area expected below.
    const double allCovered = plot().plot.area_km2;
    // Blocks the second plot leaves out must show the map. Without this they would still carry the
    // colours of the first plot and the comparison with the map would fail.
    window->Picture1->setPicture(map);
    coverageState().MinimumSI = 10;
    const CombinedCoverageRun run = plot();
    const QImage& kept = window->Picture1->Picture();
    // On the bisector both units are within 10 dB: the map shows.
    EXPECT_EQ(blockPixel(kept, 19, 15), blockPixel(map, 19, 15));
    EXPECT_EQ(blockPixel(kept, 20, 15), blockPixel(map, 20, 15));
    // Block 5 is about 45 pixels from unit 1 and 245 from unit 2. In free space that ratio alone
    // is 20 log10(5.4) = 14.7 dB, above the limit of 10, while block 19 with 95 against 105 pixels
    // has less than 1 dB.
    EXPECT_EQ(blockPixel(kept, 5, 15), kUnit1Colour);
    EXPECT_LT(run.plot.area_km2, allCovered);
}

TEST_F(Combined, ABlockComputedInParallelEqualsTheSharedLinkPath) {
    // The worker's link to a block against the shared records with the
    // mobile standing on the block.
    const float bx = 255, by = 85;
    float lon = 0, lat = 0;
    ASSERT_TRUE(PictureToGeo(*window, bx, by, lon, lat));
    // The shared link records are filled for the pair first, and the block links and the unit's
    // setup are prepared from that state afterwards. The mobile still stands at its stored place
    // here; the block's position is handed to ComputeBlockLink as an argument.
    radiolink::ExtractGridProfile(1, 3);
    radiolink::SetLinkParameters(1, 3, 1);
    ASSERT_TRUE(PrepareBlockLinks());
    const UnitLinkSetup setup = TakeUnitLinkSetup(1, 1, 0, 0, 0, -1);
    BlockWorkspace workspace;
    const BlockLinkResult block = ComputeBlockLink(setup, lon, lat, workspace);
    ASSERT_EQ(block.outcome, BlockLinkOutcome::Computed);

    // The shared path has no argument for a position, so the mobile itself is moved to the block
    // to get the same link.
    network::state().units[3].longitude_deg = lon;
    network::state().units[3].latitude_deg = lat;
    const int n = radiolink::ExtractGridProfile(1, 3);
    ASSERT_GT(n, 0);
    // The profile starts at the fixed unit, and the unit's own elevation replaces the height the
    // map gives for that point. The loss has to be computed after this, or the two ways would
    // start from different ground heights.
    radiolink::state().pathProfile.elevation_m(0) = network::state().units[1].elevation_m;
    radiolink::ComputeLinkLoss(1, 3, 1, 1);
    const double total = vltdlx32::getField(radiolink::state().propagationRecord, vltdlx32::field::totalLoss_dB);
    EXPECT_DOUBLE_EQ(block.totalLoss_dB, total);
    // Plausible bounds in dB, so that the test does not pass because both ways returned the same
    // zero or filler value.
    EXPECT_GT(total, 60);
    EXPECT_LT(total, 300);
    EXPECT_EQ(workspace.failures, 0);
}

// A block's grid profile as it was built before its points were sampled in
// one run (the map looked up per point, floor and nearbyint from the
// library), kept here to compare with; positions as the builders take them.
int PlainProfileBetween(float fromLon, float fromLat, float toLon, float toLat, radiolink::PathProfile& profile) {
    // The caller compares the whole arrays byte for byte, so the slots beyond the last point must
    // hold zeros and not leftovers. An early return also leaves a fully defined profile.
    profile.landCoverClasses.fill(0);
    profile.elevations.fill(0);
    const terrain::MapState& map = terrain::state();
    const terrain::MapCorners& k = map.mapCorners;
    const terrain::ElevationGrid& g = map.elevationGrid.raw(terrain::RawCellReaders::Key());
    // Grid positions in double precision: the ends by the map's one on-map
    // rule, the points at fraction p / n between them.
    const double width = double(k.lon3) - k.lon1, height = double(k.lat1) - k.lat3;
    // Positions are scaled to the last column, not to the number of columns: on a grid of 400
    // columns the east edge lon3 falls exactly on column 399. Rows count upwards from lat3, the
    // south edge.
    const double ax = (double(fromLon) - k.lon1) / width * g.lastColumn();
    const double ay = (double(fromLat) - k.lat3) / height * g.lastRow();
    const double bx = (double(toLon) - k.lon1) / width * g.lastColumn();
    const double by = (double(toLat) - k.lat3) / height * g.lastRow();
    const double dx = bx - ax, dy = by - ay;
    const double d = std::sqrt(dx * dx + dy * dy);
    // One interval for each cell of distance along the path, cut off at the profile limit. The
    // rounding takes halves to the even number in the default mode, so 2.5 cells give 2 intervals
    // and 3.5 give 4.
    const int n = int(std::nearbyint(std::min(d, double(radiolink::ProfileIntervalLimit()))));
    // Two ends within about a cell of each other make no profile. The return comes before the
    // count and the spacing are written, so the arrays are still all zero, and the caller compares
    // them in that state too.
    if (n <= 1) return 0;
    // Spacing of the points in metres: the distance as a share of the grid's height, times the map
    // size from the header, divided by the intervals, times 1000. It sits in slot 2 and the
    // interval count in slot 1.
    profile.elevations[2] = d / g.lastRow() * map.mapHeader.size / n * 1000.0;
    for (int p = 0; p <= n; ++p) {
        // The fraction and the position are worked out in double precision and narrowed to float
        // only at the end. Narrowing earlier would change low bits and with them the interpolated
        // heights.
        const double t = double(p) / n;
        const float x = float(ax + t * dx), y = float(ay + t * dy);
        // A point off the grid keeps the map's no-data height and land-cover class 0.
        float e = float(map.elevationSources.mapNoData);
        std::uint8_t cls = 0;
        // The upper bound is the number of columns or rows, so a point exactly on the last column
        // is still on the grid. Its right-hand neighbour would lie outside, which is why the
        // neighbour indices are held at the last column and row further down.
        if (x >= 0.0f && x < float(g.columns()) && y >= 0.0f && y < float(g.rows())) {
            const int i = int(std::floor(x)), j = int(std::floor(y));
            const float fx = x - float(i), fy = y - float(j);
            // The class is that of the cell the point falls in, without interpolation, and it is
            // read only if the land-cover grid has as many rows as the elevation grid.
            if (map.UseLandCover && map.landCoverGrid.rows() == g.rows() && map.landCoverGrid.contains(i, j))
                cls = map.landCoverGrid(i, j);
            const int i1 = std::min(i + 1, g.lastColumn()), j1 = std::min(j + 1, g.lastRow());
            // Bilinear interpolation between the four surrounding cells. With fy = 0 and fx = 0.25
            // between heights of 300 and 340 the result is 0.25 x 340 + 0.75 x 300 = 310.
            e = fy * (fx * float(g(i1, j1)) + (1 - fx) * float(g(i, j1))) +
                (1 - fy) * (fx * float(g(i1, j)) + (1 - fx) * float(g(i, j)));
            // Heights are rounded to a tenth of a metre, still in float: 310.04 becomes 310.0.
            e = std::nearbyint(e * 10.0f) / 10.0f;
        }
        profile.elevation_m(p) = e;
        profile.landCover(p) = cls;
    }
    profile.elevations[1] = n;
    return n;
}

TEST_F(Combined, BlockProfilesAndLossesOverHillsEqualThePlainCodeToTheBit) {
    // Hills and valleys with land cover of every class, so that the points
    // fall between cells and the clutter raises some of them.
    terrain::MapState& map = terrain::state();
    map.UseLandCover = true;   // the land-cover grid then takes the map's shape
    // Heights stay between 113 and 687 m. The two waves have different lengths in each direction,
    // so neighbouring cells differ and an error in the interpolation weights shows in the heights.
    rendertest::SetMap(kWidth, kHeight, [](int c, int r) {
        return int(400 + 250 * std::sin(c * 0.071) * std::cos(r * 0.053) + 37 * std::sin(c * 0.31 + r * 0.17));
    });
    // PlainProfileBetween ignores land cover when the row counts differ. Without this check a grid
    // of the wrong shape could leave every class at 0 and the clutter untested.
    ASSERT_EQ(map.landCoverGrid.rows(), kHeight);
    // Patches of 9 x 13 cells with the classes 0 to 15 in turn, so that a path crosses several of
    // them.
    for (int r = 0; r < kHeight; ++r)
        for (int c = 0; c < kWidth; ++c) map.landCoverGrid(c, r) = std::uint8_t((c / 9 + r / 13) % 16);
    ASSERT_TRUE(PrepareBlockLinks());
    // The plain side calls the library function itself, so only the setup record and the clutter
    // table are shared with the code under comparison.
    auto* lrnew = complib::Function<decltype(::LRnew)>("LRnew");
    ASSERT_NE(lrnew, nullptr);
    const terrain::ClutterTable& clutter = terrain::clutterTable();

    int compared = 0;
    for (const std::int16_t unit : {std::int16_t(1), std::int16_t(2)}) {
        radiolink::ExtractGridProfile(unit, 3);
        radiolink::SetLinkParameters(unit, 3, 1);
        const UnitLinkSetup setup = TakeUnitLinkSetup(unit, 1, 0, 0, 0, -1);
        // 3 and 7 do not divide the 400 pixels of the width evenly, so the block points fall at
        // other places between the grid cells than with the usual 10.
        for (const int size : {3, 7, 10}) {
            const BlockLayout layout = LayoutBlocks(kWidth, kHeight, size);
            // Every second row and every third column keep the run short and still leave thousands
            // of links over the three sizes and two units.
            for (int r = 0; r < layout.rows; r += 2) {
                for (int c = 0; c < layout.cols; c += 3) {
                    float lon = 0, lat = 0;
                    ASSERT_TRUE(PictureToGeo(*window, layout.pointX(c), layout.pointY(r), lon, lat));
                    BlockWorkspace w;
                    // The profile is built on its own first, and compared before ComputeBlockLink
                    // gets the same workspace. A difference in the profile is then reported as
                    // such and not as a difference in loss.
                    const int n = BuildGridProfileBetween(setup.longitude_deg, setup.latitude_deg, lon, lat, w.profile);
                    radiolink::PathProfile plain;
                    ASSERT_EQ(n, PlainProfileBetween(setup.longitude_deg, setup.latitude_deg, lon, lat, plain));
                    // Bytes are compared, not values: even 0.0 against -0.0 would fail, and the
                    // interval count, the spacing and the unused tail of the array are covered
                    // too.
                    ASSERT_EQ(std::memcmp(w.profile.elevations.data(), plain.elevations.data(), sizeof plain.elevations), 0)
                        << "unit " << unit << " size " << size << " block " << c << "," << r;
                    ASSERT_EQ(std::memcmp(w.profile.landCoverClasses.data(), plain.landCoverClasses.data(),
                                          sizeof plain.landCoverClasses), 0);
                    const BlockLinkResult block = ComputeBlockLink(setup, lon, lat, w);
                    // Blocks next to the unit have no profile to compute a loss from. They are
                    // checked for that outcome and not counted in the comparison.
                    if (n <= 0) {
                        EXPECT_EQ(block.outcome, BlockLinkOutcome::NoProfile);
                        continue;
                    }
                    ASSERT_EQ(block.outcome, BlockLinkOutcome::Computed);
                    // Done only after the comparison of the profiles, because the unit's ground
                    // height replaces the map's height at the first point.
                    plain.elevation_m(0) = setup.ground_m;
                    // A copy, since the library writes its result into the record it is given and
                    // the setup serves all the blocks of this unit. Only the number of intervals
                    // differs from block to block.
                    PropagationRecord record = setup.record;
                    vltdlx32::setField(record, vltdlx32::field::pointCount, n);
                    lrnew(plain.elevations.data(), plain.pathLosses.data(), clutter.height_m.data(),
                          clutter.density.data(), plain.landCoverClasses.data(), &record);
                    const double loss_dB = vltdlx32::getField(record, vltdlx32::field::totalLoss_dB);
                    ASSERT_EQ(std::memcmp(&block.totalLoss_dB, &loss_dB, sizeof loss_dB), 0)
                        << "unit " << unit << " size " << size << " block " << c << "," << r << ": "
                        << block.totalLoss_dB << " against " << loss_dB;
                    ++compared;
                }
            }
        }
    }
    // Keeps the test from passing with nearly all blocks skipped for want of a profile.
    EXPECT_GT(compared, 2000);
}

TEST_F(Combined, FramesSignalFilesAndTheKeptSignalLayer) {
    SetCoverageOption(CoverageOption::SaveFrames, true);
    SetCoverageOption(CoverageOption::SignalLayer, true);
    pictures::state().ColorScaleKind = pictures::ScaleKind::Signal;
    const CombinedCoverageRun run = plot();
    ASSERT_EQ(run.plot.end, PlotEnd::Completed) << run.plot.failure.toStdString();
    const QString folder = dir.filePath(QStringLiteral("plots/frames001/"));
    EXPECT_EQ(run.framesFolder, folder);
    // One picture for each fixed unit and one for the combination, each of the full picture size.
    for (const char* name : {"cov0001.bmp", "cov0002.bmp", "Combined.bmp"})
        EXPECT_EQ(QImage(folder + QString::fromLatin1(name)).size(), QSize(kWidth, kHeight)) << name;
    EXPECT_TRUE(messages.messages().empty());

    // The header of the last unit's frame is the kept layer's header.
    const pictures::SignalLayerHeader& pending = pictures::state().PendingSignalHeader;
    pictures::SignalLayerHeader header;
    pictures::SignalGrid grid;
    ASSERT_EQ(pictures::LoadSigFile(folder + QStringLiteral("cov0002.sig"), header, grid),
              pictures::SigLoadResult::Loaded);
    EXPECT_EQ(header.unit, kDbm);
    // The header holds the last block indices, not the counts: 40 x 30 blocks give 39 and 29.
    EXPECT_EQ(header.w, 39);
    EXPECT_EQ(header.h, 29);
    EXPECT_EQ(header.pix, kBlock);
    EXPECT_FLOAT_EQ(header.refLevel, pending.refLevel);
    EXPECT_FLOAT_EQ(header.cellOffset, pending.cellOffset);
    EXPECT_FLOAT_EQ(header.frequency, 146);
    EXPECT_FLOAT_EQ(header.threshold, -107);
    // Reads the file's first 30 bytes without the program's own loader, so that an error made
    // alike in writing and loading shows. The format is little-endian without padding: 2 shorts, 5
    // floats and 3 shorts make 4 + 20 + 6 = 30 bytes. It is skipped where python3 is missing.
    if (testsupport::ToolAvailable(QStringLiteral("python3"))) {
        QByteArray out;
        ASSERT_EQ(testsupport::RunProgram(QStringLiteral("python3"),
                                          {QStringLiteral("-c"),
                                           QStringLiteral("import struct,sys; h=struct.unpack('<hhfffffhhh', open(sys.argv[1],'rb').read(30)); "
                                                          "print(h[1], h[4], h[7], h[8], h[9])"),
                                           folder + QStringLiteral("cov0002.sig")},
                                          &out),
                  0);
        EXPECT_EQ(out.trimmed(), "1 146.0 39 29 10");
    }

    // The read-out at a block: the received level of the block's link.
    ASSERT_TRUE(window->signalLayer().present());
    const int c = 26, r = 8;
    // The read-out is asked 3 pixels into the block while the level belongs to its middle, 5
    // pixels in: any pixel of a block has to find the block's value.
    const QString reading = window->CurSig(std::int16_t(c * kBlock + 3), std::int16_t(r * kBlock + 3));
    ASSERT_TRUE(reading.endsWith(QStringLiteral("dBm"))) << reading.toStdString();
    float lon = 0, lat = 0;
    ASSERT_TRUE(PictureToGeo(*window, c * kBlock + 5.0f, r * kBlock + 5.0f, lon, lat));
    // The layer keeps the stronger of the two units at each block, which with equal radios is the
    // one with the smaller net loss. The shared link parameters are set again for each unit before
    // its setup is taken.
    double best = 1e9;
    for (const int u : {1, 2}) {
        radiolink::ExtractGridProfile(std::int16_t(u), 3);
        radiolink::SetLinkParameters(std::int16_t(u), 3, 1);
        PrepareBlockLinks();
        BlockWorkspace w;
        best = std::min(best, ComputeBlockLink(TakeUnitLinkSetup(std::int16_t(u), 1, 0, 0, 0, -1), lon, lat, w).netLoss());
    }
    // 10 W (40 dBm), 0.5 dB of line at each end, 2 dBi at each end.
    const double expected_dBm = 40 - 1 + 4 - best;
    // 40 - 1 + 4 leaves 43 dBm less the loss. The tolerance covers a level stored in tenths of a
    // dB and a reading with one decimal, each up to 0.05 off.
    EXPECT_NEAR(reading.chopped(3).toDouble(), expected_dBm, 0.11) << reading.toStdString();
}

// A unit with no place yet (every unit of a new network) would be plotted
// from 0° N 0° E, off every map: the plot is refused at once, naming the
// unit, whatever range is typed, and no frames folder is made.
TEST_F(Combined, AnUnplacedUnitRefusesThePlotNamingItBeforeAnyFolderIsMade) {
    SetCoverageOption(CoverageOption::SaveFrames, true);
    const QImage before = window->Picture1->image();
    for (const int unplaced : {2, 3}) {   // a fixed unit, the mobile
        network::UnitRecord& unit = network::state().units[unplaced];
        // The whole record is kept and put back at the end of the round, so that in the second
        // round the mobile is the only unit without a place and the message can name no other.
        const network::UnitRecord placed = unit;
        unit.name.set(QStringLiteral("Unit    %1").arg(unplaced));
        unit.longitude_deg = 0;
        unit.latitude_deg = 0;
        // The recorded messages pile up over both rounds, so the count before the plot is what
        // shows that exactly one was added.
        const std::size_t asked = messages.messages().size();
        const CombinedCoverageRun run = plot();
        EXPECT_EQ(run.unplacedUnit, unplaced);
        EXPECT_EQ(run.plot.end, PlotEnd::NotStarted);
        ASSERT_EQ(messages.messages().size(), asked + 1);
        EXPECT_TRUE(messages.messages().back().text.contains(QStringLiteral("Unit    %1").arg(unplaced)))
            << messages.messages().back().text.toStdString();
        EXPECT_TRUE(run.framesFolder.isEmpty());
        EXPECT_FALSE(QFileInfo::exists(dir.filePath(QStringLiteral("plots/frames001")))) << "a frames folder was made";
        unit = placed;
    }
    EXPECT_EQ(window->Picture1->image(), before);
}

// A plot that fails once its frames folder is made leaves no empty folder.
TEST_F(Combined, AFailedPlotLeavesNoEmptyFramesFolder) {
    SetCoverageOption(CoverageOption::SaveFrames, true);
    // The From and To levels of the range equal: the plot fails in its first pass.
    coverage::coverageState().CombinedSignalUnit = 1;
    // From and To at the same -80 give a range of width 0, over which no colour scale can be
    // spread.
    coverage::coverageState().CombinedSignalRange[1][0] = -80;
    coverage::coverageState().CombinedSignalRange[1][1] = -80;
    pictures::state().ColorScaleKind = pictures::ScaleKind::Signal;
    const CombinedCoverageRun run = plot();
    EXPECT_EQ(run.plot.end, PlotEnd::Failed) << run.plot.failure.toStdString();
    EXPECT_TRUE(run.framesFolder.isEmpty());
    EXPECT_FALSE(QFileInfo::exists(dir.filePath(QStringLiteral("plots/frames001")))) << "an empty frames folder was left";
}

TEST_F(Combined, AllFramesFoldersTakenReusesTheLastAfterTheQuestion) {
    SetCoverageOption(CoverageOption::SaveFrames, true);
    // With all the numbers from 001 to 999 in use there is no new folder to make, and the plot has
    // to ask whether it may write into the last one.
    for (int n = 1; n <= 999; ++n) QDir(dir.path()).mkpath(QStringLiteral("plots/frames%1").arg(n, 3, 10, QLatin1Char('0')));
    const QString last = dir.filePath(QStringLiteral("plots/frames999/"));
    testsupport::WriteFile(last + QStringLiteral("cov0001.bmp"), "old");
    messages.setAnswer(MsgResult::No);
    // Cleared before the declined plot, so that a value of true afterwards could only come from
    // that plot.
    window->PicIsNew = false;
    const CombinedCoverageRun declined = plot();
    EXPECT_EQ(declined.plot.end, PlotEnd::Stopped);
    EXPECT_FALSE(window->PicIsNew);
    ASSERT_EQ(messages.messages().size(), 1u);
    EXPECT_EQ(messages.messages()[0].text, OverwriteFramesQuestion());
    EXPECT_EQ(testsupport::ReadFile(last + QStringLiteral("cov0001.bmp")), "old");

    // The same state with the other answer: the old file, which held three letters and no picture,
    // must now load as a frame of full size.
    messages.setAnswer(MsgResult::Yes);
    const CombinedCoverageRun run = plot();
    EXPECT_EQ(run.plot.end, PlotEnd::Completed);
    EXPECT_EQ(run.framesFolder, last);
    EXPECT_EQ(QImage(last + QStringLiteral("cov0001.bmp")).size(), QSize(kWidth, kHeight));
}

TEST_F(Combined, OneThreadAndAllCoresGiveTheSamePlotAndFiles) {
    SetCoverageOption(CoverageOption::SignalLayer, true);
    SetCoverageOption(CoverageOption::SaveRasterData, true);
    SetCoverageOption(CoverageOption::AmplitudeSum, true);
    pictures::state().ColorScaleKind = pictures::ScaleKind::Signal;
    // The single-threaded plot is the reference. The options chosen above give four results to
    // compare: the picture, the signal grid, the area and the data file.
    SetCoverageThreadCount(1);
    dataPath = dir.filePath(QStringLiteral("plots/one.txt"));
    const CombinedCoverageRun one = plot();
    ASSERT_EQ(one.dataFile, dataPath);
    // A separate copy, since the second plot paints the same window and keeps its result there.
    const QImage onePicture = window->Picture1->Picture().copy();
    const pictures::SignalGrid oneGrid = window->signalLayer().grid;

    window->Picture1->setPicture(map);
    // A plot hands the map its elevation scale back; the dialog sets the
    // rainbow again for each plot it starts.
    EXPECT_EQ(pictures::state().ColorScaleKind, pictures::ScaleKind::Elevation);
    pictures::state().ColorScaleKind = pictures::ScaleKind::Signal;
    SetCoverageThreadCount(0);
    dataPath = dir.filePath(QStringLiteral("plots/all.txt"));
    const CombinedCoverageRun all = plot();
    EXPECT_EQ(window->Picture1->Picture(), onePicture);
    EXPECT_EQ(window->signalLayer().grid, oneGrid);
    EXPECT_DOUBLE_EQ(all.plot.area_km2, one.plot.area_km2);
    EXPECT_EQ(testsupport::ReadFile(dataPath), testsupport::ReadFile(one.dataFile));
    // Two plots that both painted nothing would also be equal; this rules that out.
    EXPECT_NE(onePicture, map);
}

TEST_F(Combined, AStopLeavesNoOutputsAndTheMobileBack) {
    SetCoverageOption(CoverageOption::SaveRasterData, true);
    SetCoverageOption(CoverageOption::SignalLayer, true);
    // The whole record is kept, not only the position, so that any field of the mobile changed by
    // the plot and not given back is found.
    const network::UnitRecord mobile = network::state().units[3];
    QTimer stopper;
    // The timer fires each time the plot lets events through. Waiting for the \" with \" in the
    // status text puts the stop into the running work and not before it, and the check of
    // TaskGoesOn keeps a task that has ended from being stopped again.
    QObject::connect(&stopper, &QTimer::timeout, [] {
        if (TaskGoesOn() && taskState().StatusText.contains(QStringLiteral(" with "))) StopTask();
    });
    stopper.start(0);
    const CombinedCoverageRun run = plot();
    stopper.stop();
    EXPECT_EQ(run.plot.end, PlotEnd::Stopped);
    EXPECT_EQ(run.plot.area_km2, 0);
    EXPECT_TRUE(run.dataFile.isEmpty());
    // The stop comes after the task has begun, so each output is looked for separately: the data
    // file, the log in the program folder, the signal layer and the kept picture.
    EXPECT_FALSE(QFileInfo::exists(dataPath));
    EXPECT_FALSE(QFileInfo::exists(dir.filePath(QStringLiteral("program/covlog.txt"))));
    EXPECT_EQ(network::state().units[3], mobile);
    EXPECT_FALSE(window->signalLayer().present());
    EXPECT_EQ(window->Picture1->Picture(), map);
}

// One way of colouring the plot. The options are added to solid blocks and the saving of the data,
// and the scale kind is set before the plot and again before the load.
struct ReplayCase {
    const char* name;
    std::uint16_t options;
    std::int16_t colourScaleKind;
};

TEST_F(Combined, TheDataFileRepaintsThePlot) {
    const ReplayCase cases[] = {
        {"rainbow", 0, pictures::ScaleKind::Signal},
        {"best unit", CoverageOption::BestUnit, 0},
        {"network style", CoverageOption::NetworkStyle, 0},
    };
    for (const ReplayCase& c : cases) {
        // Clears all 16 option bits first, so that a case does not inherit the colouring of the
        // one before.
        SetCoverageOption(0xFFFF, false);
        SetCoverageOption(CoverageOption::SolidBlocks | CoverageOption::SaveRasterData | c.options, true);
        pictures::state().ColorScaleKind = c.colourScaleKind;
        window->Picture1->setPicture(map);
        dataPath = dir.filePath(QStringLiteral("plots/%1.txt").arg(QString::fromLatin1(c.name)));
        const CombinedCoverageRun run = plot();
        ASSERT_EQ(run.dataFile, dataPath) << c.name;
        const QImage plotted = window->Picture1->Picture().copy();
        EXPECT_NE(plotted, map) << c.name;

        // The map goes back under the load, so that equality with the plot can only come from the
        // blocks painted out of the file. The scale kind and the silent keep are set again because
        // the plot may have changed both.
        window->Picture1->setPicture(map);
        pictures::state().ColorScaleKind = c.colourScaleKind;
        pictures::state().SilentKeep = true;
        LoadCoverageData(dataPath);
        EXPECT_EQ(window->Picture1->Picture(), plotted) << c.name;
        // An outside tool counts the differing pixels of the two saved pictures, besides the
        // comparison in memory. It is skipped where the tool is not installed.
        if (testsupport::ToolAvailable(QStringLiteral("compare"))) {
            ASSERT_TRUE(plotted.save(dir.filePath(QStringLiteral("a.png"))));
            ASSERT_TRUE(window->Picture1->Picture().save(dir.filePath(QStringLiteral("b.png"))));
            QByteArray out;
            testsupport::RunProgram(QStringLiteral("compare"),
                                    {QStringLiteral("-metric"), QStringLiteral("AE"), dir.filePath(QStringLiteral("a.png")),
                                     dir.filePath(QStringLiteral("b.png")), QStringLiteral("null:")},
                                    &out);
            EXPECT_EQ(out.trimmed(), "0") << c.name;
        }
    }
    EXPECT_TRUE(messages.messages().empty());
}

// Disabled: the keep question of the load is still shown in this test (under investigation).
TEST_F(Combined, BadDataFilesAreReportedOnceNamingTheFile) {
    struct Case {
        const char* name;
        QByteArray content;   // empty: no file
        const char* says;
    };
    const Case cases[] = {
        {"missing.txt", QByteArray(), "does not exist"},
        {"nowidth.txt", "Range\tforty\r\n 46.5\t 7.5\t 001.0\t1\r\n", "no range width"},
        {"zero.txt", "Range\t0.0dB\t-97.0dBm\r\n", "not above 0"},
        {"lines.txt", "Range\t40.0dB\t-97.0dBm\r\n\r\n 46.5\t 7.5\r\n 46.5\tx\t 1.0\t1\r\n", "2 line(s)"},
    };
    for (const Case& c : cases) {
        const QString path = dir.filePath(QString::fromLatin1(c.name));
        if (!c.content.isEmpty()) testsupport::WriteFile(path, c.content);
        const std::size_t before = messages.messages().size();
        pictures::state().CurrentPicture = window;
        pictures::state().SilentKeep = true;
        LoadCoverageData(path);
        // Exactly one more message for each load. It has to be an assertion that ends the test,
        // because the text is then taken from the last message.
        ASSERT_EQ(messages.messages().size(), before + 1) << c.name;
        const QString text = messages.messages().back().text;
        EXPECT_TRUE(text.contains(QString::fromLatin1(c.name))) << text.toStdString();
        EXPECT_TRUE(text.contains(QString::fromLatin1(c.says))) << text.toStdString();
        EXPECT_FALSE(TaskGoesOn()) << c.name;   // the task ended
    }
    // Rests on lines.txt being the last case: the last message must give the number of the first
    // bad line.
    EXPECT_TRUE(messages.messages().back().text.contains(QStringLiteral("line 3")));
}

// ---- What a kept plot reads back ----

// Unit 1 alone serves the mobile, whose own radio differs from it (weaker,
// more sensitive, a better antenna), so that the two directions of the link
// have different budgets.
class CombinedLevels : public Combined {
protected:
    // The mobile's own radio takes the second system.
    std::int16_t systemCount() const override { return 2; }
    void SetUp() override {
        Combined::SetUp();
        network::NetworkState& s = network::state();
        network::SystemRecord& radio = s.systems[2];
        // Starts as a copy, so only the four values set below differ. From the unit to the mobile
        // the budget is 40 - 0.5 + 2 + 6 - 1.5 = 46 dBm, the other way 33 - 1.5 + 6 + 2 - 0.5 = 39
        // dBm. A mix-up of the directions thus shows as 7 dB.
        radio = s.systems[1];
        radio.txPower_W = 2;
        radio.antennaGain_dBi = 6;
        radio.lineLoss_dB = 1.5f;
        radio.rxThreshold_dBm = -115;
        s.systemNumber(1, 3) = 2;
        // Takes unit 2 out of the plot, so that each block's level comes from unit 1 and can be
        // worked out from one link.
        s.unitExtras[2].coverageBits = 0;

        // A directional pattern: 0 dB at boresight down to -20 dB behind,
        // the same at every elevation.
        savedAntennaFolder = programSettings().coverage.AntennaFolder;
        QDir(dir.path()).mkpath(QStringLiteral("antennas"));
        programSettings().coverage.AntennaFolder = dir.filePath(QStringLiteral("antennas")) + QLatin1Char('/');
        QByteArray ant;
        // The first 360 lines are the horizontal pattern, -10 (1 - cos a): 0 dB at 0 degrees, -10
        // at 90 and -20 at 180. The next 360 are the vertical one, flat at 0.
        for (int a = 0; a < 360; ++a) ant += QByteArray::number(-10 * (1 - std::cos(a * M_PI / 180)), 'f', 2) + "\r\n";
        for (int v = 0; v < 360; ++v) ant += "0.00\r\n";
        testsupport::WriteFile(dir.filePath(QStringLiteral("antennas/yagi.ant")), ant);
        // Patterns are cached, so the cache is emptied once the file and the folder are in place;
        // a pattern kept from an earlier test must not stand in for this one.
        ClearAntennaPatternCache();

        SetCoverageOption(CoverageOption::SaveFrames | CoverageOption::SignalLayer | CoverageOption::SaveRasterData,
                          true);
    }
    // The settings and the pattern cache are shared by the whole test program. The folder set here
    // belongs to this test, so the former one is put back before the base class finishes.
    void TearDown() override {
        ClearAntennaPatternCache();
        programSettings().coverage.AntennaFolder = savedAntennaFolder;
        Combined::TearDown();
    }

    // Unit 1 on the pattern, as the net has it (aimed away from where the
    // mobile is stored, 20 dB down toward it) and as the plot uses it
    // (aimed east).
    static void useDirectionalAntenna() {
        network::NetworkState& s = network::state();
        s.systemExtras[1].antennaType = QStringLiteral("yagi.ant");
        // The net's azimuth is in tenths of a degree, 225.0, while the coverage azimuth below is
        // in whole degrees. The two aims differ on purpose: a level that took in the net's antenna
        // instead of the coverage one would be off by up to 20 dB.
        s.antennaAzimuth(1, 1) = 2250;
        s.unitExtras[1].coverageAntennaFile = QStringLiteral("yagi.ant");
        s.unitExtras[1].coverageAntennaAzimuth_deg = 90;
        s.unitExtras[1].coverageAntennaTilt_deg = 0;
    }

    // The level in dBm a receiver gets at block (c, r), from the budget of
    // the plotted direction and the block's own Longley-Rice loss net of the
    // coverage pattern.
    double budgetLevel_dBm(int c, int r, bool mobileTransmits) const {
        const network::NetworkState& s = network::state();
        // System 1 is the fixed unit's radio and system 2 the mobile's, so the direction only
        // swaps which of them sends.
        const network::SystemRecord& tx = s.systems[mobileTransmits ? 2 : 1];
        const network::SystemRecord& rx = s.systems[mobileTransmits ? 1 : 2];
        const double budget_dB = 10 * std::log10(double(tx.txPower_W)) + 30 - tx.lineLoss_dB + tx.antennaGain_dBi +
                                 rx.antennaGain_dBi - rx.lineLoss_dB;
        float lon = 0, lat = 0;
        EXPECT_TRUE(PictureToGeo(*window, c * kBlock + 5.0f, r * kBlock + 5.0f, lon, lat));
        // A plot has used the shared link state in the meantime, so it is filled again for this
        // pair before the setup is taken. The path loss is computed from unit 1 whichever end
        // sends; the direction enters through the budget alone.
        radiolink::ExtractGridProfile(1, 3);
        radiolink::SetLinkParameters(1, 3, 1);
        PrepareBlockLinks();
        const network::UnitExtra& e = s.unitExtras[1];
        BlockWorkspace w;
        const BlockLinkResult link =
            ComputeBlockLink(TakeUnitLinkSetup(1, 1, LoadAntennaPattern(e.coverageAntennaFile),
                                               e.coverageAntennaAzimuth_deg, e.coverageAntennaTilt_deg, -1),
                             lon, lat, w);
        EXPECT_EQ(link.outcome, BlockLinkOutcome::Computed);
        // The loss is rounded to a tenth of a dB like the stored levels: 130.26 counts as 130.3.
        return budget_dB - std::nearbyint(link.netLoss() * 10) / 10;
    }

    // The level in dBm of block (c, r) in the coverage data file of the plot.
    double dataFileLevel_dBm(int c, int r) const {
        const QStringList lines = QString::fromLatin1(testsupport::ReadFile(dataPath)).split(QStringLiteral("\r\n"));
        const QStringList range = lines.value(0).split(QLatin1Char('\t'));
        EXPECT_EQ(range.size(), 3) << lines.value(0).toStdString();
        // The third field of the first line is the reference level with its unit, and dropping the
        // last three characters of \"-97.0dBm\" leaves -97.0. The levels in the lines below are
        // relative to it.
        const double reference_dBm = range.value(2).chopped(3).toDouble();
        float lon = 0, lat = 0;
        EXPECT_TRUE(PictureToGeo(*window, c * kBlock + 5.0f, r * kBlock + 5.0f, lon, lat));
        // The line is found by its text, so the position is formatted with the functions for the
        // file's own notation. The closing tab keeps a longer number from matching.
        const QString place = FormatDataLatitude(lat) + QLatin1Char('\t') + FormatDataLongitude(lon) + QLatin1Char('\t');
        for (const QString& line : lines)
            if (line.startsWith(place)) return reference_dBm + line.split(QLatin1Char('\t')).value(2).trimmed().toDouble();
        // A missing line is recorded as a failure, because the 0 returned after it could be taken
        // for a level.
        ADD_FAILURE() << "no line for block " << c << "," << r;
        return 0;
    }

    QString savedAntennaFolder;
};

struct DirectionCase {
    const char* name;
    bool mobileTransmits;
    bool directional;
};

// The order matters: useDirectionalAntenna is not undone between the cases, so the one without the
// pattern has to come first.
const DirectionCase kDirectionCases[] = {
    {"mobile transmits", true, false},
    {"directional antenna", false, true},
    {"mobile transmits to a directional antenna", true, true},
};

// Blocks ahead of the pattern, behind it, near the mobile's stored place
// and far off, all at least two cells from unit 1.
const std::array<std::pair<int, int>, 4> kCheckedBlocks{{{26, 8}, {3, 15}, {20, 4}, {35, 27}}};

TEST_F(CombinedLevels, TheReadOutTheSignalFileAndTheDataFileGiveTheLevelOfThePlottedDirection) {
    for (const DirectionCase& d : kDirectionCases) {
        SCOPED_TRACE(d.name);
        coverageState().CombinedLinkDirection = d.mobileTransmits ? 1 : 0;
        if (d.directional) useDirectionalAntenna();
        window->Picture1->setPicture(map);
        const CombinedCoverageRun run = plot();
        ASSERT_EQ(run.plot.end, PlotEnd::Completed) << run.plot.failure.toStdString();
        ASSERT_EQ(run.dataFile, dataPath);
        ASSERT_TRUE(window->signalLayer().present());
        pictures::SignalLayerHeader header;
        pictures::SignalGrid grid;
        ASSERT_EQ(pictures::LoadSigFile(run.framesFolder + QStringLiteral("cov0001.sig"), header, grid),
                  pictures::SigLoadResult::Loaded);
        for (const auto& [c, r] : kCheckedBlocks) {
            SCOPED_TRACE(testing::Message() << "block " << c << "," << r);
            const double expected_dBm = budgetLevel_dBm(c, r, d.mobileTransmits);
            const QString reading = window->CurSig(std::int16_t(c * kBlock + 3), std::int16_t(r * kBlock + 3));
            ASSERT_TRUE(reading.endsWith(QStringLiteral("dBm"))) << reading.toStdString();
            EXPECT_NEAR(reading.chopped(3).toDouble(), expected_dBm, 0.11) << reading.toStdString();
            // A cell counts tenths of a dB below the reference, shifted by the header's offset,
            // and the reference is relative to the receiver's threshold. With an offset of 0, a
            // cell of 300 is 30 dB below the reference.
            const double sig_dBm = header.refLevel - (grid.at(c, r) + header.cellOffset) / 10.0 + header.threshold;
            // The file holds one rounding to a tenth, at most 0.05 off. The read-out and the data
            // file are rounded to a decimal once more and get 0.11.
            EXPECT_NEAR(sig_dBm, expected_dBm, 0.06);
            EXPECT_NEAR(dataFileLevel_dBm(c, r), expected_dBm, 0.11);
        }
    }
    EXPECT_TRUE(messages.messages().empty());
}

TEST_F(CombinedLevels, SUnitColoursFollowTheLevelOfThePlottedDirection) {
    // Drops the frames, signal layer and data file the fixture asks for; this test looks only at
    // the picture.
    SetCoverageOption(0xFFFF, false);
    SetCoverageOption(CoverageOption::SolidBlocks, true);
    coverageState().CombinedSignalUnit = 0;
    coverageState().CombinedSignalRange[0] = {1, 40};
    for (const DirectionCase& d : kDirectionCases) {
        SCOPED_TRACE(d.name);
        coverageState().CombinedLinkDirection = d.mobileTransmits ? 1 : 0;
        if (d.directional) useDirectionalAntenna();
        window->Picture1->setPicture(map);
        // Set inside the loop because each plot hands the scale back to elevation.
        pictures::state().ColorScaleKind = pictures::ScaleKind::Signal;
        const CombinedCoverageRun run = plot();
        ASSERT_EQ(run.plot.end, PlotEnd::Completed) << run.plot.failure.toStdString();
        const QImage& kept = window->Picture1->Picture();
        // The threshold is that of the receiving end: the fixed unit's -107 dBm when the mobile
        // sends, otherwise the mobile's -115 dBm.
        const float threshold_dBm = network::state().systems[d.mobileTransmits ? 1 : 2].rxThreshold_dBm;
        int coloured = 0;
        for (const auto& [c, r] : kCheckedBlocks) {
            SCOPED_TRACE(testing::Message() << "block " << c << "," << r);
            const double level_dBm = budgetLevel_dBm(c, r, d.mobileTransmits);
            const int s = LevelToSUnits(float(level_dBm), float(level_dBm - threshold_dBm), 146);
            // S1 to S40 are spread over the colours 1 to 11. S9 gives 8 / 39 x 10 + 1 = 3.05, so
            // colour 3. A level of S0 gets index 0, for which the block must still show the map.
            const int index = s == 0 ? 0 : int(std::nearbyint(std::clamp((s - 1.0) / (40 - 1.0) * 10 + 1, 0.0, 11.0)));
            if (index >= 1) {
                EXPECT_EQ(blockPixel(kept, c, r), rendertest::TestRgb(index)) << "S" << s;
                ++coloured;
            } else {
                EXPECT_EQ(blockPixel(kept, c, r), blockPixel(map, c, r)) << "S" << s;
            }
        }
        // Makes sure that not every checked block fell into the unpainted case, which would leave
        // the colours untested.
        EXPECT_GT(coloured, 0);
    }
}

// ---- What a plot leaves to the next map ----

// A fixed unit the map holds on its very edge or corner gets its blocks: in
// single precision a unit on the east or north edge got no block at all.
TEST_F(Combined, AFixedUnitOnAnEdgeOrCornerOfTheMapGetsItsBlocks) {
    SetCoverageOption(CoverageOption::BestUnit, true);
    const terrain::MapCorners k = terrain::state().mapCorners;
    const float lonMid = (k.lon1 + k.lon3) / 2, latMid = (k.lat3 + k.lat1) / 2;
    const struct {
        const char* name;
        float lon, lat;
    } places[] = {
        {"East", k.lon3, latMid}, {"North", lonMid, k.lat1}, {"NorthEast", k.lon3, k.lat1},
        {"SouthEast", k.lon3, k.lat3}, {"NorthWest", k.lon1, k.lat1}, {"SouthWest", k.lon1, k.lat3},
    };
    for (const auto& at : places) {
        SCOPED_TRACE(at.name);
        // Only unit 2 is moved; unit 1 stays where it was and could hide a missing unit, so the
        // blocks are counted by unit 2's colour.
        network::state().units[2].longitude_deg = at.lon;
        network::state().units[2].latitude_deg = at.lat;
        const CombinedCoverageRun run = plot();
        ASSERT_EQ(run.plot.end, PlotEnd::Completed) << run.plot.failure.toStdString();
        EXPECT_TRUE(run.plot.note.isEmpty()) << run.plot.note.toStdString();
        const QImage& kept = window->Picture1->Picture();
        int blue = 0;
        for (int y = 0; y < kept.height(); ++y)
            for (int x = 0; x < kept.width(); ++x) blue += kept.pixel(x, y) == kUnit2Colour ? 1 : 0;
        EXPECT_GT(blue, 0);
        // The map is put back both as the shown image and as the kept one, so that blocks of one
        // place are not counted for the next.
        window->Picture1->image() = map.copy();
        window->Picture1->MakePersistent();
    }
}

// No fixed unit reaching any block is said, naming them, and the plot is not
// completed.
TEST_F(Combined, NoProfileToAnyBlockIsSaidNotCompleted) {
    // Distinct names, so that the message compared in full below shows that both units are listed.
    network::state().units[1].name.set(QStringLiteral("Red"));
    network::state().units[2].name.set(QStringLiteral("Blue"));
    terrain::state().mapHeader.size = 0;   // the grid builders make no profile at all
    const CombinedCoverageRun run = plot();
    EXPECT_EQ(run.plot.end, PlotEnd::Failed);
    EXPECT_EQ(run.plot.failure, QStringLiteral("No block of the picture got a terrain profile from \"Red\" and "
                                               "\"Blue\": the picture's blocks or the unit lie off the map's "
                                               "elevation grid."));
}

TEST_F(Combined, ARainbowPlotLeavesTheElevationLegendToTheNextMap) {
    pictures::colorScales().LegendPlace = 1;
    pictures::state().ColorScaleKind = pictures::ScaleKind::Elevation;
    ASSERT_EQ(pictures::DrawMapPictureWithResult(window).outcome, pictures::MapDrawOutcome::Drawn);
    const QImage withLegend = window->Picture1->Picture().copy();
    // The last legend is recorded as the scale kind plus one.
    ASSERT_EQ(pictures::state().LastLegendKind, pictures::ScaleKind::Elevation + 1);

    pictures::state().ColorScaleKind = pictures::ScaleKind::Signal;
    const CombinedCoverageRun run = plot();
    ASSERT_EQ(run.plot.end, PlotEnd::Completed) << run.plot.failure.toStdString();
    EXPECT_EQ(pictures::state().LastLegendKind, pictures::ScaleKind::Signal + 1);

    // The map drawn again: the elevation legend, as before the plot.
    ASSERT_EQ(pictures::DrawMapPictureWithResult(window).outcome, pictures::MapDrawOutcome::Drawn);
    EXPECT_EQ(pictures::state().LastLegendKind, pictures::ScaleKind::Elevation + 1);
    EXPECT_EQ(window->Picture1->Picture(), withLegend);
}

// ---- Where an unsaved network's outputs go ----

TEST_F(Combined, AnUnsavedNetworksFramesAndDataGoToTheProgramFolder) {
    // A network not saved yet has bare names; the shell started the program
    // in another folder.
    network::state().CovFile = QStringLiteral("default.cov");
    network::state().CovDataFile = QStringLiteral("default.txt");
    QDir(dir.path()).mkpath(QStringLiteral("shell"));
    const QString shell = dir.filePath(QStringLiteral("shell"));
    const QString formerCurrent = QDir::currentPath();
    // Moves the current folder away from the program folder. If a bare name were resolved against
    // the current folder, the output would turn up here.
    QDir::setCurrent(shell);
    QString proposed;
    // Replaces the fixture's hook, which would answer with dataPath. This one accepts the proposed
    // name as it is, so the proposal itself decides where the file goes.
    combinedCoverageHooks().chooseDataFile = [&proposed](const QString& name) {
        proposed = name;
        return name;
    };
    SetCoverageOption(CoverageOption::SaveFrames | CoverageOption::SaveRasterData, true);
    const CombinedCoverageRun run = plot();
    // Put back right after the plot, before any assertion can end the test and leave the process
    // in a folder that is about to be removed.
    QDir::setCurrent(formerCurrent);

    ASSERT_EQ(run.plot.end, PlotEnd::Completed) << run.plot.failure.toStdString();
    const QString program = QDir(platform::ProgramFolder()).absolutePath();
    EXPECT_EQ(run.framesFolder, program + QStringLiteral("/frames001/"));
    EXPECT_TRUE(QFileInfo::exists(program + QStringLiteral("/frames001/Combined.bmp")));
    EXPECT_EQ(proposed, program + QStringLiteral("/default.txt"));
    EXPECT_EQ(run.dataFile, program + QStringLiteral("/default.txt"));
    EXPECT_TRUE(QFileInfo::exists(run.dataFile));
    EXPECT_TRUE(QDir(shell).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).isEmpty());
    // The network keeps its name for the data file.
    EXPECT_EQ(network::state().CovDataFile, QStringLiteral("default.txt"));
}

} // namespace
