// The loss at every point of a profile (point count 0) against separate calls on the
// profile's first points: the per-point losses carry horizons and terrain sums from point
// to point, and must not drift from what each sub-path gives on its own.
#include "tests/vltdlx32/LinkFixtures.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace linkfixtures;

namespace {

struct LinkCase {
    const char* name;
    PropagationRecord record;
    bool withClutter;
    friend void PrintTo(const LinkCase& c, std::ostream* os) { *os << c.name; }
};

PropagationRecord vhfMobile() {
    PropagationRecord r = exampleRecord();
    r.frequency_MHz = 146;
    r.polarization = 0;
    r.variabilityMode = 3;
    r.txHeight_m = 10;
    r.rxHeight_m = 2;
    r.timePercent = 90;
    r.locationPercent = 70;
    r.situationPercent = 50;
    return r;
}

PropagationRecord uhfAboveSeaLevel() {
    PropagationRecord r = exampleRecord();
    r.frequency_MHz = 900;
    r.txHeight_m = 30;
    r.rxHeight_m = VLT_ANTENNA_ASL_FLAG + 700;   // a receiver at 700 m above sea level
    r.climate = 6;
    r.variabilityMode = 2;
    return r;
}

PropagationRecord lowBandCity() {
    PropagationRecord r = vhfMobile();
    r.frequency_MHz = 50;
    r.variabilityMode = 101;
    r.city = 60;
    r.propagationMode = 1;
    return r;
}

std::vector<Profile> shapes() {
    std::vector<Profile> list = {flatProfile(150, 30, 100), ridgeProfile(300, 50), seaProfile(500, 100),
                                 roughProfile(400, 75, 7), itsExampleProfile(), referenceProfiles().at(0)};
    Profile forest = roughProfile(250, 60, 3);
    forest.name = "rough-with-land-cover";
    for (int i = 0; i <= forest.intervals(); ++i) forest.classes.push_back(static_cast<std::uint8_t>((i / 20) % 14));
    list.push_back(forest);
    return list;
}

class AllPoints : public ::testing::TestWithParam<LinkCase> {};

TEST_P(AllPoints, EachPointEqualsTheSeparateCallOnItsSubPath) {
    const LinkCase& c = GetParam();
    const ClutterTables clutter = defaultClutter();
    for (const Profile& profile : shapes()) {
        PropagationRecord all = c.record;
        all.pointCount = 0;
        const CallResult every = callLRnew(profile, all, c.withClutter ? &clutter : nullptr);
        const int n = profile.intervals();
        EXPECT_EQ(every.losses[3], 0.0) << profile.name;
        EXPECT_EQ(every.losses[3 + n], double(every.record.totalLoss_dB)) << profile.name;
        EXPECT_EQ(every.losses[3 + n + 1], -7.0) << profile.name << ": written beyond point n";
        double worst = 0.0;
        for (int m = 1; m <= n; ++m) {
            PropagationRecord one = c.record;
            one.pointCount = m;
            const CallResult separate = callLRnew(profile.firstPoints(m), one, c.withClutter ? &clutter : nullptr);
            const double difference = std::fabs(every.losses[3 + m] - separate.record.totalLoss_dB);
            worst = std::max(worst, difference);
            ASSERT_LE(difference, 0.01) << profile.name << " point " << m << ": " << every.losses[3 + m]
                                        << " against " << separate.record.totalLoss_dB;
            ASSERT_GT(every.losses[3 + m], 0.0) << profile.name << " point " << m;
        }
        RecordProperty(profile.name, std::to_string(worst));
    }
}

INSTANTIATE_TEST_SUITE_P(Links, AllPoints,
                         ::testing::Values(LinkCase{"Example", exampleRecord(), false},
                                           LinkCase{"VhfMobile", vhfMobile(), false},
                                           LinkCase{"UhfAboveSeaLevel", uhfAboveSeaLevel(), true},
                                           LinkCase{"LowBandCity", lowBandCity(), true}),
                         [](const ::testing::TestParamInfo<LinkCase>& info) { return std::string(info.param.name); });

TEST(AllPoints, ACountOfNLeavesThePathLossesAlone) {
    PropagationRecord r = exampleRecord();
    r.pointCount = itsExampleProfile().intervals();
    const CallResult call = callLRnew(itsExampleProfile(), r);
    for (double loss : call.losses) ASSERT_EQ(loss, -7.0);
    EXPECT_NEAR(call.record.totalLoss_dB, 114.5, 0.05);
}

TEST(AllPoints, TheTotalIsTheSameWhateverThePointCount) {
    for (const Profile& profile : shapes()) {
        PropagationRecord r = vhfMobile();
        r.pointCount = 0;
        const double withPoints = callLRnew(profile, r).record.totalLoss_dB;
        r.pointCount = profile.intervals();
        EXPECT_EQ(double(callLRnew(profile, r).record.totalLoss_dB), withPoints) << profile.name;
    }
}

} // namespace
