#include "network/TextNetworkFileIO.h"

#include "core/Language.h"
#include "core/ShownNumber.h"
#include "core/UserMessages.h"
#include "network/NetworkFiles.h"
#include "network/NetworkModel.h"
#include "platform/OpenForReading.h"
#include "platform/SafeFileWrite.h"
#include "terrain/MapGridLookup.h"

#include <QFile>
#include <QFileInfo>
#include <QLocale>

#include <QList>
#include <QPair>

namespace network {
namespace {

// The largest file of a text set read: as the binary network file.
constexpr qint64 kMaxSetFile_bytes = 512 << 20;

NetworkFileSettings currentSettings() {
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

void install(NetworkFileContent& c, const TextSetReadResult& read) {
    NetworkState& s = state();
    static_cast<NetworkTables&>(s) = std::move(c.tables);
    s.style = c.settings.style;
    if (read.mapFileSet) CurrentMapFile() = c.settings.mapFile;
    if (read.coverageSet) {
        s.coverage = c.settings.coverage;
        if (s.coverage.ColorArea > 0 && neighbours().setCombinedCoverageColor)
            neighbours().setCombinedCoverageColor(s.coverage.ColorArea);
    }
    // As the binary file: a clutter-height file that is not here is passed
    // over, one that is replaces the clutter heights.
    const QString& land = c.settings.landHeightFile;
    if (read.landHeightFileSet && QFileInfo(land).isFile() && neighbours().useLandHeightFile)
        neighbours().useLandHeightFile(land);
}

} // namespace

QString TextSetJournalPath(const QString& mainPath) { return mainPath + QStringLiteral(".journal"); }

QStringList TextSetMemberNames(const QString& mainPath) {
    QStringList names{QFileInfo(mainPath).fileName()};
    for (const TextSetFile file : {TextSetFile::Network, TextSetFile::Unit, TextSetFile::System, TextSetFile::NetData})
        names << QFileInfo(TextSetFilePath(mainPath, file)).fileName();
    return names;
}

namespace {

// Asks the way out of a save that cannot be finished as it was left; what
// the user may do depends on what is still on disk.
platform::UnfinishedSetSave askUnfinishedSave(const QString& journal, const platform::FileSetState& set) {
    const QString notOpened = QStringLiteral("The network was not opened and no file was changed.");
    if (set.journalRefused || (!set.canTakeNew && !set.canKeepOld)) {
        const QString what = set.journalRefused
                                 ? QStringLiteral("%1\r\n\r\nThis is not the journal of an unfinished save of this set. %2 "
                                                  "If the set's files are the ones you want, delete %3 and open the "
                                                  "set again; else open a copy of the set you keep elsewhere.")
                                 : QStringLiteral("%1\r\n\r\nThe last save of this set was stopped, and its files are no "
                                                  "longer all from one save. %2 Put the set back from a copy you keep "
                                                  "elsewhere, or delete %3 and open the files as they are.");
        ShowMessage(what.arg(set.problem, notOpened, journal), MsgStyle::Critical);
        return platform::UnfinishedSetSave::Leave;
    }
    QString kept;
    for (const QString& edited : set.edited) kept += QStringLiteral("\r\n    ") + edited + QStringLiteral(".kept");
    const QString keptNote = kept.isEmpty() ? QString()
                                            : QStringLiteral(" The files changed since are kept beside the set as:") + kept;
    const QString head = QStringLiteral("%1\r\n\r\nThe last save of this set was stopped before it was finished, and "
                                        "the set is no longer as that save left it.\r\n\r\n");
    if (set.canTakeNew && set.canKeepOld) {
        const int answer = ShowMessage(
            (head + QStringLiteral("Yes: open the set as that save wrote it.%2\r\nNo: open the set as it was before "
                                   "that save; what that save wrote is discarded.\r\nCancel: %3"))
                .arg(set.problem, keptNote, notOpened),
            MsgStyle::YesNoCancel | MsgStyle::Question | MsgStyle::DefaultButton3);
        if (answer == MsgResult::Yes) return platform::UnfinishedSetSave::TakeNew;
        if (answer == MsgResult::No) return platform::UnfinishedSetSave::KeepOld;
        return platform::UnfinishedSetSave::Leave;
    }
    if (set.canTakeNew) {
        const int answer = ShowMessage(
            (head + QStringLiteral("Open the set as that save wrote it?%2\r\n(No: %3)")).arg(set.problem, keptNote, notOpened),
            MsgStyle::YesNo | MsgStyle::Question | MsgStyle::DefaultButton2);
        return answer == MsgResult::Yes ? platform::UnfinishedSetSave::TakeNew : platform::UnfinishedSetSave::Leave;
    }
    const int answer = ShowMessage(
        (head + QStringLiteral("Open the set as it was before that save? What that save wrote is discarded.\r\n(No: %2)"))
            .arg(set.problem, notOpened),
        MsgStyle::YesNo | MsgStyle::Question | MsgStyle::DefaultButton2);
    return answer == MsgResult::Yes ? platform::UnfinishedSetSave::KeepOld : platform::UnfinishedSetSave::Leave;
}

} // namespace

bool MakeTextSetWhole(const QString& mainPath) {
    const QString journal = TextSetJournalPath(mainPath);
    const QStringList names = TextSetMemberNames(mainPath);
    platform::FileSetState set = platform::FinishFileSetSave(journal, names);
    if (set.whole) return true;
    if (!set.journalFound) {
        // The folder could not be opened or locked: nothing to choose.
        ShowMessage(set.problem + QStringLiteral("\r\nThe network was not opened."), MsgStyle::Critical);
        return false;
    }
    const platform::UnfinishedSetSave choice = askUnfinishedSave(journal, set);
    if (choice == platform::UnfinishedSetSave::Leave) return false;
    set = platform::FinishFileSetSave(journal, names, choice);
    if (set.whole) return true;
    ShowMessage(set.problem + QStringLiteral("\r\nThe network was not opened."), MsgStyle::Critical);
    return false;
}

TextSetSource DiskTextSetSource() {
    TextSetSource source;
    source.read = [](const QString& path, QByteArray& bytes, QString& error) {
        if (const QString refused = platform::ReadWholeFile(path, kMaxSetFile_bytes, bytes); !refused.isEmpty()) {
            error = QStringLiteral("%1: %2").arg(path, refused);
            return false;
        }
        return true;
    };
    // Whatever is there counts: a FIFO or a folder under a listed name is
    // named for what it is when it is read, not called missing.
    source.exists = [](const QString& path) { return QFileInfo::exists(path); };
    source.identity = [](const QString& path) {
        const QString canonical = QFileInfo(path).canonicalFilePath();
        return canonical.isEmpty() ? QFileInfo(path).absoluteFilePath() : canonical;
    };
    return source;
}

TextNetworkRead LoadTextNetworkSet(const QString& mainPath, const std::function<bool()>& makeRoom) {
    const NetworkState& s = state();
    NetworkFileContent content;
    content.tables = static_cast<const NetworkTables&>(s);
    content.settings = currentSettings();
    content.hasCoverage = false;
    // A save of this set that was stopped once its journal was written is
    // finished first, so the set read is the one saved last; one that cannot
    // be finished as it was left is never finished in part.
    if (!MakeTextSetWhole(mainPath)) {
        TextNetworkRead out;
        out.outcome = LoadOutcome::Failed;
        return out;
    }
    const TextSetReadResult read = ReadTextNetworkSet(mainPath, DiskTextSetSource(), content);
    TextNetworkRead out;
    out.outcome = read.outcome;
    if (read.outcome != LoadOutcome::Loaded) {
        ShowMessage(read.error + QStringLiteral("\r\nThe network was not opened; the open network stays as it was."),
                    MsgStyle::Critical);
        return out;
    }
    if (makeRoom && !makeRoom()) {
        out.outcome = LoadOutcome::QuietStop;
        return out;
    }
    install(content, read);
    out.pictures = read.pictures;
    // Units without a usable elevation take the ground of the set's own map,
    // so they wait until it is opened; a set that names no map gives none.
    const bool namesMap = read.mapFileSet && !content.settings.mapFile.trimmed().isEmpty();
    out.afterMap = [mainPath, read, namesMap](const QString& mapProblem) -> QString {
        QStringList changed = read.changedValues;
        const bool mapOpened = namesMap && mapProblem.isEmpty();
        QString noMap;
        if (namesMap && !mapOpened) noMap = QStringLiteral("The set's map was not opened (%1)").arg(mapProblem);
        changed << ResolveUnitGround(state(), read.groundWanted,
                                     mapOpened ? std::function<std::optional<float>(float, float)>(GroundElevationAt)
                                               : nullptr,
                                     noMap);
        // No unit waited for its ground: a map that is there but did not
        // open is named all the same, once. A missing one is not: a network
        // saved before any map was extracted names the default map, which
        // no one made.
        const bool mapMissing = mapProblem.endsWith(QLatin1String(": the file does not exist"));
        if (!noMap.isEmpty() && read.groundWanted.empty() && !mapMissing) changed << noMap + QLatin1Char('.');
        if (read.unplacedUnits.isEmpty() && read.skippedRows.isEmpty() && changed.isEmpty()) return QString();
        return OpeningNotesMessage(mainPath, read.unplacedUnits, read.skippedRows, changed);
    };
    return out;
}

bool WriteTextNetworkSet(const QString& mainPath, QChar separator, QString& error) {
    TextSetWriteInput input;
    input.mainPath = mainPath;
    input.separator = separator == QLatin1Char(';') ? QLatin1Char(';') : QLatin1Char(',');
    input.title = ProductTitle();
    // The user's mark where the set's readers take it; a language whose mark
    // is neither ("\u066B" in Arabic and Persian) writes ".", or the set would
    // not read back.
    input.decimalPoint = UserDecimalMark() == QLatin1String(",") ? QStringLiteral(",") : QStringLiteral(".");
    const TextSetBytes bytes = EncodeTextNetworkSet(state(), currentSettings(), input);

    const std::array<QString, 5> paths = {mainPath, TextSetFilePath(mainPath, TextSetFile::Network),
                                          TextSetFilePath(mainPath, TextSetFile::Unit),
                                          TextSetFilePath(mainPath, TextSetFile::System),
                                          TextSetFilePath(mainPath, TextSetFile::NetData)};
    QList<QPair<QString, QByteArray>> files;
    for (std::size_t i = 0; i < paths.size(); ++i) files.append({paths[i], bytes[i]});
    // Whole or not at all: the set is read as one, and a unit count that
    // changed between an old and a new member would not open. The message
    // names the file and the system's reason ("No space left on device").
    return platform::WriteFileSetSafely(TextSetJournalPath(mainPath), files, &error);
}

void ConnectTextNetworkFiles(SeparatorQuestion askSeparator) {
    Neighbours& n = neighbours();
    n.loadTextNetwork = [](const QString& path, const std::function<bool()>& makeRoom) {
        return LoadTextNetworkSet(path, makeRoom);
    };
    n.saveTextNetwork = [ask = std::move(askSeparator)](const QString& path, QString& error) {
        const QString separator = ask ? ask() : QStringLiteral(",");
        if (separator.isEmpty()) return SaveOutcome::Cancelled;
        // The set is named by its main file with a lower-case ending, the
        // name the network is known by afterwards.
        const QString mainPath = path.chopped(4) + QStringLiteral(".csv");
        if (WriteTextNetworkSet(mainPath, separator == QLatin1String(";") ? QLatin1Char(';') : QLatin1Char(','),
                                error))
            return SaveOutcome::Saved;
        return SaveOutcome::Failed;
    };
}

} // namespace network
