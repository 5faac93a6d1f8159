#include "mainwindow/WindowPlacement.h"

#include "core/Settings.h"

#include <QGuiApplication>
#include <QScreen>

#include <algorithm>
#include <cmath>

namespace mainwindow {

MainPlacement ChooseMainPlacement(const StoredBounds_twips& s, QSizeF screen_twips) {
    const bool usable = s.width >= 1 && s.height >= 1 && s.left >= 0 && s.top >= 0 &&
                        s.left < screen_twips.width() && s.height < screen_twips.height();
    if (usable) return {s, kWindowNormal};
    return {StoredBounds_twips{}, kWindowMaximised};
}

StoredBounds_twips ReadStoredMainBounds() {
    const StoredBounds_twips d;
    return {ReadSettingDouble(QStringLiteral("MainLeft"), d.left),
            ReadSettingDouble(QStringLiteral("MainTop"), d.top),
            ReadSettingDouble(QStringLiteral("MainWidth"), d.width),
            ReadSettingDouble(QStringLiteral("MainHeight"), d.height)};
}

bool MainBoundsStored() {
    for (const char* key : {"MainLeft", "MainTop", "MainWidth", "MainHeight"})
        if (!ReadSetting(QString::fromLatin1(key), QString()).trimmed().isEmpty()) return true;
    return false;
}

StoredBounds_twips FirstStartBounds(const QRectF& free_twips, double least_width_twips) {
    constexpr double kShare = 0.75;
    const double width = std::min(free_twips.width(), std::max(free_twips.width() * kShare, least_width_twips));
    const double height = free_twips.height() * kShare;
    return {free_twips.left() + (free_twips.width() - width) / 2, free_twips.top() + (free_twips.height() - height) / 2,
            width, height};
}

namespace {

// The logical resolution of the primary screen; 96 dots per inch without one.
double dotsPerInch(bool horizontal) {
    const QScreen* screen = QGuiApplication::primaryScreen();
    double dpi = 0;
    if (screen) dpi = horizontal ? screen->logicalDotsPerInchX() : screen->logicalDotsPerInchY();
    return dpi > 0 ? dpi : 96.0;
}

} // namespace

double TwipsPerPixelX() { return kTwipsPerInch / dotsPerInch(true); }
double TwipsPerPixelY() { return kTwipsPerInch / dotsPerInch(false); }
int TwipsToPixelsX(double twips) { return static_cast<int>(std::lround(twips / TwipsPerPixelX())); }
int TwipsToPixelsY(double twips) { return static_cast<int>(std::lround(twips / TwipsPerPixelY())); }
double PixelsToTwipsX(int px) { return px * TwipsPerPixelX(); }
double PixelsToTwipsY(int px) { return px * TwipsPerPixelY(); }

} // namespace mainwindow
