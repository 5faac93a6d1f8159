// Writing and reading the lines of coverage data files.
#include "coverage/CoverageDataFile.h"

#include "core/NumberText.h"

#include <cmath>
#include <cstdlib>

namespace coverage {

namespace {

const QByteArray kLineEnd = QByteArrayLiteral("\r\n");
constexpr char kTab = '\t';

// The absolute value with `decimals` decimals and at least `digits` digits
// before the point.
QString fixed(double value, int digits, int decimals) {
    // The width counts the point too: 45.5 with 2 and 5 gives width 8 and "45.50000". A longer
    // number widens the field and is not cut. The sign is dropped here, so the callers must add
    // it.
    return QString::asprintf("%0*.*f", digits + 1 + decimals, decimals, std::fabs(value));
}

// A space for a value that is not negative, else "-"; a value that rounds to
// zero is not negative.
QString signPlace(double value, const QString& formatted) {
    // The rounded text decides, not the value: -0.000001 formats as "00.00000" and so gets a
    // space, never "-00.00000".
    const bool zero = formatted.toDouble() == 0;
    return (value < 0 && !zero ? QStringLiteral("-") : QStringLiteral(" ")) + formatted;
}

} // namespace

QString FormatDataLatitude(double latitude_deg) { return signPlace(latitude_deg, fixed(latitude_deg, 2, 5)); }

QString FormatDataLongitude(double longitude_deg) { return signPlace(longitude_deg, fixed(longitude_deg, 3, 5)); }

// Unlike the angles, the ground height gets no space in place of a plus sign: 12.5 gives "12.5",
// and -0.04 gives "0.0" without a minus.
QString FormatDataGround(double ground_m) {
    const QString digits = fixed(ground_m, 1, 1);
    return (ground_m < 0 && digits.toDouble() != 0 ? QStringLiteral("-") : QString()) + digits;
}

QString FormatDataLevel(std::int16_t a) {
    // -a / 10 in whole tenths: no binary fraction comes between.
    const int tenths = std::abs(int(a));
    // The sign turns over because the code counts loss in tenths: 123 gives "-012.3", -123 gives "
    // 012.3" and 0 gives " 000.0".
    return (a > 0 ? QStringLiteral("-") : QStringLiteral(" ")) +
           QString::asprintf("%03d.%d", tenths / 10, tenths % 10);
}

QByteArray CoverageDataHead(const CoverageDataContent& content) {
    QByteArray out;
    out += "Range";
    out += kTab;
    out += QString::asprintf("%.1fdB", double(content.rangeWidth_dB)).toLatin1();
    out += kTab;
    // A reference such as -0.04 prints as "-0.0dBm" and loses its minus here; "-10.0dBm" does not
    // contain that sequence and stays as it is.
    out += QString::asprintf("%.1fdBm", double(content.reference_dBm)).toLatin1().replace("-0.0dBm", "0.0dBm");
    out += kLineEnd;
    for (const CoverageDataUnit& u : content.units) {
        const QString line = u.kind + kTab + QString::number(u.index) + kTab + u.name + kTab +
                             FormatDataLatitude(u.latitude_deg) + kTab + FormatDataLongitude(u.longitude_deg) +
                             kTab + FormatDataGround(u.ground_m);
        // Unit names may hold characters outside Latin-1, hence UTF-8 here, while the block rows
        // are plain digits and signs.
        out += line.toUtf8() + kLineEnd;
    }
    // Like the unit kinds, this line begins with a letter, which is how ReadDataLine tells it from
    // a block line.
    out += QByteArrayLiteral("Latitude\tLongitude\tRx(dB)\tBest unit") + kLineEnd;
    return out;
}

bool CoverageDataRowTaken(const CoverageDataContent& content, int r) {
    return !content.selection || content.selection->containsY(r * content.layout.size);
}

// Gives no bytes when there are no grids or the row lies outside the selection, and leaves out
// single blocks without a level or a geographic position, so a row may hold fewer lines than the
// layout has columns.
QByteArray CoverageDataRow(const CoverageDataContent& content, int r) {
    QByteArray out;
    if (!content.grids || !CoverageDataRowTaken(content, r)) return out;
    const int b = content.layout.size;
    const int h = b / 2;
    for (int c = 0; c < content.layout.cols; ++c) {
        if (content.selection && !content.selection->containsX(c * b)) continue;
        const std::int16_t a = content.grids->combined.at(c, r);
        if (a >= kLevelNoProfile) continue;
        float lon = 0, lat = 0;
        // The position written is the block's middle, while the selection was tested at its
        // corner: with size 5, column 3 is tested at x 15 and located at x 17.
        if (!PictureToGeo(content.picture, float(c * b + h), float(r * b + h), lon, lat)) continue;
        const QString line = FormatDataLatitude(lat) + kTab + FormatDataLongitude(lon) + kTab + FormatDataLevel(a) +
                             kTab + QString::number(content.grids->bestUnit.at(c, r));
        out += line.toLatin1() + kLineEnd;
    }
    return out;
}

std::optional<double> LeadingNumber(const QString& text) {
    QString s;
    s.reserve(text.size());
    // Blanks go from the whole text, not just its ends, so the padded " 012.3" and a detached sign
    // as in "- 12.3" both read.
    for (const QChar ch : text)
        if (ch != QLatin1Char(' ') && ch != QLatin1Char('\t')) s += ch;
    int i = 0;
    const int n = int(s.size());
    if (i < n && (s[i] == QLatin1Char('+') || s[i] == QLatin1Char('-'))) ++i;
    const int digitsStart = i;
    while (i < n && s[i].isDigit() && s[i].unicode() < 128) ++i;
    int digits = i - digitsStart;
    if (i < n && s[i] == QLatin1Char('.')) {
        ++i;
        const int fraction = i;
        while (i < n && s[i].isDigit() && s[i].unicode() < 128) ++i;
        // Digits on both sides of the point count together, so ".5" and "5." are numbers while "-"
        // or "." alone is not.
        digits += i - fraction;
    }
    if (digits == 0) return std::nullopt;
    // An exponent only when digits follow it.
    if (i < n && (s[i] == QLatin1Char('e') || s[i] == QLatin1Char('E'))) {
        // The scan moves past the "e" only once a digit is found: "3e+2" reads as 300, "3e" as 3
        // with the rest ignored.
        int j = i + 1;
        if (j < n && (s[j] == QLatin1Char('+') || s[j] == QLatin1Char('-'))) ++j;
        const int expStart = j;
        while (j < n && s[j].isDigit() && s[j].unicode() < 128) ++j;
        if (j > expStart) i = j;
    }
    bool ok = false;
    const double value = s.left(i).toDouble(&ok);
    if (!ok || !std::isfinite(value)) return std::nullopt;
    return value;
}

RangeLine ReadRangeLine(const QString& line) {
    RangeLine range;
    const int tab = int(line.indexOf(QLatin1Char('\t')));
    // Lower case lets one search find the unit however it is written: "Range", TAB, "40.0dB"
    // becomes "40.0db", cut at the "d" to "40.0". Without a TAB the line is read from its
    // beginning.
    QString text = (tab < 0 ? line : line.mid(tab + 1)).toLower();
    FixDecimalPoint(text);
    const int d = int(text.indexOf(QLatin1Char('d')));
    if (d < 0) {
        range.problem = QStringLiteral("line 1 holds no range width (\"Range\", a TAB and the width in dB)");
        return range;
    }
    const std::optional<double> width = coverage::LeadingNumber(text.left(d));
    range.width_dB = width.value_or(0);
    // A width that could not be read became 0 above, so it gets the same message as a zero or
    // negative one.
    if (!(range.width_dB > 0))
        range.problem = QStringLiteral("the range width of line 1 is not above 0 dB");
    return range;
}

DataLine ReadDataLine(const QString& line) {
    DataLine result;
    // Code 58 is the character after "9", so digits, blanks, signs and points go on as block lines
    // and letters do not. The blank test comes first, which keeps line[0] from being read on an
    // empty line.
    if (line.trimmed().isEmpty() || line[0].unicode() >= 58) return result;   // units, header, blank lines
    // Set early so that each return below reports a bad line; it becomes Block only once all three
    // numbers have been read.
    result.kind = DataLineKind::Bad;
    QString text = line;
    FixDecimalPoint(text);
    const QStringList fields = text.split(QLatin1Char('\t'));
    if (fields.size() < 3) {
        result.problem = QStringLiteral("fewer than two TABs");
        return result;
    }
    const std::optional<double> lat = coverage::LeadingNumber(fields[0]);
    const std::optional<double> lon = coverage::LeadingNumber(fields[1]);
    const std::optional<double> level = coverage::LeadingNumber(fields[2]);
    if (!lat || !lon || !level) {
        result.problem = QStringLiteral("no number where a latitude, longitude or level belongs");
        return result;
    }
    result.kind = DataLineKind::Block;
    result.block.latitude_deg = *lat;
    result.block.longitude_deg = *lon;
    result.block.level_dB = *level;
    // The best unit is optional: a missing or unreadable field, or a number of 32768 or more
    // either way, gives 0 and the block still counts.
    if (fields.size() > 3) {
        const double unit = coverage::LeadingNumber(fields[3]).value_or(0);
        result.block.bestUnit = std::fabs(unit) < 32768 ? int(std::nearbyint(unit)) : 0;
    }
    return result;
}

// Turns a level back into a loss in tenths, the reverse of FormatDataLevel: 12.3 dB is handed to
// LevelCode as -123.
std::int16_t LevelCodeOf(double level_dB) { return LevelCode(-level_dB * 10.0); }

UnitLimits ReplayLimits(double width_dB) {
    UnitLimits limits;
    limits.FromLoss = 0;
    // Levels above From are negative codes, so a width of 40 dB puts To at -400.
    limits.ToLoss = -float(std::nearbyint(width_dB * 10.0));
    return limits;
}

} // namespace coverage
