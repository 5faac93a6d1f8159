#include "core/TextBoxHelpers.h"

#include "core/NumberText.h"
#include "core/ValueHelpers.h"

#include <QApplication>
#include <QEvent>
#include <QLineEdit>
#include <QLocale>
#include <QPalette>

#include <cmath>

namespace {

constexpr char kLastGoodProperty[] = "vltLastGood";
constexpr char kCommittedProperty[] = "vltCommitted";
constexpr char kMinProperty[] = "vltMin";
constexpr char kMaxProperty[] = "vltMax";

void setRed(QLineEdit* box, bool red) {
    QPalette palette = box->palette();
    palette.setColor(QPalette::Text, red ? QColor(255, 0, 0) : QColor(0, 0, 0));
    box->setPalette(palette);
}

// The value a box held when the user began to type in it. A text typed key
// by key passes through numbers the user never meant ("1e1" on the way to
// "1e11"): when the whole text is refused, the box goes back to this value,
// not to the last prefix that happened to be a number.
void commit(QObject* box) {
    const QVariant good = box->property(kLastGoodProperty);
    if (good.isValid()) box->setProperty(kCommittedProperty, good);
}

class EditStart : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut) commit(watched);
        return false;
    }
};

QObject* editStart() {
    static EditStart* filter = new EditStart(QCoreApplication::instance());
    return filter;
}

// The stored value of a box: the number held, kept as its last good value.
void hold(QLineEdit* box, double value) {
    box->setProperty(kLastGoodProperty, value);
    // Text the window puts in (not typed) is held at once; typed text when
    // the typing ends (the focus moves on).
    if (!box->isModified()) commit(box);
}

// Nothing of the text is stored: the box goes back to the value it held
// before the edit; none when it never held one.
std::optional<double> heldBefore(QLineEdit* box) {
    const QVariant before = box->property(kCommittedProperty);
    if (!before.isValid()) return std::nullopt;
    box->setProperty(kLastGoodProperty, before);
    return before.toDouble();
}

// The box's text as one number, or none; the box is marked numeric.
std::optional<double> typedNumber(double min, double max, QLineEdit* box, bool emptyIsZero) {
    MarkNumberBox(box, min, max);
    // Either decimal point is read as one: "0.005" under a decimal-comma
    // locale once became 5, and "1,5" under a "." locale 0, both in black.
    // ParseUserNumber takes the whole text or nothing: "37.5" read up to
    // the point under a comma locale once stored 37.
    const QString text = box->text().trimmed();
    std::optional<double> parsed = text.isEmpty() && emptyIsZero ? std::optional<double>(0) : ParseUserNumber(text);
    if (parsed && !std::isfinite(*parsed)) parsed.reset();
    return parsed;
}

// A box where only a number in range is stored.
std::optional<double> checkInRange(double min, double max, QLineEdit* box, bool emptyIsZero) {
    std::optional<double> parsed = typedNumber(min, max, box, emptyIsZero);
    if (parsed && (*parsed < min || *parsed > max)) parsed.reset();
    setRed(box, !parsed);
    if (parsed) hold(box, *parsed);
    else heldBefore(box);
    return parsed;
}

} // namespace

void MarkNumberBox(QLineEdit* box, double min, double max) {
    if (box->property(kBoxKindProperty).toString() != QLatin1String(kNumberBoxKind))
        box->installEventFilter(editStart());
    box->setProperty(kBoxKindProperty, QString::fromLatin1(kNumberBoxKind));
    box->setProperty(kMinProperty, min);
    box->setProperty(kMaxProperty, max);
}

void BindNumberBox(QLineEdit* box, double min, double max, bool emptyIsZero) {
    MarkNumberBox(box, min, max);
    QObject::connect(box, &QLineEdit::textChanged, box,
                     [box, min, max, emptyIsZero] { checkInRange(min, max, box, emptyIsZero); });
    if (emptyIsZero || !box->text().trimmed().isEmpty()) checkInRange(min, max, box, emptyIsZero);
}

void HoldNumberBoxValue(QLineEdit* box, double value) {
    box->setProperty(kLastGoodProperty, value);
    box->setProperty(kCommittedProperty, value);
}

void MarkTextBox(QWidget* box) { box->setProperty(kBoxKindProperty, QString::fromLatin1(kTextBoxKind)); }

std::optional<double> NumberBoxValue(const QWidget* box) {
    const QVariant v = box->property(kLastGoodProperty);
    if (!v.isValid()) return std::nullopt;
    return v.toDouble();
}

double ClampTextValue(double min, double max, QLineEdit* box) {
    const std::optional<double> typed = typedNumber(min, max, box, true);
    if (typed) {
        // A number outside the range is red and stored clamped.
        setRed(box, *typed < min || *typed > max);
        const double value = MaxVar(min, MinVar(max, *typed));
        hold(box, value);
        return value;
    }
    setRed(box, true);
    if (const std::optional<double> before = heldBefore(box)) return *before;
    return MaxVar(min, MinVar(max, 0.0));   // never a number yet: as an empty box
}

std::optional<double> ReadNumberBox(double min, double max, QLineEdit* box, bool emptyIsZero) {
    return checkInRange(min, max, box, emptyIsZero);
}

void SetTextSelectAll(const QVariant& value, QLineEdit* box) {
    box->setText(value.toString().trimmed());
    box->selectAll();
}
