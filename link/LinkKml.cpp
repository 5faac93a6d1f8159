// The KML document of a link (see LinkExport.h).
//
// Layout: the document with its name, description and view; a placemark per
// unit with its icon point at the antenna top and its mast from the ground
// up; a folder with the beam and, with a net, the Fresnel zones 0.6F1 (one
// line below the beam) and 1.0F1, 1.0F2, 1.0F3 (a closed ring around it);
// with land cover on, a folder with one placemark per class of the path
// whose clutter is above 0, a vertical segment of the clutter height at each
// of its points. Every number uses "."; every name and description is
// escaped.
#include "coordinates/DataFileReaders.h"
#include "core/CodePage.h"
#include "core/XmlText.h"
#include "link/ExportNumbers.h"
#include "link/LinkExport.h"
#include "link/LinkState.h"
#include "link/PathProfile.h"
#include "network/NetworkModel.h"
#include "network/UnitQueries.h"
#include "platform/ProgramFolder.h"
#include "terrain/LandCover.h"
#include "terrain/MapState.h"

#include <QDir>
#include <QStringList>

#include <algorithm>
#include <cmath>

namespace radiolink {

namespace en = exportnumbers;

namespace {

// Builds the KML text of the current link as a list of chunks and converts them to UTF-8 bytes at
// the end. LinkKml first checks the units and the profile, then takes names, texts and lengths
// from the shared LinkState, and only then calls ExtractProfile, which fills the path points and
// classes there. The unit placemarks, the beam, the Fresnel zones and the land cover are all drawn
// from those points, so they share one geometry. The call also changes the stored profile,
// starting with its two end elevations.
const QString kCrLf = QStringLiteral("\r\n");
const QString kLineStart = QStringLiteral("<LineString><altitudeMode>absolute</altitudeMode><coordinates>");
// This closes the placemark as well as the line, so it suits the beam and the zones. Lines inside
// a MultiGeometry start with kLineStart too but need their own shorter ending.
const QString kLineEnd = QStringLiteral("</coordinates></LineString></Placemark>");

// KML wants longitude before latitude, and a blank separates one point from the next, so the three
// numbers are joined by commas alone.
QString pointText(const KmlPathPoint& p, double altitude_m) {
    return en::Kml(p.lon_deg) + QLatin1Char(',') + en::Kml(p.lat_deg) + QLatin1Char(',') + en::Kml(altitude_m);
}

// The camera aims at the beam's height over the point, not at the ground. beforeRange is only
// layout: a line break or nothing.
QString lookAt(const KmlPathPoint& p, double range_m, const QString& tilt, double heading_deg,
               const QString& beforeRange) {
    return QStringLiteral("<LookAt><altitudeMode>absolute</altitudeMode><longitude>") + en::Kml(p.lon_deg) +
           QStringLiteral("</longitude><latitude>") + en::Kml(p.lat_deg) + QStringLiteral("</latitude><altitude>") +
           en::Kml(p.beam_m) + QStringLiteral("</altitude>") + beforeRange + QStringLiteral("<range>") +
           en::Kml(range_m) + QStringLiteral("</range><tilt>") + tilt + QStringLiteral("</tilt><heading>") +
           en::Kml(heading_deg) + QStringLiteral("</heading></LookAt>");
}

// The unit number must be in the table, which LinkKml checks before calling, and p must be the
// path point at that unit. The icon point and the top of the mast share p's beam height. KML
// colours run alpha, blue, green, red, so ffff0000 is solid blue.
QString unitPlacemark(std::int16_t unit, const KmlPathPoint& p, const QString& view) {
    const network::UnitRecord& u = network::state().units[unit];
    const QString icon = QDir::toNativeSeparators(platform::ProgramFolder() + QStringLiteral("/antenna.png"));
    return QStringLiteral("<Placemark><name>") + XmlEscape(u.name.trimmed()) + QStringLiteral("</name>") + kCrLf +
           view + QStringLiteral("<description>") +
           XmlEscape(network::UnitDescriptionText(unit, network::DescriptionMode::Kml)) +
           QStringLiteral("</description>") + kCrLf +
           QStringLiteral("<Style><LineStyle><color>ffff0000</color><width>5</width></LineStyle>") + kCrLf +
           QStringLiteral("<IconStyle><Icon><href>") + XmlEscape(icon) +
           QStringLiteral("</href></Icon></IconStyle></Style>") + kCrLf +
           QStringLiteral("<MultiGeometry><Point><altitudeMode>absolute</altitudeMode>") + kCrLf +
           QStringLiteral("<coordinates>") + pointText(p, p.beam_m) + QStringLiteral("</coordinates></Point>") +
           kCrLf + kLineStart + kCrLf + pointText(p, p.ground_m) + QLatin1Char(' ') + kCrLf +
           pointText(p, p.beam_m) + QStringLiteral("</coordinates></LineString></MultiGeometry></Placemark>");
}

} // namespace

QByteArray LinkKml(const LinkExportInput& in) {
    LinkState& link = state();
    PathProfile& profile = link.pathProfile;
    const int n = profile.intervals();
    const network::NetworkState& net = network::state();
    // These tests come before the units are indexed below. Every early return gives an empty
    // array, which tells the caller there is no document.
    if (n < 3 || !net.units.contains(in.unitA) || !net.units.contains(in.unitB)) return {};
    if (!ProfileIsOfLink(in.unitA, in.unitB)) return {};   // another link's ground under these names
    const network::UnitRecord& a = net.units[in.unitA];
    const network::UnitRecord& b = net.units[in.unitB];
    // Without a valid net the document still has the units and the beam, but no Fresnel zones and
    // only the distance as its description.
    const bool withNet = in.net >= 1 && net.nets.contains(in.net);
    const auto& record = link.propagationRecord;
    const double heightA_m = vltdlx32::getField(record, vltdlx32::field::txHeight_m);
    const double heightB_m = vltdlx32::getField(record, vltdlx32::field::rxHeight_m);
    // A copy, so the distance and azimuths used after the resampling stay those of the computed
    // link. The length below is taken before it for the same reason.
    const LinkSummary summary = link.linkSummary;
    const double length_m = n * profile.spacing_m();

    // The detail lines and the summary belong to the computed link; the
    // resampling below rewrites the profile's classes.
    QString name = a.name.trimmed() + QStringLiteral(" - ") + b.name.trimmed();
    QString description;
    if (withNet) {
        const QString netName = net.nets[in.net].name.trimmed();
        name += QStringLiteral(" [") + netName + QLatin1Char(']');
        description = QStringList{link.linkDetailLines[0], netName, link.linkDetailLines[1], link.linkDetailLines[2],
                                  link.linkDetailLines[3]}
                          .join(kCrLf);
    } else {
        description = en::Pattern(summary.Distance, QStringLiteral("0")) + QStringLiteral(" km");
    }

    // The two beam ends below stand on these same elevations, each with its antenna height added.
    profile.elevation_m(0) = a.elevation_m;
    profile.elevation_m(n) = b.elevation_m;
    // A count of 0 keeps the profile's own n intervals, 500 gives 500, and 5000 is cut to 2000.
    const int c = in.recordCount > 0 ? std::min(in.recordCount, 2000) : n;
    const ProfileEnd endA{a.latitude_deg, a.longitude_deg, a.elevation_m + heightA_m};
    const ProfileEnd endB{b.latitude_deg, b.longitude_deg, b.elevation_m + heightB_m};
    if (!ExtractProfile(endA, endB, c, ProfileMode::Kml)) return {};
    const std::vector<KmlPathPoint>& points = link.kmlPathPoints;
    const std::vector<std::uint8_t>& classes = link.kmlPathClasses;
    // Intervals c need c + 1 points. Past this test there are at least two, so the first, last and
    // middle point can be taken without further checks.
    if (points.size() != std::size_t(c) + 1) return {};

    // Halves round to even: 101 intervals give point 50, 103 give point 52.
    const KmlPathPoint& middle = points[std::size_t(std::nearbyint(c / 2.0))];
    // Looking square across the path from a range of its whole length puts A on the left: for a
    // link due east, azimuth 90, the heading is 0, north.
    const QString documentView =
        lookAt(middle, length_m, QStringLiteral("80.0"), summary.ForwardAzimuth - 90, QString());
    // The range is a fiftieth of the path but at least the antenna height: 40 km gives 800 m,
    // while 1 km gives 20 m and a 30 m antenna raises it to 30 m. Turning 20 degrees left at A and
    // right at B keeps both cameras on the same side of the path as the document's view.
    const QString viewA = lookAt(points.front(), std::max(length_m / 50, heightA_m), QStringLiteral("70.0"),
                                 summary.ForwardAzimuth - 20, kCrLf);
    const QString viewB = lookAt(points.back(), std::max(length_m / 50, heightB_m), QStringLiteral("70.0"),
                                 summary.ReverseAzimuth + 20, kCrLf);

    QStringList chunks;
    // The folder and the beam's line stay open at the end of this chunk. The beam chunk closes the
    // line; the folder closes after the zones, with or without a net.
    chunks << QStringLiteral("<kml><Document><name>") + XmlEscape(name) + QStringLiteral("</name>") + kCrLf +
                  QStringLiteral("<description>") + XmlEscape(description) + QStringLiteral("</description>") +
                  kCrLf + documentView + kCrLf + unitPlacemark(in.unitA, points.front(), viewA) + kCrLf +
                  unitPlacemark(in.unitB, points.back(), viewB) + kCrLf + QStringLiteral("<Folder><name>") +
                  XmlEscape(in.linkCaption) + QStringLiteral("</name><Placemark><name>Beam</name>") + kCrLf +
                  documentView + kCrLf +
                  QStringLiteral("<Style><LineStyle><color>c0ff0000</color><width>3</width></LineStyle></Style>") +
                  kCrLf + kLineStart;
    QString beam;
    for (const KmlPathPoint& p : points) beam += kCrLf + pointText(p, p.beam_m);
    chunks << beam + kCrLf + kLineEnd;

    if (withNet) {
        // The factor multiplies the point's Fresnel radius. The radius of zone n grows with the
        // square root of n, hence 1.414 for F2 and 1.732 for F3. These two start hidden through
        // their visibility of 0.
        struct Zone {
            double factor;
            const char* name;
            bool ring;
            const char* style;
        };
        static const Zone zones[] = {
            {0.6, "0.6F1", false, "<Style><LineStyle><color>b000ff00</color><width>2</width></LineStyle></Style>"},
            {1.0, "1.0F1", true, "<Style><LineStyle><color>b000ffff</color><width>2</width></LineStyle></Style>"},
            {1.4142135623731, "1.0F2", true,
             "<visibility>0</visibility><Style><LineStyle><color>b00000ff</color><width>2</width></LineStyle>"
             "</Style>"},
            {1.73205080756888, "1.0F3", true,
             "<visibility>0</visibility><Style><LineStyle><color>b00000ff</color><width>2</width></LineStyle>"
             "</Style>"},
        };
        bool first = true;
        for (const Zone& z : zones) {
            // Each pass closes the placemark of the zone before it, except the first, since the
            // beam has closed its own. The last zone is closed after the loop.
            chunks << (first ? QString() : kCrLf + kLineEnd) + kCrLf + QStringLiteral("<Placemark><name>") +
                          QLatin1String(z.name) + QStringLiteral("</name>") + kCrLf + documentView + kCrLf +
                          QLatin1String(z.style) + kCrLf + kLineStart;
            first = false;
            QString run;
            if (!z.ring) {
                // With the beam at 300 m and a radius of 20 m this line runs at 288 m; ground
                // above it takes more than 0.4 of the radius.
                for (const KmlPathPoint& p : points) run += kCrLf + pointText(p, p.beam_m - z.factor * p.fresnelRadius_m);
            } else {
                // The line goes from A to B above the beam and returns from B to A below it.
                // Walking the second half backwards keeps it one outline; in the same order it
                // would cut across the whole path.
                for (const KmlPathPoint& p : points) run += kCrLf + pointText(p, p.beam_m + z.factor * p.fresnelRadius_m);
                for (auto p = points.rbegin(); p != points.rend(); ++p)
                    run += kCrLf + pointText(*p, p->beam_m - z.factor * p->fresnelRadius_m);
            }
            chunks << run;
        }
        chunks << kCrLf + kLineEnd;
    }
    chunks << kCrLf + QStringLiteral("</Folder>");

    if (terrain::state().UseLandCover) {
        chunks << QStringLiteral("<Folder><name>Land cover</name>");
        for (int j = 0; j < terrain::kLandCoverClassCount; ++j) {
            const double h_m = terrain::GetLandHeight(std::int16_t(j));
            // A class without height would give segments of no length, and one absent from the
            // path an empty placemark.
            if (!(h_m > 0) || std::find(classes.begin(), classes.end(), std::uint8_t(j)) == classes.end()) continue;
            const auto& className = dataFileReaders().LandCoverClassName;
            // The name reader may not be set, so it is tested before the call; a missing or empty
            // name falls back to the class number.
            QString label = className ? className(std::int16_t(j)) : QString();
            if (label.isEmpty()) label = QStringLiteral("Class %1").arg(j);
            // The mask drops anything above 24 bits and the padding keeps six digits, so 0x00FF80
            // becomes b000FF80. Fewer digits would shift the alpha and colour places.
            const QString colour =
                QStringLiteral("b0") +
                QStringLiteral("%1").arg(terrain::GetLandCoverColor(std::uint8_t(j)) & 0xFFFFFF, 6, 16, QLatin1Char('0')).toUpper();
            chunks << kCrLf + QStringLiteral("<Placemark><name>") + XmlEscape(label) + QStringLiteral("</name>") +
                          kCrLf + documentView + kCrLf + QStringLiteral("<visibility>1</visibility><Style><LineStyle><color>") +
                          colour + QStringLiteral("</color><width>10</width></LineStyle></Style><MultiGeometry>");
            QString segments;
            for (std::size_t i = 0; i < points.size(); ++i) {
                if (classes[i] != j) continue;
                // Each point gets its own upright line, from 210 to 225 m for 15 m of clutter on
                // ground at 210 m. Separate segments keep distant stretches of one class from
                // being joined.
                segments += kLineStart + pointText(points[i], points[i].ground_m) + QLatin1Char(' ') +
                            pointText(points[i], points[i].ground_m + h_m) +
                            QStringLiteral("</coordinates></LineString>") + kCrLf;
            }
            chunks << segments + QStringLiteral("</MultiGeometry></Placemark>");
        }
        chunks << kCrLf + QStringLiteral("</Folder>");
    }
    chunks << kCrLf + QStringLiteral("</Document></kml>");

    QByteArray bytes = KmlHeader();
    // Each chunk gets a line break behind it, so a chunk may end between tags or between points,
    // but not inside a name or a number.
    for (const QString& chunk : chunks) bytes += AnsiToUtf8(chunk) + "\r\n";
    return bytes;
}

} // namespace radiolink
