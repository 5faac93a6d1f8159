#pragma once
// Every terrain test starts from a fresh current map of the given shape, with
// a private settings store, and leaves no task running.
#include "core/Settings.h"
#include "core/TaskControl.h"
#include "core/TaskControlForTests.h"
#include "terrain/MapState.h"
#include "terrain/RawCellReaders.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace terraintest {

class TerrainTest : public ::testing::Test {
protected:
    QTemporaryDir dir;

    void SetUp() override {
        terrain::state() = terrain::MapState{};
        terrain::state().mapHeader = terrain::DefaultMapHeader();
        ASSERT_TRUE(terrain::ReallocateMapGrids(terrain::kStartGridSide, terrain::kStartGridSide));
        SetSettingsFilePath(dir.filePath(QStringLiteral("vlt.ini")));
        SetTaskCodeForTests(0);
    }
    void TearDown() override {
        SetTaskCodeForTests(0);
        SetSettingsFilePath(QString());
    }

    QString path(const char* name) const { return dir.filePath(QString::fromUtf8(name)); }

    // Gives the current map the shape and fills cell (c, r) with f(c, r).
    template <class F>
    void makeGrid(int columns, int rows, F f) {
        ASSERT_TRUE(terrain::ReallocateMapGrids(columns, rows));
        auto& g = terrain::state().elevationGrid.raw(terrain::RawCellReaders::Key());
        for (int r = 0; r < rows; ++r)
            for (int c = 0; c < columns; ++c) g(c, r) = std::int16_t(f(c, r));
    }
};

} // namespace terraintest
