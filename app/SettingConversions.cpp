/*
 * Turns setting texts into typed values in two stages: a text is parsed to a double, then one
 * shared helper rounds it and checks it against the target's type. The three families of overloads
 * differ in the parser and in what a range does: clamp the number or refuse it. A false return
 * leaves the target untouched, which the header's read templates rely on when they retry with the
 * default text.
 */
#include "app/SettingConversions.h"

#include "core/NumberText.h"
#include "core/ValueHelpers.h"

#include <QLocale>

#include <cmath>
#include <limits>
#include <type_traits>

namespace {

// Stores the number when it fits the target: integers are rounded to the
// nearest, halves to even (the default rounding mode); a value outside the
// target's range, or not a number, is refused.
template <class T>
bool storeNumber(double value, T& target) {
    // NaN compares false with both limits, so without this test it would reach the integer cast,
    // which is undefined for it.
    if (std::isnan(value)) return false;
    if constexpr (std::is_integral_v<T>) {
        const double rounded = std::nearbyint(value);
        // The limits apply after rounding: for an int16, 32767.4 becomes 32767 and is stored,
        // while 32767.5 rounds to 32768 and is refused.
        if (rounded < double(std::numeric_limits<T>::min()) || rounded > double(std::numeric_limits<T>::max()))
            return false;
        target = static_cast<T>(rounded);
    } else {
        if (std::fabs(value) > double(std::numeric_limits<T>::max())) return false;
        target = static_cast<T>(value);
    }
    return true;
}

template <class T>
bool convertLocale(const QString& text, T& target) {
    double value = 0;
    if (!ConvertSettingNumber(text, value)) return false;
    return storeNumber(value, target);
}

// Settings hold only numbers the program wrote: a text that is not wholly
// one number ("12 (mine)", edited by hand) leaves the default.
template <class T>
bool convertNum(const QString& text, T& target, std::optional<NumRange> range) {
    const std::optional<double> number = ParseFileNumber(text);
    if (!number) return false;
    double value = *number;
    // Clamping comes before the type check, so with a range of 1 to 100 a text of 70000 gives an
    // int16 100; without a range it is refused.
    if (range) value = ClampVar(range->low, range->high, value);
    return storeNumber(value, target);
}

template <class T>
bool convertRanged(const QString& text, T& target, NumRange range) {
    const std::optional<double> number = ParseFileNumber(text);
    // The unrounded number is tested: with a range of 1 to 10, 10.4 is refused although it would
    // round to 10.
    if (!number || *number < range.low || *number > range.high) return false;
    return storeNumber(*number, target);
}

} // namespace

bool ConvertRangedValue(const QString& text, std::int16_t& target, NumRange range) {
    return convertRanged(text, target, range);
}
bool ConvertRangedValue(const QString& text, std::int32_t& target, NumRange range) {
    return convertRanged(text, target, range);
}
bool ConvertRangedValue(const QString& text, std::uint8_t& target, NumRange range) {
    return convertRanged(text, target, range);
}
bool ConvertRangedValue(const QString& text, float& target, NumRange range) { return convertRanged(text, target, range); }

bool ConvertLocaleValue(const QString& text, std::int16_t& target) { return convertLocale(text, target); }
bool ConvertLocaleValue(const QString& text, std::int32_t& target) { return convertLocale(text, target); }
bool ConvertLocaleValue(const QString& text, float& target) { return convertLocale(text, target); }

// Not sent through storeNumber, whose limits for bool are 0 and 1 and would refuse a 2.
bool ConvertLocaleValue(const QString& text, bool& target) { return ConvertSettingBool(text, target); }

bool ConvertNumValue(const QString& text, std::int16_t& target, std::optional<NumRange> range) {
    return convertNum(text, target, range);
}
bool ConvertNumValue(const QString& text, std::int32_t& target, std::optional<NumRange> range) {
    return convertNum(text, target, range);
}
bool ConvertNumValue(const QString& text, std::uint8_t& target, std::optional<NumRange> range) {
    return convertNum(text, target, range);
}
bool ConvertNumValue(const QString& text, float& target, std::optional<NumRange> range) {
    return convertNum(text, target, range);
}

// Fifteen digits keep 0.1 as "0.1", but a float 0.1f widened to double gives "0.100000001490116".
QString DefaultSettingText(double value) {
    return QString::number(value, 'g', 15);
}

QString DefaultSettingText(bool value) { return value ? QStringLiteral("True") : QStringLiteral("False"); }

void ReadTextSetting(const QString& key, const QString& defaultText, QString& target) {
    target = ReadSetting(key, defaultText);
}
