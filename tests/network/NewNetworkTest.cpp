/*
 * Checks what NewNetwork leaves behind: table sizes, default settings, file names, map grids and
 * the calls it makes to the rest of the program. Called with false it builds the start-up network
 * and settles the folder for later ones; called with true it names a numbered network in that
 * folder and keeps the table sizes. The tests therefore call it with false first, or set
 * NewNetworkFolder themselves. A log plugged into the neighbour hooks records the outgoing calls,
 * and the fixture resets the shared network, map and picture state around each test.
 */
#include "core/Settings.h"
#include "network/NetworkModel.h"
#include "network/NewNetwork.h"
#include "pictures/NeighbourLinks.h"
#include "platform/ProgramFolder.h"
#include "tests/network/NetworkTestSupport.h"
#include "tests/support/TestSupport.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <vector>

using namespace network;

namespace {

struct DMaxCase {
    float homeSize_km;
    float dMax_km;
};

// The distance is the home size rounded to a multiple of 10 and held within 50 to 1000. A half
// goes to the even ten: 135 is 13.5 tens and gives 140, while 125 is 12.5 tens and gives 120. 25
// would round to 20 and is raised to 50; 4000 is cut to 1000.
TEST(CoverageMaxDistance, RoundsHalvesToEvenAndClamps) {
    const DMaxCase cases[] = {{50, 50}, {25, 50}, {135, 140}, {125, 120}, {20000, 1000}, {0, 50}, {4000, 1000}};
    for (const DMaxCase& c : cases) EXPECT_EQ(CoverageMaxDistance_km(c.homeSize_km), c.dMax_km) << c.homeSize_km;
}

TEST(NewNetMemory, EstimatesAsTheDialogShows) {
    EXPECT_EQ(NewNetMemoryEstimate(25, 50, 25), 79800);
    EXPECT_EQ(NewNetMemoryEstimate(50, 2000, 2000), 201027200);
}

// Records what a new network asks of its neighbours.
struct NeighbourLog {
    int views = 0, linkPair = 0;
    // Starts at a value other than the yellow expected later, so a hook that is not called shows
    // up.
    std::int32_t coverageColor = -1;
    // Start-up passes an empty string here, so the initial text has to differ from empty for the
    // test to tell a call from no call.
    QString objectDrive = QStringLiteral("unset");
    QStringList mru;

    // The hooks keep a pointer to this log, so it must stay in scope while NewNetwork runs. The
    // fixture's reset, or the next log connected, replaces them.
    void connect(QSize mapAreaPixels = QSize(900, 700)) {
        Neighbours& h = neighbours();
        h.resetViewsForNewNetwork = [this] { ++views; };
        h.resetLinkPair = [this] { ++linkPair; };
        h.resetCoverageForNewNetwork = [this](std::int32_t c) { coverageColor = c; };
        h.setObjectDrive = [this](const QString& d) { objectDrive = d; };
        h.updateMruList = [this](const QString& p) { mru << p; };
        h.mapAreaPixels = [mapAreaPixels] { return mapAreaPixels; };
        // The 135 km size is what makes the coverage distance 140 in the start-up test; the
        // longitude and latitude are expected again in the map header.
        h.home = [] { return MapArea{-73.5f, 45.5f, 135}; };
    }
};

class NewNetworkTest : public networktest::FreshNetwork {
protected:
    void SetUp() override {
        FreshNetwork::SetUp();
        savedDir = QDir::currentPath();
    }
    // The current folder belongs to the whole process and tests move it into temporary folders, so
    // it is put back for the tests that follow.
    void TearDown() override {
        QDir::setCurrent(savedDir);
        FreshNetwork::TearDown();
    }
    QString savedDir;
};

// State is first filled with values unlike the defaults. What NewNetwork resets then differs from
// what it deliberately leaves alone, which is checked by the same values still being there.
TEST_F(NewNetworkTest, AtStartUpSizesTablesAndSetsEveryDefault) {
    NeighbourLog log;
    log.connect();
    state().coverage.ThresholdMode = 2;
    state().coverage.ColorContour = 0x123456;
    state().coverage.Reserved.set(QStringLiteral("kept"));
    state().style.bytes = {1, 2, 3};
    state().style.propagationMode = 2;
    state().CurrentNet = 9;
    state().NetworkModified = true;
    // A small grid beforehand, so that the 514 expected below can only come from a reallocation.
    terrain::ReallocateMapGrids(20, 10);
    terrain::state().mapHeader.Mapmode = 1;
    terrain::state().mapHeader.hmax = 812;

    NewNetwork(false);

    const NetworkState& s = state();
    EXPECT_EQ(s.nets.count(), 25);
    EXPECT_EQ(s.units.count(), 50);
    EXPECT_EQ(s.systems.count(), 25);
    EXPECT_EQ(s.ProjectFile, QStringLiteral("default.net"));
    EXPECT_EQ(CurrentMapFile(), QStringLiteral("default.map"));
    EXPECT_EQ(s.CovFile, QStringLiteral("default.cov"));
    EXPECT_EQ(s.CovDataFile, QStringLiteral("default.txt"));
    EXPECT_EQ(log.objectDrive, QString());
    const terrain::MapState& map = terrain::state();
    // The start-up grid has a fixed size: the 900 x 700 map area offered by the log plays no part
    // in it.
    EXPECT_EQ(map.elevationGrid.columns(), 514);
    EXPECT_EQ(map.elevationGrid.rows(), 514);
    // Without land cover in use its grid shrinks to a single row.
    EXPECT_EQ(map.landCoverGrid.rows(), map.UseLandCover ? 514 : 1);
    EXPECT_TRUE(log.mru.isEmpty());
    EXPECT_EQ(map.mapHeader.Mapmode, 5);
    EXPECT_EQ(map.mapHeader.con, 30);
    EXPECT_EQ(map.mapHeader.bri, 70);
    EXPECT_EQ(map.mapHeader.light, 335);
    EXPECT_EQ(map.mapHeader.hmax, 812);   // the other header values stay
    EXPECT_EQ(map.mapHeader.lon, -73.5f);
    EXPECT_EQ(map.mapHeader.lat, 45.5f);
    EXPECT_EQ(map.mapHeader.size, 135);
    EXPECT_EQ(log.views, 1);
    EXPECT_EQ(log.linkPair, 1);
    EXPECT_EQ(log.coverageColor, kYellowRgb);

    const CoverageSettings& c = s.coverage;
    // From the home size of 135 km, by the rounding tested above.
    EXPECT_EQ(c.DMax, 140);
    EXPECT_EQ(c.AztMin, 0);
    EXPECT_EQ(c.AztMax, 360);
    EXPECT_EQ(c.AztInc, 1);
    EXPECT_EQ(c.DMin, 0.01f);
    EXPECT_EQ(c.Area, 1);
    EXPECT_EQ(c.Contour, 0);
    EXPECT_EQ(c.Level, -107);
    EXPECT_EQ(c.ColorArea, 255 + 256 * 255);
    EXPECT_EQ(c.VisualColor, 65535);
    EXPECT_EQ(c.SensorH, 2);
    EXPECT_EQ(c.TargetH, 2);
    // Left as they were.
    EXPECT_EQ(c.ThresholdMode, 2);
    EXPECT_EQ(c.ColorContour, 0x123456);
    EXPECT_EQ(c.Reserved.trimmed(), QStringLiteral("kept"));

    EXPECT_EQ(s.style, NetworkStyle{});
    EXPECT_EQ(s.style.bytes[0], 175);
    EXPECT_EQ(s.CurrentNet, 1);
    EXPECT_FALSE(s.NetworkModified);
}

TEST_F(NewNetworkTest, ByTheUserNamesNetworksInTheFirstFolderAndKeepsTheTables) {
    QTemporaryDir first, elsewhere;
    QDir::setCurrent(first.path());
    NeighbourLog log;
    log.connect(QSize(300, 150));
    NewNetwork(false);
    ReDimNetwork(3, 12, 11);   // as the dialog sizes them

    // Moving away shows that the folder current at start-up counts, not the one current when the
    // user asks for a new network.
    QDir::setCurrent(elsewhere.path());
    NewNetwork(true);
    const QString net1 = QDir(first.path()).filePath(QStringLiteral("net1.net"));
    EXPECT_EQ(state().ProjectFile, net1);
    EXPECT_EQ(CurrentMapFile(), QStringLiteral("net1.map"));
    // Not saved yet: its outputs go where the start-up network's go.
    EXPECT_EQ(state().CovFile, QStringLiteral("net1.cov"));
    EXPECT_EQ(state().CovDataFile, QStringLiteral("net1.txt"));
    EXPECT_EQ(log.objectDrive, first.path() + QLatin1Char('/'));
    // NewNetwork also makes that folder current again. The canonical path is compared because the
    // temporary folder may be reached through a symbolic link.
    EXPECT_EQ(QDir::currentPath(), QDir(first.path()).canonicalPath());
    EXPECT_EQ(log.mru, QStringList{net1});
    // The map area is at least 400 x 200: columns 0..400, rows 0..200.
    EXPECT_EQ(terrain::state().elevationGrid.columns(), 401);
    EXPECT_EQ(terrain::state().elevationGrid.rows(), 201);
    EXPECT_EQ(state().nets.count(), 3);
    EXPECT_EQ(state().units.count(), 12);

    // The number moves on from the last network made, although net1 was not saved to disk.
    NewNetwork(true);
    EXPECT_EQ(state().ProjectFile, QDir(first.path()).filePath(QStringLiteral("net2.net")));
    EXPECT_EQ(CurrentMapFile(), QStringLiteral("net2.map"));
}

// Numbers whose .net file exists are skipped and the counter ends on the one used: 1 and 2 are
// taken, so the name is net3 and the count 3.
TEST_F(NewNetworkTest, NeverNamesANewNetworkOverAnExistingFile) {
    QTemporaryDir folder;
    QDir::setCurrent(folder.path());
    testsupport::WriteFile(QDir(folder.path()).filePath(QStringLiteral("net1.net")), "old work");
    testsupport::WriteFile(QDir(folder.path()).filePath(QStringLiteral("net2.net")), "more old work");
    NewNetwork(false);
    NewNetwork(true);
    EXPECT_EQ(state().ProjectFile, QDir(folder.path()).filePath(QStringLiteral("net3.net")));
    EXPECT_EQ(NewNetworkCount(), 3);
}

TEST_F(NewNetworkTest, InTheProgramFolderObjectsComeFromItsObjectFolder) {
    QTemporaryDir program;
    const QString savedProgram = platform::ProgramFolder();
    platform::SetProgramFolder(program.path());
    QDir(program.path()).mkdir(QStringLiteral("object"));
    QDir::setCurrent(program.path());
    NeighbourLog log;
    log.connect();
    NewNetwork(false);
    NewNetwork(true);
    // The program folder is shared by the process and the fixture's reset does not cover it, so
    // the test restores it itself.
    platform::SetProgramFolder(savedProgram);
    EXPECT_EQ(log.objectDrive, program.path() + QStringLiteral("/object/"));
}

// Only a network inside the program folder takes its object folder: not
// one in a folder whose name differs in letter case, nor one whose name
// merely begins like it.
TEST_F(NewNetworkTest, AFolderThatOnlyResemblesTheProgramFolderKeepsItsOwnObjects) {
    QTemporaryDir base;
    const QString program = QDir(base.path()).filePath(QStringLiteral("vlt"));
    ASSERT_TRUE(QDir().mkpath(program + QStringLiteral("/object")));
    const QString savedProgram = platform::ProgramFolder();
    const QString savedNewFolder = NewNetworkFolder();
    platform::SetProgramFolder(program);
    // The first name would match if letter case were ignored, the second if only the beginning of
    // the path were compared.
    for (const char* name : {"VLT", "vlt-nets"}) {
        SCOPED_TRACE(name);
        const QString folder = QDir(base.path()).filePath(QLatin1String(name));
        ASSERT_TRUE(QDir().mkpath(folder));
        NeighbourLog log;
        log.connect();
        // Set directly, so no start-up call is needed to choose the folder.
        NewNetworkFolder() = folder;
        NewNetwork(true);
        EXPECT_EQ(log.objectDrive, folder + QLatin1Char('/'));
    }
    NewNetworkFolder() = savedNewFolder;
    platform::SetProgramFolder(savedProgram);
}

TEST_F(NewNetworkTest, AtStartUpTheMapAndPicturesCanReachTheNetwork) {
    NewNetwork(false);
    state().units[4].longitude_deg = 7.5f;
    state().units[4].locked = kUnitLocked;
    // Stops the test here if start-up left the hook empty, before the next line calls it.
    ASSERT_TRUE(terrain::neighbours().projectFile);
    EXPECT_EQ(terrain::neighbours().projectFile(), QStringLiteral("default.net"));
    const std::vector<terrain::UnitPlace> places = terrain::neighbours().units();
    ASSERT_EQ(places.size(), 50u);
    // The list counts from 0 and units from 1, so unit 4 is at index 3.
    EXPECT_EQ(places[3].unit, 4);
    EXPECT_EQ(places[3].lon_deg, 7.5f);
    EXPECT_TRUE(places[3].locked);
    terrain::neighbours().setUnitElevation(4, 321);
    terrain::neighbours().setUnitElevation(51, 1);   // outside: ignored
    EXPECT_EQ(state().units[4].elevation_m, 321);
    EXPECT_EQ(pictures::CurrentProjectFile(), QStringLiteral("default.net"));
    EXPECT_EQ(pictures::UnitTableLowerBound(), 1);
    EXPECT_EQ(pictures::UnitTableUpperBound(), 50);
}

// No log is connected here, so the home hook is empty and the stored size is used: 25 rounds to 20
// and is raised to the minimum of 50.
TEST_F(NewNetworkTest, WithoutHooksHomeComesFromTheSettings) {
    WriteSetting(QStringLiteral("HomeSize"), QStringLiteral("25"));
    NewNetwork(false);
    EXPECT_EQ(state().coverage.DMax, 50);
    SetHomeArea(MapArea{2.35f, 48.86f, 300});
    EXPECT_FLOAT_EQ(HomeArea().centreLat_deg, 48.86f);
    EXPECT_FLOAT_EQ(HomeArea().size_km, 300);
}

} // namespace
