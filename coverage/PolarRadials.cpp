// The radials of a polar coverage plot: profile, one Longley-Rice call, the
// level of every sample; and the pipeline that computes them in parallel.
#include "coverage/PolarRadials.h"

#include "link/ProfileElevationAngle.h"
#include "link/ProfileVoids.h"
#include "platform/MachineInfo.h"
#include "terrain/ElevationSampler.h"
#include "vltdlx32/VectorState.h"

#include <algorithm>
#include <cmath>
#include <memory>

namespace coverage {

namespace {

constexpr double kRadPerDeg = 3.14159265358979323846 / 180.0;
constexpr double kBearingToPictureAngle_deg = 90.0;
// Radials each worker may run ahead of the painting: enough to keep every
// core busy while the window thread paints, little enough to hold in memory.
constexpr int kWindowPerWorker = 16;

} // namespace

int BuildPolarProfile(const PolarRadialInput& in, float azimuth_deg, radiolink::PathProfile& profile,
                      std::vector<std::uint8_t>* withoutGround) {
    // The per-point arrays of a new profile, as every builder leaves them.
    profile.elevations.fill(0.0);
    profile.angleSpacing_m = 0;   // a radial ends at no unit: its own spacing serves the angles
    profile.landCoverClasses.fill(0);
    profile.pathLosses.fill(0.0);
    profile.drawingHeights.fill(0.0);
    if (withoutGround) withoutGround->clear();

    const double angle_rad = (double(azimuth_deg) - kBearingToPictureAngle_deg) * kRadPerDeg;
    const double ux = double(in.step_px) * std::cos(angle_rad);
    const double uy = double(in.step_px) * std::sin(angle_rad);
    const int n = std::min(in.samples, radiolink::kMaxProfileIntervals);
    const terrain::ElevationSampler sampler;
    radiolink::VoidMarks voids{};
    bool anyVoid = false;
    int count = 0;
    for (int j = 1; j <= n; ++j) {
        const double column = std::nearbyint(j * ux + in.x0_px);
        const double row = in.lastRow - std::nearbyint(j * uy + in.y0_px);
        float elevation_m = 0;
        std::uint8_t landCover = 0;
        bool onGround = false;
        if (!sampler.sampleGround(float(column), float(row), elevation_m, landCover, onGround)) break;
        profile.elevation_m(j) = elevation_m;
        profile.landCover(j) = landCover;
        voids[std::size_t(j)] = !onGround;
        anyVoid = anyVoid || !onGround;
        count = j;
    }
    profile.elevations[1] = count;
    profile.elevations[2] = in.spacing_m;
    profile.elevation_m(0) = in.centreGround_m;
    if (anyVoid) {
        // Point 0 is the centre's own ground, never a void here: the plot
        // refuses a centre without ground before any radial.
        radiolink::BridgeProfileVoids(profile, count, voids);
        if (withoutGround) {
            withoutGround->assign(std::size_t(count) + 1, 0);
            for (int j = 1; j <= count; ++j) (*withoutGround)[std::size_t(j)] = voids[std::size_t(j)] ? 1 : 0;
        }
    }
    return count;
}

RadialLevels ComputePolarRadial(const PolarRadialInput& in, float azimuth_deg, radiolink::PathProfile& profile) {
    RadialLevels out;
    out.count = BuildPolarProfile(in, azimuth_deg, profile, &out.withoutGround);
    out.level_dB.assign(std::size_t(out.count) + 1, 0.0f);
    if (out.count == 0) return out;

    PropagationRecord record{};
    QString reason;
    if (!radiolink::CallLongleyRice(in.call, profile, record, reason)) {
        out.propagationFailed = true;
        out.failure = reason;
    }
    for (int j = 1; j <= out.count; ++j) {
        if (out.withoutGroundAt(j)) {
            ++out.samplesWithoutGround;
            continue;   // no level: the painter leaves it
        }
        const double e_deg = radiolink::ProfileElevationAngle(profile, in.txHeight_m, in.rxHeight_m, j, false,
                                                               in.earthRadius_m);
        const double g_dB =
            GetAntennaGain(azimuth_deg, float(e_deg), in.antennaAzimuth_deg, in.antennaTilt_deg, in.slot);
        const double loss_dB = out.propagationFailed ? radiolink::kLossNotComputed_dB : profile.pathLoss_dB(j);
        out.level_dB[std::size_t(j)] = float(in.gain_dB - loss_dB + g_dB);
    }
    return out;
}

// ------------------------------------------------------------- pipeline

unsigned RadialPipeline::allCores() { return platform::UsableCores(); }

RadialPipeline::RadialPipeline(int count, unsigned threads, Compute compute, int window)
    : m_count(std::max(0, count)), m_compute(std::move(compute)) {
    // The loop over the radials starts here, clean of whatever the window
    // thread did before (vltdlx32/VectorState.h).
    vltdlx32::ClearUpperVectors();
    if (threads == 0) threads = allCores();
    // No more workers than radials.
    threads = unsigned(std::min<long long>(threads, std::max(1, m_count)));
    m_window = window > 0 ? window : int(threads) * kWindowPerWorker;
    m_slots.resize(std::size_t(m_window));
    if (threads <= 1) return;
    try {
        for (unsigned t = 0; t < threads; ++t) m_workers.emplace_back([this] { work(); });
    } catch (...) {
        // Fewer threads than asked (or none): those started carry on, and
        // take() computes on the calling thread when none did.
    }
}

RadialPipeline::~RadialPipeline() {
    {
        std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    m_changed.notify_all();
    for (std::thread& t : m_workers) t.join();
}

void RadialPipeline::work() {
    // A new thread inherits the vector state of the one that started it
    // (vltdlx32/VectorState.h says why it is cleared).
    vltdlx32::ClearUpperVectors();
    auto scratch = std::make_unique<radiolink::PathProfile>();
    std::unique_lock lock(m_mutex);
    for (;;) {
        m_changed.wait(lock, [this] { return m_stopping || (m_next < m_count && m_next < m_taken + m_window); });
        if (m_stopping) return;
        const int radial = m_next++;
        lock.unlock();
        vltdlx32::ExpectUpperVectorsClear("a radial of a polar coverage worker");
        Slot done;
        done.radial = radial;
        try {
            done.levels = m_compute(radial, *scratch);
        } catch (...) {
            done.error = std::current_exception();
        }
        lock.lock();
        m_slots[std::size_t(radial % m_window)] = std::move(done);
        m_changed.notify_all();
    }
}

RadialLevels RadialPipeline::take(int radial) {
    // The calling thread painted the last radial and then yielded through
    // task control, which cleared the state: what it does with this one
    // (its edges, its cells) starts clean.
    vltdlx32::ExpectUpperVectorsClear("a radial the window thread takes");
    if (m_workers.empty()) {
        m_taken = radial + 1;
        return m_compute(radial, m_ownScratch);
    }
    std::unique_lock lock(m_mutex);
    Slot& slot = m_slots[std::size_t(radial % m_window)];
    m_changed.wait(lock, [&] { return slot.radial == radial; });
    Slot done = std::move(slot);
    slot = Slot{};
    m_taken = radial + 1;
    lock.unlock();
    m_changed.notify_all();
    if (done.error) std::rethrow_exception(done.error);
    return std::move(*done.levels);
}

} // namespace coverage
