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

#include <cmath>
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

// The contrast of two colours as screen reading guidelines define it
// (WCAG 2: relative luminance of linearised sRGB), worked out here from the
// published formula rather than through the program's own helper.
double WcagContrast(QRgb a, QRgb b) {
    const auto channel = [](int v) {
        const double c = v / 255.0;
        return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    const auto luminance = [&](QRgb c) {
        return 0.2126 * channel(qRed(c)) + 0.7152 * channel(qGreen(c)) + 0.0722 * channel(qBlue(c));
    };
    const double la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// The read-out reads on the picture's background at 4.5 : 1 or better,
// whatever the background (the default green, where the plain complement
// reads at 2.5 : 1; a mid grey, whose complement is the same grey; black,
// white, a dark blue) and under a dark desktop palette too: measured on the
// pixels the read-out's letters are drawn in.
TEST_F(ViewerReadout, TheReadOutReadsOnEveryBackground) {
    struct Case {
        const char* what;
        QColor back;
        bool darkPalette;
    };
    const Case cases[] = {{"default green", QColor(128, 175, 128), false},
                          {"default green, dark palette", QColor(128, 175, 128), true},
                          {"mid grey", QColor(128, 128, 128), false},
                          {"black", QColor(0, 0, 0), false},
                          {"white", QColor(255, 255, 255), true},
                          {"dark blue", QColor(0, 0, 128), false}};
    for (const Case& c : cases) {
        if (c.darkPalette) {
            QPalette dark;
            dark.setColor(QPalette::Window, QColor(40, 40, 40));
            dark.setColor(QPalette::WindowText, QColor(230, 230, 230));
            dark.setColor(QPalette::Base, QColor(30, 30, 30));
            dark.setColor(QPalette::Text, QColor(230, 230, 230));
            QApplication::setPalette(dark);
        }
        const int value = c.back.red() + 256 * c.back.green() + 65536 * c.back.blue();
        WriteSetting(QStringLiteral("AntBackColor"), QString::number(value));
        auto w = openFree(QStringLiteral("cardioid.ant"));
        w->ShowCursorGain(123, 0);
        const QImage& overlay = w->Picture1->overlay();
        const QImage& plot = w->Picture1->background();
        const QRgb back = c.back.rgb();
        ASSERT_EQ(w->Picture1->overlayTexts.size(), 4u) << c.what;
        // The letters' own colour: of the pixels the read-out drew, the one
        // that stands out most from the background (edges are blended).
        double best = 1;
        for (const PictureText& line : w->Picture1->overlayTexts) {
            const QRect box = line.box.toAlignedRect().intersected(overlay.rect());
            for (int y = box.top(); y <= box.bottom(); ++y)
                for (int x = box.left(); x <= box.right(); ++x) {
                    const QRgb px = overlay.pixel(x, y);
                    if (px == plot.pixel(x, y)) continue;   // the plot under the read-out
                    best = std::max(best, WcagContrast(px, back));
                }
        }
        EXPECT_GE(best, 4.5) << c.what << ": the read-out reads at " << best << " : 1";
        if (c.darkPalette) QApplication::setPalette(QPalette());
    }
}

} // namespace
