// The C edge LRnew: what the program hands in and reads back.
#include "tests/vltdlx32/LinkFixtures.h"

#include "vltdlx32/ClutterModel.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <thread>

using namespace linkfixtures;

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

bool allOutputsFinite(const PropagationRecord& r) {
    const double outputs[] = {r.totalLoss_dB,      r.terrainIrregularity_m, r.distance_m,        r.horizonDistanceA_m,
                              r.horizonDistanceB_m, r.horizonAngleA_rad,    r.horizonAngleB_rad, r.earthCurvature_perm,
                              r.freeSpaceLoss_dB,  r.obstructionLoss_dB,    r.surfaceRefractivity_N, r.city, r.forest};
    for (double v : outputs)
        if (!std::isfinite(v)) return false;
    return true;
}

double freeSpace_dB(double f_MHz, double d_km) { return 32.45 + 20.0 * std::log10(f_MHz) + 20.0 * std::log10(d_km); }

PropagationRecord totalOnly(PropagationRecord r, const Profile& p) {
    r.pointCount = p.intervals();
    return r;
}

TEST(LRnew, AShortClearPathLosesWhatFreeSpaceLoses) {
    for (double f : {146.0, 450.0, 2400.0, 10000.0}) {
        const Profile p = flatProfile(100, 20.0, 0.0);   // 2 km over level ground
        PropagationRecord r = exampleRecord();
        r.frequency_MHz = f;
        r.txHeight_m = r.rxHeight_m = 30;
        const CallResult call = callLRnew(p, totalOnly(r, p));
        EXPECT_NEAR(call.record.totalLoss_dB, freeSpace_dB(f, 2.0), 0.01) << f;
        EXPECT_NEAR(call.record.freeSpaceLoss_dB, freeSpace_dB(f, 2.0), 1e-9) << f;
        EXPECT_EQ(call.record.lineOfSight, 1);
    }
}

TEST(LRnew, TheRecordAndItsFieldsKeepTheirPlaces) {
    static_assert(sizeof(PropagationRecord) == 208);
    PropagationRecord r{};
    const auto* base = reinterpret_cast<const unsigned char*>(&r);
    EXPECT_EQ(reinterpret_cast<const unsigned char*>(&r.txHeight_m) - base, 44);
    EXPECT_EQ(reinterpret_cast<const unsigned char*>(&r.totalLoss_dB) - base, 92);
    EXPECT_EQ(reinterpret_cast<const unsigned char*>(&r.scatter) - base, 204);
}

TEST(LRnew, ABeyondTheHorizonPathReportsDiffractionAndItsHorizons) {
    const Profile p = ridgeProfile(300, 100.0);   // 30 km with a 300 m ridge in the middle
    PropagationRecord r = exampleRecord();
    r.frequency_MHz = 146;
    r.txHeight_m = 10;
    r.rxHeight_m = 2;
    const CallResult call = callLRnew(p, totalOnly(r, p));
    const PropagationRecord& out = call.record;
    EXPECT_EQ(out.lineOfSight, 0);
    EXPECT_EQ(out.scatter, 0);
    EXPECT_GT(double(out.obstructionLoss_dB), 10.0);
    EXPECT_NEAR(out.horizonDistanceA_m + out.horizonDistanceB_m, 30000.0, 2000.0);
    EXPECT_GT(double(out.horizonAngleA_rad), 0.0);
    EXPECT_GT(double(out.horizonAngleB_rad), 0.0);
    EXPECT_NEAR(out.totalLoss_dB, out.freeSpaceLoss_dB + out.obstructionLoss_dB, 3.0);
}

TEST(LRnew, AVeryLongSeaPathIsTroposcatter) {
    const Profile p = seaProfile(1000, 500.0);   // 500 km
    PropagationRecord r = exampleRecord();
    r.frequency_MHz = 900;
    r.txHeight_m = 50;
    r.rxHeight_m = 50;
    const CallResult call = callLRnew(p, totalOnly(r, p));
    EXPECT_EQ(call.record.lineOfSight, 0);
    EXPECT_EQ(call.record.scatter, 1);
    EXPECT_TRUE(allOutputsFinite(call.record));
}

struct InvalidCase {
    const char* name;
    double freq_MHz, txHeight_m, n0;
    friend void PrintTo(const InvalidCase& c, std::ostream* os) { *os << c.name; }
};

class OutOfRangeInput : public ::testing::TestWithParam<InvalidCase> {};

TEST_P(OutOfRangeInput, IsComputedWithWarningFourAndFiniteOutputs) {
    const Profile p = itsExampleProfile();
    PropagationRecord r = exampleRecord();
    r.frequency_MHz = GetParam().freq_MHz;
    r.txHeight_m = GetParam().txHeight_m;
    r.refractivity_N = GetParam().n0;
    const CallResult call = callLRnew(p, r);
    EXPECT_EQ(call.record.warningCode, 4);
    EXPECT_EQ(call.answer, 4);
    EXPECT_TRUE(allOutputsFinite(call.record));
    EXPECT_LT(double(call.record.totalLoss_dB), VLT_LOSS_NOT_COMPUTED);
    for (int i = 1; i <= p.intervals(); ++i) {
        ASSERT_TRUE(std::isfinite(call.losses[3 + i]) && call.losses[3 + i] > 0.0) << i;
    }
}

INSTANTIATE_TEST_SUITE_P(Model, OutOfRangeInput,
                         ::testing::Values(InvalidCase{"TenMegahertz", 10, 15, 301}, InvalidCase{"TenCentimetreAntenna", 3500, 0.1, 301},
                                           InvalidCase{"Refractivity100", 3500, 15, 100},
                                           InvalidCase{"ThirtyGigahertz", 30000, 15, 301}),
                         [](const ::testing::TestParamInfo<InvalidCase>& info) { return std::string(info.param.name); });

TEST(LRnew, MildlyOutOfRangeInputIsACaution) {
    PropagationRecord r = exampleRecord();
    r.frequency_MHz = 30;   // below 40 MHz, above 20 MHz
    r.txHeight_m = 500;
    EXPECT_EQ(callLRnew(flatProfile(200, 50, 0), r).record.warningCode, 1);
}

struct UncomputableCase {
    const char* name;
    int intervals;          // written to elevations[1]
    double spacing_m;
    double elevation;       // written to point 2
    double freq_MHz;
    double percent;
    bool expectLossArray;   // the count is usable, so the per-point array is filled
    friend void PrintTo(const UncomputableCase& c, std::ostream* os) { *os << c.name; }
};

class UncomputableInput : public ::testing::TestWithParam<UncomputableCase> {};

TEST_P(UncomputableInput, GivesWarningFourAThousandDecibelsAndZeroes) {
    const UncomputableCase& c = GetParam();
    Profile p = flatProfile(50, 30, 100);
    std::vector<double> elevations = p.elevations();
    elevations[1] = c.intervals;
    elevations[2] = c.spacing_m;
    elevations[3 + 2] = c.elevation;
    PropagationRecord r = exampleRecord();
    r.frequency_MHz = c.freq_MHz;
    r.timePercent = c.percent;
    r.city = 55;   // an input overwritten by the call
    std::vector<double> losses(kArraySize, -7.0);
    const int32_t answer = LRnew(elevations.data(), losses.data(), nullptr, nullptr, nullptr, &r);
    EXPECT_EQ(answer, 4);
    EXPECT_EQ(r.warningCode, 4);
    EXPECT_EQ(double(r.totalLoss_dB), 1000.0);
    EXPECT_EQ(double(r.freeSpaceLoss_dB), 0.0);
    EXPECT_EQ(double(r.horizonDistanceA_m), 0.0);
    EXPECT_EQ(double(r.city), 0.0);
    EXPECT_EQ(r.lineOfSight, 0);
    if (c.expectLossArray) {
        EXPECT_EQ(losses[3], 0.0);
        for (int i = 1; i <= c.intervals; ++i) ASSERT_EQ(losses[3 + i], 1000.0) << i;
        EXPECT_EQ(losses[3 + c.intervals + 1], -7.0);
    } else {
        for (double v : losses) ASSERT_EQ(v, -7.0);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Inputs, UncomputableInput,
    ::testing::Values(UncomputableCase{"NoIntervals", 0, 30, 100, 3500, 50, false},
                      UncomputableCase{"MoreIntervalsThanTheArrayHolds", 1003, 30, 100, 3500, 50, false},
                      UncomputableCase{"ZeroSpacing", 50, 0, 100, 3500, 50, true},
                      UncomputableCase{"NegativeSpacing", 50, -30, 100, 3500, 50, true},
                      UncomputableCase{"ElevationNotANumber", 50, 30, kNaN, 3500, 50, true},
                      UncomputableCase{"ZeroFrequency", 50, 30, 100, 0, 50, true},
                      UncomputableCase{"FrequencyNotANumber", 50, 30, 100, kNaN, 50, true},
                      UncomputableCase{"PercentageNotANumber", 50, 30, 100, 3500, kNaN, true}),
    [](const ::testing::TestParamInfo<UncomputableCase>& info) { return std::string(info.param.name); });

// Inputs that describe no radio path at all: the call refuses them at the door (warning 4,
// 1000 dB, zeroes); inputs just inside its bounds, or an antenna under the ground, are
// computed with warning 4. Never a non-finite output nor undefined behaviour (the sanitizer
// build runs this table).
struct AbsurdCase {
    const char* name;
    void (*change)(std::vector<double>& elevations, PropagationRecord& r, ClutterTables& clutter);
    // Refused: 1000 dB and zeroes. Computed: a loss below 1000 dB. AtTheDoor: let in, and
    // whatever the model makes of it (it may find no loss, or one above 1000 dB) is finite.
    enum class Expect { Refused, Computed, AtTheDoor } expect;
    bool countUsable = true; // the per-point array is written
    friend void PrintTo(const AbsurdCase& c, std::ostream* os) { *os << c.name; }
};

class AbsurdInput : public ::testing::TestWithParam<AbsurdCase> {};

TEST_P(AbsurdInput, GivesWarningFourAndFiniteOutputs) {
    const AbsurdCase& c = GetParam();
    const Profile p = flatProfile(50, 30, 100);
    std::vector<double> elevations = p.elevations();
    std::vector<std::uint8_t> classes(kArraySize, 13);   // urban along the whole path
    PropagationRecord r = exampleRecord();
    r.variabilityMode = 101;   // with a city loss, so that the clutter table counts
    r.city = 50;
    r.pointCount = 0;
    ClutterTables clutter = defaultClutter();
    c.change(elevations, r, clutter);
    std::vector<double> losses(kArraySize, -7.0);
    const int32_t answer =
        LRnew(elevations.data(), losses.data(), clutter.heights_m, clutter.densities, classes.data(), &r);
    EXPECT_EQ(answer, 4);
    EXPECT_EQ(vltdlx32::getField(r, vltdlx32::field::warningCode), 4);
    EXPECT_TRUE(allOutputsFinite(r));
    const double total_dB = vltdlx32::getField(r, vltdlx32::field::totalLoss_dB);
    if (c.expect == AbsurdCase::Expect::Refused) {
        EXPECT_EQ(total_dB, VLT_LOSS_NOT_COMPUTED);
        EXPECT_EQ(vltdlx32::getField(r, vltdlx32::field::distance_m), 0.0);
    } else if (c.expect == AbsurdCase::Expect::Computed) {
        EXPECT_LT(total_dB, VLT_LOSS_NOT_COMPUTED);
    }
    if (!c.countUsable) {
        for (double v : losses) ASSERT_EQ(v, -7.0);
        return;
    }
    EXPECT_EQ(losses[3], 0.0);
    for (int i = 1; i <= p.intervals(); ++i)
        ASSERT_TRUE(std::isfinite(losses[3 + i]) && losses[3 + i] > 0.0) << i;
}

constexpr double kInf = std::numeric_limits<double>::infinity();
using E = std::vector<double>;
using R = PropagationRecord;
using C = ClutterTables;
constexpr auto Refused = AbsurdCase::Expect::Refused;
constexpr auto Computed = AbsurdCase::Expect::Computed;
constexpr auto AtTheDoor = AbsurdCase::Expect::AtTheDoor;

INSTANTIATE_TEST_SUITE_P(
    Door, AbsurdInput,
    ::testing::Values(
        AbsurdCase{"SpacingNotANumber", [](E& e, R&, C&) { e[2] = kNaN; }, Refused},
        AbsurdCase{"SpacingInfinite", [](E& e, R&, C&) { e[2] = kInf; }, Refused},
        AbsurdCase{"Spacing1e174", [](E& e, R&, C&) { e[2] = 1e174; }, Refused},
        AbsurdCase{"PathLongerThanHalfTheEarth", [](E& e, R&, C&) { e[2] = 1e6; }, Refused},
        AbsurdCase{"SpacingOf1eMinus300", [](E& e, R&, C&) { e[2] = 1e-300; }, Refused},
        AbsurdCase{"Elevation1e174", [](E& e, R&, C&) { e[3 + 20] = 1e174; }, Refused},
        AbsurdCase{"ElevationMinusInfinity", [](E& e, R&, C&) { e[3 + 50] = -kInf; }, Refused},
        AbsurdCase{"TxHeightNotANumber", [](E&, R& r, C&) { r.txHeight_m = kNaN; }, Refused},
        AbsurdCase{"TxHeight1e174", [](E&, R& r, C&) { r.txHeight_m = 1e174; }, Refused},
        AbsurdCase{"TxHeightMinus1e174", [](E&, R& r, C&) { r.txHeight_m = -1e174; }, Refused},
        AbsurdCase{"RxHeightInfinite", [](E&, R& r, C&) { r.rxHeight_m = kInf; }, Refused},
        AbsurdCase{"RxHeight1e30", [](E&, R& r, C&) { r.rxHeight_m = 1e30; }, Refused},
        AbsurdCase{"RxHeightMinus1e9", [](E&, R& r, C&) { r.rxHeight_m = -1e9; }, Refused},
        AbsurdCase{"RxHeightFiftyMetresUnderground", [](E&, R& r, C&) { r.rxHeight_m = -50; }, Computed},
        AbsurdCase{"FrequencyZero", [](E&, R& r, C&) { r.frequency_MHz = 0; }, Refused},
        AbsurdCase{"Frequency1e30", [](E&, R& r, C&) { r.frequency_MHz = 1e30; }, Refused},
        AbsurdCase{"FrequencyOf1eMinus30", [](E&, R& r, C&) { r.frequency_MHz = 1e-30; }, Refused},
        AbsurdCase{"FrequencyNegative", [](E&, R& r, C&) { r.frequency_MHz = -146; }, Refused},
        AbsurdCase{"FrequencyInfinite", [](E&, R& r, C&) { r.frequency_MHz = kInf; }, Refused},
        AbsurdCase{"Refractivity1e300", [](E&, R& r, C&) { r.refractivity_N = 1e300; }, Refused},
        AbsurdCase{"PermittivityMinus1e300", [](E&, R& r, C&) { r.permittivity = -1e300; }, Refused},
        AbsurdCase{"Conductivity1e300", [](E&, R& r, C&) { r.conductivity_Spm = 1e300; }, Refused},
        AbsurdCase{"ClutterHeight1e174", [](E&, R&, C& c) { c.heights_m[13] = 1e174; }, Refused},
        // Just inside the door: computed, far outside the model's ranges.
        AbsurdCase{"SpacingOfAMicrometre", [](E& e, R&, C&) { e[2] = 1e-6; }, AtTheDoor},
        AbsurdCase{"PathOfHalfTheEarth", [](E& e, R&, C&) { e[2] = 2e7 / 50; }, AtTheDoor},
        AbsurdCase{"ElevationsAt100Kilometres", [](E& e, R&, C&) { for (int i = 0; i <= 50; ++i) e[3 + i] = i % 2 ? 1e5 : -1e5; }, AtTheDoor},
        AbsurdCase{"AntennaAt100Kilometres", [](E&, R& r, C&) { r.txHeight_m = 1e5 - 1.5; }, AtTheDoor},
        AbsurdCase{"FrequencyOfTwoMegahertz", [](E&, R& r, C&) { r.frequency_MHz = 2; }, AtTheDoor},
        AbsurdCase{"FrequencyOf200Gigahertz", [](E&, R& r, C&) { r.frequency_MHz = 2e5; }, AtTheDoor},
        AbsurdCase{"RefractivityZero", [](E&, R& r, C&) { r.refractivity_N = 0; }, AtTheDoor},
        AbsurdCase{"Refractivity1000", [](E&, R& r, C&) { r.refractivity_N = 1000; }, AtTheDoor},
        AbsurdCase{"GroundConstantsOfAMillion", [](E&, R& r, C&) { r.permittivity = 1e6; r.conductivity_Spm = -1e6; }, AtTheDoor},
        AbsurdCase{"CountNotANumber", [](E& e, R&, C&) { e[1] = kNaN; }, Refused, false},
        AbsurdCase{"CountInfinite", [](E& e, R&, C&) { e[1] = kInf; }, Refused, false},
        AbsurdCase{"CountNegative", [](E& e, R&, C&) { e[1] = -1; }, Refused, false},
        AbsurdCase{"Count1e30", [](E& e, R&, C&) { e[1] = 1e30; }, Refused, false},
        AbsurdCase{"CountRoundingPastTheArray", [](E& e, R&, C&) { e[1] = 1002.6; }, Refused, false},
        AbsurdCase{"CountRoundingToZero", [](E& e, R&, C&) { e[1] = 0.4; }, Refused, false}),
    [](const ::testing::TestParamInfo<AbsurdCase>& info) { return std::string(info.param.name); });

TEST(LRnew, MissingArraysAndRecordAreSafe) {
    PropagationRecord r = exampleRecord();
    EXPECT_EQ(LRnew(nullptr, nullptr, nullptr, nullptr, nullptr, &r), 4);
    EXPECT_EQ(double(r.totalLoss_dB), 1000.0);
    const std::vector<double> e = itsExampleProfile().elevations();
    EXPECT_EQ(LRnew(e.data(), nullptr, nullptr, nullptr, nullptr, nullptr), -1);
    r = exampleRecord();   // point count 0 without a loss array: the total only
    EXPECT_EQ(LRnew(e.data(), nullptr, nullptr, nullptr, nullptr, &r), 0);
    EXPECT_NEAR(r.totalLoss_dB, 114.5, 0.05);
}

TEST(LRnew, AnAntennaTopAboveSeaLevelEqualsTheSameHeightAboveGround) {
    const Profile p = roughProfile(300, 60, 4);
    const int n = p.intervals();
    PropagationRecord plain = exampleRecord();
    plain.frequency_MHz = 450;
    plain.txHeight_m = 25;
    plain.rxHeight_m = 4;
    const CallResult base = callLRnew(p, plain);

    PropagationRecord flagged = plain;
    flagged.txHeight_m = VLT_ANTENNA_ASL_FLAG + p.ground_m[0] + 25;
    flagged.rxHeight_m = VLT_ANTENNA_ASL_FLAG + p.ground_m[static_cast<std::size_t>(n)] + 4;
    const CallResult withFlags = callLRnew(p, flagged);
    EXPECT_NEAR(withFlags.record.totalLoss_dB, base.record.totalLoss_dB, 1e-9);
    EXPECT_EQ(withFlags.record.warningCode, base.record.warningCode);

    // Every point then has its own receiving antenna 4 m above the far end's ground, so the
    // loss at point m is that of a 4 m + (ground at n - ground at m) antenna.
    for (int m = 1; m < n; m += 37) {
        PropagationRecord one = plain;
        one.rxHeight_m = p.ground_m[static_cast<std::size_t>(n)] + 4 - p.ground_m[static_cast<std::size_t>(m)];
        if (one.rxHeight_m < 0.1) continue;   // below ground there: taken as 0.1 m, see below
        one.pointCount = m;
        EXPECT_NEAR(withFlags.losses[3 + m], callLRnew(p.firstPoints(m), one).record.totalLoss_dB, 1e-9) << m;
    }
}

TEST(LRnew, AnAntennaTopBelowTheGroundCountsAsTenCentimetres) {
    const Profile p = flatProfile(100, 50, 300);
    PropagationRecord r = exampleRecord();
    r.rxHeight_m = VLT_ANTENNA_ASL_FLAG + 250;   // 50 m under the far end's ground
    const CallResult buried = callLRnew(p, r);
    r.rxHeight_m = 0.1;
    const CallResult low = callLRnew(p, r);
    EXPECT_NEAR(buried.record.totalLoss_dB, low.record.totalLoss_dB, 1e-9);
    EXPECT_EQ(buried.record.warningCode, 4);
}

PropagationRecord mobileInTown(int variabilityMode, double city, double forest) {
    PropagationRecord r = exampleRecord();
    r.frequency_MHz = 146;
    r.txHeight_m = 30;   // above any clutter
    r.rxHeight_m = 2;
    r.variabilityMode = variabilityMode;
    r.city = city;
    r.forest = forest;
    return r;
}

TEST(LRnew, CityAndForestPercentagesAddTheTerminalClutterLossOfTheLowAntenna) {
    const Profile p = flatProfile(200, 50, 100);
    const ClutterTables clutter = defaultClutter();   // urban 10 m, mixed forest 15 m
    const double plain = callLRnew(p, mobileInTown(3, 0, 0), &clutter).record.totalLoss_dB;

    const CallResult city = callLRnew(p, mobileInTown(103, 20, 0), &clutter);
    const double cityLoss = 0.2 * vltdlx32::terminalClutterLoss_dB(2.0, 10.0, 146.0);
    EXPECT_NEAR(city.record.city, cityLoss, 1e-9);
    EXPECT_EQ(double(city.record.forest), 0.0);
    EXPECT_NEAR(city.record.totalLoss_dB, plain + cityLoss, 1e-9);
    for (int m = 1; m <= 200; m += 19)
        EXPECT_NEAR(city.losses[3 + m], callLRnew(p, mobileInTown(3, 0, 0), &clutter).losses[3 + m] + cityLoss, 1e-9);

    const CallResult forest = callLRnew(p, mobileInTown(201, 0, 35), &clutter);
    EXPECT_NEAR(forest.record.forest, 0.35 * vltdlx32::terminalClutterLoss_dB(2.0, 15.0, 146.0), 1e-9);
    EXPECT_EQ(double(forest.record.city), 0.0);

    // A percentage without its mode asks for nothing; an antenna above the clutter loses nothing.
    EXPECT_EQ(double(callLRnew(p, mobileInTown(3, 20, 35), &clutter).record.city), 0.0);
    PropagationRecord high = mobileInTown(103, 100, 0);
    high.rxHeight_m = 12;
    EXPECT_EQ(double(callLRnew(p, high, &clutter).record.city), 0.0);
}

TEST(LRnew, ClutterAlongThePathObstructsButNotAtTheEnds) {
    // 5 km over level grassland, 10 m and 2 m antennas: a clear path.
    Profile open = flatProfile(100, 50, 50);
    open.classes.assign(101, 10);   // grassland: 1 m at 5 %
    PropagationRecord r = exampleRecord();
    r.frequency_MHz = 900;
    r.txHeight_m = 10;
    r.rxHeight_m = 2;
    r.pointCount = 100;
    const ClutterTables clutter = defaultClutter();
    const CallResult grass = callLRnew(open, r, &clutter);
    EXPECT_EQ(grass.record.lineOfSight, 1);

    // A closed needleleaf forest (15 m, 100 %) across the middle blocks the ray.
    Profile forest = open;
    for (int i = 40; i <= 60; ++i) forest.classes[static_cast<std::size_t>(i)] = 1;
    const CallResult blocked = callLRnew(forest, r, &clutter);
    EXPECT_EQ(blocked.record.lineOfSight, 0);
    EXPECT_GT(double(blocked.record.totalLoss_dB), double(grass.record.totalLoss_dB) + 6.0);
    // The same forest at 10 % density is only 1.5 m high: the path stays clear.
    ClutterTables sparse = clutter;
    sparse.densities[1] = 0.1;
    EXPECT_EQ(callLRnew(forest, r, &sparse).record.lineOfSight, 1);

    // The ends stand on their ground whatever their class.
    Profile ends = open;
    ends.classes.front() = 13;
    ends.classes.back() = 1;
    EXPECT_EQ(double(callLRnew(ends, r, &clutter).record.totalLoss_dB), double(grass.record.totalLoss_dB));

    // Without densities there is no clutter at all.
    ClutterTables bare = clutter;
    for (double& d : bare.densities) d = 0;
    EXPECT_EQ(double(callLRnew(forest, r, &bare).record.totalLoss_dB), double(callLRnew(open, r).record.totalLoss_dB));
}

TEST(LRnew, TwoRayModesChangeOnlyTheLineOfSightRegion) {
    PropagationRecord r = exampleRecord();
    r.frequency_MHz = 900;
    r.txHeight_m = 40;
    r.rxHeight_m = 10;
    r.polarization = 0;
    const Profile sea = seaProfile(600, 50.0);   // 30 km over calm sea, line of sight
    const CallResult normal = callLRnew(sea, r);
    r.propagationMode = 1;
    const CallResult lobes = callLRnew(sea, r);
    r.propagationMode = 2;
    const CallResult direct = callLRnew(sea, r);

    // Near the antennas the interference mode shows lobes above free space and nulls below
    // the published curve; far out (beyond the last lobe) it is the published curve.
    bool aboveFreeSpace = false, deeperThanNormal = false;
    for (int m = 1; m <= 600; ++m) {
        const double fs = freeSpace_dB(900, m * 0.05);
        aboveFreeSpace = aboveFreeSpace || lobes.losses[3 + m] < fs - 1.0;
        deeperThanNormal = deeperThanNormal || lobes.losses[3 + m] > normal.losses[3 + m] + 6.0;
    }
    EXPECT_TRUE(aboveFreeSpace);
    EXPECT_TRUE(deeperThanNormal);
    EXPECT_EQ(lobes.losses[3 + 600], normal.losses[3 + 600]);
    EXPECT_NE(double(direct.record.totalLoss_dB), double(normal.record.totalLoss_dB));

    // Beyond the horizon the three modes agree.
    const Profile ridge = ridgeProfile(300, 200.0);
    PropagationRecord far = exampleRecord();
    far.frequency_MHz = 900;
    far.txHeight_m = 10;
    far.rxHeight_m = 2;
    const double beyond = callLRnew(ridge, far).record.totalLoss_dB;
    for (int mode : {1, 2}) {
        far.propagationMode = mode;
        EXPECT_EQ(double(callLRnew(ridge, far).record.totalLoss_dB), beyond) << mode;
    }
}

struct SubstitutedCase {
    const char* name;
    void (*change)(PropagationRecord&);
    void (*equivalent)(PropagationRecord&);
    friend void PrintTo(const SubstitutedCase& c, std::ostream* os) { *os << c.name; }
};

class SubstitutedInput : public ::testing::TestWithParam<SubstitutedCase> {};

TEST_P(SubstitutedInput, UsesTheDefaultAndWarnsTwo) {
    const Profile p = roughProfile(200, 100, 2);
    PropagationRecord changed = exampleRecord(), equivalent = exampleRecord();
    changed.frequency_MHz = equivalent.frequency_MHz = 300;
    GetParam().change(changed);
    GetParam().equivalent(equivalent);
    const CallResult a = callLRnew(p, changed), b = callLRnew(p, equivalent);
    EXPECT_EQ(double(a.record.totalLoss_dB), double(b.record.totalLoss_dB));
    EXPECT_EQ(a.record.warningCode, std::max(2, b.record.warningCode));
}

INSTANTIATE_TEST_SUITE_P(
    Record, SubstitutedInput,
    ::testing::Values(
        SubstitutedCase{"ClimateNine", [](PropagationRecord& r) { r.climate = 9; }, [](PropagationRecord& r) { r.climate = 5; }},
        SubstitutedCase{"VariabilityModeSeven", [](PropagationRecord& r) { r.variabilityMode = 7; },
                        [](PropagationRecord& r) { r.variabilityMode = 0; }},
        SubstitutedCase{"VariabilityHundredsThree", [](PropagationRecord& r) { r.variabilityMode = 301; },
                        [](PropagationRecord& r) { r.variabilityMode = 1; }},
        SubstitutedCase{"PropagationModeFive", [](PropagationRecord& r) { r.propagationMode = 5; },
                        [](PropagationRecord& r) { r.propagationMode = 0; }},
        SubstitutedCase{"TimeOver100", [](PropagationRecord& r) { r.timePercent = 150; },
                        [](PropagationRecord& r) { r.timePercent = 100; }},
        SubstitutedCase{"CityNotANumber", [](PropagationRecord& r) { r.variabilityMode = 101; r.city = kNaN; },
                        [](PropagationRecord& r) { r.variabilityMode = 101; r.city = 0; }}),
    [](const ::testing::TestParamInfo<SubstitutedCase>& info) { return std::string(info.param.name); });

TEST(LRnew, EveryOutputIsFiniteWhateverTheInput) {
    // Inputs far outside anything sensible, with the loss at every point asked for.
    std::mt19937 random(2024);
    const auto pick = [&random](std::initializer_list<double> values) {
        std::uniform_int_distribution<std::size_t> index(0, values.size() - 1);
        return *(values.begin() + index(random));
    };
    const ClutterTables clutter = defaultClutter();
    for (int trial = 0; trial < 400; ++trial) {
        const int n = static_cast<int>(pick({1, 2, 3, 7, 40, 300, 1002}));
        Profile p;
        p.spacing_m = pick({1e-3, 0.5, 30, 2000, 1e5});
        std::uniform_real_distribution<double> height(-500.0, pick({1.0, 3000.0, 9000.0}));
        std::uniform_int_distribution<int> landClass(0, 255);
        for (int i = 0; i <= n; ++i) {
            p.ground_m.push_back(height(random));
            p.classes.push_back(static_cast<std::uint8_t>(landClass(random)));
        }
        PropagationRecord r{};
        r.frequency_MHz = pick({1e-3, 1, 20, 146, 5000, 20000, 1e6});
        r.refractivity_N = pick({-500, 0, 100, 301, 450, 1000, 2000});
        r.permittivity = pick({-10, 0, 1, 15, 80, 1e4});
        r.conductivity_Spm = pick({-1, 0, 0.005, 5, 100});
        r.polarization = static_cast<int32_t>(pick({0, 1, 7}));
        r.climate = static_cast<int32_t>(pick({-3, 0, 1, 5, 7, 10}));
        r.variabilityMode = static_cast<int32_t>(pick({-5, 0, 1, 2, 3, 12, 23, 103, 201, 350}));
        r.txHeight_m = pick({-100, 0, 0.01, 2, 30, 3000, 1e6, VLT_ANTENNA_ASL_FLAG + 500});
        r.rxHeight_m = pick({-100, 0, 0.01, 2, 30, 3000, 1e6, VLT_ANTENNA_ASL_FLAG - 2e4, VLT_ANTENNA_ASL_FLAG + 500});
        r.timePercent = pick({-50, 0, 0.01, 50, 99.99, 100, 150});
        r.locationPercent = pick({-50, 0, 50, 100, 150});
        r.situationPercent = pick({0, 50, 100});
        r.propagationMode = static_cast<int32_t>(pick({-1, 0, 1, 2, 4}));
        r.city = pick({-5, 0, 50, 100, 500});
        r.forest = pick({-5, 0, 50, 500});
        r.pointCount = 0;
        const CallResult call = callLRnew(p, r, trial % 2 ? &clutter : nullptr);
        ASSERT_TRUE(allOutputsFinite(call.record)) << "trial " << trial;
        ASSERT_GE(call.record.warningCode, 0);
        ASSERT_LE(call.record.warningCode, 4);
        ASSERT_EQ(call.losses[3], 0.0) << "trial " << trial;
        for (int i = 1; i <= n; ++i) {
            ASSERT_TRUE(std::isfinite(call.losses[3 + i]) && call.losses[3 + i] > 0.0) << "trial " << trial << " point " << i;
        }
        if (n < 1002) {
            ASSERT_EQ(call.losses[3 + n + 1], -7.0);
        }
    }
}

// The call keeps its working memory on its thread from one call to the next. Calls of every
// length, all points or the total only, with clutter or without, in an order that grows and
// shrinks that memory, give each the same record and losses, to the bit, as the same call
// made first on a thread of its own.
TEST(LRnew, CallsAfterOtherCallsOnTheSameThreadEqualFirstCalls) {
    const ClutterTables clutter = defaultClutter();
    struct Call {
        Profile profile;
        bool allPoints;
        bool withClutter;
    };
    std::vector<Call> calls;
    for (const int n : {1002, 40, 700, 2, 1002, 150}) {
        Profile rough = roughProfile(n, 30.0, unsigned(n));
        if (n == 700) rough.classes.assign(std::size_t(n) + 1, std::uint8_t(n % 13));
        calls.push_back({rough, n % 3 == 0, n == 700});
        calls.push_back({ridgeProfile(n, 90.0), n % 3 != 0, false});
    }
    const auto call = [&](const Call& c) {
        PropagationRecord r = exampleRecord();
        r.pointCount = c.allPoints ? 0 : c.profile.intervals();
        return callLRnew(c.profile, r, c.withClutter ? &clutter : nullptr);
    };
    std::vector<CallResult> inSequence;
    for (const Call& c : calls) inSequence.push_back(call(c));
    for (std::size_t k = 0; k < calls.size(); ++k) {
        CallResult first;
        std::thread([&] { first = call(calls[k]); }).join();
        EXPECT_EQ(std::memcmp(&first.record, &inSequence[k].record, sizeof(PropagationRecord)), 0) << "call " << k;
        EXPECT_EQ(std::memcmp(first.losses.data(), inSequence[k].losses.data(), first.losses.size() * sizeof(double)), 0)
            << "call " << k;
        EXPECT_EQ(first.answer, inSequence[k].answer) << "call " << k;
    }
}

} // namespace
