#pragma once
// The link from one fixed unit to one picture block, computed without the
// shared link records: the cartesian coverage engines compute many blocks at
// once, each worker thread with a workspace of its own (profile and
// propagation record), and the block's position passed in instead of moving
// the mobile unit through the units table.
//
// Per block it takes the steps every link computation takes (see
// link/LinkRecords.h): the grid profile from the unit to the block, the
// unit's ground elevation at its end, the elevation angle toward the block,
// the Longley-Rice call with the record the unit's SetLinkParameters left,
// and the gain of the unit's coverage antenna toward the block. The result
// equals ExtractGridProfile + GetProfileElevationAngle + ComputeLinkLoss +
// GetAntennaGain with the mobile standing on the block.
#include "antenna/AntennaPattern.h"
#include "link/LinkRecords.h"
#include "vltdlx32/PropagationCall.h"

#include <QString>

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

namespace coverage {

// What one fixed unit's blocks share; filled on the main thread before the
// blocks and only read while they are computed.
struct UnitLinkSetup {
    // The unit's stored position, in the single precision of the units table.
    float longitude_deg = 0;
    float latitude_deg = 0;
    float ground_m = 0;
    // The map holds ground where the unit stands (MapGroundWithReason): a
    // unit on ground without data, like one off the map, gets no link
    // anywhere (NoProfile), as the radio link window refuses its links.
    bool onGround = false;
    // The record SetLinkParameters filled, with what ComputeLinkLoss adds
    // before its call (city or forest percentage, propagation mode).
    PropagationRecord record{};
    bool parametersComplete = false;
    // Antenna heights as the elevation angle reads them (the record may
    // carry the above-sea-level flag).
    double txHeight_m = 0;
    double rxHeight_m = 0;
    // The effective earth radius the angles are measured on (that of the
    // unit's link, radiolink::ProfileEarthRadius_m).
    double earthRadius_m = 0;
    AntennaSlot slot = 0;
    float antennaAzimuth_deg = 0;
    float antennaTilt_deg = 0;
    // Blocks beyond this distance (km) are not computed; below 0 no limit.
    double maximumRange_km = -1;
};

// The link set-up of fixed unit `unit` toward `mobile` in `net`, read from
// the shared link records after SetLinkParameters(unit, mobile, net), with
// the unit's coverage antenna (loaded with LoadAntennaPattern beforehand).
// Main thread only.
UnitLinkSetup TakeUnitLinkSetup(std::int16_t unit, std::int16_t net, AntennaSlot slot, float antennaAzimuth_deg,
                                float antennaTilt_deg, double maximumRange_km);

// Call once on the main thread before the workers start: loads the clutter
// table and binds the propagation call. False with the reason when the call
// cannot be bound (every block then reads a failed call).
bool PrepareBlockLinks(QString* reason = nullptr);

// One worker's records.
struct BlockWorkspace {
    radiolink::PathProfile profile;
    PropagationRecord record{};
    // Calls that failed on this worker, and why the first did.
    int failures = 0;
    QString failureReason;
    // Links of this worker that got a terrain profile, by the caller's
    // index of its transmitter (the interference plot: 0 wanted, 1
    // interferer): a transmitter that got none at any block is said.
    std::array<std::int64_t, 2> linksWithProfile{};
    // Blocks this worker left unpainted because they stand where the map
    // holds no ground data (counted by the engine, once a block).
    std::int64_t blocksWithoutGround = 0;
};

// The workers' failed calls added to the shared report of failed
// propagation calls (the first reason kept), and cleared. Main thread only,
// once the workers have stopped.
void MergeBlockLinkFailures(std::vector<BlockWorkspace>& workspaces);

enum class BlockLinkOutcome {
    OutOfRange,   // beyond the unit's maximum range: nothing to record
    NoProfile,    // no usable grid profile to the block
    NoGround,     // the block stands where the map holds no ground data (the window refuses such a link)
    Computed,
};

struct BlockLinkResult {
    BlockLinkOutcome outcome = BlockLinkOutcome::NoProfile;
    double totalLoss_dB = 0;   // Longley-Rice total loss (1000 for a failed call)
    double gain_dB = 0;        // coverage antenna pattern toward the block
    double netLoss() const { return totalLoss_dB - gain_dB; }
};

// The distance (km) the engines compare with the maximum range: the flat
// approximation over the 6367 km sphere.
double BlockDistance_km(const UnitLinkSetup& unit, float longitude_deg, float latitude_deg);

// What the ground of a profile BuildGridProfileBetween built held.
struct ProfileGround {
    bool fromOnGround = false;   // the map holds ground at either end
    bool toOnGround = false;
    int bridgedPoints = 0;       // points without ground data the profile bridged
};

// The grid profile between two positions into `profile`, built as
// ExtractGridProfile builds it between two units standing there (map
// elevations at both ends, the same sampling, the same rule for ground
// without data: such points inside the path take the straight line between
// the ground either side); n, 0 when there is none (an end off the map, ends
// less than 1.5 grid cells apart, not one point with ground, a map that
// holds no ground). An end without ground is only reported in `ground`:
// the radio link window refuses such a link, and so do the block links;
// a caller that gives the end its own elevation may still use the profile.
// Safe on any number of threads, each with its own profile.
int BuildGridProfileBetween(float fromLongitude_deg, float fromLatitude_deg, float toLongitude_deg,
                            float toLatitude_deg, radiolink::PathProfile& profile, ProfileGround* ground = nullptr);

// The link from the unit to the block at the position. Safe on any number of
// threads at once, each with its own workspace.
BlockLinkResult ComputeBlockLink(const UnitLinkSetup& unit, float longitude_deg, float latitude_deg,
                                 BlockWorkspace& workspace);

} // namespace coverage
