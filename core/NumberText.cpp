#include "core/NumberText.h"
#include "core/ShownNumber.h"

#include <QLocale>

#include <charconv>
#include <cmath>
#include <string>

void FixDecimalPoint(QString& text) {
    // The marks the program's own writers put under any language: "," and
    // the Arabic decimal separator (Arabic and Persian).
    text.replace(QLatin1Char(','), QLatin1Char('.'));
    text.replace(QChar(0x066B), QLatin1Char('.'));
}

qint32 HexToInt(const QString& text) {
    quint32 value = 0;
    for (const QChar c : text.toUpper()) {
        int d = c.unicode() - 48;
        if (d > 9) d -= 7;
        value = value * 16u + static_cast<quint32>(d);
    }
    return static_cast<qint32>(value);
}

QString FormatNumber(double x, const QString& pattern) {
    // Split the pattern into literal prefix, placeholders and literal suffix.
    qsizetype first = pattern.indexOf(QLatin1Char('0'));
    if (first < 0) first = pattern.indexOf(QLatin1Char('.'));
    if (first < 0) return pattern;
    qsizetype i = first;
    int intDigits = 0;
    int decimals = 0;
    while (i < pattern.size() && pattern[i] == QLatin1Char('0')) { ++intDigits; ++i; }
    bool point = false;
    if (i < pattern.size() && pattern[i] == QLatin1Char('.')) {
        point = true;
        ++i;
        while (i < pattern.size() && pattern[i] == QLatin1Char('0')) { ++decimals; ++i; }
    }
    const QString prefix = pattern.left(first);
    const QString suffix = pattern.mid(i);

    // Round half away from zero, as number formats do.
    const double scale = std::pow(10.0, decimals);
    double rounded = std::round(std::fabs(x) * scale) / scale;
    const bool negative = x < 0 && rounded != 0;
    QString digits = QString::number(rounded, 'f', decimals);
    qsizetype dot = digits.indexOf(QLatin1Char('.'));
    QString whole = dot < 0 ? digits : digits.left(dot);
    const QString fraction = dot < 0 ? QString() : digits.mid(dot + 1);
    if (whole == QLatin1String("0") && intDigits == 0) whole.clear();
    while (whole.size() < intDigits) whole.prepend(QLatin1Char('0'));

    QString out = prefix;
    if (negative) out += QLatin1Char('-');
    out += whole;
    if (point && decimals > 0) out += UserDecimalMark() + fraction;
    return out + suffix;
}

QString FormatSigned(double x, const QString& pattern) {
    return (x < 0 ? QStringLiteral("-") : QString()) + FormatNumber(std::fabs(x), pattern);
}

namespace {

constexpr char16_t kMinusSign = 0x2212;   // the typographic minus, as pasted from documents

bool isSign(QChar c) { return c == QLatin1Char('+') || c == QLatin1Char('-') || c == QChar(kMinusSign); }
bool isPoint(QChar c) { return c == QLatin1Char('.') || c == QLatin1Char(','); }
// A decimal digit of any script: Arabic-Indic, Devanagari, fullwidth ... all
// have digitValue 0..9; superscripts and fractions are no decimal digits.
bool isDigit(QChar c) { return c.category() == QChar::Number_DecimalDigit; }
char asciiDigit(QChar c) { return char('0' + c.digitValue()); }

std::optional<double> plainNumber(const QString& text) {
    const QString t = text.trimmed();
    std::string number;
    qsizetype i = 0;
    const qsizetype n = t.size();
    bool negative = false;
    if (i < n && isSign(t[i])) negative = t[i++] != QLatin1Char('+');
    bool anyDigit = false;
    while (i < n && isDigit(t[i])) number += asciiDigit(t[i++]), anyDigit = true;
    if (i < n && isPoint(t[i])) {
        number += '.';
        ++i;
        while (i < n && isDigit(t[i])) number += asciiDigit(t[i++]), anyDigit = true;
    }
    if (!anyDigit) return std::nullopt;
    if (i < n && (t[i] == QLatin1Char('e') || t[i] == QLatin1Char('E'))) {
        number += 'e';
        ++i;
        if (i < n && isSign(t[i])) number += t[i++] == QLatin1Char('+') ? '+' : '-';
        bool expDigit = false;
        while (i < n && isDigit(t[i])) number += asciiDigit(t[i++]), expDigit = true;
        if (!expDigit) return std::nullopt;
    }
    if (i != n) return std::nullopt;
    double value = 0;
    // from_chars reads "." whatever the C locale is.
    const auto [end, error] = std::from_chars(number.data(), number.data() + number.size(), value);
    if (error == std::errc::result_out_of_range) {
        // Underflow is a tiny number the user typed: it is 0. Overflow is no value.
        const auto e = number.find('e');
        if (e == std::string::npos || number.compare(e, 2, "e-") != 0) return std::nullopt;
        value = 0;
    } else if (error != std::errc() || end != number.data() + number.size()) {
        return std::nullopt;
    }
    return negative ? -value : value;
}

// Digits and blanks only, from the first to the last digit.
bool digitsWithBlanks(const QString& t, qsizetype from, QString& joined, QString& beforeBlank) {
    bool blank = false;
    bool digits = false;
    for (qsizetype i = from; i < t.size(); ++i) {
        if (isDigit(t[i])) {
            joined += t[i];
            if (!blank) beforeBlank += t[i];
            digits = true;
        } else if (t[i].isSpace() && digits) {
            blank = true;
        } else {
            return false;
        }
    }
    return blank;
}

// The marks that set the direction of a text: a language puts them around
// its signs ("\u061C-" in Arabic, "\u200E\u2212" in Persian) and a text
// copied from a right-to-left document brings them along. They are no part
// of a number and are read past.
bool isDirectionMark(QChar c) {
    const char16_t u = c.unicode();
    return u == 0x200E || u == 0x200F || u == 0x061C || (u >= 0x202A && u <= 0x202E) || (u >= 0x2066 && u <= 0x2069);
}

QString withoutDirectionMarks(const QString& text) {
    QString out;
    out.reserve(text.size());
    for (const QChar c : text)
        if (!isDirectionMark(c)) out += c;
    return out;
}

constexpr char16_t kArabicDecimalSeparator = 0x066B;

// The text with the language's own signs, decimal mark and exponent as the
// plain reader takes them ("-", ".", "e"); the Arabic decimal separator is a
// decimal point in every language, as Arabic keyboards type it. The
// language's grouping mark stays: only the locale's reading knows its places.
QString plainForm(const QString& text, const QLocale& locale) {
    QString t = withoutDirectionMarks(text).trimmed();
    const QString exponent = withoutDirectionMarks(locale.exponential());
    if (!exponent.isEmpty() && exponent.compare(QLatin1String("e"), Qt::CaseInsensitive) != 0)
        t.replace(exponent, QStringLiteral("e"));
    const auto ownSign = [&t](const QString& sign, QChar plain) {
        const QString mark = withoutDirectionMarks(sign);
        if (mark.size() == 1 && !isSign(mark[0])) t.replace(mark[0], plain);
    };
    ownSign(locale.negativeSign(), QLatin1Char('-'));
    ownSign(locale.positiveSign(), QLatin1Char('+'));
    const QString point = withoutDirectionMarks(locale.decimalPoint());
    if (point.size() == 1 && !isPoint(point[0])) t.replace(point[0], QLatin1Char('.'));
    t.replace(QChar(kArabicDecimalSeparator), QLatin1Char('.'));
    return t;
}

// The locale's reading of a number grouped as it groups ("1.234,5" in
// German, "١٬٢٣٤٫٥" in Arabic). The sign is read here: some languages'
// signs carry direction marks that the locale itself does not read back.
std::optional<double> groupedNumber(const QString& text, const QLocale& locale) {
    QString t = withoutDirectionMarks(text).trimmed();
    const QString group = withoutDirectionMarks(locale.groupSeparator());
    const QString point = withoutDirectionMarks(locale.decimalPoint());
    if (group.size() != 1 || point.size() != 1 || !t.contains(group[0])) return std::nullopt;
    bool negative = false;
    const QString minus = withoutDirectionMarks(locale.negativeSign());
    const QString plus = withoutDirectionMarks(locale.positiveSign());
    if (!t.isEmpty() && isSign(t[0])) {
        negative = t[0] != QLatin1Char('+');
        t.remove(0, 1);
    } else if (!minus.isEmpty() && t.startsWith(minus)) {
        negative = true;
        t.remove(0, minus.size());
    } else if (!plus.isEmpty() && t.startsWith(plus)) {
        t.remove(0, plus.size());
    }
    // The locale reads ASCII digits and its own; any other script's become ASCII.
    QString digits;
    digits.reserve(t.size());
    for (const QChar c : t) {
        if (isDigit(c)) digits += QChar(asciiDigit(c));
        else if (c == group[0] || c == point[0]) digits += c;
        else return std::nullopt;
    }
    bool ok = false;
    const double value = locale.toDouble(digits, &ok);
    if (!ok || !std::isfinite(value)) return std::nullopt;
    return negative ? -value : value;
}

} // namespace

std::optional<NumberReadings> AmbiguousNumber(const QString& text, const QLocale& locale) {
    const QString t = plainForm(text, locale);
    const qsizetype from = !t.isEmpty() && isSign(t[0]) ? 1 : 0;
    const QString sign = t.left(from);
    // "1 000": the digits joined, or the number up to the blank.
    QString joined;
    QString beforeBlank;
    if (digitsWithBlanks(t, from, joined, beforeBlank)) {
        const std::optional<double> grouped = plainNumber(sign + joined);
        const std::optional<double> cut = plainNumber(sign + beforeBlank);
        if (grouped && cut) return NumberReadings{*cut, *grouped};
        return std::nullopt;
    }
    // "1,000" where "," groups thousands: one mark after one to three
    // digits that do not start with 0, then exactly three digits.
    const QString group = locale.groupSeparator();
    if (group.size() != 1 || !isPoint(group[0])) return std::nullopt;
    const qsizetype mark = t.indexOf(group[0], from);
    if (mark < 0 || t.count(group[0]) != 1) return std::nullopt;
    const qsizetype lead = mark - from;
    if (lead < 1 || lead > 3 || t.size() - mark - 1 != 3 || t[from].digitValue() == 0) return std::nullopt;
    for (qsizetype i = from; i < t.size(); ++i)
        if (i != mark && !isDigit(t[i])) return std::nullopt;
    const std::optional<double> decimal = plainNumber(t);
    const std::optional<double> grouped = plainNumber(QString(t).remove(mark, 1));
    if (!decimal || !grouped) return std::nullopt;
    return NumberReadings{*decimal, *grouped};
}

std::optional<double> ParseUserNumber(const QString& text, const QLocale& locale) {
    if (AmbiguousNumber(text, locale)) return std::nullopt;
    if (const std::optional<double> plain = plainNumber(plainForm(text, locale))) return plain;
    // Only a text with the locale's grouping reaches the locale: a plain
    // number with the other decimal point was taken above.
    return groupedNumber(text, locale);
}

std::optional<double> ParseUserNumber(const QString& text) { return ParseUserNumber(text, QLocale()); }

std::optional<double> ParseFileNumber(const QString& text) { return plainNumber(text); }

std::optional<double> ReadNumber(const QString& text, NumberRule rule) {
    if (rule == NumberRule::LeadingNumber) return LeadingNumber(text);
    return plainNumber(text);
}

double LeadingNumber(const QString& text) {
    QString compact = text;
    compact.remove(QLatin1Char(' '));
    // Longest prefix of the form [+-]digits[.digits][E[+-]digits].
    qsizetype i = 0;
    const qsizetype n = compact.size();
    auto digits = [&](qsizetype& k) {
        const qsizetype start = k;
        while (k < n && compact[k].isDigit()) ++k;
        return k > start;
    };
    if (i < n && (compact[i] == QLatin1Char('+') || compact[i] == QLatin1Char('-'))) ++i;
    bool any = digits(i);
    if (i < n && compact[i] == QLatin1Char('.')) {
        ++i;
        any = digits(i) || any;
    }
    if (!any) return 0;
    qsizetype end = i;
    if (i < n && (compact[i] == QLatin1Char('E') || compact[i] == QLatin1Char('e'))) {
        qsizetype k = i + 1;
        if (k < n && (compact[k] == QLatin1Char('+') || compact[k] == QLatin1Char('-'))) ++k;
        if (digits(k)) end = k;
    }
    bool ok = false;
    const double value = QLocale::c().toDouble(compact.left(end), &ok);
    return ok ? value : 0;
}

QString UserDecimalMark() {
    const QString mark = withoutDirectionMarks(QLocale().decimalPoint());
    return mark.isEmpty() ? QStringLiteral(".") : mark;
}

QString ShownNumber(double x, char format, int precision) {
    // ASCII digits and sign in every language, only the decimal mark the
    // user's: every writer of the program shows numbers so, and the reader
    // takes them back (a language's own digits and signs too, when typed).
    QString text = QString::number(x, format, precision);
    const qsizetype point = text.indexOf(QLatin1Char('.'));
    if (point >= 0) text.replace(point, 1, UserDecimalMark());
    return text;
}

QString ShownNumberText(const QString& text) {
    const QString t = text.trimmed();
    if (!plainNumber(t)) return text;
    const QString mark = UserDecimalMark();
    QString shown = t;
    for (qsizetype i = 0; i < shown.size(); ++i)
        if (isPoint(shown[i])) return shown.replace(i, 1, mark);
    return shown;
}
