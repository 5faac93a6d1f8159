// A window that asked for its frame's corner gets it there, as near as
// keeps the frame on the free part of the screen. The offscreen platform
// frames a window as it shows, as a desktop's manager does a moment later.
#include "core/FrameMargins.h"

#include <QApplication>
#include <QDialog>
#include <QScreen>
#include <QWidget>
#include <gtest/gtest.h>

namespace {

QRect FreeArea() { return QGuiApplication::primaryScreen()->availableGeometry(); }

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

// A window not yet shown has no frame, whatever its geometry says: a tool
// window made from a child once reported a margin of -1 px, read as a frame,
// and the radio link window was placed with no room for its title bar.
// Moved before it is shown, while shown and framed, or shown but not yet
// framed, the frame's corner lands where it was asked.
TEST(FrameCorner, MoveFrameToPutsTheFrameCornerThereWhenTheFrameIsKnownOrNot) {
    enum class When { BeforeShowing, WhenFramed, JustShown };
    const struct {
        const char* what;
        When when;
        QPoint corner;
    } cases[] = {{"before showing", When::BeforeShowing, QPoint(0, 0)},
                 {"framed", When::WhenFramed, QPoint(0, 0)},
                 {"framed, inside", When::WhenFramed, QPoint(150, 60)},
                 {"just shown", When::JustShown, QPoint(0, 0)}};
    for (const auto& c : cases) {
        QWidget owner;
        owner.resize(300, 200);
        owner.show();
        QApplication::processEvents();
        auto* tool = new QWidget(&owner);
        tool->setWindowFlags(Qt::Tool);
        tool->resize(180, 90);
        EXPECT_TRUE(FrameMarginsOf(tool).isNull()) << c.what << ": a window never shown has no frame";
        if (c.when == When::BeforeShowing) MoveFrameTo(tool, c.corner);
        tool->show();
        if (c.when == When::JustShown) MoveFrameTo(tool, c.corner);
        QApplication::processEvents();
        if (c.when == When::WhenFramed) {
            ASSERT_FALSE(FrameMarginsOf(tool).isNull()) << c.what;
            MoveFrameTo(tool, c.corner);
        }
        for (int i = 0; i < 5; ++i) QApplication::processEvents();
        EXPECT_EQ(tool->frameGeometry().topLeft(), c.corner) << c.what;
        EXPECT_TRUE(FreeArea().contains(tool->frameGeometry())) << c.what;
    }
}

} // namespace
