// The radio path file and ExportLink (see LinkExport.h).
//
// The path viewer finds its data after the line "Start": six lines (name A,
// height A, name B, height B, frequency in GHz, factor k), then records of
// TAB-separated fields whose first four are the distance (km), the elevation
// (m or "NODATA"), the land-cover class and the clutter height (m). The
// viewer ends a line at CR, so every line ends in CR LF.
#include "core/CodePage.h"
#include "core/Language.h"
#include "link/ExportNumbers.h"
#include "link/LinkExport.h"
#include "link/LinkState.h"
#include "link/PathProfile.h"
#include "network/NetworkModel.h"
#include "platform/SafeFileWrite.h"
#include "terrain/LandCover.h"

#include <QStringList>

#include <algorithm>
#include <cmath>

namespace radiolink {

namespace en = exportnumbers;

namespace {

const QString kCrLf = QStringLiteral("\r\n");
const QChar kTab = QLatin1Char('\t');

bool hasNet(const LinkExportInput& in) {
    return in.net >= 1 && network::state().nets.contains(in.net);
}

// "Version " with the major and minor version as plain integers.
QString versionLine() {
    const QStringList parts = ProgramVersion().split(QLatin1Char('.'));
    return QStringLiteral("Version %1.%2").arg(parts.value(0, QStringLiteral("0")), parts.value(1, QStringLiteral("0")));
}

// One long record of the resampled path.
QString longRecord(const ProfileRecordPoint& r) {
    QStringList fields{en::Pattern(r.distance_km, QStringLiteral("0000.0000")),
                       r.found ? en::Signed(r.ground_m, QStringLiteral("0000.0")) : QStringLiteral("NODATA"),
                       en::Pattern(r.landCoverClass, QStringLiteral("0")),
                       en::Signed(r.clutterHeight_m, QStringLiteral("0")),
                       QStringLiteral("000.0"),
                       en::Signed(r.lat_deg, QStringLiteral("00.000000")),
                       en::Signed(r.lon_deg, QStringLiteral("000.000000"))};
    QString line = fields.join(kTab) + kTab;
    if (!r.found) return line;
    line += QStringList{en::Pattern(r.gridColumn, QStringLiteral("0000.0")),
                        en::Pattern(r.gridRow, QStringLiteral("0000.0")),
                        en::Signed(r.beam_m, QStringLiteral("0000.0")),
                        en::Signed(r.clearance_m, QStringLiteral("0000.0"))}
                .join(kTab);
    if (r.fresnelRadius_m > 0)
        line += kTab + en::Signed(r.fresnelRadius_m, QStringLiteral("0000.0")) + kTab +
                en::Signed(r.clearance_m / r.fresnelRadius_m, QStringLiteral("0000.00"));
    return line;
}

} // namespace

double EarthCurvatureFactor(double refractivity_N) {
    return 1.0 / (1.0 - 0.04665 * std::exp(refractivity_N / 179.3));
}

bool IsKmlFileName(const QString& fileName) {
    return fileName.right(3).toLower() == QLatin1String("kml");
}

QByteArray RadioPathFile(const LinkExportInput& in) {
    LinkState& link = state();
    PathProfile& profile = link.pathProfile;
    const int n = profile.intervals();
    const network::NetworkState& net = network::state();
    if (n < 3 || !net.units.contains(in.unitA) || !net.units.contains(in.unitB)) return {};
    if (!ProfileIsOfLink(in.unitA, in.unitB)) return {};   // another link's ground under these names
    const network::UnitRecord& a = net.units[in.unitA];
    const network::UnitRecord& b = net.units[in.unitB];
    const auto& record = link.propagationRecord;
    const double heightA_m = vltdlx32::getField(record, vltdlx32::field::txHeight_m);
    const double heightB_m = vltdlx32::getField(record, vltdlx32::field::rxHeight_m);

    QStringList lines{ProductLongTitle(),
                      versionLine(),
                      QStringLiteral("** Left site data **"),
                      QStringLiteral(" Name"),
                      QStringLiteral(" Antenna height (m)"),
                      QStringLiteral("** Right site data **"),
                      QStringLiteral(" Name"),
                      QStringLiteral(" Antenna height (m)"),
                      QStringLiteral("** Link data **"),
                      QStringLiteral(" Frequency (GHz)"),
                      QStringLiteral(" Earth curvature factor"),
                      QStringLiteral("** Path Profile **"),
                      QStringLiteral(" Records: Distance(km) Elevation(m) Color(0-15) Height(m) PathLoss(dB) [ "
                                     "Latitude(deg) Longitude(deg) Xmap Ymap RadioBeamElevation(m) Clearance(m) "
                                     "FirstFresnel(m) Ratio ]"),
                      QStringLiteral("Start"),
                      a.name.trimmed(),
                      en::Signed(heightA_m, QStringLiteral("0.000")),
                      b.name.trimmed(),
                      en::Signed(heightB_m, QStringLiteral("0.000"))};
    if (hasNet(in)) {
        const double frequency_MHz = vltdlx32::getField(record, vltdlx32::field::frequency_MHz);
        const double refractivity_N = vltdlx32::getField(record, vltdlx32::field::refractivity_N);
        lines << en::Signed(frequency_MHz / 1000, QStringLiteral("0.000000"))
              << en::Signed(EarthCurvatureFactor(refractivity_N), QStringLiteral("0.000000000"));
    } else {
        lines << en::Plain(0) << QStringLiteral("1.333");
    }

    profile.elevation_m(0) = a.elevation_m;
    profile.elevation_m(n) = b.elevation_m;
    if (in.recordCount <= 0) {
        const double spacing_m = profile.spacing_m();
        for (int i = 0; i <= n; ++i) {
            const std::uint8_t cls = profile.landCover(i);
            // Bridged ground is no height that was measured: written as the
            // data left it. The ends carry the units' own ground.
            const bool noData = i > 0 && i < n && link.profileVoids.bridged(i);
            lines << QStringList{en::Pattern(i * spacing_m / 1000, QStringLiteral("0000.000")),
                                 noData ? QStringLiteral("NODATA")
                                        : en::Signed(profile.elevation_m(i), QStringLiteral("0000.0")),
                                 en::Plain(cls),
                                 en::Plain(terrain::GetLandHeight(cls)),
                                 en::Pattern(std::max(0.0, profile.pathLoss_dB(i)), QStringLiteral("000.0"))}
                         .join(kTab);
        }
    } else {
        const ProfileEnd endA{a.latitude_deg, a.longitude_deg, a.elevation_m + heightA_m};
        const ProfileEnd endB{b.latitude_deg, b.longitude_deg, b.elevation_m + heightB_m};
        ExtractProfile(endA, endB, std::min(in.recordCount, 2000), ProfileMode::Records,
                       [&lines](const ProfileRecordPoint& r) { lines << longRecord(r); });
    }
    return WideToCodePage(lines.join(kCrLf) + kCrLf);
}

LinkExportResult ExportLink(const QString& fileName, const LinkExportInput& in) {
    LinkExportResult result;
    if (state().pathProfile.intervals() < 3) {
        result.error =
            QStringLiteral("%1: the profile has fewer than 3 intervals; nothing was written").arg(fileName);
        return result;
    }
    // The profile in memory is the last link computed anywhere; written under
    // this link's names it would be another link's ground and losses.
    if (!ProfileIsOfLink(in.unitA, in.unitB)) {
        result.error = QStringLiteral("%1: the profile in memory is not that of this link; nothing was written")
                           .arg(fileName);
        return result;
    }
    const QByteArray bytes = IsKmlFileName(fileName) ? LinkKml(in) : RadioPathFile(in);
    if (bytes.isEmpty()) {
        result.error = QStringLiteral("%1: nothing was written: a unit of the link is missing or the path "
                                      "between the units cannot be resampled")
                           .arg(fileName);
        return result;
    }
    result.written = platform::WriteFileSafely(fileName, bytes, &result.error);
    return result;
}

} // namespace radiolink
