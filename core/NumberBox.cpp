#include "core/NumberBox.h"

#include "core/NumberText.h"
#include "core/ReadableText.h"
#include "core/ShownNumber.h"

#include <QEvent>
#include <QLineEdit>
#include <QLocale>
#include <QPalette>
#include <QVariant>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

constexpr char kObjectName[] = "vltNumberBox";
// The range stays readable on the box for the walk that types into every box.
constexpr char kMinProperty[] = "vltMin";
constexpr char kMaxProperty[] = "vltMax";
constexpr char kWholeProperty[] = "vltWhole";

bool unbounded(double x) { return std::abs(x) >= std::numeric_limits<double>::max(); }

// A number as the user would type it back: the locale's decimal mark, no
// grouping. A limit or value held as a float (0.01f is 0.009999999776 as a
// double) is shown with the fewest digits that give that float back.
QString shown(double x) {
    const float single = static_cast<float>(x);
    if (std::isfinite(x) && static_cast<double>(single) == x) {
        // Whole digits are never put in an exponent (1e+08 for 100000000).
        const int wholeDigits = std::abs(x) < 1 ? 1 : int(std::floor(std::log10(std::abs(x)))) + 1;
        for (int digits = 6; digits < 10; ++digits)
            if (static_cast<float>(QString::number(x, 'g', digits).toDouble()) == single)
                return ShownNumber(x, 'g', std::clamp(wholeDigits, digits, 10));
    }
    return ShownNumber(x, 'g', 10);
}

} // namespace

namespace {

constexpr char kOwnPaletteProperty[] = "vltOwnPalette";

} // namespace

void ShowRefusedText(QLineEdit* box, bool refused) {
    const bool isRed = box->property(kOwnPaletteProperty).isValid();
    if (refused == isRed) return;
    if (refused) {
        // What the box wore before: its own palette, or none (the window's).
        box->setProperty(kOwnPaletteProperty, box->testAttribute(Qt::WA_SetPalette) ? QVariant::fromValue(box->palette())
                                                                                    : QVariant(false));
        QPalette palette = box->palette();
        const QColor refused = RefusedTextColour(box);
        palette.setColor(QPalette::Text, refused);
        // Selected (a box shows a value wholly selected, so that typing
        // replaces it) the text would take the highlight's own colour and
        // its red would be hidden. The selection is shown in a pale tint of
        // the highlight instead, the text red on it.
        const QColor base = palette.color(QPalette::Base);
        const QColor mark = palette.color(QPalette::Highlight);
        constexpr double kTint = 0.3;   // share of the highlight colour in the pale selection
        const QColor pale = QColor::fromRgbF(float(base.redF() + (mark.redF() - base.redF()) * kTint),
                                             float(base.greenF() + (mark.greenF() - base.greenF()) * kTint),
                                             float(base.blueF() + (mark.blueF() - base.blueF()) * kTint));
        palette.setColor(QPalette::Highlight, pale);
        palette.setColor(QPalette::HighlightedText, ReadableOn(refused, pale));
        box->setPalette(palette);
        return;
    }
    const QVariant own = box->property(kOwnPaletteProperty);
    box->setProperty(kOwnPaletteProperty, QVariant());
    // Back to the palette's colours (a dark palette stays readable).
    box->setPalette(own.typeId() == QMetaType::QPalette ? own.value<QPalette>()
                                                                                      : QPalette());
}

NumberBox::NumberBox(QLineEdit* box) : QObject(box), m_box(box) {
    setObjectName(QLatin1String(kObjectName));
    box->installEventFilter(this);
    box->setProperty(kBoxKindProperty, QString::fromLatin1(kNumberBoxKind));
}

NumberBox* NumberBox::attach(QLineEdit* box, double min, double max) {
    NumberBox* number = of(box);
    if (!number) number = new NumberBox(box);
    number->m_min = min;
    number->m_max = max;
    box->setProperty(kMinProperty, min);
    box->setProperty(kMaxProperty, max);
    return number;
}

NumberBox* NumberBox::of(const QWidget* box) {
    if (!box) return nullptr;
    return box->findChild<NumberBox*>(QLatin1String(kObjectName), Qt::FindDirectChildrenOnly);
}

void NumberBox::takeWholeNumbers() {
    m_whole = true;
    m_box->setProperty(kWholeProperty, true);
}

QString NumberBox::rangeText() const {
    const QString number = m_whole ? QStringLiteral("a whole number") : QStringLiteral("a number");
    if (unbounded(m_min) && unbounded(m_max)) return number;
    if (unbounded(m_max)) return QStringLiteral("%1 from %2 up").arg(number, shown(m_min));
    if (unbounded(m_min)) return QStringLiteral("%1 up to %2").arg(number, shown(m_max));
    return QStringLiteral("%1 from %2 to %3").arg(number, shown(m_min), shown(m_max));
}

bool NumberBox::eventFilter(QObject* watched, QEvent* event) {
    // A text typed key by key passes through numbers the user never meant
    // ("1e1" on the way to "1e11"): a refused text goes back to the value
    // held when the typing began, not to the last prefix that was a number.
    if (watched == m_box && (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut)) beginEdit();
    return false;
}

void NumberBox::beginEdit() { m_before = m_value; }

void NumberBox::setState(State state, const QString& why) {
    m_state = state;
    const bool refused = state != State::Good;
    if (refused) {
        if (!m_showsRefusal) m_windowToolTip = m_box->toolTip();
        m_showsRefusal = true;
        m_box->setToolTip(why);
    } else if (m_showsRefusal) {
        m_showsRefusal = false;
        m_box->setToolTip(m_windowToolTip);
    }
    ShowRefusedText(m_box, refused);
}

void NumberBox::take(double value) {
    m_value = value;
    // Text the window puts in (not typed) is held at once; typed text when
    // the typing ends (the focus moves on).
    if (!m_box->isModified()) m_before = value;
}

std::optional<double> NumberBox::backToBefore() {
    if (m_before) m_value = m_before;
    return m_before;
}

std::optional<double> NumberBox::check(bool emptyIsZero) {
    const QString text = m_box->text().trimmed();
    if (text.isEmpty() && emptyIsZero) {
        if (0 >= m_min && 0 <= m_max) {
            setState(State::Good, {});
            take(0);
            return 0.0;
        }
    }
    if (const std::optional<NumberReadings> two = AmbiguousNumber(text, QLocale())) {
        setState(State::Ambiguous, QStringLiteral("\"%1\" reads as %2 or as %3: type %2 or %3 without the mark")
                                       .arg(text, shown(two->asDecimal), shown(two->asGrouped)));
        backToBefore();
        return std::nullopt;
    }
    const std::optional<double> typed = ParseUserNumber(text);
    if (!typed) {
        setState(State::Refused, text.isEmpty() ? QStringLiteral("Empty: type %1").arg(rangeText())
                                                : QStringLiteral("\"%1\" is not %2").arg(text, rangeText()));
        backToBefore();
        return std::nullopt;
    }
    if (m_whole && *typed != std::nearbyint(*typed)) {
        setState(State::Refused, QStringLiteral("%1 is not %2").arg(shown(*typed), rangeText()));
        backToBefore();
        return std::nullopt;
    }
    if (*typed < m_min || *typed > m_max) {
        setState(State::OutOfRange, QStringLiteral("%1 is outside the range: %2").arg(shown(*typed), rangeText()));
        backToBefore();
        return std::nullopt;
    }
    setState(State::Good, {});
    take(*typed);
    return typed;
}

double NumberBox::checkClamped() {
    const QString text = m_box->text().trimmed();
    // An emptied box is no number like any other text: it keeps the number
    // it held (a port box emptied on the way to another port is not port 1).
    const std::optional<double> typed = AmbiguousNumber(text, QLocale()) ? std::nullopt : ParseUserNumber(text);
    if (typed && !(m_whole && *typed != std::nearbyint(*typed))) {
        const double value = std::clamp(*typed, m_min, m_max);
        if (value != *typed)
            setState(State::OutOfRange,
                     QStringLiteral("%1 is outside the range: %2; %3 is used").arg(shown(*typed), rangeText(), shown(value)));
        else
            setState(State::Good, {});
        take(value);
        return value;
    }
    check(false);   // the reason, and back to the value before the typing
    if (m_value) return *m_value;
    return std::clamp(0.0, m_min, m_max);   // never a number yet: the range's nearest to 0
}

void NumberBox::follow(bool emptyIsZero) {
    if (m_following) return;
    m_following = true;
    connect(m_box, &QLineEdit::textChanged, this, [this, emptyIsZero] { check(emptyIsZero); });
}

void NumberBox::hold(double value) {
    m_value = value;
    m_before = value;
}

void NumberBox::show(double value, char format, int precision) {
    m_box->setText(ShownNumber(value, format, precision));
    hold(value);
    setState(State::Good, {});
}
