// Reading and checking the inputs of an LRnew call.
//   in : profile array (n, spacing m, elevations m), clutter table (m, fractions), classes,
//        record input fields (MHz, N-units, S/m, m, %)
//   out: the model's parameters, the clutter raise per point, city and forest shares
#include "vltdlx32/PropagationInputs.h"

#include "vltdlx32/itm/ModelConstants.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>

namespace vltdlx32 {

namespace {

constexpr int kCityHundreds = 1;
constexpr int kForestHundreds = 2;

// Bounds of what the call computes at all. Inside them and outside the model's own ranges
// the loss is computed with warning 4 ("may be meaningless"); beyond them the inputs
// describe no radio path on this planet, and the model's exponentials, square roots and
// index arithmetic leave the range where doubles and ints hold them (a spacing of 1e174 m
// once reached a float-to-int cast that overflows). Such a call is refused: warning 4, a
// total loss of 1000 dB, every other output 0.
//
// Half the earth's circumference: no two places are farther apart along the surface (the
// model itself stops at 2000 km).
constexpr double kLongestPath_m = 20'000'000.0;
// A spacing of a micrometre is still a path of millimetres; below, the distances of the
// model underflow into its logarithms.
constexpr double kSmallestSpacing_m = 1e-6;
// Ground, clutter tops and antennas within 100 km of sea level: ten times the deepest
// trench and the highest summit (the model's antennas go to 3000 m).
constexpr double kHighestPoint_m = 100'000.0;
// A decade beyond each end of the model's 20 MHz..20 GHz.
constexpr double kLowestFrequency_MHz = 2.0;
constexpr double kHighestFrequency_MHz = 200'000.0;
// Surface refractivity, N-units: dry air at sea level is near 270, the most humid near 450;
// the model warns outside 250..400. Negative or thousands of N-units describe no air.
constexpr double kLowestRefractivity_N = 0.0;
constexpr double kHighestRefractivity_N = 1000.0;
// Ground constants: sea water has a permittivity of 80 and 5 S/m; magnitudes a million
// times larger only feed the ground impedance with numbers near overflow.
constexpr double kLargestGroundConstant = 1e6;

PropagationInputs refuse(PropagationInputs in, const char* reason) {
    in.computable = false;
    in.reason = reason;
    return in;
}

bool within(double value, double low, double high) { return value >= low && value <= high; }   // false for NaN

// A percentage outside 0..100 is clamped, with the model's "default substituted" warning.
double percentage(double value, itm::Warnings& warnings) {
    if (value < 0.0 || value > 100.0) {
        warnings.raise(itm::Warning::DefaultsSubstituted);
        return std::clamp(value, 0.0, 100.0);
    }
    return value;
}

// A time, location or situation percentage: the model takes only 0 < p < 100, whose standard
// normal deviate is finite. At 0, at 100 and beyond it refuses; the call computes on with the
// value clamped as it always has (so the loss stays what it was) and grades the result out of
// range.
double modelPercentage(double value, itm::Warnings& warnings) {
    if (!(value > 0.0 && value < 100.0)) warnings.raise(itm::Warning::OutOfRange);
    return percentage(value, warnings);
}

// Inputs the published model refuses though the call can still compute with them: the
// surface refractivity handed in outside 250..400 N-units (the model checks it again at the
// path's mean elevation), a polarisation other than horizontal (0) or vertical (1, and here
// any other non-zero value), a ground that does not conduct. Graded out of range; nothing
// else changes.
void gradeRefusedInputs(const itm::LinkParameters& link, int32_t polarization, itm::Warnings& warnings) {
    if (link.refractivity_N < itm::kRefractivityLimitLow_N || link.refractivity_N > itm::kRefractivityLimitHigh_N ||
        (polarization != 0 && polarization != 1) || !(link.conductivity_Spm > 0.0))
        warnings.raise(itm::Warning::OutOfRange);
}

// Height above the ground at end A, resolving the sea-level flag.
double aboveGround(double height_m, double ground_m) {
    return height_m > VLT_ANTENNA_ASL_FLAG - 1.0 ? height_m - VLT_ANTENNA_ASL_FLAG - ground_m : height_m;
}

// The record's input fields, copied out of the packed record (PropagationCall.h says why).
struct RecordInputs {
    double freq_MHz, refractivity_N, permittivity, conductivity_Spm;
    double txHeight_m, rxHeight_m;
    double time_pct, location_pct, situation_pct, city_pct, forest_pct;
    int32_t polarization, climate, variabilityMode, propagationMode, pointCount;
};

RecordInputs recordInputs(const PropagationRecord& r) {
    return {getField(r, field::frequency_MHz),   getField(r, field::refractivity_N),
            getField(r, field::permittivity),    getField(r, field::conductivity_Spm),
            getField(r, field::txHeight_m),      getField(r, field::rxHeight_m),
            getField(r, field::timePercent),     getField(r, field::locationPercent),
            getField(r, field::situationPercent), getField(r, field::city),
            getField(r, field::forest),          getField(r, field::polarization),
            getField(r, field::climate),         getField(r, field::variabilityMode),
            getField(r, field::propagationMode), getField(r, field::pointCount)};
}

// Whether any of the classes is not 0, the bytes taken eight at a time (land cover off leaves
// every point in class 0).
bool anyClassBesideZero(const uint8_t* classes, std::size_t count) {
    uint64_t any = 0;
    std::size_t i = 0;
    for (; i + 8 <= count; i += 8) {
        uint64_t eight;
        std::memcpy(&eight, classes + i, sizeof eight);
        any |= eight;
    }
    for (; i < count; ++i) any |= classes[i];
    return any != 0;
}

} // namespace

PropagationInputs readPropagationInputs(const double* elevations, const double* clutterHeights_m,
                                        const double* clutterDensities, const uint8_t* landCoverClasses,
                                        const PropagationRecord& record) {
    const RecordInputs r = recordInputs(record);
    PropagationInputs in;
    in.allPoints = r.pointCount == 0;
    if (elevations == nullptr) return refuse(std::move(in), "no profile");
    const double count = elevations[1];
    if (!(count >= 0.5 && count < VLT_PROFILE_MAX_INTERVALS + 0.5))   // false for NaN
        return refuse(std::move(in), "interval count outside 1..1002");
    in.intervals = static_cast<int>(std::lround(count));
    in.spacing_m = elevations[2];
    if (!within(in.spacing_m, kSmallestSpacing_m, kLongestPath_m / in.intervals))
        return refuse(std::move(in), "spacing not between a micrometre and a path of 20000 km");
    in.ground_m = std::span<const double>(elevations + 3, static_cast<std::size_t>(in.intervals) + 1);
    if (!std::all_of(in.ground_m.begin(), in.ground_m.end(),
                     [](double z) { return within(z, -kHighestPoint_m, kHighestPoint_m); }))
        return refuse(std::move(in), "elevation not a number within 100 km of sea level");

    const double numbers[] = {r.freq_MHz,   r.refractivity_N, r.permittivity, r.conductivity_Spm,
                              r.txHeight_m, r.rxHeight_m,     r.time_pct,     r.location_pct,
                              r.situation_pct};
    if (!std::all_of(std::begin(numbers), std::end(numbers), [](double v) { return std::isfinite(v); }))
        return refuse(std::move(in), "input field not a number");
    if (!within(r.freq_MHz, kLowestFrequency_MHz, kHighestFrequency_MHz))
        return refuse(std::move(in), "frequency outside 2 MHz..200 GHz");
    if (!within(r.refractivity_N, kLowestRefractivity_N, kHighestRefractivity_N))
        return refuse(std::move(in), "surface refractivity outside 0..1000 N-units");
    if (!within(r.permittivity, -kLargestGroundConstant, kLargestGroundConstant) ||
        !within(r.conductivity_Spm, -kLargestGroundConstant, kLargestGroundConstant))
        return refuse(std::move(in), "ground constant beyond a million");

    itm::LinkParameters& link = in.link;
    link.freq_MHz = r.freq_MHz;
    link.refractivity_N = r.refractivity_N;
    link.permittivity = r.permittivity;
    link.conductivity_Spm = r.conductivity_Spm;
    link.vertical = r.polarization != 0;
    link.heightA_m = aboveGround(r.txHeight_m, in.ground_m.front());
    link.heightBAboveSeaLevel = r.rxHeight_m > VLT_ANTENNA_ASL_FLAG - 1.0;
    link.heightB_m = link.heightBAboveSeaLevel ? r.rxHeight_m - VLT_ANTENNA_ASL_FLAG : r.rxHeight_m;
    // Above the ground (A) or above the ground or sea level (B): bounded, so is its height
    // above any point of the path.
    if (!within(link.heightA_m, -kHighestPoint_m, kHighestPoint_m) ||
        !within(link.heightB_m, -kHighestPoint_m, kHighestPoint_m))
        return refuse(std::move(in), "antenna height beyond 100 km");

    // Variability mode: hundreds ask for city or forest loss, the rest is the model's mode.
    const int hundreds = r.variabilityMode >= 0 ? r.variabilityMode / 100 : 0;
    link.variability.mode = r.variabilityMode >= 0 ? r.variabilityMode % 100 : r.variabilityMode;
    link.variability.climate = r.climate;
    link.variability.time_pct = modelPercentage(r.time_pct, in.warnings);
    link.variability.location_pct = modelPercentage(r.location_pct, in.warnings);
    link.variability.situation_pct = modelPercentage(r.situation_pct, in.warnings);
    gradeRefusedInputs(link, r.polarization, in.warnings);
    if (hundreds > kForestHundreds) in.warnings.raise(itm::Warning::DefaultsSubstituted);

    if (r.propagationMode >= 0 && r.propagationMode <= 2) {
        link.twoRays = static_cast<itm::TwoRayMode>(r.propagationMode);
    } else {
        link.twoRays = itm::TwoRayMode::Normal;
        in.warnings.raise(itm::Warning::DefaultsSubstituted);
    }

    const ClutterTable table{clutterHeights_m, clutterDensities};
    const auto share = [&in](double pct) {
        if (!std::isfinite(pct)) {
            in.warnings.raise(itm::Warning::DefaultsSubstituted);
            return 0.0;
        }
        return percentage(pct, in.warnings) / 100.0;
    };
    if (hundreds == kCityHundreds) in.cityShare = share(r.city_pct);
    if (hundreds == kForestHundreds) in.forestShare = share(r.forest_pct);
    in.cityClutter_m = table.height_m(kUrbanClass);
    in.forestClutter_m = table.height_m(kForestClass);
    if ((in.cityShare > 0.0 && in.cityClutter_m > kHighestPoint_m) ||
        (in.forestShare > 0.0 && in.forestClutter_m > kHighestPoint_m))
        return refuse(std::move(in), "clutter height beyond 100 km");

    if (landCoverClasses != nullptr && clutterHeights_m != nullptr && clutterDensities != nullptr) {
        // The raise of each class once: the classes are few, the points many.
        std::array<double, kLandCoverClassCount> raise{};
        for (int c = 0; c < kLandCoverClassCount; ++c) raise[std::size_t(c)] = table.raise_m(c);
        // Most profiles are all class 0 (land cover off), which raises nothing: their clutter
        // list stays empty, as the loop below would leave it, after a look at the classes alone.
        if (raise[0] == 0.0 && !anyClassBesideZero(landCoverClasses + 3, in.ground_m.size())) {
            in.computable = true;
            return in;
        }
        in.clutter_m.resize(in.ground_m.size());
        bool any = false;
        for (std::size_t i = 0; i < in.clutter_m.size(); ++i) {
            // Classes beyond the table count as its last, as raise_m takes them.
            in.clutter_m[i] = raise[std::min<std::size_t>(landCoverClasses[3 + i], kLandCoverClassCount - 1)];
            if (in.clutter_m[i] > kHighestPoint_m) return refuse(std::move(in), "clutter height beyond 100 km");
            any = any || in.clutter_m[i] != 0.0;
        }
        if (!any) in.clutter_m.clear();
    }
    in.computable = true;
    return in;
}

} // namespace vltdlx32
