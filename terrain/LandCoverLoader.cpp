#include "terrain/LandCoverLoader.h"

#include "core/ArgText.h"
#include "core/ProgramSettings.h"
#include "core/TaskControl.h"
#include "core/TempFiles.h"
#include "core/UserMessages.h"
#include "internet/DownloadEngine.h"
#include "internet/ZipExtraction.h"
#include "platform/OpenForReading.h"
#include "terrain/ElevationReaderCache.h"
#include "terrain/LandCoverFiles.h"
#include "terrain/LandCoverMessages.h"
#include "terrain/MapGeometry.h"
#include "terrain/MapState.h"
#include "terrain/TileFiles.h"
#include "platform/SafeFileWrite.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <algorithm>
#include <cmath>
#include <memory>

namespace terrain {
namespace {

enum DownloadMode { kDownloadForThisUse = 0, kDownloadAndKeep = 1, kLocalFilesOnly = 2 };

// The bytes of a land-cover tile: one class byte per cell.
constexpr qint64 kWholeTile_bytes = qint64(kLandCoverTileSide) * kLandCoverTileSide;

LandCoverLoadReport& report() {
    static LandCoverLoadReport r;
    return r;
}

QString localTileFolder() {
    QString local = programSettings().landCover.LCVlocalPath.trimmed();
    local.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return local.isEmpty() ? TempPath() : WithFinalSlash(local);
}

// What the user can do about a kept file shorter than a tile while no tile
// may be downloaded.
QString shortKeptTile(const QString& path, qint64 size) {
    return QStringLiteral("%1 is %2 bytes, not a land-cover tile of %3 bytes; delete it, or allow land-cover "
                          "downloads in the Internet options, so that the tile can be fetched again")
        .arg(ArgText(path), ArgText(size), ArgText(kWholeTile_bytes));
}

// What the user can do about what stands under a tile's name in the local
// folder while no tile may be downloaded.
QString blockingKeptTile(const QString& path, const QString& blocking) {
    return QStringLiteral("%1: %2; it stands where the tile is kept: remove it, or allow land-cover downloads in the "
                          "Internet options, so that the tile can be fetched again")
        .arg(path, blocking);
}

// Fetches one tile archive and unpacks the tile. The archive counts only
// when it holds the tile at full size. With `keep` the tile is moved into
// the local folder; otherwise it stays in `scratch`, which the caller
// removes after reading. Answers the tile's path, or "" with *why set.
class TileDownload {
public:
    TileDownload(const QString& tile, const QString& label) : m_tile(tile), m_label(label) {}

    QString fetch(bool keep, std::unique_ptr<QTemporaryDir>& scratch, QString* why) {
        QString base = programSettings().landCover.LCVinternetPath.trimmed();
        if (base.isEmpty()) return QString();   // no site is set: nothing to fetch
        if (!CheckUnzipDll()) {
            *why = QStringLiteral("the zip library does not answer, so no tile archive can be unpacked");
            return QString();
        }
        if (!base.endsWith(QLatin1Char('/'))) base += QLatin1Char('/');
        const QString url = base + m_tile + QLatin1String(".zip");
        const QString zip = TempFileName(QStringLiteral("zip"));
        if (zip.isEmpty()) {
            *why = TempPath() + QLatin1String(": no temporary file could be made");
            return QString();
        }
        const std::int16_t result = DownloadFile(url, zip, m_label, false, true, false);
        struct RemoveZip {
            QString path;
            ~RemoveZip() { QFile::remove(path); }
        } removeZip{zip};
        if (StopAsked()) return QString();
        if (result != DownloadResult::Done) {
            // The archive is named by its address, never by the temporary file it arrived in.
            *why = NameTempFileAs(LastDownloadError(), zip, url);
            if (why->isEmpty()) *why = url + QLatin1String(": the download failed");
            return QString();
        }
        scratch = std::make_unique<QTemporaryDir>(TempPath() + QLatin1String("vltlcvXXXXXX"));
        if (!scratch->isValid()) {
            *why = TempPath() + QLatin1String(": no temporary folder could be made");
            return QString();
        }
        const qint64 full = kWholeTile_bytes;
        // Only the tile itself is unpacked, and nothing larger than a tile.
        internet::UnzipOptions unpackTile;
        unpackTile.wanted = [this](const QString& name) { return name.compare(m_tile, Qt::CaseInsensitive) == 0; };
        unpackTile.largestEntry_bytes = full;
        unpackTile.progress = internet::UnzipProgressOfTask();
        QString unzipError;
        if (!UnzipFile(zip, scratch->path(), unpackTile, &unzipError)) {
            *why = url + QLatin1String(": ") + NameTempFileAs(unzipError, zip, m_tile + QLatin1String(".zip"));
            return QString();
        }
        const QString unpacked = FindTileFile(WithFinalSlash(scratch->path()), m_tile);
        if (unpacked.isEmpty() || QFileInfo(unpacked).size() != full) {
            *why = url + QStringLiteral(": the archive holds no tile %1 of %2 bytes")
                .arg(ArgText(m_tile), ArgText(full));
            // Entries passed over (a link stored in the archive) explain it.
            if (!internet::UnzipMessages().isEmpty())
                *why += QLatin1Char('\n') + NameTempFileAs(internet::UnzipMessages(), zip, m_tile + QLatin1String(".zip"));
            return QString();
        }
        if (!keep) return unpacked;
        const QString kept = localTileFolder() + m_tile;
        // The local folder is the program's to fill: a link standing under
        // the tile's name is replaced by the tile, never written through.
        if (!platform::CopyFileSafely(unpacked, kept, nullptr, platform::WriteMode::OwnFile)) {
            const QString blocking = WhatBlocksTileName(kept);
            *why = kept + QLatin1String(": ") + (blocking.isEmpty() ? QString() : blocking + QLatin1String("; ")) +
                   QLatin1String("the downloaded tile could not be kept; it is used for this map only");
            return unpacked;
        }
        ForgetTileFolderListings();
        return kept;
    }

private:
    QString m_tile;
    QString m_label;
};

// Grid columns or rows [first, last] that a one-degree square covers, with
// one more at the far side so neighbouring squares overlap and no cell is
// missed.
void squareSpan(double start, double step, int last, int& first, int& end) {
    const double from = std::max(0.0, start / step);
    const double to = std::min(double(last), (start + 1) / step + 1);
    first = int(std::min(from, double(last) + 1));
    end = int(std::max(to, -1.0));
}

// Reads the square of the file at `path` into the grid. False when the file
// cannot be used (its cells then keep class 15).
bool readSquare(const QString& path, int lat, int lon) {
    CloseElevationReaderFile(ReaderSlot::LandCover);
    MapState& map = state();
    const int w = map.elevationGrid.columns() - 1;
    const int h = map.elevationGrid.rows() - 1;
    LandCoverGrid& grid = map.landCoverGrid.edit();
    if (w < 1 || h < 1 || grid.columns() != w + 1 || grid.rows() != h + 1) return false;
    const MapCorners& k = map.mapCorners;
    const double west = k.lon1, south = k.lat3;
    const double degPerColumn = (double(k.lon3) - west) / w;
    const double degPerRow = (double(k.lat1) - south) / h;
    if (!(degPerColumn > 0) || !(degPerRow > 0)) return false;
    int c0 = 0, c1 = 0, r0 = 0, r1 = 0;
    squareSpan(lon - west, degPerColumn, w, c0, c1);
    squareSpan(lat - south, degPerRow, h, r0, r1);

    if (!SetLandCoverGridFor(path)) return false;
    const LandCoverGeometry g = landCoverGeometry();
    QFile file;
    if (const QString refused = platform::OpenForReading(path, file); !refused.isEmpty()) {
        ReportLandCoverProblemOnce(path + QLatin1String(": cannot be read: ") + refused);
        return false;
    }
    if (!LandCoverFileIsWhole(path, file.size(), g)) return false;
    std::vector<unsigned char> row(std::size_t(g.columns));
    qint64 rowInBuffer = -1;
    for (int r = r1; r >= r0; --r) {
        const double cellLat = r * degPerRow + south;
        const double fileRow = std::floor((cellLat - g.originLat) * g.cellsPerDegreeLat);
        if (fileRow >= 0 && fileRow < g.rows) {
            if (qint64(fileRow) != rowInBuffer) {
                if (!file.seek(qint64(fileRow) * g.columns) ||
                    file.read(reinterpret_cast<char*>(row.data()), g.columns) != g.columns) {
                    ReportLandCoverProblemOnce(path + QLatin1String(": cannot be read: ") + file.errorString());
                    return false;
                }
                rowInBuffer = qint64(fileRow);
            }
            for (int c = c0; c <= c1; ++c) {
                double cellLon = c * degPerColumn + west;
                if (cellLon >= 180) cellLon -= 360;
                if (cellLon < -180) cellLon += 360;
                const double fileColumn = std::floor((cellLon - g.originLon) * g.cellsPerDegreeLon);
                if (fileColumn >= 0 && fileColumn < g.columns) grid(c, r) = row[std::size_t(fileColumn)];
            }
        }
        JobYield(false);
        if (StopAsked()) break;
    }
    return true;
}

} // namespace

LandCoverLoaderHooks& landCoverLoaderHooks() {
    static LandCoverLoaderHooks hooks;
    return hooks;
}

const LandCoverLoadReport& LastLandCoverLoad() { return report(); }

void ReadLandCoverTile(std::int16_t lat, std::int16_t lon) {
    const QString file = programSettings().landCover.LandCoverFile;
    QString path = file;
    if (!QFileInfo(path).isFile()) {
        const QString folder = LandCoverFolder(file);
        path = folder.isEmpty() ? QString() : FindTileFile(folder, file.mid(folder.size()));
    }
    if (!path.isEmpty()) readSquare(path, lat, lon);
}

void LoadLandCover() {
    MapState& map = state();
    LandCoverLoadReport& r = report();
    r = LandCoverLoadReport{};
    if (!map.UseLandCover) {
        map.landCoverGrid.reallocate(1, 1);
        return;
    }
    LandCoverFiles& files = programSettings().landCover;
    const QString remembered = files.LandCoverFile;
    ComputeMapCorners(map.mapHeader);
    const MapCorners& k = map.mapCorners;
    const int north = std::min(89, int(std::floor(k.lat1)));
    const int south = std::max(-90, int(std::floor(k.lat3)));
    const int west = int(std::floor(k.lon1));
    const int east = int(std::floor(k.lon3));
    r.squares = std::max(0, north - south + 1) * std::max(0, east - west + 1);

    if (!map.landCoverGrid.reallocate(map.elevationGrid.columns(), map.elevationGrid.rows())) return;
    map.landCoverGrid.fill(kNoLandCoverClass);
    BeginTask(Task::ExtractClutter);
    taskState().ProgressTotal = float(r.squares);

    const bool globalGrid = IsLandCoverGridName(remembered);
    const QString folder = LandCoverFolder(remembered);
    const int mode = std::clamp<int>(files.LCVinternet, kDownloadForThisUse, kLocalFilesOnly);
    int done = 0;
    for (int lat = north; lat >= south && TaskGoesOn(); --lat) {
        for (int lon = west; lon <= east; ++lon) {
            QString path;
            std::unique_ptr<QTemporaryDir> scratch;
            if (globalGrid) {
                path = QFileInfo(remembered).isFile() ? remembered : QString();
            } else {
                const QString tile = LandCoverTileName(float(lat), float(lon));
                if (!folder.isEmpty()) path = FindTileFile(folder, tile);
                if (path.isEmpty()) {
                    path = FindTileFile(localTileFolder(), tile);
                    // A kept file shorter than a tile (a copy cut short, a
                    // link to some other file) would stand in the tile's
                    // place for good: it is fetched again, and the download
                    // takes its place; without downloads the user is told
                    // what to do.
                    const qint64 size = path.isEmpty() ? 0 : QFileInfo(path).size();
                    if (!path.isEmpty() && size < kWholeTile_bytes) {
                        if (mode == kLocalFilesOnly)
                            r.failedTiles << tile + QLatin1String(": ") + shortKeptTile(path, size);
                        path.clear();
                    } else if (path.isEmpty() && mode == kLocalFilesOnly) {
                        // What stands under the tile's name (a link that
                        // leads nowhere, a folder, a pipe) is named.
                        const QString kept = localTileFolder() + tile;
                        if (const QString blocking = WhatBlocksTileName(kept); !blocking.isEmpty())
                            r.failedTiles << tile + QLatin1String(": ") + blockingKeptTile(kept, blocking);
                    }
                }
                if (path.isEmpty() && mode != kLocalFilesOnly) {
                    const QString label = tile + QLatin1Char(' ') + QString::number(done + 1) + QLatin1Char('/') +
                                          QString::number(r.squares);
                    QString why;
                    path = TileDownload(tile, label).fetch(mode == kDownloadAndKeep, scratch, &why);
                    JobYield(false);
                    if (StopAsked()) break;
                    // The download ran as its own task; this one goes on.
                    TakeTaskCode(Task::ExtractClutter);
                    taskState().ProgressTotal = float(r.squares);
                    // A tile fetched but not kept is used all the same: not a
                    // failure to fetch, and not told as one.
                    if (!why.isEmpty()) (path.isEmpty() ? r.failedTiles : r.unkeptTiles) << tile + QLatin1String(": ") + why;
                }
            }
            files.LandCoverFile = path;
            if (path.isEmpty() || !readSquare(path, lat, lon)) ++r.squaresWithoutData;
            if (StopAsked()) break;
            SetProgress(++done);
        }
    }
    r.stopped = StopAsked();
    files.LandCoverFile = remembered;
    CloseElevationReaderFile(ReaderSlot::LandCover);
    EndTask();
    if (r.squaresWithoutData > 0)
        SetStatusText(QStringLiteral("Land cover: %1 of %2 squares without data")
            .arg(ArgText(r.squaresWithoutData), ArgText(r.squares)));
    QStringList told;
    if (!r.failedTiles.isEmpty())
        told << QLatin1String("Land cover could not be fetched for these tiles:\n") + r.failedTiles.join(QLatin1Char('\n'));
    if (!r.unkeptTiles.isEmpty())
        told << QLatin1String("Land cover was downloaded for these tiles, but could not be kept:\n") +
                    r.unkeptTiles.join(QLatin1Char('\n'));
    if (!told.isEmpty()) ShowMessage(told.join(QLatin1String("\n\n")), MsgStyle::Exclamation);
}

void RefreshLandCover(bool force) {
    MapState& map = state();
    if (!map.UseLandCover) return;
    if (!force && map.landCoverGrid.columns() == map.elevationGrid.columns() &&
        map.landCoverGrid.rows() == map.elevationGrid.rows())
        return;
    if (landCoverLoaderHooks().clearMapOverlays) landCoverLoaderHooks().clearMapOverlays();
    LoadLandCover();
}

} // namespace terrain
