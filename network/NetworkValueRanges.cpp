#include "network/NetworkValueRanges.h"

#include "core/ShownNumber.h"
#include "network/NetParameterNames.h"
#include "network/NetWindowValues.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace network {

namespace {

constexpr int kFirstClimate = 1;
constexpr int kRoleCount = 3;   // the roles every topology names
// 359.9 degrees in the tenths the tables hold.
constexpr int kLastAzimuthTenths = int(kAzimuthRange_deg.max * kTenthsPerDegree + 0.5);

// A value of a field of type T with the fewest digits that give that value
// back, so that a value just outside a range never prints as its limit
// (249.99998 as a float, not "250": "250 lies outside 250..400").
template <class T>
QString numberText(T value) {
    const double v = double(value);
    if (!std::isfinite(v)) return ShownNumber(v, 'g', 7);
    // Never fewer digits than the whole part has, or 600 would print as 6e+02.
    const int wholeDigits = std::fabs(v) < 1 ? 1 : int(std::floor(std::log10(std::fabs(v)))) + 1;
    constexpr int kMostDigits = 17;   // enough for any double
    for (int digits = std::max(1, wholeDigits); digits < kMostDigits; ++digits)
        if (T(QString::number(v, 'g', digits).toDouble()) == value) return ShownNumber(v, 'g', digits);
    return ShownNumber(v, 'g', kMostDigits);
}

class RangeNotes {
public:
    explicit RangeNotes(QStringList& notes) : notes_(notes) {}

    // Values of a net without members, a system no member uses or a unit
    // outside a net are left as the file has them, without a note: old
    // files carry whatever their unused records held, and what a member
    // unticked in a net keeps there is kept for when it is ticked again.
    bool quiet = false;

    // A value of a box with range [min, max].
    template <class T, class Owner>
    void box(const QString& place, const Owner& owner, const char* what, T& value, BoxRange range, T fallback) {
        const double v = double(value);
        // The bounds in the field's own precision: 0.0001 held as a float
        // lies just below the double 0.0001 and is inside all the same.
        if (quiet || (v >= double(T(range.min)) && v <= double(T(range.max)))) return;
        note(place, ownerText(owner),
             QStringLiteral("%1 %2 lies outside %3..%4; read as %5")
                 .arg(QLatin1String(what), numberText(value), numberText(T(range.min)), numberText(T(range.max)),
                      numberText(fallback)));
        value = fallback;
    }

    // A choice among whole values first..last (option buttons).
    void choice(const QString& place, const QString& owner, const char* what, std::int16_t& value, int first, int last,
                std::int16_t fallback) {
        if (quiet || (value >= first && value <= last)) return;
        note(place, owner,
             QStringLiteral("%1 %2 is none of %3..%4; read as %5")
                 .arg(QLatin1String(what), QString::number(value), QString::number(first), QString::number(last),
                      QString::number(fallback)));
        value = fallback;
    }

    // A value whose rule is more than a range, with the words of its note.
    template <class T, class Owner>
    void named(const QString& place, const Owner& owner, const QString& what, T& value, T fallback) {
        note(place, ownerText(owner), what);
        value = fallback;
    }

private:
    static QString ownerText(const QString& owner) { return owner; }
    template <class F>
    static QString ownerText(const F& owner) {
        return owner();
    }
    void note(const QString& place, const QString& owner, const QString& what) {
        notes_ << (place.isEmpty() ? QString() : place + QStringLiteral(": ")) + owner + QStringLiteral(": ") + what;
    }
    QStringList& notes_;
};

QString named(const char* kind, int i, const QString& name) {
    return QStringLiteral("%1 %2 \"%3\"").arg(QLatin1String(kind), QString::number(i), name.trimmed());
}

} // namespace

namespace {

// Which records a check looks at: all (net 0), or those one link uses.
struct CheckScope {
    int net = 0;
    int unitA = 0;
    int unitB = 0;
    bool all() const { return net == 0; }
    bool hasUnit(int u) const { return all() || u == unitA || u == unitB; }
};

QStringList keepValuesInRanges(NetworkTables& t, const ValueRangePlaces& places, const CheckScope& scope) {
    QStringList notes;
    RangeNotes check(notes);
    const NetRecord newNet;
    const auto netHasMembers = [&t](int n) {
        for (int u = 1; u <= t.units.count(); ++u)
            if (t.membership(n, u) & kMemberBit) return true;
        return false;
    };
    const auto netInScope = [&scope](int n) { return scope.all() || n == scope.net; };
    std::vector<bool> systemInUse(std::size_t(t.systems.count()) + 1, false);
    for (int n = 1; n <= t.nets.count(); ++n)
        for (int u = 1; u <= t.units.count(); ++u) {
            const int s = t.systemNumber(n, u);
            if (netInScope(n) && scope.hasUnit(u) && (t.membership(n, u) & kMemberBit) && s >= 1 &&
                s <= t.systems.count())
                systemInUse[std::size_t(s)] = true;
        }
    for (int n = 1; n <= t.nets.count(); ++n) {
        if (!netInScope(n)) continue;
        NetRecord& r = t.nets[n];
        // A net a computation uses is in use, members or not.
        check.quiet = scope.all() && !netHasMembers(n);
        const QString owner = named("net", n, r.name.text());
        const QString& at = places.nets;
        check.box(at, owner, "minimum frequency (MHz)", r.minFrequency_MHz, kFrequencyRange_MHz, newNet.minFrequency_MHz);
        check.box(at, owner, "maximum frequency (MHz)", r.maxFrequency_MHz, kFrequencyRange_MHz, newNet.maxFrequency_MHz);
        check.box(at, owner, "refractivity (N)", r.refractivity_N, kRefractivityRange_N, newNet.refractivity_N);
        check.box(at, owner, "conductivity (S/m)", r.conductivity_Spm, kGroundConstantRange, newNet.conductivity_Spm);
        check.box(at, owner, "permittivity", r.permittivity, kGroundConstantRange, newNet.permittivity);
        check.box(at, owner, "time percentage", r.timePercent, kPercentRange, newNet.timePercent);
        check.box(at, owner, "location percentage", r.locationPercent, kPercentRange, newNet.locationPercent);
        check.box(at, owner, "situation percentage", r.situationPercent, kPercentRange, newNet.situationPercent);
        check.box(at, owner, "maximum rebroadcasts", r.maxRebroadcasts, kRebroadcastRange, newNet.maxRebroadcasts);
        check.choice(at, owner, "polarization", r.polarization, 0, int(PolarizationNames().size()) - 1,
                     newNet.polarization);
        check.choice(at, owner, "climate", r.climate, kFirstClimate, kFirstClimate + int(ClimateNames().size()) - 1,
                     newNet.climate);
        // The variability mode (modulo 100) with 100 or 200 for city or
        // forest loss; anything else the model would take as another mode.
        constexpr int kLossStep = 100;
        constexpr int kLastLossKind = 2;
        const std::int16_t mode = r.statisticsMode;
        if (!check.quiet && (mode < 0 || mode % kLossStep >= int(VariabilityNames().size()) ||
                             mode / kLossStep > kLastLossKind))
            check.named(at, owner,
                        QStringLiteral("variability mode %1 is none of %2..%3 (plus %4 or %5 for city or forest loss); "
                                       "read as %6")
                            .arg(QString::number(mode), QString::number(0),
                                 QString::number(VariabilityNames().size() - 1), QString::number(kLossStep),
                                 QString::number(kLastLossKind * kLossStep), QString::number(newNet.statisticsMode)),
                        r.statisticsMode, newNet.statisticsMode);
        // The topology word: its kind in the low byte, the visible bit above.
        constexpr int kKindMask = 0xFF;
        const std::int16_t topology = r.topology;
        if (!check.quiet && ((topology & ~(kKindMask | kTopologyVisible)) != 0 ||
                             (topology & kKindMask) >= int(TopologyNames().size())))
            check.named(at, owner,
                        QStringLiteral("topology %1 is none of %2..%3 (plus %4 when shown on the maps); read as %5")
                            .arg(QString::number(topology), QString::number(0),
                                 QString::number(TopologyNames().size() - 1), QString::number(kTopologyVisible),
                                 QString::number(newNet.topology)),
                        r.topology, newNet.topology);
        if (t.additionalLossPercent.contains(n))
            check.box(at, owner, "urban or forest loss percentage", t.additionalLossPercent[n], kAdditionalLossRange_pct,
                      0.0);
    }

    const SystemRecord newSystem;
    const SystemExtra newExtra;
    const BoxRange threshold_dBm{MicrovoltsToDbm(kThresholdRange_uV.min), MicrovoltsToDbm(kThresholdRange_uV.max)};
    for (int s = 1; s <= t.systems.count(); ++s) {
        SystemRecord& r = t.systems[s];
        check.quiet = !systemInUse[std::size_t(s)];
        const QString owner = named("system", s, r.name.text());
        const QString& at = places.systems;
        check.box(at, owner, "Tx power (W)", r.txPower_W, kTxPowerRange_W, newSystem.txPower_W);
        check.box(at, owner, "Rx threshold (dBm)", r.rxThreshold_dBm, threshold_dBm, newSystem.rxThreshold_dBm);
        check.box(at, owner, "line loss (dB)", r.lineLoss_dB, kLineLossRange_dB, newSystem.lineLoss_dB);
        check.box(at, owner, "antenna gain (dBi)", r.antennaGain_dBi, kAntennaGainRange_dBi, newSystem.antennaGain_dBi);
        check.box(at, owner, "antenna height (m)", r.antennaHeight_m, kHeightRange_m, newSystem.antennaHeight_m);
        if (t.systemExtras.contains(s))
            check.box(at, owner, "supplemental line loss (dB/m)", t.systemExtras[s].supplementalLoss_dBpm,
                      kCableLossRange_dBpm, newExtra.supplementalLoss_dBpm);
    }

    // A member's own antenna height: 0 means the system's height applies.
    const BoxRange elevationTenths{kElevationRange_deg.min * kTenthsPerDegree,
                                   kElevationRange_deg.max * kTenthsPerDegree};
    for (int n = 1; n <= t.nets.count(); ++n)
        for (int u = 1; u <= t.units.count(); ++u) {
            if (!netInScope(n) || !scope.hasUnit(u)) continue;
            // Named only when a value is out of its range.
            const auto owner = [&t, n, u] {
                return QStringLiteral("net %1, %2").arg(QString::number(n), named("unit", u, t.units[u].name.text()));
            };
            check.quiet = !(t.membership(n, u) & kMemberBit);
            float& height_m = t.antennaHeight_m(n, u);
            if (height_m != 0)
                check.box(places.members, owner, "antenna height (m)", height_m, kHeightRange_m, 0.0f);
            check.box(places.members, owner, "antenna elevation (tenths of a degree)", t.antennaElevation(n, u),
                      elevationTenths, std::int16_t(0));
            if (check.quiet) continue;
            // Roles: those of the net's topology (a file holds 0..126).
            const int role = t.membership(n, u) & kRoleMask;
            if (role >= kRoleCount)
                check.named(places.members, owner,
                            QStringLiteral("role %1 is none of 0..%2; read as 0")
                                .arg(QString::number(role), QString::number(kRoleCount - 1)),
                            t.membership(n, u), std::uint8_t(kMemberBit));
            // The system: one of the list, or 0 for none.
            std::int16_t& system = t.systemNumber(n, u);
            if (system < 0 || system > t.systems.count())
                check.named(places.members, owner,
                            QStringLiteral("system %1 is beyond the %2 systems; the unit has no system there")
                                .arg(QString::number(system), QString::number(t.systems.count())),
                            system, std::int16_t(0));
            // The azimuth: a direction in tenths of a degree, or aimed at an
            // existing unit (kAimedAtUnit + its number).
            std::int16_t& azimuth = t.antennaAzimuth(n, u);
            const int aimedAt = azimuth - kAimedAtUnit;
            if (azimuth > kAimedAtUnit - 1 || azimuth < 0) {
                if (aimedAt < 1 || aimedAt > t.units.count())
                    check.named(places.members, owner,
                                azimuth >= kAimedAtUnit
                                    ? QStringLiteral("antenna aimed at unit %1, which is none of the %2 units; read as "
                                                     "azimuth 0")
                                          .arg(QString::number(aimedAt), QString::number(t.units.count()))
                                    : QStringLiteral("antenna azimuth %1 (tenths of a degree) lies outside 0..%2; "
                                                     "read as 0")
                                          .arg(QString::number(azimuth), QString::number(kLastAzimuthTenths)),
                                azimuth, std::int16_t(0));
            } else if (azimuth > kLastAzimuthTenths) {
                check.named(places.members, owner,
                            QStringLiteral("antenna azimuth %1 (tenths of a degree) lies outside 0..%2; read as 0")
                                .arg(QString::number(azimuth), QString::number(kLastAzimuthTenths)),
                            azimuth, std::int16_t(0));
            }
        }
    return notes;
}

} // namespace

QStringList KeepValuesInWindowRanges(NetworkTables& tables, const ValueRangePlaces& places) {
    return keepValuesInRanges(tables, places, {});
}

QStringList KeepLinkValuesInRanges(NetworkTables& tables, int net, int unitA, int unitB) {
    if (!tables.nets.contains(net)) return {};
    return keepValuesInRanges(tables, {}, {net, unitA, unitB});
}

QString ValuesReadAsDefaultsMessage(const QStringList& notes) {
    return QStringLiteral("Values outside their ranges are read as their defaults:\r\n") +
           notes.join(QStringLiteral("\r\n"));
}

} // namespace network
