#pragma once
// The SRTM tests' starting point: a fresh current map, a private settings
// store, a private temporary folder (so that what the layer leaves there can
// be seen), local files only, and every message box answered and recorded.
#include "TerrainFixture.h"

#include "core/Settings.h"
#include "core/UserMessages.h"
#include "terrain/ElevationReaderCache.h"
#include "terrain/MapGeometry.h"
#include "terrain/MapState.h"
#include "terrain/TileFiles.h"
#include "tests/support/TestSupport.h"
#include "terrain/RawCellReaders.h"

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>

#include <cmath>
#include <memory>

namespace terraintest {

class SrtmTest : public TerrainTest {
protected:
    QTemporaryDir layer;      // the layer folder (DRV)
    QTemporaryDir local;      // SRTMlocalPath
    QTemporaryDir temp;       // TMPDIR while the test runs
    QByteArray oldTmpDir;
    std::unique_ptr<testsupport::MessageCapture> messages;

    void SetUp() override {
        TerrainTest::SetUp();
        oldTmpDir = qgetenv("TMPDIR");
        qputenv("TMPDIR", temp.path().toLocal8Bit());
        WriteSetting(QStringLiteral("SRTMinternet"), QStringLiteral("2"));
        WriteSetting(QStringLiteral("SRTMlocalPath"), local.path());
        WriteSetting(QStringLiteral("SRTMinternetPath"), QString());
        messages = std::make_unique<testsupport::MessageCapture>(MsgResult::Ignore);
        terrain::ForgetTileFolderListings();
        for (int s = 0; s < terrain::kReaderSlotCount; ++s)
            terrain::CloseElevationReaderFile(terrain::ReaderSlot(s));
    }
    void TearDown() override {
        messages.reset();
        if (oldTmpDir.isNull()) qunsetenv("TMPDIR");
        else qputenv("TMPDIR", oldTmpDir);
        TerrainTest::TearDown();
    }

    // The current map: centre, north-south size and grid shape.
    void makeMap(double lat, double lon, double size_km, int columns, int rows) {
        terrain::state().mapHeader.lat = float(lat);
        terrain::state().mapHeader.lon = float(lon);
        terrain::state().mapHeader.size = float(size_km);
        ASSERT_TRUE(terrain::ReallocateMapGrids(columns, rows));
    }
    // Size in km of a map `deg` degrees high.
    static double kmForDegrees(double deg) { return deg * terrain::kMapEarthRadius_km * terrain::kRadPerDeg; }

    // Longitude and latitude of grid point (x, y) of the current map.
    static void cellPosition(int x, int y, double& lon, double& lat) {
        const auto& k = terrain::state().mapCorners;
        const auto& g = terrain::state().elevationGrid.raw(terrain::RawCellReaders::Key());
        lon = double(k.lon1) + x * (double(k.lon2) - double(k.lon1)) / (g.columns() - 1);
        lat = double(k.lat3) + y * (double(k.lat1) - double(k.lat3)) / (g.rows() - 1);
    }

    // What is left in the temporary folder, but for the tests' own folders.
    QStringList tempLeftovers() const {
        QStringList names = QDir(temp.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
        names.removeIf([](const QString& n) { return n.startsWith(QCoreApplication::applicationName() + '-'); });
        return names;
    }
};

} // namespace terraintest
