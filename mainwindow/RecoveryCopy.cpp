#include "mainwindow/RecoveryCopy.h"

#include "platform/NativeNames.h"

#include "core/Language.h"
#include "core/UserMessages.h"
#include "mainwindow/FileCommands.h"
#include "network/NetworkFiles.h"
#include "network/NetworkModel.h"
#include "network/TextNetworkFile.h"
#include "network/TextNetworkFileIO.h"
#include "platform/OpenForReading.h"
#include "platform/SafeFileWrite.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace mainwindow {
namespace {

// The folder, made when missing, with its owner's rights only.
bool makeRecoveryFolder(QString* error) {
    const QString folder = RecoveryFolder();
    if (!QDir().mkpath(folder)) {
        if (error) *error = QStringLiteral("%1: the folder cannot be made").arg(folder);
        return false;
    }
    QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    return true;
}

// The copy this run kept; empty until it keeps one.
QString& thisRunsCopy() {
    static QString copy;
    return copy;
}

// A copy kept as a text set: five files and the set's journal.
bool isTextSetCopy(const QString& copy) { return copy.endsWith(QLatin1String(".csv"), Qt::CaseInsensitive); }

void dropCopy(const QString& copy) {
    QFile::remove(copy);
    if (isTextSetCopy(copy)) {
        const QDir folder = QFileInfo(copy).dir();
        for (const QString& member : network::TextSetMemberNames(copy)) QFile::remove(folder.filePath(member));
        QFile::remove(network::TextSetJournalPath(copy));
    }
    QFile::remove(RecoveryNoteOf(copy));
    if (thisRunsCopy() == copy) thisRunsCopy().clear();
}

// The network's file the note of `copy` names; empty without a note.
QString notedNetworkFile(const QString& copy) {
    // A path: a few kilobytes at most.
    QByteArray bytes;
    if (!platform::ReadWholeFile(RecoveryNoteOf(copy), 65536, bytes).isEmpty()) return {};
    // The network's file by its bytes; one gone since is still named.
    const QByteArray named = bytes.trimmed();
    const QString found = platform::PathOfNativeBytes(named);
    return found.isEmpty() ? QFile::decodeName(named) : found;
}

void offerCopy(const QFileInfo& copy) {
    // Without its note the network takes a name in the home folder, where
    // its next save puts it.
    QString networkFile = notedNetworkFile(copy.filePath());
    if (networkFile.isEmpty()) networkFile = QDir::home().filePath(copy.fileName());
    const QFileInfo original(networkFile);
    // Saved after the copy was kept: the file holds the newer network.
    if (original.isFile() && original.lastModified() > copy.lastModified()) {
        dropCopy(copy.filePath());
        return;
    }
    const QString question = QStringLiteral("The program was ended before the changes to the network %1 were saved. "
                                            "They were kept in %2.\r\n\r\nOpen the kept network? (No removes it.)")
                                 .arg(networkFile, copy.filePath());
    if (ShowMessage(question, MsgStyle::Question | MsgStyle::YesNo) != MsgResult::Yes) {
        dropCopy(copy.filePath());
        return;
    }
    network::LoadNetworkCopy(copy.filePath(), networkFile, [] { return !CleanNet(); });
    // Opened, the network holds what the copy did; a copy that could not be
    // read was named with its fault and stays for the user to look at.
    const network::NetworkState& s = network::state();
    if (s.NetworkModified && s.ProjectFile == networkFile) dropCopy(copy.filePath());
}

} // namespace

QString RecoveryFolder() {
    QString base = qEnvironmentVariable("XDG_STATE_HOME");
    // A relative value is no valid XDG folder and is passed over.
    if (base.isEmpty() || QDir::isRelativePath(base)) base = QDir::homePath() + QStringLiteral("/.local/state");
    return base + QLatin1Char('/') + ProductTitle();
}

QStringList RecoveryCopies() {
    QStringList copies;
    const QDir folder(RecoveryFolder());
    for (const QFileInfo& f :
         folder.entryInfoList({QStringLiteral("Recovered network*.net"), QStringLiteral("Recovered network*.csv")},
                              QDir::Files, QDir::Time | QDir::Reversed)) {
        // A text set's companions are opened through its main file.
        if (isTextSetCopy(f.fileName()) && f.completeBaseName().contains(QLatin1Char('_'))) continue;
        copies << f.filePath();
    }
    return copies;
}

QString RecoveryNoteOf(const QString& copy) { return copy.chopped(4) + QStringLiteral(".txt"); }

bool KeepRecoveryCopy(QString* error) {
    const network::NetworkState& s = network::state();
    if (!s.NetworkModified) {
        DropRecoveryCopy();
        return true;
    }
    if (!makeRecoveryFolder(error)) return false;
    // The network's own kind: a text set keeps every character (a unit
    // named "Łódź" would come back as "?ód?" from a ".net"), so a
    // network from a set, or holding a text a ".net" cannot, is kept as one.
    const bool asTextSet = s.ProjectFile.endsWith(QLatin1String(".csv"), Qt::CaseInsensitive) ||
                           !network::NetworkFitsBinaryFile();
    const QString ending = asTextSet ? QStringLiteral(".csv") : QStringLiteral(".net");
    QString& copy = thisRunsCopy();
    if (!copy.isEmpty() && !copy.endsWith(ending)) dropCopy(copy);
    // A name no other run holds: the first free one, in either kind.
    for (int n = 1; copy.isEmpty(); ++n) {
        const QString base = RecoveryFolder() + QStringLiteral("/Recovered network") +
                             (n == 1 ? QString() : QStringLiteral(" %1").arg(n));
        if (!QFileInfo::exists(base + QStringLiteral(".net")) && !QFileInfo::exists(base + QStringLiteral(".csv")) &&
            !QFileInfo::exists(base + QStringLiteral(".txt")))
            copy = base + ending;
    }
    // The copy first: a note without its copy names nothing to open.
    if (asTextSet) {
        QString why;
        if (!network::WriteTextNetworkSet(copy, QLatin1Char(','), why)) {
            if (error) *error = why;
            return false;
        }
        // As private as the ".net" copy: a network may hold what others
        // should not read.
        const QDir folder = QFileInfo(copy).dir();
        for (const QString& member : network::TextSetMemberNames(copy))
            QFile::setPermissions(folder.filePath(member), QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    } else if (!network::WriteNetworkCopy(copy, error)) {
        return false;
    }
    return platform::WriteFileSafely(RecoveryNoteOf(copy), platform::NativePath(s.ProjectFile) + '\n', error,
                                     platform::WriteMode::OwnFile, platform::Readers::OwnerOnly);
}

void DropRecoveryCopy() {
    if (!thisRunsCopy().isEmpty()) dropCopy(thisRunsCopy());
}

void OfferRecoveryCopy() {
    for (const QString& copy : RecoveryCopies()) offerCopy(QFileInfo(copy));
}

} // namespace mainwindow
