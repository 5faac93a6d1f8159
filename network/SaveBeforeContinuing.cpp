#include "network/SaveBeforeContinuing.h"

#include "core/PathText.h"

#include <QDir>
#include <QFileInfo>

namespace network {
namespace {

const QString kNetDescription = QStringLiteral("Network File (NET)");
const QString kNetPattern = QStringLiteral("*.net");
const QString kCsvPattern = QStringLiteral("*.csv");

// "Network File (NET)" with its last four characters made "CSV)".
QString csvDescription() { return kNetDescription.chopped(4) + QStringLiteral("CSV)"); }

bool fileExists(const QString& path) { return QFileInfo(path).isFile(); }

} // namespace

QString RowTargetPath(const QString& rowPath, const QString& networkPath) {
    if (!DirectoryOf(rowPath).isEmpty()) return rowPath;
    QString folder = networkPath.isEmpty() ? QDir::currentPath() : DirectoryOf(networkPath);
    if (folder.isEmpty()) folder = QDir::currentPath();
    if (!folder.endsWith(QLatin1Char('/')) && !folder.endsWith(QLatin1Char('\\'))) folder += QLatin1Char('/');
    return folder + rowPath.trimmed();
}

std::vector<SaveListRow> BuildSaveList(const QString& projectFile, const QString& mapFile, bool mapModified,
                                       const std::vector<PictureRowSource>& pictures) {
    std::vector<SaveListRow> rows;
    const QString networkPath = RowTargetPath(projectFile, QString());
    rows.push_back({projectFile, -1, true});
    // A map without a file name that has not changed is nothing to save.
    const bool mapMissing = !mapFile.trimmed().isEmpty() && !fileExists(RowTargetPath(mapFile, networkPath));
    rows.push_back({mapFile, -1, mapModified || mapMissing});
    for (std::size_t i = 0; i < pictures.size(); ++i) {
        const PictureRowSource& p = pictures[i];
        if (p.isWorldMap) continue;
        const bool missing = !p.filename.trimmed().isEmpty() && !fileExists(RowTargetPath(p.filename, networkPath));
        rows.push_back({p.filename, int(i), p.isNew || missing});
    }
    return rows;
}

QString FilterEntry(const QString& description, const QString& pattern) {
    return description + QChar(0) + pattern;
}

SaveDialogOffer NetworkFileSaveOffer(const QString& givenPath) {
    const QString path = givenPath.trimmed();
    const QString name = FileNameOf(path);
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    const QString extension = dot < 0 ? QString() : name.mid(dot + 1);
    SaveDialogOffer offer;
    offer.initialName = dot < 0 ? path : path.left(path.size() - (name.size() - dot));
    const QString net = FilterEntry(kNetDescription, kNetPattern);
    const QString csv = FilterEntry(csvDescription(), kCsvPattern);
    const bool csvFirst = extension.compare(QLatin1String("csv"), Qt::CaseInsensitive) == 0;
    offer.filterName = csvFirst ? csv : net;
    offer.filterPattern = csvFirst ? net : csv;
    offer.defaultExt = csvFirst ? QStringLiteral("csv") : QStringLiteral("net");
    return offer;
}

} // namespace network
