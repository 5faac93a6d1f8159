#include "pictures/ExportSideFiles.h"

#include "core/ArgText.h"
#include "core/Language.h"

#include "core/PathText.h"
#include "core/ValueHelpers.h"
#include "core/XmlText.h"
#include "pictures/SideFileText.h"
#include "platform/SafeFileWrite.h"

#include <QXmlStreamWriter>

#include <cmath>
#include <utility>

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
        .arg(ArgText(degrees, degreeDigits, 10, QLatin1Char('0')), ArgText(minutes, 2, 10, QLatin1Char('0')),
             ArgText(hundredths, 2, 10, QLatin1Char('0')), ArgText(value < 0 ? negative : positive));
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
            QStringLiteral("TIEPOINT\t%1\t%2\t").arg(ArgText(width_px - 1), ArgText(height_px - 1)) +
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
    const QString name = FileNameOf(v.filename);
    const QString crlf = QStringLiteral("\r\n");
    // The writer escapes the name and keeps the document well-formed; the
    // line ends are written where the overlay always had them, so that the
    // file reads line by line as before.
    QByteArray body;
    {
        QXmlStreamWriter xml(&body);
        xml.writeStartElement(QStringLiteral("kml"));
        xml.writeStartElement(QStringLiteral("GroundOverlay"));
        xml.writeTextElement(QStringLiteral("name"), name);
        xml.writeTextElement(QStringLiteral("color"), QStringLiteral("88ffffff"));
        xml.writeStartElement(QStringLiteral("Icon"));
        xml.writeCharacters(crlf);
        xml.writeTextElement(QStringLiteral("href"), name);
        xml.writeCharacters(crlf);
        xml.writeTextElement(QStringLiteral("viewBoundScale"), QStringLiteral("0.75"));
        xml.writeEndElement();   // Icon
        xml.writeStartElement(QStringLiteral("LatLonBox"));
        const std::pair<const char*, float> box[] = {
            {"north", v.lat1}, {"south", v.lat3}, {"east", v.lon3}, {"west", v.lon1}};
        for (const auto& [side, value_deg] : box) {
            xml.writeCharacters(crlf);
            xml.writeTextElement(QLatin1String(side), PrintFormNumber(value_deg));
        }
        xml.writeCharacters(crlf);
        xml.writeEndElement();   // LatLonBox
        xml.writeEndElement();   // GroundOverlay
        xml.writeEndElement();   // kml
        xml.writeCharacters(crlf);
    }
    return KmlHeader() + "\r\n" + body;
}

bool WriteGroundOverlay(const QString& path, const PictureVariables& vars, QString* error) {
    return platform::WriteFileSafely(path, GroundOverlayBytes(vars), error);
}

} // namespace pictures
