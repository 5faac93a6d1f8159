#include "mainwindow/ToolbarStrip.h"
#include "tests/app/DarkPalette.h"

#include "core/TaskControl.h"
#include "core/TaskControlForTests.h"
#include "mainwindow/ToolbarIcons.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

using namespace mainwindow;

namespace {

class Strip : public ::testing::Test {
protected:
    void SetUp() override {
        ToolbarFlags shown;
        shown.fill(true);
        strip.resize(2000, 30);
        strip.layOut(2000, shown, false);
        strip.show();
    }
    void TearDown() override { SetTaskCodeForTests(0); }
    QPoint centre(int k) const { return strip.buttonLayout().imageRect(k).center(); }
    // A pointer move straight to the strip, whatever the window system's
    // idea of the pointer is.
    void moveTo(QPoint p, Qt::MouseButtons held = Qt::NoButton) {
        QMouseEvent move(QEvent::MouseMove, QPointF(p), QPointF(strip.mapToGlobal(p)), Qt::NoButton, held,
                         Qt::NoModifier);
        QApplication::sendEvent(&strip, &move);
    }
    ToolbarStrip strip;
};

TEST_F(Strip, StartsWithNothingHot) {
    EXPECT_EQ(strip.hotButtonIndex(), -1);
    EXPECT_EQ(strip.hotButtonState(), -1);
}

TEST_F(Strip, HoverDrawsTheButtonRaisedAndLeavingClearsIt) {
    moveTo(centre(4));
    EXPECT_EQ(strip.hotButtonIndex(), 4);
    EXPECT_EQ(strip.hotButtonState(), 0);
    moveTo(QPoint(centre(4).x(), 28));   // below every cell
    EXPECT_EQ(strip.hotButtonIndex(), -1);
}

TEST_F(Strip, TheFrameIsDrawnRoundTheHotButton) {
    const QRect image = strip.buttonLayout().imageRect(7);
    const QPoint frameTop(image.center().x(), image.top() - 3);
    const QColor before = strip.grab().toImage().pixelColor(frameTop);
    moveTo(image.center());
    const QImage hot = strip.grab().toImage();
    const QRgb light = strip.palette().color(QPalette::Light).rgb();
    const QRgb dark = strip.palette().color(QPalette::Dark).rgb();
    EXPECT_EQ(hot.pixelColor(frameTop).rgb(), light);   // raised: light above,
    EXPECT_EQ(hot.pixelColor(image.center().x(), image.bottom() + 4).rgb(), dark);   // shadow below
    EXPECT_NE(before.rgb(), light);
}

TEST_F(Strip, APressedButtonLetsGoWhenThePointerMovesAway) {
    QSignalSpy clicked(&strip, &ToolbarStrip::buttonClicked);
    QTest::mousePress(&strip, Qt::LeftButton, {}, centre(5));
    EXPECT_EQ(strip.hotButtonIndex(), 5);
    EXPECT_EQ(strip.hotButtonState(), 1);
    moveTo(centre(5) + QPoint(40, 0), Qt::LeftButton);
    EXPECT_EQ(strip.hotButtonIndex(), -1);
    QTest::mouseRelease(&strip, Qt::LeftButton, {}, centre(5) + QPoint(40, 0));
    EXPECT_EQ(clicked.count(), 0);
}

TEST_F(Strip, AClickDispatchesOnceAndClearsTheHotDrawing) {
    QSignalSpy clicked(&strip, &ToolbarStrip::buttonClicked);
    QTest::mouseClick(&strip, Qt::LeftButton, {}, centre(9));
    ASSERT_EQ(clicked.count(), 1);
    EXPECT_EQ(clicked.at(0).at(0).toInt(), 9);
    EXPECT_EQ(strip.hotButtonIndex(), -1);
}

TEST_F(Strip, RightButtonBesideTheButtonsAsksForTheChooserOnlyWhenIdle) {
    QSignalSpy chooser(&strip, &ToolbarStrip::chooserRequested);
    const QPoint empty(1990, 10);
    QTest::mouseClick(&strip, Qt::RightButton, {}, empty);
    EXPECT_EQ(chooser.count(), 1);
    SetTaskCodeForTests(Task::Draw2DMap);
    QTest::mouseClick(&strip, Qt::RightButton, {}, empty);
    EXPECT_EQ(chooser.count(), 1);
}

TEST_F(Strip, DuringATaskOnlyStopDispatches) {
    ToolbarFlags shown;
    shown.fill(true);
    SetTaskCodeForTests(Task::Draw2DMap);
    strip.layOut(2000, shown, true);
    QSignalSpy clicked(&strip, &ToolbarStrip::buttonClicked);
    QTest::mouseClick(&strip, Qt::LeftButton, {}, centre(kStopButton));
    ASSERT_EQ(clicked.count(), 1);
    EXPECT_EQ(clicked.at(0).at(0).toInt(), kStopButton);
}

// Button k's picture as drawn for `background`, laid on it.
QImage PictureOn(int k, const QColor& background, QSize size) {
    QImage out(size, QImage::Format_RGB32);
    out.fill(background);
    QPainter p(&out);
    p.drawPixmap(0, 0, ToolbarIconPixmap(k, 1.0, background));
    return out;
}

// The strip draws each picture for its own background, and draws them
// again when its palette changes (a desktop switched to a dark theme and
// back).
TEST_F(Strip, ThePicturesFollowThePalette) {
    const QImage light = strip.grab().toImage();
    strip.setPalette(darkpalette::DarkPalette());
    const QImage dark = strip.grab().toImage();
    const QColor darkBack = strip.palette().color(QPalette::Window);
    for (int k = 0; k < kStopButton; ++k) {
        const QRect image = strip.buttonLayout().imageRect(k);
        EXPECT_EQ(dark.copy(image), PictureOn(k, darkBack, image.size())) << "button " << k;
    }
    strip.setPalette(QPalette());
    EXPECT_EQ(strip.grab().toImage(), light);
}

} // namespace
