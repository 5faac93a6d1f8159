#include "pictures/ExportSideFiles.h"

#include "core/Language.h"

#include "core/PathText.h"
#include "core/ValueHelpers.h"
#include "core/XmlText.h"
#include "pictures/SideFileText.h"
#include "platform/SafeFileWrite.h"

#include <cmath>

namespace pictures {

namespace {

constexpr float kNorthUpTolerance_deg = 0.0001f;
constexpr int kTenthsPerDegree = 36000;   // tenths of a second
constexpr int kTenthsPerMinute = 600;
constexpr int kInfTitleMaxChars = 30;

// Degrees, minutes and hundredths of a minute of |value|, rounded to tenths
// of a second first. The hundredths are Int(seconds / 0.6): 36.0 s gives 60,
// 59.9 s gives 99; in tenths that is tenths / 6, exact in integers.
QString infDms(float value, int degreeDigits, QChar positive, QChar negative) {
    const long long tenths = std::llround(std::fabs(double(value)) * kTenthsPerDegree);
    const long long degrees = tenths / kTenthsPerDegree;
    const long long minutes = (tenths % kTenthsPerDegree) / kTenthsPerMinute;
    const long long hundredths = (tenths % kTenthsPerMinute) / 6;
    return QStringLiteral("%1.%2.%3%4")
        .arg(degrees, degreeDigits, 10, QLatin1Char('0'))
        .arg(minutes, 2, 10, QLatin1Char('0'))
        .arg(hundredths, 2, 10, QLatin1Char('0'))
        .arg(value < 0 ? negative : positive);
}

} // namespace

QString InfLatitudeText(float latitude) {
    return infDms(latitude, 2, QLatin1Char('N'), QLatin1Char('S'));
}

QString InfLongitudeText(float longitude) {
    return infDms(longitude, 3, QLatin1Char('E'), QLatin1Char('W'));
}

QStringList CornerInfoFileLines(const PictureVariables& v) {
    const QString title = ProductTitle() + QStringLiteral(" - ") + FileNameOf(v.filename);
    // Four characters fewer than the text drops a three-letter extension and its dot.
    const qsizetype keep = MinVar(qsizetype(kInfTitleMaxChars), title.size() - 4);
    return {InfLatitudeText(v.lat1) + QStringLiteral(", ") + InfLongitudeText(v.lon1),
            InfLatitudeText(v.lat3) + QStringLiteral(", ") + InfLongitudeText(v.lon3),
            title.left(MaxVar(qsizetype(0), keep))};
}

bool WriteCornerInfoFile(const QString& path, const PictureVariables& vars, QString* error) {
    return platform::WriteFileSafely(path, EncodeSideFileLines(CornerInfoFileLines(vars)), error);
}

QStringList TiePointFileLines(const PictureVariables& v, int width_px, int height_px) {
    const QString name = FileNameOf(v.filename);
    const QChar tab = QLatin1Char('\t');
    return {QStringLiteral("#FILENAME") + tab + name, QStringLiteral("URL") + tab + name,
            QStringLiteral("TIEPOINT\t0\t0\t") + PrintFormNumber(v.lon1) + tab + PrintFormNumber(v.lat1),
            QStringLiteral("TIEPOINT\t%1\t%2\t").arg(width_px - 1).arg(height_px - 1) +
                PrintFormNumber(v.lon3) + tab + PrintFormNumber(v.lat3)};
}

bool WriteTiePointFile(const QString& path, const PictureVariables& vars, int width_px,
                       int height_px, QString* error) {
    return platform::WriteFileSafely(
        path, EncodeSideFileLines(TiePointFileLines(vars, width_px, height_px)), error);
}

bool CornersAreNorthUp(const PictureVariables& v) {
    return std::fabs(v.lat2 - v.lat1) < kNorthUpTolerance_deg &&
           std::fabs(v.lat4 - v.lat3) < kNorthUpTolerance_deg &&
           std::fabs(v.lon4 - v.lon1) < kNorthUpTolerance_deg &&
           std::fabs(v.lon3 - v.lon2) < kNorthUpTolerance_deg;
}

bool WantsGroundOverlay(const PictureVariables& v) {
    if (v.Pictype == PicType::Uncalibrated || !CornersAreNorthUp(v)) return false;
    return std::fabs(v.lat1 - v.lat3) >= kNorthUpTolerance_deg &&
           std::fabs(v.lon3 - v.lon1) >= kNorthUpTolerance_deg;
}

QByteArray GroundOverlayBytes(const PictureVariables& v) {
    const QByteArray name = XmlEscape(FileNameOf(v.filename)).toUtf8();
    auto coordinate = [](float value) { return PrintFormNumber(value).toUtf8(); };
    const QByteArray crlf("\r\n");
    QByteArray kml = KmlHeader() + crlf;
    kml += "<kml><GroundOverlay><name>" + name + "</name><color>88ffffff</color><Icon>" + crlf;
    kml += "<href>" + name + "</href>" + crlf;
    kml += "<viewBoundScale>0.75</viewBoundScale></Icon><LatLonBox>" + crlf;
    kml += "<north>" + coordinate(v.lat1) + "</north>" + crlf;
    kml += "<south>" + coordinate(v.lat3) + "</south>" + crlf;
    kml += "<east>" + coordinate(v.lon3) + "</east>" + crlf;
    kml += "<west>" + coordinate(v.lon1) + "</west>" + crlf;
    kml += "</LatLonBox></GroundOverlay></kml>" + crlf;
    return kml;
}

bool WriteGroundOverlay(const QString& path, const PictureVariables& vars, QString* error) {
    return platform::WriteFileSafely(path, GroundOverlayBytes(vars), error);
}

} // namespace pictures
