// The world map: the built-in picture or the user's wmap.bmp / wmap.jpg,
// WmapMode, the swap item, one window only, and a picture that cannot be read.
#include "pictures/WorldMap.h"

#include "pictures/DerivedPictureCommands.h"

#include "core/ProgramSettings.h"
#include "pictures/PictureGeoRef.h"
#include "pictures/PictureWindows.h"
#include "terrain/frmMapPro.h"
#include "tests/pictures/RenderFixtures.h"

#include <QAction>
#include <QPushButton>
#include <gtest/gtest.h>

using namespace pictures;

namespace {

// Points the program folder at an empty temporary folder for each test, so only world picture
// files written by the test are found. Folder and WmapMode are global and are put back in
// TearDown, which runs before the temporary folder is deleted with the fixture.
class WorldMap : public rendertest::PictureWindowTest {
protected:
    void SetUp() override {
        PictureWindowTest::SetUp();
        // Both old values are read before a test can change them; the folder is replaced on the
        // very next line.
        savedFolder = platform::ProgramFolder();
        platform::SetProgramFolder(folder.path());
        savedMode = programSettings().overlays.WmapMode;
    }
    void TearDown() override {
        platform::SetProgramFolder(savedFolder);
        programSettings().overlays.WmapMode = savedMode;
        PictureWindowTest::TearDown();
    }
    // QImage picks the file format from the name's ending, so the name decides between BMP and
    // JPEG. A failed ASSERT leaves only this helper, not the calling test.
    void writePicture(const char* name, QRgb colour, int w, int h) {
        QImage i(w, h, QImage::Format_RGB32);
        i.fill(colour);
        ASSERT_TRUE(i.save(folder.filePath(QLatin1String(name))));
    }
    // Finds the windows by title, which is the same for the built-in map and for a user's file.
    // The tests can therefore count both kinds together and expect exactly one.
    std::vector<frmPic*> worldMaps() const {
        std::vector<frmPic*> found;
        for (frmPic* w : PictureWindows())
            if (w->windowTitle() == QLatin1String("World Map")) found.push_back(w);
        return found;
    }
    bool swapEnabled() const { return main->menuItem(QStringLiteral("mnuSwapWmap"))->isEnabled(); }

    QTemporaryDir folder;
    QString savedFolder;
    std::int16_t savedMode = 1;
};

// One row of the table: which files exist, the mode and swap request going in, then the picture
// and mode expected after. The name becomes part of the test's name, so it may hold only letters,
// digits and underscores.
struct Case {
    const char* name;
    bool bmp, jpg;
    std::int16_t mode;   // WmapMode before
    bool swap;
    const char* shown;   // "" the built-in picture
    std::int16_t modeAfter;
};

// A class of its own, because GoogleTest does not allow TEST_F and TEST_P tests in the same suite.
class WorldMapFiles : public WorldMap, public ::testing::WithParamInterface<Case> {};

// Mode 1 stands for the built-in picture and mode 2 for the user's file; a swap changes the mode
// before the picture is chosen.
TEST_P(WorldMapFiles, OpenTheRightPicture) {
    const Case& c = GetParam();
    if (c.bmp) writePicture("wmap.bmp", qRgb(200, 0, 0), 100, 50);
    if (c.jpg) writePicture("wmap.jpg", qRgb(0, 0, 200), 120, 60);
    programSettings().overlays.WmapMode = c.mode;
    const bool haveFile = ShowWorldMap(c.swap);
    // The result tells whether a file exists, not whether it is shown: bmp_swap_from_2 returns
    // true and yet opens the built-in picture.
    EXPECT_EQ(haveFile, c.bmp || c.jpg);
    EXPECT_EQ(programSettings().overlays.WmapMode, c.modeAfter);
    const std::vector<frmPic*> maps = worldMaps();
    ASSERT_EQ(maps.size(), 1u);
    frmPic* w = maps.front();
    if (*c.shown) {
        EXPECT_EQ(QFileInfo(w->filename).fileName(), QLatin1String(c.shown));
        // The two files differ in width, so the width proves which one was really loaded.
        EXPECT_EQ(w->Picture1->ScaleWidth(), QLatin1String(c.shown) == QLatin1String("wmap.bmp") ? 100 : 120);
    } else {
        EXPECT_EQ(w->Source, QStringLiteral("World Map"));
        EXPECT_EQ(w->filename, QStringLiteral("World Map"));
        EXPECT_EQ(w->Pictype, PicType::NorthUpMap);
        // Two pixels a degree with both edges included: 360 * 2 + 1 = 721 and 180 * 2 + 1 = 361.
        // Corner 1 below is the upper left and corner 3 the lower right.
        EXPECT_EQ(w->Picture1->ScaleWidth(), 721);
        EXPECT_EQ(w->Picture1->ScaleHeight(), 361);
        EXPECT_EQ(w->lon1, -180);
        EXPECT_EQ(w->lat1, 90);
        EXPECT_EQ(w->lon3, 180);
        EXPECT_EQ(w->lat3, -90);
    }
    EXPECT_FALSE(w->PicIsNew);
    EXPECT_TRUE(messages.messages().empty());
}

// Without a file, mode 2 and a swap both end on the built-in picture with the mode set to 1. A
// file that exists but is not asked for stays unused in mode 1, and the BMP wins when both files
// are there.
INSTANTIATE_TEST_SUITE_P(
    Files, WorldMapFiles,
    ::testing::Values(Case{"none_mode1", false, false, 1, false, "", 1},
                      Case{"none_mode2_falls_back", false, false, 2, false, "", 1},
                      Case{"none_swap", false, false, 1, true, "", 1},
                      Case{"bmp_mode1", true, false, 1, false, "", 1},
                      Case{"bmp_mode2", true, false, 2, false, "wmap.bmp", 2},
                      Case{"bmp_swap_from_1", true, false, 1, true, "wmap.bmp", 2},
                      Case{"bmp_swap_from_2", true, false, 2, true, "", 1},
                      Case{"jpg_mode2", false, true, 2, false, "wmap.jpg", 2},
                      Case{"jpg_swap_from_1", false, true, 1, true, "wmap.jpg", 2},
                      Case{"both_mode2_takes_bmp", true, true, 2, false, "wmap.bmp", 2}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(WorldMap, TheMenuOpensItOnceAndSwapsWhenAFileExists) {
    EXPECT_FALSE(swapEnabled());
    QAction* world = main->menuItem(QStringLiteral("mnuViewWorld"));
    ASSERT_TRUE(world->isEnabled());
    EXPECT_EQ(world->shortcut(), QKeySequence(QStringLiteral("Ctrl+W")));
    world->trigger();
    ASSERT_EQ(worldMaps().size(), 1u);
    EXPECT_FALSE(swapEnabled());   // no world picture file
    frmPic* first = worldMaps().front();
    // Minimized first, so the second trigger has to restore the window as well as activate it.
    first->showMinimized();
    world->trigger();   // only brought forward, restored
    ASSERT_EQ(worldMaps().size(), 1u);
    EXPECT_EQ(worldMaps().front(), first);
    EXPECT_FALSE(first->isMinimized());
    EXPECT_EQ(main->activeChild(), first);

    writePicture("wmap.jpg", qRgb(0, 0, 200), 120, 60);
    // The swap item is checked only after the map command has run again; writing the file alone is
    // not expected to enable it.
    world->trigger();
    EXPECT_TRUE(swapEnabled());
    main->menuItem(QStringLiteral("mnuSwapWmap"))->trigger();
    // Queued events run before the windows are counted, since only one world map may remain after
    // the swap. The window is looked up again because the swap need not keep the old one.
    QApplication::processEvents();
    ASSERT_EQ(worldMaps().size(), 1u);
    EXPECT_EQ(QFileInfo(worldMaps().front()->filename).fileName(), QStringLiteral("wmap.jpg"));
    EXPECT_EQ(programSettings().overlays.WmapMode, 2);
    // A second swap goes back to the built-in picture and mode 1, although the file is still
    // there.
    main->menuItem(QStringLiteral("mnuSwapWmap"))->trigger();
    QApplication::processEvents();
    ASSERT_EQ(worldMaps().size(), 1u);
    EXPECT_EQ(worldMaps().front()->Source, QStringLiteral("World Map"));
    EXPECT_EQ(programSettings().overlays.WmapMode, 1);
}

TEST_F(WorldMap, TheMapPropertiesButtonOpensIt) {
    terrain::frmMapPro* dialog = terrain::frmMapPro::instance(main);
    ASSERT_TRUE(dialog->Command1->isEnabled());
    dialog->Command1->click();
    EXPECT_EQ(worldMaps().size(), 1u);
    dialog->close();
}

TEST_F(WorldMap, AnUnreadableFileIsNamedAndTheBuiltInMapOpens) {
    // The bytes begin with the BMP signature but hold no valid picture, so the file is found and
    // then fails to load.
    testsupport::WriteFile(folder.filePath(QStringLiteral("wmap.bmp")), QByteArray("BM not really a picture"));
    programSettings().overlays.WmapMode = 2;
    // Still true, because the file exists even though it cannot be shown.
    EXPECT_TRUE(ShowWorldMap(false));
    ASSERT_FALSE(messages.messages().empty());
    EXPECT_TRUE(messages.messages()[0].text.contains(QStringLiteral("wmap.bmp")))
        << qPrintable(messages.messages()[0].text);
    ASSERT_EQ(worldMaps().size(), 1u);
    EXPECT_EQ(worldMaps().front()->Picture1->ScaleWidth(), 721);
    // The mode falls back to 1 together with the picture, so the setting matches what the window
    // shows.
    EXPECT_EQ(programSettings().overlays.WmapMode, 1);
}

TEST_F(WorldMap, BuiltInPictureIsPlateCarree) {
    const QImage built = BuiltInWorldPicture();
    EXPECT_EQ(built.size(), QSize(721, 361));
    ShowWorldMap(false);
    ASSERT_EQ(worldMaps().size(), 1u);
    // Starting at -1 means the zeros expected for the upper-left corner cannot be left over from
    // the start.
    float x = -1, y = -1;
    EXPECT_TRUE(GeoToPicture(*worldMaps().front(), 0, 0, x, y));
    // Longitude 0 is 180 degrees from the left edge, at two pixels a degree: x = 360. The equator
    // is 90 degrees below the top: y = 180.
    EXPECT_EQ(x, 360);
    EXPECT_EQ(y, 180);
    EXPECT_TRUE(GeoToPicture(*worldMaps().front(), -180, 90, x, y));
    EXPECT_EQ(x, 0);
    EXPECT_EQ(y, 0);
    // Land and sea where they are: the middle of the Sahara and of the Pacific.
    const QRgb sahara = built.pixel(360 + 2 * 10, 180 - 2 * 23), pacific = built.pixel(360 - 2 * 140, 180);
    // The samples are 10 E, 23 N at pixel (380, 134) and 140 W on the equator at pixel (80, 180).
    // Only the balance of red and blue is compared, so the map's exact colours may change.
    EXPECT_NE(sahara, pacific);
    EXPECT_GT(qBlue(pacific), qRed(pacific));
    EXPECT_GT(qRed(sahara), qBlue(sahara));
}

// The world map and the same map turned by 30 degrees beside it, as the main
// window shows them; with VLT_SCREENSHOT_DIR set the grab is written there:
//   VLT_SCREENSHOT_DIR=/tmp/shots QT_QPA_PLATFORM=xcb xvfb-run -a -s "-screen 0 1280x1024x24"
//     build/testbin/pictures_warp_tests --gtest_filter='WorldMap.Screenshot'
TEST_F(WorldMap, Screenshot) {
    main->resize(1200, 900);
    ShowWorldMap(false);
    ASSERT_EQ(worldMaps().size(), 1u);
    frmPic* world = worldMaps().front();
    RotateStretchPicture(30, 0.6f);
    // The turned copy opens in a new window, expected last in the list. The check below stops the
    // test if no new window was made.
    frmPic* turned = PictureWindows().back();
    ASSERT_NE(turned, world);
    EXPECT_EQ(turned->Pictype, PicType::Calibrated);
    EXPECT_TRUE(turned->PicIsNew);
    world->move(0, 0);
    turned->move(420, 300);
    // Lets the moved windows be laid out and painted before the main window is grabbed.
    QApplication::processEvents();
    const QImage shot = main->grab().toImage();
    const QString folder = qEnvironmentVariable("VLT_SCREENSHOT_DIR");
    if (!folder.isEmpty()) { EXPECT_TRUE(shot.save(QDir(folder).filePath(QStringLiteral("world-map.png")))); }
    // The turned world map: white corners, the map in the middle.
    const QImage t = turned->Picture1->Picture();
    // A rectangle turned by 30 degrees does not reach the corners of the upright picture that
    // holds it, so those pixels keep the white background.
    EXPECT_EQ(t.pixel(0, 0), qRgb(255, 255, 255));
    EXPECT_NE(t.pixel(t.width() / 2, t.height() / 2), qRgb(255, 255, 255));
}

} // namespace
