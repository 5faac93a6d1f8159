#pragma once
// Number texts of the link exports, always with "." as the decimal point:
// the path viewer and KML readers read nothing else, whatever the locale.
#include <QString>

#include <cmath>

namespace radiolink::exportnumbers {

// x in a pattern of "0" placeholders with an optional "." ("0000.000"): at
// least as many integer digits as zeros before the point, exactly as many
// decimals as zeros after it, rounded to the nearest value.
inline QString Pattern(double x, const QString& pattern) {
    const qsizetype point = pattern.indexOf(QLatin1Char('.'));
    const int intDigits = int(point < 0 ? pattern.size() : point);
    const int decimals = point < 0 ? 0 : int(pattern.size() - point - 1);
    QString text = QString::number(x, 'f', decimals);
    const bool negative = text.startsWith(QLatin1Char('-'));
    if (negative) text.remove(0, 1);
    const qsizetype dot = text.indexOf(QLatin1Char('.'));
    const qsizetype have = dot < 0 ? text.size() : dot;
    if (have < intDigits) text.prepend(QString(intDigits - have, QLatin1Char('0')));
    return negative ? QLatin1Char('-') + text : text;
}

// "-" and the pattern of |x| for a negative x, else the pattern: the sign
// follows the value even when the digits round to zero.
inline QString Signed(double x, const QString& pattern) {
    return x < 0 ? QLatin1Char('-') + Pattern(-x, pattern) : Pattern(x, pattern);
}

// A number written as plain text in the radio path file: a blank (or the
// minus sign) before up to 7 significant digits and a blank after them.
inline QString Plain(double x) {
    return (x < 0 ? QStringLiteral("-") : QStringLiteral(" ")) + QString::number(std::fabs(x), 'g', 7) +
           QLatin1Char(' ');
}

// A KML number: up to 15 significant digits, never in exponent form.
inline QString Kml(double x) {
    if (!std::isfinite(x)) x = 0;
    QString text = QString::number(x, 'g', 15);
    if (text.contains(QLatin1Char('e'))) {
        text = QString::number(x, 'f', 15);
        while (text.endsWith(QLatin1Char('0'))) text.chop(1);
        if (text.endsWith(QLatin1Char('.'))) text.chop(1);
        if (text == QLatin1String("-0")) text = QStringLiteral("0");
    }
    return text;
}

} // namespace radiolink::exportnumbers
