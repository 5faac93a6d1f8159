#pragma once
// The levels along the radials of a polar coverage plot, and the pipeline
// that computes radials on every core while the window thread paints them
// in order.
//
// A radial samples the current map's elevation grid from the centre
// outward, ends at the first sample off the grid, and takes the loss of
// every sample from one Longley-Rice call over the whole radial (the
// library's loss at point j is that of the path 0..j alone). The level of
// sample j is the margin over the receiver's threshold:
//   L(j) = G - loss(j) + g(j),
// G the nominal system gain of the plotted direction, g(j) the centre
// antenna's pattern gain toward the mobile antenna at sample j.
//
// ComputePolarRadial reads only its input, the elevation grid and the
// antenna pattern cache, and writes only the profile it is given, so any
// number of radials may be computed at once.
#include "antenna/AntennaPattern.h"
#include "link/LinkParameters.h"
#include "link/LinkRecords.h"

#include <QString>

#include <condition_variable>
#include <cstdint>
#include <exception>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

namespace coverage {

struct PolarRadialInput {
    float x0_px = 0;             // centre on the picture
    float y0_px = 0;
    int lastRow = 0;             // H: grid row = H - picture row
    int samples = 0;             // n
    float step_px = 0;           // s
    double spacing_m = 0;        // s on the ground
    float centreGround_m = 0;    // point 0 of every profile
    // Antenna heights above ground of the centre (point 0) and the mobile
    // (every sample), for the elevation angle toward each sample.
    double txHeight_m = 0;
    double rxHeight_m = 0;
    // The effective earth radius the angles are measured on (that of the
    // centre's link, radiolink::ProfileEarthRadius_m).
    double earthRadius_m = 0;
    float gain_dB = 0;           // G
    AntennaSlot slot = 0;        // the centre antenna's pattern
    float antennaAzimuth_deg = 0;
    float antennaTilt_deg = 0;
    radiolink::LongleyRiceCall call;
};

struct RadialLevels {
    int count = 0;               // samples on the grid: 1..count
    std::vector<float> level_dB; // index 1..count (0 unused)
    // Index 1..count: the sample stands where the map holds no ground data.
    // The radio link window refuses a link to such a place, so the sample
    // has no level and is left unpainted; empty when every sample has ground.
    std::vector<std::uint8_t> withoutGround;
    int samplesWithoutGround = 0;
    bool withoutGroundAt(int j) const {
        return j >= 0 && std::size_t(j) < withoutGround.size() && withoutGround[std::size_t(j)] != 0;
    }
    bool propagationFailed = false;
    QString failure;             // why the call gave no number
};

// The radial at `azimuth_deg`; `profile` is the caller's own scratch profile.
RadialLevels ComputePolarRadial(const PolarRadialInput& in, float azimuth_deg, radiolink::PathProfile& profile);

// Fills `profile` with the radial's samples (point 0 the centre's ground)
// and returns their count (0: the first sample is off the grid). Samples are
// read as the radio link window reads its profile: a sample where the map
// holds no ground data is marked in `withoutGround` (index 0..count, when
// given) and carries the straight line between the ground either side, so
// the samples beyond it see the ground the window's profile to them has.
// Used by ComputePolarRadial; open for tests that check the loss of a
// sub-profile.
int BuildPolarProfile(const PolarRadialInput& in, float azimuth_deg, radiolink::PathProfile& profile,
                      std::vector<std::uint8_t>* withoutGround = nullptr);

// Radials 0..count-1 computed by `threads` workers (0: every core; 1: on
// the calling thread, as each is taken) at most `window` radials ahead of
// the one taken last, and handed out in order by take(). A worker's failure
// is thrown again by take() of that radial. Destroying the pipeline (after
// a stop) drops the radials computed ahead and waits for the workers.
class RadialPipeline {
public:
    using Compute = std::function<RadialLevels(int radial, radiolink::PathProfile& scratch)>;

    RadialPipeline(int count, unsigned threads, Compute compute, int window = 0);
    ~RadialPipeline();
    RadialPipeline(const RadialPipeline&) = delete;
    RadialPipeline& operator=(const RadialPipeline&) = delete;

    // Radial i, i = 0, 1, 2, ... in turn.
    RadialLevels take(int radial);
    unsigned workerCount() const { return unsigned(m_workers.size()); }

    // Every core the process may run on, at least 1.
    static unsigned allCores();

private:
    struct Slot {
        int radial = -1;
        std::optional<RadialLevels> levels;
        std::exception_ptr error;
    };
    void work();

    int m_count;
    Compute m_compute;
    int m_window;
    std::vector<Slot> m_slots;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    int m_next = 0;       // next radial a worker claims
    int m_taken = 0;      // radials handed out so far
    bool m_stopping = false;
    std::vector<std::thread> m_workers;
    radiolink::PathProfile m_ownScratch;   // the calling thread's, without workers
};

} // namespace coverage
