// The pointer and keys of a picture window, driven with real mouse events on
// a calibrated map picture in a main window (offscreen).
#include "pictures/PictureMouse.h"

#include "coordinates/CoordinateState.h"
#include "core/TaskControl.h"
#include "core/TaskControlForTests.h"
#include "mainwindow/frmMain.h"
#include "network/NetworkModel.h"
#include "network/UnitQueries.h"
#include "core/ProgramSettings.h"
#include "overlays/OverlayConnections.h"
#include "overlays/UnitMarkers.h"
#include "pictures/UnitOverlayHooks.h"
#include "pictures/frmPic.h"
#include "pictures/PictureGeoRef.h"
#include "pictures/PictureSelection.h"
#include "pictures/PictureState.h"
#include "pictures/PictureWindows.h"
#include "pictures/VirtualKeys.h"
#include "tests/support/TestSupport.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QLocale>
#include <QMdiArea>
#include <QMouseEvent>
#include <QTest>
#include <gtest/gtest.h>

using namespace pictures;
using namespace overlays;

namespace {

// Adjacent entries differ, and blockColour moves one entry per block across and three per block
// down, modulo 8, so neighbouring blocks never share a colour. Pixel (120, 60) lies in column 2,
// row 1, which gives entry 2 + 3 = 5, magenta. Any change of the list or the factor 3 must keep
// neighbours distinct, or the probe pixels of the zoom test would no longer notice a shift by one
// block.
const QRgb kBlockColours[] = {qRgb(255, 0, 0), qRgb(0, 255, 0), qRgb(0, 0, 255), qRgb(255, 255, 0),
                              qRgb(0, 255, 255), qRgb(255, 0, 255), qRgb(255, 255, 255), qRgb(0, 0, 0)};
// Blocks of 50 x 50 pixels, each of one colour.
QRgb blockColour(int x, int y) { return kBlockColours[(x / 50 + 3 * (y / 50)) % 8]; }
QImage blocks(int width, int height) {
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) image.setPixel(x, y, blockColour(x, y));
    return image;
}

// Fixture for the pointer tests: one main window per test, picture windows made on demand, and
// helpers that send synthetic mouse events straight to the picture control. The state it drives is
// largely global, so SetUp puts it back to a known start before each test.
class PictureMouseTest : public ::testing::Test {
protected:
    // The main window comes first because the picture windows are its children. The hooks, marker
    // state and network tables are global and outlive a test, so they are emptied here. Some tests
    // install lambdas that capture their own local variables by reference, and such a lambda must
    // not still be connected when the next test presses a button.
    void SetUp() override {
        main = new frmMain();
        main->resize(1000, 800);
        main->show();
        QApplication::setActiveWindow(main);
        SetTaskCodeForTests(0);
        pictureMouseHooks() = {};
        unitMarkerState() = {};
        network::state() = network::NetworkState{};
        network::ReDimNetwork(1, 8, 1);
        unitOverlayHooks().unitLabelCtrlClick = nullptr;
    }
    void TearDown() override {
        SetTaskCodeForTests(0);
        delete main;
        QApplication::processEvents();
    }
    // A north-up map of 400 x 200 pixels from 10 E 46 N to 11 E 45 N.
    frmPic* mapPicture(std::int16_t pictype = 1) {
        // Corners are numbered clockwise from the top left: 1 and 2 share the northern latitude, 3
        // and 4 the southern one, 1 and 4 the western longitude. AutoSize is on only while the
        // image is set, so the control takes the size of the image and then keeps it. The window
        // is laid out after its final resize, because pixel positions used by the tests depend on
        // that layout. Passing pictype 0 keeps the corner values but makes the picture count as
        // uncalibrated.
        frmPic* w = CreatePictureWindow();
        w->Picture1->setAutoSize(true);
        w->Picture1->setPicture(blocks(400, 200));
        w->Picture1->setAutoSize(false);
        w->Pictype = pictype;
        w->lon1 = w->lon4 = 10;
        w->lon2 = w->lon3 = 11;
        w->lat1 = w->lat2 = 46;
        w->lat3 = w->lat4 = 45;
        w->filename = QStringLiteral("/tmp/map1.bmp");
        w->show();
        w->resize(500, 300);
        ArrangePictureForm(w);
        QApplication::processEvents();
        return w;
    }
    // The event goes directly to Picture1 and is handled before this returns, so a test can check
    // the result on the next line. As in Qt's own events, buttons holds the state after the event:
    // a press includes its button, a release no longer does, and a move names no button of its
    // own.
    static void send(frmPic* w, QEvent::Type type, QPointF at, Qt::MouseButton button, Qt::MouseButtons buttons,
                     Qt::KeyboardModifiers mods = Qt::NoModifier) {
        QMouseEvent event(type, at, w->Picture1->mapToGlobal(at), button, buttons, mods);
        QApplication::sendEvent(w->Picture1, &event);
    }
    // There is a single move, straight to the end point, and the release follows at the same
    // place. What a test sees after this call is therefore the state that survives the release,
    // not the one during the drag.
    static void drag(frmPic* w, QPoint from, QPoint to, Qt::KeyboardModifiers mods = Qt::NoModifier) {
        send(w, QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton, mods);
        send(w, QEvent::MouseMove, to, Qt::NoButton, Qt::LeftButton, mods);
        send(w, QEvent::MouseButtonRelease, to, Qt::LeftButton, Qt::NoButton, mods);
    }
    // With VLT_SCREENSHOT_DIR set, a grab of the main window goes there.
    void screenshot(const QString& name) {
        // Without the variable nothing is written, so ordinary runs leave no files behind. Pending
        // events are processed before the grab so that the image shows the finished drawing.
        const QString folder = qEnvironmentVariable("VLT_SCREENSHOT_DIR");
        if (folder.isEmpty()) return;
        QDir().mkpath(folder);
        QApplication::processEvents();
        main->grab().save(QDir(folder).filePath(name + QStringLiteral(".png")));
    }
    frmMain* main = nullptr;
};

// An offset of the drag's end from its start, and whether the rubber band must be visible
// afterwards.
struct ThresholdCase {
    int dx, dy;
    bool shown;
};

// The two limits work separately and on absolute distances: (3, 5) stays below both, (4, 0)
// reaches the one across and (0, 6) the one down. All cases run in one window with shown and
// hidden ones mixed, so a hidden case after a shown one also proves that the new press removed the
// earlier band.
TEST_F(PictureMouseTest, TheRubberBandShowsFromFourAcrossOrSixDown) {
    frmPic* w = mapPicture();
    for (const ThresholdCase c : {ThresholdCase{3, 5, false}, ThresholdCase{4, 0, true}, ThresholdCase{0, 6, true},
                                  ThresholdCase{-3, -5, false}, ThresholdCase{-4, 0, true}}) {
        drag(w, QPoint(100, 100), QPoint(100 + c.dx, 100 + c.dy));
        EXPECT_EQ(w->Shape2.Visible(), c.shown) << c.dx << "," << c.dy;
        EXPECT_EQ(w->Line3.Visible(), c.shown);
        EXPECT_EQ(w->selectionText.isEmpty(), !c.shown);
    }
}

// The rectangle is normalised while the line keeps its direction. From (150, 120) to (100, 60) the
// rectangle starts at the smaller coordinates, 100 and 60, and measures 50 x 60, but Line3 still
// begins at the anchor x 150 and ends at the moving y 60.
TEST_F(PictureMouseTest, AnUpLeftDragPutsTheRectangleAtTheMovingCorner) {
    frmPic* w = mapPicture();
    drag(w, QPoint(150, 120), QPoint(100, 60));
    ASSERT_TRUE(w->Shape2.Visible());
    EXPECT_EQ(w->Shape2.Left(), 100);
    EXPECT_EQ(w->Shape2.Top(), 60);
    EXPECT_EQ(w->Shape2.Width(), 50);
    EXPECT_EQ(w->Shape2.Height(), 60);
    EXPECT_EQ(w->Line3.X1(), 150);
    EXPECT_EQ(w->Line3.Y2(), 60);
    EXPECT_TRUE(w->selectionText.startsWith(" Selection W=50 H=60 D="));
    screenshot(QStringLiteral("selection"));
}

// The upper limit is the scale itself, 400 and 200, one more than the last pixel's index, and the
// lower limit is 0. The second drag starts at x 30 and is cut at 0, so the width is 30 and not the
// 70 that the pointer travelled.
TEST_F(PictureMouseTest, ADragBeyondThePictureIsClampedToItsScale) {
    frmPic* w = mapPicture();
    drag(w, QPoint(300, 150), QPoint(450, 260));
    EXPECT_EQ(w->selX1, 400);
    EXPECT_EQ(w->selY1, 200);
    drag(w, QPoint(30, 20), QPoint(-40, -10));
    EXPECT_EQ(w->selX1, 0);
    EXPECT_EQ(w->selY1, 0);
    EXPECT_EQ(w->Shape2.Width(), 30);
}

TEST_F(PictureMouseTest, DistanceAndAzimuthMatchTheSphereOfTheProgram) {
    REQUIRE_TOOL(QStringLiteral("GeodSolve"));
    frmPic* w = mapPicture();
    // The pairs cover both diagonals, a line straight up, one straight to the right and a long one
    // to the left, so azimuths on both sides of north are compared.
    const QPoint cases[][2] = {{{10, 10}, {390, 190}}, {{390, 10}, {20, 180}}, {{200, 100}, {200, 10}},
                               {{200, 100}, {390, 100}}, {{300, 190}, {5, 150}}};
    for (const auto& c : cases) {
        drag(w, c[0], c[1]);
        float lonA, latA, lonB, latB;
        // The ends are converted with the program's own PictureToGeo, so only the distance and
        // azimuth formulas are compared, not the calibration. Nine decimals are far finer than the
        // spacing of a float near 45, so the text passed on adds no error that matters.
        PictureToGeo(*w, c[0].x(), c[0].y(), lonA, latA);
        PictureToGeo(*w, c[1].x(), c[1].y(), lonB, latB);
        QByteArray out;
        const QString input = QStringLiteral("%1 %2 %3 %4").arg(latA, 0, 'f', 9).arg(lonA, 0, 'f', 9)
                                  .arg(latB, 0, 'f', 9).arg(lonB, 0, 'f', 9);
        // GeodSolve solves the inverse problem here on an ellipsoid with a flattening of 0, that
        // is a sphere with a radius of 6367 km. It answers with the azimuth at the first point,
        // the azimuth at the second and the distance in metres, hence the three fields expected
        // below.
        const QString script = QStringLiteral("echo %1 | GeodSolve -i -e 6367000 0 -p 6").arg(input);
        ASSERT_EQ(testsupport::RunProgram(QStringLiteral("sh"), {QStringLiteral("-c"), script}, &out), 0);
        // The answer is the last line (the shell may warn before it).
        const QStringList f =
            QString::fromLatin1(out).trimmed().split(QLatin1Char('\n')).last().simplified().split(QLatin1Char(' '));
        ASSERT_EQ(f.size(), 3) << qPrintable(script) << " -> " << out.constData();
        double az = f[0].toDouble();
        // GeodSolve gives azimuths from -180 to 180 while the picture shows 0 to 360, so -90 has
        // to become 270 before the two are compared.
        if (az < 0) az += 360;
        const double km = f[2].toDouble() / 1000;
        const QString text = w->selectionText;
        // The numbers are cut out by their surroundings: d + 3 skips " D=" and a + 6 skips "km
        // Az=". The length size - a - 7 stops one character before the end and so leaves out the
        // sign after the azimuth. The readout is written in the user's locale, which is why
        // QLocale reads it back.
        const qsizetype d = text.indexOf(QStringLiteral(" D=")), a = text.indexOf(QStringLiteral("km Az="));
        ASSERT_GT(d, 0) << qPrintable(text);
        ASSERT_GT(a, d);
        const double shownKm = QLocale().toDouble(text.mid(d + 3, a - d - 3));
        const double shownAz = QLocale().toDouble(text.mid(a + 6, text.size() - a - 7));
        EXPECT_NEAR(shownKm, km, 0.001) << qPrintable(text);
        EXPECT_NEAR(shownAz, az, 0.1) << qPrintable(text);
    }
}

TEST_F(PictureMouseTest, EndsAtOnePositionShowNoDistance) {
    // A picture whose corners all lie at one point: every pixel is there.
    frmPic* w = mapPicture();
    // With both ends at one position there is no direction to give, so the text must stop after
    // the size in pixels instead of showing a distance of zero.
    w->lon1 = w->lon2 = w->lon3 = w->lon4 = 10;
    w->lat1 = w->lat2 = w->lat3 = w->lat4 = 45;
    drag(w, QPoint(10, 10), QPoint(60, 30));
    EXPECT_EQ(w->selectionText, " Selection W=50 H=20");
}

TEST_F(PictureMouseTest, AnUncalibratedPictureSelectsWithoutMeasuringFromItsOwnAnchor) {
    // The second drag moves only 2 pixels each way from its own start, below both limits. Measured
    // from the first drag's anchor (10, 10) it would be 192 by 142 and would show a band, so the
    // test fails if the anchor is not renewed.
    frmPic* w = mapPicture(0);
    drag(w, QPoint(10, 10), QPoint(60, 30));
    EXPECT_EQ(w->selectionText, " Selection W=50 H=20");
    // A later press moves the anchor: no rubber band from the old one.
    drag(w, QPoint(200, 150), QPoint(202, 152));
    EXPECT_FALSE(w->Shape2.Visible());
    EXPECT_EQ(w->selX0, 200);
}

TEST_F(PictureMouseTest, APressPlacesTheCursorAndRemovesTheSelection) {
    frmPic* w = mapPicture();
    drag(w, QPoint(10, 10), QPoint(60, 30));
    ASSERT_TRUE(w->Shape2.Visible());
    send(w, QEvent::MouseButtonPress, QPoint(200, 100), Qt::LeftButton, Qt::LeftButton);
    send(w, QEvent::MouseButtonRelease, QPoint(200, 100), Qt::LeftButton, Qt::NoButton);
    EXPECT_FALSE(w->Shape2.Visible());
    // The 400 columns span 399 steps between the corner pixels, so x 200 lies at 10 + 200 / 399 =
    // 10.5013. Dividing by 400 would give 10.5, which is outside the tolerance.
    EXPECT_NEAR(coordinateState().CursorLon, 10.5013, 0.001);
    EXPECT_TRUE(w->Line1.Visible());
    EXPECT_EQ(w->lastClick, 10);
}

TEST_F(PictureMouseTest, ARightPressOutsideTheSelectionDoesNothing) {
    frmPic* w = mapPicture();
    testsupport::MessageCapture answers(7);
    drag(w, QPoint(10, 10), QPoint(60, 30));
    // The value 1 lies outside the map's 10 to 11 degrees, so a press that placed the cursor would
    // be noticed. The 7 given to the message capture is the answer No.
    coordinateState().CursorLon = 1;
    send(w, QEvent::MouseButtonPress, QPoint(200, 100), Qt::RightButton, Qt::RightButton);
    EXPECT_TRUE(w->Shape2.Visible());
    EXPECT_TRUE(answers.messages().empty());
    EXPECT_EQ(coordinateState().CursorLon, 1);
    // Shift: only the selection's corner moves.
    send(w, QEvent::MouseButtonPress, QPoint(200, 100), Qt::RightButton, Qt::RightButton, Qt::ShiftModifier);
    // The anchor stays at x 10 and the free corner goes from 60 to 200, which gives a width of
    // 190.
    EXPECT_EQ(w->Shape2.Width(), 190);
    EXPECT_EQ(coordinateState().CursorLon, 1);
}

// Rectangles are given as left, top, width and height. The target contributes only its proportions
// in these cases.
struct ZoomCase {
    PixelRect selection;
    int targetW, targetH;
    PixelRect expected;
};

// The selection is never cut, only extended in the direction that is too short. 100 x 50 for a
// square target keeps its width and grows to 100 high about y 75, so its top moves from 50 to 25.
// 50 x 100 for a 2:1 target grows to 200 wide about x 125, so its left becomes 25. The last case
// already has the right shape and stays as it is.
TEST(ZoomRectangle, IsEnlargedAboutItsCentreToTheTargetShape) {
    for (const ZoomCase& c : {ZoomCase{{100, 50, 100, 50}, 400, 400, {100, 25, 100, 100}},
                              ZoomCase{{100, 50, 50, 100}, 400, 200, {25, 50, 200, 100}},
                              ZoomCase{{0, 0, 40, 20}, 400, 200, {0, 0, 40, 20}}})
        EXPECT_EQ(ZoomSourceRect(c.selection, c.targetW, c.targetH), c.expected);
}

TEST_F(PictureMouseTest, TheZoomPictureCopiesTheEnlargedSelectionCalibrated) {
    frmPic* w = mapPicture();
    // The main window is large enough for the target to take the source's size.
    drag(w, QPoint(100, 50), QPoint(150, 150));   // 50 x 100
    testsupport::MessageCapture answers(6);
    // The right press has to fall inside the selection to bring up the question, and the captured
    // answer 6 means Yes. The new picture then becomes the current one, which is how the test
    // finds it.
    send(w, QEvent::MouseButtonPress, QPoint(120, 100), Qt::RightButton, Qt::RightButton);
    ASSERT_EQ(answers.messages().size(), 1u);
    EXPECT_EQ(answers.messages()[0].text, "Create a \"zoom\" picture from selection?");
    frmPic* zoom = state().CurrentPicture;
    ASSERT_TRUE(zoom && zoom != w);
    EXPECT_EQ(zoom->Pictype, 2);
    EXPECT_EQ(zoom->Source, "Zoom of map1.bmp");
    const int tw = zoom->Picture1->ScaleWidth(), th = zoom->Picture1->ScaleHeight();
    ASSERT_GT(tw, 0);
    // The expected rectangle is worked out from the size the target really got, since that depends
    // on the space in the main window. For a target of 400 x 200 it would be {25, 50, 200, 100}.
    const PixelRect r = ZoomSourceRect({100, 50, 50, 100}, tw, th);
    float lon, lat;
    PictureToGeo(*w, r.left, r.top, lon, lat);
    EXPECT_FLOAT_EQ(zoom->lon1, lon);
    EXPECT_FLOAT_EQ(zoom->lat1, lat);
    // Corner 3 belongs to the last pixel inside the rectangle, hence the - 1. Using left + width
    // would shift the calibration of the zoom picture by one source pixel.
    PictureToGeo(*w, r.left + r.width - 1, r.top + r.height - 1, lon, lat);
    EXPECT_FLOAT_EQ(zoom->lon3, lon);
    EXPECT_FLOAT_EQ(zoom->lat3, lat);
    // Probe pixels: the target's centre shows the source's colour at the rectangle's centre.
    const QImage image = zoom->Picture1->persistentImage();
    for (const QPointF f : {QPointF(0.5, 0.5), QPointF(0.1, 0.1), QPointF(0.9, 0.8)}) {
        const int tx = int(f.x() * tw), ty = int(f.y() * th);
        // Each target pixel is traced back to the source pixel it shows. With a 400 x 200 target
        // and the rectangle {25, 50, 200, 100}, target pixel (40, 20) comes from (45, 60), which
        // is column 0, row 1 and therefore entry 3, yellow.
        const int sx = r.left + tx * r.width / tw, sy = r.top + ty * r.height / th;
        // An enlarged rectangle may reach beyond the source picture, where there is no source
        // colour to compare with.
        if (sx < 0 || sy < 0 || sx >= 400 || sy >= 200) continue;
        // Away from block edges the colour is unambiguous.
        if (sx % 50 < 3 || sx % 50 > 46 || sy % 50 < 3 || sy % 50 > 46) continue;
        EXPECT_EQ(image.pixel(tx, ty) & 0xFFFFFF, blockColour(sx, sy) & 0xFFFFFF) << tx << "," << ty;
    }
}

TEST_F(PictureMouseTest, CtrlDragScrollsAndLeavesTheSelectionAlone) {
    frmPic* w = mapPicture();
    // The window is made narrower than the 400 pixels of the picture, because without a scroll
    // range the drag could not move anything.
    w->resize(250, 180);
    QApplication::processEvents();
    ASSERT_TRUE(w->HScroll1->isVisible());
    const int before = w->HScroll1->value();
    send(w, QEvent::MouseButtonPress, QPoint(100, 100), Qt::LeftButton, Qt::LeftButton, Qt::ControlModifier);
    EXPECT_EQ(w->Picture1->cursor().shape(), Qt::SizeAllCursor);
    // This move stays at the point of the press and must not scroll. The next one goes 20 pixels
    // to the left, so the picture follows the pointer and the bar's value rises by 20. Those 20
    // pixels would be enough for a rubber band, which shows that Ctrl suppresses it.
    send(w, QEvent::MouseMove, QPoint(100, 100), Qt::NoButton, Qt::LeftButton, Qt::ControlModifier);
    send(w, QEvent::MouseMove, QPoint(80, 100), Qt::NoButton, Qt::LeftButton, Qt::ControlModifier);
    EXPECT_EQ(w->HScroll1->value(), before + 20);
    EXPECT_FALSE(w->Shape2.Visible());
    send(w, QEvent::MouseButtonRelease, QPoint(80, 100), Qt::LeftButton, Qt::NoButton, Qt::ControlModifier);
    EXPECT_FALSE(w->dragging);
    EXPECT_NE(w->Picture1->cursor().shape(), Qt::SizeAllCursor);
}

TEST_F(PictureMouseTest, TheMouseReadoutFollowsTheOptions) {
    frmPic* w = mapPicture();
    QString status;
    QObject::connect(&TaskNotifier::instance(), &TaskNotifier::statusTextChanged, main,
                     [&status](const QString& t) { status = t; });
    coordinateState().CursLabel = 4;   // X Y only
    send(w, QEvent::MouseMove, QPoint(12, 34), Qt::NoButton, Qt::NoButton);
    EXPECT_EQ(status.trimmed(), "X=12 Y=34");
    // The text is emptied so that any later message would be seen, and the pointer then goes to a
    // different x, where the readout would have changed.
    status.clear();
    pictureMouseHooks().mouseCoordinatesShown = [] { return false; };
    send(w, QEvent::MouseMove, QPoint(40, 34), Qt::NoButton, Qt::NoButton);
    EXPECT_TRUE(status.isEmpty());
}

TEST_F(PictureMouseTest, EscapeClearsUnitSelectionsAndOverlays) {
    frmPic* w = mapPicture();
    // Bit 1 is the selection and the only one that Escape takes away: 3 becomes 2 and 1 becomes 0.
    // A unit's pattern bit therefore survives the key.
    network::state().unitExtras[1].coverageBits = 3;
    network::state().unitExtras[2].coverageBits = 1;
    drag(w, QPoint(10, 10), QPoint(60, 30));
    QTest::keyClick(w->Picture1, Qt::Key_Escape);
    EXPECT_EQ(network::state().unitExtras[1].coverageBits, 2);
    EXPECT_EQ(network::state().unitExtras[2].coverageBits, 0);
    EXPECT_FALSE(w->Shape2.Visible());
}

TEST_F(PictureMouseTest, ArrowKeysStepTheCursorOnePixel) {
    frmPic* w = mapPicture();
    send(w, QEvent::MouseButtonPress, QPoint(200, 100), Qt::LeftButton, Qt::LeftButton);
    send(w, QEvent::MouseButtonRelease, QPoint(200, 100), Qt::LeftButton, Qt::NoButton);
    const float lon = coordinateState().CursorLon;
    EXPECT_TRUE(w->KeyDown(VirtualKey::Right, 0));
    // One pixel is 1 / 399 of a degree here, because the map's one degree is spread over the steps
    // between 400 columns.
    EXPECT_NEAR(coordinateState().CursorLon - lon, 1.0 / 399, 1e-5);
}

// --- Unit markers ---------------------------------------------------------

class UnitMarkerPressTest : public PictureMouseTest {
protected:
    // The base class has to run first: it creates the main window and empties the hooks, so a
    // connection made before it could be wiped out again.
    void SetUp() override {
        PictureMouseTest::SetUp();
        // The markers belong to overlays/, which the picture window's presses
        // reach through the hooks the program connects at start-up.
        ConnectOverlaysToProgram();
        programSettings().editors.UnitShowIfMember = 0;
        map = mapPicture();
    }
    // The unit is placed by pixel: the position is converted to degrees, stored in the unit table
    // and drawn from there. The record must be complete before DrawUnits, which gets only the
    // unit's number. The lock is not touched, so a locked unit can be put back to its place with
    // this as well.
    void place(int u, int x, int y, const char* name) {
        network::SetUnitIcon(std::int16_t(u), 0);
        float lon = 0, lat = 0;
        PictureToGeo(*map, float(x), float(y), lon, lat);
        network::UnitRecord& unit = network::state().units[u];
        unit.longitude_deg = lon;
        unit.latitude_deg = lat;
        unit.flags = network::kUnitEnabled;
        unit.name.set(QString::fromLatin1(name));
        DrawUnits(u, 3);
    }
    QPoint labelCentre(int u) const { return map->Label4[std::size_t(u)]->geometry().center(); }
    // The events go to the picture and not to the label, at the label's centre. It is the
    // picture's own mouse handling that has to recognise the marker under the pointer.
    void press(int u, Qt::MouseButton b, Qt::KeyboardModifiers mods = Qt::NoModifier) {
        send(map, QEvent::MouseButtonPress, labelCentre(u), b, b, mods);
        send(map, QEvent::MouseButtonRelease, labelCentre(u), b, Qt::NoButton, mods);
    }
    frmPic* map = nullptr;
};

// Shift presses toggle. After unit 2 alone the single unit is 2, with 7 added there are two and
// the value falls back to 0, and when 7 is taken out again it returns to 2.
TEST_F(UnitMarkerPressTest, ShiftPressesSelectAndTheSingleSelectedUnitNeedsTheSelectionBit) {
    place(2, 50, 50, "Two");
    place(7, 250, 120, "Seven");
    QString status;
    QObject::connect(&TaskNotifier::instance(), &TaskNotifier::statusTextChanged, main,
                     [&status](const QString& t) { status = t; });
    press(2, Qt::LeftButton, Qt::ShiftModifier);
    EXPECT_EQ(status, "Two selected");
    EXPECT_EQ(unitMarkerState().SingleSelectedUnit, 2);
    press(7, Qt::LeftButton, Qt::ShiftModifier);
    EXPECT_EQ(unitMarkerState().SingleSelectedUnit, 0);
    press(7, Qt::LeftButton, Qt::ShiftModifier);
    EXPECT_EQ(status, "Seven not selected");
    EXPECT_EQ(unitMarkerState().SingleSelectedUnit, 2);
    EXPECT_TRUE(map->Label4[2]->font().bold());
    // A unit with only its pattern bit is not selected.
    network::state().unitExtras[5].coverageBits = 2;
    UpdateSingleSelectedUnit();
    EXPECT_EQ(unitMarkerState().SingleSelectedUnit, 2);
    EXPECT_EQ(map->lastClick, 11);
}

TEST_F(UnitMarkerPressTest, ShiftPressOnThePictureMeasuresFromTheSelectedUnit) {
    place(2, 50, 50, "Two");
    press(2, Qt::LeftButton, Qt::ShiftModifier);
    send(map, QEvent::MouseButtonPress, QPoint(250, 150), Qt::LeftButton, Qt::LeftButton, Qt::ShiftModifier);
    EXPECT_TRUE(map->Shape2.Visible());
    // The line starts at the unit's own position (50, 50), converted back from its degrees, and
    // not at the centre of the label that was pressed. One press without a move is enough to draw
    // it.
    EXPECT_EQ(map->Line3.X1(), 50);
    EXPECT_EQ(map->Line3.Y1(), 50);
    EXPECT_EQ(map->Line3.X2(), 250);
    EXPECT_TRUE(map->selectionText.contains(" D="));
}

TEST_F(UnitMarkerPressTest, CtrlPressesGoToTheRadioLinkInOrder) {
    for (int u : {3, 4, 5}) place(u, 40 + 60 * u, 40, "U");
    std::vector<std::pair<int, bool>> chosen;
    unitOverlayHooks().unitLabelCtrlClick = [&](int unit, bool right) { chosen.emplace_back(unit, right); };
    press(3, Qt::LeftButton, Qt::ControlModifier);
    press(5, Qt::RightButton, Qt::ControlModifier);
    press(4, Qt::LeftButton, Qt::ControlModifier);
    press(4, Qt::LeftButton, Qt::ControlModifier | Qt::ShiftModifier);   // not Ctrl alone
    // The order of the presses must be kept and the right button reported with each. The press
    // with Ctrl and Shift together adds no fourth entry.
    EXPECT_EQ(chosen, (std::vector<std::pair<int, bool>>{{3, false}, {5, true}, {4, false}}));
    EXPECT_EQ(network::state().CurrentUnit, 4);
}

TEST_F(UnitMarkerPressTest, ARightPressMovesAnUnlockedUnitToTheCursorOnYes) {
    place(2, 50, 50, "Two");
    // 10.75 and 45.25 can be held exactly by a float, so the comparisons further down may ask for
    // equality.
    coordinateState().CursorLon = 10.75f;
    coordinateState().CursorLat = 45.25f;
    {
        testsupport::MessageCapture answers(7);   // No
        press(2, Qt::RightButton);
        ASSERT_EQ(answers.messages().size(), 1u);
        EXPECT_EQ(answers.messages()[0].text, "Move Two to cursor?");
        EXPECT_NE(network::state().units[2].longitude_deg, 10.75f);
    }
    {
        testsupport::MessageCapture answers(6);   // Yes
        press(2, Qt::RightButton);
        EXPECT_EQ(network::state().units[2].longitude_deg, 10.75f);
        EXPECT_EQ(network::state().units[2].latitude_deg, 45.25f);
    }
    network::state().units[2].locked = 1;
    coordinateState().CursorLon = 10.1f;
    // The unit already stands at the old cursor position, so it is first put back to (50, 50). The
    // answer is Yes this time, yet the only message is the one about the lock and the unit stays
    // where it is.
    place(2, 50, 50, "Two");
    testsupport::MessageCapture answers(6);
    press(2, Qt::RightButton);
    ASSERT_EQ(answers.messages().size(), 1u);
    EXPECT_EQ(answers.messages()[0].text, " Two  position is locked");
    EXPECT_NE(network::state().units[2].longitude_deg, 10.1f);
}

TEST_F(UnitMarkerPressTest, TheToolTipGoesToTheSideAwayFromTheUnit) {
    place(1, 40, 60, "Left");
    place(2, 330, 60, "Right");
    network::state().unitExtras[1].description = QStringLiteral("Hill top\r\nmast 30 m");
    network::state().unitExtras[2].description = QStringLiteral("Tower");
    press(1, Qt::LeftButton);
    ASSERT_TRUE(map->Label1->isVisibleTo(map->Picture1));
    EXPECT_EQ(map->Label1->x(), 400 - map->Label1->width() - 10);
    EXPECT_GT(unitMarkerState().PictureTipTime, 0);
    press(2, Qt::LeftButton);
    EXPECT_EQ(map->Label1->x(), 10);
    EXPECT_EQ(map->Label1->text(), "Tower");
    screenshot(QStringLiteral("unit-tooltip"));
    // The table of placements, a tool-tip wider than 390 pixels included.
    EXPECT_EQ(ToolTipLeft(100, 400, 120), 270);
    EXPECT_EQ(ToolTipLeft(100, 400, 395), 0);
    EXPECT_EQ(ToolTipLeft(201, 400, 120), 10);
    EXPECT_EQ(ToolTipLeft(200, 400, 120), 270);
    // No description: the tool-tip hides.
    network::state().unitExtras[2].description.clear();
    press(2, Qt::LeftButton);
    EXPECT_FALSE(map->Label1->isVisibleTo(map->Picture1));
}

TEST_F(UnitMarkerPressTest, AltPressAlsoPlacesTheCursorUnderTheLabel) {
    place(1, 100, 60, "Alt");
    network::state().unitExtras[1].description = QStringLiteral("x");
    const QPoint at = labelCentre(1);
    press(1, Qt::LeftButton, Qt::AltModifier);
    float lon = 0, lat = 0;
    PictureToGeo(*map, float(at.x()), float(at.y()), lon, lat);
    // The expected position is that of the pressed point, the label's centre, and not the position
    // stored for the unit.
    EXPECT_NEAR(coordinateState().CursorLon, lon, 1e-4);
    EXPECT_TRUE(map->Label1->isVisibleTo(map->Picture1));
}

TEST_F(UnitMarkerPressTest, DoubleClickOpensTheUnitEditorOnlyAfterAPlainPress) {
    place(1, 100, 60, "Ed");
    int opened = 0;
    pictureMouseHooks().showUnitEditor = [&opened] { ++opened; };
    // The press before the double click decides. After a Shift press the double click opens
    // nothing; after a plain one it opens the editor exactly once, so the press by itself does not
    // open it.
    press(1, Qt::LeftButton, Qt::ShiftModifier);
    send(map, QEvent::MouseButtonDblClick, labelCentre(1), Qt::LeftButton, Qt::LeftButton);
    EXPECT_EQ(opened, 0);
    press(1, Qt::LeftButton);
    send(map, QEvent::MouseButtonDblClick, labelCentre(1), Qt::LeftButton, Qt::LeftButton);
    EXPECT_EQ(opened, 1);
}

TEST_F(UnitMarkerPressTest, WithTheAprsLinkOnAnUnheardUnitSaysSo) {
    place(1, 100, 60, "F1ABC");
    pictureMouseHooks().aprsLinkEnabled = [] { return true; };
    press(1, Qt::LeftButton);
    EXPECT_EQ(map->Label1->text(), QString("F1ABC") + QString(15, ' ') + "\nNot received yet");
    // The station's name is written in lower case with a trailing space on purpose: it must still
    // be matched with the unit F1ABC.
    pictureMouseHooks().aprsStations = [] {
        return std::vector<std::pair<QString, QString>>{{"f1abc ", "QTH Paris"}};
    };
    press(1, Qt::LeftButton);
    EXPECT_EQ(map->Label1->text(), QString("F1ABC") + QString(15, ' ') + "\nQTH Paris");
}

} // namespace
