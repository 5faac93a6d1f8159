// The offer to redraw the map picture in gray before a plot, and its "Never
// ask again ?" answer kept in the settings.
#include "coverage/AskGrayMode.h"

#include "core/ProgramSettings.h"
#include "core/Settings.h"
#include "core/UserMessages.h"
#include "pictures/MapPicture.h"
#include "tests/pictures/RenderFixtures.h"

#include <QFile>
#include <gtest/gtest.h>

using namespace coverage;

namespace {

// Slopes shade only with some contrast; without any the gray map is flat.
constexpr float kPictureContrast = 50;

class AskGray : public rendertest::PictureWindowTest {
protected:
    void SetUp() override {
        PictureWindowTest::SetUp();
        settingsPath = path(QStringLiteral("vlt.ini"));
        testsupport::WriteFile(settingsPath, QByteArray());
        SetSettingsFilePath(settingsPath);
        programSettings().overlays.DrawObject = false;
        // A round hill: its slopes face every way and shade differently.
        const auto hill = [](int c, int r) { return 900 - 3 * ((c - 15) * (c - 15) + (r - 10) * (r - 10)); };
        rendertest::SetMap(30, 20, hill, 5, kPictureContrast);
        ASSERT_TRUE(pictures::DrawMapPicture(nullptr));
        window = pictures::state().CurrentPicture.data();
        ASSERT_NE(window, nullptr);
        ASSERT_EQ(window->Mapmode, 5);
        questions = 0;
    }
    void TearDown() override {
        SetSettingsFilePath(QString());
        PictureWindowTest::TearDown();
    }
    // Answers the first question and then the second, counting them.
    void answer(int first, int second) {
        messages.setAnswerFunction([this, first, second](const QString&, int) {
            return ++questions == 1 ? first : second;
        });
    }
    std::vector<QString> asked() const {
        std::vector<QString> texts;
        for (const auto& m : messages.messages()) texts.push_back(m.text);
        return texts;
    }

    QString settingsPath;
    frmPic* window = nullptr;
    int questions = 0;
};

TEST_F(AskGray, NoThenNeverAskAgainStopsTheQuestionAlsoAfterARestart) {
    answer(MsgResult::No, MsgResult::Yes);
    AskGrayMode();
    ASSERT_EQ(asked(), (std::vector<QString>{QStringLiteral("Redraw picture in gray mode"),
                                            QStringLiteral("Redraw picture in gray mode...\r\nNever ask again ?")}));
    for (const auto& m : messages.messages()) EXPECT_EQ(m.style, MsgStyle::YesNo + MsgStyle::Question);
    EXPECT_EQ(window->Mapmode, 5);   // nothing redrawn

    AskGrayMode();
    EXPECT_EQ(messages.messages().size(), 2u);

    // The next run of the program reads the settings file afresh.
    SetSettingsFilePath(QString());
    const QString restarted = path(QStringLiteral("restarted.ini"));
    ASSERT_TRUE(QFile::copy(settingsPath, restarted));
    SetSettingsFilePath(restarted);
    AskGrayMode();
    EXPECT_EQ(messages.messages().size(), 2u);
    EXPECT_EQ(ReadSetting(QString::fromLatin1(kNotAskGrayKey), QStringLiteral("0")), "1");
}

TEST_F(AskGray, NoTwiceAsksAgainNextTime) {
    answer(MsgResult::No, MsgResult::No);
    AskGrayMode();
    questions = 0;
    AskGrayMode();
    EXPECT_EQ(messages.messages().size(), 4u);
    EXPECT_EQ(ReadSetting(QString::fromLatin1(kNotAskGrayKey), QStringLiteral("0")), "0");
}

TEST_F(AskGray, APictureAlreadyGrayIsNotAskedAbout) {
    window->Mapmode = 0;
    AskGrayMode();
    EXPECT_TRUE(messages.messages().empty());
}

TEST_F(AskGray, YesRedrawsThePictureInGrayAndLeavesTheMapsOwnValues) {
    const terrain::MapCorners corners = terrain::state().mapCorners;
    // The map's values changed since the picture was drawn; without
    // contrast the map's own values would draw a flat gray.
    terrain::state().mapHeader.con = 0;
    terrain::state().mapHeader.light = 90;
    terrain::state().mapHeader.bri = 40;
    const terrain::MapHeader changed = terrain::state().mapHeader;
    ASSERT_EQ(window->con, kPictureContrast);
    answer(MsgResult::Yes, MsgResult::No);

    AskGrayMode();

    EXPECT_EQ(messages.messages().size(), 1u);
    EXPECT_EQ(pictures::state().CurrentPicture.data(), window);
    EXPECT_EQ(window->Mapmode, 0);
    const QImage& image = window->Picture1->Picture();
    ASSERT_EQ(image.size(), QSize(30, 20));
    bool shaded = false;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QRgb p = image.pixel(x, y);
            ASSERT_TRUE(qRed(p) == qGreen(p) && qGreen(p) == qBlue(p)) << x << "," << y;
            shaded = shaded || qRed(p) != qRed(image.pixel(0, 0));
        }
    EXPECT_TRUE(shaded);   // drawn with the picture's own contrast: the slopes show
    // The map in memory keeps its own values for the next map picture.
    const terrain::MapHeader& now = terrain::state().mapHeader;
    EXPECT_EQ(now.Mapmode, changed.Mapmode);
    EXPECT_EQ(now.light, changed.light);
    EXPECT_EQ(now.bri, changed.bri);
    EXPECT_EQ(now.con, changed.con);
    EXPECT_EQ(now.minx, changed.minx);
    EXPECT_EQ(now.maxx, changed.maxx);
    EXPECT_EQ(now.c1, changed.c1);
    EXPECT_EQ(terrain::state().mapCorners.city, corners.city);
    EXPECT_EQ(terrain::state().mapCorners.lon1, corners.lon1);
}

} // namespace
