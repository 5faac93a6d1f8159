/*
 * Builds the ordered list of folders where a picture's object files may lie, and lists the files
 * of one folder that fit a wildcard. ObjectSearchFolders floors the corners to whole-degree cells,
 * names them with CellFolderName and lets ResolveFolderAnyCase find the spelling on disk. Folders
 * that do not exist stay in the list; MatchingObjectFiles answers them with an empty result.
 */
#include "overlays/ObjectFiles.h"

#include "core/ArgText.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace overlays {

namespace {

// Whole degrees towards minus infinity.
int floorDegree(float value_deg) { return static_cast<int>(std::floor(value_deg)); }

// The cell grid only needs to cover the globe once; a picture with corners
// beyond this is not a geographic picture and gets no cell folders.
constexpr int kMaxCellSpan_deg = 360;

} // namespace

bool StartsLikeLabelsHeader(const QString& text) {
    const QString probe = QString::fromLatin1(kLabelsHeader).left(kLabelsHeaderProbe);
    return text.left(kLabelsHeaderProbe).compare(probe, Qt::CaseInsensitive) == 0;
}

bool IsMaskPenFileName(const QString& fileName) {
    return fileName.size() >= 3 && fileName.at(2).toLower() == QLatin1Char('m');
}

bool MatchesObjectPattern(const QString& fileName, const QString& pattern) {
    // The converted wildcard is anchored at both ends, so the whole name has to fit: "F0*" takes
    // "f0a.plt" but not "xF0.plt".
    const QRegularExpression re(QRegularExpression::wildcardToRegularExpression(pattern),
                                QRegularExpression::CaseInsensitiveOption);
    return re.match(fileName).hasMatch();
}

QString ResolveFolderAnyCase(const QString& base, const QString& relative) {
    QString path = base;
    if (!path.isEmpty() && !path.endsWith(QLatin1Char('/'))) path += QLatin1Char('/');
    const QStringList parts = relative.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    for (const QString& part : parts) {
        const QString exact = path + part;
        // The exact spelling wins over a sibling that differs only in case, and the parent folder
        // is listed only when the exact one is absent.
        if (QFileInfo(exact).isDir()) {
            path = exact + QLatin1Char('/');
            continue;
        }
        const QDir dir(path.isEmpty() ? QStringLiteral(".") : path);
        QString found;
        for (const QString& name : dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Name))
            if (name.compare(part, Qt::CaseInsensitive) == 0) {
                found = name;
                break;
            }
        // One unmatched part gives up the whole walk: parts already found are dropped and the
        // caller's own spelling returns, without a closing slash if `relative` had none.
        if (found.isEmpty()) {
            QString missing = base;
            if (!missing.isEmpty() && !missing.endsWith(QLatin1Char('/'))) missing += QLatin1Char('/');
            return missing + relative;
        }
        path += found + QLatin1Char('/');
    }
    return path;
}

QStringList MatchingObjectFiles(const QString& folder, const QString& pattern) {
    QStringList files;
    const QDir dir(folder);
    // QDir takes an empty path as the current directory, so without the first test an empty folder
    // would list the working directory.
    if (folder.isEmpty() || !dir.exists()) return files;
    QString prefix = folder;
    if (!prefix.endsWith(QLatin1Char('/'))) prefix += QLatin1Char('/');
    for (const QString& name : dir.entryList(QDir::Files | QDir::Hidden, QDir::Name | QDir::IgnoreCase))
        if (MatchesObjectPattern(name, pattern)) files << prefix + name;
    return files;
}

QString CellFolderName(int cellLon_deg, int cellLat_deg) {
    // A single turn is added or taken: 180 becomes W180 and -181 becomes E179.
    if (cellLon_deg > 179) cellLon_deg -= 360;
    if (cellLon_deg < -180) cellLon_deg += 360;
    return QStringLiteral("object/%1%2/%3%4/")
        .arg(ArgText(cellLon_deg >= 0 ? QLatin1Char('E') : QLatin1Char('W')),
             ArgText(std::abs(cellLon_deg), 3, 10, QLatin1Char('0')),
             ArgText(cellLat_deg < 0 ? QLatin1Char('S') : QLatin1Char('N')),
             ArgText(std::abs(cellLat_deg), 2, 10, QLatin1Char('0')));
}

QStringList ObjectSearchFolders(const PictureGeoRef& picture, const QString& programFolder,
                                const QString& objectFolder) {
    QStringList folders;
    QString program = programFolder;
    if (program.endsWith(QLatin1Char('/'))) program.chop(1);
    folders << ResolveFolderAnyCase(program, QStringLiteral("object"));

    QString base = objectFolder.trimmed();
    base.replace(QLatin1Char('\\'), QLatin1Char('/'));
    // A drive letter alone (the setting's old default "C") names no folder
    // on this system: the cells are then looked for in the program's own
    // object folder, where a collection installed with the program lies.
    if (base.size() <= 1 || (base.size() == 2 && base.at(1) == QLatin1Char(':'))) {
        base = program;
    } else {
        folders << (base.endsWith(QLatin1Char('/')) ? base : base + QLatin1Char('/'));
    }

    if (base.endsWith(QLatin1Char('/'))) base.chop(1);
    // CellFolderName starts with "object/" itself, so "/data/Object/" is cut to "/data"; otherwise
    // the cells would be sought under a doubled object folder.
    if (base.endsWith(QLatin1String("/object"), Qt::CaseInsensitive)) base.chop(int(qstrlen("/object")));

    const float lons[] = {picture.lon1, picture.lon2, picture.lon3, picture.lon4};
    const float lats[] = {picture.lat1, picture.lat2, picture.lat3, picture.lat4};
    const auto [lonMin, lonMax] = std::minmax_element(std::begin(lons), std::end(lons));
    const auto [latMin, latMax] = std::minmax_element(std::begin(lats), std::end(lats));
    const bool finite = std::isfinite(*lonMin) && std::isfinite(*lonMax) && std::isfinite(*latMin) &&
                        std::isfinite(*latMax);
    // Casting a huge or non-finite float to int is undefined; the limit on the minimum together
    // with the span also bounds the maximum.
    if (finite && *lonMax - *lonMin <= kMaxCellSpan_deg && *latMax - *latMin <= kMaxCellSpan_deg &&
        std::fabs(*lonMin) < 1e4f && std::fabs(*latMin) < 1e4f) {
        // Both ends are included: longitudes 6.2 to 7.9 and latitudes -11.5 to -10.1 give columns
        // 6 and 7 and rows -12 and -11, four folders from E006/S12 to E007/S11.
        for (int lon = floorDegree(*lonMin); lon <= floorDegree(*lonMax); ++lon)
            for (int lat = floorDegree(*latMin); lat <= floorDegree(*latMax); ++lat)
                folders << ResolveFolderAnyCase(base, CellFolderName(lon, lat));
    }
    // Needed because ResolveFolderAnyCase returns a missing "object" without a closing slash.
    for (QString& f : folders)
        if (!f.endsWith(QLatin1Char('/'))) f += QLatin1Char('/');
    return folders;
}

} // namespace overlays
