#include "link/ProfileVoids.h"

#include "core/NumberText.h"
#include "terrain/MapGridLookup.h"

#include <algorithm>

namespace radiolink {

bool IsVoidElevation(double elevation_m) { return !(elevation_m >= kLowestGroundCell_m); }

namespace {

// Gives every marked entry 0..last of `at` the straight line between the
// unmarked entries either side of its run, or the value of its one
// unmarked neighbour when the run reaches an end. `at(i)` is a reference to
// entry i. Some entry must be unmarked.
template <class Marks, class At>
void bridgeRuns(int last, const Marks& marked, const At& at) {
    int i = 0;
    while (i <= last) {
        if (!marked(i)) {
            ++i;
            continue;
        }
        int end = i;   // the run i..end
        while (end + 1 <= last && marked(end + 1)) ++end;
        const int before = i - 1;
        const int after = end + 1;
        for (int k = i; k <= end; ++k) {
            if (before < 0) at(k) = at(after);
            else if (after > last) at(k) = at(before);
            else at(k) = at(before) + double(k - before) / double(after - before) * (at(after) - at(before));
        }
        i = end + 1;
    }
}

} // namespace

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
    bridgeRuns(
        n, [&marks](int i) { return marks[std::size_t(i)]; },
        [&profile](int i) -> double& { return profile.elevation_m(i); });
    return voids;
}

void BridgeKmlVoids(std::vector<KmlPathPoint>& points, const std::vector<bool>& marks) {
    const int last = int(std::min(points.size(), marks.size())) - 1;
    bool anyGround = false;
    for (int i = 0; i <= last; ++i) anyGround = anyGround || !marks[std::size_t(i)];
    if (!anyGround) return;
    bridgeRuns(
        last, [&marks](int i) { return bool(marks[std::size_t(i)]); },
        [&points](int i) -> double& { return points[std::size_t(i)].ground_m; });
}

QString ProfileVoidsText(const ProfileVoids& voids, const QString& nameA) {
    if (voids.points == 0 || voids.noGroundAtAll) return {};
    const QString count = voids.points == 1 ? QStringLiteral("1 point") : QString::number(voids.points) + QStringLiteral(" points");
    return QStringLiteral(" The path crosses %1 without ground data (%2 to %3 from %4); the ground there is taken "
                          "as a straight line between the ground on either side.")
        .arg(count, FormatNumber(voids.fromKm, QStringLiteral("0.0")), FormatNumber(voids.toKm, QStringLiteral("0.0 km")),
             nameA);
}

} // namespace radiolink
