#pragma once
// The route coverage job: the link between a fixed centre unit and a mobile
// unit travelling along a route file. The route is cut into points no
// farther apart than the maximum step; the points inside the map picture are
// kept; the mobile stands on each in turn and the link is computed there as
// every link of the program is (profile, elevation angle, Longley-Rice loss,
// the centre's antenna pattern). The result is RoutePoints; with a data file
// path the job also writes one line per route record (RouteDataFile.h).
//
// The job runs on the window thread and lets events run at most once a
// second; it stops when TaskCode becomes 0. It puts the mobile unit back
// however it ends, and reports every failure once, through its result.
#include "coordinates/GeoTransforms.h"
#include "coverage/RouteDataFile.h"
#include "coverage/RouteFile.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <vector>

namespace coverage {

// One kept point of the route.
struct RoutePoint {
    float lat = 0;               // degrees
    float lon = 0;
    float relLevel = 0;          // dB over the receiver threshold; 0 without profile
    float fileElevation = 0;     // m, interpolated from the route file (0 for NMEA)
    float groundElevation = 0;   // m, the mobile end's ground used for the link
    float distance = 0;          // km from the centre; 0 without profile
    float odometer = 0;          // km travelled from the first point
    float azimuth = 0;           // degrees from the centre; 0 without profile
    float elevationAngle = 0;    // degrees at the centre; 0 without profile
    std::uint8_t runStart = 0;   // 1 on the first point of each run inside the picture
    std::uint8_t lineOfSight = 0;
    // 1 where the mobile unit stood on no ground (off the map, a void, no
    // tile answering): the radio link window refuses such a link, and the
    // point has no level at all, not a level of 0. The chart and the map
    // leave it out; the job's note counts it.
    std::uint8_t noGround = 0;
};

// What the route window and drawing read after a job.
struct RouteState {
    // The points of the last job with results (index 0 is point 1).
    std::vector<RoutePoint> RoutePoints;
    // Whether the centre received in the last route job is shared with the
    // polar plot: coverageState().CentreReceives.
    // The window values of the last job, for the drawing and the settings.
    bool UseFileElevation = false;
    bool BlackOutline = false;
    bool ShowWaypoints = false;
    bool ShowElevation = false;
    QString RouteFile;
    // The centre's pattern as the last job applied it (lower case), turned
    // by the azimuth and tilt in degrees: the read-out's antenna gain.
    QString PatternFile;
    float AntennaAzimuth_deg = 0;
    float AntennaTilt_deg = 0;
};
RouteState& routeState();

// The route window's values for one job.
struct RouteJobInput {
    std::int16_t centreUnit = 0;   // 0: none chosen
    std::int16_t mobileUnit = 0;
    std::int16_t net = 0;          // 0: "No common network"
    int direction = 2;             // 0 centre transmits, 1 centre receives, 2 worst case
    QString patternFile;           // text of the pattern list
    int patternIndex = 0;
    bool drawPattern = false;
    QString azimuthText;           // the boxes as typed, in the user's number format
    QString elevationText;
    bool useFileElevation = false;
    bool blackOutline = false;
    bool showWaypoints = false;
    bool showElevation = false;
    QString routeFile;
    float maximumStep_m = 100;     // 1..10000
    QString dataFile;              // "" computes and draws only
    PictureGeoRef picture;         // the map picture the points must lie in
};

// What lies above the engine.
struct RouteJobHooks {
    // Lets the window events run (the Stop command among them); unset, the
    // task control's LetWindowsCatchUp.
    std::function<void()> letEventsRun;
    // Stops a GPS log play-back when one runs; a recording goes on.
    std::function<void()> stopGpsPlayback;
    // Seconds on a monotonic clock; the job lets events run when more than a
    // second has passed since it last did.
    std::function<double()> clock_s;
};
RouteJobHooks& routeJobHooks();

enum class RouteJobOutcome {
    Results,           // more than one point computed
    Stopped,           // TaskCode became 0
    NothingToCompute,  // fewer than two points inside the picture
    Failed,            // see message
};

struct RouteJobResult {
    RouteJobOutcome outcome = RouteJobOutcome::Failed;
    // One message for the user (empty after a stop and after results).
    QString message;
    int pointCount = 0;      // points kept
    int recordsWritten = 0;  // lines of the data file
    // After results: the points left without a level for want of ground
    // under the mobile unit, and the note that names them ("" for none).
    int pointsWithoutGround = 0;
    QString note;
};

// Runs the job. Sets TaskCode to 1 and back to 0. Plays the end sound only
// after results; a failed propagation call is reported once at the end.
RouteJobResult RunRouteJob(const RouteJobInput& input);

// The link from the centre to the mobile unit standing where it stands, with
// the job's set-up in place (exposed for the tests and the data file).
struct RouteLink {
    bool hasProfile = false;
    // An end stands on no ground, as the radio link window judges it
    // (GroundElevationWithReason): no profile, no level; the reason names
    // the end ("the map has no data there").
    bool noGround = false;
    QString noGroundReason;
    double totalLoss_dB = 0;     // of the propagation result
    float groundElevation_m = 0;
    double distance_km = 0;      // as the profile builder left it
    double azimuth_deg = 0;
    double elevationAngle_deg = 0;
    double relativeLevel_dB = 0;
    double level_dB = 0;         // the nominal gain of the direction
    double cityLoss_dB = 0;
    double forestLoss_dB = 0;
    bool lineOfSight = false;
};
struct RouteLinkSetup {
    std::int16_t centre = 0, mobile = 0, net = 0;
    int direction = 2;
    std::int16_t slot = 0;       // the centre's pattern
    float antennaAzimuth_deg = 0;
    float antennaTilt_deg = 0;
    bool useFileElevation = false;
};
RouteLink ComputeRouteLink(const RouteLinkSetup& setup, float fileElevation_m);

// Cuts the leg P -> C into points no farther apart than step_m (plane
// tangent at the mean latitude, 6367 km sphere): fractions k / n for
// k = 0 .. n - 1, and n itself when withEnd.
struct RouteLegPoint {
    float lat = 0, lon = 0, elevation_m = 0;
};
std::vector<RouteLegPoint> SubdivideLeg(const RouteRecord& p, const RouteRecord& c, double step_m, bool withEnd);
// The same points one by one, without holding them (a long leg at a short
// step has millions, of which the picture keeps few).
void ForEachLegPoint(const RouteRecord& p, const RouteRecord& c, double step_m, bool withEnd,
                     const std::function<void(const RouteLegPoint&)>& visit);

} // namespace coverage
