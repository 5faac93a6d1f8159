// Gray scale and the lookup of the current map's 2D picture.
#include "pictures/GrayScale.h"

#include "core/ProgramSettings.h"
#include "core/TaskControl.h"
#include "core/UserMessages.h"
#include "pictures/frmKeep.h"
#include "pictures/frmPic.h"
#include "pictures/KeepPicture.h"
#include "pictures/MapPicture.h"
#include "pictures/OpenPicture.h"
#include "pictures/PictureState.h"
#include "pictures/PictureWindows.h"
#include "tests/core/ModalDriver.h"
#include "tests/pictures/PictureFixtures.h"
#include "tests/pictures/RenderFixtures.h"

#include <QMdiArea>
#include <QPushButton>
#include <QRadioButton>
#include <gtest/gtest.h>

using namespace pictures;

namespace {

TEST(GrayLevel, IsTheRoundedMeanOfTheThreeComponents) {
    EXPECT_EQ(GrayLevel(0, 0, 255), 85);
    EXPECT_EQ(GrayLevel(255, 255, 255), 255);
    EXPECT_EQ(GrayLevel(10, 20, 31), 20);
    EXPECT_EQ(GrayLevel(10, 20, 32), 21);
    EXPECT_EQ(GrayLevel(0, 0, 0), 0);
}

class Gray : public rendertest::PictureWindowTest {
protected:
    void answerKeep(int choice) {
        testsupport::WhenModal<frmKeep>([choice](frmKeep* d) {
            d->Option1[std::size_t(choice)]->click();
            d->Command1->click();
        });
    }
};

TEST_F(Gray, KeptGrayTurnsEveryPixelGrayAndTheMapModeToGraySlope) {
    frmPic* w = LoadPictureFile(QString(), -1);
    w->Picture1->setAutoSize(true);
    w->Picture1->setPicture(picturetest::pattern(30, 70));
    w->Picture1->setAutoSize(false);
    w->Mapmode = 5;
    w->Picture1->draw([](QPainter& p) { p.fillRect(0, 0, 5, 5, Qt::red); });   // not kept: dropped first
    state().CurrentPicture = w;
    std::vector<int> progress;
    QObject listener;
    QObject::connect(&TaskNotifier::instance(), &TaskNotifier::progressChanged, &listener,
                     [&](int percent) { progress.push_back(percent); });
    answerKeep(Keep::InPicture);
    ForceGrayScale();
    const QImage& gray = w->Picture1->Picture();
    for (int y = 0; y < 70; y += 7)
        for (int x = 0; x < 30; x += 3) {
            const QRgb original = picturetest::patternPixel(x, y);
            const int level = GrayLevel(qRed(original), qGreen(original), qBlue(original));
            ASSERT_EQ(gray.pixel(x, y), qRgb(level, level, level)) << x << "," << y;
        }
    EXPECT_EQ(w->Mapmode, 0);
    EXPECT_TRUE(w->PicIsNew);
    EXPECT_EQ(taskState().StatusText, TaskCompletedText());
    EXPECT_FALSE(progress.empty());
}

TEST_F(Gray, AStopKeepsTheColoursAndAsksNothing) {
    frmPic* w = LoadPictureFile(QString(), -1);
    w->Picture1->setAutoSize(true);
    w->Picture1->setPicture(picturetest::pattern(30, 70));
    w->Picture1->setAutoSize(false);
    const QImage colours = w->Picture1->Picture().copy();
    state().CurrentPicture = w;
    QObject stopper;
    QObject::connect(&TaskNotifier::instance(), &TaskNotifier::statusTextChanged, &stopper, [](const QString& t) {
        if (t == TaskStatusText(Task::ForceGrayScale)) StopTask();
    });
    ForceGrayScale();
    EXPECT_EQ(w->Picture1->image(), colours);
    EXPECT_EQ(taskState().StatusText, TaskStoppedText());
}

class SourceLookup : public rendertest::PictureWindowTest {
protected:
    void SetUp() override {
        PictureWindowTest::SetUp();
        rendertest::SetMap(60, 40, [](int c, int r) { return 10 * c + r; });
        programSettings().overlays.DrawObject = false;
    }
    // A window on the map's corners, as large as the grid.
    frmPic* mapWindow() {
        frmPic* w = LoadPictureFile(QString(), -1);
        const terrain::MapCorners& c = terrain::state().mapCorners;
        w->lon1 = c.lon1;
        w->lat1 = c.lat1;
        w->lon3 = c.lon3;
        w->lat3 = c.lat3;
        w->Source = QStringLiteral("/maps/alps.map");
        return w;
    }
};

TEST_F(SourceLookup, OnlyTheMapPictureOfTheGridPasses) {
    frmPic* w = mapWindow();
    EXPECT_TRUE(IsSource2DPicture(w));
    w->Picture1->setPictureSize(59, 39);   // one pixel less is still the map
    EXPECT_TRUE(IsSource2DPicture(w));
    w->Picture1->setPictureSize(57, 40);
    EXPECT_FALSE(IsSource2DPicture(w));
    w->Picture1->setPictureSize(60, 40);
    w->lon1 += 0.00015f;
    EXPECT_FALSE(IsSource2DPicture(w));
    w->lon1 -= 0.00015f;
    w->Pictype = PicType::Calibrated;
    EXPECT_FALSE(IsSource2DPicture(w));
    w->Pictype = PicType::NorthUpMap;
    w->Source = QStringLiteral("STEREO - Stereoscopic view");
    EXPECT_FALSE(IsSource2DPicture(w));
    w->Source = QStringLiteral("World Map");
    EXPECT_FALSE(IsSource2DPicture(w));
}

TEST_F(SourceLookup, TheActiveWindowFirstThenTheEarliestOpened) {
    frmPic* first = mapWindow();
    frmPic* second = mapWindow();
    frmPic* other = LoadPictureFile(QString(), 2);
    main->mdiArea()->setActiveSubWindow(second);
    ASSERT_TRUE(FindSource2DPicture());
    EXPECT_EQ(state().CurrentPicture.data(), second);
    main->mdiArea()->setActiveSubWindow(other);
    ASSERT_TRUE(FindSource2DPicture());
    EXPECT_EQ(state().CurrentPicture.data(), first);
    EXPECT_TRUE(messages.messages().empty());
}

TEST_F(SourceLookup, WithoutAMapPictureItOffersToDrawOne) {
    LoadPictureFile(QString(), 2);
    messages.setAnswer(MsgResult::No);
    EXPECT_FALSE(FindSource2DPicture());
    EXPECT_EQ(state().CurrentPicture.data(), nullptr);
    ASSERT_EQ(messages.messages().size(), 1u);
    EXPECT_EQ(messages.messages()[0].text, "No valid 2D picture source found\r\nDraw one?");

    messages.setAnswer(MsgResult::Yes);
    ASSERT_TRUE(FindSource2DPicture());
    frmPic* drawn = state().CurrentPicture.data();
    ASSERT_NE(drawn, nullptr);
    EXPECT_TRUE(IsSource2DPicture(drawn));
    EXPECT_EQ(drawn->Picture1->Picture().size(), QSize(60, 40));
}

} // namespace
