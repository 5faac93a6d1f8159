#pragma once
// How the start-up turns setting texts into values. Two kinds of conversion
// are used, as each key calls for:
//  - the user's number format ("locale"): the text as the user types numbers
//    (the C format is accepted too), booleans as "True"/"False" in any letter
//    case or as numbers (non-zero meaning True); integers round halves to even;
//  - the leading number ("num"): the number the text begins with, "." as
//    decimal separator and blanks ignored, 0 when it begins with none; an
//    optional range clamps it before integers are rounded (halves to even).
// Either way a value that does not fit its target (an i16 above 32767, for
// example) or a text that does not convert leaves the target as it was, so
// the value set before the read stands.
#include "core/Settings.h"

#include <QString>

#include <cstdint>
#include <optional>

// A closed range the number is clamped into.
struct NumRange {
    double low = 0;
    double high = 0;
};

// Locale conversion; true when the target took the value.
bool ConvertLocaleValue(const QString& text, std::int16_t& target);
bool ConvertLocaleValue(const QString& text, std::int32_t& target);
bool ConvertLocaleValue(const QString& text, float& target);
bool ConvertLocaleValue(const QString& text, bool& target);

// The whole text as one number (ParseFileNumber), clamped into the range
// when one is given; true when the target took the value, false (the target
// unchanged) for a text that is not wholly one number or does not fit.
bool ConvertNumValue(const QString& text, std::int16_t& target, std::optional<NumRange> range = {});
bool ConvertNumValue(const QString& text, std::int32_t& target, std::optional<NumRange> range = {});
bool ConvertNumValue(const QString& text, std::uint8_t& target, std::optional<NumRange> range = {});
bool ConvertNumValue(const QString& text, float& target, std::optional<NumRange> range = {});

// A default value as the text handed to ReadSetting: numbers as settings
// hold them ("." and no group separators, whatever the language), booleans
// as "True" or "False".
QString DefaultSettingText(double value);
QString DefaultSettingText(bool value);

// Reads a key into a target: the stored text (or the default text) through
// the conversion. The text kind keeps the stored text unchanged.
void ReadTextSetting(const QString& key, const QString& defaultText, QString& target);
template <class T>
void ReadLocaleSetting(const QString& key, const QString& defaultText, T& target) {
    // A stored text that does not convert is read as the default.
    if (!ConvertLocaleValue(ReadSetting(key, defaultText), target)) ConvertLocaleValue(defaultText, target);
}
template <class T>
void ReadNumSetting(const QString& key, const QString& defaultText, T& target,
                    std::optional<NumRange> range = {}) {
    if (!ConvertNumValue(ReadSetting(key, defaultText), target, range)) ConvertNumValue(defaultText, target, range);
}

// The whole text as one number inside the range (ParseFileNumber); a number
// outside it (a port of 70000 edited by hand) or a text that is no number
// leaves the target unchanged, so that the caller reads the default.
bool ConvertRangedValue(const QString& text, std::int16_t& target, NumRange range);
bool ConvertRangedValue(const QString& text, std::int32_t& target, NumRange range);
bool ConvertRangedValue(const QString& text, std::uint8_t& target, NumRange range);
bool ConvertRangedValue(const QString& text, float& target, NumRange range);

// A setting with a range: a stored text that is not one number in the range
// reads as the default, never clamped or wrapped into it.
template <class T>
void ReadRangedSetting(const QString& key, const QString& defaultText, T& target, NumRange range) {
    if (!ConvertRangedValue(ReadSetting(key, defaultText), target, range)) ConvertNumValue(defaultText, target, range);
}
