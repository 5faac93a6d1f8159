#pragma once
// The irregular terrain model in point-to-point mode over one terrain profile [ALG]
// (keys in itm/Sources.h): the loss of the path from point 0 to point m, for one m or for
// every m in turn. Paths share what does not depend on their far end: the running sums of
// the terrain, the horizon candidates of end A (one hull grown point by point), and the
// radio constants.
#include "vltdlx32/itm/HorizonSearch.h"
#include "vltdlx32/itm/ModelTypes.h"
#include "vltdlx32/itm/TerrainIrregularity.h"
#include "vltdlx32/itm/TerrainPath.h"
#include "vltdlx32/itm/Variability.h"

#include <vector>

namespace vltdlx32::itm {

// The link, apart from the terrain. Values are expected finite; the model grades the rest.
struct LinkParameters {
    double freq_MHz = 0;
    double refractivity_N = 301;       // N0, at sea level
    double permittivity = 15;
    double conductivity_Spm = 0.005;
    bool vertical = false;
    VariabilityRequest variability;
    TwoRayMode twoRays = TwoRayMode::Normal;
    double heightA_m = 0;               // antenna above the ground at point 0
    // Antenna at the far end: above its ground, or its top above sea level.
    double heightB_m = 0;
    bool heightBAboveSeaLevel = false;
};

// Antenna heights below this (an antenna top given below the ground included) are taken as
// this height: the model needs a terminal above the surface.
inline constexpr double kLowestAntennaHeight_m = 0.1;

struct PathLoss {
    bool computed = false;         // false when the model gave no finite result
    double loss_dB = 0;            // basic transmission loss at the requested percentages
    double freeSpace_dB = 0;
    double reference_dB = 0;       // A_ref, the median excess over free space
    PropagationRegion region = PropagationRegion::LineOfSight;
    bool lineOfSight = true;       // no terrain above the ray between the antennas
    PathGeometry geometry;
    Atmosphere atmosphere;
    Warnings warnings;
};

// Working memory of the paths of a profile that a caller keeps for its next profile: a call
// for one path is made a million times over (a coverage's blocks), and allocating these each
// time cost as much as some steps of the model. One PointToPoint at a time may use them.
struct PathBuffers {
    std::vector<double> terrain;          // TerrainPath's surface and sums
    std::vector<int> hull;                // HorizonCandidates' vertices
    std::vector<double> hullX_m;
    std::vector<double> hullHeight_m;
    std::vector<Atmosphere> atmospheres;
    IrregularityScratch irregularity;
};

class PointToPoint {
public:
    // Paths firstEnd..lastEnd (1 <= firstEnd <= lastEnd <= intervals) will be asked for, in
    // increasing order. terrain and link (and buffers, when given) must outlive this object.
    PointToPoint(const TerrainPath& terrain, const LinkParameters& link, int firstEnd, int lastEnd,
                 PathBuffers* buffers = nullptr);

    // The loss of the path 0..m.
    PathLoss path(int m);

private:
    double heightB_m(int m, Warnings& warnings) const;

    const TerrainPath& m_terrain;
    const LinkParameters& m_link;
    RadioConstants m_radio;
    VariabilityOfLink m_variability;   // what every path shares (worked out once)
    double m_freeSpaceAtOneKm_dB;
    int m_firstEnd;
    std::vector<Atmosphere> m_ownAtmospheres;
    const std::vector<Atmosphere>& m_atmospheres;   // per path end firstEnd..lastEnd
    HorizonCandidates m_candidates;
    int m_lastCandidate = 0;
    IrregularityScratch m_ownScratch;
    IrregularityScratch& m_scratch;
};

// Free-space basic transmission loss, dB, for f in MHz and d in m: its value at 1 km plus
// 20 log10(d / 1 km).
double freeSpaceLoss_dB(double freq_MHz, double distance_m);
double freeSpaceAtOneKm_dB(double freq_MHz);

} // namespace vltdlx32::itm
