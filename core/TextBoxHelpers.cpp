#include "core/TextBoxHelpers.h"

#include "core/NumberText.h"
#include "core/ValueHelpers.h"

#include <QLineEdit>
#include <QLocale>
#include <QPalette>

double ClampTextValue(double min, double max, QLineEdit* box) {
    // Either decimal point is read as one: "0.005" under a decimal-comma
    // locale once became 5, and "1,5" under a "." locale 0, both in black.
    // A text that is no number is red, whatever the range; an empty box
    // (cleared to type anew) reads as 0.
    const QString text = box->text().trimmed();
    const std::optional<double> parsed = text.isEmpty() ? std::optional<double>(0) : ParseUserNumber(text);
    const double number = parsed.value_or(0);
    QPalette palette = box->palette();
    const bool outside = !parsed || number < min || number > max;
    palette.setColor(QPalette::Text, outside ? QColor(255, 0, 0) : QColor(0, 0, 0));
    box->setPalette(palette);
    return MaxVar(min, MinVar(max, number));
}

void SetTextSelectAll(const QVariant& value, QLineEdit* box) {
    box->setText(value.toString().trimmed());
    box->selectAll();
}
