#include "core/NumberText.h"

#include <QLocale>
#include <cmath>

void FixDecimalPoint(QString& text) { text.replace(QLatin1Char(','), QLatin1Char('.')); }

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
    if (point && decimals > 0) out += QLocale().decimalPoint() + fraction;
    return out + suffix;
}

QString FormatSigned(double x, const QString& pattern) {
    return (x < 0 ? QStringLiteral("-") : QString()) + FormatNumber(std::fabs(x), pattern);
}
