/*
 * Checks how a picture window lays out its picture and how it behaves in the main window:
 * scrolling, activation, closing, and keys during a task. The layout arithmetic is first tested
 * alone from a table, through ComputePictureLayout. The remaining tests use real windows, mostly
 * made by the fixture's window(), which fixes the size of the picture and of the area around it so
 * that exact pixel values can be expected. Task code, child window state and the pending signal
 * header are global, so tests set what they need before they act. Events are processed before
 * results that arrive through the event loop are read.
 */
#include "pictures/frmPic.h"

#include "core/TaskControl.h"
#include "core/TaskControlForTests.h"
#include "mainwindow/frmMain.h"
#include "pictures/CursorReadout.h"
#include "pictures/NeighbourLinks.h"
#include "pictures/PictureLayout.h"
#include "pictures/PictureState.h"
#include "pictures/PictureWindows.h"
#include "tests/support/TestSupport.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMdiArea>
#include <QScrollBar>
#include <QTimer>
#include <gtest/gtest.h>

using namespace pictures;

namespace {

// One row of the layout table: the input and everything expected from it. A bar's maximum is the
// picture's size minus the visible size in that direction, and 0 when the bar is not needed.
struct LayoutCase {
    const char* name;
    PictureLayoutInput in;
    bool hBar, vBar, grip;
    int visibleWidth, visibleHeight, left, top, hMax, vMax;
};
// GoogleTest finds this function through the type's namespace and prints the row's name in a
// failure instead of its raw bytes.
void PrintTo(const LayoutCase& c, std::ostream* os) { *os << c.name; }

class PictureLayoutCases : public ::testing::TestWithParam<LayoutCase> {};

TEST_P(PictureLayoutCases, BarsGripAndPosition) {
    const LayoutCase& c = GetParam();
    const PictureLayout out = ComputePictureLayout(c.in);
    EXPECT_EQ(out.hBar, c.hBar);
    EXPECT_EQ(out.vBar, c.vBar);
    EXPECT_EQ(out.grip, c.grip);
    EXPECT_EQ(out.visibleWidth, c.visibleWidth);
    EXPECT_EQ(out.visibleHeight, c.visibleHeight);
    EXPECT_EQ(out.pictureLeft, c.left);
    EXPECT_EQ(out.pictureTop, c.top);
    EXPECT_EQ(out.hMax, c.hMax);
    EXPECT_EQ(out.vMax, c.vMax);
    // The rectangles of the grip and the bars are compared only when the part is shown, so for a
    // hidden part the table says nothing about its rectangle. Bars are 16 pixels thick, and a bar
    // stops short of the corner when the other one is present.
    if (out.grip) {
        EXPECT_EQ(out.gripRect, QRect(c.visibleWidth, c.visibleHeight, 16, 16));
    }
    if (out.hBar) {
        EXPECT_EQ(out.hBarRect, QRect(0, c.in.innerHeight - 16, c.visibleWidth, 16));
    }
    if (out.vBar) {
        EXPECT_EQ(out.vBarRect, QRect(c.in.innerWidth - 16, 0, 16, c.visibleHeight));
    }
}

// The third row shows why the bars depend on each other. A width of 600 exceeds 400, so a
// horizontal bar takes 16 of the 300 rows. The 284 left are too few for a height of 290, so a
// vertical bar follows and leaves 384 columns. The ranges are then 600 - 384 = 216 and 290 - 284 =
// 6. A position is kept only if it comes from scrolling, that is zero or negative; 30, 20 from an
// earlier centring falls back to 0, 0.
INSTANTIATE_TEST_SUITE_P(
    Cases, PictureLayoutCases,
    ::testing::Values(
        // inner W, H; picture W, H; picture left, top
        LayoutCase{"smaller_is_centred", {400, 300, 100, 50, 7, 9}, false, false, false, 100, 50, 150, 125, 0, 0},
        LayoutCase{"wider_gets_horizontal_bar", {400, 300, 600, 200, 0, 0}, true, false, false, 400, 200, 0, 42, 200, 0},
        LayoutCase{"horizontal_bar_forces_vertical", {400, 300, 600, 290, 0, 0}, true, true, true, 384, 284, 0, 0, 216, 6},
        LayoutCase{"taller_gets_vertical_bar", {400, 300, 300, 900, 0, 0}, false, true, false, 300, 300, 42, 0, 0, 600},
        LayoutCase{"scrolled_position_kept", {400, 300, 900, 900, -120, -40}, true, true, true, 384, 284, -120, -40, 516, 616},
        LayoutCase{"centred_position_not_kept", {400, 300, 900, 900, 30, 20}, true, true, true, 384, 284, 0, 0, 516, 616},
        LayoutCase{"exact_fit_needs_no_bar", {400, 300, 400, 300, 0, 0}, false, false, false, 400, 300, 0, 0, 0, 0}),
    [](const auto& info) { return std::string(info.param.name); });

// A main window with its child area, shown offscreen.
class PictureWindowTest : public ::testing::Test {
protected:
    // The child state is set to Normal because it decides how new picture windows open, and the
    // test with a maximised window changes it for the whole program.
    void SetUp() override {
        main = new frmMain();
        main->show();
        QApplication::setActiveWindow(main);
        SetMainChildState(WindowStateCode::Normal);
        SetTaskCodeForTests(0);
    }
    // The task code and the two job flags are global, so they are reset here even if a test ended
    // in the middle of a task.
    void TearDown() override {
        SetTaskCodeForTests(0);
        taskState().JobPaused = false;
        taskState().JobSlow = false;
        delete main;
        QApplication::processEvents();
    }
    // The picture gets only a size and no image, which is enough for the layout. The window is
    // shown before it is resized so that the frame can be measured.
    frmPic* window(int pictureWidth, int pictureHeight, int innerWidth, int innerHeight) {
        frmPic* w = CreatePictureWindow();
        w->Picture1->setPictureSize(pictureWidth, pictureHeight);
        w->show();
        resizeInner(w, innerWidth, innerHeight);
        return w;
    }
    static void resizeInner(frmPic* w, int innerWidth, int innerHeight) {
        // The frame is the difference between the window and its inner area, and adding it gives
        // an inner area of exactly the wanted size whatever the style draws. QWidget::size() is
        // spelled out because frmPic has a variable named size, which hides the function.
        const QSize frame = w->QWidget::size() - w->inner->size();
        w->resize(QSize(innerWidth, innerHeight) + frame);
        QApplication::processEvents();
    }
    frmMain* main = nullptr;
};

TEST_F(PictureWindowTest, AreChildWindowsOfTheMainWindowListedInLoadOrder) {
    frmPic* a = CreatePictureWindow();
    frmPic* b = CreatePictureWindow();
    EXPECT_EQ(a->mdiArea(), main->mdiArea());
    const std::vector<frmPic*> all = PictureWindows();
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(all[0], a);
    EXPECT_EQ(all[1], b);
    EXPECT_EQ(AsPictureWindow(b), b);
    EXPECT_EQ(AsPictureWindow(main), nullptr);
    EXPECT_EQ(a->objectName(), "frmPic");
    // Deleting a window takes it off the list at once, without waiting for the event loop.
    delete a;
    EXPECT_EQ(PictureWindows().size(), 1u);
}

TEST_F(PictureWindowTest, PublicVariablesStartEmpty) {
    frmPic* w = CreatePictureWindow();
    EXPECT_EQ(w->Pictype, 0);
    EXPECT_EQ(w->lon1, 0.0f);
    EXPECT_EQ(w->lat4, 0.0f);
    EXPECT_EQ(w->size, 0.0f);   // the 3D view's size, not the widget's
    EXPECT_FALSE(w->PicIsNew);
    EXPECT_FALSE(w->signalLayer().present());
    EXPECT_EQ(w->Picture1->BackColor(), QColor(128, 128, 128));
    // Element 0 of the markers exists from the start, disabled and with a placeholder text, before
    // any unit has been given a marker.
    ASSERT_FALSE(w->Label4.empty());
    EXPECT_EQ(w->Label4[0]->text(), "X");
    EXPECT_FALSE(w->Label4[0]->isEnabled());
    EXPECT_FALSE(w->Line1.Visible());
    EXPECT_FALSE(w->Shape2.Visible());
    EXPECT_EQ(w->Line1.BorderColor(), QColor(Qt::red));
    EXPECT_EQ(w->Line5.BorderWidth(), 3);
    EXPECT_EQ(w->Shape2.DrawMode(), OverlayMode::XorPen);
}

TEST_F(PictureWindowTest, SmallPictureIsCentredWithoutBars) {
    // These are the numbers of the first row of the layout table, so this shows that the window
    // really applies the computed layout: (400 - 100) / 2 = 150 and (300 - 50) / 2 = 125.
    frmPic* w = window(100, 50, 400, 300);
    EXPECT_EQ(w->Picture1->pos(), QPoint(150, 125));
    EXPECT_FALSE(w->HScroll1->isVisible());
    EXPECT_FALSE(w->VScroll1->isVisible());
    EXPECT_FALSE(w->Picture2->isVisible());
}

TEST_F(PictureWindowTest, LargePictureScrollsWithBothBarsAndTheGripInTheCorner) {
    frmPic* w = window(900, 700, 400, 300);
    ASSERT_TRUE(w->HScroll1->isVisible());
    ASSERT_TRUE(w->VScroll1->isVisible());
    EXPECT_EQ(w->HScroll1->maximum(), 900 - 384);
    EXPECT_EQ(w->VScroll1->maximum(), 700 - 284);
    EXPECT_EQ(w->HScroll1->pageStep(), 10);
    EXPECT_TRUE(w->Picture2->isVisible());
    EXPECT_EQ(w->Picture2->geometry(), QRect(384, 284, 16, 16));

    // Scrolling moves the picture the opposite way: its position is the negative of the bars'
    // values.
    w->HScroll1->setValue(120);
    w->VScroll1->setValue(33);
    EXPECT_EQ(w->Picture1->pos(), QPoint(-120, -33));

    // Enlarged until the picture fits: bars go, the picture is centred.
    resizeInner(w, 1000, 800);
    EXPECT_FALSE(w->HScroll1->isVisible());
    EXPECT_EQ(w->Picture1->pos(), QPoint(50, 50));
    // Shrunk again: the centred position is not kept, the bars start at 0.
    resizeInner(w, 400, 300);
    EXPECT_EQ(w->Picture1->pos(), QPoint(0, 0));
    EXPECT_EQ(w->HScroll1->value(), 0);
}

// At a width of 700 the range shrinks to 900 - 700 = 200. The value 500 is then cut to 200, and
// the picture has to move along with it, or the bar and the picture would disagree.
TEST_F(PictureWindowTest, ScrollPositionFollowsAShrinkingRange) {
    frmPic* w = window(900, 200, 400, 300);
    ASSERT_TRUE(w->HScroll1->isVisible());
    w->HScroll1->setValue(500);
    EXPECT_EQ(w->Picture1->x(), -500);
    resizeInner(w, 700, 300);   // range now 0..200
    EXPECT_EQ(w->HScroll1->maximum(), 200);
    EXPECT_EQ(w->HScroll1->value(), 200);
    EXPECT_EQ(w->Picture1->x(), -200);
}

TEST_F(PictureWindowTest, MaximisedWindowSetsChildStateForTheNextWindow) {
    frmPic* w = window(900, 700, 400, 300);
    w->showMaximized();
    QApplication::processEvents();
    EXPECT_EQ(MainChildState(), WindowStateCode::Maximised);
    // The state is kept in two places, and both must follow the window. The next picture window is
    // then shown maximised without being asked to.
    EXPECT_EQ(state().PictureWindowState, WindowStateCode::Maximised);
    frmPic* next = CreatePictureWindow();
    next->show();
    QApplication::processEvents();
    EXPECT_TRUE(next->isMaximized());
}

TEST_F(PictureWindowTest, MinimisedWindowIsNotLaidOutAndChangesNoState) {
    frmPic* w = window(100, 50, 400, 300);
    w->showMinimized();
    QApplication::processEvents();
    const QPoint before = w->Picture1->pos();
    // Both states are reset after minimising, so any change made by the explicit layout call below
    // would show up. The call must return early for a minimised window and leave the picture's
    // position alone.
    SetMainChildState(WindowStateCode::Normal);
    state().PictureWindowState = 0;
    ArrangePictureForm(w);
    EXPECT_EQ(w->Picture1->pos(), before);
    EXPECT_EQ(MainChildState(), WindowStateCode::Normal);
    EXPECT_EQ(state().PictureWindowState, 0);
}

TEST_F(PictureWindowTest, ActivationShowsThisPicturesSignalReading) {
    frmPic* withLayer = window(100, 100, 300, 300);
    frmPic* plain = window(100, 100, 300, 300);
    withLayer->Source = QStringLiteral("Coverage map");
    // The header has to be complete before CopySig, which takes the grid only and gets unit,
    // levels and cell size from the pending header.
    state().PendingSignalHeader = SignalLayerHeader{};
    state().PendingSignalHeader.unit = SignalUnit::dBm;
    state().PendingSignalHeader.refLevel = 20;
    state().PendingSignalHeader.threshold = -107;
    state().PendingSignalHeader.pix = 10;
    SignalGrid grid;
    grid.redim(9, 9);
    grid.at(2, 3) = 100;
    withLayer->CopySig(grid);
    // Both pictures get the same cursor lines, so only the signal layer makes the difference. At
    // 10 pixels per cell the crossing at (25, 34) falls in cell (2, 3), the one that was filled
    // above.
    for (frmPic* w : {withLayer, plain}) {
        w->Line1.setEnds(25, 0, 25, 99);
        w->Line2.setEnds(0, 34, 99, 34);
        w->Line1.setVisible(true);
        w->Line2.setVisible(true);
    }
    // The plain picture is activated first so that activating the other one is a real change. The
    // old reading of -50.0 in the text must be replaced by this picture's own value, not kept or
    // added to.
    main->mdiArea()->setActiveSubWindow(plain);
    SetMainCursorReadout(QStringLiteral("45N 7E S=-50.0dBm"));
    main->mdiArea()->setActiveSubWindow(withLayer);
    QApplication::processEvents();
    EXPECT_EQ(MainCursorReadout(), QLocale().toString(-97.0, 'f', 1).prepend("45N 7E S=") + "dBm");
    EXPECT_EQ(taskState().StatusText, "Coverage map");

    // Another picture without a value there drops the reading.
    main->mdiArea()->setActiveSubWindow(plain);
    QApplication::processEvents();
    EXPECT_EQ(MainCursorReadout(), "45N 7E");

    // With a selection shown, no reading either.
    withLayer->Shape2.setVisible(true);
    main->mdiArea()->setActiveSubWindow(withLayer);
    QApplication::processEvents();
    EXPECT_EQ(MainCursorReadout(), "45N 7E");
}

TEST_F(PictureWindowTest, CursorReadoutAndActivationAgreeOnTheSignalReading) {
    // Two north-up pictures of one area; only the first carries a layer.
    frmPic* withLayer = window(100, 100, 300, 300);
    frmPic* plain = window(100, 100, 300, 300);
    for (frmPic* w : {withLayer, plain}) {
        w->Pictype = PicType::NorthUpMap;
        w->lon1 = w->lon4 = 7;
        w->lon2 = w->lon3 = 8;
        w->lat1 = w->lat2 = 46;
        w->lat3 = w->lat4 = 45;
    }
    state().PendingSignalHeader = SignalLayerHeader{};
    state().PendingSignalHeader.unit = SignalUnit::dBm;
    state().PendingSignalHeader.refLevel = 20;
    state().PendingSignalHeader.threshold = -107;
    // With a single cell it does not matter how the cursor position is rounded to a pixel: 7.5 E
    // 45.5 N falls at about (49.5, 49.5), and the reading must equal CurSig(50, 50) either way.
    state().PendingSignalHeader.pix = 100;   // one cell for the whole picture
    SignalGrid grid;
    grid.at(0, 0) = 100;
    withLayer->CopySig(grid);

    main->mdiArea()->setActiveSubWindow(withLayer);
    ShowCursorPosition(7.5f, 45.5f);
    const QString reading = withLayer->CurSig(50, 50);
    ASSERT_FALSE(reading.isEmpty());
    EXPECT_TRUE(plain->Line1.Visible());
    EXPECT_TRUE(MainCursorReadout().endsWith(QStringLiteral(" S=") + reading)) << MainCursorReadout().toStdString();

    // Changing pictures without moving the cursor must drop the reading and bring the same one
    // back later. This ties the activation code to what ShowCursorPosition wrote.
    main->mdiArea()->setActiveSubWindow(plain);
    QApplication::processEvents();
    EXPECT_FALSE(MainCursorReadout().contains(QStringLiteral(" S="))) << MainCursorReadout().toStdString();
    main->mdiArea()->setActiveSubWindow(withLayer);
    QApplication::processEvents();
    EXPECT_TRUE(MainCursorReadout().endsWith(QStringLiteral(" S=") + reading)) << MainCursorReadout().toStdString();
}

// Without a task, activating a picture that has no reading would remove the S= part. While a task
// runs the text must stay untouched.
TEST_F(PictureWindowTest, ActivationDuringATaskChangesNothing) {
    frmPic* a = window(100, 100, 300, 300);
    frmPic* b = window(100, 100, 300, 300);
    main->mdiArea()->setActiveSubWindow(a);
    SetMainCursorReadout(QStringLiteral("text S=1"));
    SetTaskCodeForTests(Task::ComputeCoverage);
    main->mdiArea()->setActiveSubWindow(b);
    QApplication::processEvents();
    EXPECT_EQ(MainCursorReadout(), "text S=1");
}

// The first attempt to close is refused and serves as the request to stop: close() returns false,
// the task no longer goes on and the window is still listed.
TEST_F(PictureWindowTest, ClosingDuringATaskStopsTheTaskAndKeepsTheWindow) {
    frmPic* w = window(100, 100, 300, 300);
    SetTaskCodeForTests(Task::ComputeCoverage);
    EXPECT_FALSE(w->close());
    EXPECT_FALSE(TaskGoesOn());
    EXPECT_EQ(PictureWindows().size(), 1u);
}

TEST_F(PictureWindowTest, ClosingTheCurrentPictureClearsIt) {
    frmPic* a = window(100, 100, 300, 300);
    frmPic* b = window(100, 100, 300, 300);
    // Closing another window must leave the current picture alone. Only when the current one
    // itself is closed does the pointer become null, so no reference to a closed window remains.
    state().CurrentPicture = a;
    EXPECT_TRUE(b->close());
    QApplication::processEvents();
    EXPECT_EQ(state().CurrentPicture.data(), a);
    EXPECT_TRUE(a->close());
    QApplication::processEvents();
    EXPECT_TRUE(state().CurrentPicture.isNull());
    EXPECT_TRUE(PictureWindows().empty());
}

TEST_F(PictureWindowTest, KeysControlARunningTask) {
    frmPic* w = window(100, 100, 300, 300);
    // The text is passed along with the key code, which lets the test send both the small and the
    // capital S. Each of them toggles the slow mode.
    auto press = [w](int key, const QString& text = {}) {
        QKeyEvent event(QEvent::KeyPress, key, Qt::NoModifier, text);
        QApplication::sendEvent(w->Picture1, &event);
    };
    // No task: the keys do nothing.
    press(Qt::Key_S, "s");
    EXPECT_FALSE(taskState().JobSlow);

    SetTaskCodeForTests(Task::ComputeCoverage);
    press(Qt::Key_S, "s");
    EXPECT_TRUE(taskState().JobSlow);
    press(Qt::Key_S, "S");
    EXPECT_FALSE(taskState().JobSlow);

    // Space pauses until it comes again.
    bool wasPaused = false;
    // The timer must be started before Space is pressed. That press does not return while the task
    // is paused; it keeps processing events, and the second Space from the timer ends the wait.
    // Without the timer the test would hang at the press.
    QTimer::singleShot(50, [&] {
        wasPaused = taskState().JobPaused;
        press(Qt::Key_Space, " ");
    });
    press(Qt::Key_Space, " ");
    EXPECT_TRUE(wasPaused);
    EXPECT_FALSE(taskState().JobPaused);

    press(Qt::Key_Escape);
    EXPECT_FALSE(TaskGoesOn());
}

TEST_F(PictureWindowTest, ATaskLocksThePictureButLeavesItsKeys) {
    frmPic* w = window(100, 100, 300, 300);
    main->mdiArea()->setActiveSubWindow(w);
    // BeginTask gets no picture, so the current one is set beforehand; it is the one that is
    // locked and whose size gives the progress total. For 100 x 100 pixels 100 / 256 is 0 in whole
    // numbers, which makes 1 x 1 = 1.
    state().CurrentPicture = w;
    BeginTask(Task::ForceGrayScale);
    EXPECT_FALSE(w->Picture1->isEnabled());
    EXPECT_EQ(taskState().ProgressTotal, float((1 + 100 / 256) * (1 + 100 / 256)));
    // Qt widgets ignore key presses while disabled, so Escape is sent to the inner area around the
    // locked picture. It has to stop the task from there.
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(w->inner, &escape);
    EXPECT_FALSE(TaskGoesOn());
    EndTask();
    EXPECT_TRUE(w->Picture1->isEnabled());
}

TEST_F(PictureWindowTest, PressOnThePictureSetsInFocus) {
    frmPic* w = window(100, 100, 300, 300);
    EXPECT_FALSE(w->inFocus);
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(5, 5), QPointF(5, 5), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(w->Picture1, &press);
    EXPECT_TRUE(w->inFocus);
}

TEST_F(PictureWindowTest, UnitMarkersFollowTheUnitTable) {
    frmPic* w = CreatePictureWindow();
    // Asking for marker 12 extends the arrays to at least 13 elements, since units are used
    // directly as indices. A marker is a child of the picture, so its position is in picture
    // coordinates and it scrolls along. A negative number is refused with false.
    EXPECT_TRUE(w->ensureUnitMarker(12));
    ASSERT_GE(w->Label4.size(), 13u);
    EXPECT_NE(w->Image1[12], nullptr);
    EXPECT_EQ(w->Label4[12]->parent(), w->Picture1);
    EXPECT_FALSE(w->ensureUnitMarker(-1));
}

} // namespace
