/*
 * Writes elevation files with known posts, points the program's state and settings at them and
 * extracts maps from them. Tiles made by GDAL start as a raw grid from WriteEhdrGrid in a
 * temporary folder, which gdal_translate converts; GdalPixelValues reads values back through GDAL
 * for comparison. MakeMapFromTile chains the steps from tile folder to finished map. The setup
 * functions change terrain::state() and the stored settings, and do not put the earlier values
 * back.
 */
#include "tests/terrain/ElevationTiles.h"

#include "core/Settings.h"
#include "core/TaskControl.h"
#include "core/TaskControlForTests.h"
#include "terrain/ElevationReaderCache.h"
#include "terrain/MapFile.h"
#include "terrain/MapState.h"
#include "terrain/SrtmTiles.h"
#include "terrain/TileFiles.h"
#include "tests/support/TestSupport.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

namespace terraintest {
namespace {

// 17 significant digits bring back the same double when read, which matters for steps such as
// 1/1200 that have no exact decimal form.
QString number(double v) { return QString::number(v, 'g', 17); }

// The raw grid's header names no coordinate system, so each conversion assigns one. The program's
// output is kept for the warning on failure.
bool gdalTranslate(const QStringList& args) {
    QByteArray output;
    const int code = testsupport::RunProgram(QStringLiteral("gdal_translate"),
                                             QStringList{QStringLiteral("-q"), QStringLiteral("-a_srs"),
                                                         QStringLiteral("EPSG:4326")} + args,
                                             &output);
    if (code != 0) qWarning("gdal_translate failed: %s", output.constData());
    return code == 0;
}

} // namespace

bool WriteEhdrGrid(const QString& basePath, int columns, int rows, double ulx, double uly, double dx,
                   double dy, const PostFunction& f) {
    QByteArray data;
    data.reserve(qsizetype(columns) * rows * 2);
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < columns; ++c) {
            const std::uint16_t v = std::uint16_t(std::int16_t(f(c, r)));
            data.append(char(v & 0xFF));
            data.append(char(v >> 8));
        }
    // Each arg call fills the lowest markers left: rows takes %1, columns %2, and the last call %3
    // to %6 together.
    const QString header = QStringLiteral(
                               "BYTEORDER I\nLAYOUT BIL\nNROWS %1\nNCOLS %2\nNBANDS 1\nNBITS 16\n"
                               "PIXELTYPE SIGNEDINT\nULXMAP %3\nULYMAP %4\nXDIM %5\nYDIM %6\n")
                               .arg(rows)
                               .arg(columns)
                               .arg(number(ulx), number(uly), number(dx), number(dy));
    testsupport::WriteFile(basePath + QLatin1String(".bil"), data);
    testsupport::WriteFile(basePath + QLatin1String(".hdr"), header.toLatin1());
    return true;
}

bool ZipOfZeros(const QString& zipPath, const QList<QPair<QString, qint64>>& entries) {
    QString script = QStringLiteral("import sys,zipfile\nz=zipfile.ZipFile(sys.argv[1],'w',zipfile.ZIP_DEFLATED)\n");
    // In Python bytes(n) is n zero bytes, so the script stays short however large the entry is.
    for (const auto& [name, bytes] : entries)
        script += QStringLiteral("z.writestr('%1', bytes(%2))\n").arg(name).arg(bytes);
    script += QStringLiteral("z.close()\n");
    return testsupport::RunProgram(QStringLiteral("python3"), {QStringLiteral("-c"), script, zipPath}) == 0;
}

QString GdalSrtmTile(const QString& folder, int tileLat, int tileLon, int intervals, const PostFunction& f) {
    QTemporaryDir work;
    const QString src = work.filePath(QStringLiteral("src"));
    // Posts lie on the degree lines at both ends: 1200 intervals make 1201 posts, the first at
    // latitude tileLat + 1 and the last at tileLat.
    const double step = 1.0 / intervals;
    WriteEhdrGrid(src, intervals + 1, intervals + 1, tileLon, tileLat + 1, step, step, f);
    // The SRTMHGT format has no header; GDAL takes the tile's position from the file name, so the
    // name must fit the square.
    const QString out = folder + QLatin1Char('/') + terrain::SrtmTileName(tileLat, tileLon) + QLatin1String(".hgt");
    if (!gdalTranslate({QStringLiteral("-of"), QStringLiteral("SRTMHGT"), src + QLatin1String(".bil"), out}))
        return QString();
    return out;
}

bool GdalDtedCell(const QString& path, int cellLat, int cellLon, int lonIntervals, int latIntervals,
                  const PostFunction& f) {
    QTemporaryDir work;
    const QString src = work.filePath(QStringLiteral("src"));
    // The two spacings are independent: 600 by 1200 intervals give 601 columns and 1201 rows over
    // the same degree.
    WriteEhdrGrid(src, lonIntervals + 1, latIntervals + 1, cellLon, cellLat + 1, 1.0 / lonIntervals,
                  1.0 / latIntervals, f);
    return gdalTranslate({QStringLiteral("-of"), QStringLiteral("DTED"), src + QLatin1String(".bil"), path});
}

bool WriteHgt(const QString& path, int intervals, const PostFunction& f) {
    QByteArray data;
    const int posts = intervals + 1;
    data.reserve(qsizetype(posts) * posts * 2);
    for (int r = 0; r < posts; ++r)
        for (int c = 0; c < posts; ++c) {
            // High byte first, the reverse of WriteEhdrGrid: 300 is written as 01 2C. With no
            // header, the size alone tells the spacing; 1201 posts a side take 2884802 bytes.
            const std::uint16_t v = std::uint16_t(std::int16_t(f(c, r)));
            data.append(char(v >> 8));
            data.append(char(v & 0xFF));
        }
    testsupport::WriteFile(path, data);
    return true;
}

std::vector<int> GdalPixelValues(const QString& raster, const QList<QPoint>& pixels) {
    QProcess p;
    // Without coordinates on the command line, gdallocationinfo reads them from standard input,
    // one pair a line.
    p.start(QStringLiteral("gdallocationinfo"), {QStringLiteral("-valonly"), raster});
    if (!p.waitForStarted()) return {};
    QByteArray input;
    for (const QPoint& px : pixels) input += QByteArray::number(px.x()) + ' ' + QByteArray::number(px.y()) + '\n';
    p.write(input);
    // The end of input is what makes the program finish; without it the wait below would run to
    // its timeout.
    p.closeWriteChannel();
    p.waitForFinished(60000);
    std::vector<int> values;
    for (const QByteArray& line : p.readAllStandardOutput().split('\n')) {
        const QByteArray t = line.trimmed();
        if (!t.isEmpty()) values.push_back(t.toInt());
    }
    // Blank lines were dropped above, so a pixel without a value leaves the count short. The whole
    // answer is then given up, as later values would belong to the wrong pixels.
    if (values.size() != std::size_t(pixels.size())) return {};
    return values;
}

void UseOnlySrtmLayer(const QString& folder) {
    terrain::ElevationSources& src = terrain::state().elevationSources;
    src.DATASOURCE = {terrain::SourceType::Srtm, terrain::SourceType::None, terrain::SourceType::None,
                      terrain::SourceType::None, terrain::SourceType::None};
    // Slot 0 is the one source set to Srtm, so its folder goes into entry 0.
    src.DRV[0] = folder;
    src.mapNoData = -20;
    terrain::state().UseLandCover = false;
}

void UseLocalSrtmFolder(const QString& folder) {
    WriteSetting(QStringLiteral("SRTMinternet"), QStringLiteral("2"));
    WriteSetting(QStringLiteral("SRTMlocalPath"), folder);
    // Done after the settings change, so that no listing or open file from the former folder goes
    // on answering.
    terrain::ForgetTileFolderListings();
    CloseElevationReaders();
}

terrain::ExtractionResult ExtractMapAt(float lat, float lon, float size_km, int side) {
    terrain::PendingMapHeader& p = terrain::state().pendingMapHeader;
    // Assigns only the MapHeader part of the pending header. It must come before the lines below,
    // which it would otherwise overwrite with defaults.
    static_cast<terrain::MapHeader&>(p) = terrain::DefaultMapHeader();
    p.lat = lat;
    p.lon = lon;
    p.size = size_km;
    return terrain::ExtractMap(side, side);
}

QString MakeMapFromTile(const MapFromTile& m) {
    UseLocalSrtmFolder(m.tilesFolder);
    if (GdalSrtmTile(m.tilesFolder, m.tileLat, m.tileLon, m.intervals, m.post).isEmpty())
        return QStringLiteral("gdal_translate wrote no tile");
    UseOnlySrtmLayer(m.tilesFolder);
    // Comes after UseOnlySrtmLayer, which sets -20 itself and would undo the caller's fill.
    if (m.fill) terrain::state().elevationSources.mapNoData = *m.fill;
    const terrain::ExtractionResult extracted = ExtractMapAt(m.lat, m.lon, m.size_km, m.side);
    // The extraction runs as a task of its own; a test goes on as idle.
    SetTaskCodeForTests(0);
    if (extracted.status != terrain::ExtractionStatus::Completed) return QStringLiteral("the extraction did not complete");
    if (m.mapPath.isEmpty()) return {};
    if (!terrain::SaveMapFile(m.mapPath)) return m.mapPath + QStringLiteral(": not saved");
    // Another map in between, so that nothing of the extracted one stays.
    QString error;
    if (!terrain::ReallocateMapGrids(3, 3, &error)) return error;
    if (!terrain::OpenMapFile(m.mapPath, &error)) return m.mapPath + QStringLiteral(": ") + error;
    // Set once the file is open, so that the map's own grid answers for the ground and not the
    // SRTM tiles it was made from.
    terrain::state().SRTMuse = 0;
    return {};
}

void CloseElevationReaders() {
    // Goes through all slots, whichever source a test has used.
    for (int s = 0; s < terrain::kReaderSlotCount; ++s) terrain::CloseElevationReaderFile(terrain::ReaderSlot(s));
}

} // namespace terraintest
