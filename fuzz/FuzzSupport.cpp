/*
 * Prepares the Qt application and the files a fuzz run works on, and turns a failed check into an
 * abort. One temporary folder, made on first use, holds both the settings directory and the
 * scratch files, so Initialize already creates it. The file writers pass their own failures to
 * Check, so a disk that cannot be written ends the run just as a failed harness check does.
 */
#include "fuzz/FuzzSupport.h"

#include "core/UserMessages.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace fuzz {
namespace {

// Kept for the whole process: Qt wants argc alive as long as the application.
int g_qtArgc = 1;
char g_qtName[] = "fuzz";
char* g_qtArgv[] = {g_qtName, nullptr};

// Built on the first call. An abort skips static destructors, so a failed check leaves the folder
// on disk.
QTemporaryDir& scratch() {
    static QTemporaryDir dir(QDir::tempPath() + QStringLiteral("/vlt-fuzz-XXXXXX"));
    return dir;
}

} // namespace

void Initialize(int* argc, char*** argv, const Harness& harness) {
    // Must come before the application object, whose constructor picks the platform plugin.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // Settings and caches of a fuzz run never touch the user's own.
    const QString home = ScratchFolder() + QStringLiteral("/config");
    QDir().mkpath(home);
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(home));
    if (harness.needsGui)
        new QGuiApplication(g_qtArgc, g_qtArgv);   // lives as long as the process
    else
        new QCoreApplication(g_qtArgc, g_qtArgv);
    // A reader that reports through the message box must not wait for a click.
    SetMessageResponder([](const QString&, int) { return MsgResult::Ok; });

    static const char kSeeds[] = "-write_seeds=";
    for (int i = 1; i < *argc; ++i) {
        const char* arg = (*argv)[i];
        // sizeof counts the closing NUL, so 13 characters are compared; for "-write_seeds=out" the
        // folder below starts at offset 13, "out".
        if (std::strncmp(arg, kSeeds, sizeof kSeeds - 1) != 0) continue;
        const QString folder = QFile::decodeName(arg + sizeof kSeeds - 1);
        QDir().mkpath(folder);
        harness.writeSeeds(folder);
        std::printf("%s: seeds written to %s\n", harness.name, qPrintable(folder));
        // Leaves before any fuzzing starts, so only the first matching argument counts.
        std::exit(0);
    }
}

QString ScratchFolder() {
    if (!scratch().isValid()) {
        std::fprintf(stderr, "cannot create the scratch folder\n");
        std::abort();
    }
    return scratch().path();
}

QString WriteScratchFile(const QString& name, const std::uint8_t* data, std::size_t size) {
    // Wraps the bytes without copying; they need to live only until the write returns.
    return WriteScratchFile(name, QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size)));
}

QString WriteScratchFile(const QString& name, const QByteArray& bytes) {
    const QString path = ScratchFolder() + QLatin1Char('/') + name;
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    // Truncation matters because names are reused: a shorter input must not keep the tail of a
    // longer one.
    Check(file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size(),
          "cannot write the scratch file", path);
    return path;
}

QString EmptyScratchFolder(const QString& name) {
    const QString path = ScratchFolder() + QLatin1Char('/') + name;
    QDir dir(path);
    if (dir.exists()) dir.removeRecursively();
    QDir().mkpath(path);
    return path;
}

void WriteSeed(const QString& folder, const QString& name, const QByteArray& bytes) {
    QFile file(folder + QLatin1Char('/') + name);
    Check(file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size(),
          "cannot write the seed", file.fileName());
}

QByteArray ReadWholeFile(const QString& path) {
    QFile file(path);
    // A file that cannot be opened reads the same as an empty one.
    if (!file.open(QIODevice::ReadOnly)) return {};
    return file.readAll();
}

void Check(bool condition, const char* what, const QString& detail) {
    if (condition) return;
    std::fprintf(stderr, "==fuzz check failed== %s\n%s\n", what, qPrintable(detail));
    std::abort();
}

void CheckNamesFile(const QString& error, const QString& path, const char* what) {
    Check(error.contains(QFileInfo(path).fileName()), what,
          QStringLiteral("error \"%1\" does not name %2").arg(error, path));
}

} // namespace fuzz
