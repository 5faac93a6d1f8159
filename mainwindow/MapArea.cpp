#include "mainwindow/MapArea.h"

#include "core/FrameMargins.h"
#include "core/ValueHelpers.h"

#include <QWidget>

#include <cmath>

namespace mainwindow {

namespace {

// The frame margins are kept in twips, as the window layout was designed.
constexpr int kTwipsPerInch = 1440;
constexpr double kMapAreaMarginX_twips = 300;
constexpr double kMapAreaMarginY_twips = 500;
constexpr int kMinMapAreaWidth_px = 400;
constexpr int kMinMapAreaHeight_px = 200;

double twipsPerPixelX(const QWidget* w) { return double(kTwipsPerInch) / w->logicalDpiX(); }
double twipsPerPixelY(const QWidget* w) { return double(kTwipsPerInch) / w->logicalDpiY(); }

int mapAreaWidth(const QWidget& main, const QWidget* toolbar, const QWidget* status) {
    const double tpp = twipsPerPixelX(&main);
    double w_twips = 0;
    if (toolbar->isVisible()) w_twips = toolbar->width() * tpp;
    if (status->isVisible()) w_twips = status->width() * tpp;
    if (w_twips == 0) w_twips = std::nearbyint(OuterFrameOf(&main).width() * tpp - kMapAreaMarginX_twips);
    return static_cast<int>(std::nearbyint(MaxVar(double(kMinMapAreaWidth_px), (w_twips - kMapAreaMarginX_twips) / tpp)));
}

int mapAreaHeight(const QWidget& main, const QWidget* toolbar, const QWidget* status) {
    const double tpp = twipsPerPixelY(&main);
    const double b = toolbar->isVisible() ? toolbar->height() * tpp : 0;
    double c = status->isVisible() ? status->y() * tpp - status->height() * tpp - b : 0;
    if (c == 0) c = std::nearbyint(OuterFrameOf(&main).height() * tpp - kMapAreaMarginY_twips - b);
    return static_cast<int>(MaxVar(double(kMinMapAreaHeight_px), std::floor((c - kMapAreaMarginY_twips) / tpp)));
}

} // namespace

QSize MapAreaPixels(const QWidget& main, const QWidget& toolbarStrip, const QWidget& statusPanel) {
    return QSize(mapAreaWidth(main, &toolbarStrip, &statusPanel), mapAreaHeight(main, &toolbarStrip, &statusPanel));
}

} // namespace mainwindow
