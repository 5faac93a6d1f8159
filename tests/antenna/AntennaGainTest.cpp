// Gains of a pattern toward directions: the turned and tilted antenna's own
// frame, the blend of the two cuts, the interpolations, and identical
// results from several threads at once.
#include "AntennaFixture.h"

#include <QRandomGenerator>

#include <thread>

using namespace coverage;
using namespace antennatest;

namespace {

// Compares the gains GetAntennaGain returns for a cardioid file with values worked out here from
// the same formulas. The fixture writes that file and loads it into a slot before each test body,
// while CardioidTables holds the two cuts and their blend as the reference. A table of directions
// fixes the cases that can be worked by hand, seeded random directions cover turning and tilting,
// and the last test replays both kinds of direction from eight threads.
constexpr double kPi = std::numbers::pi;
constexpr double kDeg = kPi / 180;
// Gains are rounded to hundredths; sums of floats add a little more.
constexpr double kGainTolerance_dB = 0.005 + 1e-4;

// The cardioid's tables as the file holds them, interpolated the plain way.
struct CardioidTables {
    // Entry 360 repeats entry 0, so that interpolating between 359 and 360 degrees needs no wrap.
    std::array<double, 361> h{}, v{};
    CardioidTables() {
        for (int a = 0; a < 360; ++a) {
            h[a] = AsWritten_dB(CardioidHorizontal_dB(a));
            v[a] = AsWritten_dB(CardioidVertical_dB(a));
        }
        h[360] = h[0];
        v[360] = v[0];
    }
    // Takes x from 0 to below 360: 359.5 gives i = 359 and the mean of t[359] and t[360], but 360
    // itself would read t[361], past the end.
    static double at(const std::array<double, 361>& t, double x) {
        const int i = int(std::floor(x));
        return t[i] + (t[i + 1] - t[i]) * (x - i);
    }
    double H(double x) const { return at(h, x); }
    double V(double x) const { return at(v, x); }
    // The two cuts blended for a direction of the antenna's own frame.
    double blend(double relAzimuth_deg, double relElevation_deg) const {
        // Straight up, the second term below would ask for V(360), which at() cannot serve. Both
        // ends of the blend meet at V(0) there anyway.
        if (relElevation_deg == 90) return V(0);
        // The weight of the back half: 0 ahead, 0.5 at either side (90 and 270 alike), 1 behind.
        const double w = (relAzimuth_deg <= 180 ? relAzimuth_deg : 360 - relAzimuth_deg) / 180;
        // The vertical cut counts from straight up: 90 is ahead, 180 down, 270 behind. The last
        // term corrects toward the horizontal cut and fades with elevation. At elevation 0 the V
        // terms cancel and H alone remains; at (90, -45) the result is half V(135), half V(225),
        // plus half the difference between H(90) and the mean of V(90) and V(270).
        return V(90 - relElevation_deg) * (1 - w) + V(270 + relElevation_deg) * w +
               (H(relAzimuth_deg) - V(90) * (1 - w) - V(270) * w) * (1 - std::fabs(relElevation_deg) / 90);
    }
};

class AntennaGain : public AntennaTest {
protected:
    CardioidTables cut;
    AntennaSlot slot = 0;
    void SetUp() override {
        AntennaTest::SetUp();
        writeCardioid(QStringLiteral("cardioid.ant"));
        slot = LoadAntennaPattern(QStringLiteral("cardioid.ant"));
        // Slot 0 is the isotropic antenna, which a failed load also returns. Stopping here keeps
        // the test bodies from comparing its zeros with the cardioid.
        ASSERT_NE(slot, 0);
    }
};

struct Direction {
    const char* name;
    float azimuth_deg, elevation_deg, aim_deg, tilt_deg;
    // A function rather than a number, because the tables exist only once the fixture is built.
    std::function<double(const CardioidTables&)> expected;
};

// Azimuths run clockwise from north and elevations upward. Tilting up by 10 leans the antenna's
// vertical axis backward, so for an aim of 0 its "straight up" is azimuth 180, elevation 80. An
// aim of 350 and an azimuth of 10 differ by -340, which is 20 to the right.
const Direction kDirections[] = {
    {"aimed_east_toward_east", 90, 0, 90, 0, [](const CardioidTables& c) { return c.H(0); }},
    {"aimed_east_toward_west", 270, 0, 90, 0, [](const CardioidTables& c) { return c.H(180); }},
    {"aimed_north_toward_east_is_right", 90, 0, 0, 0, [](const CardioidTables& c) { return c.H(90); }},
    {"aimed_north_toward_west_is_left", 270, 0, 0, 0, [](const CardioidTables& c) { return c.H(270); }},
    {"tilted_up_10_on_the_boresight", 0, 10, 0, 10, [](const CardioidTables& c) { return c.H(0); }},
    {"tilted_down_on_the_boresight", 200, -25, 200, -25, [](const CardioidTables& c) { return c.H(0); }},
    {"straight_up", 37, 90, 200, 0, [](const CardioidTables& c) { return c.V(0); }},
    {"straight_up_of_a_tilted_antenna", 180, 80, 0, 10, [](const CardioidTables& c) { return c.V(0); }},
    {"straight_down", 123, -90, 10, 0, [](const CardioidTables& c) { return c.V(180); }},
    {"straight_down_of_a_tilted_antenna", 0, -70, 0, 20, [](const CardioidTables& c) { return c.V(180); }},
    {"relative_azimuth_359_5", 359.5f, 0, 0, 0, [](const CardioidTables& c) { return (c.h[359] + c.h[0]) / 2; }},
    {"relative_azimuth_0_5", 90.5f, 0, 90, 0, [](const CardioidTables& c) { return (c.h[0] + c.h[1]) / 2; }},
    {"above_the_boresight", 0, 30, 0, 0, [](const CardioidTables& c) { return c.blend(0, 30); }},
    {"above_behind", 180, 30, 0, 0, [](const CardioidTables& c) { return c.blend(180, 30); }},
    {"below_the_right_side", 90, -45, 0, 0, [](const CardioidTables& c) { return c.blend(90, -45); }},
    {"antenna_aim_across_north", 10, 0, 350, 0, [](const CardioidTables& c) { return c.H(20); }},
};

// GoogleTest finds this by argument type and prints the row's name instead of its raw bytes.
void PrintTo(const Direction& d, std::ostream* os) { *os << d.name; }

class DirectionGain : public AntennaGain, public ::testing::WithParamInterface<Direction> {};

TEST_P(DirectionGain, MatchesThePatternInTheAntennasFrame) {
    const Direction& d = GetParam();
    const double gain = GetAntennaGain(d.azimuth_deg, d.elevation_deg, d.aim_deg, d.tilt_deg, slot);
    EXPECT_NEAR(gain, d.expected(cut), kGainTolerance_dB);
    EXPECT_EQ(gain, std::nearbyint(gain * 100) / 100);   // in hundredths
}

// The names become parts of test names, which allow only letters, digits and underscores; hence
// "359_5".
INSTANTIATE_TEST_SUITE_P(Table, DirectionGain, ::testing::ValuesIn(kDirections),
                         [](const auto& info) { return std::string(info.param.name); });

// True when x is within a whisker of a rounding tie of tenths, where a last
// bit of the trigonometry may decide either way.
bool nearTenthsTie(double x_deg) {
    // For 12.35 the tenths are 123.5 and the fraction is one half, a tie. Taking the floor makes
    // this hold for negative angles too.
    const double tenths = x_deg * 10;
    return std::fabs(tenths - std::floor(tenths) - 0.5) < 1e-6;
}

TEST_F(AntennaGain, HorizonOfAnUntiltedAntennaIsTheHorizontalCutTurnedToItsAim) {
    QRandomGenerator random(1907);
    for (int k = 0; k < 500; ++k) {
        const float aim = float(random.bounded(360.0));
        const float azimuth = float(random.bounded(360.0));
        // Widened before subtracting, so that the difference is not rounded to a float first.
        const double difference = double(azimuth) - double(aim);
        if (nearTenthsTie(difference)) continue;
        // Rounded before wrapping: -0.04 becomes zero and reads entry 0, whereas wrapping first
        // would give 359.96, which rounds up to 360.
        double relative = std::nearbyint(difference * 10) / 10;
        while (relative < 0) relative += 360;
        while (relative >= 360) relative -= 360;
        EXPECT_NEAR(GetAntennaGain(azimuth, 0, aim, 0, slot), cut.H(relative), kGainTolerance_dB)
            << "azimuth " << azimuth << " aim " << aim;
    }
}

// The direction in the antenna's own frame from the antenna's forward,
// right and up vectors in east-north-up coordinates: a construction of its
// own, not the rotation the program uses.
TEST_F(AntennaGain, TiltedAntennaSeesTheDirectionInItsOwnFrame) {
    QRandomGenerator random(2024);
    int compared = 0;
    for (int k = 0; k < 2000; ++k) {
        const float aim = float(random.bounded(360.0)), tilt = float(random.bounded(60.0) - 30);
        const float azimuth = float(random.bounded(360.0)), elevation = float(random.bounded(120.0) - 60);
        const double a = azimuth * kDeg, e = elevation * kDeg, al = aim * kDeg, t = tilt * kDeg;
        const double dir[3] = {std::cos(e) * std::sin(a), std::cos(e) * std::cos(a), std::sin(e)};
        const double forward[3] = {std::cos(t) * std::sin(al), std::cos(t) * std::cos(al), std::sin(t)};
        // Tilting turns the antenna about this axis, so it stays level and does not depend on the
        // tilt.
        const double right[3] = {std::cos(al), -std::sin(al), 0};
        const double up[3] = {-std::sin(t) * std::sin(al), -std::sin(t) * std::cos(al), std::cos(t)};
        auto dot = [&](const double* x) { return dir[0] * x[0] + dir[1] * x[1] + dir[2] * x[2]; };
        // Measured clockwise from forward toward right; the common length of the two components
        // cancels.
        double relAzimuth = std::atan2(dot(right), dot(forward)) / kDeg;
        // Rounding can push the product just past 1, where asin would give NaN.
        const double relElevation = std::asin(std::clamp(dot(up), -1.0, 1.0)) / kDeg;
        if (relAzimuth < 0) relAzimuth += 360;
        // Close to the antenna's vertical axis the relative azimuth is poorly determined, so those
        // directions are left out along with the ties.
        if (nearTenthsTie(relAzimuth) || nearTenthsTie(relElevation) || std::fabs(relElevation) > 89.9) continue;
        double a10 = std::nearbyint(relAzimuth * 10) / 10;
        // 359.96 rounds to 360, which at() cannot take.
        if (a10 >= 360) a10 -= 360;
        const double e10 = std::nearbyint(relElevation * 10) / 10;
        ++compared;
        ASSERT_NEAR(GetAntennaGain(azimuth, elevation, aim, tilt, slot), cut.blend(a10, e10), kGainTolerance_dB)
            << "azimuth " << azimuth << " elevation " << elevation << " aim " << aim << " tilt " << tilt;
    }
    // Keeps the skips above from quietly emptying the test.
    EXPECT_GT(compared, 1900);
}

TEST_F(AntennaGain, InterpolationsStayInsideTheTable) {
    EXPECT_DOUBLE_EQ(InterpolateHorizontalGain(359.5, slot), (cut.h[359] + cut.h[0]) / 2);
    EXPECT_DOUBLE_EQ(InterpolateVerticalGain(0.25, slot), 0.75 * cut.v[0] + 0.25 * cut.v[1]);
    EXPECT_DOUBLE_EQ(InterpolateVerticalGain(180, slot), cut.v[180]);
    // The valid range ends below 360, although the tables have an entry there. NaN fails every
    // comparison, so a plain range test could let it through.
    for (const double outside : {-0.1, -1.0, 360.0, 360.5, 1e9, std::nan("")}) {
        EXPECT_EQ(InterpolateHorizontalGain(outside, slot), 0.0) << outside;
        EXPECT_EQ(InterpolateVerticalGain(outside, slot), 0.0) << outside;
    }
    for (const AntennaSlot other : {AntennaSlot(0), AntennaSlot(2), AntennaSlot(16), AntennaSlot(-1)}) {
        EXPECT_EQ(InterpolateHorizontalGain(10, other), 0.0) << other;
        EXPECT_EQ(GetAntennaGain(0, 0, 0, 0, other), 0.0) << other;
    }
}

// Two antennas aimed differently and asked for in turn, as the interference
// plot does, from eight threads started together: every thread gets what
// one thread alone gets.
TEST_F(AntennaGain, EightThreadsGetTheSameGainsAsOne) {
    write(QStringLiteral("other.ant"), PatternBytes(PatternLines(720, [](int k) { return -0.1 * (k % 97); })));
    const AntennaSlot other = LoadAntennaPattern(QStringLiteral("other.ant"));
    ASSERT_NE(other, 0);
    struct Ask {
        float azimuth, elevation, aim, tilt;
        AntennaSlot slot;
    };
    std::vector<Ask> asks;
    QRandomGenerator random(77);
    for (const Direction& d : kDirections) asks.push_back({d.azimuth_deg, d.elevation_deg, d.aim_deg, d.tilt_deg, slot});
    for (int k = 0; k < 10000; ++k) {
        const float azimuth = float(random.bounded(360.0)), elevation = float(random.bounded(180.0) - 90);
        // The same direction goes to two antennas in turn, so anything kept from the previous call
        // would belong to the wrong one.
        asks.push_back({azimuth, elevation, 45, 5, slot});
        asks.push_back({azimuth, elevation, 300, -10, other});
        // An antenna aimed anew at every call.
        asks.push_back({azimuth, elevation, float(random.bounded(360.0)), float(random.bounded(40.0) - 20), slot});
    }
    std::vector<double> alone(asks.size());
    for (std::size_t i = 0; i < asks.size(); ++i) {
        const Ask& a = asks[i];
        alone[i] = GetAntennaGain(a.azimuth, a.elevation, a.aim, a.tilt, a.slot);
    }
    constexpr int kThreads = 8;
    // Sized before the threads start: each thread writes to its own vector and needs no lock.
    std::vector<std::vector<double>> results(kThreads, std::vector<double>(asks.size()));
    std::atomic<int> ready{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        // The thread number is copied, since the loop goes on changing it; everything else is
        // shared by reference and must outlive the joins below.
        threads.emplace_back([&, t] {
            ready.fetch_add(1);
            while (ready.load() < kThreads) std::this_thread::yield();
            // Each thread starts elsewhere in the list, so that at any moment
            // the threads are aiming different antennas.
            for (std::size_t n = 0; n < asks.size(); ++n) {
                // Thread 7 starts at 6979 and wraps at the end, so each thread still asks
                // everything once. Results are stored by index in the list, not by order of
                // asking, to line up with the single-threaded run.
                const std::size_t i = (n + std::size_t(t) * 997) % asks.size();
                const Ask& a = asks[i];
                results[std::size_t(t)][i] = GetAntennaGain(a.azimuth, a.elevation, a.aim, a.tilt, a.slot);
            }
        });
    }
    for (std::thread& thread : threads) thread.join();
    // Compared exactly, without a tolerance.
    for (int t = 0; t < kThreads; ++t) EXPECT_EQ(results[std::size_t(t)], alone) << "thread " << t;
}

} // namespace
