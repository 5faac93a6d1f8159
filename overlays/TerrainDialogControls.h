#pragma once
// What the four terrain colouring dialogs share: the number typed in a box,
// and the colour swatch with its "Color" button.
#include "core/NumberBox.h"
#include "core/TextBoxHelpers.h"

#include <QColor>
#include <QFrame>
#include <QLineEdit>
#include <QPalette>

#include <cstdint>
#include <limits>
#include <optional>

namespace overlays {

// The box's number when its text is good now (a number in its range), else none.
inline std::optional<double> TypedNumber(const QLineEdit* box) {
    const NumberBox* number = NumberBox::of(box);
    if (!number || number->state() != NumberBox::State::Good) return std::nullopt;
    return number->value();
}

// The box's number: the last number it held (a text that is no number or
// out of range stores nothing), else 0. A red box is given that number back
// to show, so that what is drawn is what the box shows.
inline double HeldNumber(QLineEdit* box) {
    const double held = NumberBoxValue(box).value_or(0);
    if (NumberBox* number = NumberBox::of(box); number && number->state() != NumberBox::State::Good) number->show(held);
    return held;
}

// Marks the box numeric in [min, max]: red while its text is no number or
// one outside the range (the range in its tool-tip), the number before kept.
inline void BindTypedNumber(QLineEdit* box, double min, double max) { BindNumberBox(box, min, max); }

// Elevations and heights as a map holds them: whole metres in 16 bits.
inline constexpr double kLowestMapHeight_m = std::numeric_limits<std::int16_t>::min();
inline constexpr double kHighestMapHeight_m = std::numeric_limits<std::int16_t>::max();

inline QColor ColourOfRgb(std::int32_t rgb) { return QColor(rgb & 0xFF, (rgb >> 8) & 0xFF, (rgb >> 16) & 0xFF); }
inline std::int32_t RgbOfColour(const QColor& c) { return c.red() | (c.green() << 8) | (c.blue() << 16); }

// A small framed box filled with one colour.
inline QFrame* NewSwatch(QWidget* parent) {
    auto* swatch = new QFrame(parent);
    swatch->setFrameShape(QFrame::Box);
    swatch->setFixedSize(40, 20);
    swatch->setAutoFillBackground(true);
    return swatch;
}

inline void PaintSwatch(QFrame* swatch, std::int32_t rgb) {
    QPalette p = swatch->palette();
    p.setColor(QPalette::Window, ColourOfRgb(rgb));
    swatch->setPalette(p);
}

} // namespace overlays
