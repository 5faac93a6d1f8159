// One run of the file-name layer in a process of its own, for the tests of
// the alias roots (NativeNamesTest.cpp): a run makes its root once, so each
// situation at the first alias needs a process of its own, as a second copy
// of the program is one.
//
// usage: AliasRootChild MODE FOLDER [TARGET]
//   open          names FOLDER/caf\xe9.net on its command line (the file is
//                 made when missing), as the program is started with it, and
//                 prints "SPELLED <path>", or "PROBLEM <text>" per problem
//   hold          as open, then keeps running, holding its root, until its
//                 standard input ends
//   plant-link    first makes a link to TARGET under the name its own root
//                 would take, then as open
//   plant-file    the same with a file under that name
//   plant-folder  the same with a folder that others may enter (0755)
// A mode written "refused-MODE" runs MODE on a runtime folder whose file
// system refuses the exclusive rename (as NFS does).
#include "platform/NativeNames.h"

#include <QCoreApplication>
#include <QFile>

#include <cstdio>
#include <cstring>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: AliasRootChild MODE FOLDER [TARGET]\n");
        return 2;
    }
    std::string mode = argv[1];
    if (mode.rfind("refused-", 0) == 0) {
        mode = mode.substr(8);
        platform::SetExclusiveRenameRefused(true);
    }
    QCoreApplication app(argc, argv);
    const std::string file = std::string(argv[2]) + "/caf\xe9.net";
    if (::access(file.c_str(), F_OK) != 0) {
        if (FILE* f = std::fopen(file.c_str(), "wb")) {
            std::fputs("network\n", f);
            std::fclose(f);
        }
    }
    if (mode.rfind("plant-", 0) == 0) {
        const std::string own =
            qgetenv("XDG_RUNTIME_DIR").toStdString() + "/velatra-names-" + std::to_string(::getpid());
        if (mode == "plant-link" && argc > 3) ::symlink(argv[3], own.c_str());
        if (mode == "plant-file") {
            if (FILE* f = std::fopen(own.c_str(), "wb")) std::fclose(f);
        }
        if (mode == "plant-folder") {
            ::mkdir(own.c_str(), 0755);
            ::chmod(own.c_str(), 0755);
        }
    }
    const char* arguments[] = {argv[0], file.c_str()};
    platform::KeepNativeArguments(2, arguments);
    const QStringList spelled = platform::SpellableArguments();
    const QStringList problems = platform::ArgumentProblems();
    for (const QString& problem : problems) std::printf("PROBLEM %s\n", problem.toUtf8().constData());
    if (problems.isEmpty() && !spelled.isEmpty()) std::printf("SPELLED %s\n", spelled.first().toUtf8().constData());
    std::fflush(stdout);
    if (mode == "hold") {
        char buffer[256];
        while (std::fread(buffer, 1, sizeof buffer, stdin) > 0) {
        }
    }
    return 0;
}
