// The land-cover picture: from the map's land-cover grid over the map
// picture, from the land-cover tiles over any other picture, with the legend
// of the class names. With VLT_SCREENSHOT_DIR set the pictures are also
// written there as PNG files.
#include "imagery/LandCoverPicture.h"

#include "core/ProgramSettings.h"
#include "core/TaskControl.h"
#include "pictures/frmPic.h"
#include "pictures/OpenPicture.h"
#include "pictures/PictureState.h"
#include "terrain/LandCover.h"
#include "terrain/LandCoverFiles.h"
#include "terrain/MapGeometry.h"
#include "terrain/MapState.h"
#include "tests/pictures/RenderFixtures.h"
#include "tests/support/TestSupport.h"

#include <QDir>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>

using namespace pictures;
using namespace imagery;

namespace {

QRgb classRgb(int c) {
    const std::int32_t colour = terrain::GetLandCoverColor(std::uint8_t(c));
    return qRgb(colour & 0xFF, (colour >> 8) & 0xFF, (colour >> 16) & 0xFF);
}

int gridClass(int x, int y) { return (x / 9 + y / 7) % 14; }

class LandCoverPictureTest : public rendertest::PictureWindowTest {
protected:
    void SetUp() override {
        PictureWindowTest::SetUp();
        terrain::MapState& map = terrain::state();
        map.mapHeader = terrain::DefaultMapHeader();
        map.mapHeader.lat = 45.5f;
        map.mapHeader.lon = -73.5f;
        map.mapHeader.size = 20;
        map.UseLandCover = true;
        ASSERT_TRUE(terrain::ReallocateMapGrids(121, 91));
        terrain::ComputeMapCorners(map.mapHeader);
        for (int y = 0; y < 91; ++y)
            for (int x = 0; x < 121; ++x) map.landCoverGrid(x, y) = std::uint8_t(gridClass(x, y));
        programSettings().landCover = LandCoverFiles{};
        terrain::InitLandCoverColors();
        messages = std::make_unique<testsupport::MessageCapture>(1);
    }
    void TearDown() override {
        messages.reset();
        PictureWindowTest::TearDown();
    }
    void keepSilently() { state().SilentKeep = true; }
    // The picture's corners are the map's, as after drawing the map.
    static void onTheMap(frmPic* w) {
        const terrain::MapCorners& k = terrain::state().mapCorners;
        w->lon1 = k.lon1, w->lon2 = k.lon2, w->lon3 = k.lon3, w->lon4 = k.lon4;
        w->lat1 = k.lat1, w->lat2 = k.lat2, w->lat3 = k.lat3, w->lat4 = k.lat4;
    }
    static void shoot(const QImage& image, const char* name) {
        const QString folder = qEnvironmentVariable("VLT_SCREENSHOT_DIR");
        if (!folder.isEmpty()) image.save(QDir(folder).filePath(QString::fromLatin1(name)));
    }
    std::unique_ptr<testsupport::MessageCapture> messages;
};

TEST_F(LandCoverPictureTest, MapPictureIsPaintedFromTheGrid) {
    frmPic* w = LoadPictureFile(QString(), -1);
    ASSERT_NE(w, nullptr);
    onTheMap(w);
    const int width = w->Picture1->ScaleWidth(), height = w->Picture1->ScaleHeight();
    ASSERT_LE(std::abs(width - 120), 1);
    keepSilently();
    DrawLandCoverPicture(0, w, 0);
    const QImage& image = w->Picture1->image();
    shoot(image, "landcover-map.png");
    for (int y = 0; y < height; y += 5)
        for (int x = 0; x < width; x += 3)
            ASSERT_EQ(image.pixel(x, y), classRgb(gridClass(x, height - 1 - y))) << x << "," << y;
    EXPECT_EQ(state().CurrentPicture, w);
    EXPECT_FALSE(TaskGoesOn());
}

// Corner 1 puts the outer rectangle at (2, 2); corner 3 leaves 4 pixels to
// the right and bottom edges; 14 rows; Water labelled white, Open Shrubland
// and Bare Ground black.
TEST_F(LandCoverPictureTest, LegendCornersAndLabelColours) {
    frmPic* w = LoadPictureFile(QString(), -1);
    ASSERT_NE(w, nullptr);
    w->Picture1->setPictureSize(400, 300);
    w->Pictype = 2;   // no longer the map picture: nothing to draw from files, legend only
    const QRect upperLeft = LandCoverLegendRect(400, 300, 1);
    EXPECT_EQ(upperLeft.topLeft(), QPoint(2, 2));
    const QRect lowerRight = LandCoverLegendRect(400, 300, 3);
    EXPECT_EQ(lowerRight.right(), 400 - 4);
    EXPECT_EQ(lowerRight.bottom(), 300 - 4);
    DrawLandCoverLegend(w->Picture1, 1);
    DrawLandCoverLegend(w->Picture1, 3);
    const QImage& image = w->Picture1->image();
    shoot(image, "landcover-legend.png");
    EXPECT_EQ(image.pixel(2, 2), qRgb(0, 0, 0));
    EXPECT_EQ(image.pixel(3, 3), qRgb(255, 255, 255));
    EXPECT_EQ(image.pixel(lowerRight.right(), lowerRight.bottom()), qRgb(0, 0, 0));
    const int legendHeight = upperLeft.bottom() - upperLeft.top();
    const int rowHeight = (legendHeight - 4) / 14;
    EXPECT_EQ(legendHeight, 14 * rowHeight + 4);
    // The colours found in the bar of a class: its own and its label's.
    const auto barColours = [&](int row) {
        std::set<QRgb> seen;
        const int y = upperLeft.top() + 2 + row * rowHeight;
        for (int yy = y + 1; yy < y + rowHeight; ++yy)
            for (int x = upperLeft.left() + 3; x < upperLeft.right() - 2; ++x) seen.insert(image.pixel(x, yy));
        return seen;
    };
    EXPECT_TRUE(barColours(0).count(classRgb(0)));
    // Text is smoothed: its darkest and lightest pixels tell its colour.
    const auto hasDark = [](const std::set<QRgb>& s) {
        return std::any_of(s.begin(), s.end(), [](QRgb c) { return qRed(c) < 60 && qGreen(c) < 60 && qBlue(c) < 60; });
    };
    const auto hasLight = [](const std::set<QRgb>& s) {
        return std::any_of(s.begin(), s.end(), [](QRgb c) { return qRed(c) > 200 && qGreen(c) > 200 && qBlue(c) > 200; });
    };
    EXPECT_TRUE(hasLight(barColours(0)));    // Water: white text
    EXPECT_TRUE(hasDark(barColours(9)));     // Open Shrubland: black text
    EXPECT_TRUE(hasDark(barColours(12)));    // Bare Ground: black text
}

// With land cover off the map picture is painted from the files; without
// any file nothing changes.
TEST_F(LandCoverPictureTest, WithoutGridOrFilesNothingChanges) {
    frmPic* w = LoadPictureFile(QString(), -1);
    ASSERT_NE(w, nullptr);
    onTheMap(w);
    terrain::state().UseLandCover = false;
    const QImage before = w->Picture1->image().copy();
    keepSilently();
    DrawLandCoverPicture(0, w, 0);
    EXPECT_EQ(w->Picture1->image(), before);
    EXPECT_FALSE(TaskGoesOn());
}

TEST_F(LandCoverPictureTest, ViewsAreLeftAlone) {
    frmPic* w = LoadPictureFile(QString(), -1);
    ASSERT_NE(w, nullptr);
    w->Pictype = 3;
    const QImage before = w->Picture1->image().copy();
    state().CurrentPicture = nullptr;
    DrawLandCoverPicture(0, w, 1);
    EXPECT_EQ(w->Picture1->image(), before);
    EXPECT_EQ(state().CurrentPicture, nullptr);
}

// Another picture over four tiles: every pixel takes the class of the tile
// cell under it, as the point reader answers there.
TEST_F(LandCoverPictureTest, OtherPictureIsPaintedFromTheTiles) {
    QTemporaryDir tiles;
    for (const auto& [lat, lon] : std::vector<std::pair<int, int>>{{45, -74}, {45, -75}, {44, -74}, {44, -75}})
        ASSERT_EQ(testsupport::RunProgram("python3",
                                          {testsupport::SourceDir() + "/tests/terrain/make_land_cover_files.py",
                                           tiles.path(), "tile", QString::number(lat), QString::number(lon)},
                                          nullptr, 300000),
                  0);
    programSettings().landCover.LandCoverFile = tiles.path() + "/*.lcv";
    frmPic* w = LoadPictureFile(QString(), -1);
    ASSERT_NE(w, nullptr);
    w->Picture1->setPictureSize(200, 160);
    w->Pictype = 2;
    w->Source = QStringLiteral("test");
    w->lon1 = w->lon4 = -74.5f;
    w->lon2 = w->lon3 = -73.5f;
    w->lat1 = w->lat2 = 45.5f;
    w->lat3 = w->lat4 = 44.5f;
    keepSilently();
    DrawLandCoverPicture(0, w, 0);
    const QImage& image = w->Picture1->image();
    shoot(image, "landcover-tiles.png");
    programSettings().landCover.LandCoverFile = tiles.path() + "/*.lcv";
    int checked = 0;
    for (int y = 3; y < 160; y += 17)
        for (int x = 2; x < 200; x += 13) {
            const double lon = -74.5 + x / 199.0, lat = 45.5 - y / 159.0;
            std::set<QRgb> allowed;   // a pixel right on a cell edge may take either side
            for (double dx : {-0.2, 0.0, 0.2})
                for (double dy : {-0.2, 0.0, 0.2})
                    allowed.insert(classRgb(terrain::GetLandCover(float(lat + dy / 3600), float(lon + dx / 3600))));
            EXPECT_TRUE(allowed.count(image.pixel(x, y))) << x << "," << y;
            ++checked;
        }
    EXPECT_GT(checked, 100);
    EXPECT_FALSE(TaskGoesOn());
}

} // namespace
