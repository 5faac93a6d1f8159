#include "network/NetworkFiles.h"

#include "core/PathText.h"
#include "core/Settings.h"
#include "core/TaskControl.h"
#include "core/UserMessages.h"
#include "core/WorkFiles.h"
#include "network/BinaryNetworkFile.h"
#include "network/NetworkFileSettingsNow.h"
#include "network/NetworkModel.h"
#include "network/NetworkNeighbours.h"
#include "network/NewNetwork.h"
#include "network/TextNetworkFile.h"
#include "platform/FileKind.h"
#include "platform/NativeNames.h"
#include "platform/OpenForReading.h"
#include "platform/ProgramFolder.h"
#include "platform/SafeFileWrite.h"
#include "terrain/MapFile.h"
#include "terrain/MapState.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QCursor>
#include <QGuiApplication>
#include <QScreen>

#include <algorithm>
#include <cmath>
#include <exception>
#include <functional>
#include <optional>

namespace network {
namespace {

// The largest network file read: tables of thousands of units and their
// pictures' names stay far below it; a larger file is no network file.
constexpr qint64 kMaxNetworkFile_bytes = 512 << 20;

constexpr double kDegToRad = 0.017453292519943278;
// Map size fitted to the units: 120 km per degree of the larger span.
constexpr double kFitKmPerDegree = 120;

// The busy pointer for the length of one open or save.
class BusyCursor {
public:
    BusyCursor() {
        if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
            QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
        else
            active_ = false;
    }
    ~BusyCursor() {
        if (active_) QGuiApplication::restoreOverrideCursor();
    }
    BusyCursor(const BusyCursor&) = delete;
    BusyCursor& operator=(const BusyCursor&) = delete;

private:
    bool active_ = true;
};

// A message shows the normal pointer even while the busy one is on.
int tellUser(const QString& text, int style) {
    const bool busy = QGuiApplication::overrideCursor() != nullptr;
    if (busy) QGuiApplication::setOverrideCursor(QCursor(Qt::ArrowCursor));
    const int answer = ShowMessage(text, style);
    if (busy) QGuiApplication::restoreOverrideCursor();
    return answer;
}

QString extensionOf(const QString& path, int length) { return path.right(length).toLower(); }

// One pair of surrounding quotes and the surrounding blanks go; the letter
// case stays (file names are case-sensitive here).
QString cleanNetworkPath(QString path) {
    if (path.endsWith(QLatin1Char('"'))) path.chop(1);
    if (path.startsWith(QLatin1Char('"'))) path.remove(0, 1);
    path = path.trimmed();
    return path.isEmpty() ? path : QFileInfo(path).absoluteFilePath();
}

// The network becomes the current one: its path, the setting, the recent
// files and the names derived from the path.
void makeCurrentNetwork(const QString& path) {
    NetworkState& s = state();
    s.ProjectFile = path;
    ApplyNetworkFileNames(DeriveNetworkFileNames(path));
    // Whatever road reached it (a file dialog, the command line, an alias
    // folder standing in for a folder whose name is not UTF-8), the network
    // is the last network and first in the recent files: the store keeps the
    // real path, by its bytes, never the alias, which lasts only this run.
    WriteSetting(QStringLiteral("LastProject"), path);
    if (neighbours().updateMruList) neighbours().updateMruList(path);
}

// Puts a network read aside in place of the current one.
void installNetwork(NetworkFileContent& c) {
    NetworkState& s = state();
    static_cast<NetworkTables&>(s) = std::move(c.tables);
    s.style = c.settings.style;
    CurrentMapFile() = c.settings.mapFile;
    if (c.hasCoverage) {
        s.coverage = c.settings.coverage;
        if (s.coverage.ColorArea > 0 && neighbours().setCombinedCoverageColor)
            neighbours().setCombinedCoverageColor(s.coverage.ColorArea);
    }
    if (c.hasRadioSysIndex) s.RadioSysIndex = c.settings.radioSysIndex;
    // A clutter-height file that does not exist here is passed over.
    if (c.hasLandHeightFile && QFileInfo::exists(c.settings.landHeightFile) &&
        neighbours().useLandHeightFile)
        neighbours().useLandHeightFile(c.settings.landHeightFile);
}

// Reads a binary network file aside. Reports and returns false when it
// cannot be read.
bool readBinaryNetwork(const QString& path, NetworkFileContent& content) {
    QByteArray bytes;
    if (const QString refused = platform::ReadWholeFile(path, kMaxNetworkFile_bytes, bytes); !refused.isEmpty()) {
        tellUser(QStringLiteral("%1: %2").arg(path, refused), MsgStyle::Critical);
        return false;
    }
    QString error;
    if (!DecodeNetworkFile(bytes, path, content, error)) {
        tellUser(error, MsgStyle::Critical);
        return false;
    }
    ResolveStoredPaths(content);
    return true;
}

QSize screenPixels() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen) return {};
    return screen->size() * screen->devicePixelRatio();
}

// The map area that holds every placed unit (both coordinates not 0), its
// width seen at the screen's aspect. None when no unit is placed.
std::optional<MapArea> fitMapToUnits(const QSize& screen) {
    const NetworkState& s = state();
    float maxLon = -180, minLon = 180, maxLat = -90, minLat = 90;
    bool any = false;
    for (int u = 1; u <= s.units.count(); ++u) {
        const UnitRecord& unit = s.units[u];
        if (unit.longitude_deg == 0 || unit.latitude_deg == 0) continue;
        any = true;
        maxLon = std::max(maxLon, unit.longitude_deg);
        minLon = std::min(minLon, unit.longitude_deg);
        maxLat = std::max(maxLat, unit.latitude_deg);
        minLat = std::min(minLat, unit.latitude_deg);
    }
    if (!any || screen.isEmpty()) return std::nullopt;
    MapArea area;
    area.centreLon_deg = (minLon + maxLon) / 2;
    area.centreLat_deg = (minLat + maxLat) / 2;
    const double aspect = double(screen.height()) / screen.width();
    const double lonSpan = (maxLon - minLon) * std::cos(area.centreLat_deg * kDegToRad) * aspect;
    area.size_km = float(kFitKmPerDegree * std::max(double(maxLat - minLat), lonSpan));
    return area;
}

// After a read: the map, the pictures and the drawing follow the new tables.
// afterMap runs once the network's own map is open (its units may stand on
// its ground); the pictures that are nowhere on disk are left out and
// returned, for one message.
void bringMapAndPicturesInLine(const QStringList& pictures, const std::function<void(const QString&)>& afterMap,
                               QStringList& missingPictures) {
    const Neighbours& hooks = neighbours();
    const NetworkState& s = state();

    // One grid cell per screen pixel until the map file says otherwise.
    const QSize screen = screenPixels();
    // The map in memory is the last network's: until this network's own map
    // is read it has no ground to give.
    if (screen.isEmpty() || !terrain::MakeBlankMapGrids(screen.width(), screen.height()))
        terrain::state().holdsGround = false;
    if (const std::optional<MapArea> area = fitMapToUnits(screen)) {
        terrain::MapHeader& header = terrain::state().mapHeader;
        header.lon = area->centreLon_deg;
        header.lat = area->centreLat_deg;
        header.size = std::max(terrain::kMinMapSize_km, area->size_km);
    }

    QString folder = DirectoryOf(s.ProjectFile);
    if (folder.isEmpty()) folder = platform::ProgramFolder();
    QDir::setCurrent(folder);

    SetStatusText(taskState().StatusText + QLatin1Char(' ') + FileNameOf(CurrentMapFile()));
    // A text set tells what became of its map in its notes (the units that
    // wait for its ground name it there); a binary file as it always did.
    QString mapProblem;
    if (afterMap) {
        if (!terrain::OpenMapFile(CurrentMapFile(), &mapProblem) && mapProblem.isEmpty())
            mapProblem = QStringLiteral("%1: the map could not be opened").arg(CurrentMapFile());
        afterMap(mapProblem);
    } else {
        terrain::OpenMapFile(CurrentMapFile());
    }

    for (const QString& picture : pictures) {
        if (picture.trimmed().isEmpty()) continue;
        if (hooks.findPictureFile && hooks.findPictureFile(picture).isEmpty()) {
            missingPictures << picture;
            continue;
        }
        BeginTask(Task::Draw2DMap);
        SetStatusText(taskState().StatusText + QLatin1Char(' ') + FileNameOf(picture));
        if (hooks.openPicture) hooks.openPicture(picture);
        // Stop pressed while a picture decoded: the pictures after it are
        // left closed too (the user can open them from the File menu).
        if (TaskStoppedByUser()) break;
    }
    if (hooks.drawNetwork) hooks.drawNetwork(0);
}

} // namespace

QString OpeningNotesMessage(const QString& path, const QStringList& unplaced, const QStringList& skipped,
                            const QStringList& changed) {
    const QString lineEnd = QStringLiteral("\r\n");
    QString text = QStringLiteral("%1 was opened, but not all of it could be taken.").arg(path);
    if (!unplaced.isEmpty())
        text += lineEnd + lineEnd +
                QStringLiteral("These units lay where no place on earth is and were left unplaced (at 0, 0); "
                               "place them again:") +
                lineEnd + unplaced.join(lineEnd);
    if (!skipped.isEmpty())
        text += lineEnd + lineEnd + QStringLiteral("These rows could not be read:") + lineEnd + skipped.join(lineEnd);
    if (!changed.isEmpty())
        text += lineEnd + lineEnd + QStringLiteral("These values were not taken as they stand:") + lineEnd +
                changed.join(lineEnd);
    return text;
}

QString MissingPicturesMessage(const QString& path, const QStringList& pictures) {
    const QString lineEnd = QStringLiteral("\r\n");
    return QStringLiteral("%1 names pictures that are not on disk; they were not opened:").arg(path) + lineEnd +
           pictures.join(lineEnd);
}

namespace {

// Opens the network file at `givenPath` as the network of `networkFile`
// (the file itself when empty).
void loadNetworkAs(const QString& givenPath, MissingFile missing, const std::function<bool()>& makeRoom,
                   const QString& networkFile) {
    if (givenPath.size() < 5 || givenPath[givenPath.size() - 4] != QLatin1Char('.')) return;
    BusyCursor busy;
    LetWindowsCatchUp();

    const QString path = cleanNetworkPath(givenPath);
    const QString kind = extensionOf(path, 3);
    if (kind != QLatin1String("net") && kind != QLatin1String("csv")) return;

    // Nothing changes until the file has been read whole: the current
    // network, its name, LastProject and the recent files stay as they are.
    // The first save of a set, stopped once its journal was written, has
    // not put its main file in place yet: the set is there all the same and
    // its open finishes the save.
    const QFileInfo journal(TextSetJournalPath(path));
    const bool firstSaveStopped = kind == QLatin1String("csv") &&
                                  platform::KindOfPath(path) == platform::PathKind::Missing &&
                                  (journal.exists() || journal.isSymLink());
    if (const QString refused = platform::CheckFileKind(path, platform::FileTakes::RegularFile);
        !refused.isEmpty() && !firstSaveStopped) {
        // A FIFO or a folder given that name is no missing file: it is named
        // for what it is, wherever the name came from.
        // A path that cannot be looked at (a loop of links, a folder that
        // may not be entered) is named with the system's reason.
        const bool present = platform::KindOfPath(path) != platform::PathKind::Missing;
        if (present)
            tellUser(QStringLiteral("%1: %2").arg(path, refused), MsgStyle::Exclamation);
        else if (missing == MissingFile::Report)
            tellUser(QStringLiteral("%1: the file does not exist").arg(path), MsgStyle::Exclamation);
        return;
    }

    QStringList pictures;
    std::function<QString(const QString&)> afterMapNotes;   // a text set's message, once its map is open
    if (kind == QLatin1String("net")) {
        NetworkFileContent content;
        if (!readBinaryNetwork(path, content)) return;
        if (makeRoom && !makeRoom()) return;
        installNetwork(content);
        pictures = content.settings.pictures;
        if (!content.unplacedUnits.isEmpty() || !content.changedValues.isEmpty())
            tellUser(OpeningNotesMessage(path, content.unplacedUnits, {}, content.changedValues),
                     MsgStyle::Exclamation);
    } else {
        if (!neighbours().loadTextNetwork) {
            tellUser(QStringLiteral("%1: text network files cannot be opened by this version").arg(path),
                     MsgStyle::Exclamation);
            return;
        }
        const TextNetworkRead read = neighbours().loadTextNetwork(path, makeRoom);
        if (read.outcome != LoadOutcome::Loaded) return;
        pictures = read.pictures;
        afterMapNotes = read.afterMap;
    }
    // A copy kept aside holds changes its network's file lacks: the network
    // is that file's, changed, and its next save writes that file.
    makeCurrentNetwork(networkFile.isEmpty() ? path : networkFile);
    state().NetworkModified = !networkFile.isEmpty();

    BeginTask(Task::OpenMapFile);
    QString notes;
    bool notesTaken = false;
    QStringList missingPictures;
    std::function<void(const QString&)> takeNotes;
    if (afterMapNotes)
        takeNotes = [&](const QString& mapProblem) {
            notesTaken = true;
            notes = afterMapNotes(mapProblem);
        };
    try {
        bringMapAndPicturesInLine(pictures, takeNotes, missingPictures);
    } catch (const std::exception& e) {
        tellUser(QStringLiteral("%1: %2").arg(path, QString::fromLocal8Bit(e.what())), MsgStyle::Critical);
    }
    if (takeNotes && !notesTaken) takeNotes(QStringLiteral("%1: the map was not opened").arg(CurrentMapFile()));
    // The map reader and the drawing end the task; whatever stopped them,
    // the menus come back (a Stop during a picture's decode left the task
    // open with no code), and a stop is what the line says.
    if (TaskGoesOn() || TaskOpen()) EndTask();
    if (!notes.isEmpty()) tellUser(notes, MsgStyle::Exclamation);
    if (!missingPictures.isEmpty())
        tellUser(MissingPicturesMessage(path, missingPictures), MsgStyle::Exclamation);

    LetWindowsCatchUp();
    if (const auto& focus = neighbours().focusFirstPicture) focus();
}

} // namespace

void LoadNetwork(const QString& givenPath, MissingFile missing, const std::function<bool()>& makeRoom) {
    loadNetworkAs(givenPath, missing, makeRoom, QString());
}

void LoadNetworkCopy(const QString& copyPath, const QString& networkFile, const std::function<bool()>& makeRoom) {
    loadNetworkAs(copyPath, MissingFile::Report, makeRoom, networkFile.trimmed().isEmpty() ? copyPath : networkFile);
}

NetworkFileSettings NetworkFileSettingsNow() {
    const NetworkState& s = state();
    NetworkFileSettings settings;
    settings.coverage = s.coverage;
    settings.style = s.style;
    settings.mapFile = CurrentMapFile();
    if (const auto& files = neighbours().networkPictureFiles) settings.pictures = files();
    settings.radioSysIndex = s.RadioSysIndex;
    if (const auto& land = neighbours().landHeightFile) settings.landHeightFile = land();
    return settings;
}

bool NetworkFitsBinaryFile() { return TextsOutsideCodePage(state(), NetworkFileSettingsNow()).isEmpty(); }

bool WriteNetworkCopy(const QString& path, QString* error) {
    const NetworkState& s = state();
    const NetworkFileSettings settings = NetworkFileSettingsNow();
    QByteArray bytes;
    QString why;
    if (!EncodeNetworkFile(s, settings, bytes, why)) {
        if (error) *error = QStringLiteral("%1: %2").arg(path, why);
        return false;
    }
    return platform::WriteFileSafely(path, bytes, error, platform::WriteMode::OwnFile, platform::Readers::OwnerOnly);
}

bool SaveNetwork(const QString& givenPath) {
    NetworkState& s = state();
    const QString path = givenPath.trimmed().isEmpty() ? givenPath : QFileInfo(givenPath).absoluteFilePath();
    const QString kind = extensionOf(givenPath, 4);
    bool saved = false;
    QString error;   // why the save failed, when a writer said so
    {
        BusyCursor busy;
        if (kind == QLatin1String(".net")) {
            LetWindowsCatchUp();
            const NetworkFileSettings settings = NetworkFileSettingsNow();

            // Characters the file's code page lacks would become "?" without
            // a word: each text that holds one is named, and the user may
            // keep them by cancelling (a ".csv" set keeps every character).
            const QStringList lossy = TextsOutsideCodePage(s, settings);
            if (!lossy.isEmpty()) {
                const QString lineEnd = QStringLiteral("\r\n");
                const QString question =
                    QStringLiteral("%1: a .net file holds only the characters of code page 1252. These texts would "
                                   "be saved with \"?\" in place of the characters named:")
                        .arg(ShownPath(path)) +
                    lineEnd + lossy.join(lineEnd) + lineEnd + lineEnd +
                    QStringLiteral("Save anyway? (Cancel keeps them; a .csv set saves every character.)");
                if (tellUser(question, MsgStyle::OkCancel | MsgStyle::Exclamation | MsgStyle::DefaultButton2) !=
                    MsgResult::Ok) {
                    return false;
                }
            }

            QByteArray bytes;
            saved = EncodeNetworkFile(s, settings, bytes, error);
            if (!saved) error = QStringLiteral("%1: %2").arg(path, error);
            else saved = platform::WriteFileSafely(path, bytes, &error);
        } else if (kind == QLatin1String(".csv")) {
            if (!neighbours().saveTextNetwork) {
                error = QStringLiteral("%1: text network files cannot be written by this version").arg(path);
            } else {
                const SaveOutcome outcome = neighbours().saveTextNetwork(path, error);
                if (outcome == SaveOutcome::Cancelled) {
                    return false;
                }
                saved = outcome == SaveOutcome::Saved;
            }
        }
    }
    // One failure, one message: what was not saved and why, together.
    if (!saved) {
        // A name with a line break shows it marked, in every line: a real
        // one would split the name across the message's own lines.
        const QString unable = QStringLiteral("Unable to save ") + ShownPath(givenPath);
        if (!path.isEmpty() && ShownPath(path) != path) error.replace(path, ShownPath(path));
        if (error.isEmpty()) tellUser(unable, MsgStyle::Exclamation);
        else tellUser(unable + QStringLiteral("\r\n") + error, MsgStyle::Critical);
        return false;
    }
    // A text set is named by its main file, with a lower-case ending unless
    // it was saved under the name it was opened by.
    const QString savedPath = kind == QLatin1String(".csv") ? TextSetMainPathForSave(path, s.ProjectFile) : path;
    makeCurrentNetwork(savedPath);
    s.NetworkModified = false;
    SetStatusText(FileNameOf(savedPath) + QStringLiteral(" has been saved"));
    return true;
}

} // namespace network
