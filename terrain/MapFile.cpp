/*
 * Opens a map file in place of the current map and saves the current map to a file. Opening cleans
 * the path, searches up to three folders and reads into a separate content object, which adoptMap
 * moves into the shared map state only after a complete read. Saving encodes the whole map in
 * memory before the disk is touched.
 */
#include "terrain/MapFile.h"

#include "core/PathText.h"
#include "core/TaskControl.h"
#include "core/UserMessages.h"
#include "platform/ProgramFolder.h"
#include "platform/SafeFileWrite.h"
#include "terrain/MapFileFormat.h"
#include "terrain/MapHistory.h"
#include "terrain/MapNeighbours.h"
#include "terrain/MapState.h"
#include "terrain/RawCellReaders.h"

#include <QDir>
#include <QFileInfo>
#include <QCursor>
#include <QGuiApplication>

namespace terrain {

namespace {

// The path as a command line or a network file may give it: one closing
// and one opening double quote removed, then trimmed. The letter case stays:
// file names on this system depend on it.
QString unquotedPath(QString p) {
    // Trimming comes last, so blanks inside the quotes go too: "  New.map " in quotes becomes
    // New.map.
    if (p.endsWith(QLatin1Char('"'))) p.chop(1);
    if (p.startsWith(QLatin1Char('"'))) p.remove(0, 1);
    return p.trimmed();
}

bool hasMapExtension(const QString& p) { return p.right(3).compare(QLatin1String("map"), Qt::CaseInsensitive) == 0; }

// A folder named like a map does not count, so the search goes on to the next place.
bool isFile(const QString& p) { return !p.isEmpty() && QFileInfo(p).isFile(); }

// Shows the hourglass for the life of the object.
class BusyCursor {
public:
    // An override cursor needs a GUI application. Without one the cast gives null, and the
    // destructor then has nothing to restore.
    BusyCursor() : m_shown(qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr) {
        if (m_shown) QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
    }
    ~BusyCursor() {
        if (m_shown) QGuiApplication::restoreOverrideCursor();
    }
    // A copy would restore the cursor a second time.
    BusyCursor(const BusyCursor&) = delete;
    BusyCursor& operator=(const BusyCursor&) = delete;

private:
    bool m_shown;
};

void call(const std::function<void()>& hook) {
    // Calling an empty std::function throws, so a hook that is not set is skipped.
    if (hook) hook();
}

// Makes a completely read file the current map.
void adoptMap(MapFileContent& content, const QString& path) {
    MapState& s = state();
    s.elevationGrid.raw(RawCellReaders::Key()) = std::move(content.elevation);
    // Replaced even when the file records no filled cells, since the previous map's marks would
    // not fit this grid.
    s.filledCells = std::move(content.filledCells);
    s.mapHeader = content.header;
    s.mapCorners = content.corners;
    s.holdsGround = true;
    if (content.hasLandCover) {
        s.landCoverGrid = std::move(content.landCover);
    } else {
        // The previous map's land cover does not describe this one; the
        // land-cover loader refills it when land cover is in use.
        s.landCoverGrid.reallocate(1, 1);
    }
    s.MapFile = path;
    RecordMapHistory(HistoryMode::Append);
}

} // namespace

QString FindFileIgnoringCase(const QString& folder, const QString& name) {
    if (name.isEmpty()) return QString();
    // An empty folder means the current directory.
    const QDir dir(folder.isEmpty() ? QStringLiteral(".") : folder);
    const QString exact = dir.filePath(name);
    if (isFile(exact)) return exact;
    if (!dir.exists()) return QString();
    // Sorting by name makes the choice repeatable when several files differ only in letter case:
    // the first in that order wins.
    const QStringList entries = dir.entryList(QDir::Files | QDir::Hidden, QDir::Name);
    for (const QString& entry : entries)
        if (entry.compare(name, Qt::CaseInsensitive) == 0) return dir.filePath(entry);
    return QString();
}

// For /a/New.map the order is that exact path, then /a ignoring letter case, then the network
// folder, then the program folder.
QString ResolveMapFilePath(const QString& path, const QString& networkFolder, const QString& programFolder) {
    if (isFile(path)) return path;
    const QString folder = DirectoryOf(path);
    const QString name = FileNameOf(path);
    if (!folder.isEmpty()) {
        const QString sameName = FindFileIgnoringCase(folder, name);
        if (!sameName.isEmpty()) return sameName;
    }
    // An empty folder is skipped here because FindFileIgnoringCase would search the current
    // directory for it.
    if (!networkFolder.isEmpty()) {
        const QString inNetwork = FindFileIgnoringCase(networkFolder, name);
        if (!inNetwork.isEmpty()) return inNetwork;
    }
    return FindFileIgnoringCase(programFolder, name);
}

bool OpenMapFile(const QString& path, QString* error) {
    const QString prepared = unquotedPath(path);
    // This refusal comes before the task and the map state are touched, so it neither ends the
    // task nor rebuilds the colour tables.
    if (!hasMapExtension(prepared)) {
        if (error) *error = QStringLiteral("%1: not a map file (its name does not end in .map)").arg(path);
        return false;
    }

    MapState& s = state();
    const MapNeighbours& n = neighbours();
    const QString networkFile = n.projectFile ? n.projectFile() : QString();
    const QString found = ResolveMapFilePath(prepared, DirectoryOf(networkFile), platform::ProgramFolder());

    bool opened = false;
    QString failure;
    if (found.isEmpty()) {
        failure = QStringLiteral("%1: the file does not exist").arg(path);
    } else {
        // Reading into a local object keeps the current map intact when the file turns out to be
        // damaged halfway.
        MapFileContent content;
        const MapReadResult read = ReadMapFile(found, content);
        if (read.status == MapReadStatus::Ok) {
            adoptMap(content, found);
            opened = true;
            TakeTaskCode(Task::Draw2DMap);   // so that the end of the task reads "Completed."
        } else if (read.status == MapReadStatus::Failed) {
            failure = QStringLiteral("%1: %2").arg(found, read.error);
            // Without an error argument, a damaged file raises a message, while a missing file or
            // marker reaches only the status line.
            if (!error) ShowMessage(read.error + QLatin1Char('\n') + path, MsgStyle::Critical);
        } else {
            failure = QStringLiteral("%1: not a map file (the map marker is missing)").arg(found);
        }
    }
    // Also written on success, when it becomes empty.
    if (error) *error = failure;

    call(n.buildColorTables);
    // Comes before the failure text is set, which would otherwise give way to the task's own
    // closing text.
    EndTask();
    // Nobody pressed Stop: the status line tells what happened instead.
    if (!opened) SetStatusText(failure);
    if (opened) {
        // A file without land cover left a 1 by 1 grid, so on a map of 600 rows 1 differs from 600
        // and the loader runs. Land cover read from the file has matching rows and is kept.
        if (s.UseLandCover && s.landCoverGrid.rows() != s.elevationGrid.rows()) call(n.loadLandCover);
        // Cleared after the loader has run, so filling in land cover does not leave a map just
        // opened marked as modified.
        s.MapModified = false;
    }
    return opened;
}

bool SaveMapFile(const QString& path) {
    MapState& s = state();
    BusyCursor busy;
    // Read through the const grid: saving writes no cell.
    const MapState& map = s;
    const QByteArray bytes = EncodeMapFile(map.mapHeader, map.mapCorners, map.elevationGrid.raw(RawCellReaders::Key()),
                                           map.landCoverGrid, map.filledCells);
    QString error;
    // On failure the function returns before MapFile and MapModified change, so unsaved changes
    // still count as unsaved.
    if (!platform::WriteFileSafely(path, bytes, &error)) {
        ShowMessage(error, MsgStyle::Critical);
        return false;
    }
    s.MapFile = path;
    s.MapModified = false;
    SetStatusText(FileNameOf(path) + QLatin1String(" has been saved"));
    return true;
}

} // namespace terrain
