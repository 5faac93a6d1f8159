#pragma once
// Writing the current link to a file for the outside world: the radio path
// file that the path viewer (vlpatheng) reads, or a KML document for globe
// viewers. Both work on what the last computation of the link left in
// radiolink::state(): the profile with its classes and per-point losses, the
// propagation record, the summary and the four detail lines.
//
// Every number of both files is written with "." whatever the user's
// locale: the path viewer reads "." only, and KML requires it.
#include <QByteArray>
#include <QString>

#include <cstdint>

namespace radiolink {

// What to export: units A (transmitter, left site) and B, the net (below 1
// for none) and the record count: 0 for the profile's own points, else the
// number of intervals (3..2000) of the resampled great circle.
struct LinkExportInput {
    std::int16_t unitA = 0;
    std::int16_t unitB = 0;
    std::int16_t net = 0;
    std::int32_t recordCount = 0;
    QString linkCaption = QStringLiteral("Radio Link");   // the KML folder of the beam
};

// The radio path file, in the program's code page with CR LF line ends: 20
// header lines ("Start" at line 14, then name A, height A, name B, height B,
// frequency in GHz and the earth curvature factor), then one record per
// point. "" when the profile has fewer than 3 intervals.
QByteArray RadioPathFile(const LinkExportInput& in);

// The KML document of the link: byte-order mark and declaration, the two
// units with their masts, the beam, the Fresnel zones (with a net) and the
// land cover of the path (when land cover is on). Every text is escaped.
// "" when the profile has fewer than 3 intervals.
QByteArray LinkKml(const LinkExportInput& in);

// True when the file name asks for KML: it ends in "kml" in any letter case.
bool IsKmlFileName(const QString& fileName);

struct LinkExportResult {
    bool written = false;
    QString error;   // why nothing was written: "<file>: <reason>"
};

// Writes the link to `fileName` (KML or radio path file by its name) through
// a temporary file renamed over the target, so that a failed export leaves
// an existing file untouched. The profile's end points take the units'
// ground elevations first. Nothing is written for a profile under 3
// intervals.
LinkExportResult ExportLink(const QString& fileName, const LinkExportInput& in);

// Earth curvature factor of a surface refractivity (N-units).
double EarthCurvatureFactor(double refractivity_N);

} // namespace radiolink
