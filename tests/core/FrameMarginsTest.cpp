// Windows open whole on the screen: once framed, a window shown partly off
// the free part of the screen is moved onto it, and a window that asked for
// its frame's corner gets it there. The offscreen platform frames a window
// as it shows, as a desktop's manager does a moment later.
#include "core/FrameMargins.h"

#include <QApplication>
#include <QDialog>
#include <QScreen>
#include <gtest/gtest.h>

namespace {

QRect FreeArea() { return QGuiApplication::primaryScreen()->availableGeometry(); }

struct ShownCase {
    const char* name;
    QRect client;                // where the program puts the window's client area
    Qt::WindowFlags flags;
    bool moved;                  // expected to be moved onto the screen
};

class ShownWindow : public ::testing::TestWithParam<ShownCase> {};

TEST_P(ShownWindow, LiesWholeOnTheScreenOnceFramed) {
    KeepShownWindowsOnScreen();
    const ShownCase& c = GetParam();
    QDialog window(nullptr, c.flags);
    window.setGeometry(c.client);
    window.show();
    QApplication::processEvents();
    const QRect free = FreeArea();
    if (c.moved) {
        EXPECT_TRUE(free.contains(window.frameGeometry()) ||
                    window.frameGeometry().topLeft() == free.topLeft())
            << c.name << ": the frame lies at " << window.frameGeometry().x() << ", " << window.frameGeometry().y();
        EXPECT_EQ(window.size(), c.client.size()) << c.name << ": moved, not resized";
    } else {
        EXPECT_EQ(window.geometry(), c.client) << c.name << ": let be";
    }
}


INSTANTIATE_TEST_SUITE_P(
    Cases, ShownWindow,
    ::testing::Values(ShownCase{"PastTheLeftEdge", QRect(-50, 100, 200, 100), Qt::Dialog, true},
                      ShownCase{"AboveTheTop", QRect(100, -20, 200, 100), Qt::Dialog, true},
                      ShownCase{"PastTheBottomRight", QRect(700, 750, 200, 100), Qt::Dialog, true},
                      ShownCase{"LargerThanTheScreen", QRect(30, 30, 3000, 3000), Qt::Dialog, true},
                      ShownCase{"ToolWindowPastTheRight", QRect(760, 10, 200, 100), Qt::Tool, true},
                      ShownCase{"AlreadyWhole", QRect(100, 100, 200, 100), Qt::Dialog, false},
                      ShownCase{"BorderlessIsLetBe", QRect(-50, -50, 200, 100),
                                Qt::Dialog | Qt::FramelessWindowHint, false}),
    [](const ::testing::TestParamInfo<ShownCase>& info) { return std::string(info.param.name); });

TEST(FrameCorner, TheFrameCornerAskedForIsWhereTheFrameLands) {
    for (const QPoint corner : {QPoint(0, 0), QPoint(120, 40)}) {
        QDialog window;
        window.resize(200, 100);
        // Placed with a guess of the frame before it is shown.
        window.setGeometry(QRect(corner + QPoint(7, 31), window.size()));
        PlaceFrameCornerOnceFramed(&window, corner);
        window.show();
        QApplication::processEvents();
        EXPECT_EQ(window.frameGeometry().topLeft(), corner);
    }
}

TEST(FrameCorner, ACornerThatWouldLeaveTheFrameOffTheScreenIsBroughtIn) {
    QDialog window;
    window.resize(200, 100);
    PlaceFrameCornerOnceFramed(&window, QPoint(790, -10));
    window.show();
    QApplication::processEvents();
    EXPECT_TRUE(FreeArea().contains(window.frameGeometry()))
        << window.frameGeometry().x() << ", " << window.frameGeometry().y();
    EXPECT_EQ(window.frameGeometry().right(), FreeArea().right());
    EXPECT_EQ(window.frameGeometry().top(), FreeArea().top());
}

} // namespace
