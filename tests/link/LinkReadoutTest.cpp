// The profile cursor read-out on a hand-made link: a flat 10 km profile of
// 20 intervals at 1000 MHz, antenna tops 30 m above sea level, losses
// 100 + i dB, nominal gain 150 dB forward and a system gain of 140 dB back.
#include "LinkFixture.h"

#include "core/Language.h"
#include "core/ProgramSettings.h"
#include "link/LinkParameters.h"
#include "link/LinkReadout.h"

#include <cmath>

using namespace linktest;
using namespace radiolink;

namespace {

const QString kMicrovolt = QStringLiteral("\u00B5V");
const QString kDegree = QStringLiteral("\u00B0");

constexpr int kIntervals = 20;
constexpr double kSpacing_m = 500;
constexpr double kTop_m = 30;
constexpr double kFrequency_MHz = 1000;

class LinkReadout : public LinkTest {
protected:
    void SetUp() override {
        LinkTest::SetUp();
        programSettings().link = LinkToolSettings{};
        network::NetworkState& s = network::state();
        s.systems[1].antennaGain_dBi = 6.2f;
        s.systems[1].rxThreshold_dBm = -100;
        s.systems[2].antennaGain_dBi = 0;
        s.systems[2].rxThreshold_dBm = -107;
        placeUnit(1, 45.0, 7.0);
        placeUnit(2, 45.1, 7.1);
        join(1, 1, 0, 1);
        join(1, 2, 0, 2);

        PathProfile& p = link().pathProfile;
        p.elevations[1] = kIntervals;
        p.elevations[2] = kSpacing_m;
        for (int i = 0; i <= kIntervals; ++i) {
            p.elevation_m(i) = 0;
            p.drawingHeights[std::size_t(kFirstPointIndex + i)] = 0;
            p.pathLosses[std::size_t(kFirstPointIndex + i)] = i == 0 ? 0 : 100.0 + i;
        }
        PropagationRecord& r = link().propagationRecord;
        r.frequency_MHz = kFrequency_MHz;
        r.txHeight_m = kTop_m;
        r.rxHeight_m = kTop_m;
        LinkSummary& sum = link().linkSummary;
        sum.ForwardAzimuth = 90;
        sum.ReverseAzimuth = 270;
        sum.ElevationAngleForward = -0.0123;
        sum.NominalGainForward = 150;
        sum.SystemGainReverse = 140;
        sum.WorstClearance = 0.5f;
        sum.WorstClearanceDistance = 5.0f;
        sum.Distance = kIntervals * kSpacing_m / 1000;
    }

    ReadoutInput input(int point) const {
        ReadoutInput in;
        in.point = point;
        in.net = 1;
        in.txUnit = 1;
        in.rxUnit = 2;
        in.txTop_m = kTop_m;
        in.rxTop_m = kTop_m;
        in.requiredEField_dBuVpm = 20;
        in.lossParts = {QStringLiteral("Free Space = 112.4 dB"), QStringLiteral("Obstruction = -1.0 dB"),
                        QStringLiteral("Urban = 3.0 dB"), QStringLiteral("Forest = 0.0 dB"),
                        QStringLiteral("Statistics = 5.6 dB")};
        return in;
    }
};

TEST(ReadoutPoint, RoundsAndClampsTheRequest) {
    const struct {
        std::int16_t button, shift;
        double x;
        int point;
    } cases[] = {
        {0, 0, 7.5, 8}, {0, 0, 6.5, 6}, {0, 0, -3, 0}, {0, 0, 25, 20},
        {1, 1, 13, 0},    // Shift with the left button: the transmitter end
        {2, 1, 3, 20},    // Shift with any other button: the receiver end
        {1, 3, 13, 13},   // Shift with Ctrl is no jump
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "x " << c.x << " button " << c.button << " shift " << c.shift);
        EXPECT_EQ(ReadoutPoint(c.button, c.shift, c.x, 20), c.point);
    }
    EXPECT_EQ(ReadoutPoint(0, 0, 5, 0), 0);
}

TEST(ReadoutText, ClearanceAndMicrovolts) {
    EXPECT_EQ(ClearanceText(QStringLiteral("Clearance"), 1234.5f), QStringLiteral("Clearance=1.23km"));
    EXPECT_EQ(ClearanceText(QStringLiteral("Obstruction"), -12), QStringLiteral("Obstruction=12.00m"));
    EXPECT_EQ(MicrovoltValueText(9999.9), QStringLiteral("9999.90"));
    EXPECT_EQ(MicrovoltValueText(12345), QStringLiteral("1.23E+4"));
    EXPECT_EQ(ScientificText(99960), QStringLiteral("1.00E+5"));   // the rounding carries into the exponent
    EXPECT_EQ(ScientificText(0.5), QStringLiteral("5.00E-1"));
}

TEST_F(LinkReadout, TransmitterEndShowsOnlyTheDistance) {
    const ReadoutResult r = ComputeReadout(input(0));
    EXPECT_EQ(r.rows, 2);
    EXPECT_EQ(r.cells[0][4].text, QStringLiteral("Distance=0.00km "));
    EXPECT_FALSE(r.levels);
    EXPECT_TRUE(r.statusText.isEmpty());
    for (int row = 0; row < kReadoutMaxRows; ++row)
        for (int column = 0; column < kReadoutColumns; ++column) {
            if (row == 0 && column == 4) continue;
            EXPECT_TRUE(r.cells[std::size_t(row)][std::size_t(column)].text.isEmpty()) << row << ", " << column;
        }
    EXPECT_FLOAT_EQ(r.lon_deg, 7.0f);
    EXPECT_FLOAT_EQ(r.lat_deg, 45.0f);
}

TEST_F(LinkReadout, WithoutANetEveryLossIsZeroAndNothingIsReceived) {
    for (int i = 0; i <= kIntervals; ++i) link().pathProfile.pathLosses[std::size_t(kFirstPointIndex + i)] = 0;
    ReadoutInput in = input(kIntervals);
    in.net = 0;
    const ReadoutResult r = ComputeReadout(in);
    EXPECT_EQ(r.cells[0][4].text, QStringLiteral("Distance=10.00km "));
    EXPECT_FALSE(r.levels);
    EXPECT_TRUE(r.cells[0][0].text.isEmpty());
    EXPECT_TRUE(r.cells[1][0].text.isEmpty());
}

TEST_F(LinkReadout, InteriorPointClearanceFresnelAndLevels) {
    // Ground raised to 25 m at mid-path: 5 m under the beam.
    link().pathProfile.drawingHeights[std::size_t(kFirstPointIndex + 10)] = 25;
    link().linkSummary.WorstClearance = 0.1828f;
    const ReadoutResult r = ComputeReadout(input(10));
    ASSERT_TRUE(r.levels);
    EXPECT_EQ(r.rows, 2);
    EXPECT_EQ(r.cells[0][4].text, QStringLiteral("Distance=5.00km "));
    EXPECT_EQ(r.cells[0][0].text, QStringLiteral("Elevation=0.0m"));
    EXPECT_EQ(r.cells[0][2].text, QStringLiteral("Clearance=5.00m"));
    // 5 m over sqrt(0.25 x 10 km / 1000 MHz) / 0.001827906 = 27.35 m, 0.183 F1,
    // which is the worst clearance to 3 decimals.
    EXPECT_EQ(r.cells[0][3].text, QStringLiteral("Worst Fresnel=0.2F1"));
    EXPECT_TRUE(r.cells[0][1].text.startsWith(QStringLiteral("Elev. angle=-")));
    EXPECT_TRUE(r.cells[0][1].text.endsWith(kDegree));

    // 150 - 110 dB with isotropic patterns: 40 dB over -107 dBm, 100 µV.
    const auto& last = r.cells[1];
    EXPECT_EQ(last[0].text, QStringLiteral("PathLoss=110.0dB"));
    EXPECT_EQ(last[2].text, QStringLiteral("Rx level=-67.0dBm"));
    EXPECT_EQ(last[3].text, QStringLiteral("Rx level=100.00") + kMicrovolt);
    EXPECT_EQ(last[4].text, QStringLiteral("Rx Relative=40.0dB"));
    EXPECT_TRUE(last[4].redText.isEmpty());
    EXPECT_EQ(last[1].text, QStringLiteral("E field=60.0dB") + kMicrovolt + QStringLiteral("/m"));
    EXPECT_EQ(r.statusText, QStringLiteral("Rx Relative=40.0dB"));

    EXPECT_EQ(r.txGain_dBi, QStringLiteral("6.2 dBi"));
    EXPECT_EQ(r.txGain_dBd, QStringLiteral("4 dBd"));
    EXPECT_EQ(r.rxGain_dBi, QStringLiteral("0 dBi"));
    EXPECT_EQ(r.rxGain_dBd, QStringLiteral("-2.2 dBd"));   // -21.5 tenths: the half goes to the even -22

    // Relative S-meter scale from 30 MHz, 3 dB a unit: 40 dB over the
    // threshold is S9+16 dB -> S9+20; back, 140 - 110 = 30 dB is S9+6 -> S9+10.
    EXPECT_EQ(r.rxSUnits, 20);
    EXPECT_EQ(r.txSUnits, 10);

    EXPECT_FLOAT_EQ(r.lon_deg, 7.05f);
    EXPECT_FLOAT_EQ(r.lat_deg, 45.05f);
}

TEST_F(LinkReadout, ObstructionAndALevelJustBelowTheThreshold) {
    link().pathProfile.drawingHeights[std::size_t(kFirstPointIndex + 15)] = 42;
    link().pathProfile.pathLosses[std::size_t(kFirstPointIndex + 15)] = 150.04;
    const ReadoutResult r = ComputeReadout(input(15));
    ASSERT_TRUE(r.levels);
    EXPECT_EQ(r.cells[0][2].text, QStringLiteral("Obstruction=12.00m"));
    EXPECT_TRUE(r.cells[0][3].text.startsWith(QStringLiteral("Fresnel=-")));
    EXPECT_TRUE(r.cells[1][4].text.isEmpty());
    EXPECT_EQ(r.cells[1][4].redText, QStringLiteral("Rx Relative=-0.0dB"));
}

TEST_F(LinkReadout, ReceiverEndWithTheLossBreakdownAndTheWarning) {
    link().propagationRecord.city = 3;   // a city loss makes room for the third row
    link().propagationRecord.warningCode = 2;
    const ReadoutResult r = ComputeReadout(input(kIntervals));
    ASSERT_EQ(r.rows, 3);
    EXPECT_EQ(r.cells[0][0].text, QStringLiteral("Azimuth=90.0") + kDegree);
    EXPECT_EQ(r.cells[0][1].text, QStringLiteral("Elev. angle=-0.012") + kDegree);
    EXPECT_EQ(r.cells[0][2].text, QStringLiteral("Clearance at 5.00km"));
    EXPECT_EQ(r.cells[0][3].text, QStringLiteral("Worst Fresnel=0.5F1"));
    EXPECT_EQ(r.cells[1][0].text, QStringLiteral("Free Space=112.4 dB"));
    EXPECT_EQ(r.cells[1][1].text, QStringLiteral("Obstruction=-1.0 dB"));
    EXPECT_EQ(r.cells[1][4].text, QStringLiteral("Statistics=5.6 dB"));
    EXPECT_EQ(r.cells[2][0].text, QStringLiteral("PathLoss=120.0dB"));
    EXPECT_EQ(r.cells[2][0].redText, QStringLiteral(" (2)"));
    EXPECT_FLOAT_EQ(r.lon_deg, 7.1f);

    // An obstructed path names the worst point "Obstruction".
    link().linkSummary.WorstClearance = -0.8f;
    EXPECT_EQ(ComputeReadout(input(kIntervals)).cells[0][2].text, QStringLiteral("Obstruction at 5.00km"));
}

TEST_F(LinkReadout, LandCoverAloneGivesTheThirdRowButNoBreakdownInside) {
    ReadoutInput in = input(10);
    in.useLandCover = true;
    const ReadoutResult r = ComputeReadout(in);
    EXPECT_EQ(r.rows, 3);
    EXPECT_TRUE(r.cells[1][0].text.isEmpty());
    EXPECT_EQ(r.cells[2][0].text, QStringLiteral("PathLoss=110.0dB"));
}

TEST_F(LinkReadout, PointOnTheMapAcrossTheDateLine) {
    placeUnit(1, 0, 179.0);
    placeUnit(2, 0, -179.0);
    terrain::state().mapCorners.lon1 = 178;
    terrain::state().mapCorners.lon2 = 182;   // the map reaches past 180 degrees east
    const ReadoutResult r = ComputeReadout(input(10));
    EXPECT_FLOAT_EQ(r.lon_deg, 180.0f);
}

// The elevation angle the cursor shows runs into the receiver end without
// a step: the interior points are seen on the refracted earth the end (the
// aim toward the receiver) is. Flat ground, both antennas 30 m up, 10 km
// along a parallel: the angle falls linearly with the distance.
TEST_F(LinkReadout, TheElevationAngleRunsIntoTheEndWithoutAStep) {
    network::NetworkState& s = network::state();
    s.antennaHeight_m(1, 1) = float(kTop_m);
    s.antennaHeight_m(1, 2) = float(kTop_m);
    // 10 km east along the parallel of 45 degrees (haversine on the mean radius).
    const double lat_rad = 45.0 * 3.14159265358979 / 180;
    const double dlon_deg = 2 * std::asin(std::sin(10000.0 / 6371008.8 / 2) / std::cos(lat_rad)) * 180 / 3.14159265358979;
    placeUnit(2, 45.0, 7.0 + dlon_deg);
    radiolink::SetLinkParameters(1, 2, 1);
    ASSERT_LT(link().linkSummary.ElevationAngleForward, 0);
    link().pathProfile.elevations[2] = 10000.0 / kIntervals;
    const auto angleAt = [&](int i) {
        const ReadoutResult r = ComputeReadout(input(i));
        const QString text = r.cells[0][1].text;
        EXPECT_TRUE(text.startsWith(QStringLiteral("Elev. angle="))) << text.toStdString();
        return text.mid(12).chopped(1).toDouble();
    };
    const double end = angleAt(kIntervals);
    EXPECT_NEAR(end, link().linkSummary.ElevationAngleForward, 0.0005);
    const double step = angleAt(kIntervals - 1) - angleAt(kIntervals - 2);
    // Three decimals shown: the steps agree to the last digit.
    EXPECT_NEAR(end - angleAt(kIntervals - 1), step, 0.0015);
    EXPECT_NEAR(angleAt(kIntervals / 2), end / 2, 0.0015);
}

} // namespace
