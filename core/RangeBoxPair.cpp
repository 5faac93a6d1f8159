#include "core/RangeBoxPair.h"

#include "core/NumberBox.h"
#include "core/NumberText.h"
#include "core/TextBoxHelpers.h"

#include <QLineEdit>
#include <QLocale>
#include <QSignalBlocker>

#include <algorithm>

namespace {
constexpr char kPairProperty[] = "vltRangePair";
} // namespace

RangeBoxPair::RangeBoxPair(QLineEdit* low, QLineEdit* high, double lowest, double highest, double gap)
    : QObject(low), m_low(low), m_high(high), m_lowest(lowest), m_highest(std::max(highest, lowest + gap)), m_gap(gap) {
    NumberBox::attach(low, m_lowest, m_highest - m_gap);
    NumberBox::attach(high, m_lowest + m_gap, m_highest);
    low->setProperty(kPairProperty, QVariant::fromValue(static_cast<QObject*>(this)));
    high->setProperty(kPairProperty, QVariant::fromValue(static_cast<QObject*>(this)));
    connect(low, &QLineEdit::textChanged, this, &RangeBoxPair::check);
    connect(high, &QLineEdit::textChanged, this, &RangeBoxPair::check);
}

RangeBoxPair* RangeBoxPair::of(const QLineEdit* box) {
    if (!box) return nullptr;
    return qobject_cast<RangeBoxPair*>(box->property(kPairProperty).value<QObject*>());
}

void RangeBoxPair::setLimits(double lowest, double highest, double gap) {
    m_lowest = lowest;
    m_highest = std::max(highest, lowest + gap);
    m_gap = gap;
    check();
}

void RangeBoxPair::show(const QVariant& lowValue, const QVariant& highValue) {
    {
        const QSignalBlocker quietLow(m_low);
        const QSignalBlocker quietHigh(m_high);
        SetTextSelectAll(lowValue, m_low);
        SetTextSelectAll(highValue, m_high);
    }
    check();
}

namespace {
std::optional<double> typedNumber(const QLineEdit* box) {
    const QString text = box->text().trimmed();
    if (AmbiguousNumber(text, QLocale())) return std::nullopt;
    return ParseUserNumber(text);
}
} // namespace

bool RangeBoxPair::crossed() const {
    const std::optional<double> from = typedNumber(m_low);
    const std::optional<double> to = typedNumber(m_high);
    // As in check: a gap typed exactly is no crossing.
    return from && to && *from > *to - m_gap * (1 - 1e-9);
}

double RangeBoxPair::textNumber(const QLineEdit* box, double fallback) {
    if (const std::optional<double> typed = typedNumber(box)) return *typed;
    if (const std::optional<double> held = NumberBoxValue(box)) return *held;
    return fallback;
}

void RangeBoxPair::check() {
    // Setting a box's colour never changes its text, but a window may react
    // to a check by filling a box; one check at a time.
    if (m_checking) return;
    m_checking = true;
    // Both texts first: the partner's number is the one its box shows now.
    // Each is kept inside the pair's limits, so that the other box's range
    // is never empty (a "To" typed far above its limit still lets "From"
    // run to the limit).
    const double from = std::clamp(textNumber(m_low, m_lowest), m_lowest, m_highest - m_gap);
    const double to = std::clamp(textNumber(m_high, m_highest), m_lowest + m_gap, m_highest);
    // A gap typed exactly ("-70" and "-69.9" with 0.1) is kept, whatever the
    // last bit of the subtraction.
    const double gap = m_gap * (1 - 1e-9);
    ClampTextValue(m_lowest, std::max(m_lowest, to - gap), m_low);
    ClampTextValue(std::min(m_highest, from + gap), m_highest, m_high);
    m_checking = false;
}

std::optional<double> RangeBoxPair::low() const { return NumberBoxValue(m_low); }
std::optional<double> RangeBoxPair::high() const { return NumberBoxValue(m_high); }
