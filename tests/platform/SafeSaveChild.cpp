// A process for the save tests to kill: SafeFileWrite under a SIGKILL.
//   SafeSaveChild loop <target> <bytes>   saves the target again and again, each time every
//                                         byte equal (1, 2, 3, ...), until killed
//   SafeSaveChild set <folder> <first> [<count>]
//                                         saves the set of folder/x.csv, x_Unit.csv and
//                                         x_System.csv together, generation after generation
//                                         from <first>, printing "saved" after each, until killed
//                                         (or <count> saves are done)
//   SafeSaveChild hold <target>           opens a pending save of the target, prints its
//                                         temporary file's path and waits to be killed
#include "platform/SafeFileWrite.h"

#include <QByteArray>
#include <QString>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unistd.h>

int main(int argc, char** argv) {
    if (argc == 4 && std::strcmp(argv[1], "loop") == 0) {
        const QString target = QString::fromLocal8Bit(argv[2]);
        const qsizetype size = std::atol(argv[3]);
        for (unsigned generation = 1;; ++generation) {
            const QByteArray bytes(size, char(1 + generation % 250));
            QString error;
            if (!platform::WriteFileSafely(target, bytes, &error)) {
                std::fprintf(stderr, "%s\n", error.toLocal8Bit().constData());
                return 1;
            }
        }
    }
    if ((argc == 4 || argc == 5) && std::strcmp(argv[1], "set") == 0) {
        const QString folder = QString::fromLocal8Bit(argv[2]);
        const long first = std::atol(argv[3]);
        const long count = argc == 5 ? std::atol(argv[4]) : -1;
        for (long generation = first; count < 0 || generation < first + count; ++generation) {
            // Every member names its generation; odd and even ones differ in length.
            const QByteArray tag = "generation " + QByteArray::number(generation) + '\n';
            const int units = generation % 2 ? 11 : 14;
            QList<QPair<QString, QByteArray>> files;
            files.append({folder + QStringLiteral("/x.csv"), tag});
            files.append({folder + QStringLiteral("/x_Unit.csv"), tag.repeated(units)});
            files.append({folder + QStringLiteral("/x_System.csv"), tag.repeated(units * 100)});
            QString error;
            if (!platform::WriteFileSetSafely(folder + QStringLiteral("/x.csv.journal"), files, &error)) {
                std::fprintf(stderr, "%s\n", error.toLocal8Bit().constData());
                return 1;
            }
            std::printf("saved\n");
            std::fflush(stdout);
        }
        return 0;
    }
    if (argc == 3 && std::strcmp(argv[1], "hold") == 0) {
        platform::PendingFile pending(QString::fromLocal8Bit(argv[2]));
        std::printf("%s\n", pending.tempPath().toLocal8Bit().constData());
        std::fflush(stdout);
        for (;;) ::pause();
    }
    std::fprintf(stderr, "usage: SafeSaveChild loop <target> <bytes> | set <folder> <first> [<count>] | hold <target>\n");
    return 2;
}
