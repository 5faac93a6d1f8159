// The toolbar's pictures under a light and a dark palette: the outlines and
// darker colours drawn for a light strip are drawn lighter on a dark one, so
// that what stands out from a light strip as a drawing's lines are asked to
// (3 : 1) stands out from the dark one too; on a light strip the pictures
// are as they always were.
#include "mainwindow/ToolbarIcons.h"
#include "mainwindow/ToolbarTable.h"
#include "tests/app/DarkPalette.h"

#include "core/ReadableText.h"

#include <QImage>
#include <gtest/gtest.h>

using namespace mainwindow;

namespace {

constexpr double kGraphicContrast = 3.0;

TEST(ToolbarPictures, WhatStandsOutOnALightStripStandsOutOnADarkOne) {
    const QColor light = QPalette().color(QPalette::Window);
    const QColor dark = darkpalette::DarkPalette().color(QPalette::Window);
    int outlines = 0;
    for (int k = 0; k < kToolbarButtonCount; ++k) {
        const QImage onLight = ToolbarIconPixmap(k, 1.0, light).toImage().convertToFormat(QImage::Format_ARGB32);
        const QImage onDark = ToolbarIconPixmap(k, 1.0, dark).toImage().convertToFormat(QImage::Format_ARGB32);
        ASSERT_EQ(onLight.size(), onDark.size());
        int lost = 0;
        for (int y = 0; y < onLight.height(); ++y)
            for (int x = 0; x < onLight.width(); ++x) {
                const QColor drawn = onLight.pixelColor(x, y);
                if (drawn.alpha() != 255 || ContrastRatio(drawn, light) < kGraphicContrast) continue;
                // Most of these are the dark outlines, lost on a dark strip
                // as drawn for a light one.
                if (ContrastRatio(drawn, dark) < kGraphicContrast) ++outlines;
                if (ContrastRatio(onDark.pixelColor(x, y), dark) < kGraphicContrast) ++lost;
            }
        EXPECT_EQ(lost, 0) << "button " << k << ": " << lost << " pixels of its picture vanish into a dark strip";
    }
    EXPECT_GT(outlines, 0) << "no picture has lines that a dark strip could hide";
}

TEST(ToolbarPictures, AreAsDrawnOnALightStripOrWithNoBackgroundNamed) {
    const QColor light = QPalette().color(QPalette::Window);
    for (int k = 0; k < kToolbarButtonCount; ++k)
        EXPECT_EQ(ToolbarIconPixmap(k, 1.0, light).toImage(), ToolbarIconPixmap(k).toImage()) << "button " << k;
}

} // namespace
