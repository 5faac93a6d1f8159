// 3D and stereo pictures with the main window open: the properties dialog
// (boxes, bars, captions, Cancel, Show nets), drawing a 3D picture into a
// new window, a source that cannot be read, the stereo picture and its
// cursor.
#include "views/Picture3D.h"
#include "core/ReadableText.h"
#include "views/StereoMarker.h"
#include "views/StereoPicture.h"
#include "views/View3D.h"
#include "views/frm3Dpic.h"

#include "core/ProgramSettings.h"
#include "pictures/OpenPicture.h"
#include "pictures/RasterHelpers.h"
#include "tests/pictures/RenderFixtures.h"

#include <QLabel>
#include <QLineEdit>
#include <QScrollBar>
#include <cstring>

namespace {

// Runs the 3D picture dialog, the 3D and stereo drawing calls and the stereo cursor against a
// small synthetic map of 61 by 41 posts. Dialog, drawing calls and tests meet in global state: the
// view parameters and terms, the view hooks, the current picture and the task state. A test sets
// these or moves the dialog's controls, makes one call, then reads the result back from the window
// and the same globals. The fixture therefore saves the view before each test and puts it back
// afterwards. The cursor's geometry and depth limits are checked on plain values, without a
// window.
class Picture3DWindows : public rendertest::PictureWindowTest {
protected:
    void SetUp() override {
        rendertest::PictureWindowTest::SetUp();
        // Copied before the lines below change the view, so that TearDown restores what the test
        // found.
        savedView = views::state();
        // A fixed area keeps the default size and centre independent of the real main window.
        views::neighbours().mapAreaPixels = [] { return QSize(801, 500); };
        // 61 by 41 posts enclose 60 by 40 cells, the w3 and h3 expected of a drawn picture.
        rendertest::SetMap(61, 41, [](int c, int r) { return 200 + 5 * c + 3 * r; });
        views::Set3DViewParameters(false);
        // The cursor is global too; without this reset a test would start from the position and
        // depth an earlier one left.
        views::stereoMarker() = views::StereoMarkerState{};
    }
    void TearDown() override {
        views::state() = savedView;
        // Drops the lambda set in SetUp, so later tests do not see the 801 by 500 area.
        views::neighbours() = views::ViewNeighbours{};
        rendertest::PictureWindowTest::TearDown();
    }
    // The 2D map picture of the current map: one pixel per post, a colour per column.
    frmPic* sourcePicture() {
        frmPic* w = pictures::LoadPictureFile(QString(), -1);
        EXPECT_NE(w, nullptr);
        const terrain::MapCorners& k = terrain::state().mapCorners;
        // The corners tie the picture to the map; the stereo test later expects them copied to its
        // own window.
        w->lon1 = k.lon1, w->lat1 = k.lat1, w->lon2 = k.lon2, w->lat2 = k.lat2;
        w->lon3 = k.lon3, w->lat3 = k.lat3, w->lon4 = k.lon4, w->lat4 = k.lat4;
        QImage& image = w->Picture1->image();
        // Red reaches 4 x 60 = 240 and green falls to 255 - 3 x 40 = 135, so no channel leaves
        // 0..255.
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) image.setPixel(x, y, qRgb(4 * x, 255 - 3 * y, 90));
        w->Picture1->MakePersistent();
        return w;
    }
    views::ViewState savedView;
};

TEST_F(Picture3DWindows, ANewPictureDialogShowsTheDefaultsOfAn801By500Area) {
    frm3Dpic dialog(nullptr, main);
    EXPECT_EQ(dialog.Text1->text(), QStringLiteral("801"));
    EXPECT_EQ(dialog.Text2->text(), QStringLiteral("500"));
    // The centre is half the size in whole pixels: 801 / 2 gives 400.
    EXPECT_EQ(dialog.HScroll1->value(), 400);
    EXPECT_EQ(dialog.VScroll1->value(), 250);
    // The horizontal angle is padded to three digits, the vertical one to two.
    EXPECT_EQ(dialog.Label1[0]->text(), QStringLiteral("Horizontal angle 010\u00B0"));
    EXPECT_EQ(dialog.Label1[1]->text(), QStringLiteral("Vertical angle 40\u00B0"));
    EXPECT_EQ(dialog.Label1[2]->text(), QStringLiteral("Relative distance 850"));
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("New 3D picture properties"));
}

TEST_F(Picture3DWindows, AWidthBelowTheRangeTurnsRedAndCentresOnTheLeastWidth) {
    frm3Dpic dialog(nullptr, main);
    dialog.Text1->setText(QStringLiteral("150"));
    EXPECT_EQ(dialog.Text1->palette().color(QPalette::Text), RefusedTextColour(dialog.Text1));
    // The typed 150 is refused, yet the view takes the least width, 200; its centre (100) and the
    // bar's range follow that value, not the text.
    EXPECT_EQ(views::state().View3DParameters.PictureWidth, 200);
    EXPECT_EQ(views::state().View3DParameters.ofx, 100.0f);
    EXPECT_EQ(dialog.HScroll1->maximum(), 200);
}

TEST_F(Picture3DWindows, CancelPutsTheViewBackExactlyButKeepsTheNetworksElevation) {
    views::ViewParameters& v = views::state().View3DParameters;
    // A fraction that a float holds exactly: a view rebuilt from the whole-number scroll bars
    // would lose the .25.
    v.hmoy = 437.25f;
    const views::ViewParameters before = v;
    const float netBefore = programSettings().views.NetHeight_m;
    {
        // The inner scope destroys the dialog before the comparison, so whatever closing it does
        // to the view is covered as well.
        frm3Dpic dialog(nullptr, main);
        dialog.HScroll2->setValue(90);
        dialog.VScroll2->setValue(12);
        dialog.Text2->setText(QStringLiteral("345"));
        dialog.HScroll6->setValue(1234);
        EXPECT_EQ(dialog.Label1[5]->text(), QStringLiteral("Networks elevation  1234m"));
        dialog.Command2->click();
    }
    // Comparing bytes also catches a field that came back only nearly equal.
    EXPECT_EQ(std::memcmp(&v, &before, sizeof v), 0);
    EXPECT_EQ(programSettings().views.NetHeight_m, 1234.0f);
    // The elevation is a program setting that outlives Cancel and is not restored by TearDown, so
    // the test does it.
    programSettings().views.NetHeight_m = netBefore;
}

TEST_F(Picture3DWindows, ShowNetsKeepsTheDialogsViewForTheNextDraw) {
    // An open 3D picture with a view of its own: projecting onto it loads that view.
    frmPic* other = pictures::LoadPictureFile(QString(), PicType::View3D);
    ASSERT_NE(other, nullptr);
    const terrain::MapCorners& k = terrain::state().mapCorners;
    other->lon1 = k.lon1, other->lat1 = k.lat1, other->lon2 = k.lon2, other->lat2 = k.lat2;
    other->lon3 = k.lon3, other->lat3 = k.lat3, other->lon4 = k.lon4, other->lat4 = k.lat4;
    // Values unlike the dialog's, so that a view left over from this picture would show in the
    // comparison.
    other->amplx = 2, other->phi = 70, other->theta = 200, other->disto = 1500, other->aper = 3;
    other->size = 10, other->ofx = 10, other->ofy = 10, other->w3 = 60, other->h3 = 40, other->q3 = 0.01f;
    frm3Dpic dialog(nullptr, main);
    dialog.HScroll2->setValue(33);
    // Taken after the bar has moved and before the click, so it holds the user's unsaved change.
    const views::ViewParameters mine = views::state().View3DParameters;
    dialog.Command4->click();
    EXPECT_EQ(std::memcmp(&views::state().View3DParameters, &mine, sizeof mine), 0);
    // The terms are derived from the parameters; restoring only the parameters would leave the
    // next draw projecting with the other picture's view.
    EXPECT_EQ(views::state().terms.st, views::DeriveViewTerms(mine, 60, 40).st);
}

TEST_F(Picture3DWindows, DrawMakesANamedPictureThatKeepsItsView) {
    frmPic* source = sourcePicture();
    // The drawing takes its colours from the current picture, so this must be set before the call.
    pictures::state().CurrentPicture = source;
    views::ViewParameters& v = views::state().View3DParameters;
    v.PictureWidth = 320, v.PictureHeight = 200, v.ofx = 160, v.ofy = 100;
    views::picture3DState().New3DPictureFlag = true;
    // Read before drawing, because the new picture is named after the next number.
    const std::int16_t before = views::picture3DState().Pic3DCounter;
    frmPic* w = views::Draw3DPicture();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->filename, QStringLiteral("Pic3D%1.bmp").arg(before + 1));
    EXPECT_EQ(w->Source, QStringLiteral("3D picture"));
    EXPECT_EQ(w->Pictype, PicType::View3D);
    EXPECT_EQ(w->Picture1->ScaleWidth(), 320);
    EXPECT_EQ(w->Picture1->ScaleHeight(), 200);
    EXPECT_EQ(w->w3, 60.0f);
    EXPECT_EQ(w->h3, 40.0f);
    EXPECT_EQ(w->theta, v.theta);
    EXPECT_EQ(w->hmoy, terrain::state().mapHeader.hmoy);
    EXPECT_FALSE(TaskGoesOn());
    // Drawn and kept: the picture differs from the grey background.
    const QImage kept = w->Picture1->Picture();
    ASSERT_FALSE(kept.isNull());
    // Counts the pixels that are not background grey; more than 1000 of the 320 x 200 = 64000 must
    // be drawn.
    int coloured = 0;
    for (int y = 0; y < kept.height(); ++y)
        for (int x = 0; x < kept.width(); ++x) coloured += (kept.pixel(x, y) & 0xFFFFFFu) != 0x808080u;
    EXPECT_GT(coloured, 1000);
}

TEST_F(Picture3DWindows, AnUnreadableSourceEndsTheTaskWithItsMessage) {
    pictures::state().CurrentPicture = nullptr;
    views::picture3DState().New3DPictureFlag = true;
    frmPic* w = views::Draw3DPicture();
    // Even a failed draw returns its window, which must be usable again and not left disabled.
    ASSERT_NE(w, nullptr);
    EXPECT_FALSE(TaskGoesOn());
    EXPECT_EQ(taskState().StatusText, QStringLiteral("No valid 2D source picture"));
    EXPECT_TRUE(w->isEnabled());
}

struct MarkerCase {
    float depth;
    int redLeft, cyanLeft;   // relative to X
};

class StereoCursor : public ::testing::TestWithParam<MarkerCase> {};

// A square is 9 pixels wide, so at depth 0 both start 4 left of X. Depth 30 moves red 15 right and
// cyan 15 left: 15 - 4 = 11 and -15 - 4 = -19, which are 30 apart. A negative depth swaps the
// sides.
TEST_P(StereoCursor, PlacesItsSquaresDepthPixelsApart) {
    const MarkerCase& c = GetParam();
    const views::StereoMarkerSquares s = views::StereoMarkerGeometry({100, 50, c.depth});
    EXPECT_EQ(s.red.left() - 100, c.redLeft);
    EXPECT_EQ(s.cyan.left() - 100, c.cyanLeft);
    EXPECT_EQ(s.red.left() - s.cyan.left(), int(c.depth));
    EXPECT_EQ(s.red.top(), 46);
    // Each frame reaches one pixel beyond a square on every side, hence 11 by 11 from y 45. The
    // cyan frame surrounds the red square and the red frame the cyan one.
    EXPECT_EQ(s.cyanFrame, QRect(s.red.left() - 1, 45, 11, 11));
    EXPECT_EQ(s.redFrame, QRect(s.cyan.left() - 1, 45, 11, 11));
    EXPECT_EQ(s.red.size(), QSize(9, 9));
}

// The depths 1 and -1 show where an odd pixel goes: to red when positive, to cyan when negative.
INSTANTIATE_TEST_SUITE_P(Depths, StereoCursor,
                         ::testing::Values(MarkerCase{0, -4, -4}, MarkerCase{1, -3, -4}, MarkerCase{-1, -4, -3},
                                           MarkerCase{30, 11, -19}, MarkerCase{-10, -9, 1}));

TEST(StereoCursorDepth, StaysWithinMinusTenAndThirty) {
    views::StereoMarkerState m{5, 5, 30};
    // With true the fourth argument is a step in depth, which stops at the limit.
    views::MoveStereoMarker(m, 0, 0, 1, true);
    EXPECT_EQ(m.depth, 30);
    m.depth = -10;
    views::MoveStereoMarker(m, 0, 0, -1, true);
    EXPECT_EQ(m.depth, -10);
    // With false the position is set and the depth argument, here 7, is ignored.
    views::MoveStereoMarker(m, 40, 60, 7, false);
    EXPECT_EQ(m.x, 40);
    EXPECT_EQ(m.y, 60);
    EXPECT_EQ(m.depth, -10);
    EXPECT_FLOAT_EQ(views::StereoDepthScale(300, 300), 0.1f);
}

TEST_F(Picture3DWindows, TheStereoPictureHasTheGridsSizeAndTheSourcesCornersAndShowsTheCursor) {
    frmPic* source = sourcePicture();
    frmPic* w = views::DrawStereoPicture();
    ASSERT_NE(w, nullptr);
    EXPECT_NE(w, source);
    EXPECT_EQ(w->Source, QStringLiteral("Stereo - Stereoscopic view (Red and Blue)"));
    // One pixel per post, so 61 by 41 and not the 60 by 40 cells.
    EXPECT_EQ(w->Picture1->ScaleWidth(), 61);
    EXPECT_EQ(w->Picture1->ScaleHeight(), 41);
    EXPECT_EQ(w->lon1, source->lon1);
    EXPECT_EQ(w->lat3, source->lat3);
    EXPECT_FALSE(w->Picture1->Picture().isNull());
    EXPECT_FALSE(TaskGoesOn());

    views::UpdateStereoMarker(w, 20, 30, 0, false);
    for (const OverlayShape& s : w->Shape1) EXPECT_TRUE(s.Visible());
    // Depth 0 puts the square's left edge 4 pixels before x: 20 - 4 = 16.
    EXPECT_EQ(w->Shape1[0].Left(), 16);
    // An ordinary map picture must not get the cursor, even when asked with the same arguments.
    views::UpdateStereoMarker(source, 20, 30, 0, false);
    for (const OverlayShape& s : source->Shape1) EXPECT_FALSE(s.Visible());
}

} // namespace
