#pragma once
// The layer tests' starting point and the map most of them extract.
#include "SrtmFixture.h"

#include "terrain/MapExtraction.h"
#include "terrain/RawCellReaders.h"

#include <tuple>

namespace terraintest {

// The map most layer tests extract: 0.2 degrees high around 45.2 N, 7.3 E
// (about 7.1 to 7.5 E), 57 by 41 grid points; the tiles of WriteTilesOf
// cover it.
inline constexpr double kTestMapLat = 45.2, kTestMapLon = 7.3;
inline constexpr int kTestMapColumns = 57, kTestMapRows = 41;

// The SRTM tests' starting point (fresh map and settings, a layer folder,
// no reader file open, message boxes answered Ignore and recorded) with the
// test map of the other layers.
class LayerTest : public SrtmTest {
protected:
    void SetUp() override {
        SrtmTest::SetUp();
        terrain::elevationReaderCache().bil = {};
    }

    // The current map with its corners computed.
    void placeMap(double lat, double lon, double size_km, int columns, int rows) {
        makeMap(lat, lon, size_km, columns, rows);
        terrain::ComputeMapCorners(terrain::state().mapHeader);
    }
    // The same as the pending map of an extraction.
    static void pendingMap(double lat, double lon, double size_km) {
        terrain::PendingMapHeader& p = terrain::state().pendingMapHeader;
        p.lat = float(lat);
        p.lon = float(lon);
        p.size = float(size_km);
    }
    // Extracts the test map through the map driver.
    static terrain::ExtractionResult extractTestMap() {
        pendingMap(kTestMapLat, kTestMapLon, kmForDegrees(0.2));
        return terrain::ExtractMap(kTestMapColumns, kTestMapRows);
    }
    // Makes the test map current without extracting it (for calling a
    // layer directly), every cell `fill`.
    void makeTestMap(std::int16_t fill = 0) {
        placeMap(kTestMapLat, kTestMapLon, kmForDegrees(0.2), kTestMapColumns, kTestMapRows);
        terrain::state().elevationGrid.raw(terrain::RawCellReaders::Key()).fill(fill);
    }

    // Only the given layers, each (index, type, folder).
    static void useLayers(std::initializer_list<std::tuple<int, std::int16_t, QString>> layers) {
        auto& src = terrain::state().elevationSources;
        src.DATASOURCE.fill(terrain::SourceType::None);
        for (const auto& [i, type, folder] : layers) {
            src.DATASOURCE[std::size_t(i)] = type;
            src.DRV[std::size_t(i)] = folder;
        }
    }

    // No message box was shown (the texts of any that were are shown).
    void expectNoMessages() const {
        for (const auto& m : messages->messages()) ADD_FAILURE() << "message: " << m.text.toStdString();
    }
};

} // namespace terraintest
