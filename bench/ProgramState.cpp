/*
 * Gives a benchmark the application title and a settings file in a temporary folder, so that
 * settings calls go there. The folder is a function static and so outlives the call, staying until
 * the process ends. A missing application object or temporary folder ends the process with code 2.
 */
#include "bench/ProgramState.h"

#include "core/Language.h"
#include "core/Settings.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>

namespace bench {

void StartProgramState() {
    if (QCoreApplication::instance() == nullptr) {
        std::fprintf(stderr, "StartProgramState: make the application object first\n");
        std::exit(2);
    }
    QCoreApplication::setApplicationName(ProductTitle());
    static QTemporaryDir folder;
    if (!folder.isValid()) {
        std::fprintf(stderr, "StartProgramState: no temporary folder for the settings: %s\n",
                     qPrintable(folder.errorString()));
        std::exit(2);
    }
    SetSettingsFilePath(folder.filePath(QString::fromLatin1(kSettingsFileName)));
    const QString id = ReadSetting(QStringLiteral("AppId"), QString());
    // An identifier already in the store is written back unchanged, and the fixed one goes in only
    // when the read gives an empty string.
    WriteSetting(QStringLiteral("AppId"), id.isEmpty() ? QStringLiteral("0000benchmark") : id);
    ReadSetting(QStringLiteral("Coor"), QStringLiteral("QRA"));
}

} // namespace bench
