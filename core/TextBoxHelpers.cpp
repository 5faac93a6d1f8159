#include "core/TextBoxHelpers.h"

#include "core/NumberBox.h"
#include "core/NumberText.h"
#include "core/Settings.h"
#include "core/ShownNumber.h"

#include <QApplication>
#include <QEvent>
#include <QLineEdit>
#include <QLocale>
#include <QPalette>

#include <limits>

void MarkNumberBox(QLineEdit* box, double min, double max) { NumberBox::attach(box, min, max); }

void BindNumberBox(QLineEdit* box, double min, double max, bool emptyIsZero) {
    NumberBox* number = NumberBox::attach(box, min, max);
    number->follow(emptyIsZero);
    if (emptyIsZero || !box->text().trimmed().isEmpty()) number->check(emptyIsZero);
}

void BindClampedNumberBox(QLineEdit* box, double min, double max) {
    NumberBox* number = NumberBox::attach(box, min, max);
    QObject::connect(box, &QLineEdit::textChanged, number, [number] { number->checkClamped(); });
    if (!box->text().trimmed().isEmpty()) number->checkClamped();
}

void BindWholeNumberBox(QLineEdit* box, double min, double max) {
    NumberBox::attach(box, min, max)->takeWholeNumbers();
    BindNumberBox(box, min, max);
}

void HoldNumberBoxValue(QLineEdit* box, double value) {
    if (NumberBox* number = NumberBox::of(box)) number->hold(value);
    else NumberBox::attach(box, std::numeric_limits<double>::lowest(), std::numeric_limits<double>::max())->hold(value);
}

void MarkTextBox(QWidget* box) { box->setProperty(kBoxKindProperty, QString::fromLatin1(kTextBoxKind)); }

std::optional<double> NumberBoxValue(const QWidget* box) {
    if (const NumberBox* number = NumberBox::of(box)) return number->value();
    return std::nullopt;
}

std::optional<double> HeldBoxNumber(const QLineEdit* box) {
    if (const NumberBox* number = NumberBox::of(box)) return number->value();
    return ParseUserNumber(box->text());
}

double ClampTextValue(double min, double max, QLineEdit* box) { return NumberBox::attach(box, min, max)->checkClamped(); }

std::optional<double> ReadNumberBox(double min, double max, QLineEdit* box, bool emptyIsZero) {
    return NumberBox::attach(box, min, max)->check(emptyIsZero);
}

double LoadNumberBox(QLineEdit* box, const QString& key, double defaultValue) {
    NumberBox* number = NumberBox::of(box);
    if (!number) number = NumberBox::attach(box, std::numeric_limits<double>::lowest(), std::numeric_limits<double>::max());
    const double value = ReadSettingDouble(key, defaultValue, number->minimum(), number->maximum());
    number->show(value);
    box->selectAll();
    return value;
}

void SaveNumberBox(const QString& key, const QWidget* box) {
    if (const std::optional<double> value = NumberBoxValue(box)) WriteSettingDouble(key, *value);
}

void SetTextSelectAll(const QVariant& value, QLineEdit* box) {
    // A number shows the user's decimal mark, so that the box reads back
    // what it shows ("12.345" under German is a grouped number, refused).
    const bool textBox = box->property(kBoxKindProperty).toString() == QLatin1String(kTextBoxKind);
    const QString text = value.toString().trimmed();
    box->setText(textBox ? text : ShownNumberText(text));
    box->selectAll();
}
