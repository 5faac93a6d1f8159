// The link budget of a coverage pair and the display thresholds as margins
// over the receiver threshold, in every signal unit.
#include "coverage/CoverageThresholds.h"

#include "core/ProgramSettings.h"
#include "coverage/CoverageFailure.h"
#include "link/LinkParameters.h"
#include "network/NetworkModel.h"
#include "pictures/SignalLayer.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace coverage;

namespace {

constexpr float kTol_dB = 1e-3f;

// Net 1 with the centre (unit 1) on system 1 and the mobile (unit 2) on
// system 2, whose antenna is raised 10 m above the system's height with a
// supplemental loss of 0.1 dB/m: its line loss in the net is 1 + 1 = 2 dB.
class Thresholds : public ::testing::Test {
protected:
    void SetUp() override {
        programSettings().link = LinkToolSettings{};
        network::ReDimNetwork(1, 2, 2);
        network::NetworkState& s = network::state();
        s.systems[1].txPower_W = 10;
        s.systems[1].rxThreshold_dBm = -107;
        s.systems[1].lineLoss_dB = 0.5f;
        s.systems[1].antennaGain_dBi = 2;
        s.systems[2].txPower_W = 1;
        s.systems[2].rxThreshold_dBm = -110;
        s.systems[2].lineLoss_dB = 1;
        s.systems[2].antennaGain_dBi = 5;
        s.systems[2].antennaHeight_m = 2;
        s.systemExtras[2].supplementalLoss_dBpm = 0.1f;
        s.systemNumber(1, 1) = 1;
        s.systemNumber(1, 2) = 2;
        s.antennaHeight_m(1, 2) = 12;
    }
    void TearDown() override { programSettings().link = LinkToolSettings{}; }

    static ThresholdRequest request(std::int16_t unit, float low, float high, float frequency_MHz) {
        ThresholdRequest r;
        r.centre = 1;
        r.mobile = 2;
        r.net = 1;
        r.signalUnit = unit;
        r.low = low;
        r.high = high;
        r.frequency_MHz = frequency_MHz;
        return r;
    }
};

TEST_F(Thresholds, TheBudgetFollowsTheDirectionOfTheLink) {
    // The centre transmits 10 W (40 dBm) less its 0.5 dB line plus 2 dBi.
    ThresholdRequest r = request(pictures::SignalUnit::dBm, -100, -90, 146);
    const CoverageLevels down = GetCoverageThresholds(r);
    EXPECT_NEAR(down.TxEirp_dBm, 41.5f, kTol_dB);
    EXPECT_NEAR(down.RxGain_dBi, 5, kTol_dB);
    EXPECT_NEAR(down.RxLoss_dB, 2, kTol_dB);   // the unit's line loss in the net, not the system's
    EXPECT_NEAR(down.RxThreshold_dBm, -110, kTol_dB);

    r.centreReceives = true;   // the mobile transmits 1 W (30 dBm) - 2 dB + 5 dBi
    const CoverageLevels up = GetCoverageThresholds(r);
    EXPECT_NEAR(up.TxEirp_dBm, 33, kTol_dB);
    EXPECT_NEAR(up.RxGain_dBi, 2, kTol_dB);
    EXPECT_NEAR(up.RxLoss_dB, 0.5f, kTol_dB);
    EXPECT_NEAR(up.RxThreshold_dBm, -107, kTol_dB);
}

TEST_F(Thresholds, ATransmitterWithoutPowerCountsAsMinus50Dbm) {
    network::state().systems[1].txPower_W = 0;
    const CoverageLevels levels = GetCoverageThresholds(request(pictures::SignalUnit::dBm, -100, -90, 146));
    EXPECT_NEAR(levels.TxEirp_dBm, -50 - 0.5f + 2, kTol_dB);
}

struct MarginCase {
    const char* name;
    std::int16_t unit;
    bool centreReceives;     // the centre (threshold -107 dBm) receives
    float frequency_MHz;
    float low, high;
    std::int32_t upperBound;
    float su1_uV, su2_dB, su3_uV, su4_dB;
    float lowMargin_dB, highMargin_dB;
};

class Margins : public Thresholds, public ::testing::WithParamInterface<MarginCase> {};

TEST_P(Margins, TurnTheDisplayThresholdsIntoDbOverTheReceiverThreshold) {
    const MarginCase& c = GetParam();
    LinkToolSettings& su = programSettings().link;
    su.SU1_uV = c.su1_uV;
    su.SU2_dB = c.su2_dB;
    su.SU3_uV = c.su3_uV;
    su.SU4_dB = c.su4_dB;
    ThresholdRequest r = request(c.unit, c.low, c.high, c.frequency_MHz);
    r.centreReceives = c.centreReceives;
    r.upperBound = c.upperBound;
    const CoverageLevels levels = GetCoverageThresholds(r);
    EXPECT_NEAR(levels.LowMargin_dB, c.lowMargin_dB, kTol_dB);
    EXPECT_NEAR(levels.HighMargin_dB, c.highMargin_dB, kTol_dB);
}

// S-units below 30 MHz use SU1 and SU2; with no S9 level S1 sits at the
// receiver threshold and a reading spans half a step either side of it.
// Above S9 the thresholds are dB over S9, taken 5 dB inside. The field
// strength offset at 100 MHz for the mobile (-110 dBm, 5 dBi, 2 dB line):
// K = 40 + 77.21 - 110 - 5 + 2 = 4.21 dB. 50.1187 uV is 34 dB over 1 uV:
// S9 at -73 dBm, 37 dB over the mobile's threshold.
INSTANTIATE_TEST_SUITE_P(
    Units, Margins,
    ::testing::Values(
        MarginCase{"S1", kSUnits, false, 14, 1, 9, 1, 0, 6, 0, 3, -3, 51},
        MarginCase{"S9", kSUnits, false, 14, 9, 9, 1, 0, 6, 0, 3, 45, 51},
        MarginCase{"S9Plus10ToS9Plus20", kSUnits, false, 14, 10, 20, 1, 0, 6, 0, 3, 53, 73},
        MarginCase{"WithoutUpperBoundHalfAStepAboveLow", kSUnits, false, 14, 10, 20, 0, 0, 6, 0, 3, 53, 56},
        MarginCase{"ZeroStepCountsAsSix", kSUnits, false, 14, 9, 9, 1, 0, 0, 0, 3, 45, 51},
        MarginCase{"From30MHzTheOtherBand", kSUnits, false, 30, 9, 9, 1, 0, 6, 0, 3, 22.5f, 25.5f},
        MarginCase{"S9Level", kSUnits, false, 146, 9, 10, 1, 0, 6, 50.118723f, 6, 34, 52},
        MarginCase{"Dbm", pictures::SignalUnit::dBm, true, 146, -97, -80, 1, 0, 6, 0, 3, 10, 27},
        MarginCase{"MicrovoltsComeAsDbm", pictures::SignalUnit::Microvolt, true, 146, -97, -80, 1, 0, 6, 0, 3, 10,
                   27},
        MarginCase{"FieldStrength", pictures::SignalUnit::FieldStrength, false, 100, 20, 40, 1, 0, 6, 0, 3, 15.79f,
                   35.79f}),
    [](const ::testing::TestParamInfo<MarginCase>& info) { return std::string(info.param.name); });

struct MissingCase {
    const char* name;
    std::int16_t net, centre, mobile;
    int centreSystem;
    const char* names;
};

class MissingEntries : public Thresholds, public ::testing::WithParamInterface<MissingCase> {};

TEST_P(MissingEntries, EndThePlotNamingWhatIsMissing) {
    const MissingCase& c = GetParam();
    network::state().systemNumber(1, 1) = static_cast<std::int16_t>(c.centreSystem);
    ThresholdRequest r = request(pictures::SignalUnit::dBm, -100, -90, 146);
    r.net = c.net;
    r.centre = c.centre;
    r.mobile = c.mobile;
    try {
        GetCoverageThresholds(r);
        ADD_FAILURE() << "no failure";
    } catch (const CoverageFailure& e) {
        EXPECT_EQ(e.text(), QString::fromUtf8(c.names));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Tables, MissingEntries,
    ::testing::Values(MissingCase{"Net", 2, 1, 2, 1, "Net 2 is not in the net table."},
                      MissingCase{"Unit", 1, 1, 3, 1, "Unit 3 is not in the unit table."},
                      MissingCase{"NoUnit", 1, 0, 2, 1, "Unit 0 is not in the unit table."},
                      MissingCase{"System", 1, 1, 2, 9,
                                  "Unit 1 uses system 9 in net 1, which is not in the system table."}),
    [](const ::testing::TestParamInfo<MissingCase>& info) { return std::string(info.param.name); });

TEST_F(Thresholds, TheFrequencyIsTheOneTheLinkWasSetUpWith) {
    network::state().nets[1].minFrequency_MHz = 440;
    network::state().nets[1].maxFrequency_MHz = 450;
    radiolink::SetLinkParameters(1, 2, 1);
    EXPECT_EQ(PropagationFrequency_MHz(), 445.0f);
}

} // namespace
