/*
 * Converts between the per-class height and density table and its text form, one "height,density"
 * line per class. Density is a percentage in the file and a fraction in the table.
 * ReadLandHeightFile checks size and content before ApplyLandHeightText changes anything, so a
 * refused file leaves the table as it was.
 */
#include "terrain/LandHeightFile.h"

#include "platform/OpenForReading.h"
#include "platform/SafeFileWrite.h"

#include <QFile>

#include <algorithm>
#include <cctype>
#include <cmath>

namespace terrain {
namespace {

// Sixteen short lines; anything much larger is not a land height file.
constexpr qint64 kLargestLandHeightFile_bytes = 64 * 1024;

// Bytes from 0x80 up pass, so accented letters in UTF-8 are accepted; zero bytes and other control
// characters are not.
bool isTextByte(unsigned char c) { return c >= 0x20 || c == '\t' || c == '\r' || c == '\n'; }

// A number in the file: a blank before a non-negative value, "." as the
// decimal separator, no needless digits.
QByteArray numberText(double v) {
    QByteArray digits = QByteArray::number(v, 'g', 15);
    return v < 0 ? digits : QByteArray(" ") + digits;
}

} // namespace

// Reads the longest number at the start and ignores the rest: "12.5 m" gives 12.5 and ".5e" gives
// 0.5, because an exponent counts only with digits after it. Text without a number, or a value too
// large such as "1e400", gives 0.
double LeadingNumber(const QByteArray& text) {
    const QByteArray t = text.trimmed();
    qsizetype i = 0;
    const auto digitsFrom = [&](qsizetype at) {
        qsizetype k = at;
        while (k < t.size() && std::isdigit(static_cast<unsigned char>(t[k]))) ++k;
        return k;
    };
    if (i < t.size() && (t[i] == '+' || t[i] == '-')) ++i;
    qsizetype end = digitsFrom(i);
    bool anyDigit = end > i;
    if (end < t.size() && t[end] == '.') {
        const qsizetype after = digitsFrom(end + 1);
        anyDigit = anyDigit || after > end + 1;
        end = after;
    }
    if (!anyDigit) return 0;
    if (end < t.size() && (t[end] == 'e' || t[end] == 'E')) {
        qsizetype k = end + 1;
        if (k < t.size() && (t[k] == '+' || t[k] == '-')) ++k;
        const qsizetype expEnd = digitsFrom(k);
        if (expEnd > k) end = expEnd;
    }
    bool ok = false;
    const double v = t.left(end).toDouble(&ok);
    return ok && std::isfinite(v) ? v : 0;
}

// The line's position selects the class. "15,80" sets height 15 and density 0.8, ",50" changes
// only the density, and a blank line changes nothing. A part that is filled in but holds no number
// stores 0.
void ApplyLandHeightText(const QByteArray& text, ClutterTable& table) {
    // An editor may have put the UTF-8 byte-order mark first; numbers and
    // separators are the same bytes in UTF-8.
    static const QByteArray kUtf8Mark("\xEF\xBB\xBF");
    QList<QByteArray> lines = (text.startsWith(kUtf8Mark) ? text.mid(kUtf8Mark.size()) : text).split('\n');
    // A final line end does not open another line.
    if (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();
    const int count = std::min<int>(int(lines.size()), kLandCoverClassCount);
    for (int c = 0; c < count; ++c) {
        QByteArray line = lines[c];
        if (line.endsWith('\r')) line.chop(1);
        const qsizetype comma = line.indexOf(',');
        const QByteArray heightPart = (comma < 0 ? line : line.left(comma)).trimmed();
        if (!heightPart.isEmpty()) table.height_m[std::size_t(c)] = LeadingNumber(heightPart);
        if (comma < 0) continue;
        const QByteArray densityPart = line.mid(comma + 1).trimmed();
        if (!densityPart.isEmpty()) table.density[std::size_t(c)] = LeadingNumber(densityPart) / 100.0;
    }
}

bool ReadLandHeightFile(const QString& path, ClutterTable& table, QString* error) {
    QFile file;
    if (const QString refused = platform::OpenForReading(path, file); !refused.isEmpty()) {
        if (error) *error = path + QLatin1String(": cannot be read: ") + refused;
        return false;
    }
    // Tested before readAll, so a huge file is not loaded into memory.
    if (file.size() > kLargestLandHeightFile_bytes) {
        if (error)
            *error = path + QStringLiteral(": is not a land height file (%1 bytes; a land height file is a few "
                                           "lines of text)").arg(file.size());
        return false;
    }
    const QByteArray text = file.readAll();
    if (!std::all_of(text.begin(), text.end(), [](char c) { return isTextByte(static_cast<unsigned char>(c)); })) {
        if (error) *error = path + QLatin1String(": is not a land height file (it holds binary data, not text)");
        return false;
    }
    ApplyLandHeightText(text, table);
    return true;
}

QByteArray FormatLandHeightText(const std::vector<LandHeightRow>& rows) {
    QByteArray out;
    // Rows must come in class order, as the file carries no class numbers.
    for (const LandHeightRow& row : rows) {
        // The finite test comes first because clamp would let NaN through. Height 120 with density
        // 79.6 is written as " 100, 80".
        const double height = std::isfinite(row.height_m) ? std::clamp(row.height_m, 0.0, 100.0) : 0.0;
        const double density =
            std::isfinite(row.density_percent) ? std::nearbyint(std::clamp(row.density_percent, 0.0, 500.0)) : 0.0;
        out += numberText(height) + ',' + numberText(density) + "\r\n";
    }
    return out;
}

bool WriteLandHeightFile(const QString& path, const std::vector<LandHeightRow>& rows, QString* error) {
    return platform::WriteFileSafely(path, FormatLandHeightText(rows), error);
}

} // namespace terrain
