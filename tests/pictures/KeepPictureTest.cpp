// The keep-or-undo step: each answer, the silent keep, and the question.
#include "pictures/KeepPicture.h"

#include "core/TaskControl.h"
#include "core/TaskControlForTests.h"
#include "pictures/frmKeep.h"
#include "pictures/frmPic.h"
#include "pictures/OpenPicture.h"
#include "pictures/PictureState.h"
#include "pictures/PictureWindows.h"
#include "tests/core/ModalDriver.h"
#include "tests/pictures/PictureFixtures.h"
#include "tests/pictures/RenderFixtures.h"

#include <QDir>
#include <QPushButton>
#include <QRadioButton>
#include <gtest/gtest.h>

using namespace pictures;

namespace {

class KeepPicture : public rendertest::PictureWindowTest {
protected:
    void SetUp() override {
        PictureWindowTest::SetUp();
        window = LoadPictureFile(QString(), -1);
        ASSERT_NE(window, nullptr);
        window->Picture1->setAutoSize(true);
        window->Picture1->setPicture(picturetest::pattern(40, 30));
        window->Picture1->setAutoSize(false);
        window->Pictype = PicType::NorthUpMap;
        window->lon1 = 7;
        window->lat3 = 46;
        window->Mapmode = 5;
        window->bri = 70;
        window->Source = QStringLiteral("/maps/alps.map");
        window->PicIsNew = false;
        kept = window->Picture1->Picture().copy();
        // The drawing: a yellow bar across the picture.
        window->Picture1->draw([](QPainter& p) { p.fillRect(5, 10, 30, 4, Qt::yellow); });
        drawn = window->Picture1->image().copy();
        ASSERT_NE(drawn, kept);
        SetTaskCodeForTests(Task::ComputeCoverage);
    }
    // Answers the question with the option `choice` and OK; keeps the caption.
    void answer(int choice) {
        testsupport::WhenModal<frmKeep>([this, choice](frmKeep* d) {
            caption = d->windowTitle();
            preselected = -1;
            for (int i = 0; i < 4; ++i)
                if (d->Option1[std::size_t(i)]->isChecked()) preselected = i;
            d->Option1[std::size_t(choice)]->click();
            d->Command1->click();
        });
    }

    frmPic* window = nullptr;
    QImage kept, drawn;
    QString caption;
    int preselected = -2;
};

TEST_F(KeepPicture, DoNotKeepRestoresThePreviousPixelsExactly) {
    answer(Keep::Discard);
    EXPECT_FALSE(KeepPictureChange(window->Picture1, QStringLiteral("coverage")));
    EXPECT_EQ(window->Picture1->image(), kept);
    EXPECT_EQ(window->Picture1->Picture(), kept);
    EXPECT_FALSE(window->PicIsNew);
    EXPECT_EQ(state().KeepChoice, Keep::Discard);
    EXPECT_TRUE(TaskRuns(Task::ComputeCoverage));   // the task goes on as it was
}

TEST_F(KeepPicture, KeepInActualPictureMakesTheDrawingPartOfIt) {
    answer(Keep::InPicture);
    EXPECT_TRUE(KeepPictureChange(window->Picture1, QStringLiteral("gray scale")));
    EXPECT_EQ(caption, "Keep gray scale in picture ?");
    EXPECT_EQ(window->Picture1->Picture(), drawn);
    window->Picture1->Cls();
    EXPECT_EQ(window->Picture1->image(), drawn);
    EXPECT_TRUE(window->PicIsNew);
}

TEST_F(KeepPicture, KeepVolatileChangesNothing) {
    answer(Keep::Volatile);
    EXPECT_FALSE(KeepPictureChange(window->Picture1, QStringLiteral("rings")));
    EXPECT_EQ(window->Picture1->image(), drawn);
    EXPECT_EQ(window->Picture1->Picture(), kept);
    EXPECT_FALSE(window->PicIsNew);
    window->Picture1->Cls();
    EXPECT_EQ(window->Picture1->image(), kept);
}

TEST_F(KeepPicture, KeepInANewPictureMovesTheDrawingAndTheSignalLayer) {
    rendertest::GiveTestSignalLayer(window, 10, 3, 2, 1, 1);

    answer(Keep::InNewPicture);
    EXPECT_FALSE(KeepPictureChange(window->Picture1, QStringLiteral("combined coverage")));
    frmPic* copy = state().CurrentPicture.data();
    ASSERT_NE(copy, nullptr);
    ASSERT_NE(copy, window);
    EXPECT_EQ(PictureWindows().size(), 2u);
    EXPECT_EQ(copy->Picture1->Picture(), drawn);
    EXPECT_EQ(window->Picture1->image(), kept);
    EXPECT_EQ(copy->CurSig(15, 15), "-97.0dBm");
    EXPECT_EQ(copy->CurSig(15, 15), window->CurSig(15, 15));
    EXPECT_EQ(copy->Pictype, PicType::NorthUpMap);
    EXPECT_EQ(copy->Source, "/maps/alps.map");
    EXPECT_EQ(copy->lon1, 7.0f);
    EXPECT_EQ(copy->Mapmode, 5);   // the render values go with the picture
    EXPECT_EQ(copy->bri, 70.0f);
    EXPECT_TRUE(copy->PicIsNew);
    EXPECT_EQ(state().KeepChoice, 0);   // a new window preselects "Keep in actual picture"
    EXPECT_EQ(temporaryFiles(), 0);
}

TEST_F(KeepPicture, WithoutARunningTaskNothingIsAskedAndTheDrawingStays) {
    SetTaskCodeForTests(0);
    state().SilentKeep = true;
    EXPECT_FALSE(KeepPictureChange(window->Picture1, QStringLiteral("legend")));
    EXPECT_EQ(window->Picture1->image(), drawn);
    EXPECT_EQ(window->Picture1->Picture(), kept);
    EXPECT_FALSE(state().SilentKeep);
}

TEST_F(KeepPicture, ASilentKeepKeepsWithoutAskingOnce) {
    state().SilentKeep = true;
    state().KeepChoice = Keep::Discard;
    EXPECT_TRUE(KeepPictureChange(window->Picture1, QStringLiteral("warped picture")));
    EXPECT_EQ(window->Picture1->Picture(), drawn);
    EXPECT_TRUE(window->PicIsNew);
    EXPECT_FALSE(state().SilentKeep);
    // The next call asks again, with the last answer preselected.
    window->Picture1->draw([](QPainter& p) { p.fillRect(0, 0, 3, 3, Qt::blue); });
    answer(Keep::Discard);
    EXPECT_FALSE(KeepPictureChange(window->Picture1, QStringLiteral("grid")));
    EXPECT_EQ(preselected, Keep::Discard);
    EXPECT_EQ(window->Picture1->image(), drawn);
}

TEST_F(KeepPicture, AChoiceOutsideTheFourErasesTheDrawing) {
    state().KeepChoice = 7;   // a hand-edited setting
    testsupport::WhenModal<frmKeep>([](frmKeep* d) { d->Command1->click(); });
    EXPECT_FALSE(KeepPictureChange(window->Picture1, QStringLiteral("grid")));
    EXPECT_EQ(window->Picture1->image(), kept);
}

} // namespace
