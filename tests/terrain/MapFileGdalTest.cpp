// An independent reader: GDAL reads the .map body as a raw raster through a
// VRT made here, placed on the earth by the map's corners, and must find the
// same elevation and land-cover class at the position of each grid point.
#include "terrain/MapFile.h"

#include "terrain/MapGeometry.h"
#include "TerrainFixture.h"
#include "tests/support/TestSupport.h"
#include "terrain/RawCellReaders.h"

#include <QFile>

using namespace terrain;
using terraintest::TerrainTest;

namespace {

// A VRT of two bands over the file: elevations (Int16) and land cover (Byte),
// both read north row first (negative line offsets from the last row), with
// the grid points at pixel centres.
QByteArray MakeVrt(const QString& mapPath, const MapCorners& k, int W, int H) {
    const double dx = (double(k.lon2) - k.lon1) / (W - 1);
    const double dy = (double(k.lat1) - k.lat3) / (H - 1);
    const qint64 gridNorthRow = 96 + qint64(2) * W * (H - 1);
    const qint64 landCoverNorthRow = 104 + qint64(2) * W * H + qint64(W) * (H - 1);
    QString vrt = QStringLiteral(
        "<VRTDataset rasterXSize=\"%1\" rasterYSize=\"%2\">\n"
        "  <SRS>EPSG:4326</SRS>\n"
        "  <GeoTransform>%3, %4, 0, %5, 0, %6</GeoTransform>\n"
        "  <VRTRasterBand dataType=\"Int16\" band=\"1\" subClass=\"VRTRawRasterBand\">\n"
        "    <SourceFilename relativeToVRT=\"0\">%7</SourceFilename>\n"
        "    <ImageOffset>%8</ImageOffset><PixelOffset>2</PixelOffset><LineOffset>%9</LineOffset>\n"
        "    <ByteOrder>LSB</ByteOrder>\n"
        "  </VRTRasterBand>\n"
        "  <VRTRasterBand dataType=\"Byte\" band=\"2\" subClass=\"VRTRawRasterBand\">\n"
        "    <SourceFilename relativeToVRT=\"0\">%7</SourceFilename>\n"
        "    <ImageOffset>%10</ImageOffset><PixelOffset>1</PixelOffset><LineOffset>%11</LineOffset>\n"
        "  </VRTRasterBand>\n"
        "</VRTDataset>\n")
                      .arg(W)
                      .arg(H)
                      .arg(double(k.lon1) - dx / 2, 0, 'g', 17)
                      .arg(dx, 0, 'g', 17)
                      .arg(double(k.lat1) + dy / 2, 0, 'g', 17)
                      .arg(-dy, 0, 'g', 17)
                      .arg(mapPath)
                      .arg(gridNorthRow)
                      .arg(-2 * W)
                      .arg(landCoverNorthRow)
                      .arg(-W);
    return vrt.toUtf8();
}

struct Place {
    const char* name;
    float lon, lat;
};
void PrintTo(const Place& c, std::ostream* os) { *os << c.name; }

class GdalReadsTheMap : public TerrainTest, public ::testing::WithParamInterface<Place> {};

TEST_P(GdalReadsTheMap, AtEveryGridPoint) {
    REQUIRE_TOOL("gdallocationinfo");
    const int W = 7, H = 5;
    state().UseLandCover = true;
    makeGrid(W, H, [](int c, int r) { return -300 + 97 * c + 1000 * r; });
    for (int r = 0; r < H; ++r)
        for (int c = 0; c < W; ++c) state().landCoverGrid(c, r) = std::uint8_t((3 * c + r) % 14);
    MapHeader& h = state().mapHeader;
    h.lon = GetParam().lon;
    h.lat = GetParam().lat;
    h.size = 40;
    ComputeMapCorners(h);
    const QString mapPath = path("Gdal Check.map");
    ASSERT_TRUE(SaveMapFile(mapPath));
    const QString vrtPath = path("check.vrt");
    testsupport::WriteFile(vrtPath, MakeVrt(mapPath, state().mapCorners, W, H));

    // Every grid point, asked by geographic position in one run per band.
    QByteArray positions;
    for (int r = 0; r < H; ++r)
        for (int c = 0; c < W; ++c) {
            const GeoPosition p = GridPointPosition(state().mapCorners, W, H, c, r);
            positions += QByteArray::number(p.lon_deg, 'g', 15) + ' ' + QByteArray::number(p.lat_deg, 'g', 15) + '\n';
        }
    const QString input = path("positions.txt");
    testsupport::WriteFile(input, positions);
    for (int band : {1, 2}) {
        QByteArray output;
        const int rc = testsupport::RunProgram(
            QStringLiteral("sh"),
            {QStringLiteral("-c"), QStringLiteral("gdallocationinfo -valonly -geoloc -b %1 '%2' < '%3'")
                                       .arg(band).arg(vrtPath, input)},
            &output);
        ASSERT_EQ(rc, 0) << output.toStdString();
        const QList<QByteArray> values = output.trimmed().split('\n');
        ASSERT_EQ(values.size(), W * H) << output.toStdString();
        for (int r = 0; r < H; ++r)
            for (int c = 0; c < W; ++c) {
                const int expected = band == 1 ? state().elevationGrid.raw(terrain::RawCellReaders::Key())(c, r) : state().landCoverGrid(c, r);
                EXPECT_EQ(values[r * W + c].trimmed().toInt(), expected)
                    << "band " << band << " column " << c << " row " << r;
            }
    }
}

INSTANTIATE_TEST_SUITE_P(Hemispheres, GdalReadsTheMap,
                         ::testing::Values(Place{"north_west", -73.5f, 45.25f}, Place{"south_east", 151.2f, -33.9f},
                                           Place{"equator", 0.1f, 0}));

} // namespace
