#pragma once
// What the four terrain colouring dialogs share: the number typed in a box,
// and the colour swatch with its "Color" button.
#include <QColor>
#include <QFrame>
#include <QLineEdit>
#include <QLocale>
#include <QPalette>

#include <cstdint>
#include <optional>

namespace pictures {

// The box's number, read in the user's format or, failing that, with ".".
inline std::optional<double> TypedNumber(const QLineEdit* box) {
    const QString text = box->text().trimmed();
    bool ok = false;
    double x = QLocale().toDouble(text, &ok);
    if (!ok) x = QLocale::c().toDouble(text, &ok);
    if (!ok) return std::nullopt;
    return x;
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

} // namespace pictures
