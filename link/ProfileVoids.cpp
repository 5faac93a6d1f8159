#include "link/ProfileVoids.h"

#include "core/GroundBridge.h"
#include "core/NumberText.h"
#include "terrain/MapGridLookup.h"

#include <algorithm>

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
    return QStringLiteral(" The path crosses %1 without ground data (%2 to %3 from %4); the ground there is taken "
                          "as a straight line between the ground on either side.")
        .arg(count, FormatNumber(voids.fromKm, QStringLiteral("0.0")), FormatNumber(voids.toKm, QStringLiteral("0.0 km")),
             nameA);
}

QString BridgedGroundNote(const ProfileVoids& voids) {
    if (voids.points == 0 || voids.noGroundAtAll) return {};
    return QStringLiteral("The profile crosses ground without data from %1 to %2 (hatched)")
        .arg(FormatNumber(voids.fromKm, QStringLiteral("0.0")), FormatNumber(voids.toKm, QStringLiteral("0.0 km")));
}

} // namespace radiolink
