/*
 * Checks what the pointer position turns into: the readout text, the stored cursor state, the grid
 * viewer's cells and the cross on each picture. Most tests call ShowCursorPosition with a
 * longitude and latitude, then read the last signal caught by a spy or the values left in the
 * shared coordinate state. The base fixture installs a small map whose elevations encode their own
 * column and row, so a wrong cell is visible in the number. A derived fixture adds real picture
 * windows on top of it. Map, field choice and hooks are global state, so they have to be set
 * before the call they should affect.
 */
#include "pictures/CursorReadout.h"
#include "core/CommandsWait.h"
#include "core/TaskControlForTests.h"

#include "coordinates/CoordinateText.h"
#include "coordinates/GridSystems.h"
#include "coordinates/UtmMgrs.h"
#include "tests/coordinates/CoordinateTestSupport.h"

#include "mainwindow/frmMain.h"
#include "pictures/frmPic.h"
#include "pictures/PictureState.h"
#include "terrain/ElevationReaderCache.h"
#include "terrain/MapGridLookup.h"
#include "terrain/MapState.h"
#include "tests/support/TestSupport.h"
#include "terrain/RawCellReaders.h"

#include <QMdiArea>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <memory>

#include <vector>

namespace {

// Built from the code point, so the expected texts do not depend on the source file's encoding.
const QString deg = QString(QChar(0x00B0));

// The current map: 21 x 11 posts over 6..7 E, 46..46.5 N (0.05 degree
// apart), elevation 100 * row + column, land-cover class column % 3; class
// names "class N"; an SRTM tile N46E006 of 1234 m everywhere in layer 4.
class CursorReadout : public CoordinateTest {
protected:
    // With both edges included, 21 posts over one degree and 11 over half a degree each give a
    // spacing of 0.05 degree.
    static constexpr int kColumns = 21, kRows = 11;
    QSignalSpy* spy = nullptr;
    QTemporaryDir tiles;

    void SetUp() override {
        CoordinateTest::SetUp();
        // The corners are given as west, north, east, south, and row 0 lies on the south edge.
        // Column 2 in row 2 therefore holds 202.
        installMap(6.0f, 46.5f, 7.0f, 46.0f, kColumns, kRows, [](int c, int r) { return std::int16_t(100 * r + c); });
        terrain::MapState& map = terrain::state();
        ASSERT_TRUE(map.landCoverGrid.reallocate(kColumns, kRows));
        for (int r = 0; r < kRows; ++r)
            for (int c = 0; c < kColumns; ++c) map.landCoverGrid(c, r) = std::uint8_t(c % 3);
        map.UseLandCover = true;
        // Direct elevations start switched off; a test turns them on when it wants the tile to
        // answer.
        map.SRTMuse = 0;
        writeFlatSrtmTile(tiles.filePath(QStringLiteral("N46E006.hgt")), 1234);
        // Source index 4 is the only one switched on, and its directory is set to the temporary
        // one just below.
        map.elevationSources.DATASOURCE = {0, 0, 0, 0, 1};
        map.elevationSources.DRV[4] = tiles.path();
        DataFileReaders& files = dataFileReaders();
        files.LandCoverClassName = [](std::int16_t cls) { return QStringLiteral("class %1").arg(cls); };
        // Class 7 cannot come from the grid, which holds 0 to 2, so the text tells which source
        // answered.
        files.GetLandCover = [](float, float) { return std::uint8_t(7); };
        // Created last, so it starts empty and its count covers just the test's own calls.
        spy = new QSignalSpy(&CursorNotifier::instance(), &CursorNotifier::readoutChanged);
    }
    void TearDown() override {
        delete spy;
        // The readers may still hold the tile open. They are closed here because the temporary
        // directory is deleted with the fixture, after this method, and Windows does not delete
        // open files.
        for (int s = 0; s < terrain::kReaderSlotCount; ++s)
            terrain::CloseElevationReaderFile(terrain::ReaderSlot(s));
        CoordinateTest::TearDown();
    }
    // A 3-arc-second tile (1201 x 1201 big-endian posts) of one elevation.
    static void writeFlatSrtmTile(const QString& path, std::int16_t elevation_m) {
        constexpr int kPosts = 1201;
        // Two bytes for each post, 2,884,802 in all.
        QByteArray bytes(2 * kPosts * kPosts, '\0');
        for (int i = 0; i < kPosts * kPosts; ++i) {
            // High byte first: 1234 is 04D2 in hexadecimal, stored as 04 and then D2.
            bytes[2 * i] = char((elevation_m >> 8) & 0xFF);
            bytes[2 * i + 1] = char(elevation_m & 0xFF);
        }
        testsupport::WriteFile(path, bytes);
    }
    // Gives an empty string when no signal has come as well as when the text itself is empty; use
    // the spy's count where the difference matters.
    QString lastText() const { return spy->isEmpty() ? QString() : spy->last().at(0).toString(); }
};

TEST_F(CursorReadout, DefaultFieldsOnTheMap) {
    ShowCursorPosition(6.1f, 46.1f);
    ASSERT_EQ(spy->count(), 1);
    // 6.1 E is column 2, 46.1 N row 2 (0 on the south edge).
    EXPECT_EQ(lastText(), QStringLiteral("46") + deg + QStringLiteral("06'00\"N  006") + deg +
                              QStringLiteral("06'00\"E   x=2 y=2 Map= 202m class 2"));
    const CoordinateState& st = coordinateState();
    EXPECT_EQ(st.CursorGridX, 2);
    EXPECT_EQ(st.CursorGridY, 2);
    // Column 2 and row 2 give 100 * 2 + 2 = 202, and the land-cover class is 2 % 3 = 2.
    EXPECT_EQ(st.CursorElevation, 202.0f);
    EXPECT_EQ(st.CursorLon, 6.1f);
    EXPECT_EQ(st.CursorLat, 46.1f);
    // The second and third signal arguments are latitude and longitude with one decimal. A
    // positive value has a leading blank where a negative one has its minus sign.
    EXPECT_EQ(spy->last().at(1).toString(), QStringLiteral(" 46.1"));
    EXPECT_EQ(spy->last().at(2).toString(), QStringLiteral(" 6.1"));
}

// A map that holds no ground (the blank grid of File > New networks, which
// keeps the old corners) and a void cell show no elevation, never 0 m.
TEST_F(CursorReadout, NoGroundReadsNoDataNeverZero) {
    // The part of the text shared by all checks here; what follows "Map=" is what changes.
    const QString place = QStringLiteral("46") + deg + QStringLiteral("06'00\"N  006") + deg +
                          QStringLiteral("06'00\"E   x=2 y=2 Map= ");
    terrain::MapState& map = terrain::state();
    map.elevationGrid.raw(terrain::RawCellReaders::Key())(2, 2) = -32768;   // a void of the map's source
    ShowCursorPosition(6.1f, 46.1f);
    EXPECT_EQ(lastText(), place + QStringLiteral("no data class 2"));
    // Putting the height back shows that the missing value came from this one post and was not
    // remembered.
    map.elevationGrid.raw(terrain::RawCellReaders::Key())(2, 2) = 202;
    ShowCursorPosition(6.1f, 46.1f);
    EXPECT_EQ(lastText(), place + QStringLiteral("202m class 2"));

    ASSERT_TRUE(terrain::MakeBlankMapGrids(kColumns, kRows));
    // The land-cover grid is rebuilt with the map's shape, so the class still reads while the
    // elevation does not. Filling row 2 is enough for a cursor on that row.
    ASSERT_TRUE(map.landCoverGrid.reallocate(kColumns, kRows));
    for (int c = 0; c < kColumns; ++c) map.landCoverGrid(c, 2) = std::uint8_t(c % 3);
    ShowCursorPosition(6.1f, 46.1f);
    EXPECT_EQ(lastText(), place + QStringLiteral("no data class 2"));
    EXPECT_FALSE(GroundElevationAt(6.1f, 46.1f).has_value());
}

TEST_F(CursorReadout, NothingChangesWhileATaskRuns) {
    ShowCursorPosition(6.1f, 46.1f);
    SetTaskCodeForTests(1);
    // Both a new position and the centring flag are passed, and neither the signal count nor the
    // stored position may move.
    ShowCursorPosition(6.5f, 46.3f, 1);
    EXPECT_EQ(spy->count(), 1);
    EXPECT_EQ(coordinateState().CursorLon, 6.1f);
    EXPECT_EQ(coordinateState().CursorGridX, 2);
}

// A flight plays (here paused) in its own window, which is no task: the
// map under the pointer still reads out.
TEST_F(CursorReadout, FollowsThePointerWhileAFlightPlays) {
    ShowCursorPosition(6.1f, 46.1f);
    {
        // The inner block ends this object's life before the checks. The second position is the
        // one ignored in the test above, but here it must be taken.
        const FlightPlaybackHoldsTaskCode playing;
        PauseFlight();
        ShowCursorPosition(6.5f, 46.3f, 1);
        StopFlight();
    }
    EXPECT_EQ(spy->count(), 2);
    EXPECT_EQ(coordinateState().CursorLon, 6.5f);
}

TEST_F(CursorReadout, OffTheMapWithDirectElevation) {
    coordinateState().CursLabel = CursorField::LatLon | CursorField::Elevation;
    // 46.6 N is beyond the map's edge at 46.5 but inside the tile, which covers 46 to 47 N. The
    // same point therefore serves with direct elevations off and on.
    ShowCursorPosition(6.5f, 46.6f);
    const QString position = QStringLiteral("46") + deg + QStringLiteral("36'00\"N  006") + deg + QStringLiteral("30'00\"E  ");
    EXPECT_EQ(lastText(), position + QStringLiteral("<Out of map bounds>"));
    EXPECT_EQ(spy->last().at(1).toString(), QStringLiteral(" 46.6"));

    terrain::state().SRTMuse = 1;   // the tile north of the map answers
    ShowCursorPosition(6.5f, 46.6f);
    EXPECT_EQ(lastText(), position + QStringLiteral("<Out of map bounds> Direct=1234.00m SRTM"));
    ShowCursorPosition(6.1f, 46.1f);   // on the map both show
    EXPECT_TRUE(lastText().endsWith(QStringLiteral(" Map= 202m Direct=1234.00m SRTM"))) << lastText().toStdString();
    ShowCursorPosition(5.0f, -10.5f);   // no tile there: nothing direct
    EXPECT_TRUE(lastText().endsWith(QStringLiteral("<Out of map bounds>"))) << lastText().toStdString();
    EXPECT_EQ(spy->last().at(1).toString(), QStringLiteral("-10.5"));
}

TEST_F(CursorReadout, GridCellsKeepTheirValuesOffTheMap) {
    // The first call fills the cell values that the second, off the map, must leave alone.
    // Longitude and latitude do move on, so the stored elevation belongs to the last point on the
    // map and not necessarily to the current position.
    ShowCursorPosition(6.1f, 46.1f);
    ShowCursorPosition(8.0f, 46.1f);
    EXPECT_EQ(coordinateState().CursorGridX, 2);
    EXPECT_EQ(coordinateState().CursorElevation, 202.0f);
    EXPECT_EQ(coordinateState().CursorLon, 8.0f);
}

TEST_F(CursorReadout, LandCoverFollowsItsSwitches) {
    coordinateState().CursLabel = CursorField::LandCover;
    terrain::state().UseLandCover = false;
    ShowCursorPosition(6.1f, 46.1f);
    EXPECT_EQ(lastText(), QString());   // not even the blank
    terrain::state().UseLandCover = true;
    ShowCursorPosition(6.1f, 46.1f);
    EXPECT_EQ(lastText(), QStringLiteral(" class 2"));
    ShowCursorPosition(8.0f, 46.1f);   // off the map: only the blank
    EXPECT_EQ(lastText(), QStringLiteral("<Out of map bounds> "));
    // With direct reading on, a point outside the map gets its class from the reader function,
    // hence 7.
    terrain::state().SRTMuse = 1;   // from the land-cover files
    ShowCursorPosition(8.0f, 46.1f);
    EXPECT_EQ(lastText(), QStringLiteral("<Out of map bounds> class 7"));
}

TEST_F(CursorReadout, FieldsReadLatitudeLongitudeGridReferenceXYElevation) {
    // 63 is 1 + 2 + 4 + 8 + 16 + 32, so the six lowest field bits are all set. The grid reference
    // then appears between the position and the cell.
    coordinateState().CursLabel = 63;
    ShowCursorPosition(6.1f, 46.1f);
    EXPECT_EQ(lastText(), QStringLiteral("46") + deg + QStringLiteral("06'00\"N  006") + deg +
                              QStringLiteral("06'00\"E  ") + FormatLocator(6.1f, 46.1f) +
                              QStringLiteral("   x=2 y=2 Map= 202m class 2"));
    coordinateState().CursLabel = CursorField::GridReference | CursorField::GridXY;
    // The same field now prints UTM instead of the locator. The expected text comes from the
    // formatter itself, so this checks the choice and the placing, not the digits.
    SetGridSystem(QStringLiteral("UTM"));
    ShowCursorPosition(6.1f, 46.1f);
    EXPECT_EQ(lastText(), FormatUtmMgrs(6.1f, 46.1f) + QStringLiteral("   x=2 y=2"));
}

TEST_F(CursorReadout, LongitudesBeyondTheDateLineAreBroughtBack) {
    coordinateState().CursLabel = CursorField::LatLon;
    ShowCursorPosition(200.0f, 10.0f);
    EXPECT_EQ(coordinateState().CursorLon, -160.0f);
    EXPECT_TRUE(lastText().contains(QStringLiteral("160") + deg + QStringLiteral("00'00\"W")));
    ShowCursorPosition(180.0f, 10.0f);
    EXPECT_EQ(coordinateState().CursorLon, 180.0f);   // 180 itself stays
    // -900 needs two full turns, since -900 + 720 = -180, so a single correction would not do.
    // Both -180 and 180 are allowed results.
    ShowCursorPosition(-900.0f, 10.0f);
    EXPECT_EQ(coordinateState().CursorLon, -180.0f);
}

TEST_F(CursorReadout, GridViewerShowsTheFiveByFivePosts) {
    std::vector<GridViewerContents> shown;
    bool wanted = false;
    // Both hooks refer to local variables of this test, so they must not be called once it has
    // returned.
    cursorReadoutHooks().gridViewerWanted = [&] { return wanted; };
    cursorReadoutHooks().showGridViewer = [&](const GridViewerContents& c) { shown.push_back(c); };
    ShowCursorPosition(6.1f, 46.1f);
    EXPECT_TRUE(shown.empty());   // the View item is not checked

    wanted = true;
    ShowCursorPosition(6.05f, 46.1f);   // column 1: the two west columns of posts are off the grid
    ASSERT_EQ(shown.size(), 1u);
    // The cells run row by row from the north-west, index 5 * row + column, with the cursor in the
    // middle at 12. For column 1 and row 2 they cover columns -1 to 3 and rows 4 down to 0. Column
    // -1 lies outside the grid and shows a dash.
    const auto& cells = shown[0].cells;
    EXPECT_EQ(cells[12], QStringLiteral("201"));   // the cursor's post
    EXPECT_EQ(cells[0], QStringLiteral("-"));      // north-west: column -1
    EXPECT_EQ(cells[1], QStringLiteral("400"));    // column 0, row 4
    EXPECT_EQ(cells[24], QStringLiteral("3"));     // south-east: column 3, row 0
    for (int j = 0; j < 5; ++j) EXPECT_EQ(cells[std::size_t(5 * j)], QStringLiteral("-"));
    EXPECT_EQ(shown[0].position, FormatLatDms(46.1f) + QStringLiteral("  ") + FormatLonDms(6.05f));
    EXPECT_EQ(shown[0].gridReference, FormatGridRef(6.05f, 46.1f));
    EXPECT_FALSE(shown[0].refreshZoom);   // zoom box off
}

TEST_F(CursorReadout, ZoomBoxRefreshesAtMostEveryQuarterSecond) {
    // A clock held by the test, in seconds, makes the timing exact without waiting.
    double now = 1000.0;
    SetCursorClock([&] { return now; });
    std::vector<bool> refreshes;
    cursorReadoutHooks().gridViewerWanted = [] { return true; };
    cursorReadoutHooks().gridZoomOn = [] { return true; };
    cursorReadoutHooks().showGridViewer = [&](const GridViewerContents& c) { refreshes.push_back(c.refreshZoom); };
    ShowCursorPosition(6.1f, 46.1f);
    now += 0.1;
    ShowCursorPosition(6.1f, 46.1f);
    now += 0.2;
    ShowCursorPosition(6.1f, 46.1f);
    now = 0.05;   // past midnight
    ShowCursorPosition(6.1f, 46.1f);
    // The viewer is called all four times and only the zoom flag varies. The second call comes 0.1
    // s after the refresh and is too early. The third comes 0.3 s after that refresh, though just
    // 0.2 s after the last call, so time counts from the last refresh. A clock that has gone back
    // refreshes at once.
    EXPECT_EQ(refreshes, (std::vector<bool>{true, false, true, true}));
}

TEST_F(CursorReadout, CentreFlagScrollsThePictures) {
    int centred = 0;
    cursorReadoutHooks().centreAllPictures = [&] { ++centred; };
    ShowCursorPosition(6.1f, 46.1f);
    EXPECT_EQ(centred, 0);
    // The third argument asks for centring; the call above leaves it out and must not scroll
    // anything.
    ShowCursorPosition(6.1f, 46.1f, 1);
    EXPECT_EQ(centred, 1);
}

TEST_F(CursorReadout, LandCoverGridOfAnotherShapeGivesNoClass) {
    coordinateState().CursLabel = CursorField::LandCover;
    ASSERT_TRUE(terrain::state().landCoverGrid.reallocate(1, 1));
    // The position is column 0, row 0, which even a 1 x 1 grid contains. The class is left out
    // because the shapes differ, not because the index is out of range.
    ShowCursorPosition(6.0f, 46.0f);
    EXPECT_EQ(lastText(), QStringLiteral(" "));
}

// Corners run clockwise from the north-west. At 101 x 51 pixels one pixel step is 0.01 degree, so
// 6.5 E, 46.25 N falls exactly on pixel (50, 25).
PictureGeoRef mapPicture() {
    PictureGeoRef p;
    p.Pictype = 1;
    p.lon1 = 6, p.lat1 = 46.5f, p.lon2 = 7, p.lat2 = 46.5f;
    p.lon3 = 7, p.lat3 = 46, p.lon4 = 6, p.lat4 = 46;
    p.ScaleWidth = 101;
    p.ScaleHeight = 51;
    return p;
}

TEST_F(CursorReadout, CrossOnEachKindOfPicture) {
    const PictureGeoRef map = mapPicture();
    // The third argument tells whether the picture is the active one, and the signal is wanted
    // only then.
    CursorCross c = PlaceCursorCross(map, QStringLiteral("Map"), true, 6.5f, 46.25f, {});
    EXPECT_EQ(c.shape, CrossShape::Full);
    EXPECT_EQ(c.x, 50);
    EXPECT_EQ(c.y, 25);
    EXPECT_TRUE(c.wantsSignal);
    EXPECT_FALSE(PlaceCursorCross(map, QString(), false, 6.5f, 46.25f, {}).wantsSignal);

    // A stereo picture has the same corners as the map, so its source text alone decides that the
    // lines are hidden.
    c = PlaceCursorCross(map, QStringLiteral("Stereo view"), true, 6.5f, 46.25f, {});
    EXPECT_EQ(c.shape, CrossShape::LinesHidden);
    EXPECT_FALSE(c.wantsSignal);

    EXPECT_EQ(PlaceCursorCross(map, QString(), true, 8.0f, 46.25f, {}).shape, CrossShape::AllHidden);

    PictureGeoRef view = map;
    view.Pictype = 3;
    // Stands in for the 3D projection: it overwrites both values with a pixel position and returns
    // true for success. When no projection is given, as in the last check, the whole cross is
    // hidden.
    const auto project = [](float& x, float& y) {
        x = 10;
        y = 20;
        return true;
    };
    c = PlaceCursorCross(view, QString(), true, 6.5f, 46.25f, project);
    EXPECT_EQ(c.shape, CrossShape::VerticalOnly);
    EXPECT_EQ(c.y, 20);
    EXPECT_EQ(PlaceCursorCross(view, QString(), true, 6.5f, 46.25f, {}).shape, CrossShape::AllHidden);
}

// Real picture windows in a real main window: a map picture with a signal
// layer (active), a stereo picture and a 3D view.
class CursorOnPictures : public CursorReadout {
protected:
    // Owns the main window and, through its sub-windows, the three pictures; the plain pointers
    // below do not own anything.
    std::unique_ptr<frmMain> main;
    frmPic* mapWindow = nullptr;
    frmPic* stereoWindow = nullptr;
    frmPic* viewWindow = nullptr;

    // Copies the corners into a new window and gives it to the main window's area, which deletes
    // it later. Callers must not delete the returned pointer.
    frmPic* addPicture(const PictureGeoRef& ref, const QString& source) {
        auto* w = new frmPic();
        w->Pictype = ref.Pictype;
        w->lon1 = ref.lon1, w->lat1 = ref.lat1, w->lon2 = ref.lon2, w->lat2 = ref.lat2;
        w->lon3 = ref.lon3, w->lat3 = ref.lat3, w->lon4 = ref.lon4, w->lat4 = ref.lat4;
        w->Source = source;
        w->Picture1->setPictureSize(int(ref.ScaleWidth), int(ref.ScaleHeight));
        main->mdiArea()->addSubWindow(w);
        w->show();
        return w;
    }
    void SetUp() override {
        CursorReadout::SetUp();
        main = std::make_unique<frmMain>();
        main->show();
        stereoWindow = addPicture(mapPicture(), QStringLiteral("STEREO left"));
        PictureGeoRef view = mapPicture();
        view.Pictype = 3;
        viewWindow = addPicture(view, QStringLiteral("3D view"));
        mapWindow = addPicture(mapPicture(), QStringLiteral("Map"));
        // A signal layer of 10-pixel cells: cell (5, 2) holds code 100.
        pictures::state().PendingSignalHeader.unit = pictures::SignalUnit::dBm;
        // Together with the code 100 in the grid, these values must give the -97.0 dBm expected
        // below, which is 10 above the threshold of -107.
        pictures::state().PendingSignalHeader.refLevel = 20;
        pictures::state().PendingSignalHeader.threshold = -107;
        pictures::state().PendingSignalHeader.pix = 10;
        pictures::SignalGrid grid;
        grid.redim(10, 5);
        // With 10-pixel cells, pixel (50, 25) falls in column 5 and row 2.
        grid.at(5, 2) = 100;
        mapWindow->CopySig(grid);
        // Activation is set explicitly and then checked, since the signal is read from the active
        // picture and the tests would otherwise fail for a misleading reason.
        main->mdiArea()->setActiveSubWindow(mapWindow);
        ASSERT_EQ(main->mdiArea()->activeSubWindow(), mapWindow);
    }
    void TearDown() override {
        // The windows go first, while the map and the shared state they may use are still in
        // place.
        main.reset();
        CursorReadout::TearDown();
    }
};

TEST_F(CursorOnPictures, CrossOnEveryPictureAndTheActivePicturesSignal) {
    coordinateState().CursLabel = CursorField::GridXY;
    float projectedElevation = 0;
    // Must be called for the 3D view and no other picture. It also keeps the elevation it was
    // given for a later check.
    cursorReadoutHooks().projectTo3D = [&](const frmPic& view, float, float, float elev, float& x, float& y) {
        EXPECT_EQ(&view, viewWindow);
        projectedElevation = elev;
        x = 30;
        y = 40;
        return true;
    };
    ShowCursorPosition(6.5f, 46.25f);   // pixel (50, 25)
    // Only the cell field is chosen, yet the signal still follows it in the text.
    EXPECT_EQ(lastText(), QStringLiteral(" x=10 y=5 S=-97.0dBm"));

    EXPECT_TRUE(mapWindow->Line1.Visible());
    EXPECT_TRUE(mapWindow->Line2.Visible());
    EXPECT_EQ(mapWindow->Line1.X1(), 50);
    EXPECT_EQ(mapWindow->Line1.Y1(), 0);
    // The vertical line runs over the full height of 51 at x = 50, and the horizontal one over the
    // full width of 101 at y = 25.
    EXPECT_EQ(mapWindow->Line1.Y2(), 51);
    EXPECT_EQ(mapWindow->Line2.Y1(), 25);
    EXPECT_EQ(mapWindow->Line2.X2(), 101);

    EXPECT_FALSE(stereoWindow->Line1.Visible());
    EXPECT_FALSE(stereoWindow->Line2.Visible());

    EXPECT_TRUE(viewWindow->Line1.Visible());
    EXPECT_FALSE(viewWindow->Line2.Visible());
    EXPECT_EQ(viewWindow->Line1.X1(), 30);
    // In the 3D view the vertical line ends at the projected point, y = 40, and there is no
    // horizontal one.
    EXPECT_EQ(viewWindow->Line1.Y2(), 40);
    // 6.5 E is column 10 and 46.25 N row 5, so the map gives 100 * 5 + 10 = 510.
    EXPECT_EQ(projectedElevation, 510.0f);   // the map elevation under the cursor

    // Off the pictures: every mark goes.
    mapWindow->Line3.setVisible(true);
    // Both marks are shown by hand, otherwise finding them hidden would prove nothing.
    mapWindow->Shape2.setVisible(true);
    ShowCursorPosition(8.0f, 46.25f);
    EXPECT_FALSE(mapWindow->Line1.Visible());
    EXPECT_FALSE(mapWindow->Line3.Visible());
    EXPECT_FALSE(mapWindow->Shape2.Visible());
    EXPECT_EQ(lastText(), QStringLiteral("<Out of map bounds>"));
}

TEST_F(CursorOnPictures, OnlyTheActivePictureIsAskedForItsSignal) {
    // No field is chosen, so any text could only be a signal. The map picture has one but is not
    // active; its cross is drawn all the same.
    coordinateState().CursLabel = 0;
    main->mdiArea()->setActiveSubWindow(stereoWindow);
    ShowCursorPosition(6.5f, 46.25f);
    EXPECT_EQ(lastText(), QString());
    EXPECT_TRUE(mapWindow->Line1.Visible());
}

TEST_F(CursorReadout, WithoutAnyMapOrHookTheReadoutStillWorks) {
    // An empty elevation grid and reader functions that are not set: the position must still be
    // formatted and stored, with no cell, elevation or class.
    terrain::state().elevationGrid.raw(terrain::RawCellReaders::Key()) = terrain::ElevationGrid{};
    dataFileReaders() = DataFileReaders{};
    coordinateState().CursLabel = kCursLabelDefault;
    ShowCursorPosition(-73.5f, 45.5f);
    EXPECT_EQ(lastText(), QStringLiteral("45") + deg + QStringLiteral("30'00\"N  073") + deg +
                              QStringLiteral("30'00\"W  <Out of map bounds> "));   // land cover: the blank alone
    EXPECT_EQ(coordinateState().CursorLon, -73.5f);
}

} // namespace
