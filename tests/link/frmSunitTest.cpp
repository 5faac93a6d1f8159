// The S-unit options dialog and the S-meter drawing, offscreen, driven as a
// user would.
#include "core/ProgramSettings.h"
#include "core/ReadableText.h"
#include "link/SMeter.h"
#include "link/frmSunit.h"
#include "pictures/PictureBox.h"
#include "tests/link/SUnitFixture.h"

#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QRadioButton>
#include <QTest>
#include <gtest/gtest.h>

using namespace radiolink;

namespace {

// Opens the S-unit dialog on a stored scale, types and clicks through QTest, and compares
// captions, workingValues() and the scale written back to the settings. useScale has to come
// before the dialog is built, because the dialog takes its opening state from the settings.
// Option2 picks default, IARU or custom (0 to 2) and Option1 relative or absolute (0, 1). Text1[1]
// and [2] hold S9 level and step below 30 MHz, [3] and [4] those from 30 MHz; Label5 repeats its
// lower-band marks 1 to 13 at 21 to 33. The meter tests need no settings and read single pixels of
// what DrawSMeter painted.
class SUnitDialog : public linktest::SUnitFixture {
protected:
    // Reads the settings and not the dialog, so a comparison shows what OK really wrote.
    static SUnitScale stored() { return SUnitScaleOfSettings(programSettings().link); }
    static QColor textColour(const QLineEdit* box) { return box->palette().color(QPalette::Text); }
    // Replaces a box's text as typing would.
    static void type(QLineEdit* box, const QString& text) {
        // The old text goes first, then each key arrives on its own, so the dialog also works
        // through the empty box and every partial number: "100000" passes 1, 10, 100 and so on.
        box->selectAll();
        QTest::keyClick(box, Qt::Key_Delete);
        QTest::keyClicks(box, text);
    }
};

TEST_F(SUnitDialog, IaruSettingsOpenOnTheIaruPresetWithItsLevels) {
    useScale(50.06f, 6, 5.01f, 6);
    frmSunit dialog;
    dialog.show();
    EXPECT_TRUE(dialog.Option2[1]->isChecked());
    EXPECT_TRUE(dialog.Option1[1]->isChecked());
    // The preset fixes all four values, so the boxes are locked, and so is the relative choice,
    // since the preset has S9 levels.
    for (int i = 1; i <= 4; ++i) EXPECT_FALSE(dialog.Text1[std::size_t(i)]->isEnabled()) << i;
    EXPECT_FALSE(dialog.Option1[0]->isEnabled());
    EXPECT_EQ(dialog.Text1[1]->text(), "50.06");
    EXPECT_EQ(dialog.Text1[3]->text(), "5.01");
    // Below 30 MHz: S9, S8 = 50.06 / 10^0.3, S9+10 = 10^0.5 x 50.06.
    EXPECT_EQ(dialog.Label5[9]->text(), "50.06");
    EXPECT_EQ(dialog.Label5[8]->text(), "25.09");
    EXPECT_EQ(dialog.Label5[10]->text(), "158.3");
    EXPECT_EQ(dialog.Label5[29]->text(), "5.01");
    EXPECT_EQ(dialog.Label5[13]->text(), "< 30MHz");
    EXPECT_EQ(dialog.Label5[33]->text(), ">= 30MHz");
    // The S9 captions carry the microvolt unit.
    EXPECT_TRUE(dialog.Label2->text().endsWith(QString::fromUtf8(" (\u00b5V)"))) << dialog.Label2->text().toStdString();
    EXPECT_EQ(dialog.Label3->text(), dialog.Label2->text());
    // Level labels sit under their marks: S9 left of S9+10, the band names
    // at the right edge.
    EXPECT_LT(dialog.Label5[9]->geometry().center().x(), dialog.Label5[10]->geometry().center().x());
    EXPECT_LT(dialog.Label5[9]->y(), dialog.Label5[29]->y());
    EXPECT_LE(dialog.Label5[13]->geometry().right(), dialog.Picture1->width());
}

TEST_F(SUnitDialog, CloseToIaruOpensOnCustomInAbsoluteMode) {
    // 50 and 5 miss the preset's 50.06 and 5.01 by little, yet that is enough to count as custom.
    // Both S9 levels are above 0, hence absolute mode.
    useScale(50, 6, 5, 6);
    frmSunit dialog;
    EXPECT_TRUE(dialog.Option2[2]->isChecked());
    EXPECT_TRUE(dialog.Option1[1]->isChecked());
    EXPECT_TRUE(dialog.Text1[1]->isEnabled());
    EXPECT_TRUE(dialog.Option1[0]->isEnabled());
    // isHidden tells the box's own state. isVisible would be false for every box here, because the
    // dialog was not shown.
    EXPECT_FALSE(dialog.Text1[1]->isHidden());
    EXPECT_EQ(dialog.Text1[1]->text(), "50");
    EXPECT_EQ(dialog.Text1[4]->text(), "6");
    EXPECT_EQ(dialog.Label5[9]->text(), "50");
    EXPECT_TRUE(dialog.Text1[4]->hasSelectedText());
}

TEST_F(SUnitDialog, DefaultsOpenRelativeWithoutLevelsOrS9Boxes) {
    // No useScale here: the test relies on the fixture leaving the default scale in the settings.
    frmSunit dialog;
    EXPECT_TRUE(dialog.Option2[0]->isChecked());
    EXPECT_TRUE(dialog.Option1[0]->isChecked());
    EXPECT_TRUE(dialog.Text1[1]->isHidden());
    EXPECT_TRUE(dialog.Text1[3]->isHidden());
    EXPECT_FALSE(dialog.Text1[2]->isHidden());
    // Without an S9 level there is no microvolt value to derive, so the marks of both rows stay
    // empty, the band names included.
    for (int i : {1, 8, 9, 12, 13, 21, 29, 33}) EXPECT_EQ(dialog.Label5[std::size_t(i)]->text(), "") << i;
    EXPECT_EQ(dialog.workingValues(), kProgramDefaultScale);
}

TEST_F(SUnitDialog, CustomFromARelativeScaleOffersTheIaruLevels) {
    useScale(0, 0, 5, 4);   // one band without S9 level, one step of 0
    frmSunit dialog;
    EXPECT_TRUE(dialog.Option2[2]->isChecked());
    EXPECT_TRUE(dialog.Option1[0]->isChecked());
    // One band without S9 level makes the whole scale relative, so the stored 5 gives way to 5.01.
    // With one step at 0 neither stored step is taken over: 0 becomes 6 and 4 becomes 3. The extra
    // parentheses keep the commas of the braces from splitting the macro's arguments.
    EXPECT_EQ(dialog.workingValues(), (SUnitScale{50.06f, 6, 5.01f, 3}));
    EXPECT_EQ(dialog.Text1[3]->text(), "5.01");
}

TEST_F(SUnitDialog, TypedValuesAreClampedInRedAndStoredOnOk) {
    useScale(50, 6, 5, 6);
    frmSunit dialog;
    dialog.show();
    type(dialog.Text1[1], QStringLiteral("100000"));
    EXPECT_EQ(textColour(dialog.Text1[1]), RefusedTextColour(dialog.Text1[1]));
    // The limit of 50000 is applied to the working value at once, while typing, not first on OK.
    EXPECT_FLOAT_EQ(dialog.workingValues().s9Below30_uV, 50000.0f);
    type(dialog.Text1[2], QStringLiteral("abc"));   // no number counts as 0
    // A step has a lower limit of 0.1 dB, so 0 never becomes the working step.
    EXPECT_FLOAT_EQ(dialog.workingValues().stepBelow30_dB, 0.1f);
    type(dialog.Text1[2], QStringLiteral("10"));
    EXPECT_EQ(textColour(dialog.Text1[2]), QColor(0, 0, 0));
    // Derived from the limited 50000, not from the typed 100000, which would give 31622.78.
    EXPECT_EQ(dialog.Label5[8]->text(), "15811.39");   // 50000 / 10^0.5
    type(dialog.Text1[3], QStringLiteral("0.001"));
    EXPECT_FLOAT_EQ(dialog.workingValues().s9From30_uV, 0.005f);
    QTest::mouseClick(dialog.Command1, Qt::LeftButton);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    // The limited values are stored, and the fourth box, never touched, keeps its 6.
    EXPECT_EQ(stored(), (SUnitScale{50000, 10, 0.005f, 6}));
}

TEST_F(SUnitDialog, RelativeModeStoresNoS9Level) {
    useScale(50, 6, 5, 6);
    frmSunit dialog;
    dialog.show();
    QTest::mouseClick(dialog.Option1[0], Qt::LeftButton);
    EXPECT_TRUE(dialog.Text1[1]->isHidden());
    EXPECT_EQ(dialog.Label5[9]->text(), "");
    type(dialog.Text1[4], QStringLiteral("4"));
    QTest::mouseClick(dialog.Command1, Qt::LeftButton);
    // An S9 level of 0 is how relative mode is stored. The steps survive the change of mode: the
    // typed 4 and the untouched 6.
    EXPECT_EQ(stored(), (SUnitScale{0, 6, 0, 4}));
}

TEST_F(SUnitDialog, PresetsReplaceTheBoxesAndOkStoresThem) {
    // Both steps differ from the preset's 6, so the boxes can show that they were replaced.
    useScale(50, 5, 5, 4);
    frmSunit dialog;
    dialog.show();
    QTest::mouseClick(dialog.Option2[1], Qt::LeftButton);
    EXPECT_EQ(dialog.Text1[2]->text(), "6");
    EXPECT_FALSE(dialog.Text1[2]->isEnabled());
    QTest::mouseClick(dialog.Command1, Qt::LeftButton);
    EXPECT_EQ(stored(), kIaruRegion1Scale);
}

TEST_F(SUnitDialog, CancelAndEscapeChangeNothing) {
    useScale(50, 6, 5, 6);
    for (const bool escape : {false, true}) {
        frmSunit dialog;
        dialog.show();
        // Picks another preset first, so that there is a change to discard.
        QTest::mouseClick(dialog.Option2[0], Qt::LeftButton);
        if (escape) QTest::keyClick(&dialog, Qt::Key_Escape);
        else QTest::mouseClick(dialog.Command2, Qt::LeftButton);
        EXPECT_EQ(dialog.result(), QDialog::Rejected);
        EXPECT_EQ(stored(), (SUnitScale{50, 6, 5, 6})) << escape;
    }
}

TEST_F(SUnitDialog, ScaleShowsGreenSUnitsAndRedMarksAboveS9) {
    frmSunit dialog;
    const QImage& image = dialog.Picture1->image();
    // Box centres: x = 1..12 on a scale of 0.3..14 across, y = 3 of 8 down.
    const auto centre = [&](int x) {
        // The scale is 14 - 0.3 = 13.7 units wide. On a picture 1370 pixels wide, box 1 would be
        // centred at 70 and box 9 at 870.
        return QPoint(qRound((x - 0.3) * image.width() / 13.7), qRound(3.0 * image.height() / 8.0));
    };
    EXPECT_EQ(image.pixelColor(centre(1)), QColor(0, 255, 0));
    EXPECT_EQ(image.pixelColor(centre(9)), QColor(0, 255, 0));
    EXPECT_EQ(image.pixelColor(centre(10)), QColor(255, 0, 0));
    EXPECT_EQ(image.pixelColor(centre(12)), QColor(255, 0, 0));
    // Between two boxes the picture stays white.
    const QPoint gap((centre(4).x() + centre(5).x()) / 2, centre(4).y());
    EXPECT_EQ(image.pixelColor(gap), QColor(255, 255, 255));
}

// ------------------------------------------------------------- the meter

TEST(SMeterDrawing, TwentyLightsNineGreenAndTwoRedSegments) {
    PictureBox meter;
    meter.setBackColor(QColor(0, 0, 0));
    // At this size the drawing is not scaled, so the segments lie 16 pixels apart.
    meter.setPictureSize(195, 11);
    QLabel label;
    // The reading counts S units up to 9 and dB over S9 above that: 20 lights the nine green
    // segments and the red ones for +10 and +20.
    DrawSMeter(&meter, &label, 20);
    const QImage& image = meter.image();
    // Segment i's centre is at x = 16 i - 8, y = 5.
    for (int i = 1; i <= 12; ++i) {
        // Segment 12 is unlit at this reading and shows dark red instead of the background.
        const QColor expected = i <= 9 ? QColor(0, 255, 0) : i <= 11 ? QColor(255, 0, 0) : QColor(128, 0, 0);
        EXPECT_EQ(image.pixelColor(16 * i - 8, 5), expected) << "segment " << i;
    }
    // Corners belong to the box; the 3 pixels between boxes do not.
    EXPECT_EQ(image.pixelColor(2, 2), QColor(0, 255, 0));
    // Box 1 covers x 2 to 14 and y 2 to 8. Box 2 starts 16 further on, at 18, which leaves 15 to
    // 17 black.
    EXPECT_EQ(image.pixelColor(14, 8), QColor(0, 255, 0));
    EXPECT_EQ(image.pixelColor(15, 5), QColor(0, 0, 0));
    EXPECT_EQ(image.pixelColor(17, 5), QColor(0, 0, 0));
    EXPECT_EQ(image.pixelColor(8, 9), QColor(0, 0, 0));
    EXPECT_EQ(label.text(), "S9+20");
    EXPECT_EQ(label.palette().color(QPalette::WindowText), QColor(0, 0, 0));
}

TEST(SMeterDrawing, ZeroReadsS0InRedOnALargerPictureAndRedrawsFromClear) {
    PictureBox meter;
    meter.setBackColor(QColor(0, 0, 0));
    meter.setPictureSize(390, 22);   // twice the scale
    QLabel label;
    // A strong reading first, so that its lit segments must be gone after the second call.
    DrawSMeter(&meter, &label, 60);
    DrawSMeter(&meter, &label, 0);
    const QImage& image = meter.image();
    EXPECT_EQ(image.pixelColor(16, 10), QColor(0, 128, 0));     // segment 1, dark
    EXPECT_EQ(image.pixelColor(368, 10), QColor(128, 0, 0));    // segment 12, dark
    EXPECT_EQ(image.pixelColor(32, 10), QColor(0, 0, 0));       // between 1 and 2
    EXPECT_EQ(label.text(), "S0");
    // Red, in the shade that reads on the label's background.
    const QColor caption = label.palette().color(QPalette::WindowText);
    // Hue and saturation are checked instead of one fixed red, because the brightness depends on
    // the label's background.
    EXPECT_EQ(caption.hsvHue(), 0);
    EXPECT_EQ(caption.hsvSaturation(), 255);
    EXPECT_GE(ContrastRatio(caption, label.palette().color(QPalette::Window)), kReadableContrast);
}

TEST(SMeterDrawing, AnUnsizedPictureTakesTheScaleAndNullPartsAreLeftOut) {
    PictureBox meter;
    // The picture was given no size, so drawing has to set one before it can paint.
    DrawSMeter(&meter, nullptr, 9);
    EXPECT_EQ(meter.ScaleWidth(), 195);
    EXPECT_EQ(meter.ScaleHeight(), 11);
    EXPECT_EQ(meter.image().pixelColor(16 * 9 - 8, 5), QColor(0, 255, 0));
    QLabel label;
    // The caption is written even when there is no picture to draw on.
    DrawSMeter(nullptr, &label, 9);
    EXPECT_EQ(label.text(), "S9");
}

} // namespace
