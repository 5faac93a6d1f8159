// "NODATA" records in the path viewer: runs of them are bridged from the
// ground on either side by distance (never drawn at 0 m), the clearance is
// measured over the bridge, and the picture hatches the stretch and says so.
#include "pathviewer/PathProfileRenderer.h"
#include "pathviewer/RadioPathReader.h"

#include <QFont>
#include <QImage>
#include <QLocale>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

using namespace pathviewer;

namespace {

const QByteArray kHeader = "Velatra for Linux\r\nStart\r\nLeft\r\n10\r\nRight\r\n20\r\n1.5\r\n1.333\r\n";

// Records at the given distances (km) and elevations; NaN stands for NODATA.
QByteArray records(const std::vector<std::pair<double, double>>& points) {
    QByteArray out;
    for (const auto& [d, e] : points)
        out += QByteArray::number(d) + "\t" + (std::isnan(e) ? QByteArray("NODATA") : QByteArray::number(e)) +
               "\t0\t0\r\n";
    return out;
}

constexpr double kNoData = std::numeric_limits<double>::quiet_NaN();

QFont scaleFont() {
    QFont f(QStringLiteral("DejaVu Sans"));
    f.setPointSizeF(6.75);
    return f;
}

} // namespace

// Where the run lies decides what its points take: the line between its
// neighbours by distance (unevenly spaced here), the one neighbour at an end.
TEST(NoDataBridge, RunsTakeTheGroundEitherSide) {
    const struct {
        const char* name;
        std::vector<std::pair<double, double>> points;
        std::vector<float> expected;   // elevations of points 1..n after reading
        const char* note;
    } cases[] = {
        {"Middle", {{0, 100}, {1, 200}, {2, kNoData}, {4, kNoData}, {5, 500}, {6, 400}},
         {100, 200, 275, 425, 500, 400}, "The profile crosses ground without data from 2.0 to 4.0 km (hatched)"},
        {"AtTheStart", {{0, kNoData}, {1, kNoData}, {2, 300}, {3, 310}}, {300, 300, 300, 310},
         "The profile crosses ground without data from 0.0 to 1.0 km (hatched)"},
        {"AtTheEnd", {{0, 100}, {1, 120}, {2, kNoData}, {3, kNoData}}, {100, 120, 120, 120},
         "The profile crosses ground without data from 2.0 to 3.0 km (hatched)"},
        {"TwoRuns", {{0, 0}, {1, kNoData}, {2, 20}, {3, kNoData}, {4, 60}}, {0, 10, 20, 40, 60},
         // Each run named on its own, not one stretch from the first to the last.
         "The profile crosses ground without data at 1.0-1.0 and 3.0-3.0 km (hatched)"},
        {"NoDataAnywhere", {{0, kNoData}, {1, kNoData}, {2, kNoData}}, {0, 0, 0},
         "The file gives no ground data: the ground is drawn at 0 m"},
        {"GroundEverywhere", {{0, 5}, {1, 6}, {2, 7}}, {5, 6, 7}, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const RadioPathReadResult r = ParseRadioPath(kHeader + records(c.points), QStringLiteral("path.txt"), {});
        ASSERT_TRUE(r.ok) << r.error.toStdString();
        const int n = int(c.points.size());
        ASSERT_EQ(r.recordsRead, n);
        for (int i = 1; i <= n; ++i) {
            EXPECT_FLOAT_EQ(r.profile.PointElevation[std::size_t(i)], c.expected[std::size_t(i - 1)]) << i;
            EXPECT_EQ(r.profile.PointNoData[std::size_t(i)], std::isnan(c.points[std::size_t(i - 1)].second)) << i;
        }
        EXPECT_EQ(BridgedGroundNote(r.profile, n), QLatin1String(c.note));
    }
}

// The picture: the note above the distance strip, the hatch over the
// bridged stretch only, and every clearance over the bridge. A canyon at 0 m
// would give the points of the run a clearance hundreds of metres larger.
TEST(NoDataBridge, ThePictureHatchesAndNamesTheStretchAndMeasuresOverTheBridge) {
    const QLocale saved;
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    std::vector<std::pair<double, double>> withVoid, whole;
    for (int i = 0; i <= 40; ++i) {
        const double ground = 600 + 5 * i;   // a slope the bridge follows exactly
        whole.push_back({0.2 * i, ground});
        withVoid.push_back({0.2 * i, i >= 15 && i <= 22 ? kNoData : ground});
    }
    const RadioPathReadResult bridged = ParseRadioPath(kHeader + records(withVoid), QStringLiteral("void.txt"), {});
    const RadioPathReadResult plain = ParseRadioPath(kHeader + records(whole), QStringLiteral("whole.txt"), {});
    ASSERT_TRUE(bridged.ok && plain.ok);

    QImage picture(800, 400, QImage::Format_RGB32), reference(800, 400, QImage::Format_RGB32);
    ProfilePlot plot, referencePlot;
    const ProfileDrawing drawing = DrawPathProfile(picture, scaleFont(), bridged.profile, ViewerOptions{}, plot);
    const ProfileDrawing referenceDrawing =
        DrawPathProfile(reference, scaleFont(), plain.profile, ViewerOptions{}, referencePlot);
    ASSERT_TRUE(drawing.drawn && referenceDrawing.drawn);

    for (int i = 2; i <= 40; ++i)
        EXPECT_NEAR(plot.ClearanceRatio[std::size_t(i)], referencePlot.ClearanceRatio[std::size_t(i)], 1e-4) << i;
    EXPECT_DOUBLE_EQ(plot.MinClearance, referencePlot.MinClearance);

    const QString note = QStringLiteral("The profile crosses ground without data from 3.0 to 4.4 km (hatched)");
    EXPECT_TRUE(std::any_of(drawing.texts.begin(), drawing.texts.end(), [&](const PictureText& t) {
        return t.text == note;
    }));
    EXPECT_FALSE(std::any_of(referenceDrawing.texts.begin(), referenceDrawing.texts.end(), [&](const PictureText& t) {
        return t.text == note;
    }));

    // The hatch lies between the points before and after the run.
    const int x0 = int(DistanceToX(plot, picture.width(), 0.2f * 14));
    const int x1 = int(DistanceToX(plot, picture.width(), 0.2f * 23)) + 1;
    int inside = 0, outside = 0;
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x) {
            if ((picture.pixel(x, y) & 0xFFFFFF) != (kBridgedHatchColor & 0xFFFFFF)) continue;
            (x >= x0 && x <= x1 ? inside : outside) += 1;
        }
    EXPECT_GT(inside, 100);
    EXPECT_EQ(outside, 0);
    QLocale::setDefault(saved);
}

// Swap keeps each mark with its point.
TEST(NoDataBridge, SwapMirrorsTheMarks) {
    RadioPathReadResult r =
        ParseRadioPath(kHeader + records({{0, 10}, {1, kNoData}, {2, 30}, {3, 40}}), QStringLiteral("p.txt"), {});
    ASSERT_TRUE(r.ok);
    SwapPathEnds(r.profile);
    EXPECT_FALSE(r.profile.PointNoData[1]);
    EXPECT_FALSE(r.profile.PointNoData[2]);
    EXPECT_TRUE(r.profile.PointNoData[3]);
    EXPECT_FLOAT_EQ(r.profile.PointElevation[3], 20);
    EXPECT_EQ(BridgedGroundNote(r.profile, 4),
              QStringLiteral("The profile crosses ground without data from 2.0 to 2.0 km (hatched)"));
}
