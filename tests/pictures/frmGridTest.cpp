// The elevation grid viewer in a real main window (offscreen): filled and
// opened by the cursor read-out, stepping the cursor with the arrow keys and
// label clicks, its zoom box, its place on the screen and its close.
#include "pictures/PictureGeoRef.h"
#include "tests/terrain/TerrainFixture.h"

#include "coordinates/CoordinateState.h"
#include "mainwindow/frmMain.h"
#include "pictures/CursorReadout.h"
#include "pictures/frmGrid.h"
#include "pictures/frmPic.h"
#include "pictures/PictureState.h"
#include "pictures/PictureWindows.h"
#include "pictures/VirtualKeys.h"
#include "terrain/MapGeometry.h"
#include "terrain/MapState.h"
#include "terrain/RawCellReaders.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QMdiArea>
#include <QPushButton>
#include <QScreen>
#include <QTest>

#include <array>
#include <memory>
#include <string>

using namespace terrain;
using terraintest::TerrainTest;

namespace {

constexpr int kColumns = 20, kRows = 15;

class GridViewer : public TerrainTest {
protected:
    std::unique_ptr<frmMain> window;

    void SetUp() override {
        TerrainTest::SetUp();
        QApplication::setQuitOnLastWindowClosed(false);
        gridViewerState() = {};
        // A map whose cell (c, r) holds 100 c + r.
        makeGrid(kColumns, kRows, [](int c, int r) { return 100 * c + r; });
        MapHeader& h = state().mapHeader;
        h.lat = 45.5f;
        h.lon = 7.5f;
        h.size = 10;
        ComputeMapCorners(h);
        window = std::make_unique<frmMain>();
        window->show();
        QApplication::processEvents();
    }
    void TearDown() override {
        window.reset();
        QApplication::processEvents();
        TerrainTest::TearDown();
    }

    QAction* viewGrid() const { return window->menuItem(QStringLiteral("mnuViewGrid")); }
    // Position of grid point (c, r).
    static GeoPoint at(int c, int r) {
        const MapCorners& k = state().mapCorners;
        return {float(k.lon1 + (double(k.lon2) - k.lon1) * c / (kColumns - 1)),
                float(k.lat3 + (double(k.lat1) - k.lat3) * r / (kRows - 1))};
    }
    static void cursorTo(int c, int r) {
        const GeoPoint p = at(c, r);
        ShowCursorPosition(p.lon_deg, p.lat_deg);
    }
    static int cursorColumn() { return coordinateState().CursorGridX; }
    static int cursorRow() { return coordinateState().CursorGridY; }
    static frmGrid& viewer() { return *frmGrid::current(); }
    static QString cell(int k) { return viewer().Label1[std::size_t(k)]->text(); }
    static void key(int code) { QTest::keyClick(&viewer(), Qt::Key(code)); }
};

TEST_F(GridViewer, CursorReadOutOpensAndFillsIt) {
    ASSERT_TRUE(viewGrid()->isChecked());   // checked when the main window loads
    EXPECT_EQ(frmGrid::current(), nullptr);
    cursorTo(5, 7);
    ASSERT_NE(frmGrid::current(), nullptr);
    EXPECT_TRUE(viewer().isVisible());
    EXPECT_EQ(viewer().windowTitle(), QStringLiteral("Elevation grid (m)"));
    EXPECT_EQ(cell(12), QStringLiteral("507"));
    EXPECT_EQ(cell(0), QStringLiteral("309"));    // two west, two north
    EXPECT_EQ(cell(4), QStringLiteral("709"));
    EXPECT_EQ(cell(24), QStringLiteral("705"));   // two east, two south
    EXPECT_FALSE(viewer().Label2->text().isEmpty());
    EXPECT_EQ(viewer().Label1[12]->palette().color(QPalette::Window), QColor(Qt::white));
}

// Every cell's text fits in it, and the 25 cells are alike and stand in
// five aligned columns and rows.
void ExpectCellsAlignedAndWhole(const frmGrid& grid, const std::string& what) {
    const QRect first = grid.Label1[0]->geometry();
    for (int k = 0; k < 25; ++k) {
        const QLabel* label = grid.Label1[std::size_t(k)];
        const QRect r = label->geometry();
        EXPECT_EQ(r.size(), first.size()) << what << ", cell " << k;
        EXPECT_EQ(r.left(), first.left() + (k % 5) * (first.width() + 2)) << what << ", cell " << k;
        EXPECT_EQ(r.top(), first.top() + (k / 5) * (first.height() + 2)) << what << ", cell " << k;
        EXPECT_LE(label->fontMetrics().horizontalAdvance(label->text()), label->contentsRect().width())
            << what << ", cell " << k << " \"" << label->text().toStdString() << "\" is cut";
        EXPECT_TRUE(grid.Frame1->contentsRect().contains(r)) << what << ", cell " << k;
    }
}

// Cells without ground read "no data", as the cursor read-out says, never
// the 0 (or -32768) stored in them, which reads as sea level; ground at sea
// level still reads 0. The columns stay aligned with the wider word, also
// in a larger font.
TEST_F(GridViewer, CellsWithoutGroundReadNoDataNeverZero) {
    auto& raw = state().elevationGrid.raw(RawCellReaders::Key());
    raw(4, 8) = -32768;                // a void the map's source carried (cell 6)
    raw(5, 7) = -9999;                 // another, at the cursor (cell 12)
    raw(6, 6) = 0;                     // no source covered it: filled with 0 (cell 18)
    FilledCellGrid filled;
    ASSERT_TRUE(filled.reallocate(kColumns, kRows));
    filled(6, 6) = 1;
    state().filledCells = std::move(filled);
    raw(3, 5) = 0;                     // ground at sea level (cell 20)

    cursorTo(5, 7);
    ASSERT_NE(frmGrid::current(), nullptr);
    const QString noData = QStringLiteral("no data");
    const std::array<QString, 25> want = {
        "309", "409", "509", "609", "709",  //
        "308", noData, "508", "608", "708", //
        "307", "407", noData, "607", "707", //
        "306", "406", "506", noData, "706", //
        "0",   "405", "505", "605", "705"};
    for (int k = 0; k < 25; ++k) EXPECT_EQ(cell(k), want[std::size_t(k)]) << "cell " << k;
    ExpectCellsAlignedAndWhole(viewer(), "default font");

    // A map that holds no ground (the blank grid File > New networks
    // leaves): every cell on it has no data; off the grid stays "-".
    ASSERT_TRUE(MakeBlankMapGrids(kColumns, kRows));
    cursorTo(1, 7);
    for (int k = 0; k < 25; ++k)
        EXPECT_EQ(cell(k), k % 5 == 0 ? QStringLiteral("-") : noData) << "blank map, cell " << k;

    // In a larger font the cells widen alike.
    const QFont before = QApplication::font();
    QFont large = before;
    if (before.pointSizeF() > 0) large.setPointSizeF(before.pointSizeF() * 2);
    else large.setPixelSize(before.pixelSize() * 2);
    viewer().close();
    QApplication::processEvents();
    QApplication::setFont(large);
    cursorTo(1, 7);
    ASSERT_NE(frmGrid::current(), nullptr);
    EXPECT_EQ(cell(12), noData);
    ExpectCellsAlignedAndWhole(viewer(), "large font");
    viewer().close();
    QApplication::processEvents();
    QApplication::setFont(before);
}

TEST_F(GridViewer, ArrowKeysStepOneGridPointAndStopAtTheEdges) {
    cursorTo(0, 7);
    // On the west edge the two west columns lie off the grid.
    for (const int k : {0, 1, 5, 6, 10, 11, 15, 16, 20, 21}) EXPECT_EQ(cell(k), QStringLiteral("-")) << k;
    key(Qt::Key_Left);
    EXPECT_EQ(cursorColumn(), 0);
    key(Qt::Key_Right);
    EXPECT_EQ(cursorColumn(), 1);
    EXPECT_EQ(cursorRow(), 7);
    EXPECT_EQ(cell(12), QStringLiteral("107"));
    key(Qt::Key_Up);
    EXPECT_EQ(cursorRow(), 8);
    key(Qt::Key_Down);
    key(Qt::Key_Down);
    EXPECT_EQ(cursorRow(), 6);
    cursorTo(kColumns - 1, kRows - 1);
    key(Qt::Key_Up);
    key(Qt::Key_Right);
    EXPECT_EQ(cursorRow(), kRows - 1);
    EXPECT_EQ(cursorColumn(), kColumns - 1);
}

TEST_F(GridViewer, ClickingALabelMovesTheCursorThere) {
    cursorTo(5, 7);
    QTest::mouseClick(viewer().Label1[0], Qt::LeftButton);
    EXPECT_EQ(cursorColumn(), 3);   // two points west
    EXPECT_EQ(cursorRow(), 9);      // two points north
    QTest::mouseClick(viewer().Label1[12], Qt::LeftButton);
    EXPECT_EQ(cursorColumn(), 3);
    EXPECT_EQ(cursorRow(), 9);
    viewer().Label1_Click(24);
    EXPECT_EQ(cursorColumn(), 5);
    EXPECT_EQ(cursorRow(), 7);
    cursorTo(0, 0);
    viewer().Label1_Click(20);      // beyond the south-west corner: clamped
    EXPECT_EQ(cursorColumn(), 0);
    EXPECT_EQ(cursorRow(), 0);
}

TEST_F(GridViewer, FirstOpensAtTheLowerRightThenWhereItWasLeft) {
    cursorTo(5, 7);
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    const QRect first = viewer().frameGeometry();
    EXPECT_NEAR(first.left(), 0.97 * screen.width() - first.width(), 1);
    EXPECT_NEAR(first.top(), 0.95 * screen.height() - first.height(), 1);
    viewer().move(100, 120);
    viewer().close();                      // Escape or the program: the item stays checked
    QApplication::processEvents();
    EXPECT_EQ(frmGrid::current(), nullptr);
    EXPECT_TRUE(viewGrid()->isChecked());
    cursorTo(6, 7);                        // the next cursor move opens it again
    ASSERT_NE(frmGrid::current(), nullptr);
    EXPECT_EQ(viewer().frameGeometry().topLeft(), QPoint(100, 120));
}

TEST_F(GridViewer, EscapeClosesAndTheUsersCloseUnchecksTheMenuItem) {
    cursorTo(5, 7);
    key(Qt::Key_Escape);
    QApplication::processEvents();
    EXPECT_EQ(frmGrid::current(), nullptr);
    EXPECT_TRUE(viewGrid()->isChecked());
    cursorTo(5, 7);
    viewer().Form_Unload(true);            // the window's own close command
    EXPECT_FALSE(viewGrid()->isChecked());
}

// The menu that opens closes the viewer, as it closes the other tool windows.
TEST_F(GridViewer, OpeningAMenuClosesIt) {
    cursorTo(5, 7);
    window->CloseToolWindows();
    QApplication::processEvents();
    EXPECT_EQ(frmGrid::current(), nullptr);
}

TEST_F(GridViewer, ZoomBoxShowsThePictureAroundTheCursorThreeTimesLarger) {
    // A north-up picture of the map, every pixel coloured by its position.
    frmPic* picture = pictures::CreatePictureWindow();
    QImage image(400, 300, QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) image.setPixel(x, y, qRgb(x % 256, y % 256, (x / 256) * 100));
    picture->Picture1->setAutoSize(true);
    picture->Picture1->setPicture(image);
    const MapCorners& k = state().mapCorners;
    picture->Pictype = 1;
    picture->lon1 = picture->lon4 = k.lon1;
    picture->lon2 = picture->lon3 = k.lon2;
    picture->lat1 = picture->lat2 = k.lat1;
    picture->lat3 = picture->lat4 = k.lat3;
    picture->show();
    window->mdiArea()->setActiveSubWindow(picture);
    SetCursorClock([] {
        static double t = 0;
        return t += 1;   // every move is a new refresh time
    });

    cursorTo(10, 7);
    EXPECT_FALSE(viewer().Picture1->isVisible());
    EXPECT_EQ(viewer().Picture1->image().pixel(75, 75), qRgb(255, 255, 255));   // hidden: not redrawn
    const int narrow = viewer().width();
    viewer().Command1_Click();
    EXPECT_EQ(viewer().Command1->text(), QStringLiteral("<"));
    EXPECT_TRUE(viewer().Picture1->isVisible());
    EXPECT_GT(viewer().width(), narrow);
    EXPECT_EQ(viewer().width(), viewer().Picture1->geometry().right() + 1 + 2);

    // The cursor's picture pixel fills the three by three pixels at the
    // centre of the box.
    float x = 0, y = 0;
    const GeoPoint p = at(10, 7);
    ASSERT_TRUE(GeoToPicture(*picture, p.lon_deg, p.lat_deg, x, y));
    const QRgb want = image.pixel(int(x), int(y));
    for (int dy = 0; dy < 3; ++dy)
        for (int dx = 0; dx < 3; ++dx) EXPECT_EQ(viewer().Picture1->image().pixel(75 + dx, 75 + dy), want);
    EXPECT_EQ(viewer().Picture1->image().pixel(78, 75), image.pixel(int(x) + 1, int(y)));

    // Hidden again: the window narrows to the frame and keeps the choice.
    viewer().Command1_Click();
    EXPECT_EQ(viewer().Command1->text(), QStringLiteral(">"));
    EXPECT_EQ(viewer().width(), narrow);
    viewer().Command1_Click();
    viewer().close();
    QApplication::processEvents();
    cursorTo(10, 7);
    EXPECT_TRUE(gridViewerState().GridZoomShown);
    EXPECT_EQ(viewer().Command1->text(), QStringLiteral("<"));
    SetCursorClock({});
    delete picture;
}

// The picture-window hot keys work from the viewer.
TEST_F(GridViewer, PictureHotKeysSelectPictureWindows) {
    frmPic* first = pictures::CreatePictureWindow();
    frmPic* second = pictures::CreatePictureWindow();
    first->show();
    second->show();
    pictures::state().LastPicturePosition = 0;
    cursorTo(5, 7);
    QMdiArea* area = window->mdiArea();
    QTest::keyClick(&viewer(), Qt::Key_1, Qt::ControlModifier);
    EXPECT_EQ(area->activeSubWindow(), first);
    QTest::keyClick(&viewer(), Qt::Key_PageDown);                        // the next one
    EXPECT_EQ(area->activeSubWindow(), second);
    QTest::keyClick(&viewer(), Qt::Key_PageDown);                        // no third: nothing
    EXPECT_EQ(area->activeSubWindow(), second);
    QTest::keyClick(&viewer(), Qt::Key_Minus, Qt::ControlModifier);      // the previous one
    EXPECT_EQ(area->activeSubWindow(), first);
    QTest::keyClick(&viewer(), Qt::Key_9, Qt::ControlModifier);          // no ninth window: nothing
    EXPECT_EQ(area->activeSubWindow(), first);
    EXPECT_EQ(cursorColumn(), 5);                                          // not taken as a cursor step
    delete first;
    delete second;
}

} // namespace
