#pragma once
// Maps and colour scales made by the render tests, and the main window they
// draw into.
#include "core/ComputationLibrary.h"
#include "core/ProgramSettings.h"
#include "core/Settings.h"
#include "core/TaskControl.h"
#include "core/TaskControlForTests.h"
#include "mainwindow/frmMain.h"
#include "mainwindow/PictureCommands.h"
#include "pictures/ColorScales.h"
#include "pictures/frmPic.h"
#include "pictures/PictureConnections.h"
#include "pictures/PictureState.h"
#include "pictures/PictureWindows.h"
#include "platform/ProgramFolder.h"
#include "terrain/MapGeometry.h"
#include "terrain/MapState.h"
#include "tests/support/TestSupport.h"
#include "terrain/RawCellReaders.h"

#include <QApplication>
#include <QDir>
#include <QLocale>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>

namespace rendertest {

using ElevationAt = std::function<int(int column, int row)>;

// The current map: columns x rows cells from `f` (row 0 south), centred on
// 7.5 E, 46.5 N, 10 km high, with the rendering values given.
inline void SetMap(int columns, int rows, const ElevationAt& f, std::int16_t mapmode = 5, float con = 0,
                   float bri = 100, const QString& mapFile = QStringLiteral("/maps/alps.map")) {
    terrain::MapState& map = terrain::state();
    ASSERT_TRUE(terrain::ReallocateMapGrids(columns, rows));
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < columns; ++c) map.elevationGrid.raw(terrain::RawCellReaders::Key())(c, r) = static_cast<std::int16_t>(f(c, r));
    map.mapHeader = terrain::DefaultMapHeader();
    map.mapHeader.lon = 7.5f;
    map.mapHeader.lat = 46.5f;
    map.mapHeader.size = 10;
    map.mapHeader.Mapmode = mapmode;
    map.mapHeader.con = con;
    map.mapHeader.bri = bri;
    map.mapHeader.light = 315;
    map.mapHeader.minx = 0;
    map.mapHeader.maxx = 1000;
    map.mapHeader.c1 = 0;
    map.mapHeader.hmin = 0;
    map.mapHeader.hmax = 1000;
    map.mapHeader.hmoy = 400;
    map.mapCorners.city = 0;
    terrain::ComputeMapCorners(map.mapHeader);
    map.MapFile = mapFile;
}

// Twelve colours easy to tell apart: colour i has red 20 i, green 200 - 15 i, blue 7 i + 3.
inline std::int32_t TestColour(int i) { return pictures::ScaleRgb(20 * i, 200 - 15 * i, 7 * i + 3); }

inline QRgb TestRgb(int i) { return qRgb(20 * i, 200 - 15 * i, 7 * i + 3); }

// A colour file of the test colours with thresholds 0, 100, ..., 1000.
inline QByteArray TestColourFile(int absolute, int stratified, int legend) {
    std::array<double, pictures::kScaleThresholdCount> thresholds{};
    for (int i = 0; i < pictures::kScaleThresholdCount; ++i) thresholds[std::size_t(i)] = 100.0 * i;
    pictures::ColorTable colours{};
    for (int i = 0; i < pictures::kScaleColorCount; ++i) colours[std::size_t(i)] = TestColour(i);
    QByteArray bytes;
    for (const QString& line : pictures::ColorFileLines(absolute, stratified, thresholds, colours, legend))
        bytes += line.toLatin1() + "\r\n";
    return bytes;
}

// A signal layer in dBm (20 dB over a -107 dBm threshold for a code of 0)
// of (0..w, 0..h) cells of `pix` pixels, all 0 but the code 100 (-97.0dBm)
// at cell (cx, cy).
inline void GiveTestSignalLayer(frmPic* window, std::int16_t pix, int w, int h, int cx, int cy) {
    pictures::SignalLayerHeader header;
    header.unit = pictures::SignalUnit::dBm;
    header.refLevel = 20;
    header.threshold = -107;
    header.pix = pix;
    pictures::SignalGrid grid;
    grid.redim(w, h);
    grid.at(cx, cy) = 100;
    pictures::state().PendingSignalHeader = header;
    window->CopySig(grid);
}

// A test with the main window open, every message answered and kept, and
// the picture and colour state of a fresh program.
class PictureWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        savedLocale = QLocale();
        QLocale::setDefault(QLocale::c());
        main = new frmMain();
        main->resize(1000, 800);
        main->show();
        pictures::PictureState& st = pictures::state();
        st.CurrentPicture = nullptr;
        st.NewPictureNumber = 0;
        st.KeepChoice = 0;
        st.SilentKeep = false;
        st.DrawInNewPicture = false;
        programSettings().overlays.DrawObject = true;
        st.ColorScaleKind = 0;
        st.LastLegendKind = 0;
        pictures::colorScales() = pictures::ColorScales();
        mainwindow::ConnectPictureCommands(main);
        WriteSetting(QStringLiteral("PicExt"), QStringLiteral("bmp"));
        SetTaskCodeForTests(0);
        ASSERT_TRUE(terrain::ReallocateMapGrids(terrain::kStartGridSide, terrain::kStartGridSide));
        // Temporary files of this test only, so that they can be counted.
        savedTmpDir = qgetenv("TMPDIR");
        QDir(dir.path()).mkpath(QStringLiteral("tmp"));
        qputenv("TMPDIR", dir.filePath(QStringLiteral("tmp")).toLocal8Bit());
    }
    int temporaryFiles() const { return QDir(dir.filePath(QStringLiteral("tmp"))).entryList(QDir::Files).size(); }
    void TearDown() override {
        SetTaskCodeForTests(0);
        delete main;
        QApplication::processEvents();
        QLocale::setDefault(savedLocale);
        complib::SetLibraryPath(platform::ProgramFile(QStringLiteral("libvltdlx32.so")));
        if (savedTmpDir.isNull()) qunsetenv("TMPDIR");
        else qputenv("TMPDIR", savedTmpDir);
    }
    QString path(const QString& name) const { return dir.filePath(name); }

    QTemporaryDir dir;
    frmMain* main = nullptr;
    QLocale savedLocale;
    QByteArray savedTmpDir;
    testsupport::MessageCapture messages{7};   // No to every question unless a test says otherwise
};

} // namespace rendertest
