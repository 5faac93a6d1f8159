// The antenna viewer's cursor read-out as a user reads it, with real widgets
// offscreen on the screen the build names (1024 x 768 at 96 dpi, or 1280 x
// 1024 with the 120 dpi fonts of a user who set them): at every angle of
// both views the four lines are whole, inside the picture and over no
// label; the picture grows with the fonts; a value that shows as zero has
// no sign.
#include "tests/app/SmallestScreen.h"
#include "tests/antenna/AntennaFixture.h"

#include "antenna/frmAntenna.h"
#include "core/Language.h"
#include "core/Settings.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QScreen>

#include <memory>

using namespace coverage;
using namespace antennatest;

namespace {

class ViewerReadout : public AntennaTest {
protected:
    void SetUp() override {
        AntennaTest::SetUp();
        SetSettingsFilePath(path(QStringLiteral("vlt.ini")));
        testsupport::WriteFile(path(QStringLiteral("vlt.ini")), "");
        write(QStringLiteral("cardioid.ant"), CardioidFile());
        writeConstant(QStringLiteral("flat.ant"), -0.04);
    }
    void TearDown() override {
        SetSettingsFilePath(QString());
        AntennaTest::TearDown();
    }
    static std::unique_ptr<frmAntenna> openFree(const QString& pattern) {
        AntennaViewerRequest r;
        r.PatternFile = pattern;
        auto w = std::make_unique<frmAntenna>(nullptr, r);
        w->show();
        return w;
    }
    // The four lines whole, on the picture, over none of its labels.
    static void expectWhole(const frmAntenna& w, const std::string& what) {
        ASSERT_EQ(w.readout.size(), 4) << what;
        const PictureTexts& shown = w.Picture1->overlayTexts;
        ASSERT_EQ(shown.size(), 4u) << what;
        const QRectF picture(QPointF(0, 0), QSizeF(w.Picture1->image().size()));
        for (std::size_t i = 0; i < 4; ++i) {
            EXPECT_EQ(shown[i].text, w.readout[qsizetype(i)]) << what << ": line " << i << " was shortened";
            EXPECT_TRUE(picture.contains(shown[i].box)) << what << ": \"" << shown[i].text.toStdString()
                                                        << "\" leaves the picture";
            for (const PictureText& label : w.Picture1->backgroundTexts)
                EXPECT_FALSE(shown[i].box.intersects(label.box))
                    << what << ": \"" << shown[i].text.toStdString() << "\" covers \"" << label.text.toStdString()
                    << "\"";
        }
    }
    static void saveShot(QWidget& w, const QString& name) {
        const QString shots = qEnvironmentVariable("VLT_SCREENSHOT_DIR");
        if (!shots.isEmpty())
            w.grab().save(shots + QStringLiteral("/%1-%2dpi.png").arg(name).arg(smallestscreen::kFontDpi));
    }
};

TEST_F(ViewerReadout, EveryAngleOfBothViewsReadsWhole) {
    auto w = openFree(QStringLiteral("cardioid.ant"));
    w->Check3->setChecked(true);
    const struct {
        float elevation;
        const char* shown;
    } vertical[] = {{0, "0.0"}, {89, "89.0"}, {90, "90.0"}, {180, "180.0"}, {-90, "-90.0"}, {-179, "-179.0"},
                    {-110, "-110.0"}, {-135.5f, "-135.5"}};
    for (const auto& c : vertical) {
        w->ShowCursorGain(0, c.elevation);
        const std::string what = "vertical view at " + std::string(c.shown);
        ASSERT_EQ(w->readout.size(), 4) << what;
        EXPECT_EQ(w->readout[2], QStringLiteral("Elev. Angle ") + QLatin1String(c.shown) + DegreeSign()) << what;
        expectWhole(*w, what);
        if (c.elevation == 180) saveShot(*w, QStringLiteral("antenna-vertical-180"));
    }
    // Every whole degree the keys step through.
    for (int e = -179; e <= 180; ++e) {
        w->ShowCursorGain(0, float(e));
        expectWhole(*w, "vertical view at " + std::to_string(e));
    }
    w->Check3->setChecked(false);
    for (int a = 0; a < 360; ++a) {
        w->ShowCursorGain(float(a), 0);
        expectWhole(*w, "horizontal view at " + std::to_string(a));
    }
    saveShot(*w, QStringLiteral("antenna-horizontal-359"));
}

TEST_F(ViewerReadout, AValueThatShowsAsZeroHasNoSign) {
    auto w = openFree(QStringLiteral("flat.ant"));
    ASSERT_EQ(w->Combo1->currentText(), QStringLiteral("flat.ant"));
    w->ShowCursorGain(0, 0);
    EXPECT_EQ(w->readout[3], QStringLiteral("Gain 0.0 dBi"));   // -0.04 dB
    w->ShowCursorGain(0, -0.04f);
    EXPECT_EQ(w->readout[2], QStringLiteral("Elev. Angle 0.0") + DegreeSign());
    w->Text2->setText(QStringLiteral("-3"));
    w->ShowCursorGain(0, -0.06f);
    EXPECT_EQ(w->readout[2], QStringLiteral("Elev. Angle -0.1") + DegreeSign());
    EXPECT_EQ(w->readout[3], QStringLiteral("Gain -3.0 dBi"));
}

// The picture and its labels grow with the fonts, and the window still
// lies whole on the screen.
TEST_F(ViewerReadout, ThePictureGrowsWithTheFonts) {
    auto w = openFree(QStringLiteral("cardioid.ant"));
    const double scale = smallestscreen::kFontDpi / 96.0;
    EXPECT_EQ(w->logicalDpiY(), smallestscreen::kFontDpi);
    const QSize picture = w->Picture1->image().size();
    EXPECT_EQ(picture.width(), picture.height());
    EXPECT_GE(picture.width(), int(400 * scale));
    EXPECT_EQ(w->Picture1->labelPixelSize(), int(std::lround(10 * scale)));
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    EXPECT_LE(w->width(), screen.width());
    EXPECT_LE(w->height(), screen.height());
    saveShot(*w, QStringLiteral("antenna-window"));
}

} // namespace
