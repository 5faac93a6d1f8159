// Windows open and grow whole on the screen: once framed, a window shown
// partly off the free part of the screen is moved onto it, and a shown
// window that grows past the screen's edge is moved back onto it, as long
// as it lay whole on it before. The offscreen platform frames a window as it
// shows, as a desktop's manager does a moment later.
#include "core/WindowsKeptOnScreen.h"

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QScreen>
#include <QVBoxLayout>
#include <gtest/gtest.h>

namespace {

QRect FreeArea() { return QGuiApplication::primaryScreen()->availableGeometry(); }

enum class Expected { LetBe, Moved, Fitted };

struct ShownCase {
    const char* name;
    QRect client;                // where the program puts the window's client area
    Qt::WindowFlags flags;
    Expected expected;
};

class ShownWindow : public ::testing::TestWithParam<ShownCase> {};

TEST_P(ShownWindow, LiesWholeOnTheScreenOnceFramed) {
    KeepWindowsOnScreen();
    const ShownCase& c = GetParam();
    QDialog window(nullptr, c.flags);
    window.setGeometry(c.client);
    window.show();
    QApplication::processEvents();
    const QRect free = FreeArea();
    if (c.expected == Expected::LetBe) {
        EXPECT_EQ(window.geometry(), c.client) << c.name << ": let be";
        return;
    }
    EXPECT_TRUE(free.contains(window.frameGeometry()))
        << c.name << ": the frame lies at " << window.frameGeometry().x() << ", " << window.frameGeometry().y()
        << " (" << window.frameGeometry().width() << " x " << window.frameGeometry().height() << ")";
    if (c.expected == Expected::Moved) {
        EXPECT_EQ(window.size(), c.client.size()) << c.name << ": moved, not resized";
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ShownWindow,
    ::testing::Values(ShownCase{"PastTheLeftEdge", QRect(-50, 100, 200, 100), Qt::Dialog, Expected::Moved},
                      ShownCase{"AboveTheTop", QRect(100, -20, 200, 100), Qt::Dialog, Expected::Moved},
                      ShownCase{"PastTheBottomRight", QRect(700, 750, 200, 100), Qt::Dialog, Expected::Moved},
                      // Made as small as the screen, then moved onto it.
                      ShownCase{"LargerThanTheScreen", QRect(30, 30, 3000, 3000), Qt::Dialog, Expected::Fitted},
                      ShownCase{"ToolWindowPastTheRight", QRect(760, 10, 200, 100), Qt::Tool, Expected::Moved},
                      ShownCase{"AlreadyWhole", QRect(100, 100, 200, 100), Qt::Dialog, Expected::LetBe},
                      ShownCase{"BorderlessIsLetBe", QRect(-50, -50, 200, 100),
                                Qt::Dialog | Qt::FramelessWindowHint, Expected::LetBe}),
    [](const ::testing::TestParamInfo<ShownCase>& info) { return std::string(info.param.name); });

// A dialog whose layout grows when a wider control is shown in it, as a
// page of larger controls is shown: the layout widens the window itself.
struct GrowCase {
    const char* name;
    int fromRight_px;   // the window's left edge this far left of the screen's right edge
    int widerBy_px;     // how much wider the shown control makes the window
    bool moved;
};

class GrowingWindow : public ::testing::TestWithParam<GrowCase> {};

TEST_P(GrowingWindow, StaysWholeOnTheScreenAsItGrows) {
    KeepWindowsOnScreen();
    const GrowCase& c = GetParam();
    QDialog window;
    auto* layout = new QVBoxLayout(&window);
    auto* narrow = new QLabel(QStringLiteral("page"), &window);
    narrow->setFixedSize(300, 100);
    auto* wide = new QLabel(QStringLiteral("a wider page"), &window);
    wide->setFixedSize(300 + c.widerBy_px, 100);
    wide->hide();
    layout->addWidget(narrow);
    layout->addWidget(wide);
    window.show();
    QApplication::processEvents();
    const QRect free = FreeArea();
    window.move(free.right() - c.fromRight_px, free.top() + 100);
    QApplication::processEvents();
    const QPoint placed = window.pos();
    const QSize before = window.size();

    narrow->hide();   // the page shown instead
    wide->show();
    QApplication::processEvents();
    ASSERT_GT(window.width(), before.width()) << c.name << ": the window did not grow";
    if (c.moved)
        EXPECT_TRUE(free.contains(window.frameGeometry()))
            << c.name << ": the frame lies at " << window.frameGeometry().x() << ", " << window.frameGeometry().y()
            << " (" << window.frameGeometry().width() << " wide)";
    else
        EXPECT_EQ(window.pos(), placed) << c.name << ": let be";
}

INSTANTIATE_TEST_SUITE_P(
    Cases, GrowingWindow,
    ::testing::Values(GrowCase{"GrowsPastTheRightEdge", 360, 300, true},
                      GrowCase{"GrowsInsideTheScreen", 700, 100, false},
                      // Dragged partly off the screen by the user: let be.
                      GrowCase{"AlreadyPartlyOff", 200, 300, false}),
    [](const ::testing::TestParamInfo<GrowCase>& info) { return std::string(info.param.name); });

} // namespace
