// The full-screen view on the offscreen screen: centring, panning by keys and
// drags, clamping at the edges, and the keys that end it.
#include "pictures/PictureBox.h"
#include "pictures/frmFull.h"
#include "pictures/frmPic.h"
#include "tests/support/TestSupport.h"

#include <QDir>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <QPointer>
#include <QScreen>
#include <QTest>
#include <gtest/gtest.h>

using pictures::frmFull;

namespace {

QSize screenSize() { return QGuiApplication::primaryScreen()->geometry().size(); }

QImage picture(int w, int h) {
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(qRgb(200, 30, 40));
    return image;
}

// A shown view of a picture of the given size; deleted when closed.
QPointer<frmFull> showView(int w, int h) {
    auto* view = new frmFull(picture(w, h), nullptr);
    view->showFullScreen();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(view));
    return view;
}

void press(frmFull* view, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QTest::keyClick(view, key, modifiers);
}

void closeView(QPointer<frmFull>& view) {
    if (view) view->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

TEST(FullScreen, SmallPictureStaysCentredAndOtherKeysClose) {
    const QSize screen = screenSize();
    QPointer<frmFull> view = showView(100, 60);
    const QPoint centred((screen.width() - 100) / 2, (screen.height() - 60) / 2);
    EXPECT_EQ(view->pictureOffset(), centred);
    EXPECT_FALSE(view->horizontalPan());
    EXPECT_FALSE(view->verticalPan());
    EXPECT_EQ(view->palette().color(QPalette::Window), QColor(100, 100, 100));
    for (Qt::Key key : {Qt::Key_Left, Qt::Key_Right, Qt::Key_Up, Qt::Key_Down}) press(view, key);
    QTest::mousePress(view->Picture1, Qt::LeftButton, Qt::NoModifier, QPoint(10, 10));
    QTest::mouseMove(view->Picture1, QPoint(50, 40));
    QTest::mouseRelease(view->Picture1, Qt::LeftButton, Qt::NoModifier, QPoint(50, 40));
    EXPECT_EQ(view->pictureOffset(), centred);
    // Shift, Ctrl or Alt alone keep the view; another key closes it.
    for (Qt::Key key : {Qt::Key_Shift, Qt::Key_Control, Qt::Key_Alt}) {
        press(view, key, key == Qt::Key_Shift ? Qt::ShiftModifier
                         : key == Qt::Key_Control ? Qt::ControlModifier
                                                  : Qt::AltModifier);
        ASSERT_TRUE(view && view->isVisible());
    }
    press(view, Qt::Key_X, Qt::ShiftModifier);
    ASSERT_TRUE(view && view->isVisible());
    press(view, Qt::Key_X);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(view.isNull() || !view->isVisible());
}

struct KeyCase {
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
    int presses;
    int expectedLeft;   // from the start
};

// A picture wider (not taller) than the screen pans only sideways: 10 pixels
// a press, 1 with a modifier, and never past its edges.
TEST(FullScreen, WidePicturePansSidewaysAndStopsAtItsEdges) {
    const QSize screen = screenSize();
    const int w = screen.width() + 25, h = screen.height() / 2;
    const int start = (screen.width() - w) / 2;   // -12
    const int rightmost = screen.width() - w;     // -25
    for (const KeyCase c : {KeyCase{Qt::Key_Left, Qt::NoModifier, 1, start + 10}, {Qt::Key_Left, Qt::NoModifier, 5, 0},
                            {Qt::Key_Right, Qt::NoModifier, 1, start - 10}, {Qt::Key_Right, Qt::NoModifier, 4, rightmost},
                            {Qt::Key_Right, Qt::ShiftModifier, 1, start - 1}, {Qt::Key_Left, Qt::ControlModifier, 3, start + 3},
                            {Qt::Key_Right, Qt::AltModifier, 2, start - 2}, {Qt::Key_Up, Qt::NoModifier, 2, start},
                            {Qt::Key_Down, Qt::NoModifier, 2, start}}) {
        QPointer<frmFull> view = showView(w, h);
        EXPECT_TRUE(view->horizontalPan());
        EXPECT_FALSE(view->verticalPan());
        const int top = view->pictureOffset().y();
        EXPECT_EQ(view->pictureOffset().x(), start);
        for (int i = 0; i < c.presses; ++i) press(view, c.key, c.modifiers);
        EXPECT_EQ(view->pictureOffset(), QPoint(c.expectedLeft, top)) << c.key << " x" << c.presses;
        ASSERT_TRUE(view);   // arrows never close
        closeView(view);
    }
}

// A drag moves the picture at the release by the whole drag, clamped; a
// click without a move leaves it where it is.
TEST(FullScreen, DragPansAtTheRelease) {
    const QSize screen = screenSize();
    const int w = screen.width() + 200, h = screen.height() + 100;
    QPointer<frmFull> view = showView(w, h);
    const QPoint start = view->pictureOffset();
    EXPECT_EQ(start, QPoint(-100, -50));
    QTest::mousePress(view->Picture1, Qt::LeftButton, Qt::NoModifier, QPoint(300, 300));
    QTest::mouseMove(view->Picture1, QPoint(340, 320));
    EXPECT_EQ(view->pictureOffset(), start);   // does not follow during the drag
    QTest::mouseRelease(view->Picture1, Qt::LeftButton, Qt::NoModifier, QPoint(340, 320));
    EXPECT_EQ(view->pictureOffset(), QPoint(-60, -30));
    // Moves before a press do not count: a plain click stays put.
    QTest::mouseMove(view->Picture1, QPoint(500, 500));
    QTest::mouseClick(view->Picture1, Qt::LeftButton, Qt::NoModifier, QPoint(100, 100));
    EXPECT_EQ(view->pictureOffset(), QPoint(-60, -30));
    // Far beyond the edges stops at them.
    QTest::mousePress(view->Picture1, Qt::LeftButton, Qt::NoModifier, QPoint(400, 400));
    QTest::mouseMove(view->Picture1, QPoint(5, 5));
    QTest::mouseRelease(view->Picture1, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
    EXPECT_EQ(view->pictureOffset(), QPoint(screen.width() - w, screen.height() - h));
    QTest::mouseDClick(view->Picture1, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(view.isNull());
}

// View > Full Screen copies the picture window's picture: panning and
// closing the view leave the window's picture as it was.
TEST(FullScreen, ShowsACopyOfThePictureWindow) {
    frmPic window;
    window.Picture1->setPictureSize(120, 80);
    window.Picture1->image().fill(qRgb(1, 2, 3));
    QPointer<frmFull> view = pictures::ShowFullScreen(&window);
    ASSERT_TRUE(view);
    EXPECT_EQ(view->Source.data(), static_cast<QWidget*>(&window));
    EXPECT_EQ(view->Picture1->image().size(), QSize(120, 80));
    EXPECT_EQ(view->Picture1->image().pixel(60, 40), qRgb(1, 2, 3));
    view->Picture1->image().fill(Qt::white);
    EXPECT_EQ(window.Picture1->image().pixel(60, 40), qRgb(1, 2, 3));
    closeView(view);
    EXPECT_EQ(pictures::ShowFullScreen(nullptr), nullptr);
}

} // namespace

// Under a real X server (xcb platform, xvfb-run) the screen itself is taken
// with ImageMagick's import and looked at: the grey background around a small
// picture, and a wide picture panned to both of its edges. With
// VLT_SCREENSHOT_DIR set the screenshots stay there for a person to look at:
//
//   VLT_SCREENSHOT_DIR=/tmp/shots QT_QPA_PLATFORM=xcb
//     xvfb-run -a -s "-screen 0 1280x1024x24"
//     build/testbin/pictures_view_print_tests --gtest_filter='FullScreenOnX*'
namespace {

QImage grabRoot(const QString& name) {
    QCoreApplication::processEvents();
    QTest::qWait(300);
    QString folder = qEnvironmentVariable("VLT_SCREENSHOT_DIR");
    QTemporaryDir temporary;
    if (folder.isEmpty()) folder = temporary.path();
    QDir().mkpath(folder);
    const QString path = QDir(folder).filePath(name + QStringLiteral(".png"));
    EXPECT_EQ(testsupport::RunProgram(QStringLiteral("import"),
                                      {QStringLiteral("-window"), QStringLiteral("root"), path}),
              0);
    return QImage(path);
}

// Red with a green band at the left edge and a blue band at the right edge.
QImage banded(int w, int h) {
    QImage image = picture(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < 8; ++x) {
            image.setPixel(x, y, qRgb(0, 200, 0));
            image.setPixel(w - 1 - x, y, qRgb(0, 0, 200));
        }
    return image;
}

TEST(FullScreenOnX, ScreenshotsOfCentringAndPanning) {
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        GTEST_SKIP() << "needs an X server (xvfb-run with QT_QPA_PLATFORM=xcb)";
    REQUIRE_TOOL(QStringLiteral("import"));
    const QSize screen = screenSize();
    {
        auto* view = new frmFull(picture(200, 100), nullptr);
        view->showFullScreen();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(view));
        const QImage shot = grabRoot(QStringLiteral("fullscreen-small-centred"));
        ASSERT_EQ(shot.size(), screen);
        EXPECT_EQ(shot.pixel(5, 5), qRgb(100, 100, 100));
        EXPECT_EQ(shot.pixel(screen.width() / 2, screen.height() / 2), qRgb(200, 30, 40));
        EXPECT_EQ(shot.pixel(screen.width() / 2 - 101, screen.height() / 2), qRgb(100, 100, 100));
        QTest::keyClick(view, Qt::Key_Escape);
    }
    auto* view = new frmFull(banded(screen.width() + 300, screen.height() - 200), nullptr);
    QPointer<frmFull> guard = view;
    view->showFullScreen();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(view));
    for (int i = 0; i < 20; ++i) QTest::keyClick(view, Qt::Key_Left);
    QImage shot = grabRoot(QStringLiteral("fullscreen-wide-left-edge"));
    EXPECT_EQ(shot.pixel(2, screen.height() / 2), qRgb(0, 200, 0));
    for (int i = 0; i < 40; ++i) QTest::keyClick(view, Qt::Key_Right);
    shot = grabRoot(QStringLiteral("fullscreen-wide-right-edge"));
    EXPECT_EQ(shot.pixel(screen.width() - 3, screen.height() / 2), qRgb(0, 0, 200));
    EXPECT_EQ(shot.pixel(screen.width() / 2, 50), qRgb(100, 100, 100));   // not taller: grey above
    // The blue band's 8 columns end at the screen's edge; Shift+Left moves
    // its inner edge by one screen column.
    EXPECT_EQ(shot.pixel(screen.width() - 8, screen.height() / 2), qRgb(0, 0, 200));
    EXPECT_EQ(shot.pixel(screen.width() - 9, screen.height() / 2), qRgb(200, 30, 40));
    QTest::keyClick(view, Qt::Key_Left, Qt::ShiftModifier);
    shot = grabRoot(QStringLiteral("fullscreen-wide-shift-step"));
    EXPECT_EQ(shot.pixel(screen.width() - 8, screen.height() / 2), qRgb(200, 30, 40));
    EXPECT_EQ(shot.pixel(screen.width() - 7, screen.height() / 2), qRgb(0, 0, 200));
    QTest::keyClick(view, Qt::Key_Q);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(guard.isNull());
    grabRoot(QStringLiteral("fullscreen-closed"));
}

} // namespace
