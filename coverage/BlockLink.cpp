// ComputeBlockLink: one fixed unit's link to one picture block on a worker's
// own records.
//
// Sources:
//  [HAV] R. W. Sinnott, "Virtues of the Haversine", Sky and Telescope 68(2),
//        1984: central angle of two points on a sphere.
//  [AZ]  initial course of a great circle from the spherical law of cosines.
#include "coverage/BlockLink.h"

#include "core/ComputationLibrary.h"
#include "core/FixElevThreshold.h"
#include "core/ValueHelpers.h"
#include "coordinates/GeoPoint.h"
#include "coordinates/LinkGeometry.h"
#include "coordinates/SphereGeometry.h"
#include "link/LinkParameters.h"
#include "link/LinkState.h"
#include "link/ProfileElevationAngle.h"
#include "link/ProfileVoids.h"
#include "network/NetworkModel.h"
#include "terrain/ElevationSampler.h"
#include "terrain/LandCover.h"
#include "terrain/MapGridLookup.h"
#include "terrain/MapState.h"

#include <atomic>
#include <cmath>
#include <numbers>

namespace coverage {

using vltdlx32::getField;
using vltdlx32::setField;
namespace field = vltdlx32::field;

namespace {

constexpr double kRadPerDeg = std::numbers::pi / 180.0;
// Variability mode / 100: which additional loss the net asks for.
constexpr int kCityLoss = 1;
constexpr int kForestLoss = 2;

using LRnewFunction = decltype(::LRnew);
std::atomic<LRnewFunction*> boundLRnew{nullptr};

// [HAV] and [AZ]: the bearing from the unit toward the block, degrees; -1
// when there is none (one place, a pole).
double bearing_deg(float fromLon, float fromLat, float toLon, float toLat) {
    const double la = double(fromLat) * kRadPerDeg, lb = double(toLat) * kRadPerDeg;
    const double oa = double(fromLon) * kRadPerDeg, ob = double(toLon) * kRadPerDeg;
    const double sinHalfLat = std::sin((la - lb) / 2);
    const double sinHalfLon = std::sin((oa - ob) / 2);
    const double d = 2 * ArcSin(std::sqrt(sinHalfLat * sinHalfLat + std::cos(lb) * std::cos(la) * sinHalfLon * sinHalfLon));
    const double north = (std::sin(lb) - std::cos(d) * std::sin(la)) / std::cos(la) / std::sin(d);
    const double east = std::cos(lb) * std::sin(ob - oa) / std::sin(d);
    if (!std::isfinite(north) || !std::isfinite(east)) return -1;
    const double ab = Atan2Deg(north, east);
    // The way back must exist too, as for two units.
    const double northBack = (std::sin(la) - std::cos(d) * std::sin(lb)) / std::cos(lb) / std::sin(d);
    const double eastBack = std::cos(la) * std::sin(oa - ob) / std::sin(d);
    if (!std::isfinite(northBack) || !std::isfinite(eastBack)) return -1;
    return std::isfinite(ab) ? ab : -1;
}

} // namespace

int BuildGridProfileBetween(float fromLongitude_deg, float fromLatitude_deg, float toLongitude_deg,
                            float toLatitude_deg, radiolink::PathProfile& profile, ProfileGround* ground) {
    if (ground) *ground = ProfileGround{};
    profile.landCoverClasses.fill(0);
    profile.elevations.fill(0);
    profile.angleSpacing_m = 0;   // toward a cell, not a unit: its own spacing serves the angles
    const terrain::MapState& map = terrain::state();
    // A grid of zeros (no map loaded, a new network) is no terrain.
    if (!(map.mapHeader.size > 0) || !map.holdsGround) return 0;
    const int lastRow = map.elevationGrid.lastRow();
    // The map's one on-map rule (GeoToGrid's): a unit on the east or north
    // edge is on the map and gets the edge column or row.
    const std::optional<MapGridSpot> pa = MapGridSpotOf(fromLongitude_deg, fromLatitude_deg);
    const std::optional<MapGridSpot> pb = MapGridSpotOf(toLongitude_deg, toLatitude_deg);
    if (!pa || !pb) return 0;

    const double dx = pb->column - pa->column;
    const double dy = pb->row - pa->row;
    const double d = std::sqrt(dx * dx + dy * dy);
    const double distance_km = d / lastRow * map.mapHeader.size;
    const int n = int(std::nearbyint(MinVar(d, double(radiolink::ProfileIntervalLimit()))));
    if (n <= 1) return 0;
    const std::size_t first = radiolink::kFirstPointIndex;
    profile.elevations[2] = distance_km / n * 1000.0;
    const terrain::ElevationSampler sampler(map);
    double* const elevation_m = profile.elevations.data() + first;
    std::uint8_t* const landCover = profile.landCoverClasses.data() + first;
    radiolink::VoidMarks voids{};
    bool anyVoid = false;
    for (int i = 0; i <= n; ++i) {
        float e = 0;
        std::uint8_t landCoverClass = 0;
        bool onGround = false;
        const double t = double(i) / n;
        sampler.sampleGround(float(pa->column + t * dx), float(pa->row + t * dy), e, landCoverClass, onGround);
        elevation_m[i] = e;
        landCover[i] = landCoverClass;
        voids[std::size_t(i)] = !onGround;
        anyVoid = anyVoid || !onGround;
    }
    if (anyVoid) {
        const radiolink::ProfileVoids bridged = radiolink::BridgeProfileVoids(profile, n, voids);
        if (bridged.noGroundAtAll) return 0;
        if (ground) ground->bridgedPoints = bridged.points;
    }
    if (ground) {
        ground->fromOnGround = !voids[0];
        ground->toOnGround = !voids[std::size_t(n)];
        // The ends are no bridge: they stand where the units stand.
        ground->bridgedPoints -= int(voids[0]) + int(voids[std::size_t(n)]);
    }
    profile.elevations[1] = n;
    return n;
}


bool PrepareBlockLinks(QString* reason) {
    terrain::GetLandHeight(0);   // the clutter table is loaded on first use
    QString why;
    auto* lrnew = complib::Function<LRnewFunction>("LRnew", &why);
    boundLRnew.store(lrnew);
    if (!lrnew && reason) *reason = QStringLiteral("%1: %2").arg(complib::LibraryPath(), why);
    return lrnew != nullptr;
}

void MergeBlockLinkFailures(std::vector<BlockWorkspace>& workspaces) {
    radiolink::PropagationFailure& failure = radiolink::state().propagationFailure;
    for (BlockWorkspace& w : workspaces) {
        if (w.failures == 0) continue;
        if (failure.count == 0) failure.reason = w.failureReason;
        failure.count += w.failures;
        w.failures = 0;
        w.failureReason.clear();
    }
}

UnitLinkSetup TakeUnitLinkSetup(std::int16_t unit, std::int16_t net, AntennaSlot slot, float antennaAzimuth_deg,
                                float antennaTilt_deg, double maximumRange_km) {
    UnitLinkSetup s;
    const network::NetworkState& network = network::state();
    if (const network::UnitRecord* u = network.units.at(unit)) {
        s.longitude_deg = u->longitude_deg;
        s.latitude_deg = u->latitude_deg;
        s.ground_m = u->elevation_m;
        s.onGround = MapGroundWithReason(u->longitude_deg, u->latitude_deg).elevation_m.has_value();
    }
    const radiolink::LinkState& link = radiolink::state();
    s.parametersComplete = link.linkParametersComplete;
    PropagationRecord record = link.propagationRecord;
    // What ComputeLinkLoss adds to the record before its call.
    setField(record, field::city, 0.0);
    setField(record, field::forest, 0.0);
    const double additional_pct =
        network.additionalLossPercent.contains(net) ? network.additionalLossPercent[net] : 0.0;
    switch (getField(record, field::variabilityMode) / 100) {
    case kCityLoss: setField(record, field::city, additional_pct); break;
    case kForestLoss: setField(record, field::forest, additional_pct); break;
    default: break;
    }
    setField(record, field::propagationMode, network.style.propagationMode);
    s.txHeight_m = getField(record, field::txHeight_m);
    s.rxHeight_m = getField(record, field::rxHeight_m);
    s.earthRadius_m = radiolink::ProfileEarthRadius_m();
    const float threshold_m = FixElevThreshold();
    if (threshold_m > 0) {
        if (float(s.txHeight_m) >= threshold_m)
            setField(record, field::txHeight_m, s.txHeight_m + radiolink::kAntennaAboveSeaLevelFlag_m);
        if (float(s.rxHeight_m) >= threshold_m)
            setField(record, field::rxHeight_m, s.rxHeight_m + radiolink::kAntennaAboveSeaLevelFlag_m);
    }
    s.record = record;
    s.slot = slot;
    s.antennaAzimuth_deg = antennaAzimuth_deg;
    s.antennaTilt_deg = antennaTilt_deg;
    s.maximumRange_km = maximumRange_km;
    return s;
}

double BlockDistance_km(const UnitLinkSetup& unit, float longitude_deg, float latitude_deg) {
    constexpr double k = std::numbers::pi / 180.0;
    const double dx = (double(longitude_deg) - unit.longitude_deg) * std::cos(double(unit.latitude_deg) * k);
    const double dy = double(latitude_deg) - unit.latitude_deg;
    return std::sqrt(dx * dx + dy * dy) * k * kEarthRadius_km;
}

BlockLinkResult ComputeBlockLink(const UnitLinkSetup& unit, float longitude_deg, float latitude_deg,
                                 BlockWorkspace& workspace) {
    BlockLinkResult result;
    if (unit.maximumRange_km >= 0 && BlockDistance_km(unit, longitude_deg, latitude_deg) > unit.maximumRange_km) {
        result.outcome = BlockLinkOutcome::OutOfRange;
        return result;
    }
    // A unit without ground under it has no link anywhere, as one off the map.
    if (!unit.onGround) {
        result.outcome = BlockLinkOutcome::NoProfile;
        return result;
    }
    radiolink::PathProfile& profile = workspace.profile;
    ProfileGround ground;
    const int n =
        BuildGridProfileBetween(unit.longitude_deg, unit.latitude_deg, longitude_deg, latitude_deg, profile, &ground);
    if (n <= 0) {
        result.outcome = BlockLinkOutcome::NoProfile;
        return result;
    }
    // The radio link window refuses a link with an end where the map holds
    // no ground: the block is left as it refuses it.
    if (!ground.fromOnGround || !ground.toOnGround) {
        result.outcome = BlockLinkOutcome::NoGround;
        return result;
    }
    profile.elevation_m(0) = unit.ground_m;
    const double elevation_deg = radiolink::ProfileElevationAngle(profile, unit.txHeight_m, unit.rxHeight_m,
                                                                  profile.intervals(), false, unit.earthRadius_m);

    PropagationRecord& record = workspace.record;
    record = unit.record;
    setField(record, field::pointCount, profile.intervals());
    bool computed = false;
    if (unit.parametersComplete) {
        if (LRnewFunction* lrnew = boundLRnew.load()) {
            const terrain::ClutterTable& clutter = terrain::clutterTable();
            lrnew(profile.elevations.data(), profile.pathLosses.data(), clutter.height_m.data(),
                  clutter.density.data(), profile.landCoverClasses.data(), &record);
            computed = std::isfinite(getField(record, field::totalLoss_dB));
            if (!computed && workspace.failures == 0)
                workspace.failureReason = QStringLiteral("%1: LRnew gave no total loss").arg(complib::LibraryPath());
        } else if (workspace.failures == 0) {
            workspace.failureReason = QStringLiteral("%1: LRnew cannot be called").arg(complib::LibraryPath());
        }
        if (!computed) ++workspace.failures;
    }
    result.totalLoss_dB = computed ? getField(record, field::totalLoss_dB) : radiolink::kLossNotComputed_dB;
    const double bearing = bearing_deg(unit.longitude_deg, unit.latitude_deg, longitude_deg, latitude_deg);
    result.gain_dB = GetAntennaGain(float(bearing), float(elevation_deg), unit.antennaAzimuth_deg,
                                    unit.antennaTilt_deg, unit.slot);
    result.outcome = BlockLinkOutcome::Computed;
    return result;
}

} // namespace coverage
