// Every link class drawn on a map picture and on a 3D picture, with and
// without the dark background. The drawings are checked for every class's
// colours; with VLT_SCREENSHOT_DIR set they are also written there as PNG
// files, with a grab of the main window showing the live unit markers over
// them, for a person to look at:
//
//   VLT_SCREENSHOT_DIR=/tmp/shots VLT_PROGRAM_DIR=build/bin QT_QPA_PLATFORM=xcb
//     xvfb-run -a -s "-screen 0 1280x1024x24" build/testbin/overlays_network_tests
//     --gtest_filter='NetworkScreenshot*'
#include "overlays/NetworkDrawing.h"

#include "overlays/LinkClasses.h"
#include "tests/overlays/NetworkDrawingFixture.h"

#include <QDir>
#include <QMdiArea>

#include <set>

using namespace pictures;
using namespace overlays;
using namespace networkdrawingtest;

namespace {

std::set<QRgb> coloursOf(const QImage& image) {
    std::set<QRgb> colours;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) colours.insert(image.pixel(x, y));
    return colours;
}

class NetworkScreenshot : public NetworkDrawingTest {
protected:
    void save(const QImage& image, const QString& name) const {
        const QString folder = qEnvironmentVariable("VLT_SCREENSHOT_DIR");
        if (folder.isEmpty()) return;
        QDir().mkpath(folder);
        EXPECT_TRUE(image.save(QDir(folder).filePath(name + QStringLiteral(".png")))) << name.toStdString();
    }
};

TEST_F(NetworkScreenshot, EveryClassOnAMapPictureAndA3DPicture) {
    main->resize(1200, 900);
    for (const bool dark : {true, false}) {
        SCOPED_TRACE(dark ? "dark background" : "no dark background");
        sixClassNetwork(dark);
        frmPic* view = open3DPicture(QSize(640, 480));
        view->resize(660, 520);
        if (QMdiArea* area = main->findChild<QMdiArea*>()) area->tileSubWindows();
        DrawNetwork(NetworkDrawMode::All);
        QApplication::processEvents();

        const std::set<QRgb> onMap = coloursOf(map->Picture1->image());
        const std::set<QRgb> on3D = coloursOf(view->Picture1->image());
        for (int k = 1; k <= kLinkClassCount; ++k) {
            const LinkClassLook& look = LinkClassLookOf(k);
            EXPECT_TRUE(onMap.count(look.colour)) << "class " << k;
            EXPECT_TRUE(on3D.count(look.colour)) << "class " << k;
            EXPECT_EQ(onMap.count(look.darkColour) > 0, dark) << "class " << k;
        }
        const QString suffix = dark ? QStringLiteral("-dark") : QString();
        save(map->Picture1->image(), QStringLiteral("network-classes-map") + suffix);
        save(view->Picture1->image(), QStringLiteral("network-classes-3d") + suffix);
        save(main->grab().toImage(), QStringLiteral("network-classes-window") + suffix);
        view->close();
        QApplication::processEvents();
    }
}

} // namespace
