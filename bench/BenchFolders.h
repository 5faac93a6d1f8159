#pragma once

#include <QString>

// Where the build put the program folder (with the computation library) and
// the computation library itself. Kept out of the benchmark files so that
// they compile the same in every clone and come from the compiler cache.
namespace bench {
QString ProgramFolder();
QString ComputationLibraryFile();
}   // namespace bench
