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

// The box's number: the last number it held (a text that is no number
// stores nothing), else 0.
inline double HeldNumber(const QLineEdit* box) { return NumberBoxValue(box).value_or(0); }

// Marks the box numeric: red while its text is no number.
inline void BindTypedNumber(QLineEdit* box) {
    BindNumberBox(box, std::numeric_limits<double>::lowest(), std::numeric_limits<double>::max());
}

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
