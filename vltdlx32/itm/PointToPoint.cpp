// The irregular terrain model in point-to-point mode [ALG].
//   in : terrain profile (m), link parameters (MHz, N-units, S/m, m, %)
//   out: for the path 0..m: basic transmission loss, free-space loss, A_ref (dB), region,
//        line of sight, geometry (m, rad), atmosphere, warnings
#include "vltdlx32/itm/PointToPoint.h"

#include "vltdlx32/itm/ModelConstants.h"
#include "vltdlx32/itm/ModelPath.h"
#include "vltdlx32/itm/PathGeometry.h"
#include "vltdlx32/itm/RadioConstants.h"
#include "vltdlx32/itm/ReferenceAttenuation.h"

#include <algorithm>
#include <cmath>

namespace vltdlx32::itm {

namespace {

// The elevation of the system that sets the surface refractivity: the mean ground of the
// path without its first and last tenth (the reference implementation's choice, which its
// published results carry).
Atmosphere pathAtmosphere(const TerrainPath& terrain, int m, double refractivity_N) {
    const int skip = static_cast<int>(3.0 + 0.1 * m) - 3;
    return atmosphere(refractivity_N, terrain.meanGround_m(skip, m - skip));
}

double largestCurvature(const std::vector<Atmosphere>& atmospheres) {
    double largest = 0.0;
    for (const Atmosphere& a : atmospheres)
        if (std::isfinite(a.earthCurvature_perm)) largest = std::max(largest, a.earthCurvature_perm);
    return largest;
}

bool finite(const PathLoss& r) {
    const PathGeometry& g = r.geometry;
    bool ok = std::isfinite(r.loss_dB) && std::isfinite(r.freeSpace_dB) && std::isfinite(r.reference_dB) &&
              std::isfinite(g.irregularity_m) && std::isfinite(r.atmosphere.earthCurvature_perm) &&
              std::isfinite(r.atmosphere.surfaceRefractivity_N);
    for (int j = 0; j < 2; ++j)
        ok = ok && std::isfinite(g.horizonDistance_m[j]) && std::isfinite(g.horizonAngle_rad[j]) &&
             std::isfinite(g.effectiveHeight_m[j]);
    return ok;
}

const std::vector<Atmosphere>& atmospheres(std::vector<Atmosphere>& list, const TerrainPath& terrain,
                                           double refractivity_N, int firstEnd, int lastEnd) {
    list.clear();
    list.reserve(static_cast<std::size_t>(lastEnd - firstEnd + 1));
    for (int m = firstEnd; m <= lastEnd; ++m) list.push_back(pathAtmosphere(terrain, m, refractivity_N));
    return list;
}

} // namespace

double freeSpaceAtOneKm_dB(double freq_MHz) { return kFreeSpaceConstant_dB + 20.0 * std::log10(freq_MHz); }

double freeSpaceLoss_dB(double freq_MHz, double distance_m) {
    return freeSpaceAtOneKm_dB(freq_MHz) + 20.0 * std::log10(distance_m / 1000.0);
}

PointToPoint::PointToPoint(const TerrainPath& terrain, const LinkParameters& link, int firstEnd, int lastEnd,
                           PathBuffers* buffers)
    : m_terrain(terrain),
      m_link(link),
      m_radio(radioConstants(link.freq_MHz, link.permittivity, link.conductivity_Spm, link.vertical)),
      m_variability(variabilityOfLink(link.variability, m_radio.waveNumber_perm)),
      m_freeSpaceAtOneKm_dB(freeSpaceAtOneKm_dB(link.freq_MHz)),
      m_firstEnd(firstEnd),
      m_atmospheres(atmospheres(buffers != nullptr ? buffers->atmospheres : m_ownAtmospheres, terrain,
                                link.refractivity_N, firstEnd, lastEnd)),
      m_candidates(terrain, largestCurvature(m_atmospheres), buffers != nullptr ? &buffers->hull : nullptr,
                   buffers != nullptr ? &buffers->hullX_m : nullptr,
                   buffers != nullptr ? &buffers->hullHeight_m : nullptr),
      m_scratch(buffers != nullptr ? buffers->irregularity : m_ownScratch) {
    // Kept buffers, fresh guesses: each profile starts as a scratch of its own would.
    m_scratch.haveGuess = false;
    m_scratch.upperGuess_m = 0;
    m_scratch.lowerGuess_m = 0;
}

double PointToPoint::heightB_m(int m, Warnings& warnings) const {
    double h = m_link.heightB_m;
    if (m_link.heightBAboveSeaLevel) h -= m_terrain.ground_m(m);
    if (h < kLowestAntennaHeight_m) {
        h = kLowestAntennaHeight_m;
        warnings.raise(Warning::DefaultsSubstituted);
    }
    return h;
}

PathLoss PointToPoint::path(int m) {
    if (m_lastCandidate < m - 1) {
        m_candidates.addRun(m_lastCandidate + 1, m - 1);
        m_lastCandidate = m - 1;
    }

    PathLoss r;
    r.atmosphere = m_atmospheres[static_cast<std::size_t>(m - m_firstEnd)];
    double heightA = m_link.heightA_m;
    if (heightA < kLowestAntennaHeight_m) {
        heightA = kLowestAntennaHeight_m;
        r.warnings.raise(Warning::DefaultsSubstituted);
    }
    const double heightB = heightB_m(m, r.warnings);
    // A refractivity so high that the effective earth is flat or bends upward: no model.
    if (!(r.atmosphere.earthCurvature_perm > 0.0)) {
        r.warnings.raise(Warning::OutOfRange);
        return r;
    }

    const AntennaHeights antennas{heightA, heightB};
    const Horizons horizons = findHorizons(m_terrain, m, antennas, r.atmosphere.earthCurvature_perm, m_candidates.points());
    r.lineOfSight = horizons.lineOfSight;
    r.geometry = pointToPointGeometry(m_terrain, m, antennas, r.atmosphere, horizons, m_scratch);
    const ModelPath modelPath = makeModelPath(r.geometry, m_radio, r.atmosphere);
    const ReferenceAttenuation reference = referenceAttenuation(modelPath, m_link.twoRays, r.warnings);
    r.reference_dB = reference.attenuation_dB;
    r.region = reference.region;
    r.freeSpace_dB = m_freeSpaceAtOneKm_dB + 20.0 * std::log10(r.geometry.distance_m / 1000.0);
    r.loss_dB = r.freeSpace_dB + variabilityAttenuation_dB(reference.attenuation_dB, modelPath, m_variability, r.warnings);
    r.computed = finite(r);
    if (!r.computed) r.warnings.raise(Warning::OutOfRange);
    return r;
}

} // namespace vltdlx32::itm
