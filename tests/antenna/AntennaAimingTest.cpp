// The antenna aiming geometry between units: bearings against GeodSolve on
// the program's sphere, the aim read from the net's tables, and the pattern
// gain of a unit's antenna in a net.
#include "tests/antenna/AntennaFixture.h"
#include "tests/link/LinkFixture.h"

#include "antenna/AntennaAiming.h"
#include "antenna/AntennaPattern.h"
#include "tests/support/TestSupport.h"

#include <QStringList>

#include <cmath>
#include <vector>

using namespace linktest;

namespace {

class UnitAim : public LinkTest {
protected:
    antennatest::AntennaFolder antennas;
};

struct PairCase {
    const char* what;
    double latA, lonA, latB, lonB;
};

double wrap360(double a) {
    a = std::fmod(a, 360.0);
    return a < 0 ? a + 360 : a;
}

// Degrees apart on the circle.
double angleApart(double a, double b) {
    const double d = std::fabs(wrap360(a) - wrap360(b));
    return d > 180 ? 360 - d : d;
}

// Bearings on a sphere do not depend on its radius; GeodSolve with the
// program's 6367 km radius and no flattening solves the same sphere from
// first principles. The units keep their positions in single precision, so
// GeodSolve gets exactly those values (17 digits).
TEST_F(UnitAim, BearingsMatchGeodSolveOnTheSphere) {
    REQUIRE_TOOL(QStringLiteral("GeodSolve"));
    const std::vector<PairCase> cases = {
        {"along a meridian, north", 45, 7, 46, 7},
        {"along a parallel, east", 45, 7, 45, 7.1},
        {"across the antimeridian and the equator", -10, 179.5, 12, -179},
        {"across the antimeridian westward, southward", 10, -179.9, -5, 179.8},
        {"across the equator", 1, 1, -1, -1},
        {"a quarter of the equator", 0, 0, 0, 90},
        {"far: Sydney to London", -33.9, 151.2, 51.5, -0.1},
        {"a few hundred metres", 60, 25, 60.003, 24.996},
        {"southern hemisphere", -45, -70, -46.5, -68},
        {"near the pole", 88, 10, 87.5, -170},
    };
    QStringList lines;
    std::vector<double> ab(cases.size()), ba(cases.size());
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const PairCase& c = cases[i];
        placeUnit(1, c.latA, c.lonA);
        placeUnit(2, c.latB, c.lonB);
        coverage::GetUnitBearings(1, 2, ab[i], ba[i]);
        const network::UnitRecord& a = network::state().units[1];
        const network::UnitRecord& b = network::state().units[2];
        lines << QStringLiteral("%1 %2 %3 %4")
                     .arg(double(a.latitude_deg), 0, 'g', 17)
                     .arg(double(a.longitude_deg), 0, 'g', 17)
                     .arg(double(b.latitude_deg), 0, 'g', 17)
                     .arg(double(b.longitude_deg), 0, 'g', 17);
    }
    QByteArray output;
    ASSERT_EQ(testsupport::RunProgram(QStringLiteral("GeodSolve"),
                                      {QStringLiteral("-i"), QStringLiteral("-e"), QStringLiteral("6367000"),
                                       QStringLiteral("0"), QStringLiteral("-p"), QStringLiteral("9"),
                                       QStringLiteral("--input-string"), lines.join(QLatin1Char(';'))},
                                      &output),
              0)
        << output.toStdString();
    const QStringList results = QString::fromLatin1(output).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    ASSERT_EQ(results.size(), qsizetype(cases.size())) << output.toStdString();
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const QStringList f = results[qsizetype(i)].split(QLatin1Char(' '), Qt::SkipEmptyParts);
        ASSERT_EQ(f.size(), 3) << results[qsizetype(i)].toStdString();
        // azi1 is the bearing at A; azi2 the heading on arrival at B, so
        // the bearing from B back to A is azi2 + 180.
        const double azi1 = f[0].toDouble(), azi2 = f[1].toDouble();
        EXPECT_GE(ab[i], 0) << cases[i].what;
        EXPECT_LT(ab[i], 360) << cases[i].what;
        EXPECT_LT(angleApart(ab[i], azi1), 1e-6) << cases[i].what << ": " << ab[i] << " vs " << azi1;
        EXPECT_LT(angleApart(ba[i], azi2 + 180), 1e-6) << cases[i].what << ": " << ba[i] << " vs " << azi2 + 180;
    }
}

// Where the antenna points: stored angles in tenths of a degree, or at a unit.
TEST_F(UnitAim, FromTheNetTables) {
    placeUnit(1, 45, 7, 100);
    placeUnit(2, 45.1, 7.2, 300);
    placeUnit(3, 44.9, 6.9, 50);
    join(1, 1);
    network::NetworkState& s = network::state();

    struct AimCase {
        const char* what;
        std::int16_t aimCode, elevation;
        double azimuth_deg, tilt_deg;
    };
    double toUnit2_deg = 0, back_deg = 0;
    coverage::GetUnitBearings(1, 2, toUnit2_deg, back_deg);
    const double tiltToUnit2_deg = coverage::GetUnitElevationAngle(1, 1, 2);
    ASSERT_GT(tiltToUnit2_deg, 0);   // unit 2 stands 200 m higher
    for (const AimCase c : {AimCase{"east, level", 900, 0, 90, 0},
                            {"north-west, tilted up", 3150, 25, 315, 2.5},
                            {"south, tilted down", 1800, -30, 180, -3},
                            {"last tenth of the circle", 3599, 0, 359.9, 0},
                            {"at unit 2", 10002, 77, toUnit2_deg, tiltToUnit2_deg},
                            {"at itself", 10001, 0, -1, 0},
                            {"at a unit that does not exist", 10011, 0, -1, 0}}) {
        s.antennaAzimuth(1, 1) = c.aimCode;
        s.antennaElevation(1, 1) = c.elevation;
        const coverage::AntennaAim aim = coverage::GetUnitAntennaAim(1, 1);
        EXPECT_NEAR(aim.azimuth_deg, c.azimuth_deg, 1e-12) << c.what;
        EXPECT_NEAR(aim.tilt_deg, c.tilt_deg, 1e-12) << c.what;
    }
    // Aimed at unit 3 in net 2 (where unit 1 has its own aim).
    s.antennaAzimuth(2, 1) = 10003;
    double toUnit3_deg = 0;
    coverage::GetUnitBearings(1, 3, toUnit3_deg, back_deg);
    const coverage::AntennaAim aim = coverage::GetUnitAntennaAim(2, 1);
    EXPECT_NEAR(aim.azimuth_deg, toUnit3_deg, 1e-12);
    EXPECT_NEAR(aim.tilt_deg, coverage::GetUnitElevationAngle(2, 1, 3), 1e-12);
    EXPECT_LT(aim.tilt_deg, 0);
    // Outside the tables.
    EXPECT_EQ(coverage::GetUnitAntennaAim(9, 1).azimuth_deg, 0);
    EXPECT_EQ(coverage::GetUnitAntennaAim(1, 0).azimuth_deg, 0);
}

// The gain is GetAntennaGain of the system's pattern at the unit's aim: the
// name lower-cased and trimmed, the aim from the tables.
TEST_F(UnitAim, GainComesFromTheSystemsPatternAtTheUnitsAim) {
    antennas.write(QStringLiteral("cardioid.ant"), antennatest::CardioidFile());
    placeUnit(1, 45, 7);
    placeUnit(2, 45, 7.2);
    placeUnit(3, 45, 6.8);
    join(1, 1, 0, 2);
    network::NetworkState& s = network::state();
    s.systemExtras[2].antennaType = QStringLiteral("  Cardioid.ANT ");
    EXPECT_EQ(coverage::UnitAntennaPatternName(1, 1), QStringLiteral("cardioid.ant"));
    const coverage::AntennaSlot slot = coverage::LoadAntennaPattern(QStringLiteral("cardioid.ant"));
    ASSERT_GT(slot, 0);

    // Aimed east: full gain east, the back value west.
    s.antennaAzimuth(1, 1) = 900;
    EXPECT_NEAR(coverage::GetUnitAntennaGain(1, 1, 90, 0), 0, 1e-9);
    EXPECT_NEAR(coverage::GetUnitAntennaGain(1, 1, 270, 0), antennatest::kCardioidBack_dB, 1e-9);
    struct Direction {
        float azimuth_deg, elevation_deg;
    };
    for (const Direction d : {Direction{0, 0}, {45, 10}, {135.3f, -7}, {200, 30}, {359.9f, 0}}) {
        EXPECT_EQ(coverage::GetUnitAntennaGain(1, 1, d.azimuth_deg, d.elevation_deg),
                  coverage::GetAntennaGain(d.azimuth_deg, d.elevation_deg, 90, 0, slot))
            << d.azimuth_deg << ", " << d.elevation_deg;
    }
    // Tilted up by 5 degrees.
    s.antennaElevation(1, 1) = 50;
    EXPECT_EQ(coverage::GetUnitAntennaGain(1, 1, 90, 5), coverage::GetAntennaGain(90, 5, 90, 5, slot));
    EXPECT_NEAR(coverage::GetUnitAntennaGain(1, 1, 90, 5), 0, 1e-9);

    // Aimed at unit 3 (west): unit 3 sees the front, unit 2 the back.
    s.antennaAzimuth(1, 1) = 10003;
    double to2 = 0, to3 = 0, back = 0;
    coverage::GetUnitBearings(1, 2, to2, back);
    coverage::GetUnitBearings(1, 3, to3, back);
    const auto toward = [](int unit) { return float(coverage::GetUnitElevationAngle(1, 1, std::int16_t(unit))); };
    EXPECT_NEAR(coverage::GetUnitAntennaGain(1, 1, float(to3), toward(3)), 0, 1e-9);
    EXPECT_NEAR(coverage::GetUnitAntennaGain(1, 1, float(to2), toward(2)), antennatest::kCardioidBack_dB, 0.01);

    // Aimed at itself: azimuth -1, so the boresight points (nearly) north.
    s.antennaAzimuth(1, 1) = 10001;
    EXPECT_EQ(coverage::GetUnitAntennaGain(1, 1, 0, 0), coverage::GetAntennaGain(0, 0, -1, 0, slot));
}

TEST_F(UnitAim, IsotropicAntennasGiveExactlyZero) {
    placeUnit(1, 45, 7);
    join(1, 1, 0, 2);
    network::NetworkState& s = network::state();
    s.antennaAzimuth(1, 1) = 1234;
    s.antennaElevation(1, 1) = -45;
    for (const char* name : {"", "omni.ant", "OMNI.ANT", "  Omni.Ant  "}) {
        s.systemExtras[2].antennaType = QString::fromLatin1(name);
        EXPECT_EQ(coverage::GetUnitAntennaGain(1, 1, 10, 20), 0) << '"' << name << '"';
        EXPECT_EQ(coverage::GetUnitAntennaGain(1, 1, 303, -5), 0) << '"' << name << '"';
    }
    // A system outside the table has no pattern; nor does a unit or net
    // outside theirs.
    s.systemNumber(1, 1) = 7;
    s.systemExtras[2].antennaType = QStringLiteral("cardioid.ant");
    EXPECT_EQ(coverage::UnitAntennaPatternName(1, 1), QString());
    EXPECT_EQ(coverage::GetUnitAntennaGain(1, 1, 10, 20), 0);
    EXPECT_EQ(coverage::GetUnitAntennaGain(1, 12, 10, 20), 0);
    EXPECT_EQ(coverage::GetUnitAntennaGain(5, 1, 10, 20), 0);
}

// A pattern file that is not in the antenna folder counts as isotropic and
// is left for the command to report, once.
TEST_F(UnitAim, AMissingPatternFileIsIsotropicAndReportedOnce) {
    placeUnit(1, 45, 7);
    join(1, 1, 0, 2);
    network::state().systemExtras[2].antennaType = QStringLiteral("nowhere.ant");
    network::state().antennaAzimuth(1, 1) = 900;
    testsupport::MessageCapture messages;
    for (int a = 0; a < 360; a += 30) EXPECT_EQ(coverage::GetUnitAntennaGain(1, 1, float(a), 0), 0) << a;
    EXPECT_TRUE(messages.messages().empty());
    EXPECT_TRUE(coverage::ReportAntennaPatternProblems());
    ASSERT_EQ(messages.messages().size(), 1u);
    EXPECT_TRUE(messages.messages()[0].text.contains(QStringLiteral("nowhere.ant")))
        << messages.messages()[0].text.toStdString();
    EXPECT_FALSE(coverage::ReportAntennaPatternProblems());
}

} // namespace
