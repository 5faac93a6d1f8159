// A window that asked for its frame's corner gets it there, as near as
// keeps the frame on the free part of the screen. The offscreen platform
// frames a window as it shows, as a desktop's manager does a moment later.
#include "core/FrameMargins.h"

#include <QApplication>
#include <QDialog>
#include <QScreen>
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

} // namespace
