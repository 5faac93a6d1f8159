/*
 * Turns a few optional files and folders of the program folder into plain values for the start-up.
 * The functions share no state: each works from the path it is given, and the two readers hand
 * back zero or empty entries when the file cannot be opened.
 */
#include "app/StartupFiles.h"

#include "core/DelimitedText.h"
#include "core/Settings.h"
#include "platform/OpenForReading.h"

#include <QDir>
#include <QFile>

float ReadFixElevThreshold(const QString& path) {
    QFile file;
    if (const QString refused = platform::OpenForReading(path, file); !refused.isEmpty()) return 0;
    const double threshold_m = LeadingNumber(ReadTextLine(file));
    return threshold_m != 0 ? float(threshold_m) : 0.0f;
}

std::array<QString, kMapLinkHostCount + 1> ReadMapLinkHosts(const QString& path) {
    std::array<QString, kMapLinkHostCount + 1> hosts;
    QFile file;
    if (const QString refused = platform::OpenForReading(path, file); !refused.isEmpty()) return hosts;
    for (int entry = 1; entry <= kMapLinkHostCount && TextLinesLeft(file); ++entry) {
        const QString line = ReadTextLine(file).trimmed();
        if (!line.startsWith(QLatin1Char('\''))) hosts[entry] = line;
    }
    return hosts;
}

QString ChooseAntennaFolder(const QString& programFolder) {
    const QDir antenna(QDir(programFolder).filePath(QString::fromLatin1(kAntennaFolderName)));
    // Hidden files count, subfolders do not, so a folder holding only subfolders falls back to the
    // program folder.
    if (antenna.exists() && !antenna.entryList(QDir::Files | QDir::Hidden).isEmpty())
        return antenna.path() + QLatin1Char('/');
    return programFolder.endsWith(QLatin1Char('/')) ? programFolder : programFolder + QLatin1Char('/');
}

void DeleteCoverageLog(const QString& programFolder) {
    QFile::remove(QDir(programFolder).filePath(QString::fromLatin1(kCoverageLogFileName)));
}
