// Picture window helpers: the window switcher, blank copies, web PNG names,
// centring, and the map area of the main window.
#include "pictures/PictureHelpers.h"

#include "coordinates/CoordinateState.h"
#include "mainwindow/MainWindowHooks.h"
#include "mainwindow/StatusBar.h"
#include "mainwindow/ToolbarStrip.h"
#include "network/NetworkNeighbours.h"
#include "pictures/frmPic.h"
#include "pictures/frmPng.h"
#include "pictures/OpenPicture.h"
#include "pictures/PictureState.h"
#include "pictures/PictureWindows.h"
#include "tests/core/ModalDriver.h"
#include "tests/pictures/PictureFixtures.h"
#include "tests/pictures/RenderFixtures.h"

#include <QMdiArea>
#include <QPushButton>
#include <QScrollBar>
#include <gtest/gtest.h>

using namespace pictures;

namespace {

// The values are bits of one mask and are added to describe keys held together: Ctrl with Shift is
// 3.
constexpr int kCtrl = 2;
constexpr int kShift = 1;
constexpr int kAlt = 4;

// Positions count from 1 in load order. "last" is the position shown last, with 0 for none, and
// "expected" is the position to show, with 0 for no switch.
struct SwitchCase {
    const char* name;
    int key;
    int shift;
    int last;
    int count;
    int expected;
};

class Switcher : public ::testing::TestWithParam<SwitchCase> {};

TEST_P(Switcher, KeysSelectAPosition) {
    const SwitchCase& c = GetParam();
    EXPECT_EQ(SwitchTarget(c.key, c.shift, c.last, c.count), c.expected) << c.name;
}

// With Ctrl, a digit's position is its key code less 48, and 0 stands for 10. Shift adds ten:
// Ctrl+Shift+1 is 49 - 48 + 10 = 11, and Ctrl+Shift+plus from 2 moves eleven, to 13. Alt cancels
// nothing but adds no ten. Letters follow the same sum, so 65 gives 17. A target beyond the number
// of windows gives 0, as does a digit without Ctrl or Page Up with it.
INSTANTIATE_TEST_SUITE_P(
    Keys, Switcher,
    ::testing::Values(SwitchCase{"page down from none", 34, 0, 0, 3, 1},
                      SwitchCase{"page up from none", 33, 0, 0, 3, 0},
                      SwitchCase{"ctrl plus from none", 187, kCtrl, 0, 3, 1},
                      SwitchCase{"ctrl keypad minus", 109, kCtrl, 3, 3, 2},
                      SwitchCase{"ctrl 3", 51, kCtrl, 0, 3, 3},
                      SwitchCase{"ctrl 4 of three", 52, kCtrl, 0, 3, 0},
                      SwitchCase{"ctrl 0 is the tenth", 48, kCtrl, 0, 20, 10},
                      SwitchCase{"ctrl shift 1 is the eleventh", 49, kCtrl + kShift, 0, 20, 11},
                      SwitchCase{"ctrl shift 0 is the twentieth", 48, kCtrl + kShift, 0, 20, 20},
                      SwitchCase{"ctrl shift plus moves eleven", 107, kCtrl + kShift, 2, 20, 13},
                      SwitchCase{"ctrl alt digit without the ten", 50, kCtrl + kAlt, 0, 20, 2},
                      SwitchCase{"ctrl page up", 33, kCtrl, 2, 3, 0},
                      SwitchCase{"shift digit", 49, kShift, 0, 3, 0},
                      SwitchCase{"ctrl letter", 65, kCtrl, 0, 20, 17},
                      SwitchCase{"no windows", 34, 0, 0, 0, 0}),
    [](const auto& info) {
        // GoogleTest allows only letters, digits and underscores in these names, so a new case
        // name should use nothing but letters, digits and spaces, and must be unique.
        std::string n = info.param.name;
        for (char& ch : n)
            if (ch == ' ') ch = '_';
        return n;
    });

TEST(WebPngName, TakesTheNameUpToItsFirstDot) {
    // The folder is dropped, and so is everything from the first dot on, not just the extension:
    // "a.b.bmp" becomes "W_a.png".
    EXPECT_EQ(WebPngName("/maps/map.bmp"), "W_map.png");
    EXPECT_EQ(WebPngName("a.b.bmp"), "W_a.png");
    EXPECT_EQ(WebPngName("Picture3"), "W_Picture3.png");
}

class Helpers : public rendertest::PictureWindowTest {
protected:
    frmPic* picture(int width, int height) {
        // The empty file name gives a window without a file. The form is arranged after the size
        // is set, because its layout depends on the picture's size.
        frmPic* w = LoadPictureFile(QString(), 2);
        w->Picture1->setPictureSize(width, height);
        pictures::ArrangePictureForm(w);
        return w;
    }
};

TEST_F(Helpers, TheSwitcherFollowsTheLoadOrderAsWindowsClose) {
    frmPic* a = picture(50, 40);
    frmPic* b = picture(50, 40);
    frmPic* c = picture(50, 40);
    // The last position is shared state and may still hold a value from an earlier test.
    state().LastPicturePosition = 0;
    EXPECT_FALSE(SwitchPictureWindow(33, 0));   // Page Up from none
    ASSERT_TRUE(SwitchPictureWindow(51, kCtrl));   // Ctrl+3
    EXPECT_EQ(main->mdiArea()->activeSubWindow(), c);
    EXPECT_EQ(state().LastPicturePosition, 3);
    // Closing the first window moves the others down: b becomes 1 and c becomes 2. The remembered
    // position stays 3, so the next Page Up goes to 2, which is c again, and the one after that
    // reaches b.
    a->close();
    QApplication::processEvents();
    ASSERT_TRUE(SwitchPictureWindow(33, 0));   // Page Up: position 2 is now c
    EXPECT_EQ(main->mdiArea()->activeSubWindow(), c);
    EXPECT_EQ(state().LastPicturePosition, 2);
    ASSERT_TRUE(SwitchPictureWindow(33, 0));
    EXPECT_EQ(main->mdiArea()->activeSubWindow(), b);
    // The key reaches the switcher through the picture window.
    EXPECT_TRUE(b->KeyDown(34, 0));
    EXPECT_EQ(main->mdiArea()->activeSubWindow(), c);
}

TEST_F(Helpers, ANewNorthUpPictureCopiesTheGeoReferenceOverWhite) {
    frmPic* source = picture(70, 45);
    source->Pictype = PicType::Calibrated;
    // One coordinate of each corner gets its own value, so a mix-up between corners would show in
    // the copy.
    source->lon1 = 1;
    source->lat2 = 2;
    source->lon3 = 3;
    source->lat4 = 4;
    source->Source = QStringLiteral("Zoom of alps.bmp");
    source->Mapmode = 3;
    frmPic* copy = NewNorthUpPicture(source);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(state().CurrentPicture.data(), copy);
    EXPECT_EQ(copy->Pictype, PicType::Calibrated);
    EXPECT_EQ(copy->lon1, 1.0f);
    EXPECT_EQ(copy->lat4, 4.0f);
    EXPECT_EQ(copy->Source, "Zoom of alps.bmp");
    EXPECT_EQ(copy->Mapmode, 0);   // render values are not the copy's
    EXPECT_EQ(copy->Picture1->image().size(), QSize(70, 45));
    // The bottom right pixel is tested to show that the white reaches the far edge.
    EXPECT_EQ(copy->Picture1->image().pixel(69, 44), qRgb(255, 255, 255));
    EXPECT_TRUE(copy->PicIsNew);
    EXPECT_TRUE(main->isEnabled());
}

TEST_F(Helpers, AWebPngCopyIsNamedAndResetsTheOptions) {
    frmPic* source = picture(40, 30);
    source->filename = QStringLiteral("/maps/alps.bmp");
    PictureState& st = state();
    // Each option is set to the opposite of its default, so that the checks below can tell a reset
    // from a value that was never touched.
    st.PngOpacity = 10;
    st.PngWhiteTransparent = false;
    st.PngOptimizePalette = true;
    int shown = 0;
    // The options dialog is modal inside PrepareWebPng, so the handler is installed first;
    // clicking Command1 ends the dialog and lets the call return.
    testsupport::WhenModal<frmPng>([&](frmPng* d) {
        ++shown;
        d->Command1->click();
    });
    PrepareWebPng(source);
    EXPECT_EQ(shown, 1);
    frmPic* copy = st.CurrentPicture.data();
    ASSERT_NE(copy, source);
    EXPECT_EQ(copy->filename, "W_alps.png");
    EXPECT_EQ(copy->windowTitle(), "W_alps.png");
    EXPECT_EQ(st.PngOpacity, 255);
    EXPECT_TRUE(st.PngWhiteTransparent);
    EXPECT_FALSE(st.PngOptimizePalette);

    // A 3D view or a path picture has no web copy.
    const std::size_t windows = PictureWindows().size();
    source->Pictype = PicType::View3D;
    PrepareWebPng(source);
    source->Pictype = PicType::PathPicture;
    PrepareWebPng(source);
    EXPECT_EQ(PictureWindows().size(), windows);
}

TEST_F(Helpers, CentringScrollsAsFarAsTheRangeAllowsAndMarksWhenAsked) {
    frmPic* w = picture(2000, 1600);
    w->resize(600, 500);
    // Two degrees across 2000 pixels and 1.6 degrees down 1600 give about 1000 pixels per degree,
    // so longitude 1.0 and latitude 0.8 are the middle of the picture.
    w->Pictype = PicType::NorthUpMap;
    w->lon1 = w->lon4 = 0;
    w->lon2 = w->lon3 = 2;
    w->lat1 = w->lat2 = 1.6f;
    w->lat3 = w->lat4 = 0;
    ASSERT_TRUE(w->HScroll1->isVisible());
    ASSERT_TRUE(w->VScroll1->isVisible());
    CenterOnPoint(w, 1.0f, 0.8f, false);
    // The point lies at pixel 1999 / 2 = 999.5; half the visible width is taken off to bring it to
    // the centre. The scroll bar is as wide as the visible part.
    const int x = int(std::lround(1999 / 2.0 - w->HScroll1->width() / 2.0));
    EXPECT_NEAR(w->HScroll1->value(), x, 1);
    EXPECT_EQ(w->Picture1->x(), -w->HScroll1->value());
    // Near a corner: held at the end of the range.
    CenterOnPoint(w, 1.9999f, 0.0001f, true);
    EXPECT_EQ(w->HScroll1->value(), w->HScroll1->maximum());
    EXPECT_EQ(w->VScroll1->value(), w->VScroll1->maximum());
    int black = 0;   // the black ring around the point
    // The point falls at about pixel 1999, 1599, so much of the ring is cut off by the edges and
    // just a few black pixels can be expected in this 5 by 5 corner.
    for (int y = 1595; y < 1600; ++y)
        for (int x2 = 1995; x2 < 2000; ++x2) black += w->Picture1->image().pixel(x2, y) == qRgb(0, 0, 0);
    EXPECT_GE(black, 3);
    // A point off the picture changes nothing.
    const int before = w->HScroll1->value();
    CenterOnPoint(w, 5.0f, 5.0f, true);
    EXPECT_EQ(w->HScroll1->value(), before);

    // Every picture centres on the cursor; the text goes to the status line.
    coordinateState().CursorLon = 1.0f;
    coordinateState().CursorLat = 0.8f;
    // Called through the main window's hook, which is how other parts reach the pictures. The view
    // was left at the end of its range, so returning to x proves that it moved.
    mainwindow::hooks().redrawMarkersAllForms(QStringLiteral("Highest point"));
    EXPECT_NEAR(w->HScroll1->value(), x, 1);
    EXPECT_EQ(taskState().StatusText, "Highest point");
}

TEST_F(Helpers, TheMapAreaIsTheMainWindowsInnerSizeInPixelsWithItsLimits) {
    main->resize(1000, 800);
    QApplication::processEvents();
    // There are 1440 twips to the inch. At 96 dpi a pixel is 15 twips, so the 300 twips below are
    // 20 pixels and the 600 twips are 40.
    const double twipsPerPixel = 1440.0 / main->logicalDpiX();
    // The status bar's width less 300 twips.
    EXPECT_NEAR(GetMapAreaWidth(), main->statusPanel()->width() - 300 / twipsPerPixel, 1);
    EXPECT_GE(GetMapAreaHeight(), 200);
    EXPECT_LT(GetMapAreaHeight(), 800);
    EXPECT_EQ(network::neighbours().mapAreaPixels(), QSize(GetMapAreaWidth(), GetMapAreaHeight()));
    // Without tool and status bar: the window's width less 600 twips.
    main->toolbarStrip()->hide();
    main->statusPanel()->hide();
    EXPECT_NEAR(GetMapAreaWidth(), main->frameGeometry().width() - 600 / twipsPerPixel, 1);
    // Less the 40 pixels, a width of 420 would leave about 380, which is under the lower limit of
    // 400; the height is likewise held at its minimum of 200.
    main->resize(420, 240);
    QApplication::processEvents();
    EXPECT_EQ(GetMapAreaWidth(), 400);
    EXPECT_EQ(GetMapAreaHeight(), 200);
}

} // namespace
