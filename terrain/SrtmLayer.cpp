// ExtractSrtm: the tile walk of the SRTM layer and the search for each tile
// (layer folder, zip in the layer folder, local SRTM folder, download).
#include "terrain/SrtmLayer.h"

#include "core/Settings.h"
#include "core/TaskControl.h"
#include "core/TempFiles.h"
#include "core/UserMessages.h"
#include "internet/DownloadEngine.h"
#include "internet/ZipExtraction.h"
#include "terrain/ElevationReaderCache.h"
#include "terrain/MapGeometry.h"
#include "terrain/MapState.h"
#include "terrain/SrtmTiles.h"
#include "terrain/TileFiles.h"

#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <algorithm>
#include <cmath>
#include <memory>

namespace terrain {
namespace {

constexpr char kTileNotFound[] = "SRTM file not found.";

// The zip library did not answer its version query (CheckUnzipDll): `zip`,
// and every other zipped tile, cannot be unpacked.
QString zipLibraryUnusable(const QString& zip) {
    return zip + QLatin1String(": cannot be unpacked: the zip library (libzip) does not answer, "
                               "so no zipped SRTM tile can be read");
}

// SRTMinternet: what may be downloaded.
enum DownloadMode { kDownloadForThisUse = 0, kDownloadAndKeep = 1, kLocalFilesOnly = 2 };
constexpr int kDefaultDownloadMode = kDownloadAndKeep;

struct SrtmSettings {
    int downloadMode = kDefaultDownloadMode;
    QString siteUrl;       // SRTMinternetPath
    QString localFolder;   // SRTMlocalPath, with a final "/"; the temporary folder when not set
};

SrtmSettings readSettings() {
    SrtmSettings s;
    s.downloadMode = std::clamp(ReadSettingInt(QStringLiteral("SRTMinternet"), kDefaultDownloadMode),
                                int(kDownloadForThisUse), int(kLocalFilesOnly));
    s.siteUrl = ReadSetting(QStringLiteral("SRTMinternetPath"), QString()).trimmed();
    QString local = ReadSetting(QStringLiteral("SRTMlocalPath"), QString()).trimmed();
    local.replace(QLatin1Char('\\'), QLatin1Char('/'));
    s.localFolder = local.isEmpty() ? TempPath() : WithFinalSlash(local);
    return s;
}

// The layer folder, or its sub-folder "srtm" when that holds files.
QString searchFolderOf(const QString& layerFolder) {
    const QString base = LayerFolderPath(layerFolder);
    const QString srtm = FindTileFolder(base, QStringLiteral("srtm"));
    return !srtm.isEmpty() && FolderHoldsFiles(srtm) ? srtm : base;
}

// A folder of our own in the temporary folder: what is unpacked there is
// removed with the folder, never by a wildcard among other programs' files.
std::unique_ptr<QTemporaryDir> privateTempFolder() {
    auto dir = std::make_unique<QTemporaryDir>(TempPath() + QLatin1String("vltmpXXXXXX"));
    if (!dir->isValid()) return nullptr;
    return dir;
}

// What unpacking a tile's archive writes: the tile's own file and its
// sub-tiles, none larger than a tile, stopped with the task.
internet::UnzipOptions tileUnzipOptions(const QString& tile) {
    internet::UnzipOptions options;
    options.wanted = [tile](const QString& name) { return IsFileOfSrtmTile(name, tile); };
    options.largestEntry_bytes = kSrtmTooLargeFileBytes - 1;
    options.progress = internet::UnzipProgressOfTask();
    return options;
}

QString downloadBase(const SrtmSettings& settings) {
    QString base = settings.siteUrl;
    if (base.isEmpty()) {
        const QStringList mirrors = BuiltInSrtmMirrors();
        if (mirrors.isEmpty()) return QString();
        base = mirrors.at(QRandomGenerator::global()->bounded(int(mirrors.size())));
    }
    if (!base.endsWith(QLatin1Char('/'))) base += QLatin1Char('/');
    return base;
}

enum class Outcome {
    Read,       // the tile is in the grid
    NotHere,    // this source does not have it: try the next
    Missing,    // no source had it
    Stopped,    // the user stopped the extraction
    EndLayer,   // the zip library is missing: no tile can be unpacked
};

// One tile's search, source after source.
class TileSearch {
public:
    TileSearch(const QString& searchFolder, const QString& tile, const HgtPlacement& at, const QString& label,
               const SrtmSettings& settings)
        : m_folder(searchFolder), m_tile(tile), m_at(at), m_label(label), m_settings(settings) {}

    Outcome run() {
        m_reasons.clear();
        m_notKept.clear();
        for (Outcome (TileSearch::*step)() : {&TileSearch::fromLayerFolder, &TileSearch::fromLayerZip,
                                              &TileSearch::fromLocalFolderOrDownload}) {
            const Outcome outcome = (this->*step)();
            if (outcome != Outcome::NotHere) return outcome;
        }
        return Outcome::Missing;
    }

    // What went wrong on the way, one line per problem.
    const QStringList& reasons() const { return m_reasons; }
    // Tiles downloaded that could not be kept, and why.
    const QStringList& notKept() const { return m_notKept; }

private:
    Outcome afterReading(int read) const {
        if (StopAsked()) return Outcome::Stopped;
        return read == 1 ? Outcome::Read : Outcome::NotHere;
    }

    Outcome fromLayerFolder() { return afterReading(ReadSrtmTile(m_folder, m_tile, m_at, &m_reasons)); }

    Outcome fromLayerZip() {
        const QString name = m_tile + QLatin1String(".hgt.zip");
        QString zip = FindTileFile(m_folder, name);
        if (zip.isEmpty()) zip = FindTileFile(m_folder, m_tile.left(3) + QLatin1Char('/') + name);
        if (zip.isEmpty()) return Outcome::NotHere;
        if (!CheckUnzipDll()) {
            ShowMessage(zipLibraryUnusable(zip), MsgStyle::OkCancel);
            return Outcome::EndLayer;
        }
        const std::unique_ptr<QTemporaryDir> unpack = privateTempFolder();
        if (!unpack) {
            m_reasons << TempPath() + QLatin1String(": no temporary folder could be made");
            return Outcome::NotHere;
        }
        QString why;
        if (!UnzipFile(zip, unpack->path(), tileUnzipOptions(m_tile), &why)) {
            m_reasons << why;
            return afterReading(0);
        }
        const int read = ReadSrtmTile(unpack->path(), m_tile, m_at, &m_reasons);
        // Entries passed over (a link stored in the archive) explain a tile
        // that is then not found.
        if (read == 0) {
            m_reasons << zip + QLatin1String(": holds no tile ") + m_tile;
            if (!internet::UnzipMessages().isEmpty()) m_reasons << internet::UnzipMessages();
        }
        return afterReading(read);
    }

    Outcome fromLocalFolderOrDownload() {
        QString local = m_settings.localFolder;
        const bool mayDownload = m_settings.downloadMode != kLocalFilesOnly;
        // Whatever stands under the tile's name where it is kept: with
        // downloads the download is used for this map; without, the user is
        // told what stands there and what to do.
        const QString keptName = local + m_tile + QLatin1String(".hgt");
        const QString blocking = WhatBlocksTileName(keptName);
        const QString allowDownloads =
            QStringLiteral("allow SRTM downloads in the Internet options, so that the tile can be fetched again");
        QString unusable;
        if (!TileFilesMatching(local, m_tile + QLatin1String("*.hgt")).isEmpty()) {
            const int read = ReadSrtmTile(local, m_tile, m_at, &m_reasons);
            if (read == 1 || StopAsked()) return afterReading(read);
            // Files under the tile's name that hold no tile (a copy cut
            // short, the link target text an older version unpacked from an
            // archive, a link to some other file) would stand in the tile's
            // place for good: the tile is fetched again, and the download
            // takes their place.
            unusable = local + QLatin1String(": holds no usable file of tile ") + m_tile;
            if (!mayDownload) {
                m_reasons << unusable + QLatin1String("; delete the files named above, or ") + allowDownloads;
                return Outcome::Missing;
            }
        } else if (!mayDownload) {
            if (!blocking.isEmpty())
                m_reasons << keptName + QLatin1String(": ") + blocking + QLatin1String("; it stands where tile ") +
                                 m_tile + QLatin1String(" is kept: remove it, or ") + allowDownloads;
            return Outcome::Missing;
        }
        std::unique_ptr<QTemporaryDir> forThisUse;
        if (m_settings.downloadMode == kDownloadForThisUse) {
            forThisUse = privateTempFolder();
            if (!forThisUse) {
                m_reasons << TempPath() + QLatin1String(": no temporary folder could be made");
                return Outcome::Missing;
            }
            local = WithFinalSlash(forThisUse->path());
        }
        bool available = false;
        const Outcome fetched = download(local, forThisUse, available);
        // Said only of a fetch that arrived: a failed one says why below.
        if (!unusable.isEmpty())
            m_reasons << unusable + (available ? QLatin1String("; it was fetched again")
                                               : QLatin1String("; fetching it again failed"));
        if (fetched != Outcome::NotHere) return fetched;
        if (!available) return Outcome::Missing;
        const int read = ReadSrtmTile(local, m_tile, m_at, &m_reasons);
        if (read == 0) m_reasons << local + QLatin1String(": holds no usable file of tile ") + m_tile;
        const Outcome outcome = afterReading(read);
        return outcome == Outcome::NotHere ? Outcome::Missing : outcome;
    }

    // Downloads the zipped tile and unpacks it into `into`. When the tile
    // cannot be kept there (a folder, a pipe or a socket stands under its
    // name), it is unpacked into a private temporary folder instead, held
    // by `scratch`, and `into` names that folder: the map gets the tile.
    Outcome download(QString& into, std::unique_ptr<QTemporaryDir>& scratch, bool& available) {
        const QString base = downloadBase(m_settings);
        if (base.isEmpty()) {
            m_reasons << QStringLiteral("no download site is set for SRTM tiles");
            return Outcome::NotHere;
        }
        const QString url = base + m_tile + QLatin1String(".hgt.zip");
        if (!CheckUnzipDll()) {
            ShowMessage(zipLibraryUnusable(url), MsgStyle::OkCancel);
            return Outcome::EndLayer;
        }
        const QString zip = TempFileName(QStringLiteral("zip"));
        if (zip.isEmpty()) {
            m_reasons << TempPath() + QLatin1String(": no temporary file could be made");
            return Outcome::NotHere;
        }
        const std::int16_t result = DownloadFile(url, zip, m_label, false, true, false);
        if (StopAsked()) {
            QFile::remove(zip);
            return Outcome::Stopped;
        }
        QString why;
        const QString archiveName = m_tile + QLatin1String(".hgt.zip");
        // The archive is named by its address, never by the temporary file it arrived in.
        if (result != DownloadResult::Done) {
            m_reasons << NameTempFileAs(LastDownloadError(), zip, url);
        } else if (UnzipFile(zip, into, tileUnzipOptions(m_tile), &why)) {
            available = true;
        } else if (const QString blocking = WhatBlocksTileName(into + m_tile + QLatin1String(".hgt"));
                   !scratch && !blocking.isEmpty() && TaskGoesOn()) {
            // Kept nowhere, used for this map only.
            scratch = privateTempFolder();
            QString again;
            if (scratch && UnzipFile(zip, scratch->path(), tileUnzipOptions(m_tile), &again)) {
                m_notKept << into + m_tile + QLatin1String(".hgt: ") + blocking +
                                 QLatin1String("; the downloaded tile cannot be kept there and is used for this map "
                                               "only: remove what stands there, so that the tile is kept");
                into = WithFinalSlash(scratch->path());
                available = true;
            } else {
                m_reasons << url + QLatin1String(": ") + NameTempFileAs(scratch ? again : why, zip, archiveName);
            }
        } else {
            m_reasons << url + QLatin1String(": ") + NameTempFileAs(why, zip, archiveName);
        }
        // Entries passed over (a link stored in the archive) explain a tile
        // that is then not found.
        if (available && !internet::UnzipMessages().isEmpty())
            m_reasons << url + QLatin1String(": ") + NameTempFileAs(internet::UnzipMessages(), zip, archiveName);
        QFile::remove(zip);
        if (StopAsked()) return Outcome::Stopped;
        return Outcome::NotHere;
    }

    QString m_folder;
    QString m_tile;
    HgtPlacement m_at;
    QString m_label;
    const SrtmSettings& m_settings;
    QStringList m_reasons;
    QStringList m_notKept;
};

// Abort/Retry/Ignore for a tile found nowhere: MsgResult::Abort, Retry or Ignore.
int askAboutMissingTile(const QString& searchFolder, const QString& tile, const QStringList& reasons) {
    QString text = QString::fromLatin1(kTileNotFound) + QLatin1Char('\n') + searchFolder + tile;
    QStringList shown = reasons;
    shown.removeDuplicates();
    if (!shown.isEmpty()) text += QLatin1String("\n\n") + shown.join(QLatin1Char('\n'));
    return ShowMessage(text, MsgStyle::Exclamation | MsgStyle::AbortRetryIgnore);
}

} // namespace

QStringList BuiltInSrtmMirrors() { return {}; }

bool ExtractSrtm(const QString& folder) {
    MapState& map = state();
    TaskState& task = taskState();
    task.TilesDone = 0;
    ComputeMapCorners(map.mapHeader);
    const MapCorners& k = map.mapCorners;
    const double west = k.lon1, east = k.lon2, south = k.lat3, north = k.lat1;
    const double dLat = north - south, dLon = east - west;
    const int columns = map.elevationGrid.columns();
    const int rows = map.elevationGrid.rows();
    // A map without extent (a grid of one row or column, a centre on a pole)
    // has no tile to place.
    const bool placeable = dLat > 0 && dLon > 0 && columns > 1 && rows > 1;

    const int firstLat = std::max(-90, int(std::floor(south)));
    const int lastLat = std::min(89, int(std::floor(north)));
    const int firstLon = int(std::floor(west));
    const int lastLon = int(std::floor(east));
    task.TileCount = placeable ? std::max(0, lastLat - firstLat + 1) * std::max(0, lastLon - firstLon + 1) : 0;
    BeginTask(Task::ExtractSrtm);
    CloseElevationReaderFile(ReaderSlot::Srtm);

    const QString searchFolder = searchFolderOf(folder);
    const SrtmSettings settings = readSettings();
    const double colStep = dLon * kSrtm3Intervals / (columns - 1);
    const double rowStep = dLat * kSrtm3Intervals / (rows - 1);
    const QString prefix = task.StatusText;
    const bool ignoreMissing = map.elevationSources.IGNMIS;

    bool endLayer = !placeable;
    QStringList notKept;
    for (int lat = firstLat; lat <= lastLat && !endLayer; ++lat) {
        for (int lon = firstLon; lon <= lastLon && !endLayer; ++lon) {
            const int n = task.TilesDone + 1;
            SetStatusText(prefix + QLatin1Char(' ') + QString::number(n) + QLatin1Char('/') +
                          QString::number(task.TileCount));
            LetWindowsCatchUp();
            // The tile's edges at their exact grid positions.
            const HgtPlacement at{(lon - west) / dLon * (columns - 1), (north - lat - 1) / dLat * (rows - 1),
                                  colStep, rowStep};
            const QString tile = SrtmTileName(lat, lon);
            const QString label = tile + QLatin1String(".hgt ") + QString::number(n) + QLatin1Char('/') +
                                  QString::number(task.TileCount);
            TileSearch search(searchFolder, tile, at, label, settings);
            Outcome outcome = search.run();
            while (outcome == Outcome::Missing && !ignoreMissing) {
                const int answer = askAboutMissingTile(searchFolder, tile, search.reasons());
                if (answer == MsgResult::Abort) {
                    StopTask();
                    break;
                }
                if (answer != MsgResult::Retry) break;
                outcome = search.run();
            }
            notKept << search.notKept();
            if (outcome == Outcome::EndLayer || StopAsked()) {
                endLayer = true;
                break;
            }
            ++task.TilesDone;
        }
    }
    const bool result = TaskGoesOn();
    EndTask();
    // Said once, after the map is made: these tiles are fetched again for
    // every map until what blocks them is gone.
    if (!notKept.isEmpty())
        ShowMessage(QLatin1String("SRTM tiles used for this map only:\n") + notKept.join(QLatin1Char('\n')),
                    MsgStyle::Exclamation);
    return result;
}

} // namespace terrain
