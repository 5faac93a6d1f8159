// A second run of the program's settings store, for the tests that read a
// setting back "after a restart": a process of its own, with nothing kept in
// memory from the run that wrote it and the regional settings of its own
// environment.
//   SettingsChild read <program folder> <key>           prints the value (UTF-8)
//   SettingsChild write <program folder> <key> <value>  stores the value (given in UTF-8)
// The program folder's vlt.ini is used when it exists, as at start-up.
#include "core/Settings.h"

#include <QByteArray>
#include <QString>

#include <cstdio>
#include <cstring>

int main(int argc, char** argv) {
    if (argc < 4) return 2;
    ChooseSettingsStore(QString::fromUtf8(argv[2]));
    const QString key = QString::fromUtf8(argv[3]);
    if (std::strcmp(argv[1], "read") == 0 && argc == 4) {
        const QByteArray value = ReadSetting(key, QStringLiteral("<absent>")).toUtf8();
        std::fwrite(value.constData(), 1, size_t(value.size()), stdout);
        return 0;
    }
    if (std::strcmp(argv[1], "write") == 0 && argc == 5) {
        WriteSetting(key, QString::fromUtf8(argv[4]));
        return 0;
    }
    return 2;
}
