#pragma once
// Text that reads on what it is drawn on, under a light or a dark palette.
//
// A window gives some texts a colour of their own (the status text in dark
// green, the link budget's figures in dark blue) and some boxes a background
// that shows a state (the active antenna height in light green, a warning in
// yellow). Under a dark desktop palette a dark text on the palette's dark
// background, or the palette's white text on a light state colour, can
// hardly be read. These helpers keep the colour a text is meant to have
// where it reads, and otherwise the nearest colour of the same hue that
// does; a box given a background of its own gets a text colour of its own.
#include <QColor>
#include <QPalette>

class QLineEdit;
class QWidget;

// Contrast that normal text is asked to have against its background, as
// screen reading guidelines measure it (relative luminance, 1 to 21).
inline constexpr double kReadableContrast = 4.5;

// The relative luminance of a colour on the screen (0 black .. 1 white).
double RelativeLuminance(const QColor& colour);

// Contrast of two colours: 1 for the same colour, 21 for black on white.
double ContrastRatio(const QColor& a, const QColor& b);

// `wanted` where it reads on `background`, else the colour of the same hue
// made lighter (on a dark background) or darker (on a light one) just
// enough to read; black or white when no shade of the hue does.
QColor ReadableOn(const QColor& wanted, const QColor& background);

// `wanted` where it contrasts with `background` by `contrast`, else the
// colour of the same hue made lighter (on a dark background) or darker (on
// a light one) just enough to; black or white when no shade of the hue does.
// A drawing's lines are asked for 3 : 1, a text for kReadableContrast.
QColor ShadeThatContrasts(const QColor& wanted, const QColor& background, double contrast);

// Black or white, whichever reads better on `background`.
QColor TextColourOn(const QColor& background);

// The colour `w` is drawn on: its own background when it fills it (a box
// draws on its base colour), else that of the nearest holder that fills
// its background, else its window's.
QColor BackgroundBehind(const QWidget* w);

// The colour the text of `w` is drawn in (a box's text colour, a label's
// window text).
QColor TextColourOf(const QWidget* w);

// Shows the text of `w` (a label, a check box, a box) in `colour`, or the
// nearest shade that reads on what it is drawn on; follows the palette when
// it changes (a desktop switched to a dark theme). An invalid colour gives
// the text the palette's own colour again.
void ShowTextInColour(QWidget* w, const QColor& colour);

// Gives `w` a background of its own that shows a state (a box's base, a
// label's window) and a text colour that reads on it. An invalid colour
// gives it the palette's background and text again.
void ShowStateBackground(QWidget* w, const QColor& background);

// The red a refused text of a number box is shown in: pure red where it
// reads on the box's base colour, else the nearest shade of red that does
// (lighter on a dark base, a little darker on white).
QColor RefusedTextColour(const QLineEdit* box);
