// Antenna patterns in the link budget and the link matrix: a two-unit
// network on flat ground whose unit A uses a system with a cardioid. Aimed
// away from B, A's gain toward B drops by the cardioid's back value, and the
// margin with it; an isotropic "omni.ant" system keeps the results of a
// system without a pattern.
#include "tests/antenna/AntennaFixture.h"
#include "tests/link/LinkFixture.h"

#include "antenna/AntennaPattern.h"
#include "core/TaskControl.h"
#include "link/LinkParameters.h"
#include "link/NetworkLinks.h"
#include "link/PathProfile.h"

#include <cmath>

using namespace linktest;

namespace {

// Roles of a voice net.
constexpr std::uint8_t kCommand = 0, kSubordinate = 1;
// System 2 is system 1 with a pattern file.
constexpr std::int16_t kPatternSystem = 2;

class PatternLinkBudget : public LinkTest {
protected:
    antennatest::AntennaFolder antennas;

    // Unit A (1) and unit B (2) 10 grid steps (about 12 km) apart on one
    // row of flat 100 m ground, B east of A; A uses system 2, B system 1
    // (10 W, -107 dBm, 2 dBi, 2 m).
    void SetUp() override {
        LinkTest::SetUp();
        antennas.write(QStringLiteral("cardioid.ant"), antennatest::CardioidFile());
        makeExactMap(101, 101, 100.0, [](int, int) { return 100; });
        network::NetworkState& s = network::state();
        for (int u = 1; u <= s.units.count(); ++u) s.units[u].flags = u <= 2 ? network::kUnitEnabled : 0;
        placeOnExactMap(1, 10, 50, 100);
        placeOnExactMap(2, 20, 50, 100);
        s.systems[kPatternSystem] = s.systems[1];
        join(1, 1, kCommand, kPatternSystem);
        join(1, 2, kSubordinate);
    }
    void TearDown() override {
        if (TaskGoesOn()) EndTask();
        LinkTest::TearDown();
    }

    struct Budget {
        double antennaGainForward_dBi = 0, antennaGainReverse_dBi = 0;
        double systemGainForward_dB = 0, systemGainReverse_dB = 0;
        double totalLoss_dB = 0, margin_dB = 0;
        std::uint8_t matrixEntry = 0;
    };
    // The link A to B as every link computation makes it, then the matrix.
    Budget budget(const QString& patternName, std::int16_t aimCode) {
        network::NetworkState& s = network::state();
        s.systemExtras[kPatternSystem].antennaType = patternName;
        s.antennaAzimuth(1, 1) = aimCode;
        Budget b;
        EXPECT_EQ(radiolink::BuildLinkProfile(1, 2, 1), 10);
        EXPECT_TRUE(radiolink::SetLinkParameters(1, 2, 1));
        b.margin_dB = radiolink::ComputeLinkLoss(1, 2, 1, 1);
        const radiolink::LinkSummary& summary = link().linkSummary;
        b.antennaGainForward_dBi = summary.AntennaGainForward;
        b.antennaGainReverse_dBi = summary.AntennaGainReverse;
        b.systemGainForward_dB = summary.SystemGainForward;
        b.systemGainReverse_dB = summary.SystemGainReverse;
        b.totalLoss_dB = link().propagationRecord.totalLoss_dB;

        radiolink::ComputeNetworkLinks(1);
        EXPECT_TRUE(TaskRuns(Task::NetworkLinks));
        EndTask();
        b.matrixEntry = link().linkMatrix(1, 2, 1);
        // The command's end: nothing to report for files that were read.
        EXPECT_FALSE(radiolink::ReportPropagationFailure());
        EXPECT_FALSE(coverage::ReportAntennaPatternProblems());
        return b;
    }
};

TEST_F(PatternLinkBudget, ACardioidAimedAwayCostsItsBackValue) {
    const Budget omni = budget(QString(), 0);
    ASSERT_GT(omni.margin_dB, -500) << "the link was not computed";
    EXPECT_NEAR(omni.antennaGainForward_dBi, 2, 1e-6);
    // The margin's entry stays clear of the matrix's limits both ways.
    ASSERT_GT(omni.matrixEntry, 25);
    ASSERT_LT(omni.matrixEntry, 99);

    // B lies east of A: aimed west (270 degrees), A shows B its back.
    const Budget away = budget(QStringLiteral("cardioid.ant"), 2700);
    const double back_dB = antennatest::kCardioidBack_dB;
    EXPECT_NEAR(away.antennaGainForward_dBi - omni.antennaGainForward_dBi, back_dB, 0.01);
    EXPECT_EQ(away.antennaGainReverse_dBi, omni.antennaGainReverse_dBi);
    // Both directions of the link go through A's antenna.
    EXPECT_NEAR(away.systemGainForward_dB - omni.systemGainForward_dB, back_dB, 0.01);
    EXPECT_NEAR(away.systemGainReverse_dB - omni.systemGainReverse_dB, back_dB, 0.01);
    // The path is the same; the margin drops by the back value.
    EXPECT_EQ(away.totalLoss_dB, omni.totalLoss_dB);
    EXPECT_NEAR(away.margin_dB - omni.margin_dB, back_dB, 0.01);
    EXPECT_EQ(away.matrixEntry, radiolink::DirectEntryForMargin(away.margin_dB));
    EXPECT_NEAR(double(away.matrixEntry) - double(omni.matrixEntry), back_dB, 1.0);

    // Aimed at B (directly, or by naming unit 2), the front costs nothing.
    for (const std::int16_t aim : {std::int16_t(900), std::int16_t(network::kAimedAtUnit + 2)}) {
        const Budget toward = budget(QStringLiteral("Cardioid.ant"), aim);
        EXPECT_NEAR(toward.margin_dB, omni.margin_dB, 0.01) << aim;
        EXPECT_EQ(toward.matrixEntry, omni.matrixEntry) << aim;
    }
}

// "omni.ant" in any spelling is the isotropic antenna: the results of a
// system without a pattern file, to the last bit.
TEST_F(PatternLinkBudget, OmniNetworksKeepTheResultsOfNoPattern) {
    const Budget none = budget(QString(), 2700);
    for (const char* name : {"omni.ant", "OMNI.ANT", " Omni.ant "}) {
        const Budget omni = budget(QString::fromLatin1(name), 2700);
        EXPECT_EQ(omni.antennaGainForward_dBi, none.antennaGainForward_dBi) << name;
        EXPECT_EQ(omni.systemGainForward_dB, none.systemGainForward_dB) << name;
        EXPECT_EQ(omni.margin_dB, none.margin_dB) << name;
        EXPECT_EQ(omni.matrixEntry, none.matrixEntry) << name;
    }
}

} // namespace
