// Texts in a colour of their own and boxes in a state colour read under a
// light and a dark palette: the wanted colour where it reads, else the
// nearest shade of its hue that does; a state background gets a text
// colour of its own; both follow the palette when it changes.
#include "core/ReadableText.h"
#include "core/TextBoxHelpers.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>
#include <QWidget>
#include <gtest/gtest.h>

namespace {

const QColor kLightGrey(239, 239, 239);
const QColor kDarkGrey(53, 53, 53);
const QColor kDarkBase(35, 35, 35);

QPalette WindowPalette(const QColor& window, const QColor& text, const QColor& base) {
    QPalette p;
    p.setColor(QPalette::Window, window);
    p.setColor(QPalette::WindowText, text);
    p.setColor(QPalette::Base, base);
    p.setColor(QPalette::Text, text);
    return p;
}

TEST(ContrastRatio, MeasuresAsScreenReadingGuidelinesDo) {
    EXPECT_NEAR(ContrastRatio(Qt::black, Qt::white), 21.0, 1e-9);
    EXPECT_NEAR(ContrastRatio(Qt::white, Qt::white), 1.0, 1e-9);
    EXPECT_NEAR(ContrastRatio(QColor(255, 0, 0), Qt::white), 4.0, 0.01);
    EXPECT_NEAR(ContrastRatio(QColor(118, 118, 118), Qt::white), 4.54, 0.01);
}

struct ShadeCase {
    const char* name;
    QColor wanted, background;
    bool kept;   // the wanted colour reads as it is
};

class ReadableShade : public ::testing::TestWithParam<ShadeCase> {};

TEST_P(ReadableShade, ReadsAndKeepsItsHue) {
    const ShadeCase& c = GetParam();
    const QColor shown = ReadableOn(c.wanted, c.background);
    EXPECT_GE(ContrastRatio(shown, c.background), kReadableContrast) << c.name << ": " << shown.name().toStdString();
    if (c.kept) {
        EXPECT_EQ(shown, c.wanted) << c.name;
        return;
    }
    if (c.wanted.hslSaturation() > 0) EXPECT_EQ(shown.hslHue(), c.wanted.hslHue()) << c.name;
    // Lighter on a dark background, darker on a light one.
    if (c.background.lightness() < 128) EXPECT_GT(shown.lightness(), c.wanted.lightness()) << c.name;
    else EXPECT_LT(shown.lightness(), c.wanted.lightness()) << c.name;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ReadableShade,
    ::testing::Values(ShadeCase{"StatusGreenOnLightGrey", QColor(0, 96, 0), kLightGrey, true},
                      ShadeCase{"StatusGreenOnDarkGrey", QColor(0, 96, 0), kDarkGrey, false},
                      ShadeCase{"BudgetBlueOnDarkGrey", QColor(0, 0, 192), kDarkGrey, false},
                      ShadeCase{"BlueOnDarkGrey", QColor(0, 0, 255), kDarkGrey, false},
                      ShadeCase{"RedOnWhite", QColor(255, 0, 0), Qt::white, false},
                      ShadeCase{"RedOnDarkBase", QColor(255, 0, 0), kDarkBase, false},
                      ShadeCase{"GreyOnLightGrey", QColor(128, 128, 128), kLightGrey, false},
                      ShadeCase{"BlackOnWhite", QColor(0, 0, 0), Qt::white, true}),
    [](const ::testing::TestParamInfo<ShadeCase>& info) { return std::string(info.param.name); });

TEST(TextColourOn, IsBlackOnLightAndWhiteOnDark) {
    EXPECT_EQ(TextColourOn(QColor(160, 255, 160)), QColor(Qt::black));
    EXPECT_EQ(TextColourOn(QColor(255, 255, 128)), QColor(Qt::black));
    EXPECT_EQ(TextColourOn(kDarkGrey), QColor(Qt::white));
}

// A label in dark blue on a window whose palette turns dark: the label
// turns a light blue that reads, and back to the blue when it turns light.
TEST(ShowTextInColour, FollowsThePaletteAsItChanges) {
    QWidget window;
    window.setPalette(WindowPalette(kLightGrey, Qt::black, Qt::white));
    auto* layout = new QVBoxLayout(&window);
    auto* label = new QLabel(QStringLiteral("12.5 dBm"), &window);
    layout->addWidget(label);
    const QColor blue(0, 0, 192);
    ShowTextInColour(label, blue);
    window.show();
    QApplication::processEvents();
    EXPECT_EQ(TextColourOf(label), blue);

    window.setPalette(WindowPalette(kDarkGrey, QColor(240, 240, 240), kDarkBase));
    QApplication::processEvents();
    EXPECT_EQ(BackgroundBehind(label), kDarkGrey);
    EXPECT_GE(ContrastRatio(TextColourOf(label), kDarkGrey), kReadableContrast)
        << TextColourOf(label).name().toStdString();
    EXPECT_EQ(TextColourOf(label).hslHue(), blue.hslHue());

    window.setPalette(WindowPalette(kLightGrey, Qt::black, Qt::white));
    QApplication::processEvents();
    EXPECT_EQ(TextColourOf(label), blue);

    // No colour of its own: the palette's text.
    ShowTextInColour(label, QColor());
    window.setPalette(WindowPalette(kDarkGrey, QColor(240, 240, 240), kDarkBase));
    QApplication::processEvents();
    EXPECT_EQ(TextColourOf(label), QColor(240, 240, 240));
}

// A box in a state colour (the active antenna height) has a text colour
// that reads on it under a dark palette, and wears the palette's colours
// again once the state ends.
TEST(ShowStateBackground, GivesTheTextAColourOfItsOwnAndGivesItBack) {
    QWidget window;
    window.setPalette(WindowPalette(kDarkGrey, QColor(240, 240, 240), kDarkBase));
    auto* box = new QLineEdit(QStringLiteral("10"), &window);
    auto* label = new QLabel(QStringLiteral("123 m"), &window);
    const QColor lightGreen(160, 255, 160);
    for (QWidget* w : {static_cast<QWidget*>(box), static_cast<QWidget*>(label)}) {
        ShowStateBackground(w, lightGreen);
        EXPECT_EQ(BackgroundBehind(w), lightGreen);
        EXPECT_GE(ContrastRatio(TextColourOf(w), lightGreen), kReadableContrast);
        ShowStateBackground(w, QColor());
        EXPECT_EQ(BackgroundBehind(w), w == box ? kDarkBase : kDarkGrey);
        EXPECT_EQ(TextColourOf(w), QColor(240, 240, 240));
    }
}

// A refused number is red that reads on its box, white or dark.
TEST(RefusedTextColour, IsARedThatReads) {
    for (const QColor& base : {QColor(Qt::white), kDarkBase}) {
        QWidget window;
        window.setPalette(WindowPalette(kDarkGrey, QColor(240, 240, 240), base));
        auto* box = new QLineEdit(&window);
        BindNumberBox(box, 0, 90);
        box->setText(QStringLiteral("91"));
        const QColor red = box->palette().color(QPalette::Text);
        EXPECT_EQ(red, RefusedTextColour(box));
        EXPECT_EQ(red.hsvHue(), 0) << red.name().toStdString();
        EXPECT_GT(red.hsvSaturation(), 0) << red.name().toStdString();
        EXPECT_GE(ContrastRatio(red, base), kReadableContrast) << red.name().toStdString();
    }
}

} // namespace
