#pragma once
// Land-cover tests: tiles and a sparse global grid written once per test
// program by tests/terrain/make_land_cover_files.py, each with a GDAL VRT
// over it, so GDAL reads the same bytes by the same geometry. Every test has
// its own settings, temporary folder and local tile folder, and every
// message box is answered and recorded.
#include "SrtmFixture.h"

#include "core/ProgramSettings.h"
#include "terrain/LandCover.h"
#include "terrain/LandCoverFiles.h"
#include "terrain/LandCoverMessages.h"

#include <QDir>
#include <QProcess>

#include <memory>
#include <vector>

namespace terraintest {

struct LonLat {
    double lon;
    double lat;
};

class LandCoverTest : public SrtmTest {
protected:
    static void SetUpTestSuite() {
        s_data = std::make_unique<QTemporaryDir>();
        QDir(s_data->path()).mkdir("tiles");
        QDir(s_data->path()).mkdir("grid");
        for (const auto& [lat, lon] : std::vector<std::pair<int, int>>{{45, -74}, {45, -75}, {44, -74}, {44, -75}})
            ASSERT_EQ(makeFiles({tilesFolder(), "tile", QString::number(lat), QString::number(lon)}), 0);
        ASSERT_EQ(makeFiles({gridFolder(), "grid"}), 0);
    }
    static void TearDownTestSuite() { s_data.reset(); }

    void SetUp() override {
        SrtmTest::SetUp();
        terrain::ForgetReportedLandCoverProblems();
        LandCoverFiles& files = programSettings().landCover;
        files = LandCoverFiles{};
        files.LCVlocalPath = local.path();
        files.LCVinternet = 2;
        terrain::InitLandCoverColors();
    }

    static int makeFiles(const QStringList& args) {
        return testsupport::RunProgram("python3", QStringList{script()} + args, nullptr, 300000);
    }
    static QString script() { return testsupport::SourceDir() + "/tests/terrain/make_land_cover_files.py"; }
    static QString tilesFolder() { return s_data->filePath("tiles"); }
    static QString gridFolder() { return s_data->filePath("grid"); }
    static QString gridFile() { return s_data->filePath("grid/UMD1km_L.img"); }
    static QString tilesPattern() { return tilesFolder() + "/*.lcv"; }

    // The class GDAL reads at each point of the VRT (-1 where it answers
    // nothing, outside the raster).
    static std::vector<int> gdalClasses(const QString& vrt, const std::vector<LonLat>& points) {
        QProcess p;
        p.start("gdallocationinfo", {"-valonly", "-wgs84", vrt});
        if (!p.waitForStarted()) return {};
        QByteArray input;
        for (const LonLat& q : points) input += QByteArray::number(q.lon, 'f', 9) + ' ' + QByteArray::number(q.lat, 'f', 9) + '\n';
        p.write(input);
        p.closeWriteChannel();
        p.waitForFinished(120000);
        const QList<QByteArray> lines = p.readAllStandardOutput().split('\n');
        std::vector<int> out;
        for (std::size_t i = 0; i < points.size(); ++i) {
            const QByteArray line = i < std::size_t(lines.size()) ? lines[qsizetype(i)].trimmed() : QByteArray();
            bool ok = false;
            const int v = line.toInt(&ok);
            out.push_back(ok ? v : -1);
        }
        return out;
    }
    static QString tileVrt(int lat, int lon) {
        return tilesFolder() + '/' + terrain::LandCoverTileName(float(lat), float(lon)).replace(".lcv", ".vrt");
    }

    static std::unique_ptr<QTemporaryDir> s_data;
};

inline std::unique_ptr<QTemporaryDir> LandCoverTest::s_data;

} // namespace terraintest
