// The propagation record and the budget of a link, and the Longley-Rice call
// through the computation library of the build.
#include "LinkFixture.h"

#include "core/UserMessages.h"
#include "link/LinkDetailTexts.h"
#include "link/LinkParameters.h"
#include "link/PathProfile.h"
#include "network/BinaryNetworkFile.h"
#include "tests/support/TestSupport.h"
#include "terrain/RawCellReaders.h"

#include <cmath>

using namespace linktest;
using radiolink::ComputeLinkLoss;
using radiolink::SetLinkParameters;

namespace {

class LinkParameters : public LinkTest {
protected:
    // Units 1 and 2 of net 1, 30 km apart over flat 100 m ground, both with
    // system 1 (10 W, -107 dBm, 0.5 dB line loss, 2 dBi, 2 m).
    void flatLink() {
        makeExactMap(101, 101, 100.0, [](int, int) { return 100; });
        placeOnExactMap(1, 10, 50, 100);
        placeOnExactMap(2, 40, 50, 100);
        join(1, 1);
        join(1, 2);
        ASSERT_EQ(radiolink::BuildLinkProfile(1, 2, 1), 30);
    }
    PropagationRecord& record() { return link().propagationRecord; }
    const radiolink::LinkSummary& summary() { return link().linkSummary; }
    void noLibrary() { complib::SetLibraryPath(dir.filePath(QStringLiteral("missing/libvltdlx32.so"))); }
};

TEST_F(LinkParameters, RecordComesFromTheNetAndTheAntennas) {
    flatLink();
    network::NetRecord& net = network::state().nets[1];
    net.minFrequency_MHz = 144;
    net.maxFrequency_MHz = 148;
    net.polarization = 0;
    net.permittivity = 25;
    net.conductivity_Spm = 0.02f;
    net.refractivity_N = 320;
    net.climate = 6;
    net.timePercent = 90;
    net.locationPercent = 80;
    net.situationPercent = 60;
    network::state().antennaHeight_m(1, 2) = 12.5f;
    ASSERT_TRUE(SetLinkParameters(1, 2, 1));
    EXPECT_EQ(double(record().frequency_MHz), 146);
    EXPECT_EQ(record().polarization, 0);
    EXPECT_FLOAT_EQ(float(record().permittivity), 25);
    EXPECT_FLOAT_EQ(float(record().conductivity_Spm), 0.02f);
    EXPECT_FLOAT_EQ(float(record().refractivity_N), 320);
    EXPECT_EQ(record().climate, 6);
    EXPECT_FLOAT_EQ(float(record().timePercent), 90);
    EXPECT_FLOAT_EQ(float(record().locationPercent), 80);
    EXPECT_FLOAT_EQ(float(record().situationPercent), 60);
    EXPECT_EQ(double(record().txHeight_m), 2);
    EXPECT_EQ(double(record().rxHeight_m), 12.5);
    // Both ends see each other a little below the horizontal.
    EXPECT_LT(summary().ElevationAngleForward, 0);
    EXPECT_GT(summary().ElevationAngleReverse, -1);
}

// 10 W (40 dBm), 0.5 dB line loss at each end, -107 dBm: 146 dB; with 2 dBi
// at both ends 150 dB, the patterns being isotropic.
TEST_F(LinkParameters, PowerBudgetOfBothDirections) {
    flatLink();
    ASSERT_TRUE(SetLinkParameters(1, 2, 1));
    EXPECT_NEAR(summary().NominalGainForward, 150, 1e-5);
    EXPECT_NEAR(summary().NominalGainReverse, 150, 1e-5);
    EXPECT_NEAR(summary().SystemGainForward, 150, 1e-5);
    EXPECT_NEAR(summary().AntennaGainForward, 2, 1e-6);
    EXPECT_NEAR(summary().AntennaGainReverse, 2, 1e-6);

    // Unit 2 on system 2: 5 W, -110 dBm, 6 dBi, 1.5 dB of cable.
    network::SystemRecord& s2 = network::state().systems[2];
    s2.txPower_W = 5;
    s2.rxThreshold_dBm = -110;
    s2.antennaGain_dBi = 6;
    s2.lineLoss_dB = 1.5f;
    join(1, 2, 0, 2);
    ASSERT_TRUE(SetLinkParameters(1, 2, 1));
    const double forward = 40 - 2 + 110;                          // 10 W into a -110 dBm receiver
    const double reverse = 10 * std::log10(5.0) + 30 - 2 + 107;   // 5 W into -107 dBm
    EXPECT_NEAR(summary().NominalGainForward, forward + 8, 1e-5);
    EXPECT_NEAR(summary().NominalGainReverse, reverse + 8, 1e-5);
    EXPECT_NEAR(summary().AntennaGainReverse, 6, 1e-6);

    // A transmitter of 0 W is out of the system's range: named at the
    // link's entry and read as a new system's 10 W.
    testsupport::MessageCapture messages;
    network::state().systems[1].txPower_W = 0;
    ASSERT_TRUE(SetLinkParameters(1, 2, 1));
    ASSERT_EQ(messages.messages().size(), 1u);
    EXPECT_TRUE(messages.messages()[0].text.contains(QStringLiteral("Tx power (W) 0 lies outside")));
    EXPECT_NEAR(summary().NominalGainForward, forward + 8, 1e-5);
}

// A .net keeps the values of a net without members and of a unit outside a
// net as the file has them. Once the units are ticked into that net, the
// link's entry names every value out of its range and takes the default: the
// loss is that of the same net with the default values.
TEST_F(LinkParameters, ARecordComingIntoUseIsCheckedBeforeItsValuesReachTheLoss) {
    flatLink();
    network::NetworkState& s = network::state();
    s.nets[2] = s.nets[1];
    s.nets[2].name.set(QStringLiteral("Spare"));
    s.nets[2].refractivity_N = 600;
    s.nets[2].statisticsMode = 7;
    s.nets[2].topology = 99;
    // Non-members' values in net 2: a role, an azimuth, an aim, a system.
    s.membership(2, 1) = 3;
    s.systemNumber(2, 1) = 1;
    s.antennaAzimuth(2, 1) = 5000;
    s.membership(2, 2) = 127;
    s.systemNumber(2, 2) = 1;
    s.antennaAzimuth(2, 2) = network::kAimedAtUnit + 99;
    s.systemNumber(2, 3) = 32767;

    network::NetworkFileContent c;
    QByteArray bytes;
    QString error;
    ASSERT_TRUE(network::EncodeNetworkFile(s, network::NetworkFileSettings{}, bytes, error)) << error.toStdString();
    ASSERT_TRUE(network::DecodeNetworkFile(bytes, dir.filePath(QStringLiteral("club.net")), c, error))
        << error.toStdString();
    // Nothing of the unused records is changed or named.
    EXPECT_TRUE(c.changedValues.isEmpty()) << c.changedValues.join('\n').toStdString();
    EXPECT_EQ(c.tables.nets[2].refractivity_N, 600.0f);
    EXPECT_EQ(c.tables.nets[2].statisticsMode, 7);
    EXPECT_EQ(c.tables.nets[2].topology, 99);
    EXPECT_EQ(c.tables.membership(2, 1), 3);
    EXPECT_EQ(c.tables.antennaAzimuth(2, 1), 5000);
    EXPECT_EQ(c.tables.systemNumber(2, 3), 32767);
    static_cast<network::NetworkTables&>(s) = c.tables;

    // The two units are ticked into net 2, keeping the values they had.
    s.membership(2, 1) |= network::kMemberBit;
    s.membership(2, 2) |= network::kMemberBit;
    testsupport::MessageCapture messages;
    ASSERT_TRUE(SetLinkParameters(1, 2, 2)) << link().linkParameterProblem.toStdString();
    const double loss2_dB = ComputeLinkLoss(1, 2, 2, 1);
    ASSERT_EQ(messages.messages().size(), 1u);
    const QString said = messages.messages()[0].text;
    for (const char* named :
         {"net 2 \"Spare\": refractivity (N) 600 lies outside 250..400; read as 301",
          "net 2 \"Spare\": variability mode 7 is none of 0..3", "net 2 \"Spare\": topology 99 is none of 0..2",
          "role 3 is none of 0..2; read as 0", "role 127 is none of 0..2; read as 0",
          "antenna azimuth 5000 (tenths of a degree) lies outside 0..3599; read as 0",
          "antenna aimed at unit 99, which is none of the 10 units; read as azimuth 0"})
        EXPECT_TRUE(said.contains(QString::fromUtf8(named))) << named << "\n" << said.toStdString();
    // Unit 3 is still outside net 2: its system is kept, unnamed.
    EXPECT_FALSE(said.contains(QStringLiteral("32767")));
    EXPECT_EQ(s.systemNumber(2, 3), 32767);
    EXPECT_EQ(s.nets[2].refractivity_N, 301.0f);
    EXPECT_FLOAT_EQ(float(record().refractivity_N), 301);

    // Net 1 holds the defaults: the same loss.
    s.nets[1].statisticsMode = s.nets[2].statisticsMode;
    s.nets[1].topology = s.nets[2].topology;
    ASSERT_TRUE(SetLinkParameters(1, 2, 1));
    EXPECT_NEAR(ComputeLinkLoss(1, 2, 1, 1), loss2_dB, 1e-9);
    // Checked once: the next computation says nothing more.
    ASSERT_TRUE(SetLinkParameters(1, 2, 2));
    EXPECT_EQ(messages.messages().size(), 1u);
}

struct VariabilityCase {
    std::int16_t statisticsMode;
    double additional_pct;
    bool landCover;
    int variabilityMode;
    double city, forest;
};

// The city or forest loss needs a percentage and land cover off; the inputs
// are seen as passed when the call cannot be made (no library).
TEST_F(LinkParameters, CityAndForestInputs) {
    flatLink();
    noLibrary();
    for (const VariabilityCase c : {VariabilityCase{103, 20, false, 103, 20, 0}, {103, 20, true, 3, 0, 0},
                                    {103, 0, false, 3, 0, 0}, {201, 35, false, 201, 0, 35}, {2, 35, false, 2, 0, 0}}) {
        network::state().nets[1].statisticsMode = c.statisticsMode;
        network::state().additionalLossPercent[1] = c.additional_pct;
        terrain::state().UseLandCover = c.landCover;
        ASSERT_TRUE(SetLinkParameters(1, 2, 1));
        EXPECT_EQ(record().variabilityMode, c.variabilityMode) << c.statisticsMode;
        ComputeLinkLoss(1, 2, 1, 1);
        EXPECT_EQ(double(record().city), double(c.city)) << c.statisticsMode;
        EXPECT_EQ(double(record().forest), double(c.forest)) << c.statisticsMode;
    }
}

TEST_F(LinkParameters, CityLossCountsInTheTotal) {
    flatLink();
    terrain::state().UseLandCover = false;
    ASSERT_TRUE(SetLinkParameters(1, 2, 1));
    const double open_dB = ComputeLinkLoss(1, 2, 1, 1);
    network::state().nets[1].statisticsMode = 100;   // spot, as before, plus city
    network::state().additionalLossPercent[1] = 80;
    ASSERT_TRUE(SetLinkParameters(1, 2, 1));
    const double city_dB = ComputeLinkLoss(1, 2, 1, 1);
    EXPECT_GT(double(record().city), 0);   // the library's city loss, dB
    EXPECT_NEAR(open_dB - city_dB, record().city, 0.5);
}

// A void across the path (cells of -32768 between two ends on ground) is
// no pit: the link's loss is that of the ground on either side, and its
// description names the points without data.
TEST_F(LinkParameters, AVoidAcrossThePathIsNamedAndNotAPit) {
    flatLink();
    ASSERT_TRUE(SetLinkParameters(1, 2, 1));
    ComputeLinkLoss(1, 2, 1, 1);
    const double plain_dB = record().totalLoss_dB;
    EXPECT_EQ(link().profileVoids.points, 0);
    for (int r = 0; r < 101; ++r)
        for (int c = 20; c <= 24; ++c) terrain::state().elevationGrid.raw(terrain::RawCellReaders::Key())(c, r) = -32768;
    ASSERT_EQ(radiolink::BuildLinkProfile(1, 2, 1), 30);
    EXPECT_GT(link().profileVoids.points, 0);
    for (int i = 0; i <= 30; ++i) EXPECT_NEAR(link().pathProfile.elevation_m(i), 100, 0.05) << "point " << i;
    ASSERT_TRUE(SetLinkParameters(1, 2, 1));
    ComputeLinkLoss(1, 2, 1, 1);
    EXPECT_NEAR(double(record().totalLoss_dB), plain_dB, 1e-6);
    radiolink::FillLinkDetailTexts(1, 2, 1, std::nullopt);
    EXPECT_TRUE(link().linkDetailLines[1].contains(QStringLiteral("points without ground data")))
        << link().linkDetailLines[1].toStdString();
}

// The margin is the weaker direction's system gain less the total loss.
TEST_F(LinkParameters, MarginIsTheWeakerGainLessTheLoss) {
    flatLink();
    network::state().systems[2].txPower_W = 5;
    join(1, 2, 0, 2);
    ASSERT_TRUE(SetLinkParameters(1, 2, 1));
    const double margin = ComputeLinkLoss(1, 2, 1, 1);
    EXPECT_GT(double(record().totalLoss_dB), 90);
    EXPECT_LT(double(record().totalLoss_dB), 200);
    EXPECT_NEAR(margin, summary().SystemGainReverse - record().totalLoss_dB, 1e-9);
    EXPECT_LT(summary().SystemGainReverse, summary().SystemGainForward);
    EXPECT_EQ(link().propagationFailure.count, 0) << link().propagationFailure.reason.toStdString();
}

// Flag 0: the loss at every point; above 0: the total alone.
TEST_F(LinkParameters, PerPointLossesOnlyWhenAskedFor) {
    flatLink();
    ASSERT_TRUE(SetLinkParameters(1, 2, 1));
    ComputeLinkLoss(1, 2, 1, 1);
    EXPECT_EQ(record().pointCount, 30);
    const double total = record().totalLoss_dB;
    for (int i = 0; i <= 30; ++i) EXPECT_EQ(link().pathProfile.pathLoss_dB(i), 0) << i;

    ComputeLinkLoss(1, 2, 1, 0);
    EXPECT_EQ(record().pointCount, 0);
    EXPECT_LE(link().pathProfile.pathLoss_dB(0), 0);
    for (int i = 1; i <= 30; ++i) EXPECT_GT(link().pathProfile.pathLoss_dB(i), 0) << i;
    EXPECT_NEAR(link().pathProfile.pathLoss_dB(30), total, 0.01);
    // Losses grow along a flat path.
    EXPECT_LT(link().pathProfile.pathLoss_dB(5), link().pathProfile.pathLoss_dB(25));
}

// With fix_elev_thr.dat at 300 m, a height of 450 m is the antenna top
// above sea level: on 100 m ground it stands 350 m high. The caller's
// heights come back unchanged; 299.99 m stays a height above ground.
TEST_F(LinkParameters, AntennaTopsAboveTheThreshold) {
    flatLink();
    ASSERT_TRUE(SetLinkParameters(1, 2, 1));
    record().rxHeight_m = 350;
    const double aboveGround_dB = ComputeLinkLoss(1, 2, 1, 1);

    FixElevThreshold() = 300;
    record().rxHeight_m = 450;
    const double top_dB = ComputeLinkLoss(1, 2, 1, 1);
    EXPECT_NEAR(top_dB, aboveGround_dB, 1e-9);
    EXPECT_EQ(double(record().txHeight_m), 2);
    EXPECT_EQ(double(record().rxHeight_m), 450);

    record().rxHeight_m = 299.99;
    const double below_dB = ComputeLinkLoss(1, 2, 1, 1);
    FixElevThreshold() = 0;
    EXPECT_NEAR(ComputeLinkLoss(1, 2, 1, 1), below_dB, 1e-9);
    EXPECT_EQ(double(record().rxHeight_m), 299.99);
}

TEST_F(LinkParameters, PropagationModeComesFromTheNetwork) {
    flatLink();
    ASSERT_TRUE(SetLinkParameters(1, 2, 1));
    network::state().style.propagationMode = 2;
    ComputeLinkLoss(1, 2, 1, 1);
    EXPECT_EQ(record().propagationMode, 2);
}

// A step that cannot be done leaves neutral values, never the previous
// link's, and the link fails without calling the library.
TEST_F(LinkParameters, FailingStepNeverKeepsThePreviousLink) {
    flatLink();
    ASSERT_TRUE(SetLinkParameters(1, 2, 1));
    ASSERT_GT(ComputeLinkLoss(1, 2, 1, 1), -500);   // computed
    network::state().nets[1].minFrequency_MHz = 400;

    // No system 9 in a table of 3: the link's entry names it and leaves the
    // unit without a system, and the link cannot be made.
    placeOnExactMap(3, 20, 50, 100);
    join(1, 3, 0, 9);
    testsupport::MessageCapture messages;
    EXPECT_FALSE(SetLinkParameters(1, 3, 1));
    ASSERT_EQ(messages.messages().size(), 1u);
    EXPECT_TRUE(messages.messages()[0].text.contains(
        QStringLiteral("system 9 is beyond the 3 systems; the unit has no system there")))
        << messages.messages()[0].text.toStdString();
    EXPECT_TRUE(link().linkParameterProblem.contains(QStringLiteral("unit 3 uses system 0 in net 1")))
        << link().linkParameterProblem.toStdString();
    EXPECT_EQ(summary().SystemGainForward, 0);
    EXPECT_EQ(summary().NominalGainReverse, 0);
    EXPECT_EQ(summary().AntennaGainReverse, 0);
    EXPECT_NEAR(summary().AntennaGainForward, 2, 1e-6);   // unit 1's own antenna is known
    EXPECT_EQ(double(record().frequency_MHz), 274);               // the net's values are known
    EXPECT_LT(ComputeLinkLoss(1, 3, 1, 1), -900);
    EXPECT_EQ(double(record().totalLoss_dB), radiolink::kLossNotComputed_dB);
    EXPECT_EQ(link().propagationFailure.count, 0);

    // No such net: nothing of the net or the antennas is known.
    EXPECT_FALSE(SetLinkParameters(1, 2, 7));
    EXPECT_EQ(double(record().frequency_MHz), 0);
    EXPECT_EQ(double(record().txHeight_m), 0);
    EXPECT_EQ(summary().SystemGainForward, 0);
    EXPECT_LT(ComputeLinkLoss(1, 2, 7, 1), -900);

    // The pair again: complete. Nothing more was named on the way.
    EXPECT_TRUE(SetLinkParameters(1, 2, 1));
    EXPECT_TRUE(link().linkParameterProblem.isEmpty());
    EXPECT_EQ(messages.messages().size(), 1u);
}

// A library that cannot be bound: every call fails at about -1000 dB, and
// the command shows one message for all of them.
TEST_F(LinkParameters, FailedCallsAreReportedOnce) {
    flatLink();
    noLibrary();
    testsupport::MessageCapture messages;
    ASSERT_TRUE(SetLinkParameters(1, 2, 1));
    for (int i = 0; i < 100; ++i) EXPECT_NEAR(ComputeLinkLoss(1, 2, 1, 1), 150 - 1000, 1e-5);
    EXPECT_TRUE(messages.messages().empty());
    EXPECT_EQ(link().propagationFailure.count, 100);

    EXPECT_TRUE(radiolink::ReportPropagationFailure());
    ASSERT_EQ(messages.messages().size(), 1u);
    const QString text = messages.messages()[0].text;
    EXPECT_TRUE(text.startsWith(QStringLiteral("Computation library error\rCannot compute.")))
        << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("missing/libvltdlx32.so"))) << text.toStdString();
    EXPECT_EQ(messages.messages()[0].style, MsgStyle::Exclamation);
    EXPECT_FALSE(radiolink::ReportPropagationFailure());
    EXPECT_EQ(messages.messages().size(), 1u);
}

} // namespace
