#include "coverage/RouteCoverage.h"

#include "antenna/AntennaAiming.h"
#include "antenna/AntennaPattern.h"
#include "core/ArgText.h"
#include "core/NumberText.h"
#include "core/TaskControl.h"
#include "coverage/CompleteSound.h"
#include "coverage/CoverageState.h"
#include "link/LinkParameters.h"
#include "link/LinkState.h"
#include "link/PathProfile.h"
#include "link/ProfileElevationAngle.h"
#include "network/NetworkModel.h"
#include "platform/MachineInfo.h"
#include "terrain/MapGridLookup.h"
#include "terrain/MapState.h"
#include "vltdlx32/VectorState.h"

#include <QLocale>
#include <QStringList>

#include <algorithm>
#include <cmath>
#include <optional>

namespace coverage {

namespace {

constexpr double kDegToRad = 0.017453292519943278;
constexpr double kEarthRadius_km = 6367.0;
// The job lets events run when more than this has passed since it last did.
constexpr double kYieldInterval_s = 1.0;
// Limits of the maximum step the window keeps.
constexpr float kStepMinimum_m = 1;
constexpr float kStepMaximum_m = 10000;

// The mobile unit goes back to where it stood, however the job ends.
class MobilePosition {
public:
    explicit MobilePosition(std::int16_t unit) : m_unit(unit) {
        const network::UnitRecord& u = network::state().units[unit];
        m_lon = u.longitude_deg;
        m_lat = u.latitude_deg;
    }
    ~MobilePosition() { moveTo(m_lat, m_lon); }
    void moveTo(float lat_deg, float lon_deg) const {
        network::UnitRecord* u = network::state().units.at(m_unit);
        if (!u) return;
        u->latitude_deg = lat_deg;
        u->longitude_deg = lon_deg;
    }

private:
    std::int16_t m_unit;
    float m_lon = 0, m_lat = 0;
};

// The events run at most once a second; false once TaskCode is 0.
class JobClock {
public:
    bool yieldDue(bool force = false) {
        const double now = clock();
        if (force || !m_yielded || now - m_last > kYieldInterval_s) {
            letEventsRun();
            m_last = clock();
            m_yielded = true;
        }
        return TaskGoesOn();
    }
    void letEventsRun() const {
        if (routeJobHooks().letEventsRun) routeJobHooks().letEventsRun();
        else LetWindowsCatchUp();
    }

private:
    double clock() const { return routeJobHooks().clock_s ? routeJobHooks().clock_s() : platform::MonotonicSeconds(); }
    double m_last = 0;
    bool m_yielded = false;
};

// A number typed in a box: the whole text, "." or "," as the point.
std::optional<double> BoxNumber(const QString& text) { return ParseUserNumber(text); }

bool SameRecord(const RouteRecord& a, const RouteRecord& b) {
    return a.latitude_deg == b.latitude_deg && a.longitude_deg == b.longitude_deg && a.elevation_m == b.elevation_m;
}


double ReceiverThreshold_dBm(std::int16_t net, std::int16_t unit) {
    const network::NetworkState& s = network::state();
    if (net < 1 || net > s.systemNumber.nets() || unit < 1 || unit > s.systemNumber.units()) return 0;
    const network::SystemRecord* sys = s.systems.at(s.systemNumber(net, unit));
    return sys ? sys->rxThreshold_dBm : 0;
}

// Cuts the route into kept points while it is read.
class RoutePointCollector {
public:
    RoutePointCollector(const PictureGeoRef& picture, double step_m) : m_picture(picture), m_step_m(step_m) {}

    void leg(const RouteRecord& p, const RouteRecord& c, bool withEnd) {
        ForEachLegPoint(p, c, m_step_m, withEnd, [this](const RouteLegPoint& pt) { add(pt); });
        m_appendedAtSegment = false;
        m_lastLegEnd = withEnd ? std::nullopt : std::optional<RouteRecord>(c);
    }
    // A record that starts a new segment: the previous record closes the
    // run when it lies in the picture.
    void segmentStart(const RouteRecord& previous) {
        if (inside(previous.latitude_deg, previous.longitude_deg) && m_points.size() > 1 && !m_appendedAtSegment) {
            m_points.push_back(point(previous.latitude_deg, previous.longitude_deg, previous.elevation_m, 0));
            m_appendedAtSegment = true;
        }
        m_run = false;
        m_lastLegEnd.reset();
    }
    // The route ended with a leg that left its end point to a next leg:
    // the end point is kept.
    void finishRoute() {
        if (m_lastLegEnd) add({m_lastLegEnd->latitude_deg, m_lastLegEnd->longitude_deg, m_lastLegEnd->elevation_m});
        m_lastLegEnd.reset();
    }
    std::vector<RoutePoint>& points() { return m_points; }

private:
    bool inside(float lat, float lon) const {
        float x = 0, y = 0;
        return GeoToPicture(m_picture, lon, lat, x, y);
    }
    static RoutePoint point(float lat, float lon, float elevation, std::uint8_t runStart) {
        RoutePoint p;
        p.lat = lat;
        p.lon = lon;
        p.fileElevation = elevation;
        p.runStart = runStart;
        return p;
    }
    void add(const RouteLegPoint& pt) {
        if (!inside(pt.lat, pt.lon)) {
            m_run = false;
            return;
        }
        m_points.push_back(point(pt.lat, pt.lon, pt.elevation_m, m_run ? 0 : 1));
        m_run = true;
    }
    PictureGeoRef m_picture;
    double m_step_m;
    std::vector<RoutePoint> m_points;
    bool m_run = false;
    bool m_appendedAtSegment = false;
    std::optional<RouteRecord> m_lastLegEnd;
};

} // namespace

RouteState& routeState() {
    static RouteState state;
    return state;
}

RouteJobHooks& routeJobHooks() {
    static RouteJobHooks hooks;
    return hooks;
}

void ForEachLegPoint(const RouteRecord& p, const RouteRecord& c, double step_m, bool withEnd,
                     const std::function<void(const RouteLegPoint&)>& visit) {
    const double phi = (double(p.latitude_deg) + c.latitude_deg) / 2;
    const double dLat = double(c.latitude_deg) - p.latitude_deg;
    const double dLon = (double(c.longitude_deg) - p.longitude_deg) * std::cos(phi * kDegToRad);
    const double d_m = std::sqrt(dLat * dLat + dLon * dLon) * kDegToRad * kEarthRadius_km * 1000;
    const double steps = std::floor(d_m / step_m + 1);
    // A leg that no step could walk (a broken record far beyond the earth)
    // gives its ends only.
    const int n = std::isfinite(steps) && steps < 2e9 ? std::max(1, int(steps)) : 1;
    const int last = withEnd ? n : n - 1;
    for (int k = 0; k <= last; ++k) {
        const double f = double(k) / n;
        visit({float(p.latitude_deg + (double(c.latitude_deg) - p.latitude_deg) * f),
               float(p.longitude_deg + (double(c.longitude_deg) - p.longitude_deg) * f),
               float(p.elevation_m + (double(c.elevation_m) - p.elevation_m) * f)});
    }
}

std::vector<RouteLegPoint> SubdivideLeg(const RouteRecord& p, const RouteRecord& c, double step_m, bool withEnd) {
    std::vector<RouteLegPoint> out;
    ForEachLegPoint(p, c, step_m, withEnd, [&](const RouteLegPoint& pt) { out.push_back(pt); });
    return out;
}

RouteLink ComputeRouteLink(const RouteLinkSetup& s, float fileElevation_m) {
    // The route's loops yield and report progress through task control,
    // which leaves the state cleared.
    vltdlx32::ExpectUpperVectorsClear("a point of the route");
    RouteLink out;
    radiolink::LinkState& link = radiolink::state();
    const network::UnitRecord& centre = network::state().units[s.centre];
    const network::UnitRecord& mobile = network::state().units[s.mobile];
    // The link window's rule: an end where the elevation data hold no
    // ground has no antenna base, and its link is not computed. The
    // profile builders would bridge such an end from its neighbours and
    // give the point a level from ground that is not there.
    for (const network::UnitRecord* end : {&mobile, &centre}) {
        const GroundAnswer ground = GroundElevationWithReason(end->longitude_deg, end->latitude_deg);
        if (ground.elevation_m) continue;
        out.noGround = true;
        out.noGroundReason = ground.noGroundReason;
        out.groundElevation_m = s.useFileElevation ? fileElevation_m : 0;
        // Nothing later reads the last point's ground as this one's.
        radiolink::ForgetLinkProfile();
        return out;
    }
    int n = 0;
    if (terrain::state().SRTMuse != 0) {
        const radiolink::ProfileEnd a{centre.latitude_deg, centre.longitude_deg, centre.elevation_m};
        const radiolink::ProfileEnd b{mobile.latitude_deg, mobile.longitude_deg, mobile.elevation_m};
        n = radiolink::ExtractProfile(a, b, 0, radiolink::ProfileMode::Build) ? link.pathProfile.intervals() : 0;
    } else {
        n = radiolink::ExtractGridProfile(s.centre, s.mobile);
    }
    radiolink::PathProfile& profile = link.pathProfile;
    profile.elevation_m(0) = centre.elevation_m;
    if (s.useFileElevation) profile.elevation_m(n) = fileElevation_m;
    out.groundElevation_m = float(profile.elevation_m(n));
    if (n < 1) return out;

    out.hasProfile = true;
    // On the earth of the path to where the mobile stands now, as its aim
    // would be taken.
    link.pathEarthRadius_m = UnitPathEffectiveRadius_m(s.net, s.centre, s.mobile);
    out.elevationAngle_deg = float(radiolink::GetProfileElevationAngle(std::int16_t(n), false));
    out.distance_km = float(link.linkSummary.Distance);
    out.azimuth_deg = float(link.linkSummary.ForwardAzimuth);
    radiolink::ComputeLinkLoss(s.centre, s.mobile, s.net, std::int16_t(n));
    const PropagationRecord& rec = link.propagationRecord;
    const double forward = link.linkSummary.NominalGainForward;
    const double reverse = link.linkSummary.NominalGainReverse;
    out.level_dB = s.direction == 0 ? forward : s.direction == 1 ? reverse : std::min(forward, reverse);
    const double gain = GetAntennaGain(float(out.azimuth_deg), float(out.elevationAngle_deg), s.antennaAzimuth_deg,
                                       s.antennaTilt_deg, s.slot);
    out.relativeLevel_dB = out.level_dB + gain - rec.totalLoss_dB;
    out.totalLoss_dB = rec.totalLoss_dB;
    out.cityLoss_dB = rec.city;
    out.forestLoss_dB = rec.forest;
    out.lineOfSight = rec.lineOfSight != 0;
    return out;
}

namespace {

// The job's body; TaskCode, the mobile's position and the propagation
// report are the caller's.
RouteJobResult RunJob(const RouteJobInput& in, JobClock& clock) {
    RouteJobResult result;
    auto fail = [&](const QString& message) {
        result.outcome = RouteJobOutcome::Failed;
        result.message = message;
        return result;
    };

    // Selection.
    network::NetworkState& net = network::state();
    const int unitCount = net.units.count();
    if (in.centreUnit < 1 || in.mobileUnit < 1 || in.centreUnit > unitCount || in.mobileUnit > unitCount ||
        in.centreUnit == in.mobileUnit || in.net < 1 || in.net > net.nets.count()) {
        if (in.net >= 0) radiolink::state().linkPair = radiolink::LinkPair{in.centreUnit, in.mobileUnit, in.net};
        return fail(QStringLiteral("Choose a centre unit, a different mobile unit and a network they share."));
    }
    radiolink::state().linkPair = radiolink::LinkPair{in.centreUnit, in.mobileUnit, in.net};
    // A centre without ground under it has no antenna base: no point of the
    // route could have a level, as the radio link window refuses its links.
    {
        const network::UnitRecord& c = net.units[in.centreUnit];
        const GroundAnswer ground = GroundElevationWithReason(c.longitude_deg, c.latitude_deg);
        if (!ground.elevation_m)
            return fail(QStringLiteral("No route coverage from \"%1\": it has no antenna base, for want of ground "
                                       "under it (%2).")
                            .arg(c.name.trimmed(), ground.noGroundReason));
    }

    // Antenna and direction.
    CoverageState& cs = coverageState();
    cs.CoverageAntennaDraw = in.drawPattern ? 1 : 0;
    cs.CoverageAntennaIndex = std::int16_t(in.patternIndex);
    const AntennaSlot slot = LoadAntennaPattern(in.patternFile);
    const std::optional<double> az = BoxNumber(in.azimuthText);
    if (!az) return fail(QStringLiteral("Azimuth: \"%1\" is not a number.").arg(in.azimuthText));
    const std::optional<double> tilt = BoxNumber(in.elevationText);
    if (!tilt) return fail(QStringLiteral("Elevation angle: \"%1\" is not a number.").arg(in.elevationText));
    const float azimuth_deg = float(std::clamp(*az, 0.0, 360.0));
    const float tilt_deg = float(std::clamp(*tilt, -90.0, 90.0));
    net.coverage.AntennaAzimuth = azimuth_deg;
    cs.antennaView.elevation_deg = tilt_deg;
    cs.CoverageDirection = std::int16_t(std::clamp(in.direction, 0, 2));

    radiolink::SetLinkParameters(in.centreUnit, in.mobileUnit, in.net);
    const radiolink::LinkSummary& summary = radiolink::state().linkSummary;
    const double nominalForward = summary.NominalGainForward;
    const double nominalReverse = summary.NominalGainReverse;
    cs.CentreReceives = cs.CoverageDirection == 1 || (cs.CoverageDirection == 2 && nominalForward > nominalReverse);

    cs.antennaView.file = in.patternFile.toLower();
    network::UnitExtra& extra = net.unitExtras[in.centreUnit];
    extra.coverageAntennaFile = cs.antennaView.file.trimmed();
    extra.coverageAntennaAzimuth_deg = azimuth_deg;
    extra.coverageAntennaTilt_deg = tilt_deg;

    // Window values of this job.
    RouteState& rs = routeState();
    rs.UseFileElevation = in.useFileElevation;
    rs.BlackOutline = in.blackOutline;
    rs.ShowWaypoints = in.showWaypoints;
    rs.ShowElevation = in.showElevation;
    rs.RouteFile = in.routeFile;
    rs.PatternFile = cs.antennaView.file;
    rs.AntennaAzimuth_deg = azimuth_deg;
    rs.AntennaTilt_deg = tilt_deg;

    RouteLinkSetup setup;
    setup.centre = in.centreUnit;
    setup.mobile = in.mobileUnit;
    setup.net = in.net;
    setup.direction = cs.CoverageDirection;
    setup.slot = slot;
    setup.antennaAzimuth_deg = azimuth_deg;
    setup.antennaTilt_deg = tilt_deg;
    setup.useFileElevation = in.useFileElevation;

    MobilePosition mobile(in.mobileUnit);

    // The data file is made beside its target now that the job has its
    // inputs; an old file stays until the new one is complete.
    RouteDataWriter writer;
    QString message;
    if (!in.dataFile.isEmpty()) {
        if (!writer.begin(in.dataFile, &message)) return fail(message);
        writer.writeHeader(in.routeFile, net.units[in.centreUnit].name.text(), net.units[in.centreUnit].latitude_deg,
                           net.units[in.centreUnit].longitude_deg, net.units[in.mobileUnit].name.text(),
                           net.nets[in.net].name.text());
    }
    auto finishFile = [&]() {
        QString error;
        if (writer.active() && !writer.finish(&error) && result.message.isEmpty()) {
            result.outcome = RouteJobOutcome::Failed;
            result.message = error;
        }
        result.recordsWritten = writer.recordsWritten();
    };

    // Only a play-back of the GPS log is stopped: it would move the units
    // under the job. A recording goes on.
    if (routeJobHooks().stopGpsPlayback) routeJobHooks().stopGpsPlayback();

    RouteFileReader reader;
    if (!reader.open(in.routeFile, [&] { return clock.yieldDue(); })) {
        if (reader.stopped()) {
            result.outcome = RouteJobOutcome::Stopped;
        } else {
            result.outcome = RouteJobOutcome::Failed;
            result.message = reader.error();
        }
        finishFile();
        return result;
    }
    // NMEA logs carry no usable elevation.
    if (reader.kind() == RouteFileKind::NmeaRmc || reader.kind() == RouteFileKind::NmeaGga) {
        setup.useFileElevation = false;
        rs.UseFileElevation = false;
    }
    const std::int32_t count = reader.recordCount();
    if (count < 1 || count > kRouteCountMaximum) {
        result.outcome = RouteJobOutcome::Failed;
        result.message = QStringLiteral("%1: the record count %2 lies outside 1 to %3.")
                             .arg(ArgText(in.routeFile), ArgText(count), ArgText(kRouteCountMaximum));
        finishFile();
        return result;
    }
    taskState().ProgressTotal = float(count);

    const float step_m = std::clamp(std::isfinite(in.maximumStep_m) ? in.maximumStep_m : kStepMinimum_m,
                                    kStepMinimum_m, kStepMaximum_m);
    RoutePointCollector collector(in.picture, step_m);
    RouteRecord record;
    RouteRecord previous;
    bool havePrevious = false;
    bool stopped = false;
    for (std::int32_t i = 1; i <= count; ++i) {
        if (!clock.yieldDue()) {
            stopped = true;
            break;
        }
        if (!reader.next(record)) break;   // a blank line or the end of the file
        if (IsRoutePosition(record) && !(havePrevious && SameRecord(record, previous))) {
            if (!havePrevious) {
                record.segmentStart = false;   // a first record starts nothing
            } else if (record.segmentStart) {
                collector.segmentStart(previous);
                record.segmentStart = false;
            } else {
                collector.leg(previous, record, i == count);
            }
            previous = record;
            havePrevious = true;
        }
        if (writer.active()) {
            writer.writeRecord(record, [&] {
                mobile.moveTo(record.latitude_deg, record.longitude_deg);
                const RouteLink l = ComputeRouteLink(setup, record.elevation_m);
                RouteDataLink d;
                d.noGround = l.noGround;
                if (!l.hasProfile) return d;
                d.distance_km = l.distance_km;
                d.azimuth_deg = l.azimuth_deg;
                d.relativeLevel_dB = l.relativeLevel_dB;
                d.cityLoss_dB = l.cityLoss_dB;
                d.forestLoss_dB = l.forestLoss_dB;
                const bool centreReceives =
                    setup.direction == 1 || (setup.direction == 2 && l.level_dB != nominalForward);
                d.threshold_dBm = ReceiverThreshold_dBm(in.net, centreReceives ? in.centreUnit : in.mobileUnit);
                return d;
            });
            SetProgress(i);
            clock.letEventsRun();
            if (StopAsked()) {
                stopped = true;
                break;
            }
        }
    }
    reader.close();
    if (stopped) {
        result.outcome = RouteJobOutcome::Stopped;
        finishFile();
        return result;
    }
    // The route may end before its count (a track without one), or with
    // records that add nothing: the last leg still reaches its end.
    collector.finishRoute();
    finishFile();
    if (!result.message.isEmpty()) return result;   // the data file could not be written

    std::vector<RoutePoint> points = std::move(collector.points());
    result.pointCount = int(points.size());
    if (!havePrevious) return fail(QStringLiteral("%1: the file holds no usable position.").arg(in.routeFile));
    if (points.size() < 2) {
        result.outcome = RouteJobOutcome::NothingToCompute;
        result.message = QStringLiteral("%1: fewer than two points of the route lie inside the picture.")
                             .arg(in.routeFile);
        return result;
    }

    // The link at every point.
    taskState().ProgressTotal = float(points.size());
    QStringList noGroundReasons;
    for (std::size_t i = 0; i < points.size(); ++i) {
        RoutePoint& p = points[i];
        if (!clock.yieldDue()) {
            result.outcome = RouteJobOutcome::Stopped;
            return result;
        }
        SetProgress(double(i + 1));
        mobile.moveTo(p.lat, p.lon);
        const RouteLink l = ComputeRouteLink(setup, p.fileElevation);
        p.groundElevation = l.groundElevation_m;
        if (l.noGround) {
            p.noGround = 1;
            ++result.pointsWithoutGround;
            if (!noGroundReasons.contains(l.noGroundReason)) noGroundReasons << l.noGroundReason;
        }
        if (l.hasProfile) {
            p.distance = float(l.distance_km);
            p.azimuth = float(l.azimuth_deg);
            p.elevationAngle = float(l.elevationAngle_deg);
            p.relLevel = float(l.relativeLevel_dB);
            p.lineOfSight = l.lineOfSight ? 1 : 0;
        }
        if (i > 0) {
            const RoutePoint& q = points[i - 1];
            p.odometer = float(q.odometer + RouteOdometerStep_km(q.lat, q.lon, q.fileElevation, p.lat, p.lon,
                                                                 p.fileElevation));
        }
    }
    if (result.pointsWithoutGround > 0)
        result.note = QStringLiteral("%1 of the %2 route points have no level: the mobile unit has no ground "
                                     "there (%3).")
                          .arg(ArgText(result.pointsWithoutGround), ArgText(int(points.size())),
                               noGroundReasons.join(QStringLiteral("; ")));
    rs.RoutePoints = std::move(points);
    result.outcome = RouteJobOutcome::Results;
    return result;
}

} // namespace

RouteJobResult RunRouteJob(const RouteJobInput& input) {
    RouteJobResult result;
    {
        const StoppableLoop job;
        JobClock clock;
        result = RunJob(input, clock);
    }
    // Stopping is the user's own doing: nothing to report.
    if (result.outcome == RouteJobOutcome::Stopped) result.message.clear();
    radiolink::ReportPropagationFailure();
    if (result.outcome == RouteJobOutcome::Results) PlayCompleteSound();
    SetProgress(0);
    return result;
}

} // namespace coverage
