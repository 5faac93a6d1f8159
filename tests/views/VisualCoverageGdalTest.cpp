// Visual coverage against gdal_viewshed on the same terrain: a GeoTIFF in a
// metric CRS with square 30 m cells, written by gdal_translate from the grid
// the test puts in memory. Same observer cell (gdal_viewshed at its centre),
// sensor height, target height above the ground, maximum distance, and no
// refraction. Cells within one polar cell of the peer's visibility boundary
// are left out: the two sample the line of sight differently there.
#include "views/LineOfSight.h"
#include "views/VisualCoverage.h"

#include "LineOfSightMap.h"
#include "tests/support/TestSupport.h"

#include <QTemporaryDir>
#include <QTextStream>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>

using namespace views;

namespace {

constexpr int kSide = 201;               // cells on each side
constexpr int kLast = kSide - 1;
constexpr double kCell_m = 30;
constexpr double kWest_m = 500000, kSouth_m = 5000000;   // lower-left corner, UTM 32N
constexpr int kObserverColumn = 100, kObserverRow = 100;
constexpr float kSensor_m = 10, kTarget_m = 2;
constexpr double kMaxDistance_m = 2700;

struct Terrain {
    const char* name;
    double (*elevation)(int column, int row);
    // Smallest share of cells on which both agree. On bumpy ground the peer,
    // which follows the sight line between cells, sees more behind crests
    // than our cell-by-cell walk: the disagreements there are nearly all on
    // the peer's side.
    double minimumAgreement = 0.98;
};

double ridge(int c, int r) {
    return 100 + 250 * std::exp(-std::pow((c - 140) / 6.0, 2)) + 0.2 * r;
}
double bowl(int c, int r) {
    const double dc = c - 100, dr = r - 100;
    return 50 + 0.02 * (dc * dc + dr * dr) + 15 * std::sin(c / 7.0) * std::cos(r / 9.0);
}
double rolling(int c, int r) {
    return 300 + 60 * std::sin(c / 11.0) * std::cos(r / 13.0) + 35 * std::sin((c + r) / 7.0);
}

// Values north row first, as an ASCII grid lists them.
QByteArray asciiGrid(const std::function<int(int, int)>& z) {
    QByteArray b;
    b += "ncols " + QByteArray::number(kSide) + "\nnrows " + QByteArray::number(kSide) + "\n";
    b += "xllcorner " + QByteArray::number(kWest_m, 'f', 1) + "\nyllcorner " + QByteArray::number(kSouth_m, 'f', 1) +
         "\n";
    b += "cellsize " + QByteArray::number(kCell_m) + "\nNODATA_value -9999\n";
    for (int row = kLast; row >= 0; --row) {
        for (int c = 0; c < kSide; ++c) b += QByteArray::number(z(c, row)) + (c == kLast ? "\n" : " ");
    }
    return b;
}

// The viewshed as rows from the south, on the whole terrain grid: 255
// visible, 0 not. With a maximum distance the peer writes only the window
// around the observer that the distance reaches, so its header places it.
std::vector<std::vector<int>> readAsciiGrid(const QString& path) {
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly));
    QTextStream in(&f);
    std::vector<std::vector<int>> rows(kSide, std::vector<int>(kSide, 0));
    int ncols = 0, nrows = 0, firstColumn = 0, lastRow = 0, dataRows = 0;
    double xll = 0, yll = 0;
    while (!in.atEnd()) {
        const QStringList parts = in.readLine().split(QLatin1Char(' '), Qt::SkipEmptyParts);
        if (parts.isEmpty()) continue;
        const QString key = parts[0].toLower();
        if (parts.size() == 2 && key[0].isLetter()) {
            if (key == QLatin1String("ncols")) ncols = parts[1].toInt();
            if (key == QLatin1String("nrows")) nrows = parts[1].toInt();
            if (key == QLatin1String("xllcorner")) xll = parts[1].toDouble();
            if (key == QLatin1String("yllcorner")) yll = parts[1].toDouble();
            firstColumn = int(std::lround((xll - kWest_m) / kCell_m));
            lastRow = int(std::lround((yll - kSouth_m) / kCell_m)) + nrows - 1;
            continue;
        }
        EXPECT_EQ(parts.size(), ncols);
        const int row = lastRow - dataRows++;
        for (int i = 0; i < parts.size(); ++i) {
            const int c = firstColumn + i;
            if (row >= 0 && row < kSide && c >= 0 && c < kSide) rows[std::size_t(row)][std::size_t(c)] = parts[i].toInt();
        }
    }
    EXPECT_GT(ncols, 0);
    EXPECT_EQ(dataRows, nrows);
    return rows;
}

class AgainstGdalViewshed : public ::testing::TestWithParam<Terrain> {};

TEST_P(AgainstGdalViewshed, VisibleCellsAgreeAwayFromTheBoundary) {
    REQUIRE_TOOL(QStringLiteral("gdal_viewshed"));
    REQUIRE_TOOL(QStringLiteral("gdal_translate"));
    const Terrain& t = GetParam();
    const auto z = [&t](int c, int r) { return int(std::lround(t.elevation(c, r))); };
    lostest::SetLosMap(kSide, kSide, kCell_m, z);

    QTemporaryDir dir;
    testsupport::WriteFile(dir.filePath("dem.asc"), asciiGrid(z));
    ASSERT_EQ(testsupport::RunProgram("gdal_translate", {"-q", "-of", "GTiff", "-a_srs", "EPSG:32632",
                                                         dir.filePath("dem.asc"), dir.filePath("dem.tif")}),
              0);
    const double ox = kWest_m + (kObserverColumn + 0.5) * kCell_m;
    const double oy = kSouth_m + (kObserverRow + 0.5) * kCell_m;
    ASSERT_EQ(testsupport::RunProgram("gdal_viewshed",
                                      {"-q", "-ox", QString::number(ox, 'f', 2), "-oy", QString::number(oy, 'f', 2),
                                       "-oz", QString::number(kSensor_m), "-tz", QString::number(kTarget_m), "-md",
                                       QString::number(kMaxDistance_m), "-cc", "1", dir.filePath("dem.tif"),
                                       dir.filePath("view.tif")}),
              0);
    ASSERT_EQ(testsupport::RunProgram("gdal_translate", {"-q", "-of", "AAIGrid", dir.filePath("view.tif"),
                                                         dir.filePath("view.asc")}),
              0);
    const auto peer = readAsciiGrid(dir.filePath("view.asc"));

    VisualCoverageInput in;
    in.lastColumn = kLast;
    in.lastRow = kLast;
    in.mapSize_km = float(kCell_m * kLast / 1000);
    in.x0_px = kObserverColumn;
    in.y0_px = float(kLast - kObserverRow);
    in.eye_m = float(z(kObserverColumn, kObserverRow)) + kSensor_m;
    in.targetH_m = kTarget_m;
    in.aztMin_deg = 0;
    in.aztMax_deg = 359;
    in.aztInc_deg = 1;
    in.dMin_km = 0.001f;
    in.dMax_km = float(kMaxDistance_m / 1000);
    const VisualGeometry g = VisualGeometryFor(in);
    ASSERT_NEAR(g.step_m, kCell_m, 0.5);

    // The peer's value at step j of radial a (wrapping round the circle).
    std::vector<VisualRadial> ours(360);
    const auto cellOf = [&](int a, int j, int& c, int& r) {
        const double angle = ((a + 360) % 360 - 90.0) * M_PI / 180.0;
        c = Near(j * std::cos(angle) + in.x0_px);
        r = kLast - Near(j * std::sin(angle) + in.y0_px);
        return c >= 0 && c <= kLast && r >= 0 && r <= kLast;
    };
    for (int a = 0; a < 360; ++a) ours[std::size_t(a)] = ComputeVisualRadial(in, g, float(a));

    int compared = 0, agreed = 0, visibleSeen = 0, oursOnly = 0, peerOnly = 0;
    const int lastStep = int((kMaxDistance_m - 2 * kCell_m) / g.step_m);
    for (int a = 0; a < 360; ++a) {
        for (int j = 2; j <= lastStep; ++j) {
            int c = 0, r = 0;
            if (!cellOf(a, j, c, r)) continue;
            const int value = peer[std::size_t(r)][std::size_t(c)];
            bool nearBoundary = false;
            for (int da = -1; da <= 1 && !nearBoundary; ++da)
                for (int dj = -1; dj <= 1 && !nearBoundary; ++dj) {
                    int c2 = 0, r2 = 0;
                    if (!cellOf(a + da, j + dj, c2, r2) || peer[std::size_t(r2)][std::size_t(c2)] != value)
                        nearBoundary = true;
                }
            if (nearBoundary) continue;
            ++compared;
            const bool seen = ours[std::size_t(a)].visible[std::size_t(j)] != 0;
            if (seen == (value != 0))
                ++agreed;
            else if (seen)
                ++oursOnly;
            else
                ++peerOnly;
            if (value != 0) ++visibleSeen;
        }
    }
    const double agreement = double(agreed) / compared;
    RecordProperty("agreement", QString::number(agreement * 100, 'f', 2).toStdString());
    std::printf("%s: %d cells compared, %.2f %% agree, %d visible to the peer (%d seen only by us, %d only by "
                "the peer)\n",
                t.name, compared, agreement * 100, visibleSeen, oursOnly, peerOnly);
    EXPECT_GT(compared, 20000);
    EXPECT_GT(visibleSeen, 1000);
    EXPECT_GT(agreement, t.minimumAgreement);
}

INSTANTIATE_TEST_SUITE_P(Terrains, AgainstGdalViewshed,
                         ::testing::Values(Terrain{"ridge", ridge}, Terrain{"bowl", bowl},
                                           Terrain{"rolling", rolling, 0.95}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
