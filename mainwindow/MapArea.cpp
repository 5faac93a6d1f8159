#include "mainwindow/MapArea.h"

#include "core/ValueHelpers.h"
#include "mainwindow/frmMain.h"
#include "mainwindow/StatusBar.h"
#include "mainwindow/ToolbarStrip.h"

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

int mapAreaWidth(const frmMain& main) {
    const double tpp = twipsPerPixelX(&main);
    double w_twips = 0;
    if (main.toolbarStrip()->isVisible()) w_twips = main.toolbarStrip()->width() * tpp;
    if (main.statusPanel()->isVisible()) w_twips = main.statusPanel()->width() * tpp;
    if (w_twips == 0) w_twips = std::nearbyint(main.frameGeometry().width() * tpp - kMapAreaMarginX_twips);
    return static_cast<int>(std::nearbyint(MaxVar(double(kMinMapAreaWidth_px), (w_twips - kMapAreaMarginX_twips) / tpp)));
}

int mapAreaHeight(const frmMain& main) {
    const double tpp = twipsPerPixelY(&main);
    const QWidget* toolbar = main.toolbarStrip();
    const QWidget* status = main.statusPanel();
    const double b = toolbar->isVisible() ? toolbar->height() * tpp : 0;
    double c = status->isVisible() ? status->y() * tpp - status->height() * tpp - b : 0;
    if (c == 0) c = std::nearbyint(main.frameGeometry().height() * tpp - kMapAreaMarginY_twips - b);
    return static_cast<int>(MaxVar(double(kMinMapAreaHeight_px), std::floor((c - kMapAreaMarginY_twips) / tpp)));
}

} // namespace

QSize MapAreaPixels(const frmMain& main) { return QSize(mapAreaWidth(main), mapAreaHeight(main)); }

} // namespace mainwindow
