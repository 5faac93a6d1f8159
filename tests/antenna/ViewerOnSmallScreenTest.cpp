// The antenna pattern viewer opened from a window on the screen the build
// names, offscreen: on a screen too low for the picture's own size (a small
// laptop's 1024 x 600) the picture shrinks to the room there is, so the
// window lies whole on the screen with nothing to scroll and the labels
// round the picture stay inside it; on a larger one it keeps its size.
#include "tests/app/SmallestScreen.h"
#include "tests/antenna/AntennaFixture.h"

#include "antenna/frmAntenna.h"
#include "core/Settings.h"
#include "core/WindowsFittedToScreen.h"
#include "core/WindowsKeptOnScreen.h"

#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QScreen>

#include <memory>

using namespace coverage;
using namespace antennatest;

namespace {

class ViewerOnSmallScreen : public AntennaTest {
protected:
    void SetUp() override {
        AntennaTest::SetUp();
        SetSettingsFilePath(path(QStringLiteral("vlt.ini")));
        testsupport::WriteFile(path(QStringLiteral("vlt.ini")), "");
        write(QStringLiteral("cardioid.ant"), CardioidFile());
    }
    void TearDown() override {
        SetSettingsFilePath(QString());
        AntennaTest::TearDown();
    }
};

TEST_F(ViewerOnSmallScreen, ThePictureShrinksToTheRoomOnTheScreen) {
    KeepWindowsOnScreen();
    // Opened by a button of a framed window, as the walk and a user open it.
    QDialog owner;
    owner.resize(300, 200);
    owner.show();
    QApplication::processEvents();
    AntennaViewerRequest r;
    r.PatternFile = QStringLiteral("cardioid.ant");
    auto w = std::make_unique<frmAntenna>(&owner, r);
    w->show();
    for (int i = 0; i < 3; ++i) QApplication::processEvents();

    const QRect free = w->screen()->availableGeometry();
    EXPECT_TRUE(free.contains(w->frameGeometry()))
        << "the viewer's frame is " << w->frameGeometry().width() << " x " << w->frameGeometry().height()
        << " on a free area of " << free.width() << " x " << free.height();
    EXPECT_FALSE(ContentScrolls(w.get())) << "the picture scrolls instead of shrinking";
    const QRect picture(w->Picture1->mapTo(w.get(), QPoint(0, 0)), w->Picture1->size());
    EXPECT_TRUE(w->rect().contains(picture)) << "the picture's bottom lies at " << picture.bottom()
                                             << " in a window " << w->height() << " px high";
    const QRectF inside(QPointF(0, 0), QSizeF(w->Picture1->image().size()));
    for (const PictureText& label : w->Picture1->backgroundTexts)
        EXPECT_TRUE(inside.contains(label.box)) << "\"" << label.text.toStdString() << "\" leaves the picture";
    const QString shots = qEnvironmentVariable("VLT_SCREENSHOT_DIR");
    if (!shots.isEmpty())
        w->grab().save(shots + QStringLiteral("/antenna-window-%1x%2.png")
                                   .arg(smallestscreen::kScreenWidth_px)
                                   .arg(smallestscreen::kScreenHeight_px));
}

// On the picture shrunk to the screen the cursor read-out still reads
// whole at every angle of both views: inside the picture, over none of its
// labels, in letters no smaller than still read.
TEST_F(ViewerOnSmallScreen, TheReadOutStaysWholeOnTheShrunkPicture) {
    KeepWindowsOnScreen();
    QDialog owner;
    owner.resize(300, 200);
    owner.show();
    QApplication::processEvents();
    AntennaViewerRequest r;
    r.PatternFile = QStringLiteral("cardioid.ant");
    frmAntenna w(&owner, r);
    w.show();
    QApplication::processEvents();
    constexpr qreal kLeastReadablePoints = 7;
    EXPECT_GE(w.Picture1->readoutFont().pointSizeF(), kLeastReadablePoints);
    const QRectF picture(QPointF(0, 0), QSizeF(w.Picture1->image().size()));
    for (const bool vertical : {false, true}) {
        w.Check3->setChecked(vertical);
        for (int angle = vertical ? -179 : 0; angle <= (vertical ? 180 : 359); ++angle) {
            w.ShowCursorGain(vertical ? 0.0f : float(angle), vertical ? float(angle) : 0.0f);
            const std::string what = (vertical ? "vertical view at " : "horizontal view at ") + std::to_string(angle);
            ASSERT_EQ(w.readout.size(), 4) << what;
            const PictureTexts& shown = w.Picture1->overlayTexts;
            ASSERT_EQ(shown.size(), 4u) << what;
            for (std::size_t i = 0; i < 4; ++i) {
                EXPECT_EQ(shown[i].text, w.readout[qsizetype(i)]) << what << ": line " << i << " was shortened";
                EXPECT_TRUE(picture.contains(shown[i].box)) << what << ": line " << i << " leaves the picture";
                for (const PictureText& label : w.Picture1->backgroundTexts)
                    EXPECT_FALSE(shown[i].box.intersects(label.box))
                        << what << ": line " << i << " covers \"" << label.text.toStdString() << "\"";
            }
            if (::testing::Test::HasFailure()) return;
        }
    }
}

} // namespace
