#pragma once
// The shared state of the radio link analysis, reached through
// radiolink::state(): the profile, propagation record and summary of the
// last link computed, the resampled export path, the link matrix of the
// networks and the current link pair, with the settings the builders read.
//
// Who writes what: the profile builders write the profile, the geometric
// summary fields and the export path; SetLinkParameters and ComputeLinkLoss
// the record and the budget fields; ComputeNetworkLinks the matrix; the link
// profile picture the drawing heights, the clearance fields and its scales;
// the link details the detail lines, the loss parts and the user scale.
// Coverage and the signal distribution view may change single record inputs
// between SetLinkParameters and ComputeLinkLoss. Everyone else reads.
#include "link/LinkRecords.h"
#include "link/ProfileVoids.h"
#include "vltdlx32/vltdlx32.h"

#include <QString>

#include <array>
#include <cstdint>
#include <vector>

namespace radiolink {

// Longest profile a builder makes, in intervals (setting MaxPflPts).
inline constexpr std::int32_t kMaxPflPtsDefault = 157;

// A propagation call that could not be made, kept until a command reports
// it: the loops that compute many links call the library once per link and
// must not raise a message box for each.
struct PropagationFailure {
    int count = 0;      // failed calls since the last report
    QString reason;     // why the first of them failed
};

struct LinkState {
    PathProfile pathProfile;
    LinkSummary linkSummary;
    PropagationRecord propagationRecord{};
    std::vector<KmlPathPoint> kmlPathPoints = std::vector<KmlPathPoint>(1);
    // Land-cover class of each resampled point of the export path (the
    // profile's class array ends at point 1002, an export may have 2000).
    std::vector<std::uint8_t> kmlPathClasses = std::vector<std::uint8_t>(1, 0);
    LinkMatrix linkMatrix;
    LinkPair linkPair;
    // The effective earth radius (m) under the current pair's path, that
    // of their aim (coverage::UnitPathEffectiveRadius_m): the elevation
    // angles toward the points of the profile are measured on it. Set by
    // SetLinkParameters; 0 for a pair outside a net, which then has the
    // standard atmosphere over the profile's sphere.
    double pathEarthRadius_m = 0;

    // The last link profile drawing (DrawLinkProfile) and the description of
    // the last link whose details were computed (ComputeLinkDetails): four
    // lines (distance and directions, terrain relief, propagation mode and
    // worst clearance, the budget) and the five parts of the loss (free
    // space, obstruction, urban, forest, statistics).
    LinkProfileState linkProfileState;
    // The points without ground the last profile built crossed (Build mode
    // and the grid builder set it).
    ProfileVoids profileVoids;
    // The unit pair (A, B) whose profile pathProfile holds, set by
    // BuildLinkProfile; 0, 0 while it holds no whole link (a builder started
    // over or failed, or the radio link window refused the link). The
    // exports write a link only from its own profile.
    std::int16_t profileUnitA = 0;
    std::int16_t profileUnitB = 0;
    std::array<QString, 4> linkDetailLines;
    std::array<QString, 5> lossParts;

    // Largest number of intervals a profile may have; the data options
    // dialog keeps it within 50..1000. Builders never go beyond
    // kMaxProfileIntervals whatever it says.
    std::int32_t MaxPflPts = kMaxPflPtsDefault;

    // SetLinkParameters filled every field of the record and the budget for
    // the current pair; false after a step failed, so that ComputeLinkLoss
    // does not present the result as a working link.
    bool linkParametersComplete = false;
    QString linkParameterProblem;   // what the last SetLinkParameters lacked
    PropagationFailure propagationFailure;
};

LinkState& state();

// pathProfile holds the profile built for the link from unit A to unit B.
bool ProfileIsOfLink(std::int16_t unitA, std::int16_t unitB);

// Forgets the last profile: no intervals, no bridged points, no link it
// belongs to, no export path. What a refused link leaves behind, so that
// nothing later reads another link's ground as its own.
void ForgetLinkProfile();

// The largest interval count a builder may use: MaxPflPts, at most
// kMaxProfileIntervals.
int ProfileIntervalLimit();

// Connects the link to the network: a new or loaded network resets the
// link pair to centre unit 1, mobile unit 2, net 1. Called at start-up.
void ConnectLinkToNeighbours();

} // namespace radiolink
