/* The Longley-Rice call of the computation library: LRnew and its PropagationRecord.
 * Included by vltdlx32/vltdlx32.h; plain C.
 *
 * LRnew computes the basic transmission loss along a terrain profile with the irregular
 * terrain model (Longley-Rice) version 1.2.2 in point-to-point mode, with time, location and
 * situation variability, as the published algorithm defines it (G. A. Hufford, "The ITS
 * Irregular Terrain Model, version 1.2.2: The Algorithm"; NTIA Report 82-100), from
 * 20 MHz to 20 GHz. On top of the model the library adds, as its own choices:
 *
 * Land cover. Every point between the two ends is raised by the clutter height of its land-
 * cover class times the class's clutter density (the share of the ground the clutter covers,
 * taken as at most 1): the mean height of the canopy or roofs over the cell. A closed forest
 * or a town thus acts as raised ground for the horizons and the terrain statistics; sparse
 * trees or crops barely count. The two ends keep their ground elevation: the antennas stand
 * on the ground. With land cover off every class is 0 ("Water", no clutter).
 *
 * City and forest losses. Variability mode + 100 asks for a city loss with the city field
 * holding the percentage of built-up area; + 200 for a forest loss with the forest field
 * holding the percentage of forest. Each end whose antenna is lower than the representative
 * clutter (the clutter height of class 13 "Urban and Built-up" for a city, of class 5
 * "Mixed Forest" for a forest) gets the height-gain terminal correction of Recommendation
 * ITU-R P.2108 (section 3.1: diffraction over the clutter edge, 27 m street width, frequency
 * taken within 30 MHz..3 GHz), weighted by the percentage as the share of locations within
 * that clutter. The loss is written back into the same field in dB and is part of the total.
 *
 * Two-ray modes (propagation mode field), for the line-of-sight region:
 *   0 two-ray normal: the published model, whose line-of-sight curve smooths away the
 *     interference lobes of the direct and the ground-reflected ray near the antennas;
 *   1 two-ray interference: the published curve plus the lobes and nulls it smooths away
 *     (nulls limited to 30 dB); the loss may fall below free space at a lobe, hence
 *     optimistic there;
 *   2 no two-ray: the ground reflection left out; the direct ray alone, still weighted
 *     against the diffraction line by the terrain roughness as the model does.
 *
 * Antenna heights: a height above 99999 m is 100000 plus the elevation of the antenna top
 * above sea level; the library subtracts the ground elevation of that end. Antennas lower
 * than 0.1 m above the ground (an antenna top below the ground included) are taken as 0.1 m.
 *
 * Warning code: the model's own grading of its input, the most severe that applied to the
 * whole path: 0 none; 1 parameters close to their limits; 2 impossible parameters, a default
 * was used (climate outside 1..7 becomes 5, an unknown mode of variability 0, an unknown
 * propagation mode 0, antennas below 0.1 m, city or forest percentages outside 0..100
 * clamped); 3 internal calculations out of range (horizon angles above 200 mrad, horizons far
 * from the smooth-earth ones); 4 parameters out of range or refused by the model (frequency
 * outside 20 MHz..20 GHz, antennas outside 0.5..3000 m, surface refractivity outside
 * 250..400 N as handed in or at the path's mean elevation, a polarisation other than 0 or 1,
 * a ground conductivity of 0 or less, a time, location or situation percentage of 0, 100 or
 * beyond, distance outside 1..2000 km...): the loss is still computed, exactly as without the
 * warning (a polarisation other than 0 counts as vertical, percentages are clamped to
 * 0..100), but may be meaningless. When no finite loss can be computed at all
 * the code is 4, the total loss 1000 dB and every other output 0: no profile, values that are
 * not numbers, or inputs that describe no radio path on the earth (a spacing below 1e-6 m or
 * a path longer than 20000 km, elevations, antenna heights or clutter beyond 100 km, a
 * frequency outside 2 MHz..200 GHz, a surface refractivity outside 0..1000 N, ground
 * constants beyond 1e6).
 *
 * Every output is finite for every input.
 */
#ifndef VLTDLX32_PROPAGATION_CALL_H
#define VLTDLX32_PROPAGATION_CALL_H

#include "vltdlx32/vltdlx32_api.h"

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Antenna heights above this are 100000 + an elevation above sea level. */
#define VLT_ANTENNA_ASL_FLAG 100000.0
/* Total loss after a call that could not compute. */
#define VLT_LOSS_NOT_COMPUTED 1000.0
/* Highest number of intervals of a profile: index 3 + n stays within the arrays of 1006. */
#define VLT_PROFILE_MAX_INTERVALS 1002

/* The record exchanged with LRnew: little-endian, packed, 208 bytes. in = read by the
 * library, out = written by it. */
#pragma pack(push, 1)
typedef struct PropagationRecord {
    double frequency_MHz;           /*   0 in                                              */
    double refractivity_N;          /*   8 in  surface refractivity N0 at sea level         */
    double permittivity;            /*  16 in  relative permittivity of the ground          */
    double conductivity_Spm;        /*  24 in  ground conductivity, S/m                     */
    int32_t polarization;           /*  32 in  0 horizontal, 1 vertical                     */
    int32_t climate;                /*  36 in  radio climate 1..7                           */
    int32_t variabilityMode;        /*  40 in  0 spot, 1 accidental, 2 mobile, 3 broadcast;
                                                + 100 city, + 200 forest                    */
    double txHeight_m;              /*  44 in  antenna above ground at end A (point 0)      */
    double rxHeight_m;              /*  52 in  antenna above ground at end B                */
    double timePercent;             /*  60 in                                              */
    double locationPercent;         /*  68 in                                              */
    double situationPercent;        /*  76 in                                              */
    int32_t propagationMode;        /*  84 in  0 two-ray normal, 1 interference, 2 none     */
    int32_t pointCount;             /*  88 in  0: loss at every point as well; else total   */
    double totalLoss_dB;            /*  92 out basic transmission loss of the whole path    */
    double terrainIrregularity_m;   /* 100 out Delta h                                      */
    double distance_m;              /* 108 out path length                                  */
    double horizonDistanceA_m;      /* 116 out                                              */
    double horizonDistanceB_m;      /* 124 out                                              */
    double horizonAngleA_rad;       /* 132 out elevation of the horizon ray at end A        */
    double horizonAngleB_rad;       /* 140 out                                              */
    double earthCurvature_perm;     /* 148 out effective earth curvature, 1/m               */
    double freeSpaceLoss_dB;        /* 156 out                                              */
    double obstructionLoss_dB;      /* 164 out median excess over free space (A_ref)        */
    double surfaceRefractivity_N;   /* 172 out Ns at the path's mean elevation              */
    double city;                    /* 180 in  % built-up area; out city loss, dB           */
    double forest;                  /* 188 in  % forest; out forest loss, dB                */
    int32_t warningCode;            /* 196 out 0..4, see above                              */
    int32_t lineOfSight;            /* 200 out 1: no terrain above the ray between antennas */
    int32_t scatter;                /* 204 out without line of sight: 1 troposcatter,
                                                0 diffraction                               */
} PropagationRecord;
#pragma pack(pop)

/* Loss along the profile.
 *   elevations: 1006 doubles: [1] n intervals (1..1002), [2] spacing m, [3 + i] ground
 *               elevation of point i = 0..n, m; point 0 is end A.
 *   pathLosses: 1006 doubles, out: with pointCount 0, [3 + i] the loss from end A to point
 *               i (0 at point 0, the loss of the path 0..i at every other point, at least
 *               0.01 dB; 1000 where nothing could be computed); untouched otherwise.
 *   clutterHeights_m, clutterDensities: 16 doubles each, per land-cover class 0..15.
 *   landCoverClasses: 1006 bytes, [3 + i] the class of point i (above 15 counts as 15).
 *   record: inputs and outputs as above.
 * Null arrays count as absent (no profile, no clutter, class 0). Returns the warning code,
 * or -1 without a record. Thread-safe: nothing is kept between calls. */
VLTDLX32_API int32_t LRnew(const double* elevations, double* pathLosses, const double* clutterHeights_m,
                           const double* clutterDensities, const uint8_t* landCoverClasses,
                           PropagationRecord* record);

#ifdef __cplusplus
}
#endif

#ifdef __cplusplus
#include <cstddef>
static_assert(sizeof(double) == 8 && sizeof(int32_t) == 4);
static_assert(sizeof(PropagationRecord) == 208);
static_assert(offsetof(PropagationRecord, frequency_MHz) == 0);
static_assert(offsetof(PropagationRecord, refractivity_N) == 8);
static_assert(offsetof(PropagationRecord, permittivity) == 16);
static_assert(offsetof(PropagationRecord, conductivity_Spm) == 24);
static_assert(offsetof(PropagationRecord, polarization) == 32);
static_assert(offsetof(PropagationRecord, climate) == 36);
static_assert(offsetof(PropagationRecord, variabilityMode) == 40);
static_assert(offsetof(PropagationRecord, txHeight_m) == 44);
static_assert(offsetof(PropagationRecord, rxHeight_m) == 52);
static_assert(offsetof(PropagationRecord, timePercent) == 60);
static_assert(offsetof(PropagationRecord, locationPercent) == 68);
static_assert(offsetof(PropagationRecord, situationPercent) == 76);
static_assert(offsetof(PropagationRecord, propagationMode) == 84);
static_assert(offsetof(PropagationRecord, pointCount) == 88);
static_assert(offsetof(PropagationRecord, totalLoss_dB) == 92);
static_assert(offsetof(PropagationRecord, terrainIrregularity_m) == 100);
static_assert(offsetof(PropagationRecord, distance_m) == 108);
static_assert(offsetof(PropagationRecord, horizonDistanceA_m) == 116);
static_assert(offsetof(PropagationRecord, horizonDistanceB_m) == 124);
static_assert(offsetof(PropagationRecord, horizonAngleA_rad) == 132);
static_assert(offsetof(PropagationRecord, horizonAngleB_rad) == 140);
static_assert(offsetof(PropagationRecord, earthCurvature_perm) == 148);
static_assert(offsetof(PropagationRecord, freeSpaceLoss_dB) == 156);
static_assert(offsetof(PropagationRecord, obstructionLoss_dB) == 164);
static_assert(offsetof(PropagationRecord, surfaceRefractivity_N) == 172);
static_assert(offsetof(PropagationRecord, city) == 180);
static_assert(offsetof(PropagationRecord, forest) == 188);
static_assert(offsetof(PropagationRecord, warningCode) == 196);
static_assert(offsetof(PropagationRecord, lineOfSight) == 200);
static_assert(offsetof(PropagationRecord, scatter) == 204);

/* C++ access to the record. Most of its doubles sit at offsets that are not multiples of 8
 * (44, 52, 92, ...). Reading or assigning a member through the record itself is fine, but a
 * reference or pointer bound to one (std::max, std::clamp, a const double& parameter, a test
 * macro) claims an alignment the address does not have: undefined behaviour, which the
 * sanitizers report and an optimiser may act on. Every reader and writer in C++ therefore
 * copies the bytes with memcpy through getField / setField, named by the field constants
 * below; offsets come from the struct itself, so the layout stays the one asserted above. */
#include <cstring>
#include <type_traits>

namespace vltdlx32 {

template <typename T, std::size_t Offset>
struct Field {
    using Type = T;
    static constexpr std::size_t offset = Offset;
    static_assert(Offset + sizeof(T) <= sizeof(PropagationRecord));
};

namespace field {
inline constexpr Field<double, offsetof(PropagationRecord, frequency_MHz)> frequency_MHz{};
inline constexpr Field<double, offsetof(PropagationRecord, refractivity_N)> refractivity_N{};
inline constexpr Field<double, offsetof(PropagationRecord, permittivity)> permittivity{};
inline constexpr Field<double, offsetof(PropagationRecord, conductivity_Spm)> conductivity_Spm{};
inline constexpr Field<int32_t, offsetof(PropagationRecord, polarization)> polarization{};
inline constexpr Field<int32_t, offsetof(PropagationRecord, climate)> climate{};
inline constexpr Field<int32_t, offsetof(PropagationRecord, variabilityMode)> variabilityMode{};
inline constexpr Field<double, offsetof(PropagationRecord, txHeight_m)> txHeight_m{};
inline constexpr Field<double, offsetof(PropagationRecord, rxHeight_m)> rxHeight_m{};
inline constexpr Field<double, offsetof(PropagationRecord, timePercent)> timePercent{};
inline constexpr Field<double, offsetof(PropagationRecord, locationPercent)> locationPercent{};
inline constexpr Field<double, offsetof(PropagationRecord, situationPercent)> situationPercent{};
inline constexpr Field<int32_t, offsetof(PropagationRecord, propagationMode)> propagationMode{};
inline constexpr Field<int32_t, offsetof(PropagationRecord, pointCount)> pointCount{};
inline constexpr Field<double, offsetof(PropagationRecord, totalLoss_dB)> totalLoss_dB{};
inline constexpr Field<double, offsetof(PropagationRecord, terrainIrregularity_m)> terrainIrregularity_m{};
inline constexpr Field<double, offsetof(PropagationRecord, distance_m)> distance_m{};
inline constexpr Field<double, offsetof(PropagationRecord, horizonDistanceA_m)> horizonDistanceA_m{};
inline constexpr Field<double, offsetof(PropagationRecord, horizonDistanceB_m)> horizonDistanceB_m{};
inline constexpr Field<double, offsetof(PropagationRecord, horizonAngleA_rad)> horizonAngleA_rad{};
inline constexpr Field<double, offsetof(PropagationRecord, horizonAngleB_rad)> horizonAngleB_rad{};
inline constexpr Field<double, offsetof(PropagationRecord, earthCurvature_perm)> earthCurvature_perm{};
inline constexpr Field<double, offsetof(PropagationRecord, freeSpaceLoss_dB)> freeSpaceLoss_dB{};
inline constexpr Field<double, offsetof(PropagationRecord, obstructionLoss_dB)> obstructionLoss_dB{};
inline constexpr Field<double, offsetof(PropagationRecord, surfaceRefractivity_N)> surfaceRefractivity_N{};
inline constexpr Field<double, offsetof(PropagationRecord, city)> city{};
inline constexpr Field<double, offsetof(PropagationRecord, forest)> forest{};
inline constexpr Field<int32_t, offsetof(PropagationRecord, warningCode)> warningCode{};
inline constexpr Field<int32_t, offsetof(PropagationRecord, lineOfSight)> lineOfSight{};
inline constexpr Field<int32_t, offsetof(PropagationRecord, scatter)> scatter{};
} // namespace field

template <typename T, std::size_t Offset>
T getField(const PropagationRecord& record, Field<T, Offset>) {
    T value;
    std::memcpy(&value, reinterpret_cast<const unsigned char*>(&record) + Offset, sizeof value);
    return value;
}

template <typename T, std::size_t Offset>
void setField(PropagationRecord& record, Field<T, Offset>, std::type_identity_t<T> value) {
    std::memcpy(reinterpret_cast<unsigned char*>(&record) + Offset, &value, sizeof value);
}

} // namespace vltdlx32
#endif

#endif /* VLTDLX32_PROPAGATION_CALL_H */
