#include "pictures/PictureClipboardText.h"

#include <QStringList>

#include <algorithm>
#include <cmath>

namespace pictures {

namespace {

constexpr int kFieldCount = 10;
constexpr int kMaxPictype = 20;   // types the program does not use pass through
constexpr QChar kTab = QLatin1Char('\t');

QString formatCoordinate(float value) {
    const double v = double(value);
    return (v < 0 ? QStringLiteral("-") : QString()) + QString::number(std::abs(v), 'f', 5);
}

// The number at the start of the text, "." as decimal point: leading blanks
// skipped, reading stops at the first character that cannot continue it.
double leadingNumber(const QString& text) {
    qsizetype i = 0;
    while (i < text.size() && text.at(i) == QLatin1Char(' ')) ++i;
    const qsizetype start = i;
    if (i < text.size() && (text.at(i) == QLatin1Char('-') || text.at(i) == QLatin1Char('+'))) ++i;
    bool point = false;
    while (i < text.size() && (text.at(i).isDigit() || (!point && text.at(i) == QLatin1Char('.')))) {
        if (text.at(i) == QLatin1Char('.')) point = true;
        ++i;
    }
    bool ok = false;
    const double v = text.mid(start, i - start).toDouble(&ok);
    return ok && std::isfinite(v) ? v : 0.0;
}

} // namespace

QString FormatClipboardText(const ClipboardPicture& p) {
    QString text;
    for (int i = 0; i < 4; ++i) text += formatCoordinate(p.corners.lon[i]) + kTab + formatCoordinate(p.corners.lat[i]) + kTab;
    text += (p.pictype < 0 ? QStringLiteral("-") : QString()) + QString::number(std::abs(int(p.pictype))) + kTab;
    text += p.source + kTab;
    return text;
}

ClipboardPicture ParseClipboardText(const QString& text) {
    QStringList fields;
    qsizetype pos = 0;
    while (fields.size() < kFieldCount) {
        const qsizetype tab = text.indexOf(kTab, pos);
        if (tab < 0) break;   // text after the last TAB is no field
        fields << text.mid(pos, tab - pos);
        pos = tab + 1;
    }
    while (fields.size() < kFieldCount) fields << QString();

    ClipboardPicture p;
    for (int i = 0; i < 4; ++i) {
        double v = 0;
        if (ReadNumberText(fields[2 * i], v)) p.corners.lon[i] = float(v);
        v = 0;
        if (ReadNumberText(fields[2 * i + 1], v)) p.corners.lat[i] = float(v);
    }
    const double type = std::clamp(leadingNumber(fields[8]), 0.0, double(kMaxPictype));
    p.pictype = static_cast<std::int16_t>(std::nearbyint(type));   // halves to even
    p.source = fields[9];
    return p;
}

} // namespace pictures
