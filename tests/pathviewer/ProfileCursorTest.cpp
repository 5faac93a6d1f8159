// The cursor: which point each mode picks, and where the read-out goes.
#include "pathviewer/ProfileCursor.h"

#include <QLocale>
#include <gtest/gtest.h>

using namespace pathviewer;

namespace {

// Points at 0, 1, 2, ... 9 km, drawn on a picture 600 px wide.
struct Fixture {
    PathViewerProfile profile;
    ProfilePlot plot;
    Fixture() {
        for (int i = 1; i <= 10; ++i) {
            profile.PointDistance[std::size_t(i)] = float(i - 1);
            profile.PointElevation[std::size_t(i)] = float(100 + i);
            profile.PointLandHeight[std::size_t(i)] = 10;
        }
        plot.DistanceMax = 9;
        plot.HeightMin = 0;
        plot.HeightMax = 300;
    }
};

} // namespace

TEST(ProfileCursor, Modes) {
    const Fixture f;
    const int W = 600;
    const struct {
        const char* name;
        int current;
        float value;
        CursorMode mode;
        int expected;
    } cases[] = {
        {"left_on_first", 1, -1, CursorMode::StepPoints, 1},
        {"right", 1, 1, CursorMode::StepPoints, 2},
        {"right_on_last", 10, 1, CursorMode::StepPoints, 10},   // point 11 has distance 0
        {"before_first_placement", 0, 1, CursorMode::StepPoints, 1},
        {"exact_distance", 0, 4, CursorMode::Distance, 5},
        {"between_points", 0, 4.5f, CursorMode::Distance, 5},
        {"beyond_end", 0, 100, CursorMode::Distance, 10},
        {"column_1", 5, 1, CursorMode::PixelColumn, 1},
        {"column_left", 5, -50, CursorMode::PixelColumn, 1},
        // The last point's column targets (W - 5) / (W - 4) x D: one before it.
        {"column_of_last", 5, float(W - 4), CursorMode::PixelColumn, 9},
        {"column_far_right", 5, float(W - 3), CursorMode::PixelColumn, 10},
    };
    for (const auto& c : cases)
        EXPECT_EQ(MoveCursorPoint(c.current, c.value, c.mode, f.profile, f.plot, W), c.expected) << c.name;
}

// Nothing shows before the first drawing; the label flips to the left of the
// line in the right half and above the point near the bottom.
TEST(ProfileCursor, ReadoutAndLabelFlips) {
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    Fixture f;
    ProfilePlot none;
    EXPECT_FALSE(CursorReadoutAt(3, f.profile, none, false, 600, 300).visible);

    f.plot.GroundCurvature = false;
    f.plot.ClearanceRatio[3] = 1.25f;
    CursorReadout r = CursorReadoutAt(3, f.profile, f.plot, false, 600, 300);
    ASSERT_TRUE(r.visible);
    EXPECT_EQ(r.text, QStringLiteral("2.0 km\nAlt 103.0 m\n1.3F1"));
    r = CursorReadoutAt(3, f.profile, f.plot, true, 600, 300);
    EXPECT_EQ(r.text, QStringLiteral("2.0 km\nAlt 113.0 m\n1.3F1"));
    EXPECT_EQ(r.x, int(std::nearbyint(DistanceToX(f.plot, 600, 2))));

    const struct {
        const char* name;
        int x;
        float top;
        int left, top2;
        bool right;
    } cases[] = {
        {"left_half", 100, 50, 100, 50, false},
        {"middle", 300, 50, 300, 50, false},
        {"right_half", 301, 50, 301 - 80, 50, true},
        {"bottom", 100, 280, 100, 280 - 40, false},
    };
    for (const auto& c : cases) {
        CursorReadout at;
        at.x = c.x;
        at.labelTop = c.top;
        const CursorLabelPlace p = PlaceCursorLabel(at, 80, 40, 600, 300);
        EXPECT_EQ(p.rect.left(), c.left) << c.name;
        EXPECT_EQ(p.rect.top(), c.top2) << c.name;
        EXPECT_EQ(p.rightAligned, c.right) << c.name;
    }
    QLocale::setDefault(QLocale::c());
}

// Without a frequency the third line is the clearance in metres.
TEST(ProfileCursor, ClearanceInMetresWithoutAFrequency) {
    const QLocale saved;
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    Fixture f;
    f.plot.ClearanceRatio[4] = 0.5f;
    f.plot.Clearance[4] = 12.34f;
    EXPECT_TRUE(CursorReadoutAt(4, f.profile, f.plot, false, 600, 300).text.endsWith(QStringLiteral("\n0.5F1")));
    f.plot.HasFrequency = false;
    EXPECT_TRUE(CursorReadoutAt(4, f.profile, f.plot, false, 600, 300).text.endsWith(QStringLiteral("\nClearance 12.3 m")))
        << CursorReadoutAt(4, f.profile, f.plot, false, 600, 300).text.toStdString();
    QLocale::setDefault(saved);
}
