#include "live/NmeaSentence.h"

#include "core/NumberText.h"
#include "core/Settings.h"

#include <QStringList>

#include <algorithm>
#include <cmath>

namespace live {

namespace {

constexpr int kMaxFields = 20;                // fields after the twentieth are dropped
constexpr double kKmPerNauticalMile = 1.852;  // knots -> km/h
constexpr double kMaxSpeedShown_kmh = 999;
constexpr double kMaxCourse_deg = 360;
constexpr double kMinutesPerDegree = 60;
constexpr double kMaxLatitude_deg = 90;
constexpr double kMaxLongitude_deg = 180;

// "$GPRMC", "$GNGGA": a "$", two talker letters, the three type letters.
QString sentenceType(const QString& sentence) { return sentence.mid(3, 3).toUpper(); }

bool isTalker(const QString& sentence) {
    if (sentence.size() < 6 || sentence[0] != u'$') return false;
    return sentence[1].isLetter() && sentence[2].isLetter();
}

QString field(const QStringList& fields, int i) { return i < fields.size() ? fields[i] : QString(); }

// "hhmmss.ss" -> "hh:mm:ss"
QString clockText(const QString& t) { return t.mid(0, 2) + u':' + t.mid(2, 2) + u':' + t.mid(4, 2); }

// ddmm.mmm with the number of degree digits given.
double degreesMinutes(const QString& text, int degreeDigits) {
    return LeadingNumber(text.left(degreeDigits)) +
           LeadingNumber(text.mid(degreeDigits)) / kMinutesPerDegree;
}

QString degreeSign() { return QString(QChar(0xB0)); }

} // namespace

std::optional<NmeaFix> ParseNmeaFix(const QString& sentence, bool fromGga) {
    if (!isTalker(sentence)) return std::nullopt;
    const QString type = sentenceType(sentence);
    if (type != (fromGga ? u"GGA" : u"RMC")) return std::nullopt;
    const int comma = int(sentence.indexOf(u','));
    if (comma < 0) return std::nullopt;
    QStringList fields = sentence.mid(comma + 1).split(u',');
    if (fields.size() > kMaxFields) fields = fields.mid(0, kMaxFields);

    const int lat = fromGga ? 1 : 2;
    if (fromGga ? LeadingNumber(field(fields, 5)) <= 0 : field(fields, 1) != u"A") return std::nullopt;
    const QString latText = field(fields, lat), lonText = field(fields, lat + 2);
    if (latText.isEmpty() || lonText.isEmpty()) return std::nullopt;
    // The hemisphere letter decides the sign: an empty or unknown one would put
    // the unit in the wrong quarter of the earth, so it gives no position.
    // Its field may still carry the checksum characters of a sentence ending there.
    const QString ns = field(fields, lat + 1).left(1).toUpper();
    const QString ew = field(fields, lat + 3).left(1).toUpper();
    if ((ns != u"N" && ns != u"S") || (ew != u"E" && ew != u"W")) return std::nullopt;

    NmeaFix fix;
    const double lat_deg = degreesMinutes(latText, 2);
    const double lon_deg = degreesMinutes(lonText, 3);
    // A field out of its layout ("4.1700", minutes of 60 and more) reads as a
    // place off the earth; such a sentence gives no position.
    if (!(std::fabs(lat_deg) <= kMaxLatitude_deg && std::fabs(lon_deg) <= kMaxLongitude_deg)) return std::nullopt;
    fix.latitude_deg = float(ns == u"S" ? -lat_deg : lat_deg);
    fix.longitude_deg = float(ew == u"E" ? lon_deg : -lon_deg);
    const QString time = field(fields, 0);
    if (!time.isEmpty()) fix.utcTime = clockText(time);

    fix.statusText = clockText(time.left(6).rightJustified(6, u'0')) + QStringLiteral("UTC");
    if (!fromGga) {
        const double speed_kmh = std::min(kMaxSpeedShown_kmh, LeadingNumber(field(fields, 6)) * kKmPerNauticalMile);
        const double course_deg = std::max(0.0, std::min(kMaxCourse_deg, LeadingNumber(field(fields, 7))));
        fix.statusText += u' ' + FormatNumber(speed_kmh, QStringLiteral("000.0")) + QStringLiteral("km/hr ") +
                          FormatNumber(course_deg, QStringLiteral("000.0")) + degreeSign();
    }
    return fix;
}

QString PlaybackSentence(const QString& line) {
    QString text = line;
    while (text.endsWith(u'\r') || text.endsWith(u'\n')) text.chop(1);
    if (text.size() >= 3 && text[text.size() - 3] == u'*') return text.left(text.size() - 3);
    return text.left(std::max<qsizetype>(0, text.size() - 4));
}

bool IsPositionSentence(const QString& line) {
    return isTalker(line) && (sentenceType(line) == u"GGA" || sentenceType(line) == u"RMC");
}

} // namespace live
