#pragma once
// What every fuzz harness shares: the one-time set-up (a Qt application on
// the offscreen platform, a private settings folder, the seed writer), a
// scratch folder per process for readers that open files by path, and checks
// that stop the run with a message (libFuzzer then keeps the input).
//
// Seeds: run a harness with -write_seeds=DIR and it writes its seed files,
// made with the program's own writers, into DIR and exits; scripts/fuzz.sh
// does that before fuzzing, so no binary seeds live in the repository.
#include <QByteArray>
#include <QString>

#include <cstddef>
#include <cstdint>
#include <functional>

namespace fuzz {

struct Harness {
    const char* name;
    // Writes the seed files into the folder (one file per seed).
    std::function<void(const QString& folder)> writeSeeds;
    bool needsGui = false;   // QGuiApplication instead of QCoreApplication
};

// Called from LLVMFuzzerInitialize. Writes the seeds and exits when the
// arguments ask for it.
void Initialize(int* argc, char*** argv, const Harness& harness);

// The process's scratch folder (created once, removed at exit).
QString ScratchFolder();
// A file of that folder holding `size` bytes of `data`; the same name is
// reused by every run.
QString WriteScratchFile(const QString& name, const std::uint8_t* data, std::size_t size);
QString WriteScratchFile(const QString& name, const QByteArray& bytes);
// An empty sub-folder of the scratch folder (emptied when it exists).
QString EmptyScratchFolder(const QString& name);
void WriteSeed(const QString& folder, const QString& name, const QByteArray& bytes);
QByteArray ReadWholeFile(const QString& path);

// Ends the run with the message when the condition does not hold.
void Check(bool condition, const char* what, const QString& detail = {});
// An error text must name the file it is about (its file name at least).
void CheckNamesFile(const QString& error, const QString& path, const char* what);

} // namespace fuzz
