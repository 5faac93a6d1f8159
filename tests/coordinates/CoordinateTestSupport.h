#pragma once
// Shared set-up of the coordinate tests: a fresh coordinate state, the
// English decimal point, the read-out hooks cleared, and the current map
// restored after each test.
#include "coordinates/CoordinateState.h"
#include "coordinates/DataFileReaders.h"
#include "core/TaskControl.h"
#include "core/TaskControlForTests.h"
#include "pictures/CursorReadout.h"
#include "terrain/MapState.h"
#include "terrain/RawCellReaders.h"

#include <QLocale>
#include <gtest/gtest.h>

#include <functional>

class CoordinateTest : public ::testing::Test {
protected:
    terrain::MapState savedMap;

    void SetUp() override {
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        coordinateState() = CoordinateState{};
        dataFileReaders() = DataFileReaders{};
        cursorReadoutHooks() = CursorReadoutHooks{};
        savedMap = terrain::state();
        SetTaskCodeForTests(0);
    }
    void TearDown() override {
        QLocale::setDefault(QLocale::system());
        coordinateState() = CoordinateState{};
        dataFileReaders() = DataFileReaders{};
        cursorReadoutHooks() = CursorReadoutHooks{};
        terrain::state() = savedMap;
        SetCursorClock({});
        SetTaskCodeForTests(0);
    }

    // Makes the current map a north-up rectangle of `columns` x `rows` posts
    // whose elevations `elevation(column, row)` gives.
    static void installMap(float west, float north, float east, float south, int columns, int rows,
                           const std::function<std::int16_t(int, int)>& elevation) {
        terrain::MapState& map = terrain::state();
        map.mapCorners = terrain::MapCorners{west, east, east, west, north, north, south, south, 0};
        ASSERT_TRUE(map.elevationGrid.raw(terrain::RawCellReaders::Key()).reallocate(columns, rows));
        for (int r = 0; r < rows; ++r)
            for (int c = 0; c < columns; ++c) map.elevationGrid.raw(terrain::RawCellReaders::Key())(c, r) = elevation(c, r);
        ASSERT_TRUE(map.landCoverGrid.reallocate(1, 1));
        map.holdsGround = true;   // as a map read from a file
    }
};
