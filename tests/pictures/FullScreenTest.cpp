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
#include <QProcess>
#include <QScreen>
#include <QTest>
#include <gtest/gtest.h>

namespace {

QSize screenSize() { return QGuiApplication::primaryScreen()->geometry().size(); }

QImage picture(int w, int h) {
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(qRgb(200, 30, 40));
    return image;
}

// A shown view of a picture of the given size; deleted when closed.
QPointer<pictures::frmFull> showView(int w, int h) {
    auto* view = new pictures::frmFull(picture(w, h), nullptr);
    view->showFullScreen();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(view));
    return view;
}

void press(pictures::frmFull* view, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QTest::keyClick(view, key, modifiers);
}

void closeView(QPointer<pictures::frmFull>& view) {
    if (view) view->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

TEST(FullScreen, SmallPictureStaysCentredAndOtherKeysClose) {
    const QSize screen = screenSize();
    QPointer<pictures::frmFull> view = showView(100, 60);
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
        QPointer<pictures::frmFull> view = showView(w, h);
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
    QPointer<pictures::frmFull> view = showView(w, h);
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
    QPointer<pictures::frmFull> view = pictures::ShowFullScreen(&window);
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

// Under a real X server the screen itself is taken with ImageMagick's import
// and looked at: the view fills the screen whatever the picture's size (there
// is no window manager to honour a full-screen request), a small picture
// stands centred on the grey background, and a large one pans to each of its
// edges. The test runs itself again under xvfb-run (1280 x 1024); with
// VLT_SCREENSHOT_DIR set the screenshots stay there for a person to look at.
namespace {

constexpr const char* kUnderXMarker = "VLT_FULLSCREEN_X_RUN";
// The window manager the run under X starts first, when set.
constexpr const char* kWindowManagerVariable = "VLT_FULLSCREEN_WINDOW_MANAGER";
const QRgb kGrey = qRgb(100, 100, 100);
const QRgb kRed = qRgb(200, 30, 40);
const QRgb kLeftBand = qRgb(0, 200, 0);
const QRgb kRightBand = qRgb(0, 0, 200);
const QRgb kTopBand = qRgb(220, 220, 0);
const QRgb kBottomBand = qRgb(0, 200, 200);
constexpr int kBand_px = 8;

QImage grabRoot(const QString& name) {
    QCoreApplication::processEvents();
    QTest::qWait(300);   // the X server draws after the events are handled
    QString folder = qEnvironmentVariable("VLT_SCREENSHOT_DIR");
    QTemporaryDir temporary;
    if (folder.isEmpty()) folder = temporary.path();
    QDir().mkpath(folder);
    const QString path = QDir(folder).filePath(name + QStringLiteral(".png"));
    EXPECT_EQ(testsupport::RunProgram(QStringLiteral("import"),
                                      {QStringLiteral("-window"), QStringLiteral("root"), path}),
              0);
    return QImage(path).convertToFormat(QImage::Format_RGB32);
}

// Red with a band of its own colour along each edge.
QImage banded(int w, int h) {
    QImage image = picture(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            if (y < kBand_px) image.setPixel(x, y, kTopBand);
            if (y >= h - kBand_px) image.setPixel(x, y, kBottomBand);
            if (x < kBand_px) image.setPixel(x, y, kLeftBand);
            if (x >= w - kBand_px) image.setPixel(x, y, kRightBand);
        }
    return image;
}

QPointer<pictures::frmFull> showOnX(const QImage& image) {
    QPointer<pictures::frmFull> view = new pictures::frmFull(image, nullptr);
    view->showFullScreen();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(view));
    return view;
}

void pressTimes(pictures::frmFull* view, Qt::Key key, int times) {
    for (int i = 0; i < times; ++i) QTest::keyClick(view, key);
}

void checksUnderX() {
    ASSERT_EQ(QGuiApplication::platformName(), QLatin1String("xcb"));
    const QSize screen = screenSize();
    ASSERT_EQ(screen, QSize(1280, 1024));

    // A picture window of 300 x 600 through View > Full Screen: the view
    // covers the screen and the picture stands in its middle.
    {
        frmPic window;
        window.Picture1->setPictureSize(300, 600);
        window.Picture1->image().fill(kRed);
        QPointer<pictures::frmFull> view = pictures::ShowFullScreen(&window);
        ASSERT_TRUE(view);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(view));
        EXPECT_EQ(view->geometry(), QRect(QPoint(0, 0), screen));
        const QImage shot = grabRoot(QStringLiteral("fullscreen-300x600-centred"));
        ASSERT_EQ(shot.size(), screen);
        const int left = (1280 - 300) / 2, top = (1024 - 600) / 2;   // 490, 212
        for (const QPoint corner : {QPoint(0, 0), QPoint(1279, 0), QPoint(0, 1023), QPoint(1279, 1023)})
            EXPECT_EQ(shot.pixel(corner), kGrey) << corner.x() << "," << corner.y();
        EXPECT_EQ(shot.pixel(left - 1, 512), kGrey);
        EXPECT_EQ(shot.pixel(left, 512), kRed);
        EXPECT_EQ(shot.pixel(left + 299, 512), kRed);
        EXPECT_EQ(shot.pixel(left + 300, 512), kGrey);
        EXPECT_EQ(shot.pixel(640, top - 1), kGrey);
        EXPECT_EQ(shot.pixel(640, top), kRed);
        EXPECT_EQ(shot.pixel(640, top + 599), kRed);
        EXPECT_EQ(shot.pixel(640, top + 600), kGrey);
        // Arrow keys leave a small picture where it is; another key ends the view.
        pressTimes(view, Qt::Key_Right, 3);
        EXPECT_EQ(view->pictureOffset(), QPoint(left, top));
        QTest::keyClick(view, Qt::Key_Escape);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(view.isNull());
    }

    // 2000 x 1500, larger than the screen both ways: no grey shows, and the
    // picture pans to each of its four edges and no further.
    {
        QPointer<pictures::frmFull> view = showOnX(banded(2000, 1500));
        ASSERT_TRUE(view);
        EXPECT_EQ(view->geometry(), QRect(QPoint(0, 0), screen));
        EXPECT_EQ(view->pictureOffset(), QPoint((1280 - 2000) / 2, (1024 - 1500) / 2));
        QImage shot = grabRoot(QStringLiteral("fullscreen-2000x1500-centred"));
        for (const QPoint p : {QPoint(0, 0), QPoint(1279, 0), QPoint(0, 1023), QPoint(1279, 1023), QPoint(640, 512)})
            EXPECT_EQ(shot.pixel(p), kRed) << p.x() << "," << p.y();
        pressTimes(view, Qt::Key_Left, 40);
        pressTimes(view, Qt::Key_Up, 30);
        EXPECT_EQ(view->pictureOffset(), QPoint(0, 0));
        shot = grabRoot(QStringLiteral("fullscreen-2000x1500-top-left"));
        EXPECT_EQ(shot.pixel(2, 512), kLeftBand);
        EXPECT_EQ(shot.pixel(640, 2), kTopBand);
        EXPECT_EQ(shot.pixel(kBand_px, 512), kRed);
        pressTimes(view, Qt::Key_Right, 80);
        pressTimes(view, Qt::Key_Down, 60);
        EXPECT_EQ(view->pictureOffset(), QPoint(1280 - 2000, 1024 - 1500));
        shot = grabRoot(QStringLiteral("fullscreen-2000x1500-bottom-right"));
        EXPECT_EQ(shot.pixel(1279 - 2, 512), kRightBand);
        EXPECT_EQ(shot.pixel(1279 - kBand_px + 1, 512), kRightBand);
        EXPECT_EQ(shot.pixel(1279 - kBand_px, 512), kRed);
        EXPECT_EQ(shot.pixel(640, 1023 - 2), kBottomBand);
        QTest::keyClick(view, Qt::Key_Q);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(view.isNull());
    }

    // Wider but not taller: sideways only, grey above and below; Shift+Left
    // moves the picture by one screen column.
    QPointer<pictures::frmFull> view = showOnX(banded(screen.width() + 300, screen.height() - 200));
    ASSERT_TRUE(view);
    pressTimes(view, Qt::Key_Left, 20);
    QImage shot = grabRoot(QStringLiteral("fullscreen-wide-left-edge"));
    EXPECT_EQ(shot.pixel(2, screen.height() / 2), kLeftBand);
    pressTimes(view, Qt::Key_Right, 40);
    shot = grabRoot(QStringLiteral("fullscreen-wide-right-edge"));
    EXPECT_EQ(shot.pixel(screen.width() - 3, screen.height() / 2), kRightBand);
    EXPECT_EQ(shot.pixel(screen.width() / 2, 50), kGrey);   // not taller: grey above
    EXPECT_EQ(shot.pixel(screen.width() - kBand_px, screen.height() / 2), kRightBand);
    EXPECT_EQ(shot.pixel(screen.width() - kBand_px - 1, screen.height() / 2), kRed);
    QTest::keyClick(view, Qt::Key_Left, Qt::ShiftModifier);
    shot = grabRoot(QStringLiteral("fullscreen-wide-shift-step"));
    EXPECT_EQ(shot.pixel(screen.width() - kBand_px, screen.height() / 2), kRed);
    EXPECT_EQ(shot.pixel(screen.width() - kBand_px + 1, screen.height() / 2), kRightBand);
    QTest::keyClick(view, Qt::Key_Q);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(view.isNull());
    grabRoot(QStringLiteral("fullscreen-closed"));
}

TEST(FullScreenOnX, ScreenshotsOfCentringAndPanning) {
    REQUIRE_TOOL(QStringLiteral("import"));
    if (qEnvironmentVariableIsSet(kUnderXMarker)) {
        QProcess manager;
        if (const QString name = qEnvironmentVariable(kWindowManagerVariable); !name.isEmpty()) {
            manager.start(name, {});
            ASSERT_TRUE(manager.waitForStarted()) << name.toStdString();
            QTest::qWait(500);   // let it take the display before the first window
            // A manager that gave up at once (twm does without the X core
            // fonts) would leave these checks to run without one.
            ASSERT_EQ(manager.state(), QProcess::Running)
                << name.toStdString() << " ended at once: " << manager.readAllStandardError().toStdString();
        }
        checksUnderX();
        if (!qEnvironmentVariableIsEmpty(kWindowManagerVariable))
            EXPECT_EQ(manager.state(), QProcess::Running)
                << "the window manager ended during the checks: " << manager.readAllStandardError().toStdString();
        return;   // the manager ends with its process (and with the X server)
    }
    REQUIRE_TOOL(QStringLiteral("xvfb-run"));
    QTemporaryDir home;
    const testsupport::XRunResult run = testsupport::RunSelfUnderXvfb(
        QStringLiteral("FullScreenOnX.ScreenshotsOfCentringAndPanning"), kUnderXMarker, home.path(), 120000,
        QStringLiteral("-screen 0 1280x1024x24"));
    EXPECT_TRUE(run.ended) << "the run under X did not end in time\n" << run.output.toStdString();
    EXPECT_TRUE(run.passedOneTest()) << run.output.toStdString();
}

// The same with a window manager on the display: the window sets its own
// geometry to the screen, so a manager's placement and frame change nothing.
TEST(FullScreenOnX, TheSameUnderAWindowManager) {
    REQUIRE_TOOL(QStringLiteral("import"));
    REQUIRE_TOOL(QStringLiteral("xvfb-run"));
    REQUIRE_TOOL(QStringLiteral("twm"));
    QTemporaryDir home;
    qputenv(kWindowManagerVariable, "twm");   // read by the run below, which inherits it
    const testsupport::XRunResult run = testsupport::RunSelfUnderXvfb(
        QStringLiteral("FullScreenOnX.ScreenshotsOfCentringAndPanning"), kUnderXMarker, home.path(), 120000,
        QStringLiteral("-screen 0 1280x1024x24"));
    qunsetenv(kWindowManagerVariable);
    EXPECT_TRUE(run.ended) << "the run under X did not end in time\n" << run.output.toStdString();
    EXPECT_TRUE(run.passedOneTest()) << run.output.toStdString();
}

} // namespace
