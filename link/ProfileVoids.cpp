#include "link/ProfileVoids.h"

#include "core/GroundBridge.h"
#include "core/NumberText.h"
#include "network/NetworkModel.h"
#include "terrain/MapGridLookup.h"

#include <QStringList>

#include <algorithm>
#include <utility>

namespace radiolink {

bool IsVoidElevation(double elevation_m) { return !(elevation_m >= kLowestGroundCell_m); }

ProfileVoids BridgeProfileVoids(PathProfile& profile, int n, const VoidMarks& marks) {
    ProfileVoids voids;
    if (n < 1 || n > kMaxProfileIntervals) return voids;
    int first = -1, last = -1;
    for (int i = 0; i <= n; ++i) {
        if (!marks[std::size_t(i)]) continue;
        ++voids.points;
        if (first < 0) first = i;
        last = i;
    }
    if (voids.points == 0) return voids;
    if (voids.points == n + 1) {
        voids.noGroundAtAll = true;
        return voids;
    }
    const double spacing_km = profile.spacing_m() / 1000.0;
    voids.fromKm = first * spacing_km;
    voids.toKm = last * spacing_km;
    voids.marks = marks;
    for (const auto& [from, to] : MarkedRuns(0, n, [&marks](int i) { return marks[std::size_t(i)]; }))
        voids.runs.push_back({from * spacing_km, to * spacing_km});
    BridgeGroundRuns(
        0, n, [&marks](int i) { return marks[std::size_t(i)]; },
        [&profile](int i) -> double& { return profile.elevation_m(i); }, [](int i) { return double(i); });
    return voids;
}

void BridgeKmlVoids(std::vector<KmlPathPoint>& points, const std::vector<bool>& marks) {
    const int last = int(std::min(points.size(), marks.size())) - 1;
    BridgeGroundRuns(
        0, last, [&marks](int i) { return bool(marks[std::size_t(i)]); },
        [&points](int i) -> double& { return points[std::size_t(i)].ground_m; }, [](int i) { return double(i); });
}

QString ProfileVoidsText(const ProfileVoids& voids, const QString& nameA) {
    if (voids.points == 0 || voids.noGroundAtAll) return {};
    const QString count = voids.points == 1 ? QStringLiteral("1 point") : QString::number(voids.points) + QStringLiteral(" points");
    return QStringLiteral(" The path crosses %1 without ground data (%2 from %3); the ground there is taken "
                          "as a straight line between the ground on either side.")
        .arg(count, GroundRunsSpan(voids.runs), nameA);
}

QString BridgedGroundNote(const ProfileVoids& voids) {
    if (voids.points == 0 || voids.noGroundAtAll) return {};
    return BridgedRunsNote(voids.runs);
}

QString LinkEndsWithoutGround(std::int16_t unitA, std::int16_t unitB) {
    return LinkEndsWithoutGround(unitA, unitB,
                                 QStringLiteral("No profile of this link, for want of ground at an end:"));
}

QString LinkEndsWithoutGround(std::int16_t unitA, std::int16_t unitB, const QString& heading) {
    const network::NetworkState& network = network::state();
    QStringList lines;
    const std::pair<const char*, std::int16_t> ends[] = {{"Tx", unitA}, {"Rx", unitB}};
    for (const auto& [label, unit] : ends) {
        if (!network.units.contains(unit)) continue;
        const network::UnitRecord& u = network.units[unit];
        const GroundAnswer answer = GroundElevationWithReason(u.longitude_deg, u.latitude_deg);
        if (!answer.elevation_m)
            lines << QStringLiteral("%1 \"%2\": %3").arg(QLatin1String(label), u.name.trimmed(), answer.noGroundReason);
    }
    if (lines.isEmpty()) return QString();
    lines.prepend(heading);
    return lines.join(QLatin1Char('\n'));
}

} // namespace radiolink
