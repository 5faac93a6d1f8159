#include "core/TextBoxHelpers.h"

#include "core/ValueHelpers.h"

#include <QLineEdit>
#include <QLocale>
#include <QPalette>

double ClampTextValue(double min, double max, QLineEdit* box) {
    bool ok = false;
    double number = QLocale().toDouble(box->text().trimmed(), &ok);
    if (!ok) number = 0;
    QPalette palette = box->palette();
    const bool outside = number < min || number > max;
    palette.setColor(QPalette::Text, outside ? QColor(255, 0, 0) : QColor(0, 0, 0));
    box->setPalette(palette);
    return MaxVar(min, MinVar(max, number));
}

void SetTextSelectAll(const QVariant& value, QLineEdit* box) {
    box->setText(value.toString().trimmed());
    box->selectAll();
}
