// The "o-o-o" drawing on a map picture: circles at the station and at the
// digipeaters, green where the packet was repeated, joined by lines; points
// off the picture break the chain. VLT_SCREENSHOT_DIR keeps a picture of it.
#include "core/TaskControl.h"
#include "core/TaskControlForTests.h"
#include "live/AprsPathDrawing.h"
#include "mainwindow/frmMain.h"
#include "network/NetworkModel.h"
#include "pictures/PictureBox.h"
#include "pictures/PictureGeoRef.h"
#include "pictures/PictureWindows.h"
#include "pictures/frmPic.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>

namespace {

class AprsPathDrawing : public ::testing::Test {
protected:
    void SetUp() override {
        main = new frmMain();
        main->resize(900, 600);
        main->show();
        SetTaskCodeForTests(0);
        network::state() = network::NetworkState{};
    }
    void TearDown() override {
        delete main;
        QApplication::processEvents();
    }
    // A north-up map of 400 x 200 pixels from 10 E 46 N to 11 E 45 N.
    frmPic* mapPicture() {
        frmPic* w = pictures::CreatePictureWindow();
        QImage grey(400, 200, QImage::Format_RGB32);
        grey.fill(QColor(90, 110, 90));
        w->Picture1->setAutoSize(true);
        w->Picture1->setPicture(grey);
        w->Picture1->setAutoSize(false);
        w->Pictype = 1;
        w->lon1 = w->lon4 = 10;
        w->lon2 = w->lon3 = 11;
        w->lat1 = w->lat2 = 46;
        w->lat3 = w->lat4 = 45;
        w->show();
        w->resize(440, 260);
        QApplication::processEvents();
        return w;
    }
    frmMain* main = nullptr;
};

live::AprsPathPoint point(float lon, float lat, bool repeated, const QString& name = {}) {
    live::AprsPathPoint p;
    p.longitude_deg = lon;
    p.latitude_deg = lat;
    p.digipeated = repeated;
    p.name = name;
    return p;
}

TEST_F(AprsPathDrawing, CirclesAndLinesAtThePicturePositions) {
    frmPic* w = mapPicture();
    live::AprsPath path;
    path[0] = point(10.5f, 45.5f, false);
    path[1] = point(10.2f, 45.8f, true, QStringLiteral("WIDE1-1"));
    path[2] = point(10.8f, 45.25f, false);
    path[3] = point(20, 45.5f, false);      // off the picture: the chain breaks
    path[4] = point(10.85f, 45.75f, false);
    live::DrawAprsPath(path);
    QApplication::processEvents();
    const QImage& image = w->Picture1->image();

    float x0 = 0, y0 = 0, x1 = 0, y1 = 0, x4 = 0, y4 = 0;
    ASSERT_TRUE(GeoToPicture(*w, 10.5f, 45.5f, x0, y0));
    ASSERT_TRUE(GeoToPicture(*w, 10.2f, 45.8f, x1, y1));
    ASSERT_TRUE(GeoToPicture(*w, 10.85f, 45.75f, x4, y4));
    // The station's circle: solid light yellow over black, radius 25.
    EXPECT_EQ(image.pixelColor(int(x0), int(y0 - 25)), QColor(255, 255, 128));
    EXPECT_EQ(image.pixelColor(int(x0), int(y0 - 27)), QColor(Qt::black));
    // Inside the circle, away from the lines, the map stays.
    EXPECT_EQ(image.pixelColor(int(x0 - 10), int(y0 + 10)), QColor(90, 110, 90));
    // The digipeater that repeated it: green somewhere on its circle (its
    // name box covers the right-hand side).
    bool green = false;
    for (int dx = -3; dx <= 3; ++dx)
        for (int dy = -1; dy <= 1; ++dy)
            green = green || image.pixelColor(int(x1 - 25 + dx), int(y1 + dy)) == QColor(128, 255, 128);
    EXPECT_TRUE(green);
    // A line joins station and digipeater: dark half way.
    const QColor mid = image.pixelColor(int((x0 + x1) / 2), int((y0 + y1) / 2));
    EXPECT_TRUE(mid == QColor(Qt::black) || mid == QColor(255, 255, 128));
    // Point 4 after the break: circled, but no line from point 2 to it.
    EXPECT_EQ(image.pixelColor(int(x4), int(y4)), QColor(90, 110, 90));
    EXPECT_NE(image.pixelColor(int(x4 + 25), int(y4)), QColor(90, 110, 90));

    if (const QString folder = qEnvironmentVariable("VLT_SCREENSHOT_DIR"); !folder.isEmpty()) {
        QDir().mkpath(folder);
        main->grab().save(folder + QStringLiteral("/aprs-path.png"));
    }
}

TEST_F(AprsPathDrawing, StereoPicturesAndEmptyPathsStayUntouched) {
    frmPic* w = mapPicture();
    w->Source = QStringLiteral("Stereo pair");
    live::AprsPath path;
    path[0] = point(10.5f, 45.5f, false);
    live::DrawAprsPath(path);
    EXPECT_EQ(w->Picture1->image().pixelColor(int(200), int(100 - 25)), QColor(90, 110, 90));
    w->Source.clear();
    live::DrawAprsPath(live::AprsPath{});
    EXPECT_EQ(w->Picture1->image().pixelColor(int(200), int(100 - 25)), QColor(90, 110, 90));
}

} // namespace
