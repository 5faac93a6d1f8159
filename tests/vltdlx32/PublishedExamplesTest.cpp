// The model against the published results of the irregular terrain model: the ITS point-to-
// point example and the reference vectors that come with the ITS implementation (their
// profiles are in data/reference_profiles.csv; the losses are printed to 0.01 dB).
#include "tests/vltdlx32/LinkFixtures.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace linkfixtures;

namespace {

TEST(PublishedExamples, PointToPointExampleGivesItsLossAndIntermediateValues) {
    PropagationRecord r = exampleRecord();
    r.pointCount = itsExampleProfile().intervals();
    const CallResult call = callLRnew(itsExampleProfile(), r);
    const PropagationRecord& out = call.record;
    // Published: 114.5 dB, free space 114.5 dB, line of sight, no warning.
    EXPECT_NEAR(out.totalLoss_dB, 114.5, 0.05);
    EXPECT_NEAR(out.freeSpaceLoss_dB, 114.5, 0.05);
    EXPECT_NEAR(out.obstructionLoss_dB, 0.0, 0.05);
    EXPECT_EQ(out.warningCode, 0);
    EXPECT_EQ(call.answer, 0);
    EXPECT_EQ(out.lineOfSight, 1);
    EXPECT_EQ(out.scatter, 0);
    // d 3.635 km, horizons 14868 m and 6494 m at -1.949 and -0.856 mrad, Ns 251.5, Delta h 3.2 m.
    EXPECT_NEAR(out.distance_m, 3635.2, 0.01);
    EXPECT_NEAR(out.horizonDistanceA_m, 14868, 0.5);
    EXPECT_NEAR(out.horizonDistanceB_m, 6494, 0.5);
    EXPECT_NEAR(out.horizonAngleA_rad * 1000, -1.949, 0.0005);
    EXPECT_NEAR(out.horizonAngleB_rad * 1000, -0.856, 0.0005);
    EXPECT_NEAR(out.surfaceRefractivity_N, 251.5, 0.05);
    EXPECT_NEAR(out.terrainIrregularity_m, 3.2, 0.05);
    EXPECT_EQ(double(out.city), 0.0);
    EXPECT_EQ(double(out.forest), 0.0);
}

struct ReferenceCase {
    int profile;   // index into referenceProfiles()
    double txHeight_m, rxHeight_m, permittivity, conductivity, n0, freq_MHz;
    int polarization, climate;
    double time, location, situation;
    int mode;
    double loss_dB;
    friend void PrintTo(const ReferenceCase& c, std::ostream* os) {
        *os << "profile " << c.profile + 2 << " at " << c.freq_MHz << " MHz";
    }
};

class ReferenceVectors : public ::testing::TestWithParam<ReferenceCase> {};

TEST_P(ReferenceVectors, LossMatchesTheReferenceToTheHundredth) {
    const ReferenceCase& c = GetParam();
    const Profile profile = referenceProfiles().at(static_cast<std::size_t>(c.profile));
    PropagationRecord r{};
    r.frequency_MHz = c.freq_MHz;
    r.refractivity_N = c.n0;
    r.permittivity = c.permittivity;
    r.conductivity_Spm = c.conductivity;
    r.polarization = c.polarization;
    r.climate = c.climate;
    r.variabilityMode = c.mode;
    r.txHeight_m = c.txHeight_m;
    r.rxHeight_m = c.rxHeight_m;
    r.timePercent = c.time;
    r.locationPercent = c.location;
    r.situationPercent = c.situation;
    r.pointCount = profile.intervals();
    const CallResult call = callLRnew(profile, r);
    EXPECT_NEAR(call.record.totalLoss_dB, c.loss_dB, 0.005 + 1e-9) << profile.name;
    EXPECT_EQ(call.record.lineOfSight, 0) << "every reference path is beyond the horizon";
}

// Mode 12: mobile, location variability left out; four climates, both polarisations, 480 MHz
// to 8.8 GHz; all four paths are diffraction paths.
INSTANTIATE_TEST_SUITE_P(ItsVectors, ReferenceVectors,
                         ::testing::Values(ReferenceCase{0, 3, 1.5, 15, 0.008, 301, 480, 1, 5, 22, 22, 22, 12, 157.10},
                                           ReferenceCase{1, 15, 3, 15, 0.008, 301, 990, 0, 4, 15, 40, 50, 12, 178.53},
                                           ReferenceCase{2, 3, 5, 15, 0.008, 301, 5600, 0, 2, 90, 30, 88, 12, 183.26},
                                           ReferenceCase{3, 1.5, 10, 15, 0.008, 301, 8800, 1, 1, 23, 95, 20, 12, 218.91}));

} // namespace
