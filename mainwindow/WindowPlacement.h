#pragma once
// Where the main window opens: the bounds stored at the last exit
// (MainLeft, MainTop, MainWidth, MainHeight, in twips) when they are usable
// on this screen, else maximised over default restore bounds. The stored
// values are twips (1440 to the inch), so they mean the same size on any
// screen resolution.
#include <QRect>
#include <QSizeF>

#include <cstdint>

class QWidget;

namespace mainwindow {

inline constexpr double kTwipsPerInch = 1440.0;

// Window states given to the main window and to every new picture window.
inline constexpr std::int16_t kWindowNormal = 0;
inline constexpr std::int16_t kWindowMaximised = 2;

struct StoredBounds_twips {
    double left = 1000, top = 1000, width = 6500, height = 6500;
};

struct MainPlacement {
    StoredBounds_twips bounds;   // the normal bounds (restore bounds when maximised)
    std::int16_t childState = kWindowNormal;
};

// Stored bounds are used when width >= 1, height >= 1, left >= 0, top >= 0,
// left < the screen width and height < the screen height.
MainPlacement ChooseMainPlacement(const StoredBounds_twips& stored, QSizeF screen_twips);

// Reads the four settings (defaults 1000, 1000, 6500, 6500).
StoredBounds_twips ReadStoredMainBounds();

// True when any of the four settings is stored (the program has been
// closed at least once).
bool MainBoundsStored();

// The main window's bounds on the first start, with nothing stored: three
// quarters of the free part of the screen each way, in its middle (the
// stored defaults alone make a window of a few inches, lost on a large
// screen), and at least `least_width_twips` wide where the screen has the
// room (the width its status bar needs to show a cursor read-out whole).
StoredBounds_twips FirstStartBounds(const QRectF& free_twips, double least_width_twips = 0);

// Twips per pixel of the primary screen, horizontally and vertically.
double TwipsPerPixelX();
double TwipsPerPixelY();
int TwipsToPixelsX(double twips);
int TwipsToPixelsY(double twips);
double PixelsToTwipsX(int px);
double PixelsToTwipsY(int px);

} // namespace mainwindow
