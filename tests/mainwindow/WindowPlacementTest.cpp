#include "mainwindow/WindowPlacement.h"

#include <QGuiApplication>
#include <QScreen>
#include <gtest/gtest.h>

#include <cmath>

using namespace mainwindow;

namespace {

struct PlacementCase {
    const char* name;
    StoredBounds_twips stored;
    std::int16_t childState;
};

class MainPlacementChoice : public ::testing::TestWithParam<PlacementCase> {};

// A 1280 x 800 pixel screen at 15 twips per pixel.
const QSizeF kScreen_twips(19200, 12000);

TEST_P(MainPlacementChoice, UsesStoredBoundsOnlyWhenTheyFitTheScreen) {
    const PlacementCase& c = GetParam();
    const MainPlacement p = ChooseMainPlacement(c.stored, kScreen_twips);
    EXPECT_EQ(p.childState, c.childState);
    if (c.childState == kWindowMaximised) {
        // Maximised over the default restore bounds.
        EXPECT_EQ(p.bounds.left, 1000);
        EXPECT_EQ(p.bounds.top, 1000);
        EXPECT_EQ(p.bounds.width, 6500);
        EXPECT_EQ(p.bounds.height, 6500);
    } else {
        EXPECT_EQ(p.bounds.left, c.stored.left);
        EXPECT_EQ(p.bounds.width, c.stored.width);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Bounds, MainPlacementChoice,
    ::testing::Values(PlacementCase{"defaults", {1000, 1000, 6500, 6500}, kWindowNormal},
                      PlacementCase{"saved_normal", {300, 450, 15000, 9000}, kWindowNormal},
                      PlacementCase{"saved_maximised_zeros", {0, 0, 0, 0}, kWindowMaximised},
                      PlacementCase{"height_equals_screen", {0, 0, 8000, 12000}, kWindowMaximised},
                      PlacementCase{"height_just_below_screen", {0, 0, 8000, 11999}, kWindowNormal},
                      PlacementCase{"left_at_screen_width", {19200, 0, 8000, 6000}, kWindowMaximised},
                      PlacementCase{"negative_top", {100, -15, 8000, 6000}, kWindowMaximised},
                      PlacementCase{"negative_left", {-1, 100, 8000, 6000}, kWindowMaximised},
                      PlacementCase{"zero_height", {100, 100, 8000, 0}, kWindowMaximised}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Twips, ConvertThroughTheScreenResolution) {
    // The offscreen platform the tests run on reports 96 dpi: 15 twips a pixel.
    if (QGuiApplication::platformName() == QLatin1String("offscreen")) {
        EXPECT_DOUBLE_EQ(TwipsPerPixelX(), 15.0);
        EXPECT_DOUBLE_EQ(TwipsPerPixelY(), 15.0);
    }
    EXPECT_EQ(TwipsToPixelsX(PixelsToTwipsX(433)), 433);
    EXPECT_EQ(TwipsToPixelsY(PixelsToTwipsY(20)), 20);
}

// Whatever the platform, the conversions follow the primary screen's own
// logical resolution: an inch (1440 twips) is that many pixels.
TEST(Twips, FollowThePrimaryScreensResolution) {
    const QScreen* screen = QGuiApplication::primaryScreen();
    ASSERT_NE(screen, nullptr);
    const double dpiX = screen->logicalDotsPerInchX(), dpiY = screen->logicalDotsPerInchY();
    EXPECT_DOUBLE_EQ(TwipsPerPixelX(), kTwipsPerInch / dpiX);
    EXPECT_DOUBLE_EQ(TwipsPerPixelY(), kTwipsPerInch / dpiY);
    EXPECT_EQ(TwipsToPixelsX(kTwipsPerInch), std::lround(dpiX));
    // The default restore bounds, 6500 twips square.
    const StoredBounds_twips d;
    EXPECT_EQ(TwipsToPixelsX(d.width), std::lround(d.width * dpiX / kTwipsPerInch));
    EXPECT_EQ(TwipsToPixelsY(d.height), std::lround(d.height * dpiY / kTwipsPerInch));
    EXPECT_DOUBLE_EQ(PixelsToTwipsX(433), 433 * kTwipsPerInch / dpiX);
    EXPECT_DOUBLE_EQ(PixelsToTwipsY(20), 20 * kTwipsPerInch / dpiY);
}

} // namespace

namespace {

// With nothing stored, the main window opens over three quarters of the free
// part of the screen each way, in its middle: on a 1280 x 1024 screen once a
// 433 x 433 window in its corner.
TEST(FirstStart, ThreeQuartersOfTheFreeScreenInItsMiddle) {
    const struct {
        QRectF free_twips;
    } cases[] = {{QRectF(0, 0, 19200, 15360)}, {QRectF(0, 450, 15360, 11070)}};
    for (const auto& c : cases) {
        const StoredBounds_twips b = FirstStartBounds(c.free_twips);
        EXPECT_DOUBLE_EQ(b.width, c.free_twips.width() * 0.75);
        EXPECT_DOUBLE_EQ(b.height, c.free_twips.height() * 0.75);
        EXPECT_DOUBLE_EQ(b.left + b.width / 2, c.free_twips.center().x());
        EXPECT_DOUBLE_EQ(b.top + b.height / 2, c.free_twips.center().y());
        // Bounds the placement takes as they are, not maximised.
        const MainPlacement p = ChooseMainPlacement(b, c.free_twips.size() + QSizeF(0, c.free_twips.top()));
        EXPECT_EQ(p.childState, kWindowNormal);
    }
}

// The first window is wide enough for its status bar's read-out where the
// screen has the room: on a 1024 x 768 screen three quarters (768 px) cut
// it; on a narrower screen it takes the screen's width, no more.
TEST(FirstStart, WideEnoughForTheReadOutWhereTheScreenHasRoom) {
    const struct {
        double free_width_twips, least_twips, width_twips;
    } cases[] = {
        {15360, 13000, 13000},   // 1024 px: wider than three quarters
        {15360, 9000, 11520},    // three quarters already enough
        {12000, 13000, 12000},   // the whole width, no more
    };
    for (const auto& c : cases) {
        const QRectF free(0, 0, c.free_width_twips, 11520);
        const StoredBounds_twips b = FirstStartBounds(free, c.least_twips);
        EXPECT_DOUBLE_EQ(b.width, c.width_twips) << c.least_twips;
        EXPECT_DOUBLE_EQ(b.left + b.width / 2, free.center().x());
        EXPECT_DOUBLE_EQ(b.height, free.height() * 0.75);
    }
}

} // namespace
