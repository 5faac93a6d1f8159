// The parts joined at start-up meet where they should: the poll timer closes
// idle tile files of every elevation reader, opening or saving a network
// reaches the recent files, the home position reaches new networks, a unit
// placed on a picture makes the timer redraw the networks.
#include "tests/mainwindow/FileCommandsFixture.h"

#include "core/ProgramSettings.h"
#include "live/LivePositions.h"
#include "mainwindow/PollTimer.h"
#include "mainwindow/RecentFiles.h"
#include "pictures/MapOverlays.h"
#include "overlays/UnitMarkers.h"
#include "terrain/ElevationReaderCache.h"
#include "terrain/MapGeometry.h"

#include <QLabel>

namespace {

using SubsystemConnections = FileCommandsTest;

TEST_F(SubsystemConnections, ThePollTimerClosesIdleTileFilesOfEveryReader) {
    testsupport::WriteFile(work.filePath("a.bil"), QByteArray(64, '\0'));
    testsupport::WriteFile(work.filePath("b.hgt"), QByteArray(64, '\0'));
    double readerNow_s = 1000;
    terrain::SetElevationReaderClock([&] { return readerNow_s; });
    ASSERT_TRUE(terrain::OpenReaderFile(terrain::ReaderSlot::Bil, work.filePath("a.bil")));
    readerNow_s = 1004;
    ASSERT_TRUE(terrain::OpenReaderFile(terrain::ReaderSlot::Srtm, work.filePath("b.hgt")));

    mainwindow::PollTick(mainwindow::PollClock());   // nothing idle long enough
    EXPECT_TRUE(terrain::elevationReaderCache().slot(terrain::ReaderSlot::Bil).isOpen());

    readerNow_s = 1006;   // the BIL file 6 s idle, the SRTM file 2 s
    mainwindow::PollTick(mainwindow::PollClock() + 1);
    EXPECT_FALSE(terrain::elevationReaderCache().slot(terrain::ReaderSlot::Bil).isOpen());
    EXPECT_TRUE(terrain::elevationReaderCache().slot(terrain::ReaderSlot::Srtm).isOpen());

    terrain::CloseElevationReaderFile(terrain::ReaderSlot::Srtm);
    terrain::SetElevationReaderClock({});
}

TEST_F(SubsystemConnections, SavedNetworksGoFirstInTheRecentFilesAndHoldTheWork) {
    const QString path = saveNetworkAs("club.net");
    EXPECT_EQ(mainwindow::RecentFiles::instance().entry(0), path);
    EXPECT_TRUE(IsWorkFile(path));
    EXPECT_EQ(main->windowTitle(), "club.net - Velatra");
}

TEST_F(SubsystemConnections, NewNetworksStartAtTheHomePosition) {
    programSettings().home = HomePosition{47.25f, 8.5f, 30};
    network::NewNetwork(false);
    EXPECT_FLOAT_EQ(terrain::state().mapHeader.lat, 47.25f);
    EXPECT_FLOAT_EQ(terrain::state().mapHeader.lon, 8.5f);
    EXPECT_FLOAT_EQ(terrain::state().mapHeader.size, 30);
}

TEST_F(SubsystemConnections, AUnitPlacedOnAPictureMakesTheTimerRedrawTheNetworks) {
    // A north-up picture of a map 20 km around 46 N, 8 E.
    terrain::MapHeader& header = terrain::state().mapHeader;
    header.lat = 46;
    header.lon = 8;
    header.size = 20;
    terrain::ComputeMapCorners(header);
    frmPic* w = newPicture();
    const terrain::MapCorners& k = terrain::state().mapCorners;
    w->Pictype = PicType::NorthUpMap;
    w->lon1 = w->lon4 = k.lon1, w->lon2 = w->lon3 = k.lon2;
    w->lat1 = w->lat2 = k.lat1, w->lat3 = w->lat4 = k.lat3;
    live::LiveSettings& live = live::settings();
    live.GPSstatus = 0x20;   // redraw the networks at every interval
    live.GPSdraw_s = 1;

    network::state().CurrentUnit = 1;
    overlays::SetUnitPosition(8.01f, 45.99f);
    EXPECT_TRUE(live::PositionsChanged());
    EXPECT_FALSE(w->Label4[1]->isHidden());
    pictures::ClearMapOverlays();
    ASSERT_TRUE(w->Label4[1]->isHidden());

    mainwindow::PollTick(mainwindow::PollClock() + 100);
    EXPECT_FALSE(live::PositionsChanged());
    EXPECT_FALSE(w->Label4[1]->isHidden());   // the network drawing showed the unit again
    EXPECT_FALSE(TaskGoesOn());
}

} // namespace
