// The pattern viewer's geometry: points of the pattern surface on its
// picture, and the turn that stands an antenna on its end.
#include "antenna/AntennaView.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

class AntennaView : public ::testing::Test {
protected:
    void SetUp() override { saved = coverage::antennaViewState(); }
    void TearDown() override { coverage::antennaViewState() = saved; }
    coverage::AntennaViewState saved;
};

struct ProjectCase {
    const char* what;
    float size_px, azimuth_deg, elevation_deg, gain;
    int x, y;
    float depth;
};

TEST_F(AntennaView, ProjectedPointsLieOnTheSphereSeenFromAbove) {
    // h = S / 2, r = 0.91 h g.
    for (const ProjectCase c : {
             ProjectCase{"east on the horizon", 200, 90, 0, 1, 191, 100, 0},
             {"north on the horizon", 200, 0, 0, 1, 100, 9, 0},
             {"south", 200, 180, 0, 1, 100, 191, 0},
             {"west at half gain", 200, 270, 0, 0.5f, 54, 100, 0},   // 100 - 45.5 = 54.5: halves to even
             {"no gain: the centre", 200, 123, 45, 0, 100, 100, 0},
             {"straight up: the centre, all depth", 200, 77, 90, 1, 100, 100, 91},
             {"straight down", 300, 10, -90, 1, 150, 150, -136.5f},
             {"north-east, 60 up", 400, 45, 60, 1, 264, 136, 157.6166f},
         }) {
        coverage::antennaViewState().AntennaViewSize = c.size_px;
        const coverage::AntennaViewPoint p = coverage::ProjectAntennaPoint(c.azimuth_deg, c.elevation_deg, c.gain);
        EXPECT_EQ(p.x, c.x) << c.what;
        EXPECT_EQ(p.y, c.y) << c.what;
        EXPECT_NEAR(p.depth, c.depth, 1e-3) << c.what;
    }
}

struct RotateCase {
    const char* what;
    float azimuth_deg, elevation_deg;
    float outAzimuth_deg, outElevation_deg;
};

// The turn takes north to up, east to north and up to west.
TEST_F(AntennaView, RotationStandsTheBoresightUp) {
    for (const RotateCase c : {
             RotateCase{"north on the horizon goes up", 0, 0, 90, 90},
             {"straight up comes down to the horizon at 270", 0, 90, 270, 0},
             {"straight up from any azimuth", 123, 90, 270, 0},
             {"straight down comes up at 90", 0, -90, 90, 0},
             {"east turns north", 90, 0, 0, 0},
             {"west turns south", 270, 0, 180, 0},
             {"north, 45 up", 0, 45, 270, 45},
             {"north, 45 down", 0, -45, 90, 45},
             {"east, 30 up", 90, 30, 330, 0},
             {"south-east, level", 135, 0, 0, -45},
             {"south on the horizon goes straight down", 180, 0, -1000, -90},
         }) {
        const coverage::AntennaDirection d = coverage::RotateAntennaAngles(c.azimuth_deg, c.elevation_deg);
        // Straight down has no azimuth (-1000 in the table).
        if (c.outAzimuth_deg > -1) EXPECT_NEAR(d.azimuth_deg, c.outAzimuth_deg, 1e-4) << c.what;
        EXPECT_NEAR(d.elevation_deg, c.outElevation_deg, 1e-4) << c.what;
    }
}

// Every direction comes out inside the ranges the gain lookup takes, and
// the turn keeps angles between directions.
TEST_F(AntennaView, RotationStaysInRangeAndKeepsAngles) {
    const auto unit = [](double az_deg, double el_deg) {
        const double az = az_deg * M_PI / 180, el = el_deg * M_PI / 180;
        return std::array<double, 3>{std::sin(az) * std::cos(el), std::cos(az) * std::cos(el), std::sin(el)};
    };
    const auto dot = [](const std::array<double, 3>& a, const std::array<double, 3>& b) {
        return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
    };
    for (int az = 0; az < 360; az += 15) {
        for (int el = -90; el <= 90; el += 15) {
            const coverage::AntennaDirection d = coverage::RotateAntennaAngles(float(az), float(el));
            EXPECT_GT(d.azimuth_deg, -1) << az << ", " << el;
            EXPECT_LE(d.azimuth_deg, 359) << az << ", " << el;
            EXPECT_GE(d.elevation_deg, -90) << az << ", " << el;
            EXPECT_LE(d.elevation_deg, 90) << az << ", " << el;
            // The angle to north on the horizon becomes the angle to the zenith.
            const double before = dot(unit(az, el), unit(0, 0));
            const double after = dot(unit(d.azimuth_deg, d.elevation_deg), unit(0, 90));
            EXPECT_NEAR(after, before, 1e-6) << az << ", " << el;
        }
    }
}

} // namespace
